// Derivative-free searches: the Nelder-Mead simplex and the genetic optimiser.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/missing.h"
#include "numerics/optim/optim.h"
#include "numerics/optim/optim_genetic.h"
#include "numerics/optim/optim_simplex.h"
#include "numerics/random/random.h"
#include "tests/numerics/optim/optim_support.h"

namespace {

// Passed as the data pointer, so the test has its own tally of evaluations to hold against the one
// the optimiser keeps in c.function_calls.
struct Counted {
  int calls = 0;
  std::vector<std::vector<double>> points;
};
double CountedRosenbrock(const double* x, void* data) {
  auto* c = static_cast<Counted*>(data);
  ++c->calls;
  return Rosenbrock(x, nullptr);
}

// ---------------------------------------------------------------- simplex

TEST(Simplex, StartVertices) {
  TempLevel level;
  SimplexWork work;
  const double x0[3] = {2, 0, -1};
  SimplexWorkInit(3, x0, &work, false);
  // Vertex 0 is the start itself, and vertex j changes coordinate j - 1 alone: a nonzero value is
  // scaled by 0.9 (2 gives 1.8, -1 gives -0.9), while a zero, which scaling would leave in place,
  // becomes 0.01. Without that the simplex would have no extent in that direction.
  const double expected[4][3] = {{2, 0, -1}, {1.8, 0, -1}, {2, 0.01, -1}, {2, 0, -0.9}};
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(work.block[j * 3 + i], expected[j][i]) << j << "," << i;
}

TEST(Simplex, RosenbrockConverges) {
  TempLevel level;
  DefaultSettings defaults;
  GlobalNonlinOptSettings().convergence = 1e-8;
  NonlinOptContext c;
  NonlinOptInit(&c, 2, false);
  const double x0[2] = {-1.2, 1};
  SimplexWork work;
  SimplexWorkInit(2, x0, &work, false);
  Counted count;
  const double* best = SimplexOptimize(&work, &c, CountedRosenbrock, nullptr, &count);
  EXPECT_EQ(c.status, kOptConverged);
  // Compares addresses, not values: the result is the context's own array, so it must not be used
  // after the context is gone.
  EXPECT_EQ(best, c.x);
  EXPECT_NEAR(best[0], 1, 1e-6);
  EXPECT_NEAR(best[1], 1, 1e-6);
  // An exact count pins the whole path of the search, so a change in the order of the moves or in
  // the start vertices can show up here even when the minimum is still found.
  EXPECT_EQ(c.iterations, 312);
  EXPECT_EQ(c.function_calls, count.calls);
}

// Records how many steps each cycle took, through the vertex re-evaluations
// that open every cycle.
struct CycleLog {
  int calls = 0;
  std::vector<int> cycle_calls;
};

// The limit is not compared with the step count directly. With n = 2 and limit 100 the run takes
// 16 + 16 + 12 * 31 = 404 steps, although 16 + 16 + 3 * 31 = 125 would already exceed 100. At the
// other end, a limit of 1 still takes two cycles of 16.
TEST(Simplex, StepLimitAndCycleLengths) {
  TempLevel level;
  DefaultSettings defaults;
  struct Case {
    int32_t n, limit;
    int64_t steps;  // whole cycles until the limit is passed: 16, 16, then 31 each
  } cases[] = {{2, 100, 404}, {1, 10, 32}, {1, 1, 32}, {2, 5, 32}};
  for (const Case& k : cases) {
    NonlinOptContext c;
    NonlinOptInit(&c, k.n, false);
    c.settings.iteration_limit = k.limit;
    c.settings.convergence = -1;  // never met
    std::vector<double> x0(k.n, 1.0);
    SimplexWork work;
    SimplexWorkInit(k.n, x0.data(), &work, false);
    SimplexOptimize(&work, &c, [](const double* x, void*) { return x[0] * x[0]; }, nullptr, nullptr);
    EXPECT_EQ(c.iterations, k.steps) << k.n << " " << k.limit;
    EXPECT_EQ(c.status, kOptRunning);
  }
}

// A simplex over two parameters from x0, with the trace on.
struct SimplexRun {
  // Members are constructed in this order and destroyed in reverse, so the level and the default
  // settings are in place before the context and the work are set up, and outlast both.
  TempLevel level;
  DefaultSettings defaults;
  NonlinOptContext c;
  SimplexWork work;
  SimplexRun(double a, double b) {
    NonlinOptInit(&c, 2, false);
    c.settings.trace = 1;
    const double x0[2] = {a, b};
    SimplexWorkInit(2, x0, &work, false);
  }
};

// Just one point has a value, so no trial can improve on it. A single valid value must not pass
// for a simplex that has closed up: the run uses all its steps, returns the start, and prints
// nothing although the trace is on.
TEST(Simplex, MissingEverywhereButTheStart) {
  SimplexRun run(3, 4);
  NonlinOptContext& c = run.c;
  CapturedOutput out;
  const double* best = SimplexOptimize(
      &run.work, &c, [](const double* x, void*) { return x[0] == 3 && x[1] == 4 ? 7.0 : MissingValue; }, nullptr,
      nullptr);
  EXPECT_EQ(out.Text(), "");
  EXPECT_EQ(c.status, kOptRunning);
  EXPECT_EQ(c.iterations, 404);
  EXPECT_EQ(best[0], 3);
  EXPECT_EQ(best[1], 4);
}

TEST(Simplex, ValueCriterionAndTrace) {
  SimplexRun run(0, 0);
  NonlinOptContext& c = run.c;
  c.settings.value_criterion = 1;
  c.settings.maximise = 1;  // the caller negated: the trace shows the user's sign
  CapturedOutput out;
  SimplexOptimize(&run.work, &c,
                  [](const double* x, void*) { return (x[0] - 3) * (x[0] - 3) + (x[1] + 1) * (x[1] + 1) - 5; },
                  nullptr, nullptr);
  EXPECT_EQ(c.status, kOptConverged);
  // Near the minimum the objective rises with the squared distance, so an error of 0.05 in a
  // coordinate adds a mere 0.0025 to it. Stopping on function values therefore fixes the
  // coordinates loosely, hence the wide tolerance.
  EXPECT_NEAR(c.x[0], 3, 0.05);
  EXPECT_NEAR(c.x[1], -1, 0.05);
  const std::string text = out.Text();
  // rfind with position 0 tests for a prefix. The 3 calls are the n + 1 start vertices, and the
  // objective at the start (0, 0) is 9 + 1 - 5 = 5, shown as -5 because of maximise.
  EXPECT_EQ(text.rfind("\nSimplex Optimization, Trial 0. Function Calls: 3\nOld Function = -5.000000", 0), 0u)
      << text;
  EXPECT_NE(text.find("New Function = 4.9999"), std::string::npos) << text;  // -(-5 + tiny)
}

// ---------------------------------------------------------------- genetic

TEST(Genetic, PickMemberSkipsTheChosen) {
  SeedRandomGenerator(1);
  std::vector<int> seen(10, 0);
  for (int trial = 0; trial < 300; ++trial) {
    // Three chosen members in ascending order and a free last slot for the new one. The call
    // writes to the list, so it is rebuilt for each trial.
    int32_t list[4] = {2, 7, 8, 0};
    const int32_t v = GeneticPickMember(10, 3, list);
    ASSERT_TRUE(v >= 0 && v < 10) << v;
    ++seen[v];
    EXPECT_TRUE(list[0] < list[1] && list[1] < list[2] && list[2] < list[3]);  // inserted in order
  }
  // Seven candidates share 300 draws, about 43 each, so each must turn up at least once, and the
  // three excluded ones not at all.
  for (int v = 0; v < 10; ++v) EXPECT_EQ(seen[v] == 0, v == 2 || v == 7 || v == 8) << v;
}

struct GeneticRun {
  TempLevel level;
  DefaultSettings defaults;
  NonlinOptContext c;
  GeneticWork work;
  explicit GeneticRun(int32_t limit, int32_t n = 2) {
    NonlinOptInit(&c, n, false);
    c.settings.iteration_limit = limit;
    GeneticWorkInit(n, &work, &c, false);
  }
};

// Comparing bit patterns is stricter than ==: it tells 0.0 from -0.0, and lets a NaN match an
// identical NaN.
uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

TEST(Genetic, RosenbrockFromSeedOne) {
  const double x0[2] = {-1.2, 1};
  {
    SeedRandomGenerator(1);
    GeneticRun run(1);
    EXPECT_EQ(run.work.population, 20);
    GeneticOptimize(&run.work, &run.c, x0, Rosenbrock, nullptr, nullptr);
    // Member 1 was drawn with s = 4 (doubled once member 0 became best); the
    // population has moved on since, but the first generation's best is fixed.
    EXPECT_EQ(run.c.function_calls, 40);
    // The 40 calls are 20 for the first population and 20 for the trials of the one generation.
    EXPECT_EQ(run.c.iterations, 1);
    // These values hold for this seed and this order of random draws; one draw more or less ahead
    // of them would change them.
    EXPECT_DOUBLE_EQ(run.c.x[0], 0.8737857089907461);
    EXPECT_DOUBLE_EQ(run.c.x[1], 0.882172481969902);
    EXPECT_DOUBLE_EQ(Rosenbrock(run.c.x, nullptr), 1.424211068509833);
  }
  {
    SeedRandomGenerator(1);
    GeneticRun run(0);
    GeneticOptimize(&run.work, &run.c, x0, Rosenbrock, nullptr, nullptr);
    EXPECT_EQ(run.c.function_calls, 20);  // the first population only
    // Members lie one after another, n = 2 doubles each, so member 1 starts at offset 2 and the
    // population fills 40 doubles.
    const double* m1 = run.work.members + 2;
    EXPECT_DOUBLE_EQ(m1[0], -0.6200354541110285);
    EXPECT_DOUBLE_EQ(m1[1], 4.968526700850007);
  }
  std::vector<uint64_t> first;
  for (int repeat = 0; repeat < 2; ++repeat) {
    SeedRandomGenerator(1);
    GeneticRun run(100);
    GeneticOptimize(&run.work, &run.c, x0, Rosenbrock, nullptr, nullptr);
    EXPECT_EQ(run.c.status, kOptRunning);  // a stranded member keeps the spread open
    EXPECT_EQ(run.c.iterations, 100);
    EXPECT_NEAR(run.c.x[0], 1, 1e-5);
    EXPECT_NEAR(run.c.x[1], 1, 1e-5);
    bool stranded = false;
    for (int m = 0; m < 20; ++m) {
      const double* v = run.work.members + 2 * m;
      // This spot is on the curved valley floor y = x^2 (1.005^2 is about 1.010) but on the far
      // side from the minimum at (1, 1).
      stranded = stranded || (std::fabs(v[0] + 1.005) < 0.005 && std::fabs(v[1] - 1.011) < 0.005);
    }
    EXPECT_TRUE(stranded);
    std::vector<uint64_t> bits;
    for (int i = 0; i < 2; ++i) bits.push_back(Bits(run.c.x[i]));
    // The whole population is compared as well as the best point, so a difference in a member that
    // never became the best is caught too.
    for (int m = 0; m < 40; ++m) bits.push_back(Bits(run.work.members[m]));
    if (repeat == 0)
      first = bits;
    else
      EXPECT_EQ(bits, first);  // same seed, same bits
  }
}

double Bowl(const double* x, void*) { return (x[0] - 3) * (x[0] - 3) + (x[1] + 1) * (x[1] + 1); }

TEST(Genetic, EveryRuleFindsTheMinimum) {
  for (int32_t rule : {kGeneticRandomBase, kGeneticCurrentToBest, kGeneticBestBase, kGeneticTwoDifferences}) {
    // Reseeded for each rule, so that a result does not depend on which rules ran before it.
    SeedRandomGenerator(1);
    TempLevel level;
    DefaultSettings defaults;
    GlobalNonlinOptSettings().genetic_rule = rule;
    NonlinOptContext c;
    NonlinOptInit(&c, 2, false);
    c.settings.iteration_limit = 300;
    GeneticWork work;
    GeneticWorkInit(2, &work, &c, false);
    const double x0[2] = {0, 0};
    GeneticOptimize(&work, &c, x0, Bowl, nullptr, nullptr);
    EXPECT_EQ(c.status, kOptConverged) << rule;
    // Stopping short of the limit shows that the criterion ended the run.
    EXPECT_LT(c.iterations, 300) << rule;
    EXPECT_LE(c.criterion, 1e-5) << rule;
    EXPECT_NEAR(c.x[0], 3, 1e-4) << rule;
    EXPECT_NEAR(c.x[1], -1, 1e-4) << rule;
  }
}

// Missing at the start point: 25 tries there, then the first valid member
// takes over as the best.
double MissingAtOrigin(const double* x, void*) { return x[0] == 0 && x[1] == 0 ? MissingValue : Bowl(x, nullptr); }

TEST(Genetic, NoValidValueIsNoConvergence) {
  // The members crowd together as the draws shrink, but none has a value.
  GeneticRun run(10);
  const double x0[2] = {1e60, -1e60};
  GeneticOptimize(&run.work, &run.c, x0, [](const double*, void*) { return MissingValue; }, nullptr, nullptr);
  EXPECT_EQ(run.c.status, kOptRunning);
  EXPECT_EQ(run.c.iterations, 10);
  // The spread is already below the threshold, yet the status above stays kOptRunning: closeness
  // of the members counts for nothing until one of them has a valid value.
  EXPECT_LT(run.c.criterion, run.c.settings.convergence);
}

TEST(Genetic, MissingStartAndTrace) {
  SeedRandomGenerator(5);
  GeneticRun run(1);
  run.c.settings.trace = 1;
  const double x0[2] = {0, 0};
  CapturedOutput out;
  GeneticOptimize(&run.work, &run.c, x0, MissingAtOrigin, nullptr, nullptr);
  // 25 tries at the start point, 19 for the other members and 20 for the one generation make the
  // 64 calls that the trace reports.
  EXPECT_EQ(run.c.function_calls, 25 + 19 + 20);
  EXPECT_TRUE(IsMissing(run.work.values[0]) || run.work.values[0] > 0);
  EXPECT_TRUE(IsValidValue(Bowl(run.c.x, nullptr)));
  // The origin has no value, so the best point must have moved to another member.
  EXPECT_TRUE(run.c.x[0] != 0 || run.c.x[1] != 0);
  EXPECT_EQ(out.Text().rfind("\nGenetic Optimization, Generation 1. Function Calls: 64\nOld Function = ", 0), 0u)
      << out.Text();
}

}  // namespace
