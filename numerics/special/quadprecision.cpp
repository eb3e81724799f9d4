// The incomplete gamma and beta functions in 113-bit arithmetic, for the narrow regions where
// long double is not enough (see special.cpp). A call costs some hundred microseconds.
#include "numerics/special/mathpolicy.h"  // first: it adjusts the Boost configuration
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/special_functions/gamma.hpp>
#include <boost/multiprecision/float128.hpp>
#include <utility>

#include "numerics/special/special_util.h"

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
