// ARMA start values against R 4.2's acf2AR and statsmodels' arma_acovf
// (data/arma_reference.txt, data/statespace_reference.txt), and the
// invertibility test.
#include "numerics/timeseries/armastart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/base/mem.h"

#include "tests/numerics/reference_blocks.h"

namespace {
using Vec = std::vector<double>;

const Vec& Ref(const std::string& file, const std::string& name) { return ReferenceBlock(file, name); }

// A lag polynomial over the given lags, coefficients set to a sentinel.
struct Poly {
  std::vector<int32_t> lags;
  Vec weights;
  LagFilter f;
  explicit Poly(std::vector<int32_t> l, Vec w = {}) : lags(std::move(l)), weights(w.empty() ? Vec(lags.size(), -9.0) : w) {
    f.lags = lags.data();
    f.weights = weights.data();
    f.count = static_cast<int32_t>(lags.size());
    f.largest = lags.empty() ? 0 : lags.back();
  }
};

class ArmaStart : public ::testing::Test {
 protected:
  void SetUp() override { MemInitialize(32768); }
  void TearDown() override { MemTerminate(); }
};

TEST_F(ArmaStart, PureArIsYuleWalker) {
  const Vec acf = Ref("arma_reference.txt", "ar3_acf"), want = Ref("arma_reference.txt", "ar3_phi");
  ASSERT_EQ(want.size(), 3u);
  Poly ar({1, 2, 3}), ma({});
  EXPECT_TRUE(ComputeArmaStartValues(&ar.f, &ma.f, acf.data(), 20));
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ar.weights[i], want[i], 1e-14) << i;
  EXPECT_NEAR(ar.weights[0], 0.7916666667, 1e-10);
}

TEST_F(ArmaStart, MovingAverageOfOneLag) {
  // rho = 0.4: theta / (1 + theta^2) = 0.4 has the invertible root 0.5.
  const Vec g4{1.0, 0.4};
  Poly ar({}), ma({1});
  ComputeArmaStartValues(&ar.f, &ma.f, g4.data(), 50);
  EXPECT_NEAR(ma.weights[0], 0.5, 1e-14);
  EXPECT_EQ(ma.f.count, 1);
  // rho = 0.6 has no solution: the iteration passes 1000 and the lag goes.
  const Vec g6{1.0, 0.6};
  Poly ma6({1});
  ComputeArmaStartValues(&ar.f, &ma6.f, g6.data(), 50);
  EXPECT_EQ(ma6.weights[0], 0.0);
  EXPECT_EQ(ma6.f.count, 0);
  EXPECT_EQ(ma6.f.largest, 0);
  // Nine sweeps are not yet enough to fail; then the polynomial is not invertible.
  Poly ma9({1});
  ComputeArmaStartValues(&ar.f, &ma9.f, g6.data(), 9);
  EXPECT_EQ(ma9.f.count, 0);
}

TEST_F(ArmaStart, Arma21FromItsAutocovariances) {
  const Vec g = Ref("statespace_reference.txt", "arma21_acovf");
  ASSERT_EQ(g.size(), 4u);
  Poly ar({1, 2}), ma({1});
  ComputeArmaStartValues(&ar.f, &ma.f, g.data(), 50);
  EXPECT_NEAR(ar.weights[0], 0.5, 1e-12);
  EXPECT_NEAR(ar.weights[1], -0.3, 1e-12);
  EXPECT_NEAR(ma.weights[0], 0.4, 1e-12);
  EXPECT_EQ(ma.f.count, 1);
}

TEST_F(ArmaStart, SingularSystemGivesZeroStarts) {
  // A constant series: every autocovariance equal, the AR system singular.
  const Vec g(6, 2.5);
  Poly ar({1, 2}), ma({});
  ComputeArmaStartValues(&ar.f, &ma.f, g.data(), 20);
  EXPECT_EQ(ar.weights[0], 0.0);
  EXPECT_EQ(ar.weights[1], 0.0);
  // With an MA part too nothing comes out as NaN.
  Poly ar2({1, 2}), ma2({1, 2});
  ComputeArmaStartValues(&ar2.f, &ma2.f, g.data(), 20);
  for (double w : ar2.weights) EXPECT_FALSE(std::isnan(w));
  for (double w : ma2.weights) EXPECT_FALSE(std::isnan(w));
}

TEST_F(ArmaStart, Invertibility) {
  struct Case {
    std::vector<int32_t> lags;
    Vec c;
    bool negate, want;
  };
  const Case cases[] = {
      {{1}, {0.995}, false, true},         // root modulus 1.005
      {{1}, {1.02}, false, false},         // 0.98
      {{1}, {1.02}, true, false},          // 1 - 1.02z
      {{1}, {-0.5}, true, true},           // 1 + 0.5z
      {{4}, {0.5}, false, true},           // 0.5^(-1/4) = 1.19
      {{1, 12}, {0.3, 0.5}, false, true},  // seasonal: smallest modulus 1.029
      {{1, 12}, {0.3, 0.99}, false, false}, // 0.974
      // An airline product (1 - 0.0598L)(1 - 1.2231L^12) met by an
      // optimiser: twelve roots of modulus 0.9834, which Laguerre with
      // deflation placed near 0.991 for these very coefficients.
      {{12, 1, 13}, {-0x1.391ea2706ec5p+0, -0x1.e982f9f4eb0acp-5, 0x1.e982f9f4eb0acp-5 * 0x1.391ea2706ec5p+0}, false, false},
      {{1, 2}, {0.5, 0.0}, false, true},   // a zero top coefficient is no root at 0
      {{}, {}, false, true},
  };
  for (const Case& k : cases) {
    Poly p(k.lags, k.c);
    EXPECT_EQ(LagPolyIsInvertible(&p.f, nullptr, nullptr, k.negate), k.want) << k.lags.size() << " " << (k.c.empty() ? 0 : k.c[0]);
  }
}

}  // namespace
