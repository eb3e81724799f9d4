/*
 * Defines three process-wide switches, each off at program start.
 */
#include "core/debugflags.h"

bool CompileListingFlag = false;
bool SymbolReportFlag = false;
bool AlternativeMethodFlag = false;
