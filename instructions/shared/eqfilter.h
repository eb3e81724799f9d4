// Lag filters taken from an equation or from supplementary cards, shared by
// the filtering instructions and the equation rewrites.
#pragma once
#include <cstdint>
#include <vector>

#include "numerics/timeseries/lagfilter.h"

struct EquationRecord;

// The filter of an equation (its terms on one series; on the dependent
// variable the polynomial 1 - sum b L^k), or, without one, the lags and
// weights of the next two supplementary cards. Temporary storage.
LagFilter FilterFromEquationOrCard(EquationRecord* eq);
// The seasonal span of the calendar: periods per year, or days per week; 1 otherwise.
int32_t CalendarSeasonalSpan();
// A lag list given as one INTEGER p (lags 1..p) or an array of lags (the
// value word holds the array's descriptor).
std::vector<int32_t> LagListOf(int type, int64_t word, double real);
// The same for an option given as an INTEGER or an array.
std::vector<int32_t> LagListFromOption(int option);
