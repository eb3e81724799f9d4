/*
 * Defines the debugging switches, all of them off at start.
 */
#include "core/base/debugflags.h"

bool CompileListingFlag = false;
bool SymbolReportFlag = false;
bool AlternativeMethodFlag = false;
