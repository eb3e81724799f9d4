// The Boost.Math error policy of the special-function and distribution code:
// nothing throws and nothing touches errno. A domain or pole error comes back
// as NaN, an overflow as infinity (both become the missing value through
// CleanResult), an underflow as 0, and a series or root search that runs out
// of iterations returns its last value.
//
// Include this header before any other Boost.Math header.
#pragma once
// Boost's root finders include <iostream> for tracing output that is compiled in only
// when BOOST_MATH_INSTRUMENT is defined. With the header comes a static initialiser that
// sets up the standard streams and the locale at every start (about 44,000 instructions
// and several pages), and nothing in the program uses those streams: the stream classes
// come from <istream> and <ostream>, and <iostream> (libstdc++'s guard) is skipped.
#include <istream>
#include <ostream>
#if defined(__GLIBCXX__) && !defined(BOOST_MATH_INSTRUMENT) && !defined(_GLIBCXX_IOSTREAM)
#define _GLIBCXX_IOSTREAM 1
#endif
// The same for the library's own calls that pass no policy (some do): its default policy.
#define BOOST_MATH_DOMAIN_ERROR_POLICY ignore_error
#define BOOST_MATH_POLE_ERROR_POLICY ignore_error
#define BOOST_MATH_OVERFLOW_ERROR_POLICY ignore_error
#define BOOST_MATH_UNDERFLOW_ERROR_POLICY ignore_error
#define BOOST_MATH_DENORM_ERROR_POLICY ignore_error
#define BOOST_MATH_EVALUATION_ERROR_POLICY ignore_error
#define BOOST_MATH_ROUNDING_ERROR_POLICY ignore_error
#define BOOST_MATH_INDETERMINATE_RESULT_ERROR_POLICY ignore_error
#include <boost/math/tools/config.hpp>
// Boost keeps its factorial tables as constexpr arrays local to a function, which the compiler
// builds afresh on every call (half the time of an incomplete beta function): make them static.
#undef BOOST_MATH_HAVE_CONSTEXPR_TABLES
#undef BOOST_MATH_CONSTEXPR_TABLE_FUNCTION
#define BOOST_MATH_CONSTEXPR_TABLE_FUNCTION
#include <boost/math/policies/policy.hpp>

namespace molv_special {

namespace bmp = boost::math::policies;

// For long double arguments, and for double arguments that Boost should carry
// in long double: the code chooses this where double loses digits (large
// shapes of the incomplete gamma and beta functions, large noncentrality).
using MathPolicy =
    bmp::policy<bmp::domain_error<bmp::ignore_error>, bmp::pole_error<bmp::ignore_error>,
                bmp::overflow_error<bmp::ignore_error>, bmp::underflow_error<bmp::ignore_error>,
                bmp::denorm_error<bmp::ignore_error>, bmp::evaluation_error<bmp::ignore_error>,
                bmp::rounding_error<bmp::ignore_error>,
                bmp::indeterminate_result_error<bmp::ignore_error>>;

// The same computed in double: full precision for ordinary arguments, and the
// speed that a function evaluated once per observation needs.
using FastMathPolicy = bmp::normalise<MathPolicy, bmp::promote_double<false>>::type;

}  // namespace molv_special
