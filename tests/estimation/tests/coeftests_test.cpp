/*
 * Checks the Wald quadratic form on packed symmetric matrices, including the rank it reports when
 * restrictions repeat, and the conversion of user coefficient numbers to array positions.
 */
#include <gtest/gtest.h>

#include "core/base/errors.h"
#include "estimation/tests/coeftests.h"
#include "tests/estimation/estimation_fixture.h"

namespace {

using CoefficientTestsTest = EstimationTest;

TEST_F(CoefficientTestsTest, WaldFormDropsDependentRestrictions) {
  // Full rank: Q = 2^2/2 + 4^2/4.
  double A[3] = {2.0, 0.0, 4.0};
  const double d[2] = {2.0, 4.0};
  int32_t rank = 0;
  EXPECT_DOUBLE_EQ(WaldQuadraticForm(A, d, 2, &rank), 6.0);
  EXPECT_EQ(rank, 2);
  // The same restriction twice: the second pivot drops, the first stays.
  double B[3] = {2.0, 2.0, 2.0};
  const double e[2] = {1.0, 1.0};
  // The surviving restriction alone gives 1^2 / 2 = 0.5.
  EXPECT_DOUBLE_EQ(WaldQuadraticForm(B, e, 2, &rank), 0.5);
  EXPECT_EQ(rank, 1);
  // Nothing to test.
  EXPECT_DOUBLE_EQ(WaldQuadraticForm(B, e, 0, &rank), 0.0);
  EXPECT_EQ(rank, 0);
}

TEST_F(CoefficientTestsTest, CoefficientNumbersMustExist) {
  const int32_t good[3] = {3, 1, 2};
  int32_t out[3] = {};
  CoefficientNumbersToPositions(good, 3, 3, out);
  EXPECT_EQ(out[0], 2);
  EXPECT_EQ(out[1], 0);
  // Numbers run from 1 to the count, 3 here, so 0 and 4 lie just outside either end. The call must
  // throw; returning normally is recorded as a failure.
  for (int32_t bad : {0, 4, -1}) {
    try {
      CoefficientNumbersToPositions(&bad, 1, 3, out);
      ADD_FAILURE() << bad;
    } catch (const InterpreterUnwind& u) {
      EXPECT_EQ(u.code, 1411) << bad;
    }
  }
}

}  // namespace
