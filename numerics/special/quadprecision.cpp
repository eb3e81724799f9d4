// The incomplete gamma and beta functions in 113-bit arithmetic, for the narrow regions where
// long double is not enough (see special.cpp). A call costs some hundred microseconds.
#include "numerics/special/mathpolicy.h"  // first: it adjusts the Boost configuration
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <boost/multiprecision/float128.hpp>
#include <utility>

#include "numerics/special/special_util.h"

// Boost runs each function it will use once before main, to build its tables
// before threads start: in 113 bits that is a seventh of the start-up of
// every run, for functions most runs never call. The tables are
// function-local statics, which C++ builds once and thread-safely at first
// use, so the quad types skip that run.
namespace boost::math::detail {
using Quad = boost::multiprecision::float128;
template <class Policy, class Tag>
struct erf_initializer<Quad, Policy, Tag> {
  static void force_instantiate() {}
};
template <class Policy, class Tag>
struct expm1_initializer<Quad, Policy, Tag> {
  static void force_instantiate() {}
};
template <class Policy, class Tag>
struct log1p_initializer<Quad, Policy, Tag> {
  static void force_instantiate() {}
};
template <class Policy>
struct igamma_initializer<Quad, Policy> {
  static void force_instantiate() {}
};
template <class Policy>
struct lgamma_initializer<Quad, Policy> {
  static void force_instantiate() {}
};
}  // namespace boost::math::detail
template <class Lanczos>
struct boost::math::lanczos::lanczos_initializer<Lanczos, boost::multiprecision::float128> {
  static void force_instantiate() {}
};
template <>
struct boost::math::unchecked_factorial_initializer<boost::multiprecision::float128> {
  static void force_instantiate() {}
};

namespace molv_special {

namespace {
using Quad = boost::multiprecision::float128;
namespace bm = boost::math;
}  // namespace

double QuadGammaRatio(double a, double x, bool upper) {
  const Quad qa = a, qx = x;
  return static_cast<double>(upper ? bm::gamma_q(qa, qx, MathPolicy()) : bm::gamma_p(qa, qx, MathPolicy()));
}

double QuadBetaRatio(double a, double b, long double num, long double rest, bool upper) {
  Quad qa = a, qb = b, qnum = num, qrest = rest;
  // The smaller of w and 1 - w goes to the library, as in the other precisions.
  if (qnum > qrest) {
    std::swap(qa, qb);
    std::swap(qnum, qrest);
    upper = !upper;
  }
  const Quad w = qnum / (qnum + qrest);
  return static_cast<double>(upper ? bm::ibetac(qa, qb, w, MathPolicy()) : bm::ibeta(qa, qb, w, MathPolicy()));
}

}  // namespace molv_special
