// Estimation of a VAR with error-correction terms in error-correction form:
// the first difference of each variable on the lagged differences of every
// variable, the deterministic terms and each error-correction term at lag 1.
#pragma once
#include <cstdint>

#include "timeseries/var/varoutput.h"

// The sample (from the range's given ends), the estimates stored in the
// system's equations with error-correction references as their terms, and
// each equation's output.
SystemResults EstimateCointegrated(EntryRange* range, const int64_t* sample, const int64_t* spread,
                                   const VarOutputOptions& options);
