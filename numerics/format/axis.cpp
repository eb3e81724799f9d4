/*
 * Lays out an axis on round steps, labels it and counts values into its intervals. PickAxisScale
 * tries each allowed number of labels, has PickAxisTickStep find the best layout for it, and keeps
 * the lowest score. The resulting AxisScale then feeds GetAxisRange, MakeAxisLabelFormat and
 * CountHistogramBins. On a log axis the step and ticks are in exponents, and the range and labels
 * are converted back to values at the end.
 */
#include "numerics/format/axis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/base/missing.h"
#include "core/base/output.h"
#include "numerics/format/pictures.h"

namespace {
bool NegligibleAgainst(double a, double b) { return std::fabs(a) <= 1e-12 * std::fabs(b); }

// Indexed by steps per label minus 1: 1, 5 and 10 steps cost nothing, 2 steps cost 3, and 7 or 9
// cost the most.
constexpr int kLabelPenalty[10] = {0, 3, 8, 8, 0, 10, 12, 8, 12, 0};

// C++ division cuts toward zero, so a negative inexact quotient is lowered by one: -7 by 5 gives
// -2, not -1.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
}  // namespace

// For 0 to 97 with 5 labels, one interval needs 19.4, so the step is 2 and the data span 49 steps.
// Ten steps per label give 50, one to spare, with penalty 0: the axis runs from 0 to 100 with a
// label every 20. The axis is left untouched when no layout fits.
int PickAxisTickStep(double lo, double hi, int n, AxisScale& axis, bool integer_steps) {
  if (n < 1 || !std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo)) return kAxisNoLayout;
  const double r = std::log10((hi - lo) / n);
  if (!std::isfinite(r)) return kAxisNoLayout;
  double e = std::floor(r);
  const double f = r - e;
  double multiplier;
  // The step is chosen as 1, 2 or 5 times a power of ten, so that ten steps cover at least about
  // one label interval.
  if (f < 0.301) {
    multiplier = 2;
  } else if (f < 0.602) {
    multiplier = 5;
  } else {
    multiplier = 1;
    e += 1;
  }
  double step = multiplier * std::pow(10.0, e - 1);
  if (integer_steps && step < 1) step = 1;
  const double fa = std::floor(lo / step), fz = std::ceil(hi / step);
  // The bounds are tested as doubles because converting an out-of-range value to int64_t is
  // undefined.
  if (!std::isfinite(fa) || !std::isfinite(fz) || std::fabs(fa) > 1e15 || std::fabs(fz) > 1e15) return kAxisNoLayout;
  const int64_t a = static_cast<int64_t>(fa), z = static_cast<int64_t>(fz);
  const int64_t span = z - a;
  int best = kAxisNoLayout;
  // The search starts at the fewest steps per label that cover the span, which is the span divided
  // by n, rounded up.
  for (int64_t k = (span - 1) / n + 1; k <= 10; ++k) {
    if (k < 1) continue;
    const int64_t extra = k * n - span;
    const int64_t first = FloorDiv(a, k) * k;
    // Labels sit on multiples of k, so the first tick may move down. If that uses more than the
    // spare steps, the top label would fall short of the data.
    if (a - first > extra) continue;
    const int penalty = static_cast<int>(30 * extra / (span + extra) + kLabelPenalty[k - 1]);
    // On equal penalties the smaller number of steps per label is kept.
    if (penalty < best) {
      best = penalty;
      axis.step = step;
      axis.first_tick = static_cast<int>(first);
      axis.steps_per_label = static_cast<int>(k);
      axis.labels = n;
    }
  }
  return best;
}

void PickAxisScale(double lo, double hi, int nmin, int nmax, AxisScale& axis, bool integer_steps) {
  // A single value gets a range around it: 5 becomes 4 to 6.
  if (hi <= lo) {
    hi += 1;
    lo -= 1;
  }
  if (axis.log_base > 1) {
    if (lo > 0) {
      lo = std::log(lo) / std::log(axis.log_base);
      hi = std::log(hi) / std::log(axis.log_base);
      // Whole steps in the exponent put the labels on whole powers of the base. If the lower end
      // is not positive, the axis falls back to linear and log_base is reset for the caller.
      integer_steps = true;
    } else {
      axis.log_base = 1;
    }
  }
  if (axis.log_base > 1) nmin = 1;
  nmin = std::max(nmin, 1);  // no layout has fewer than one label
  AxisScale candidate = axis;
  int best = 0;
  for (int n = nmin; n <= nmax; ++n) {
    // The added term favours more labels: with nmin 4 and nmax 8 it is 8 for 4 labels and 4 for 8.
    // On a tie the smaller count stays.
    const int score = PickAxisTickStep(lo, hi, n, candidate, integer_steps) + (nmax * nmin) / n;
    if (n == nmin || score < best) {
      best = score;
      axis = candidate;
    }
  }
}

void GetAxisRange(const AxisScale& axis, double* lower, double* upper) {
  *lower = axis.step * axis.first_tick;
  *upper = *lower + axis.step * axis.steps_per_label * axis.labels;
  // The upper end is built from the lower one while both are exponents, so the conversion has to
  // come last.
  if (axis.log_base > 1) {
    *lower = std::pow(axis.log_base, *lower);
    *upper = std::pow(axis.log_base, *upper);
  }
}

namespace {
// Label j of the axis as it is drawn (a rounding error away from 0 is 0).
double AxisLabelValue(const AxisScale& axis, int j) {
  const double label_step = axis.step * axis.steps_per_label;
  double v = axis.step * axis.first_tick + j * label_step;
  if (NegligibleAgainst(v, label_step)) v = 0;
  return axis.log_base > 1 ? std::pow(axis.log_base, v) : v;
}

// Whether every label printed with the picture reads back as its value within
// the relative tolerance.
bool LabelsReadBack(const AxisScale& axis, const std::string& picture, double tolerance) {
  for (int j = 0; j <= axis.labels; ++j) {
    const double v = AxisLabelValue(axis, j);
    const double back = std::strtod(FormatToString(picture.c_str(), v).c_str(), nullptr);
    // The negated test also rejects NaN, and a label of 0 must read back as exactly 0.
    if (!(std::fabs(back - v) <= tolerance * std::fabs(v))) return false;
  }
  return true;
}
}  // namespace

std::string MakeAxisLabelFormat(const AxisScale& axis) {
  double v[3] = {AxisLabelValue(axis, 0), AxisLabelValue(axis, 1), AxisLabelValue(axis, axis.labels)};
  std::string picture;
  NumberFormatForValues(v, 3, 10, &picture);
  // Decimals cut to the label width can print small labels all alike (1E-9
  // steps as 0.00000000, 0.00000000, 0.00000001): such labels take the
  // general form with the fewest digits that tell them apart exactly. A log
  // axis labels powers of its base, which need only read back closely.
  const double tolerance = axis.log_base > 1 ? 5e-7 : 1e-12;
  if (!IsValidValue(v[0]) || !IsValidValue(v[2]) || axis.labels < 1 || axis.labels > 1000 ||
      LabelsReadBack(axis, picture, tolerance))
    return picture;
  // Digits are added one at a time, so the first picture that passes is the shortest. If none
  // does, the original picture is used.
  for (int digits = 0; digits <= 17; ++digits) {
    const std::string general = "%10." + std::to_string(digits) + "lg";
    if (LabelsReadBack(axis, general, tolerance)) return general;
  }
  return picture;
}

int CountHistogramBins(const AxisScale& axis, const double* values, int count, int* counts) {
  const int bins = axis.labels;
  if (bins <= 0) return 0;
  std::fill(counts, counts + bins, 0);
  // The bin edges come straight from the step, without regard to log_base.
  const double lower = axis.step * axis.first_tick;
  const double width = axis.step * axis.steps_per_label;
  if (!(width > 0)) return 0;
  const double upper = lower + width * bins;
  int largest = 0;
  for (int i = 0; i < count; ++i) {
    const double x = values[i];
    if (!IsValidValue(x) || x < lower) continue;
    // Each bin includes its lower edge: with bins of 20 from 0 to 100, 40 goes to bin 2, and 100
    // gives 5 and is put back into bin 4. The quotient stays a double until it is known to be
    // below bins, so a far-off value cannot overflow the cast.
    const double t = std::trunc((x - lower) / width);
    int bin;
    if (t < bins) {
      bin = static_cast<int>(t);
    } else if (NegligibleAgainst(x - upper, width) || x == upper) {
      bin = bins - 1;  // the top of the axis belongs to the last bin
    } else {
      continue;
    }
    largest = std::max(largest, ++counts[bin]);
  }
  return largest;
}
