// Lag filters taken from an equation or from supplementary cards, shared by
// the filtering instructions and the equation rewrites.
#pragma once
#include <cstdint>

#include "numerics/timeseries/lagfilter.h"

struct EquationRecord;

// The filter of an equation (its terms on one series; on the dependent
// variable the polynomial 1 - sum b L^k), or, without one, the lags and
// weights of the next two supplementary cards. Temporary storage.
LagFilter FilterFromEquationOrCard(EquationRecord* eq);
// The seasonal span of the calendar: periods per year, or days per week; 1 otherwise.
int32_t CalendarSeasonalSpan();
