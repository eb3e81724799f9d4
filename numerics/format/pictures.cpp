/*
 * Derives one printf format that suits a whole set of numbers in a given width, in two separate
 * ways. The accumulator path is reset with a width, fed values one by one and then turned into a
 * picture, which may come out narrower than the width. The exponent path makes one pass over an
 * array, tracks the extremes of the decimal exponents and picks fixed or general notation from
 * them. The initializer-list forms copy their values and call the array forms.
 */
#include "numerics/format/pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"

namespace {
// Name under which these routines report internal failures.
constexpr const char* kSourceName = "Category";

std::string Fixed(int width) { return "%" + std::to_string(width) + "lf"; }
std::string Fixed(int width, int decimals) {
  return "%" + std::to_string(width) + "." + std::to_string(decimals) + "lf";
}
std::string General(int width) { return "%" + std::to_string(width) + "lg"; }
std::string General(int width, int digits) {
  return "%" + std::to_string(width) + "." + std::to_string(digits) + "lg";
}

// The tolerance is relative to b, so a product such as 0.07 * 100 = 7.000000000000001 still counts
// as a whole number.
bool NegligibleAgainst(double a, double b) { return std::fabs(a) <= 1e-12 * std::fabs(b); }
}  // namespace

void NumberFormatInit(NumberFormatAccumulator& acc, int width) {
  acc = NumberFormatAccumulator{};
  acc.field_width = width;
}

bool NumberFormatAccumulate(double value, NumberFormatAccumulator& acc) {
  if (!IsValidValue(value) || value == 0.0) return false;
  bool changed = false;
  if (value < 0 && !acc.negative_seen) {
    acc.negative_seen = true;
    changed = true;
  }
  const double a = std::fabs(value);
  // An exact power of ten has one more digit than the bound below it.
  while (a >= acc.magnitude_bound) {
    acc.magnitude_bound *= 10.0;
    ++acc.integer_digits;
    changed = true;
  }
  // For 0.25 the tries are 0.25, 2.5 and 25, which gives 2 decimals. The multiplier is kept
  // between values, so a later 1.5 is tested as 150 and adds nothing.
  while (acc.decimals < 12) {
    const double d = acc.decimal_multiplier * a;
    if (NegligibleAgainst(d - std::floor(d + 0.5), d)) break;
    acc.decimal_multiplier *= 10.0;
    ++acc.decimals;
    changed = true;
  }
  return changed;
}

int NumberFormatMakePicture(NumberFormatAccumulator& acc, std::string* out) {
  const int digits = std::max(acc.integer_digits, 1) + (acc.negative_seen ? 1 : 0);
  if (acc.field_width < digits + 1) {
    acc.picture = General(acc.field_width);
    acc.picture_width = acc.field_width;
  } else {
    int decimals = acc.decimals;
    // For -12.345 in width 6, digits is 3 and decimals 3; with the point that makes 7, so decimals
    // drops to 2 and the picture is %6.2lf.
    if (digits + decimals + 1 > acc.field_width) decimals = acc.field_width - digits - 1;
    acc.picture_width = digits + decimals + 1;
    acc.picture = Fixed(acc.picture_width, decimals);
  }
  if (out) *out = acc.picture;
  return acc.picture_width;
}

int NumberFormatForValues(const double* values, int count, int width, std::string* out) {
  NumberFormatAccumulator acc;
  NumberFormatInit(acc, width);
  for (int i = 0; i < count; ++i) NumberFormatAccumulate(values[i], acc);
  return NumberFormatMakePicture(acc, out);
}

int NumberFormatForValuesV(int width, std::string* out, std::initializer_list<double> values) {
  if (values.size() > 10) ProgramBug(kSourceName, 417);
  const std::vector<double> copy(values);
  return NumberFormatForValues(copy.data(), static_cast<int>(copy.size()), width, out);
}

std::string PickCommonNumberFormat(const double* values, const double* scales, bool from_largest, int count,
                                   int width) {
  // The start values are sentinels: e_max still at -32767 after the loop means that no value or
  // scale gave an exponent.
  int e_max = -32767, d_min = 32767, neg = 0;
  for (int i = 0; i < count; ++i) {
    const double v = values[i];
    if (!IsValidValue(v)) continue;
    const double s = scales ? scales[i] : 0.0;
    if (v < 0) neg = 1;
    if (scales && s != 0.0 && IsValidValue(s)) {
      const int k = static_cast<int>(std::floor(std::log10(std::fabs(s))));
      d_min = std::min(d_min, k - 1);
      e_max = std::max(e_max, k);
    }
    if (v != 0.0) {
      const int e = static_cast<int>(std::floor(std::log10(std::fabs(v))));
      e_max = std::max(e_max, e);
      if (!scales || (s == 0.0 && std::fabs(v) > 1e-12)) d_min = std::min(d_min, e - 1);
    }
  }
  if (from_largest) d_min = e_max - 1;
  const int l1 = e_max - d_min + neg + 2;
  const int l2 = e_max + neg + 2;
  if (e_max == -32767) return Fixed(width);
  if (e_max >= 0 && l2 <= width) {
    // For 123.4 in width 11, e_max is 2 and l2 is 4 (three digits and the point), which leaves 7
    // decimals: 123.4000000.
    if (l1 <= width) return Fixed(width, width - l2);
    return Fixed(width);
  }
  if (e_max < 0 && 5 - d_min + neg <= width) return Fixed(width, width - neg - 2);
  width = std::max(width, neg + 7);
  // At the minimum width the precision is 0, which printf takes as 1 for this conversion.
  return General(width, width - neg - 7);
}

std::string PickCommonNumberFormatV(int width, std::initializer_list<double> values) {
  if (values.size() > 10) ProgramBug(kSourceName, 343);
  const std::vector<double> copy(values);
  return PickCommonNumberFormat(copy.data(), nullptr, true, static_cast<int>(copy.size()), width);
}
