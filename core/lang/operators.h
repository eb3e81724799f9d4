// The typed scalar operators of the expression machine. Each knows its operand types;
// the compiler has converted the operands already.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>

#include "core/base/complex.h"
#include "core/base/missing.h"
#include "core/lang/opcodes.h"

namespace ops {

// INTEGER: 32-bit two's complement, wrapping without undefined behaviour.
// Entry arithmetic (an entry less a lag) wraps; the language's own INTEGER
// arithmetic takes the checked forms below.
inline int32_t IAdd(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
inline int32_t ISub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
inline int32_t IMul(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b)); }
inline int32_t INeg(int32_t a) { return static_cast<int32_t>(0u - static_cast<uint32_t>(a)); }

// Checked INTEGER arithmetic: true and the result in r when it fits in 32
// bits; false when it leaves them (r then holds nothing of use).
inline bool IAddFits(int32_t a, int32_t b, int32_t* r) { return !__builtin_add_overflow(a, b, r); }
inline bool ISubFits(int32_t a, int32_t b, int32_t* r) { return !__builtin_sub_overflow(a, b, r); }
inline bool IMulFits(int32_t a, int32_t b, int32_t* r) { return !__builtin_mul_overflow(a, b, r); }
inline bool INegFits(int32_t a, int32_t* r) { return !__builtin_sub_overflow(0, a, r); }
// Truncating quotient; the caller handles a zero divisor.
inline bool IDivFits(int32_t a, int32_t b, int32_t* r) {
  if (b == -1) return INegFits(a, r);
  *r = a / b;
  return true;
}
// base ** exponent; a negative exponent gives the truncated exact power.
bool IPowFits(int32_t base, int32_t exponent, int32_t* r);
// Error 632 for the INTEGER operation (its opcode) on a and b (b unused for
// a negation); names the entry while a per-entry evaluation runs.
[[noreturn]] void RaiseIntegerOverflow(int64_t opcode, int32_t a, int32_t b);

inline bool Valid(double x) { return IsValidValue(x); }

inline double RAdd(double a, double b) { return (Valid(a) && Valid(b)) ? a + b : MissingValue; }
inline double RSub(double a, double b) { return (Valid(a) && Valid(b)) ? a - b : MissingValue; }
inline double RMul(double a, double b) { return (Valid(a) && Valid(b)) ? a * b : MissingValue; }
inline double RDiv(double a, double b) { return (Valid(a) && Valid(b) && b != 0.0) ? a / b : MissingValue; }
inline double RPow(double a, double b) { return Valid(a) ? std::pow(a, b) : MissingValue; }
inline double RNeg(double a) { return Valid(a) ? -a : a; }

// RAdd, RSub and RMul for one value at a time: a finite result comes only from
// finite (so valid) operands, so the operands are tested only when it is not.
inline bool Finite(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return ((bits >> 52) & 0x7FF) != 0x7FF;
}
inline double RAddOne(double a, double b) {
  const double r = a + b;
  return Finite(r) ? r : RAdd(a, b);
}
inline double RSubOne(double a, double b) {
  const double r = a - b;
  return Finite(r) ? r : RSub(a, b);
}
inline double RMulOne(double a, double b) {
  const double r = a * b;
  return Finite(r) ? r : RMul(a, b);
}

inline Complex CAdd(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
inline Complex CSub(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
inline Complex CMul(Complex a, Complex b) { return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
inline Complex CDiv(Complex a, Complex b) {
  const double m = b.re * b.re + b.im * b.im;
  if (m == 0.0) return {0.0, 0.0};
  return {(a.re * b.re + a.im * b.im) / m, (a.im * b.re - a.re * b.im) / m};
}
inline Complex CScale(Complex a, double r) { return {a.re * r, a.im * r}; }
Complex CPow(Complex a, Complex b);

// REAL comparisons with their missing-value rules.
enum class Cmp { Eq, Ne, Ge, Gt, Le, Lt };
// The comparison a comparison opcode makes, whatever its operand type (< for any other).
inline Cmp ComparisonOf(int64_t opcode) {
  switch (opcode) {
    case op::EqInteger: case op::EqReal: case op::EqString: return Cmp::Eq;
    case op::NeInteger: case op::NeReal: case op::NeString: return Cmp::Ne;
    case op::GeInteger: case op::GeReal: case op::GeString: return Cmp::Ge;
    case op::GtInteger: case op::GtReal: case op::GtString: return Cmp::Gt;
    case op::LeInteger: case op::LeReal: case op::LeString: return Cmp::Le;
    default: return Cmp::Lt;
  }
}
inline double RCompare(Cmp op, double a, double b) {
  const bool va = Valid(a), vb = Valid(b);
  if (va && vb) {
    bool r = false;
    switch (op) {
      case Cmp::Eq: r = a == b; break;
      case Cmp::Ne: r = a != b; break;
      case Cmp::Ge: r = a >= b; break;
      case Cmp::Gt: r = a > b; break;
      case Cmp::Le: r = a <= b; break;
      case Cmp::Lt: r = a < b; break;
    }
    return r ? 1.0 : 0.0;
  }
  const bool both = !va && !vb;
  switch (op) {
    case Cmp::Eq: return both ? 1.0 : 0.0;
    case Cmp::Ne: return both ? 0.0 : 1.0;
    case Cmp::Ge: case Cmp::Le: return both ? 1.0 : MissingValue;
    default: return MissingValue;
  }
}
inline int32_t ICompare(Cmp op, int64_t a, int64_t b) {
  switch (op) {
    case Cmp::Eq: return a == b;
    case Cmp::Ne: return a != b;
    case Cmp::Ge: return a >= b;
    case Cmp::Gt: return a > b;
    case Cmp::Le: return a <= b;
    case Cmp::Lt: return a < b;
  }
  return 0;
}

inline double RAnd(double a, double b) {
  if ((Valid(a) && a == 0.0) || (Valid(b) && b == 0.0)) return 0.0;
  if (Valid(a) && Valid(b)) return 1.0;
  return MissingValue;
}
inline double ROr(double a, double b) {
  if (Valid(a) && Valid(b)) return (a != 0.0 || b != 0.0) ? 1.0 : 0.0;
  return MissingValue;
}
inline double RXor(double a, double b) {
  if (Valid(a) && Valid(b)) return ((a != 0.0) != (b != 0.0)) ? 1.0 : 0.0;
  return MissingValue;
}
inline double RNot(double a) { return Valid(a) ? (a == 0.0 ? 1.0 : 0.0) : MissingValue; }

}  // namespace ops
