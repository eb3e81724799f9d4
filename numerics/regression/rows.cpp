/*
 * Forms cross products of regression rows over a range of entries and solves least squares from
 * them. A row accessor yields one row per entry or rejects the entry; the plain accumulators fetch
 * into the caller's row buffer, which they overwrite, and add outer products in ordinary doubles.
 * The least squares path gathers rows into blocks, sums them in double-double lanes, factors the
 * packed result by Cholesky and derives coefficients, residual sum and inverse from that factor.
 * In the accumulators a mask acts through the accessor's skip test, so the accessor must be set up
 * with it; the sums and summaries of a single series test the range's mask themselves.
 */
#include "numerics/regression/rows.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "core/calendar/calendar.h"
#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/pump.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "numerics/linalg/ddouble.h"
#include "numerics/linalg/dense.h"

namespace {

// RowAccessorFetch with the series element read in line.
inline bool Fetch(const RowAccessor* a, int32_t t, double* row) {
  // The skip test comes first, so a rejected entry costs no element reads and leaves the row as it
  // was.
  if (a->skip != nullptr && a->skip(t, a->skipData)) return false;
  // Comparing the function pointer saves an indirect call per element in the common case. The
  // result must stay equal to RowAccessorSeriesElement, an empty view giving 1.
  if (a->element == RowAccessorSeriesElement) {
    for (int64_t i = 0; i < a->count; ++i) row[i] = a->series[i] ? ViewValueAt(a->series[i], t) : 1.0;
  } else if (a->element != nullptr) {
    for (int64_t i = 0; i < a->count; ++i) row[i] = a->element(t, i, a->series, a->elementData);
  }
  // The row function runs last, on elements already written; it may change the row or reject the
  // entry. After a false return the row's contents mean nothing.
  if (a->rowFunction != nullptr) return a->rowFunction(t, row, a->count, a->rowData);
  return true;
}

// v_t: the variance series at t, 1 without one.
inline double Variance(const EntryRange* range, int32_t t) {
  return range->spread ? ViewValueAt(range->spread, t) : 1.0;
}

// The moment-matrix row scale: 1/sqrt(v_t), else w_t, else 1.
inline double RowScale(const EntryRange* range, int32_t t) {
  // The scale enters an outer product twice: v_t = 4 gives rows times 0.5 and products times 0.25,
  // while a weight of 3 gives products times 9. A variance series takes precedence over a weight.
  if (range->spread) return 1.0 / std::sqrt(ViewValueAt(range->spread, t));
  if (range->weight) return ViewValueAt(range->weight, t);
  return 1.0;
}
inline bool RowsScaled(const EntryRange* range) { return range->spread || range->weight; }

inline bool MaskAdmits(const EntryRange* range, int32_t t) {
  if (!range->mask) return true;
  const uint8_t* m = range->mask.At(t);
  return m != nullptr && *m != 0;
}

// Entries of the panel individual holding the entry, or every entry of the
// view outside a panel.
void IndividualBounds(int32_t entry, const EntryValues& view, int64_t* lo, int64_t* hi) {
  *lo = view.first;
  *hi = view.last;
  if (!CalendarIsPanel() || CurrentCalendar.per < 1) return;
  const int64_t per = CurrentCalendar.per;
  int64_t k = static_cast<int64_t>(entry) - 1;
  // Floor division, so that entries at or below zero also fall into whole individuals. With per =
  // 4, entry 6 has k = 5, individual 1, entries 5 to 8; entry 0 has k = -1, individual -1, entries
  // -3 to 0.
  const int64_t individual = k >= 0 ? k / per : -((-k + per - 1) / per);
  const int64_t first = individual * per + 1;
  // The individual's span is cut to the view. If they do not overlap, lo ends above hi and the
  // caller's loop runs zero times.
  if (first > *lo) *lo = first;
  if (first + per - 1 < *hi) *hi = first + per - 1;
}

// ---- Extended-precision sums ----------------------------------------------
// Rows go into a column-major block of kBlock rows (zero rows pad the last
// block: they add exact zeros). Each packed element keeps kLanes double-double
// sums, one per row position modulo kLanes, so the sums of neighbouring rows
// run side by side in vector registers; the lanes are added at the end.
constexpr int32_t kLanes = 8;
// Must be a multiple of kLanes: the inner loop steps by kLanes and reads a full group each time.
constexpr int32_t kBlock = 64;

// acc_hi/acc_lo: kLanes values per packed element of order w.
__attribute__((always_inline)) inline void AccumulateBlockBody(const double* __restrict buf, int32_t w,
                                                                double* __restrict acc_hi,
                                                                double* __restrict acc_lo) {
  // idx walks the packed lower triangle row by row, in step with i and j: element (2, 1) is idx 4.
  int64_t idx = 0;
  for (int64_t i = 0; i < w; ++i) {
    const double* ai = buf + static_cast<int64_t>(i) * kBlock;
    for (int64_t j = 0; j <= i; ++j, ++idx) {
      const double* aj = buf + static_cast<int64_t>(j) * kBlock;
      double* __restrict hp = acc_hi + idx * kLanes;
      double* __restrict lp = acc_lo + idx * kLanes;
      for (int64_t r = 0; r < kBlock; r += kLanes) {
        for (int64_t q = 0; q < kLanes; ++q) {
          const double x = ai[r + q], y = aj[r + q];
          const double p = x * y;
          // The fused multiply-add yields the exact rounding error of the product p, which a
          // separate multiply and subtract would lose.
          const double pe = __builtin_fma(x, y, -p);
          const double h = hp[q];
          const double s = h + p;
          const double bb = s - h;
          // The rounding error of h + p, valid whichever of the two is larger. It relies on strict
          // evaluation order: compiler options that let sums be reassociated would reduce it to
          // zero.
          const double e = (h - (s - bb)) + (p - bb);
          hp[q] = s;
          // Errors gather in a plain double beside the main sum; the pair is normalised only when
          // the lanes are added up in ExtendedCrossProducts.
          lp[q] = lp[q] + (e + pe);
        }
      }
    }
  }
}

// Values of a view at ascending entries; 1.0 for the constant.
void ReadColumn(const EntryValues& v, const int32_t* entries, int32_t k, double* out) {
  // Because the entries rise, checking the first and last against the view covers all between.
  // Entries 5, 6, 7 are one run since 7 - 5 = 3 - 1, whereas 5, 7, 8 are picked one by one.
  if (!v) {
    for (int64_t r = 0; r < k; ++r) out[r] = 1.0;
  } else if (k > 0 && entries[0] >= v.first && entries[k - 1] <= v.last) {
    // The entries rise; when none was skipped they are one run of the storage.
    if (entries[k - 1] - entries[0] == k - 1)
      std::memcpy(out, v.base + (entries[0] - v.first), sizeof(double) * static_cast<size_t>(k));
    else
      for (int64_t r = 0; r < k; ++r) out[r] = v.base[entries[r] - v.first];
  } else {
    // Some entry lies outside the view's storage, so indexing base directly would read out of
    // bounds.
    for (int64_t r = 0; r < k; ++r) out[r] = ViewValueAt(v, entries[r]);
  }
}

// The body is forced inline into each wrapper, so that the wrapper's target attribute decides
// which instructions its loops and its fma use.
void AccumulateBlockDefault(const double* buf, int32_t w, double* acc_hi, double* acc_lo) {
  AccumulateBlockBody(buf, w, acc_hi, acc_lo);
}

#if defined(__GNUC__) && defined(__x86_64__)
// Fused multiply-adds in line where the processor has them; elsewhere fma()
// is still exact, only slower. Every version gives the same bits.
__attribute__((target("avx2,fma"))) void AccumulateBlockFma(const double* buf, int32_t w, double* acc_hi,
                                                             double* acc_lo) {
  AccumulateBlockBody(buf, w, acc_hi, acc_lo);
}
__attribute__((target("avx512f,fma"))) void AccumulateBlockWide(const double* buf, int32_t w, double* acc_hi,
                                                                 double* acc_lo) {
  AccumulateBlockBody(buf, w, acc_hi, acc_lo);
}
void AccumulateBlock(const double* buf, int32_t w, double* acc_hi, double* acc_lo) {
  // The processor is queried at the first call only; later calls just branch on the stored
  // answers.
  static const bool wide = __builtin_cpu_supports("avx512f");
  static const bool fma = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  if (wide)
    AccumulateBlockWide(buf, w, acc_hi, acc_lo);
  else if (fma)
    AccumulateBlockFma(buf, w, acc_hi, acc_lo);
  else
    AccumulateBlockDefault(buf, w, acc_hi, acc_lo);
}
#else
void AccumulateBlock(const double* buf, int32_t w, double* acc_hi, double* acc_lo) {
  AccumulateBlockDefault(buf, w, acc_hi, acc_lo);
}
#endif

}  // namespace

// ---- Accessors --------------------------------------------------------------

void RowAccessorInitSeries(RowAccessor* accessor, int32_t n, const EntryValues* series, const EntryRange* range) {
  *accessor = RowAccessor{};
  accessor->count = n;
  // Only pointers are kept, to the series array here and to the range's own mask below, so both
  // must outlive the accessor. A mask given to a range that had none at this point goes unnoticed,
  // because no skip test was installed.
  accessor->series = series;
  accessor->element = RowAccessorSeriesElement;
  if (range != nullptr && range->mask) {
    accessor->skip = RowAccessorMaskTest;
    accessor->skipData = &range->mask;
  }
}

// Also serves as a marker: Fetch and ExtendedCrossProducts compare against this address and then
// read the series themselves, so a change of its values must be repeated in both shortcuts.
double RowAccessorSeriesElement(int32_t entry, int32_t index, const EntryValues* series, const void*) {
  const EntryValues& v = series[index];
  return v ? ViewValueAt(v, entry) : 1.0;
}

// Answers true to skip, the opposite sense of MaskAdmits. An empty mask skips nothing; an entry
// for which the mask has no byte is skipped.
bool RowAccessorMaskTest(int32_t entry, const void* skip_data) {
  const EntryMask* mask = static_cast<const EntryMask*>(skip_data);
  if (mask == nullptr || !*mask) return false;
  const uint8_t* m = mask->At(entry);
  return m == nullptr || *m == 0;
}

bool RowAccessorFetch(const RowAccessor* accessor, int32_t entry, double* row) { return Fetch(accessor, entry, row); }

double SeriesDifferenceElement(int32_t entry, int32_t index, const EntryValues* series, const void*) {
  const EntryValues& v = series[index];
  // An empty view is the constant, whose difference is 0, not 1.
  if (!v) return 0.0;
  // Widening before the subtraction keeps the smallest 32-bit entry from overflowing.
  return ViewValueAt(v, entry) - ViewValueAt(v, static_cast<int64_t>(entry) - 1);
}

// The mean is recomputed from the individual's whole span at each call, so filling rows for a full
// individual costs the square of its length. Outside a panel it is the mean of the whole view.
double IndividualMeanElement(int32_t entry, int32_t index, const EntryValues* series, const void* element_data) {
  const EntryValues& v = series[index];
  if (!v) return 1.0;
  const EntryMask* mask = static_cast<const EntryMask*>(element_data);
  int64_t lo, hi;
  IndividualBounds(entry, v, &lo, &hi);
  double sum = 0.0;
  int64_t count = 0;
  for (int64_t t = lo; t <= hi; ++t) {
    if (mask != nullptr && *mask) {
      const uint8_t* m = mask->At(t);
      if (m == nullptr || *m == 0) continue;
    }
    sum += v[t];
    ++count;
  }
  // Reached with no count when the mask shuts out the whole span.
  return count > 0 ? sum / static_cast<double>(count) : MissingValue;
}

// ---- Accumulators -----------------------------------------------------------

int32_t McovAccumulate(double* out, double* mean, const RowAccessor* accessor, int32_t n, double* row,
                       const EntryRange* range, int flags) {
  PumpMessagesPeriodically(1);
  const int64_t size = PackedSize(n);
  for (int64_t a = 0; a < size; ++a) out[a] = 0.0;
  const bool centre = (flags & kMcovCentre) != 0;
  if (centre && mean == nullptr) ProgramBug("Mcov", 152);
  int32_t count = 0;
  // Given a mean buffer, the range is walked twice, first to sum the rows and then to form
  // products. Without kMcovCentre the buffer is left holding the sum, undivided.
  if (mean != nullptr) {
    VecZero(mean, n);
    for (int64_t t = range->first; t <= range->last; ++t) {
      if (!Fetch(accessor, t, row)) continue;
      // Scaled before summing, just as in the second pass, so the rows subtracted from and the
      // mean are on the same scale.
      if (RowsScaled(range)) VecScale(row, n, RowScale(range, t));
      VecAxpy(mean, row, n, 1.0);
      ++count;
    }
    if (centre) {
      // Centring an empty sample is the user's empty range, not a fault.
      if (count <= 0) RaiseError(510);
      VecScale(mean, n, 1.0 / count);
    }
    // The second pass counts again; without the reset 10 entries would be reported as 20 and a
    // divided result would be halved.
    count = 0;
  }
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!Fetch(accessor, t, row)) continue;
    if (RowsScaled(range)) VecScale(row, n, RowScale(range, t));
    if (centre) VecSub(row, mean, row, n);
    PackedAddOuterProduct(out, row, n);
    ++count;
  }
  // Divides by the number of accepted entries, without a degrees of freedom correction.
  if ((flags & kMcovDivide) != 0 && count > 0) VecScale(out, static_cast<int32_t>(size), 1.0 / count);
  return count;
}

int32_t CrossProductTwoAccessors(double* out, const RowAccessor* a, int32_t p, double* row_a, const RowAccessor* b,
                                 int32_t q, double* row_b, const EntryRange* range) {
  PumpMessagesPeriodically(1);
  VecZero(out, p * q);
  int32_t count = 0;
  for (int64_t t = range->first; t <= range->last; ++t) {
    // An entry counts only when both accessors accept it. If the first rejects, row_b still holds
    // an earlier entry, which is why nothing below may run.
    if (!Fetch(a, t, row_a) || !Fetch(b, t, row_b)) continue;
    // One row takes the whole 1/v_t, so the product carries it once: v_t = 4 gives 0.25, as 0.5 on
    // both rows would. The range's weight is not applied here.
    if (range->spread) VecScale(row_a, p, 1.0 / Variance(range, t));
    DenseAddOuterProduct(out, row_a, row_b, p, q);
    ++count;
  }
  return count;
}

int32_t CrossProductWithSeries(double* out, const RowAccessor* accessor, int32_t n, double* row,
                               const EntryRange* range, const EntryValues& y) {
  VecZero(out, n);
  int32_t count = 0;
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!Fetch(accessor, t, row)) continue;
    double f = ViewValueAt(y, t);
    // The variance divides the scalar, which leaves the fetched row unscaled.
    if (range->spread) f /= Variance(range, t);
    VecAxpy(out, row, n, f);
    ++count;
  }
  return count;
}

// Drops the entry count and always reports success, also when no entry was accepted and out is all
// zeros.
bool RowCrossProductWithSeriesCallback(double* out, const RowAccessor* accessor, int32_t n, double* row,
                                       const EntryRange* range, const EntryValues& y) {
  CrossProductWithSeries(out, accessor, n, row, range, y);
  return true;
}

double WeightedSumSquares(const EntryValues& x, const EntryRange* range) {
  double s = 0.0;
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (!MaskAdmits(range, t)) continue;
    const double v = ViewValueAt(x, t);
    s += v * v / Variance(range, t);
  }
  return s;
}

// ---- Least squares ------------------------------------------------------------

int32_t ExtendedCrossProducts(double* h_hi, double* h_lo, double* c_hi, double* c_lo, double* yy,
                              const RowAccessor* accessor, const EntryValues& y, int32_t n, double* row,
                              const EntryRange* range) {
  PumpMessagesPeriodically(1);
  const bool with_y = !y.Empty();
  const int32_t w = n + (with_y ? 1 : 0);  // y rides along as a last column
  // The last packed row holds the products with y. For n = 2 there are 6 elements: 0 to 2 are H, 3
  // and 4 are c, and 5 is y'y.
  const int64_t packed = PackedSize(w);
  std::vector<double> buf(static_cast<size_t>(w) * kBlock, 0.0), scale(kBlock, 1.0);
  std::vector<int32_t> entries(kBlock);
  std::vector<double> acc_hi(static_cast<size_t>(packed) * kLanes, 0.0), acc_lo(acc_hi.size(), 0.0);
  // Series rows are read a block of columns at a time.
  const bool direct = accessor->element == RowAccessorSeriesElement && accessor->rowFunction == nullptr;
  const bool scaled = RowsScaled(range);
  int32_t count = 0, filled = 0;
  auto flush = [&] {
    if (direct)
      for (int64_t i = 0; i < n; ++i) ReadColumn(accessor->series[i], entries.data(), filled, &buf[static_cast<size_t>(i) * kBlock]);
    // Read at the very entries whose rows fill the block, which keeps y aligned with them when
    // some were skipped.
    if (with_y) ReadColumn(y, entries.data(), filled, &buf[static_cast<size_t>(n) * kBlock]);
    if (scaled)
      for (int64_t i = 0; i < w; ++i) {
        // The y column is scaled along with the others, so H, c and y'y all carry the same
        // weighting.
        double* col = &buf[static_cast<size_t>(i) * kBlock];
        for (int64_t r = 0; r < filled; ++r) col[r] *= scale[r];
      }
    // The buffer is reused, so a part-filled block would otherwise add rows of the block before it
    // a second time.
    for (int64_t i = 0; i < w; ++i)
      for (int64_t r = filled; r < kBlock; ++r) buf[static_cast<size_t>(i) * kBlock + r] = 0.0;
    AccumulateBlock(buf.data(), w, acc_hi.data(), acc_lo.data());
    filled = 0;
  };
  for (int64_t t = range->first; t <= range->last; ++t) {
    if (direct) {
      // With neither a row function nor a custom element, the skip test alone decides acceptance;
      // the values wait until flush.
      if (accessor->skip != nullptr && accessor->skip(t, accessor->skipData)) continue;
    } else {
      if (!Fetch(accessor, t, row)) continue;
      for (int64_t i = 0; i < n; ++i) buf[static_cast<size_t>(i) * kBlock + filled] = row[i];
    }
    entries[filled] = t;
    if (scaled) scale[filled] = RowScale(range, t);
    ++count;
    if (++filled == kBlock) flush();
  }
  // The remainder: 100 accepted entries make one full block of 64 and one of 36.
  if (filled > 0) flush();
  for (int64_t a = 0; a < packed; ++a) {
    DDouble sum;
    // Each lane's pair is normalised, then added in double-double, so joining the lanes does not
    // throw away the errors they gathered.
    for (int64_t q = 0; q < kLanes; ++q) sum = DdAdd(sum, DdTwoSum(acc_hi[a * kLanes + q], acc_lo[a * kLanes + q]));
    const int32_t i = PackedIndexRow(static_cast<int32_t>(a));
    if (i < n) {
      h_hi[a] = sum.hi;
      h_lo[a] = sum.lo;
    } else {
      // Subtracting the size of H gives the column in the last row: for n = 2, index 4 gives c[1],
      // and index 5 gives 2 = n, which is y'y.
      const int32_t j = static_cast<int32_t>(a - PackedSize(n));
      if (j < n) {
        if (c_hi) c_hi[j] = sum.hi;
        if (c_lo) c_lo[j] = sum.lo;
      } else if (yy) {
        *yy = sum.Value();
      }
    }
  }
  // Without y the packed order is n and the loop above never reaches c or yy, so they are set
  // here.
  if (!with_y) {
    for (int64_t j = 0; j < n; ++j) {
      if (c_hi) c_hi[j] = 0.0;
      if (c_lo) c_lo[j] = 0.0;
    }
    if (yy) *yy = 0.0;
  }
  return count;
}

namespace {

// Index of the first element of packed row i: row 3 starts at 6 and its diagonal is at 9. Widened
// before multiplying so that large orders do not overflow.
inline int64_t Row0(int32_t i) { return static_cast<int64_t>(i) * (i + 1) / 2; }

// Packed double-double Cholesky, left-looking; a dropped pivot leaves a zero
// column. Returns the rank, or -1 when a diagonal element is missing.
int32_t DdCholesky(std::vector<DDouble>& L, int32_t n, std::vector<uint8_t>& kept) {
  // L arrives holding the matrix and is overwritten by its factor column by column; column s reads
  // only columns before s, which are already final. Of two collinear columns the later one drops,
  // so column order decides which coefficient becomes zero.
  int32_t rank = 0;
  for (int64_t s = 0; s < n; ++s) {
    const DDouble d = L[Row0(s) + s];
    if (!IsValidValue(d.hi)) return -1;
    DDouble p = d;
    for (int64_t k = 0; k < s; ++k) p = DdSub(p, DdMul(L[Row0(s) + k], L[Row0(s) + k]));
    // The column's part unexplained by the earlier ones is at most 1e-12 of
    // its length: it drops.
    const bool dropped = !(d.hi > 0.0) || !(p.Value() > 1e-24 * d.Value());
    // The limit 1e-24 is 1e-12 squared, as p and d are squared lengths: with d = 4 a pivot of
    // 1e-24 drops. Both comparisons are negated so that a NaN drops too.
    kept[s] = dropped ? 0 : 1;
    DDouble r{0.0, 0.0};
    if (dropped) {
      L[Row0(s) + s] = DDouble{};
    } else {
      ++rank;
      L[Row0(s) + s] = DdSqrt(p);
      r = L[Row0(s) + s];
    }
    for (int64_t q = s + 1; q < n; ++q) {
      if (dropped) {
        // Zeros below the dropped pivot remove the column from later inner products. Its diagonal
        // is zero as well, so users of the factor must test kept before dividing.
        L[Row0(q) + s] = DDouble{};
        continue;
      }
      DDouble v = L[Row0(q) + s];
      for (int64_t k = 0; k < s; ++k) v = DdSub(v, DdMul(L[Row0(q) + k], L[Row0(s) + k]));
      L[Row0(q) + s] = DdDiv(v, r);
    }
  }
  return rank;
}

}  // namespace

// Solves m right-hand sides, stored one after another with n values each, from a single factor.
// c_hi and c_lo are both required when n and m are positive; inverse, rss, yy_hi and yy_lo may be
// null.
int32_t SolveExtendedNormalEquations(const double* h_hi, const double* h_lo, int32_t n, const double* c_hi,
                                     const double* c_lo, int32_t m, double* inverse, double* b, const double* yy_hi,
                                     const double* yy_lo, double* rss) {
  if (n <= 0) {
    // With no regressors nothing is explained, and the residual sum is y'y itself.
    for (int64_t k = 0; k < m && rss; ++k) rss[k] = yy_hi ? DdTwoSum(yy_hi[k], yy_lo ? yy_lo[k] : 0.0).Value() : 0.0;
    return 0;
  }
  const int64_t size = PackedSize(n);
  std::vector<DDouble> L(size);
  for (int64_t a = 0; a < size; ++a) L[a] = DDouble{h_hi[a], h_lo[a]};
  std::vector<uint8_t> kept(n, 0);
  const int32_t rank = DdCholesky(L, n, kept);
  // A missing diagonal element makes the requested outputs missing, so the partly overwritten
  // factor is never used.
  if (rank < 0) {
    if (inverse)
      for (int64_t a = 0; a < size; ++a) inverse[a] = MissingValue;
    for (int64_t i = 0; i < static_cast<int64_t>(n) * m; ++i) b[i] = MissingValue;
    for (int64_t k = 0; k < m && rss; ++k) rss[k] = MissingValue;
    return -1;
  }
  // Each b by forward and back substitution with the factor.
  std::vector<DDouble> z(n), bd(n);
  for (int64_t k = 0; k < m; ++k) {
    const double* ch = c_hi + static_cast<int64_t>(k) * n;
    const double* cl = c_lo + static_cast<int64_t>(k) * n;
    for (int64_t s = 0; s < n; ++s) {
      z[s] = DDouble{};
      bd[s] = DDouble{};
      // A dropped column keeps z and bd at zero, so its coefficient comes out exactly 0.
      if (!kept[s]) continue;
      DDouble v{ch[s], cl[s]};
      for (int64_t q = 0; q < s; ++q) v = DdSub(v, DdMul(L[Row0(s) + q], z[q]));
      z[s] = DdDiv(v, L[Row0(s) + s]);
    }
    for (int64_t s = n - 1; s >= 0; --s) {
      if (!kept[s]) continue;
      DDouble v = z[s];
      // Back substitution needs the transpose of L, hence the walk down column s with q as the
      // row.
      for (int64_t q = s + 1; q < n; ++q) v = DdSub(v, DdMul(L[Row0(q) + s], bd[q]));
      bd[s] = DdDiv(v, L[Row0(s) + s]);
    }
    DDouble fit{};
    for (int64_t i = 0; i < n; ++i) {
      b[static_cast<int64_t>(k) * n + i] = bd[i].Value();
      // Sums b'c, the explained part. It stays in double-double because the residual sum is a
      // difference that may nearly cancel: 100 less 99.5 keeps only the 0.5.
      fit = DdAdd(fit, DdMul(bd[i], DDouble{ch[i], cl[i]}));
    }
    if (rss) rss[k] = DdSub(DdTwoSum(yy_hi ? yy_hi[k] : 0.0, yy_lo ? yy_lo[k] : 0.0), fit).Value();
  }
  if (inverse == nullptr) return rank;
  // The inverse: M = L^-1 (dropped rows stay 0), then M'M.
  std::vector<DDouble> M(size);
  // Rows must be built in rising order, since row s uses the finished rows above it. For L with
  // rows (2) and (1, 4), M gets 0.5, then 0.25 on the diagonal and -(1 x 0.5) x 0.25 = -0.125
  // beside it.
  for (int64_t s = 0; s < n; ++s) {
    if (!kept[s]) continue;
    const DDouble inv = DdDiv(DDouble{1.0, 0.0}, L[Row0(s) + s]);
    M[Row0(s) + s] = inv;
    for (int64_t k = 0; k < s; ++k) {
      DDouble v{};
      for (int64_t q = k; q < s; ++q) v = DdAdd(v, DdMul(L[Row0(s) + q], M[Row0(q) + k]));
      M[Row0(s) + k] = DdNeg(DdMul(v, inv));
    }
  }
  for (int64_t i = 0; i < n; ++i)
    for (int64_t j = 0; j <= i; ++j) {
      DDouble v{};
      // M is lower triangular, so terms before q = i vanish. A dropped column leaves its row and
      // column of the inverse at zero.
      for (int64_t q = i; q < n; ++q) v = DdAdd(v, DdMul(M[Row0(q) + i], M[Row0(q) + j]));
      inverse[Row0(i) + j] = v.Value();
    }
  return rank;
}

// H receives the packed inverse, not the cross products; of those, only the diagonal is handed
// back, through the optional diagonal array.
bool SolveLeastSquaresFromRows(double* H, double* c, double* b, double* diagonal, const RowAccessor* accessor,
                               const EntryValues& y, int32_t n, double* row, const EntryRange* range,
                               LeastSquaresExtras* extras) {
  if (n <= 0) {
    if (extras) *extras = LeastSquaresExtras{};
    return true;
  }
  const int64_t size = PackedSize(n);
  std::vector<double> h_hi(size), h_lo(size), c_hi(n), c_lo(n);
  double yy = 0.0;
  const int32_t count =
      ExtendedCrossProducts(h_hi.data(), h_lo.data(), c_hi.data(), c_lo.data(), &yy, accessor, y, n, row, range);
  for (int64_t i = 0; i < n; ++i) {
    c[i] = c_hi[i] + c_lo[i];
    if (diagonal) diagonal[i] = h_hi[Row0(i) + i] + h_lo[Row0(i) + i];
  }
  double rss = 0.0;
  const int32_t rank =
      SolveExtendedNormalEquations(h_hi.data(), h_lo.data(), n, c_hi.data(), c_lo.data(), 1, H, b, &yy, nullptr, &rss);
  // A rank of -1 is stored as 0. The function returns true even then, so a caller recognises that
  // case by the missing values in b and H.
  if (extras) *extras = LeastSquaresExtras{count, rank < 0 ? 0 : rank, yy, rss};
  return true;
}

// ---- Series summaries -----------------------------------------------------------

int32_t SeriesMoments(const EntryValues& x, const EntryRange* range, int32_t k, bool central, double* out) {
  for (int64_t j = 0; j < k; ++j) out[j] = 0.0;
  int32_t count = 0;
  double sum = 0.0;
  for (int64_t t = range->first; t <= range->last; ++t) {  // a range may end at the last entry
    if (!MaskAdmits(range, static_cast<int32_t>(t))) continue;
    const double v = ViewValueAt(x, t);
    if (!IsValidValue(v)) continue;
    sum += v;
    ++count;
  }
  // With k at or below zero the call merely counts the valid entries.
  if (count == 0 || k <= 0) return count;
  const double mean = sum / count;
  // The first moment is the mean, even when central moments are asked for.
  out[0] = mean;
  for (int64_t t = range->first; t <= range->last; ++t) {  // a range may end at the last entry
    if (!MaskAdmits(range, static_cast<int32_t>(t))) continue;
    const double v = ViewValueAt(x, t);
    if (!IsValidValue(v)) continue;
    const double d = central ? v - mean : v;
    double p = d;
    // out[j] gathers the power j + 1, since p starts at d. Values 1 and 3 have mean 2 and give
    // out[1] = 1 when central, or (1 + 9) / 2 = 5 when raw.
    for (int64_t j = 1; j < k; ++j) {
      p *= d;
      out[j] += p;
    }
  }
  for (int64_t j = 1; j < k; ++j) out[j] /= count;
  return count;
}

// When no valid entry is found, min and max are left untouched and false is returned.
bool SeriesMinMax(const EntryValues& x, const EntryRange* range, double* min, double* max) {
  bool any = false;
  for (int64_t t = range->first; t <= range->last; ++t) {  // a range may end at the last entry
    if (!MaskAdmits(range, static_cast<int32_t>(t))) continue;
    const double v = ViewValueAt(x, t);
    if (!IsValidValue(v)) continue;
    // The first valid value is taken without comparison, so the caller need not initialise min or
    // max.
    if (!any || v < *min) *min = v;
    if (!any || v > *max) *max = v;
    any = true;
  }
  return any;
}
