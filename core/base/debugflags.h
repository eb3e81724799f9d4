// Debugging switches set by DEB and read where they act.
#pragma once

// The compiled-code listing: the words appended for each statement compiled.
extern bool CompileListingFlag;
// The procedure symbol reports ("Using %s as %s", "Declared as %s. Not Used").
extern bool SymbolReportFlag;
// The alternative method of the stationary covariance solver and of graph code.
extern bool AlternativeMethodFlag;
