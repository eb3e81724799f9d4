// Small helpers shared by the special-function, distribution and complex code.
#pragma once
#include <cmath>

#include "core/base/missing.h"

namespace molv_special {

inline constexpr double kPi = 3.141592653589793;

// The math-error rule: a domain, pole or overflow result (NaN or infinity)
// becomes the missing value, so callers see one canonical NA.
inline double CleanResult(double v) { return std::isfinite(v) ? v : MissingValue; }

inline bool AnyMissing(double a) { return !IsValidValue(a); }
inline bool AnyMissing(double a, double b) { return !IsValidValue(a) || !IsValidValue(b); }
inline bool AnyMissing(double a, double b, double c) {
  return !IsValidValue(a) || !IsValidValue(b) || !IsValidValue(c);
}
inline bool AnyMissing(double a, double b, double c, double d) {
  return AnyMissing(a, b) || AnyMissing(c, d);
}

// The regularised incomplete beta function I_w(a, b), or its complement when upper, at
// w = num / (num + rest) for num, rest >= 0, so that neither w nor 1 - w comes from a
// subtraction. Computed in double while a + b is moderate, beyond that in long double: the
// library forms 1 - w and raises it to the power b, which multiplies its rounding by b.
double BetaRatio(double a, double b, long double num, long double rest, bool upper);
// The beta(a, b) density at w = num / (num + rest), with the same choice of precision.
double BetaDensity(double a, double b, long double num, long double rest);

// P(a, x), or Q(a, x) when upper, and BetaRatio, carried in 113-bit arithmetic: slow, for the
// regions where the library's front factors lose digits even in long double.
double QuadGammaRatio(double a, double x, bool upper);
double QuadBetaRatio(double a, double b, long double num, long double rest, bool upper);

}  // namespace molv_special
