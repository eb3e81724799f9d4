// Systems estimation: SUR normal equations against systemfit, the singular
// residual covariance, and the stacked-moment cross products.
#include "numerics/regression/systems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/regression/robustcov.h"
#include "numerics/regression/rows.h"
#include "tests/numerics/regression_fixture.h"

namespace {

using SystemsTest = TempLevelTest;

// OLS residuals of y on the constant and the given series.
Vec OlsResiduals(Vec& y, std::vector<Vec*> xs, EntryRange* range) {
  // The empty view in front stands for the constant, so b[0] belongs to no series and b[j] goes
  // with xs[j - 1].
  std::vector<EntryValues> views{EntryValues{}};
  for (Vec* x : xs) views.push_back(View(*x));
  const int32_t k = static_cast<int32_t>(views.size());
  RowAccessor acc;
  RowAccessorInitSeries(&acc, k, views.data(), nullptr);
  Vec H(PackedSize(k)), c(k), b(k), row(k);
  SolveLeastSquaresFromRows(H.data(), c.data(), b.data(), nullptr, &acc, View(y), k, row.data(), range);
  Vec e(y.size());
  // The residuals cover the whole of y and not just range, so each series must be at least as long
  // as y.
  for (size_t t = 0; t < y.size(); ++t) {
    e[t] = y[t] - b[0];
    for (size_t j = 1; j < views.size(); ++j) e[t] -= b[j] * (*xs[j - 1])[t];
  }
  return e;
}

// Runs the two steps of SUR in the order the work block needs: least squares residuals by equation
// give the covariance, its inverse becomes the weight, and only then are the weighted normal
// equations formed and solved.
TEST_F(SystemsTest, SurOnKmentaMatchesSystemfit) {
  const ReferenceMatrix& data = RegRef("kmenta_data");
  auto column = [&](int j) { return Vec(data.v.begin() + j * data.rows, data.v.begin() + (j + 1) * data.rows); };
  Vec consump = column(0), price = column(1), income = column(2), farm = column(3), zero(data.rows, 0.0);
  EntryRange range = Range(1, data.rows);
  Vec e1 = OlsResiduals(consump, {&price, &income}, &range);
  Vec e2 = OlsResiduals(consump, {&price, &farm}, &range);

  SystemWork sys;
  sys.n = 2;
  sys.k = 6;
  EntryValues* X = SystemWorkAlloc(&sys);
  // Column j of the block: regressor j of equation 1, then of equation 2.
  Vec* cols[6][2] = {{nullptr, &zero}, {&price, &zero}, {&income, &zero},
                     {&zero, nullptr}, {&zero, &price}, {&zero, &farm}};
  // The views lie n to a coefficient, so X[j * 2 + i] is coefficient j in equation i: X[9] is
  // price in the second equation. A null pointer turns into the empty view for the constant, and
  // the zero series keeps a coefficient out of the other equation.
  for (int j = 0; j < 6; ++j)
    for (int i = 0; i < 2; ++i) X[j * 2 + i] = cols[j][i] ? View(*cols[j][i]) : EntryValues{};
  sys.residualSeries[0] = View(e1);
  sys.residualSeries[1] = View(e2);
  SystemWorkInitAccessors(&sys, &range);
  EXPECT_EQ(SystemResidualCovariance(&sys, &range), 20);
  // Turns the covariance just computed into the weight W, which stays in sys while the residual
  // series are swapped below.
  SystemWeightInverse(&sys);
  // GLS: the "residuals" are the dependent variables.
  sys.residualSeries[0] = View(consump);
  sys.residualSeries[1] = View(consump);
  Vec H(21), c(6), b(6);
  EXPECT_EQ(SystemGlsNormalEquations(&sys, &range, H.data(), c.data()), 20);
  // The inverse replaces H, so its product with c gives the coefficients and the square roots of
  // its diagonal the standard errors. Full rank returns the order, 6.
  ASSERT_EQ(PackedCholeskyInvert(H.data(), 6, 2, nullptr, nullptr), 6);
  PackedSymTimesVector(H.data(), c.data(), b.data(), 6);
  const ReferenceMatrix& coef = RegRef("kmenta_coef");
  const ReferenceMatrix& se = RegRef("kmenta_se");
  for (int j = 0; j < 6; ++j) {
    EXPECT_NEAR(b[j], coef.v[j], 1e-11 * std::fabs(coef.v[j])) << j;
    EXPECT_NEAR(std::sqrt(H[PackedIndex(j, j)]), se.v[j], 1e-11 * se.v[j]) << j;
  }
  const double want[6] = {98.8342194484, -0.2393053042, 0.2665614368, 72.0434269240, 0.1279212829, 0.1662117246};
  // The constants carry ten decimals, so 5e-11 is half a unit of their last digit.
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(b[j], want[j], 5e-11);

  // The GLS moment row is X_t'(W u_t), and their plain sum is c.
  Vec row(6), sum(6, 0.0);
  for (int32_t t = 1; t <= 20; ++t) {
    // Entries count from 1, and the same W is still in place, so the 20 rows must add up to the c
    // of the normal equations.
    ASSERT_TRUE(SystemGlsMomentRow(t, row.data(), 6, &sys));
    VecAxpy(sum.data(), row.data(), 6, 1.0);
  }
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(sum[j], c[j], 1e-12 * std::fabs(c[j]));

  // A residual series of zeros makes the covariance singular at its equation.
  sys.residualSeries[1] = View(zero);
  // With zeros for the second series the second row of the covariance is zero, so no pivot is left
  // at equation 2.
  SystemResidualCovariance(&sys, &range);
  ASSERT_TRUE(OpenMessageFile(MOLV_SOURCE_DIR "/resources/molverrs.msg"));
  std::string message;
  // A lambda without captures can still use a static, which is how the sink reaches the local
  // message.
  static std::string* captured;
  captured = &message;
  const MessageSink old = SetMessageSink([](const char* text) { *captured = text; });
  // Stays 0 if nothing is thrown, which then fails the comparison with 1412.
  int32_t code = 0;
  {
    ErrorTrapScope trap;
    try {
      SystemWeightInverse(&sys);
    } catch (const InterpreterUnwind& u) {
      code = u.code;
    }
  }
  // The old sink goes back before message dies, since captured still points at it.
  SetMessageSink(old);
  CloseMessageFile();
  EXPECT_EQ(code, 1412);
  EXPECT_NE(message.find("equation 2"), std::string::npos) << message;
}

// One equation with the constant and x as regressors and residuals u; W = 1.
void OneEquation(SystemWork* sys, Vec& x, Vec& u, const EntryRange* range) {
  sys->n = 1;
  sys->k = 2;
  // X[0] keeps the view it has after the allocation, which acts as the constant: the test below
  // gets the count 4 in H[0].
  EntryValues* X = SystemWorkAlloc(sys);
  X[1] = View(x);
  sys->residualSeries[0] = View(u);
  SystemWorkInitAccessors(sys, range);
}

TEST_F(SystemsTest, OneEquationWithUnitWeightGivesPlainCrossProducts) {
  Vec x{1, 2, 4, 3}, u{0.5, -1, 2, 1};
  EntryRange range = Range(1, 4);
  SystemWork sys;
  OneEquation(&sys, x, u, &range);
  Vec H(3), c(2);
  SystemGlsNormalEquations(&sys, &range, H.data(), c.data());
  // In packed order these are the count, the sum 1 + 2 + 4 + 3 = 10 and the sum of squares 1 + 4 +
  // 16 + 9 = 30. The second element of c is 0.5 - 2 + 8 + 3 = 9.5. All are exact in binary, so
  // equality is asked for.
  EXPECT_EQ(H, (Vec{4, 10, 30}));
  EXPECT_EQ(c, (Vec{2.5, 9.5}));
  EXPECT_DOUBLE_EQ(SystemWeightedResidualSum(&sys, &range), 0.25 + 1 + 4 + 1);
}

// One equation with W = 1: the moment rows are x_t u_t, and the robust
// sandwich with B = (X'X)^-1 is the White covariance of least squares.
TEST_F(SystemsTest, RobustSandwichOfGlsMoments) {
  Vec x = RegRef("hac_x").v, y = RegRef("hac_y").v;
  EntryRange range = Range(1, 30);
  Vec u = OlsResiduals(y, {&x}, &range);
  SystemWork sys;
  OneEquation(&sys, x, u, &range);
  Vec H(3), c(2);
  SystemGlsNormalEquations(&sys, &range, H.data(), c.data());
  // Makes H the B of the sandwich, so it has to come after the normal equations and before
  // SystemRobustSandwich.
  PackedCholeskyInvert(H.data(), 2, 2, nullptr, nullptr);
  CovarianceSettings settings;
  SetupLagWindow(&settings, nullptr, kWindowWhite, nullptr, 0, nullptr, nullptr, &range);
  Vec out(3);
  SystemRobustSandwich(&sys, &settings, &range, H.data(), out.data());
  const ReferenceMatrix& want = RegRef("hac_se_whi");
  EXPECT_NEAR(std::sqrt(out[0]), want.v[0], 1e-12 * want.v[0]);
  EXPECT_NEAR(std::sqrt(out[2]), want.v[1], 1e-12 * want.v[1]);
  // The output may be B itself.
  SystemRobustSandwich(&sys, &settings, &range, H.data(), H.data());
  EXPECT_EQ(H, out);
}

// Two equations, three instruments (constant, z1, z2) over 8 entries.
struct Stacked {
  static constexpr int32_t T = 8, n = 2, q = 3;
  Vec z1{1, 3, 2, 5, 4, 2, 6, 1}, z2{0.5, 0.1, 0.9, 0.3, 0.7, 0.2, 0.4, 0.8};
  Vec u1{0.3, -0.2, 0.5, -0.4, 0.1, 0.6, -0.3, -0.1}, u2{1, -1, 0.5, 0.2, -0.6, 0.4, -0.2, 0.3};
  EntryRange range = Range(1, T);
  SystemWork sys;
  RegressionWork rw;
  CovarianceSettings settings;
  // The views point into this object's own vectors and rw.settings at its own member, so a Stacked
  // must stay where it was built and not be copied. order must equal the number of ones in mask,
  // or 6 when mask is null.
  Stacked(const uint8_t* mask, int32_t order) {
    sys.n = n;
    sys.k = 1;
    SystemWorkAlloc(&sys);
    sys.residualSeries[0] = View(u1);
    sys.residualSeries[1] = View(u2);
    SystemWorkInitAccessors(&sys, &range);
    RegressionWorkInit(&rw, q, 1);
    rw.series[1] = View(z1);
    rw.series[2] = View(z2);
    rw.order = order;
    rw.coefficientMask = mask;
    SystemRegressionWorkAlloc(&sys, &rw);
    // Sums z z' over the range into crossProducts, which the form built from sigma is later
    // checked against.
    McovAccumulate(rw.crossProducts, nullptr, &rw.accessor, q, rw.row, &range, 0);
    rw.settings = &settings;
    SetupLagWindow(&settings, nullptr, kWindowWhite, nullptr, 0, nullptr, nullptr, &range);
  }
  // The full stacked row at t (entries from 1).
  Vec Row(int32_t t) const {
    const double z[3] = {1.0, z1[t - 1], z2[t - 1]}, u[2] = {u1[t - 1], u2[t - 1]};
    // The equation runs slowest, so position 3 * j + l holds u_j z_l; the divisions and remainders
    // by 3 in the tests undo this.
    Vec g;
    for (double uj : u)
      for (double zl : z) g.push_back(uj * zl);
    return g;
  }
};

TEST_F(SystemsTest, StackedMomentFormsAndTheCoefficientMask) {
  const uint8_t mask[6] = {1, 1, 0, 1, 0, 1};
  const int keep[4] = {0, 1, 3, 5};
  Stacked s(mask, 4);
  auto masked = [&](const Vec& g) { return Vec{g[keep[0]], g[keep[1]], g[keep[2]], g[keep[3]]}; };
  // Moment vector: the masked sum.
  SystemMomentVector(&s.sys, &s.rw, &s.range);
  Vec sum(4, 0.0);
  for (int32_t t = 1; t <= Stacked::T; ++t) VecAxpy(sum.data(), masked(s.Row(t)).data(), 4, 1.0);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(s.rw.g[i], sum[i], 1e-14);
  // Kind 0 without lags: sum of g g'.
  Vec out(10), want(10, 0.0);
  EXPECT_EQ(SystemCovarianceDispatch(out.data(), &s.sys, &s.rw, 0, &s.range), Stacked::T);
  for (int32_t t = 1; t <= Stacked::T; ++t) PackedAddOuterProduct(want.data(), masked(s.Row(t)).data(), 4);
  for (int a = 0; a < 10; ++a) EXPECT_NEAR(out[a], want[a], 1e-14);
  // Kind 2 with three cluster values: one outer product each.
  Vec cl{1, 2, 3, 1, 2, 3, 3, 3};
  EntryValues cv = View(cl);
  SetupLagWindow(&s.settings, nullptr, kWindowWhite, nullptr, 0, nullptr, &cv, &s.range);
  s.settings.kind = kCovCluster;
  EXPECT_EQ(SystemCovarianceDispatch(out.data(), &s.sys, &s.rw, 0, &s.range), Stacked::T);
  std::fill(want.begin(), want.end(), 0.0);
  // Rows are summed within a cluster before the outer product, so cross terms between entries of
  // one cluster count and those between clusters do not. Cluster 3 has four entries: 3, 6, 7 and
  // 8.
  for (double g : {1.0, 2.0, 3.0}) {
    Vec sg(4, 0.0);
    for (int32_t t = 1; t <= Stacked::T; ++t)
      if (cl[t - 1] == g) VecAxpy(sg.data(), masked(s.Row(t)).data(), 4, 1.0);
    PackedAddOuterProduct(want.data(), sg.data(), 4);
  }
  for (int a = 0; a < 10; ++a) EXPECT_NEAR(out[a], want[a], 1e-14);
  // Kind 3: sigma (x) XX at the kept positions.
  s.settings.kind = kCovUndecided;
  s.sys.sigma[1] = 0.25;
  // Returns 0 here, since this form is a product of stored sums and counts no entries.
  EXPECT_EQ(SystemCovarianceDispatch(out.data(), &s.sys, &s.rw, 0, &s.range), 0);
  for (int p = 0; p < 4; ++p)
    for (int r = 0; r <= p; ++r) {
      // For p = 3 and r = 1, a = 5 and b = 1: sigma at (1, 0) times the cross product at (2, 1).
      // For a = 3 and b = 1 the instrument pair is (0, 1), so PackedIndex has to accept a pair in
      // either order.
      const int a = keep[p], b = keep[r];
      EXPECT_DOUBLE_EQ(out[PackedIndex(p, r)], s.sys.sigma[PackedIndex(a / 3, b / 3)] *
                                                   s.rw.crossProducts[PackedIndex(a % 3, b % 3)]);
    }
}

TEST_F(SystemsTest, ResidualAutocovarianceFormIsAKroneckerProduct) {
  Stacked s(nullptr, 6);
  s.settings.kind = kCovResidualAutocov;
  Vec out(21);
  EXPECT_EQ(SystemCovarianceDispatch(out.data(), &s.sys, &s.rw, 0, &s.range), Stacked::T);
  // Lag 0 only: (sum u u') (x) (sum z z') / T.
  Vec uu(3, 0.0), zz(6, 0.0);
  for (int32_t t = 0; t < Stacked::T; ++t) {
    const double u[2] = {s.u1[t], s.u2[t]}, z[3] = {1.0, s.z1[t], s.z2[t]};
    PackedAddOuterProduct(uu.data(), u, 2);
    PackedAddOuterProduct(zz.data(), z, 3);
  }
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b <= a; ++b)
      EXPECT_NEAR(out[PackedIndex(a, b)], uu[PackedIndex(a / 3, b / 3)] * zz[PackedIndex(a % 3, b % 3)] / 8.0, 1e-14);
  // With one lag the dense lag-1 sums enter symmetrised, weighted 1/2 (Bartlett, width 1).
  const double lag = 1;
  SetupLagWindow(&s.settings, &lag, kWindowBartlett, nullptr, 0, nullptr, nullptr, &s.range);
  s.settings.kind = kCovResidualAutocov;
  Vec lagged(21);
  SystemCovarianceDispatch(lagged.data(), &s.sys, &s.rw, 0, &s.range);
  Vec R(4, 0.0), Z(9, 0.0);
  // Starts at the second entry, the first with a predecessor; the divisor below is still T = 8 and
  // not the 7 pairs.
  for (int32_t t = 1; t < Stacked::T; ++t) {
    const double u[2] = {s.u1[t], s.u2[t]}, uh[2] = {s.u1[t - 1], s.u2[t - 1]};
    const double z[3] = {1.0, s.z1[t], s.z2[t]}, zh[3] = {1.0, s.z1[t - 1], s.z2[t - 1]};
    DenseAddOuterProduct(R.data(), u, uh, 2, 2);
    DenseAddOuterProduct(Z.data(), z, zh, 3, 3);
  }
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b <= a; ++b) {
      const int i = a / 3, k = a % 3, j = b / 3, l = b % 3;
      // The second term swaps both index pairs and so adds the transpose, which keeps the matrix
      // symmetric. For a = 4 and b = 2 the sum is Z[7] * R[1] + Z[5] * R[2].
      const double add = 0.5 * (Z[k + 3 * l] * R[i + 2 * j] + Z[l + 3 * k] * R[j + 2 * i]) / 8.0;
      EXPECT_NEAR(lagged[PackedIndex(a, b)], out[PackedIndex(a, b)] + add, 1e-14);
    }
}

}  // namespace
