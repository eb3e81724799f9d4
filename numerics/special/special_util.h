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

}  // namespace molv_special
