// X11: Census X-11 seasonal adjustment of a monthly or quarterly series,
// additive or multiplicative, with extreme-value weighting, a trading-day
// regression and Easter, Labor Day and Thanksgiving prior factors.
//
// Work series are indexed from the adjustment range's first entry (index 0)
// and, where forecasts are kept, run 36 months (12 quarters) past its end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum X11TradeDay : int32_t { kX11TdNone = 1, kX11TdCompute, kX11TdApply, kX11TdSignificant, kX11TdPrior };
enum X11PrintLevel : int32_t { kX11PrintNone = 1, kX11PrintShort, kX11PrintStandard, kX11PrintLong, kX11PrintFull };

struct X11State {
  bool multiplicative = false;
  int32_t periods = 12;
  int32_t startYear = 1, startPeriod = 1;  // of the calendar's entry 1
  int32_t first = 1, last = 1;             // the adjustment range (entries)
  double lowSigma = 1.5, highSigma = 2.5, tdSigma = 2.5;
  bool graduate = true;
  int32_t tradeDay = kX11TdNone;
  std::vector<double> dayWeights;  // prior daily weights (TRADEDAY=PRIOR), Monday first
  bool easter = false, laborDay = false, thanksgiving = false;
  int32_t printLevel = kX11PrintNone;
  bool suppress = false;        // a silent preliminary run
  bool holidayApplied = false;  // O is prior-adjusted by the holiday factors
  std::string format;           // the values' print format
  std::string percentFormat;

  std::vector<double> original;      // O, n values
  std::vector<double> adjusted;      // D11, n values
  std::vector<double> factors;       // D20 (monthly) or D10 (quarterly), n + forecasts
  std::vector<double> irregular;     // D13, n values
  std::vector<double> tdFactors;     // in force, n + forecasts
  std::vector<double> tdRegressionFactors;  // of the last regression, n + forecasts
  std::vector<double> holidayFactors;  // n + forecasts
  bool tdApplied = false;

  // Trading-day regression work.
  std::vector<int32_t> monthType;    // n values; 22 added when excluded
  double dayWeight[7] = {1, 1, 1, 1, 1, 1, 1};

  int32_t Count() const { return last - first + 1; }
  int32_t Forecasts() const { return periods == 12 ? 36 : 12; }
  double Neutral() const { return multiplicative ? 1.0 : 0.0; }
  double Combine(double a, double b) const { return multiplicative ? a / b : a - b; }
  double Uncombine(double a, double b) const { return multiplicative ? a * b : a + b; }
  // Calendar year and period (1-based) of work index i.
  int32_t YearOf(int32_t i) const;
  int32_t PeriodOf(int32_t i) const;
};

// A moving-average table: b weights per row, end rows first, then the centre
// row when there is one.
struct X11FilterTable {
  int32_t width = 0;
  int32_t endRows = 0;
  bool centre = false;
  const double* rows = nullptr;  // (endRows + centre) * width weights
};

// out[i] for the n values v (ends by the end rows, the middle by the centre
// row); normalise divides each row by its sum first.
void X11ApplyFilter(const X11FilterTable& table, const double* v, int32_t n, double* out, bool normalise);
// The Henderson tables of 9, 13 and 23 terms (monthly) and 5 terms (quarterly).
X11FilterTable X11HendersonTable(int32_t terms);
// (x[t-6] + x[t+6] + 2 sum x[t-5..t+5]) / 24 and the quarterly 2x4 average.
double X11CentredMovingAverage12(const double* x, int32_t t);
double X11CentredMovingAverage4(const double* x, int32_t t);
// Seasonal factors of kind 1 (3x3) or 2 (3x5) from si over [lo, hi], centred.
void X11SeasonalFactors(const X11State& s, const double* si, double* out, int32_t lo, int32_t hi, int32_t kind);
// Extreme-value weights of the irregulars x over [lo, hi].
void X11ExtremeWeights(const X11State& s, const double* x, int32_t lo, int32_t hi, double* weights);
// Replaces extreme SI ratios over [lo, hi]; replacements gets the new values
// there and the missing value elsewhere.
void X11ReplaceExtremeSI(const X11State& s, double* si, int32_t lo, int32_t hi, double* replacements, int32_t kind);
// The trend by the Henderson curve whose length the I/C ratio picks (23 terms
// only when allowed); returns the length.
int32_t X11HendersonTrend(const X11State& s, const double* sa, double* trend, int32_t lo, int32_t hi, bool allow23);

// One-way analysis of variance of si over [lo, hi] by period; printed.
struct X11AnovaResult {
  double between = 0, residual = 0, total = 0, f = 0, significance = 0;
  int32_t dfBetween = 0, dfResidual = 0, dfTotal = 0;
};
X11AnovaResult X11StableSeasonalityTest(const X11State& s, const double* si, int32_t lo, int32_t hi);

// The engines: fill adjusted and factors from original.
void X11MonthlyEngine(X11State* s);
void X11QuarterlyEngine(X11State* s);
// The monthly adjustment with its holiday pre-run.
void X11MonthlyAdjust(X11State* s);

// Trading days. Month type of index i: 0..6 30-day month starting Monday..
// Sunday, 7..13 31-day, 14 a 28-day February, 15..21 a 29-day February.
int32_t X11MonthType(const X11State& s, int32_t i);
struct X11TdRegression {
  double coefficient[7] = {};
  double inverseDiagonal[7] = {};  // Sunday: the sum of all of (X'X)^-1
  double regression = 0, residual = 0, total = 0, f = 0;
  int32_t n = 0;
  bool ok = false;  // enough months and a regular X'X
  bool significant = false;
};
// The regression on the irregular over the range (pass 1 = B); fills the
// daily weights of the state and prints B14/C14 and the regression.
X11TdRegression X11TradingDayRegression(X11State* s, const double* irregular, int32_t pass);
// Factors over [0, count) from the state's daily weights.
void X11TradingDayFactors(const X11State& s, const double* weights, double* factors, int32_t count);

// Holidays: x for index i (March/April: days from 22 March to Easter; August/
// September: Labor Day's date; November/December: Thanksgiving's date - 21);
// 0 in other months.
double X11HolidayVariable(const X11State& s, int32_t i);
// Estimates the requested holiday factors from the final irregular y.
void X11HolidayAdjust(X11State* s, const double* y);

// The printer of the X-11 tables. code "B1" ... "D20", "H1", "A1"; values over
// work indices [lo, hi].
void X11PrintTable(const X11State& s, const char* code, const double* values, int32_t lo, int32_t hi);

void RegisterX11Instruction();
