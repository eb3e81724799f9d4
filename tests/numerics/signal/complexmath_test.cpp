/*
 * Checks complex arithmetic on scalars, arrays, packed Hermitian matrices and a matrix inverse
 * against values worked by hand, std::complex and a file of reference results. ExpectComplex
 * compares the two parts separately, and Std turns a Complex into the library type so that a plain
 * loop can recompute a product. The tests share no state. They also fix the results at arguments
 * without a usual value, such as 0 for a division by zero and NA for an overflow.
 */
#include "numerics/signal/complexmath.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/base/missing.h"

namespace {

// The tolerance is absolute. Around 1024 neighbouring doubles lie more than 1e-15 apart, so the
// default asks for equality there.
void ExpectComplex(Complex got, double re, double im, double tol = 1e-15) {
  EXPECT_NEAR(got.re, re, tol);
  EXPECT_NEAR(got.im, im, tol);
}

std::complex<double> Std(Complex z) { return {z.re, z.im}; }

}  // namespace

TEST(ComplexArithmetic, ScalarOperations) {
  ExpectComplex(ComplexMake(1.5, -2.0), 1.5, -2.0);
  ExpectComplex(ComplexMakeConj(1.5, -2.0), 1.5, 2.0);
  ExpectComplex(ComplexAdd(1, 2, 3, 4), 4, 6);
  ExpectComplex(ComplexSubtract(1, 2, 3, 4), -2, -2);
  ExpectComplex(ComplexMultiply(1, 2, 3, 4), -5, 10);
  ExpectComplex(ComplexMultiplyConj(1, 2, 3, 4), 11, 2);
  ExpectComplex(ComplexScale(2, 1, -3), 2, -6);
  const std::complex<double> q = std::complex<double>(1, 2) / std::complex<double>(3, -4);
  ExpectComplex(ComplexDivide(1, 2, 3, -4), q.real(), q.imag());
  ExpectComplex(ComplexDivide(1, 2, 4, 0), 0.25, 0.5);
  ExpectComplex(ComplexDivide(1, 0, 0, 2), 0.0, -0.5);
  ExpectComplex(ComplexDivide(3, 4, 0, 0), 0.0, 0.0);
  ExpectComplex(ComplexReciprocal(4, 0), 0.25, 0);
  const std::complex<double> r = 1.0 / std::complex<double>(3, 4);
  ExpectComplex(ComplexReciprocal(3, 4), r.real(), r.imag());
  EXPECT_EQ(ComplexAbs(-3, 0), 3.0);
  EXPECT_EQ(ComplexAbs(3, 4), 5.0);
  EXPECT_EQ(ComplexArg(0, 0), 0.0);
  EXPECT_DOUBLE_EQ(ComplexArg(-1, 0), M_PI);
}

// Against mpmath (data/make_complex_reference.py): no overflow or underflow
// on the way to a result that fits, and the square root and the logarithm
// on the side of the cut that the sign of a tiny imaginary part picks. A
// part beyond the double range is NA.
TEST(ComplexArithmetic, ElementaryFunctionsAgainstMpmath) {
  std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + "/complex_reference.txt");
  ASSERT_TRUE(in.good());
  // strtod, since the streams refuse a subnormal number.
  auto number = [](const std::string& text) { return std::strtod(text.c_str(), nullptr); };
  // The numbers are read as text, so that strtod can convert them and an expected inf can be
  // picked out by its spelling.
  std::string name, arg_re, arg_im, want_re, want_im;
  int count = 0;
  while (in >> name >> arg_re >> arg_im >> want_re >> want_im) {
    const double a = number(arg_re), b = number(arg_im);
    Complex got{0, 0};
    if (name == "abs") got = Complex{ComplexAbs(a, b), 0.0};
    if (name == "log") got = ComplexLog(a, b);
    if (name == "exp") got = ComplexExp(a, b);
    if (name == "sqrt") got = ComplexSquareRoot(a, b);
    const std::string what = name + "(" + std::to_string(a) + ", " + std::to_string(b) + ")";
    for (const auto& [part, want] : {std::pair{got.re, want_re}, std::pair{got.im, want_im}}) {
      if (want == "inf") {
        EXPECT_FALSE(IsValidValue(part)) << what;
        continue;
      }
      const double w = number(want);
      // Normal numbers get a relative error of about two rounding steps. A subnormal has fewer
      // digits, so there the limit is two steps of the smallest subnormal, which also covers an
      // expected 0.
      EXPECT_NEAR(part, w, std::fabs(w) < DBL_MIN ? 2 * DBL_TRUE_MIN : 4e-16 * std::fabs(w)) << what;
    }
    ++count;
  }
  // Without this a file that yields no rows would pass.
  EXPECT_GT(count, 20);
}

TEST(ComplexArithmetic, ElementaryFunctionEdges) {
  ExpectComplex(ComplexExp(1, 0), std::exp(1.0), 0);
  ExpectComplex(ComplexExp(0, M_PI / 2), 0, 1);
  const Complex big = ComplexExp(1000, 1);
  EXPECT_FALSE(IsValidValue(big.re));  // overflow is NA
  // On the negative real axis with a zero imaginary part the logarithm is 0, the same as at 0
  // itself; the square root below does take such an argument and gives 2i for -4.
  ExpectComplex(ComplexLog(-2, 0), 0, 0);
  ExpectComplex(ComplexLog(0, 0), 0, 0);
  ExpectComplex(ComplexLog(0, -1), 0, -M_PI / 2);
  ExpectComplex(ComplexLog(std::exp(2.0), 0), 2, 0);
  const std::complex<double> l = std::log(std::complex<double>(-1, 2));
  ExpectComplex(ComplexLog(-1, 2), l.real(), l.imag());

  ExpectComplex(ComplexSquareRoot(-4, 0), 0, 2);
  ExpectComplex(ComplexSquareRoot(9, 0), 3, 0);
  const std::complex<double> s = std::sqrt(std::complex<double>(-3, 4));
  ExpectComplex(ComplexSquareRoot(-3, 4), s.real(), s.imag());

  // The power is 0 for a negative real base with the exponents tried here, and for 0 to the power
  // -1. 1 to the power i is 1, as log 1 = 0.
  ExpectComplex(ComplexPower({-8, 0}, {1.0 / 3.0, 0}), 0, 0);
  ExpectComplex(ComplexPower({0, 0}, {-1, 0}), 0, 0);
  ExpectComplex(ComplexPower({2, 0}, {10, 0}), 1024, 0);
  ExpectComplex(ComplexPower({1, 0}, {0, 1}), 1, 0);
  ExpectComplex(ComplexPower({-2, 0}, {0, 1}), 0, 0);
  const std::complex<double> p = std::pow(std::complex<double>(1, 1), std::complex<double>(0.5, -2));
  ExpectComplex(ComplexPower({1, 1}, {0.5, -2}), p.real(), p.imag(), 1e-14);

  // The angle is the first argument divided by the second: pi / 2 gives i. A missing angle gives
  // 0.
  ExpectComplex(ComplexUnitPolar(M_PI, 2), 0, 1);
  ExpectComplex(ComplexUnitPolar(MissingValue, 2), 0, 0);
}

TEST(ComplexArithmetic, ArraysAndMatrices) {
  const Complex a[2] = {{1, 2}, {3, -1}}, b[2] = {{0, 1}, {2, 2}};
  Complex out[2];
  ComplexArrayAdd(a, b, out, 2);
  ExpectComplex(out[1], 5, 1);
  ComplexArraySubtract(a, b, out, 2);
  ExpectComplex(out[0], 1, 1);
  ComplexArrayScale(a, out, 2, {0, 1});
  ExpectComplex(out[0], -2, 1);
  ComplexArrayCopy(a, out, 2);
  ExpectComplex(out[1], 3, -1);
  // sum a_i conj(b_i) = (1+2i)(-i) + (3-i)(2-2i) = (2 - i) + (4 - 8i)
  ExpectComplex(ComplexDotConj(a, b, 2), 6, -9);

  // C (2 x 2) = B (2 x 3) A (3 x 2), row by row.
  const Complex A[6] = {{1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, -1}, {3, 0}};
  const Complex B[6] = {{1, 1}, {2, 0}, {0, 0}, {0, 1}, {1, 0}, {1, -1}};
  Complex C[4];
  // The product is B A although A is passed first. Both are stored by rows, so the loop reads B[i
  // * 3 + k] and A[k * 2 + j].
  ComplexMatrixMultiply(A, B, C, 2, 3, 2);
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      std::complex<double> s = 0;
      for (int k = 0; k < 3; ++k) s += Std(B[i * 3 + k]) * Std(A[k * 2 + j]);
      ExpectComplex(C[i * 2 + j], s.real(), s.imag());
    }
  }
  // A as 2 rows of 3 -> B as 3 rows of 2, conjugated.
  Complex T[6];
  // The dimensions passed are those of the result T, 3 x 2.
  ComplexMatrixConjTranspose(B, T, 3, 2);
  ExpectComplex(T[0 * 2 + 1], 0, -1);  // conj(B[1][0])
  ExpectComplex(T[2 * 2 + 1], 1, 1);   // conj(B[1][2])

  const double re[6] = {1, 2, 3, 4, 5, 6}, im[6] = {-1, -2, -3, -4, -5, -6};
  Complex F[6];
  // The last argument picks the layout: 0 keeps the 2 x 3 order, 1 transposes, 2 transposes and
  // conjugates, which turns 3 - 3i into 3 + 3i. A null im means zero imaginary parts.
  ComplexFromRealParts(F, re, nullptr, 2, 3, 0);
  ExpectComplex(F[4], 5, 0);
  ComplexFromRealParts(F, re, im, 2, 3, 1);  // 3 x 2 transpose
  ExpectComplex(F[0 * 2 + 1], 4, -4);
  ExpectComplex(F[2 * 2 + 0], 3, -3);
  ComplexFromRealParts(F, re, im, 2, 3, 2);
  ExpectComplex(F[2 * 2 + 0], 3, 3);
}

TEST(ComplexArithmetic, HermitianPackedProducts) {
  // H = [[2, 1-i], [1+i, 3]] packed lower: (0,0), (1,0), (1,1).
  const Complex H[3] = {{2, 0}, {1, 1}, {3, 0}};
  const Complex x[2] = {{1, 0}, {0, 1}};
  Complex y[2];
  // Only the lower triangle is stored, so the element (0, 1) is the conjugate of H[1], 1 - i.
  HermitianPackedTimesVector(H, x, y, 2);
  ExpectComplex(y[0], 3, 1);  // 2 + (1-i) i
  ExpectComplex(y[1], 1, 4);  // (1+i) + 3i
  // Columns x0 = x, x1 = (1, 1).
  const Complex X[4] = {{1, 0}, {0, 1}, {1, 0}, {1, 0}};
  Complex out[3], tmp[2];
  // The results come packed as well. For out[1], H x1 = (3 - i, 4 + i), and with x0^H = (1, -i)
  // that is 3 - i - 4i + 1 = 4 - 5i.
  HermitianPackedQuadForms(H, X, out, tmp, 2, 2);
  ExpectComplex(out[0], 7, 0);   // x0^H H x0
  ExpectComplex(out[1], 4, -5);  // x0^H H x1
  ExpectComplex(out[2], 7, 0);   // x1^H H x1
}

TEST(ComplexArithmetic, MatrixInverse) {
  // Needs a row exchange at the first column (zero pivot in place).
  const std::complex<double> M[3][3] = {{{0, 0}, {2, 1}, {1, 0}}, {{1, -1}, {0, 2}, {3, 0}}, {{2, 0}, {1, 1}, {0, -1}}};
  Complex A[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) A[i * 3 + j] = {M[i][j].real(), M[i][j].imag()};
  int32_t perm[3];
  Complex work[3];
  ASSERT_EQ(ComplexMatrixInvert(A, 3, perm, work), 0);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      std::complex<double> s = 0;
      for (int k = 0; k < 3; ++k) s += M[i][k] * Std(A[k * 3 + j]);
      EXPECT_NEAR(std::abs(s - (i == j ? 1.0 : 0.0)), 0.0, 1e-14) << i << "," << j;
    }
  }
  // A zero second column (after the first step) fails at column 2.
  Complex Z[4] = {{1, 0}, {0, 0}, {2, 1}, {0, 0}};
  // The return value is the column, counted from 1, at which no nonzero pivot is left, and 0 on
  // success.
  EXPECT_EQ(ComplexMatrixInvert(Z, 2, perm, work), 2);
  Complex Z0[4] = {{0, 0}, {1, 0}, {0, 0}, {2, 0}};
  EXPECT_EQ(ComplexMatrixInvert(Z0, 2, perm, work), 1);
}
