// ESMOOTH's estimation against the least sums of squares of its recursion
// under CONSTRAIN that tests/programs/make_esmooth_optimum_reference.R finds
// with R 4.2.2 (esmooth_optimum.files/reference.csv): the search starts again
// until the sum of squares stops falling, and says when its runs ran out.
#include "timeseries/smoothing/esmooth.h"

#include "core/base/mem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<double> Series(const char* file) {
  std::ifstream in(std::string(MOLV_SOURCE_DIR) + "/tests/programs/esmooth_optimum.files/" + file);
  std::string line;
  std::getline(in, line);
  std::vector<double> y;
  while (std::getline(in, line)) y.push_back(std::stod(line));
  return y;
}

// The searches take their work space from the temporary pool: a level of
// the test's own gives it back.
struct TempLevel {
  int level = MemPushTemp();
  ~TempLevel() {
    while (MemCurrentLevel() > level) MemPopTemp();
  }
};

struct Fixture {
  std::vector<double> y;
  std::vector<uint8_t> valid;
  EsmoothState s;
  Fixture(const char* file, int32_t seasonal) : y(Series(file)), valid(y.size(), 1) {
    s.trend = kTrendLinear;
    s.seasonal = seasonal;
    s.span = 12;
    s.constrain = true;
    s.y = y.data();
    s.valid = valid.data();
    s.n = static_cast<int32_t>(y.size());
    EsmoothInitialise(&s);
  }
};

TEST(EsmoothEstimate, RestartsReachTheMinimumOfTheRecursion) {
  TempLevel temp;
  struct Case {
    const char* file;
    int32_t seasonal;
    double sse, alpha;
  };
  const Case cases[] = {{"airpassengers.csv", kSeasonMultiplicative, 16356.610896737615, 0.84953686806853945},
                        {"nottem.csv", kSeasonAdditive, 1221.8685356183637, 0.066065184327180546},
                        {"usaccdeaths.csv", kSeasonMultiplicative, 4528820.4108934356, 0.50693332423008886}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Fixture one(c.file, c.seasonal);
    // A single search of 30 iterations stops short of the minimum ...
    const EsmoothSearch single = EsmoothEstimate(&one.s, 1);
    EXPECT_GT(single.sse, c.sse * (1 + 1e-7));
    // ... and its restarts reach it, ending on their own.
    Fixture f(c.file, c.seasonal);
    const EsmoothSearch search = EsmoothEstimate(&f.s, kEsmoothRunLimit);
    EXPECT_FALSE(search.stoppedByLimit);
    EXPECT_GT(search.runs, 1);
    EXPECT_NEAR(search.sse / c.sse, 1.0, 1e-10);
    EXPECT_NEAR(f.s.a1, c.alpha, 1e-5);
    EXPECT_EQ(f.s.a2, 0.0);  // the trend and seasonal weights on their wall, as R's
    EXPECT_EQ(f.s.a3, 0.0);
  }
}

TEST(EsmoothEstimate, SaysWhenItsRunsRanOutWhileStillFalling) {
  TempLevel temp;
  // nottem's first search uses up its iterations; two runs still gain.
  Fixture nottem("nottem.csv", kSeasonAdditive);
  EXPECT_TRUE(EsmoothEstimate(&nottem.s, 1).stoppedByLimit);
  Fixture again("nottem.csv", kSeasonAdditive);
  const EsmoothSearch two = EsmoothEstimate(&again.s, 2);
  EXPECT_TRUE(two.stoppedByLimit);
  EXPECT_EQ(two.runs, 2);
  // AirPassengers' first search ends by its own test, short of the minimum:
  // alone it is not stopped by the count.
  Fixture ap("airpassengers.csv", kSeasonMultiplicative);
  EXPECT_FALSE(EsmoothEstimate(&ap.s, 1).stoppedByLimit);
}

}  // namespace
