// Row accessors and the cross-product accumulators built on them.
//
// An estimator describes the row of values it needs at entry t once, as a
// RowAccessor, and the accumulators walk an entry range, fetch each row,
// skip the entries the accessor rejects and sum weighted cross products.
// Series are entry-indexed views (EntryValues); an empty view stands for the
// constant 1. A view that does not cover an entry reads as the missing value.
//
// Weighting: v_t is the range's variance series (1 when there is none). The
// moment matrix accumulator scales each row by 1/sqrt(v_t), or by the weight
// series value w_t when there is no variance series, and the cross products
// with a second accessor or a series divide by v_t.
//
// Missing values are neither tested nor skipped: they make the sums they
// enter missing. Callers build masks that exclude such entries.
#pragma once
#include <cstdint>

#include "core/base/entryvec.h"
#include "core/base/missing.h"

struct EntryRange;

// The view's value at entry t; the missing value where the view does not reach.
inline double ViewValueAt(const EntryValues& v, int64_t t) {
  const double* p = v.At(t);
  return p != nullptr ? *p : MissingValue;
}

// True to skip the entry.
using RowSkipTest = bool (*)(int32_t entry, const void* skip_data);
// The value of element index of the row at the entry.
using RowElementFn = double (*)(int32_t entry, int32_t index, const EntryValues* series, const void* element_data);
// Called after the elements; may fill or transform the whole row. False
// rejects the entry.
using RowFunction = bool (*)(int32_t entry, double* row, int32_t count, void* row_data);

struct RowAccessor {
  int32_t count = 0;                  // values in a row
  const EntryValues* series = nullptr;  // count series views for series accessors
  RowSkipTest skip = nullptr;
  const void* skipData = nullptr;     // for RowAccessorMaskTest: a const EntryMask*
  RowElementFn element = nullptr;
  const void* elementData = nullptr;
  RowFunction rowFunction = nullptr;
  void* rowData = nullptr;
};

// count n over the n views; the range's mask (when the range is given and has
// one) becomes the skip test. The views and the range's mask must outlive the
// accessor's use.
void RowAccessorInitSeries(RowAccessor* accessor, int32_t n, const EntryValues* series, const EntryRange* range);
// Value of view index at the entry; 1.0 for an empty view.
double RowAccessorSeriesElement(int32_t entry, int32_t index, const EntryValues* series, const void* unused);
// skip_data is a const EntryMask*: skip when the mask exists and is 0 at the
// entry (or does not cover it).
bool RowAccessorMaskTest(int32_t entry, const void* skip_data);
// False when the skip test (or the row function) rejects the entry; else the
// row is filled and true.
bool RowAccessorFetch(const RowAccessor* accessor, int32_t entry, double* row);
// x_t - x_{t-1} of view index; 0 for an empty view.
double SeriesDifferenceElement(int32_t entry, int32_t index, const EntryValues* series, const void* unused);
// Mean of view index over the entries of the panel individual holding the
// entry (the whole view outside a panel), counting only entries whose byte of
// the mask (element_data: const EntryMask* or null) is set; 1.0 for an empty
// view.
double IndividualMeanElement(int32_t entry, int32_t index, const EntryValues* series, const void* element_data);

// McovAccumulate flags.
constexpr int kMcovCentre = 1;   // centre on the mean of the scaled rows
constexpr int kMcovDivide = 2;   // divide the sums by the count

// out (packed n) = sum of r_t r_t' over the accepted entries with the rows
// scaled as above. A given mean vector gets the sum of the scaled rows, and
// with kMcovCentre their mean, on which the sums are then centred (the mean
// vector must be given, and an empty sample is error 510). Returns the count.
int32_t McovAccumulate(double* out, double* mean, const RowAccessor* accessor, int32_t n, double* row,
                       const EntryRange* range, int flags);
// out (dense p x q, column-major) = sum of a_t b_t' / v_t over the entries
// both accessors accept. Returns the count.
int32_t CrossProductTwoAccessors(double* out, const RowAccessor* a, int32_t p, double* row_a, const RowAccessor* b,
                                 int32_t q, double* row_b, const EntryRange* range);
// out (n) = sum of r_t y_t / v_t over the accepted entries. Returns the count.
int32_t CrossProductWithSeries(double* out, const RowAccessor* accessor, int32_t n, double* row,
                               const EntryRange* range, const EntryValues& y);
// The same as a callback; true.
bool RowCrossProductWithSeriesCallback(double* out, const RowAccessor* accessor, int32_t n, double* row,
                                       const EntryRange* range, const EntryValues& y);
// Sum of x_t^2 / v_t over the entries the range's mask admits.
double WeightedSumSquares(const EntryValues& x, const EntryRange* range);

// What SolveLeastSquaresFromRows can report beyond its outputs.
struct LeastSquaresExtras {
  int32_t count = 0;   // entries used
  int32_t rank = 0;    // pivots kept
  double yy = 0.0;     // sum of y_t^2 / v_t
  double rss = 0.0;    // y'y - b'c, formed in extended precision
};
// Least squares from rows: H = sum r r', c = sum r y (both weighted as the
// moment matrix), summed and solved in double-double precision. A pivot drops
// when what the column adds to the earlier ones is at most 1e-12 of its
// length (p <= 1e-24 d on squares); dropped coefficients are 0 and their rows
// and columns of the inverse are 0. Outputs, rounded to double: H replaced by
// its inverse (packed n), c (n), b (n) and, when given, the diagonal of the
// cross products (n). Returns true.
bool SolveLeastSquaresFromRows(double* H, double* c, double* b, double* diagonal, const RowAccessor* accessor,
                               const EntryValues& y, int32_t n, double* row, const EntryRange* range,
                               LeastSquaresExtras* extras = nullptr);

// The normal equations from extended-precision cross products (hi and lo
// arrays, as ExtendedCrossProducts makes them), solved in double-double with
// the pivots of SolveLeastSquaresFromRows dropped: for each of the m
// right-hand sides (n values each, one after the other) the coefficients go
// to b (n each) and, with rss given, y'y - b'c with y'y from yy (hi and lo,
// m each; lo may be null). The inverse (packed n, rounded) goes to inverse
// unless it is null. Returns the rank, or -1 when a diagonal element is
// missing (every output missing).
int32_t SolveExtendedNormalEquations(const double* h_hi, const double* h_lo, int32_t n, const double* c_hi,
                                     const double* c_lo, int32_t m, double* inverse, double* b, const double* yy_hi,
                                     const double* yy_lo, double* rss);

// Over the entries the mask admits whose value is valid: out[0] = mean,
// out[j] = average of (x - mean)^(j+1) (central) or of x^(j+1) for
// j = 1..k-1. Returns the count; with none every output is 0.
int32_t SeriesMoments(const EntryValues& x, const EntryRange* range, int32_t k, bool central, double* out);
// False when no admitted entry is valid, else true with the extremes.
bool SeriesMinMax(const EntryValues& x, const EntryRange* range, double* min, double* max);

// Extended-precision cross products alone (the summing stage of the least
// squares): H (packed n) and c (n) as double-double pairs, hi and lo arrays.
// y may be empty (c is then not formed). Returns the count.
int32_t ExtendedCrossProducts(double* h_hi, double* h_lo, double* c_hi, double* c_lo, double* yy,
                              const RowAccessor* accessor, const EntryValues& y, int32_t n, double* row,
                              const EntryRange* range);
