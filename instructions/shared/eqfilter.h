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
// A lag of this many entries reaches past every entry of the workspace's
// data (the default length, the end of the longest series) and can never be
// evaluated: error 137 naming what, before anything is sized by it. The
// series are looked at only for a lag past the default length.
void RequireLagWithinData(double entries, const char* what);
// A count of lags or of differences: a whole number of 0 or more, else
// error 136 naming what. Returned as given, to be checked against the data
// before it is narrowed.
double CheckedLagCount(double p, const char* what);
// The same for an option typed REAL (an INTEGER given converts to it); 0
// when the option is not given.
double LagCountFromOption(int option, const char* name);
// An INTEGER count of lags (or differences) given as an option: 0 or more
// (error 136 naming the option), or fallback when it is not given.
int32_t CountFromOption(int option, const char* name, int32_t fallback = 0);
// The same for a span, width or other count that is not one of lags (138).
int32_t SizeFromOption(int option, const char* name, int32_t fallback = 0);
// Lags already listed as whole numbers (a lag instruction's list): each 1 or
// more (134), listed once (135), and within the data (137).
void CheckListedLags(const std::vector<int32_t>& lags, const char* what);
// A lag list given as one count p (lags 1..p) or an array of lags (the value
// word holds the array's descriptor). A count is a whole number of 0 or more
// (error 136), a listed lag a whole number of 1 or more (134) listed once
// (135); a lag that, times the multiplier (a seasonal span), reaches past
// every entry of the workspace's data is refused (137) before anything is
// sized by it. what names the option or field in those errors.
std::vector<int32_t> LagListOf(int type, int64_t word, double real, const char* what, int32_t multiplier = 1);
// The same for an option given as an INTEGER, a REAL or an array.
std::vector<int32_t> LagListFromOption(int option, const char* name, int32_t multiplier = 1);
