// Linear and quadratic programming against scipy's HiGHS and R's quadprog
// (fixtures made by data/make_lp_reference.py and data/make_qp_reference.R),
// plus the tie rules, iteration counts and failure codes of our own method.
#include "numerics/optim/lpqp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/mem.h"
#include "core/base/output.h"

namespace {

using Vec = std::vector<double>;

struct Problem {
  std::string name, kind;
  int32_t n = 0, m = 0, e = 0, ge = 0, nn = 0;
  std::map<std::string, Vec> v;  // c, A, b, Q, x, f, y
};

std::vector<Problem> ReadProblems(const char* file) {
  std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + "/" + file);
  EXPECT_TRUE(in.good()) << file;
  std::vector<Problem> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string word;
    if (!(s >> word) || word[0] == '#') continue;
    if (word == "problem") {
      out.emplace_back();
      Problem& p = out.back();
      s >> p.name >> p.kind >> p.n >> p.m >> p.e >> p.ge >> p.nn;
      continue;
    }
    Vec& values = out.back().v[word];
    double x;
    while (s >> x) values.push_back(x);
  }
  return out;
}

std::vector<std::string> g_lines;
bool CaptureLine(int message, void*, const char* text) {
  if (message == kSinkWriteLine) g_lines.emplace_back(text);
  return true;
}

// Each case runs in a temporary level of its own, as an instruction would.
class LpQp : public ::testing::Test {
 protected:
  void SetUp() override { level_ = MemPushTemp(); }
  void TearDown() override {
    while (MemCurrentLevel() > level_) MemPopTemp();
  }
  int level_ = 0;
};

// Row i of A (m x n, column-major) times x.
double RowTimes(const Problem& p, int i, const Vec& x) {
  double s = 0;
  for (int j = 0; j < p.n; ++j) s += p.v.at("A")[i + j * p.m] * x[j];
  return s;
}

void ExpectFeasible(const Problem& p, const Vec& x, double tol) {
  for (int i = 0; i < p.m; ++i) {
    const double lhs = RowTimes(p, i, x), b = p.v.at("b")[i];
    if (i < p.e)
      EXPECT_NEAR(lhs, b, tol) << p.name << " row " << i;
    else if (i < p.m - p.ge)
      EXPECT_LE(lhs, b + tol) << p.name << " row " << i;
    else
      EXPECT_GE(lhs, b - tol) << p.name << " row " << i;
  }
  for (int j = 0; j < p.nn; ++j) EXPECT_GE(x[j], -tol) << p.name << " x" << j;
}

// x, multipliers and objective against the reference; a solution must also be feasible.
void ExpectReference(const Problem& p, const Vec& x, const Vec& y, double f, double tol) {
  EXPECT_NEAR(f, p.v.at("f")[0], tol * (1 + std::fabs(p.v.at("f")[0]))) << p.name;
  for (int j = 0; j < p.n; ++j) EXPECT_NEAR(x[j], p.v.at("x")[j], 10 * tol) << p.name << " x" << j;
  for (int i = 0; i < p.m; ++i) EXPECT_NEAR(y[i], p.v.at("y")[i], 100 * tol) << p.name << " y" << i;
  ExpectFeasible(p, x, tol);
}

TEST_F(LpQp, LinearProgramsMatchHighs) {
  const std::vector<Problem> problems = ReadProblems("lp_reference.txt");
  ASSERT_GE(problems.size(), 5u);
  for (const Problem& p : problems) {
    Vec x(p.n), y(p.m);
    double f = 0;
    ASSERT_EQ(LinearProgram(x.data(), p.v.at("c").data(), p.v.at("A").data(), p.v.at("b").data(), p.n, p.m, p.e, p.ge,
                            p.nn, 0, false, 0, &f, y.data()),
              0)
        << p.name;
    ExpectReference(p, x, y, f, 1e-12);
  }
}

// Degenerate programs (data/make_lp_degenerate.py): most right-hand sides 0,
// so that pivots that move nothing abound. Each must end as HiGHS does, with
// the default iteration limit: solved at the same minimum, infeasible, or
// unbounded; never at the limit, which is where a cycling method ends.
TEST_F(LpQp, DegenerateProgramsEndAsHighsDoes) {
  std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + "/lp_degenerate.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    for (char& ch : line)
      if (ch == '|') ch = ' ';
    std::istringstream s(line);
    int32_t n, m, e, ge, nn, status;
    double want;
    s >> n >> m >> e >> ge >> nn >> status >> want;
    Vec c(n), A(static_cast<size_t>(m) * n), b(m), x(n), y(m);
    for (double& v : c) s >> v;
    for (double& v : A) s >> v;
    for (double& v : b) s >> v;
    double f = 0;
    const int32_t code =
        LinearProgram(x.data(), c.data(), A.data(), b.data(), n, m, e, ge, nn, 0, false, 0, &f, y.data());
    const int32_t expected = status == 0 ? kLqSolved : status == 2 ? kLpPhaseOneFailed : kLpUnbounded;
    ++count;
    EXPECT_EQ(code, expected) << "line: " << line;
    if (code == kLqSolved && expected == kLqSolved) { EXPECT_NEAR(f, want, 1e-9 * (1 + std::fabs(want))) << line; }
  }
  EXPECT_EQ(count, 200);
}

TEST_F(LpQp, QuadraticProgramsMatchQuadprog) {
  const std::vector<Problem> problems = ReadProblems("qp_reference.txt");
  ASSERT_GE(problems.size(), 4u);
  for (const Problem& p : problems) {
    Vec x(p.n), y(p.m);
    double f = 0;
    int32_t limit = 0;
    ASSERT_EQ(QuadraticProgram(x.data(), p.v.at("Q").data(), p.v.at("c").data(), p.v.at("A").data(), p.v.at("b").data(),
                               p.n, p.m, p.e, p.ge, p.nn, &limit, false, 0, &f, y.data()),
              0)
        << p.name;
    ExpectReference(p, x, y, f, 1e-9);
  }
}

// min -x1 - x2, x1 + x2 <= 1: in phase 1 the three columns tie and the slack
// (the last) replaces the artificial; phase 2 brings in x1, the first of two
// equal reduced costs.
TEST_F(LpQp, TiesGoToTheLastColumnInPhaseOneAndTheFirstInPhaseTwo) {
  const Vec c{-1, -1}, A{1, 1}, b{1};
  Vec x(2), y(1);
  double f = 0;
  ASSERT_EQ(LinearProgram(x.data(), c.data(), A.data(), b.data(), 2, 1, 0, 0, 2, 0, false, 0, &f, y.data()), 0);
  EXPECT_EQ(x, (Vec{1, 0}));
  EXPECT_EQ(f, -1);
  EXPECT_EQ(y, (Vec{-1}));
}

TEST_F(LpQp, LinearProgramFailures) {
  struct Case {
    const char* what;
    Vec c, A, b;
    int32_t n, m, e, ge, limit, code;
  };
  const Case cases[] = {
      {"x1 + x2 <= 1 and x1 + x2 >= 3", {1, 1}, {1, 1, 1, 1}, {1, 3}, 2, 2, 0, 1, 0, 1601},
      {"min -x1, x1 - x2 <= 1", {-1, 0}, {1, -1}, {1}, 2, 1, 0, 0, 0, 1602},
      {"min -x1 without rows", {-1, 2}, {}, {}, 2, 0, 0, 0, 0, 1602},
      {"Wyndor with one iteration", {-3, -5}, {1, 0, 3, 0, 2, 2}, {4, 12, 18}, 2, 3, 0, 0, 1, 1604},
  };
  for (const Case& k : cases) {
    Vec x(k.n), y(k.m);
    double f = 0;
    EXPECT_EQ(LinearProgram(x.data(), k.c.data(), k.A.data(), k.b.data(), k.n, k.m, k.e, k.ge, k.n, k.limit, false, 0,
                            &f, y.data()),
              k.code)
        << k.what;
  }
}

TEST_F(LpQp, LinearProgramSpecialBases) {
  {  // Feasible only: the phase-1 point, objective left alone.
    const Vec c{-3, -5}, A{1, 0, 3, 0, 2, 2}, b{4, 12, 18};
    Vec x(2, -1);
    double f = 123;
    ASSERT_EQ(LinearProgram(x.data(), c.data(), A.data(), b.data(), 2, 3, 0, 0, 2, 0, true, 0, &f, nullptr), 0);
    EXPECT_EQ(f, 123);
    EXPECT_TRUE(x[0] >= 0 && x[1] >= 0 && x[0] <= 4 && 2 * x[1] <= 12 && 3 * x[0] + 2 * x[1] <= 18);
  }
  {  // A redundant equality row keeps its artificial at zero instead of
     // making the basis singular.
    const Vec c{1, 2}, A{1, 2, 1, 2}, b{2, 4};
    Vec x(2), y(2);
    double f = 0;
    ASSERT_EQ(LinearProgram(x.data(), c.data(), A.data(), b.data(), 2, 2, 2, 0, 2, 0, false, 0, &f, y.data()), 0);
    EXPECT_EQ(x, (Vec{2, 0}));
    EXPECT_EQ(f, 2);
    EXPECT_DOUBLE_EQ(y[0] + 2 * y[1], 1);  // y'A = c on the basic column
  }
}

// min 1/2 (x1^2 + x2^2) - 0.5 x1 - 0.5 x2, x1 + x2 <= 10, x >= 0: from x = 0
// the two sign rows leave one per iteration.
TEST_F(LpQp, ActiveSetDropsOneConstraintPerIteration) {
  const Vec Q{1, 0, 0, 1}, c{-0.5, -0.5}, A{1, 1}, b{10};
  Vec x(2), y(1, 9);
  double f = 0;
  int32_t limit = 0;
  const OutputSink old = SetOutputSink(CaptureLine, nullptr);
  g_lines.clear();
  const int32_t code =
      QuadraticProgram(x.data(), Q.data(), c.data(), A.data(), b.data(), 2, 1, 0, 0, 2, &limit, true, 0, &f, y.data());
  FlushOutputLine();
  SetOutputSink(old);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(limit, 3);
  EXPECT_EQ(x, (Vec{0.5, 0.5}));
  EXPECT_EQ(f, -0.25);
  EXPECT_EQ(y, (Vec{0}));
  std::string text;
  for (const std::string& l : g_lines) text += l;
  size_t at = 0;
  for (const char* want :
       {"Initial feasible solution x =\n", "Number of iterations = 1\n", "Objective function =     0.00000000\n",
        "Number of iterations = 2\n", "Number of iterations = 3\n", "Objective function =    -0.12500000\n", "x =\n"}) {
    at = text.find(want, at);
    ASSERT_NE(at, std::string::npos) << want << "\n" << text;
  }

  limit = 2;
  EXPECT_EQ(
      QuadraticProgram(x.data(), Q.data(), c.data(), A.data(), b.data(), 2, 1, 0, 0, 2, &limit, false, 0, &f, nullptr),
      1605);
}

TEST_F(LpQp, QuadraticProgramFailures) {
  int32_t limit = 0;
  Vec x(2);
  {  // no feasible start
    const Vec Q{1, 0, 0, 1}, c{0, 0}, A{1, 1, 1, 1}, b{1, 3};
    EXPECT_EQ(QuadraticProgram(x.data(), Q.data(), c.data(), A.data(), b.data(), 2, 2, 0, 1, 2, &limit, false, 0,
                               nullptr, nullptr),
              1601);
  }
  {  // min x1 over a free x1 with Q = 0: the step equations have no solution
    const Vec Q{0}, c{1};
    const OutputSink old = SetOutputSink(CaptureLine, nullptr);
    g_lines.clear();
    EXPECT_EQ(QuadraticProgram(x.data(), Q.data(), c.data(), nullptr, nullptr, 1, 0, 0, 0, 0, &limit, false, 0, nullptr,
                               nullptr),
              1603);
    FlushOutputLine();
    SetOutputSink(old);
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(g_lines[0], "## Warning : The conjugate gradient method did not converge in 20 iterations\n");
  }
}

// [[Q, C'], [C, 0]] [p; lambda] = [-g; 0] against a direct solve, with an
// equality row and one of two inequality rows active.
TEST_F(LpQp, KktStepMatchesADirectSolve) {
  const Vec Q{4, 1, 0, 1, 3, 0.5, 0, 0.5, 2};
  const Vec G{1, 1, 1, /* inactive */ 5, -1, 0, /* active */ 0, 1, -2};
  const uint8_t active[] = {0, 0, 1};
  const Vec g{1, -2, 0.5};
  Vec solution(5);
  ASSERT_TRUE(KktConjugateGradient(Q.data(), G.data(), active, g.data(), solution.data(), 3, 3, 1, 1, 20, 1e-8));
  // Residuals of the system itself.
  const double* p = solution.data();
  const double l1 = solution[3], l2 = solution[4];
  for (int i = 0; i < 3; ++i) {
    double r = g[i] + G[i] * l1 + G[6 + i] * l2;
    for (int j = 0; j < 3; ++j) r += Q[i + 3 * j] * p[j];
    EXPECT_NEAR(r, 0, 1e-10) << i;
  }
  EXPECT_NEAR(p[0] + p[1] + p[2], 0, 1e-12);
  EXPECT_NEAR(p[1] - 2 * p[2], 0, 1e-12);
  EXPECT_GT(std::fabs(p[0]), 0.01);
}

// Random shapes and data, rounded so that ties and degenerate vertices
// occur: every run ends with a known code, and a solved one is feasible.
TEST_F(LpQp, RandomProblemsEndWithAKnownCodeAndFeasibleSolutions) {
  std::mt19937 rng(7);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto value = [&] { return pick(-3, 3) * 0.5; };
  int solved = 0;
  for (int round = 0; round < 400; ++round) {
    Problem p;
    p.n = pick(1, 5);
    p.m = pick(0, 5);
    p.e = pick(0, p.m);
    p.ge = pick(0, p.m - p.e);
    p.nn = pick(0, p.n);
    Vec& A = p.v["A"];
    for (int i = 0; i < p.m * p.n; ++i) A.push_back(value());
    Vec& b = p.v["b"];
    for (int i = 0; i < p.m; ++i) b.push_back(value());
    Vec c;
    for (int j = 0; j < p.n; ++j) c.push_back(value());
    Vec M(p.n * p.n), Q(p.n * p.n);
    for (double& v : M) v = value();
    for (int i = 0; i < p.n; ++i)
      for (int j = 0; j < p.n; ++j) {
        for (int k = 0; k < p.n; ++k) Q[i + j * p.n] += M[k + i * p.n] * M[k + j * p.n];
        if (i == j) Q[i + j * p.n] += 0.25;
      }
    Vec x(p.n), y(p.m);
    double f = 0;
    const bool quadratic = round % 2 == 1;
    int32_t limit = 0;
    const int32_t code = quadratic ? QuadraticProgram(x.data(), Q.data(), c.data(), A.data(), b.data(), p.n, p.m, p.e,
                                                      p.ge, p.nn, &limit, false, 0, &f, y.data())
                                   : LinearProgram(x.data(), c.data(), A.data(), b.data(), p.n, p.m, p.e, p.ge, p.nn, 0,
                                                   false, 0, &f, y.data());
    if (code != 0) {
      EXPECT_TRUE(code >= 1601 && code <= 1605 && (quadratic || code != 1605)) << code;
      continue;
    }
    ++solved;
    p.name = "round " + std::to_string(round);
    ExpectFeasible(p, x, 1e-7);
  }
  EXPECT_GT(solved, 100);
}

}  // namespace
