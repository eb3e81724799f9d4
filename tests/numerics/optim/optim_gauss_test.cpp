// Gauss-Newton and Marquardt on NIST StRD nonlinear regressions (data/nist),
// judged by the log relative error of the coefficients and the residual sum
// of squares against the certified values.
#include "numerics/optim/optim_gauss.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/optim/optim_hill.h"
#include "numerics/regression/rows.h"
#include "tests/numerics/optim/optim_support.h"

namespace {

// f(b, x) and its gradient in b.
using Model = std::function<double(const double* b, double x, double* grad)>;

struct Problem {
  std::string name;
  int32_t k = 0;
  std::vector<double> x, y, start[2], certified;
  double rss = 0;
  Model model;
};

Problem LoadNist(const std::string& name, int32_t k, Model model) {
  Problem p;
  p.name = name;
  p.k = k;
  p.model = std::move(model);
  std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + "/nist/" + name + ".dat");
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  int first = 0, last = 0;
  for (const std::string& line : lines) {
    if (line.find("Data ") != std::string::npos && line.find("(lines") != std::string::npos)
      std::sscanf(line.c_str() + line.find("(lines"), "(lines %d to %d)", &first, &last);
    std::istringstream s(line);
    std::string b, eq;
    if (s >> b >> eq && eq == "=" && b.size() > 1 && b[0] == 'b') {
      double s1, s2, cert;
      s >> s1 >> s2 >> cert;
      p.start[0].push_back(s1);
      p.start[1].push_back(s2);
      p.certified.push_back(cert);
    }
    if (line.find("Residual Sum of Squares:") != std::string::npos)
      p.rss = std::stod(line.substr(line.find(':') + 1));
  }
  for (int i = first; i <= last; ++i) {
    std::istringstream s(lines[i - 1]);
    double y, x;
    s >> y >> x;
    p.y.push_back(y);
    p.x.push_back(x);
  }
  EXPECT_EQ(static_cast<int32_t>(p.certified.size()), k) << name;
  return p;
}

const Problem& Misra1a() {
  static const Problem p = LoadNist("Misra1a", 2, [](const double* b, double x, double* g) {
    const double e = std::exp(-b[1] * x);
    g[0] = 1 - e;
    g[1] = b[0] * x * e;
    return b[0] * (1 - e);
  });
  return p;
}
const Problem& Chwirut2() {
  static const Problem p = LoadNist("Chwirut2", 3, [](const double* b, double x, double* g) {
    const double den = b[1] + b[2] * x;
    const double f = std::exp(-b[0] * x) / den;
    g[0] = -x * f;
    g[1] = -f / den;
    g[2] = -x * f / den;
    return f;
  });
  return p;
}
const Problem& Mgh09() {
  static const Problem p = LoadNist("MGH09", 4, [](const double* b, double x, double* g) {
    const double num = x * x + x * b[1], den = x * x + x * b[2] + b[3];
    g[0] = num / den;
    g[1] = b[0] * x / den;
    g[2] = -b[0] * num * x / (den * den);
    g[3] = -b[0] * num / (den * den);
    return b[0] * num / den;
  });
  return p;
}
const Problem& Thurber() {
  static const Problem p = LoadNist("Thurber", 7, [](const double* b, double x, double* g) {
    const double x2 = x * x, x3 = x2 * x;
    const double num = b[0] + b[1] * x + b[2] * x2 + b[3] * x3;
    const double den = 1 + b[4] * x + b[5] * x2 + b[6] * x3;
    const double f = num / den;
    g[0] = 1 / den, g[1] = x / den, g[2] = x2 / den, g[3] = x3 / den;
    g[4] = -f * x / den, g[5] = -f * x2 / den, g[6] = -f * x3 / den;
    return f;
  });
  return p;
}

// Entries 1..T of the range are the observations.
bool Residuals(const double* b, EntryValues e, const EntryRange& range, void* user) {
  const Problem& p = *static_cast<const Problem*>(user);
  double grad[8];
  for (int32_t t = range.first; t <= range.last; ++t) {
    e[t] = p.y[t - 1] - p.model(b, p.x[t - 1], grad);
    if (!std::isfinite(e[t])) return false;
  }
  return true;
}
void Derivative(const double* b, EntryValues d, int32_t i, EntryValues, const EntryRange& range, void* user) {
  const Problem& p = *static_cast<const Problem*>(user);
  double grad[8];
  for (int32_t t = range.first; t <= range.last; ++t) {
    p.model(b, p.x[t - 1], grad);
    d[t] = -grad[i];
  }
}
double SumSquares(EntryValues e, const EntryRange& range, void*) { return WeightedSumSquares(e, &range); }
// The least-squares solve from the derivative rows: H = (J'J)^-1, g = J'e,
// d = H g, w = diag(J'J).
bool CrossProduct(double* H, double* g, double* d, double* w, RowAccessor* accessor, EntryValues e, int32_t n,
                  double* work, const EntryRange& range, void*) {
  return SolveLeastSquaresFromRows(H, g, d, w, accessor, e, n, work, &range);
}

struct GaussRun {
  TempLevel level;
  DefaultSettings defaults;
  NonlinOptContext c;
  double rss = 0;
  bool returned = false;
  GaussRun(const Problem& p, int start, bool marquardt, bool exact = false) {
    GlobalNonlinOptSettings().convergence = 1e-10;
    GlobalNonlinOptSettings().marquardt = marquardt;
    NonlinOptInit(&c, p.k, false);
    c.settings.iteration_limit = 1000;
    c.settings.exact_line = exact;
    c.objective = [](const double* b, void* user) {
      const Problem& p = *static_cast<const Problem*>(user);
      double s = 0, g[8];
      for (size_t i = 0; i < p.y.size(); ++i) {
        const double e = p.y[i] - p.model(b, p.x[i], g);
        s += e * e;
      }
      return s;
    };
    HillClimbWorkInit(&c, p.k, false);
    EntryRange range;
    range.first = 1;
    range.last = static_cast<int32_t>(p.y.size());
    GaussNewtonWorkInit(&c, p.k, range, true);
    c.residual_fn = Residuals;
    c.derivative_fn = Derivative;
    c.cross_product_fn = CrossProduct;
    c.sum_squares_fn = SumSquares;
    RowAccessorInitSeries(&c.accessor, p.k, c.derivatives, &c.range);
    for (int32_t i = 0; i < p.k; ++i) c.x[i] = p.start[start][i];
    returned = GaussNewtonRun(&c, const_cast<Problem*>(&p));
    Residuals(c.x, c.residuals, c.range, const_cast<Problem*>(&p));
    rss = SumSquares(c.residuals, c.range, nullptr);
  }
};

double Lre(double estimate, double certified) {
  if (estimate == certified) return 15;
  return -std::log10(std::fabs(estimate - certified) / std::fabs(certified));
}

// The smallest LRE over the coefficients and the residual sum of squares.
double WorstLre(const GaussRun& run, const Problem& p) {
  double worst = Lre(run.rss, p.rss);
  for (int32_t i = 0; i < p.k; ++i) worst = std::min(worst, Lre(run.c.x[i], p.certified[i]));
  return worst;
}

// Converged means the criterion (1e-10 here) was met, or, where the sum of
// squares is flat to rounding before the Gauss-Newton step falls below it,
// that the step's promised gain is below that rounding with the step near
// the criterion (the rounding floor). Otherwise the run stalls and says so.
void ExpectHonestStatus(const GaussRun& run, bool may_stall, const std::string& tag) {
  if (run.c.status == kOptConverged) {
    if (run.c.rounding_floor)
      EXPECT_LE(run.c.criterion, 1e-5) << tag;
    else
      EXPECT_LE(run.c.criterion, 1e-10) << tag;
  } else {
    EXPECT_TRUE(may_stall) << tag << ": status " << int(run.c.status);
    EXPECT_EQ(run.c.status, kOptStalled) << tag;
    EXPECT_GT(run.c.criterion, 1e-10) << tag;
  }
}

TEST(GaussNewton, NistCertifiedValues) {
  struct Case {
    const Problem& p;
    int start;
    bool marquardt;
    bool may_stall = false;
  } cases[] = {
      {Misra1a(), 0, true},  {Misra1a(), 1, true},  {Chwirut2(), 0, true},        {Chwirut2(), 1, true},
      {Mgh09(), 0, true},    {Mgh09(), 1, true},    {Thurber(), 0, true},         {Thurber(), 1, true},
      {Misra1a(), 0, false}, {Misra1a(), 1, false}, {Chwirut2(), 0, false, true}, {Chwirut2(), 1, false, true},
      {Mgh09(), 1, false},   {Thurber(), 1, false},
  };
  for (const Case& k : cases) {
    const GaussRun run(k.p, k.start, k.marquardt);
    const std::string tag = k.p.name + " start " + std::to_string(k.start + 1) + (k.marquardt ? " MAR" : "");
    EXPECT_TRUE(run.returned) << tag;
    ExpectHonestStatus(run, k.may_stall, tag);
    EXPECT_GE(WorstLre(run, k.p), 6) << tag;
  }
}

TEST(GaussNewton, ExactLineSearch) {
  const GaussRun run(Misra1a(), 1, false, true);
  EXPECT_EQ(run.c.status, kOptConverged);
  EXPECT_EQ(run.c.subiterations, -1);
  EXPECT_GE(WorstLre(run, Misra1a()), 6);
}

TEST(GaussNewton, HardStartsWithoutMarquardt) {
  {  // MGH09 from start 1 does not find the certified minimum: it drifts off
     // toward the local minimum at infinity, RSS 1.0273e-3
    const GaussRun run(Mgh09(), 0, false);
    EXPECT_FALSE(run.c.status == kOptConverged && WorstLre(run, Mgh09()) >= 6);
    if (run.c.status == kOptConverged) {
      EXPECT_NEAR(run.rss, 1.0273e-3, 1e-7);
    }
  }
  {  // Thurber from start 1 converges or stops at a local minimum
    const GaussRun run(Thurber(), 0, false);
    ExpectHonestStatus(run, true, "Thurber start 1");
    if (WorstLre(run, Thurber()) < 6) {
      EXPECT_NEAR(run.rss, 14954.4355, 1e-4);
    }
  }
}

// Misra1a's sum of squares as a plain objective.
double MisraRss(const double* b, void*) {
  const Problem& p = Misra1a();
  double s = 0, g[2];
  for (size_t i = 0; i < p.y.size(); ++i) {
    const double e = p.y[i] - p.model(b, p.x[i], g);
    s += e * e;
  }
  return s;
}

TEST(GaussNewton, DifferenceBfgsOnMisra1aDoesNotFakeConvergence) {
  // The search runs out of improving steps far from the minimum (RSS 20.3
  // against 0.1246); a zero step there is not convergence.
  HillSetup s(2, MisraRss, ForwardDifferenceGradient, {500, 0.0001});
  NonlinOptContext& c = s.c;
  c.initial_hessian = DifferenceStartInverseHessian;
  c.update_hessian = BfgsUpdateInverseHessian;
  HillClimbRun(&c, nullptr);
  EXPECT_GT(MisraRss(c.x, nullptr), 1);
  EXPECT_EQ(c.status, kOptStalled);
}

TEST(GaussNewton, DifferenceBfgsOnMisra1aConvergesOnceDifferencesAreCentral) {
  // Where the forward differences stall, central ones carry the search to the
  // certified minimum, and only then is it reported converged.
  HillSetup s(2, MisraRss, DifferenceGradient, {500, 0.0001});
  NonlinOptContext& c = s.c;
  c.initial_hessian = DifferenceStartInverseHessian;
  c.update_hessian = BfgsUpdateInverseHessian;
  c.settings.convergence = 1e-8;
  c.settings.iteration_limit = 1000;
  HillClimbRun(&c, nullptr);
  EXPECT_EQ(c.status, kOptConverged);
  EXPECT_EQ(c.central_differences, 1);
  const Problem& p = Misra1a();
  EXPECT_NEAR(MisraRss(c.x, nullptr), p.rss, 1e-9 * p.rss);
  EXPECT_NEAR(c.x[0], p.certified[0], 1e-6 * p.certified[0]);
  EXPECT_NEAR(c.x[1], p.certified[1], 1e-6 * p.certified[1]);
}

// y = 1 + 2 t + noise at entries 1..6: linear in the parameters.
const double kLineY[6] = {3.1, 4.9, 7.2, 8.8, 11.1, 13.0};
bool LineResiduals(const double* b, EntryValues e, const EntryRange& range, void* user) {
  if (user != nullptr && (b[0] != 0 || b[1] != 0)) return false;  // computable only at the start
  for (int32_t t = range.first; t <= range.last; ++t) e[t] = kLineY[t - 1] - b[0] - b[1] * t;
  return true;
}
void LineDerivative(const double*, EntryValues d, int32_t i, EntryValues, const EntryRange& range, void*) {
  for (int32_t t = range.first; t <= range.last; ++t) d[t] = i == 0 ? -1.0 : -double(t);
}

struct LineRun {
  TempLevel level;
  DefaultSettings defaults;
  NonlinOptContext c;
  LineRun(int32_t n, bool marquardt) {
    GlobalNonlinOptSettings().marquardt = marquardt;
    NonlinOptInit(&c, n, false);
    HillClimbWorkInit(&c, n, false);
    EntryRange range;
    range.first = 1, range.last = 6;
    GaussNewtonWorkInit(&c, n, range, true);
    c.residual_fn = LineResiduals;
    c.derivative_fn = LineDerivative;
    c.cross_product_fn = CrossProduct;
    c.sum_squares_fn = SumSquares;
    c.gradient_only_fn = [](double* g, RowAccessor*, EntryValues e, int32_t n, double*, const EntryRange& range,
                            void*) {
      for (int32_t i = 0; i < n; ++i) {
        g[i] = 0;
        for (int32_t t = range.first; t <= range.last; ++t) g[i] -= (i == 0 ? 1.0 : t) * e[t];
      }
    };
    RowAccessorInitSeries(&c.accessor, n, c.derivatives, &c.range);
  }
};

std::string g_progress;
void CaptureProgress(const char* text) { g_progress = text; }

TEST(GaussNewton, LinearModelTakesTwoIterations) {
  LineRun run(2, false);
  auto old = Hooks().set_progress_message;
  Hooks().set_progress_message = CaptureProgress;
  EXPECT_TRUE(GaussNewtonRun(&run.c, nullptr));
  Hooks().set_progress_message = old;
  EXPECT_EQ(run.c.status, kOptConverged);
  EXPECT_EQ(run.c.iterations, 2);
  const double slope = 34.85 / 17.5;
  EXPECT_NEAR(run.c.x[1], slope, 1e-12);
  EXPECT_NEAR(run.c.x[0], 48.1 / 6 - 3.5 * slope, 1e-12);
  EXPECT_EQ(g_progress, "Iteration   2, Criterion     0.00000");
  // The gradient alone (zero at the least-squares fit), without moving.
  run.c.gradient[0] = run.c.gradient[1] = 7;
  EXPECT_TRUE(GaussNewtonGradientOnly(&run.c, nullptr));
  EXPECT_NEAR(run.c.gradient[0], 0, 1e-12);
  EXPECT_NEAR(run.c.gradient[1], 0, 1e-12);
  int only_at_start = 1;
  EXPECT_FALSE(GaussNewtonGradientOnly(&run.c, &only_at_start));
  // One iteration: the evaluation and the accepted full step.
  LineRun once(2, false);
  once.c.settings.iteration_limit = 1;
  once.c.x[0] = 1e6;  // a criterion near 1e6, shown capped
  Hooks().set_progress_message = CaptureProgress;
  EXPECT_FALSE(GaussNewtonRun(&once.c, nullptr));
  Hooks().set_progress_message = old;
  EXPECT_EQ(once.c.function_calls, 2);
  EXPECT_EQ(once.c.subiterations, 1);
  EXPECT_GT(once.c.criterion, 99999);
  EXPECT_EQ(g_progress, "Iteration   1, Criterion 99999.00000");
}

// The slope may not pass 1.5; its unconstrained optimum is 1.99.
bool SlopeAtMost(double* b, void*) {
  if (b[1] <= 1.5) return false;
  b[1] = 1.5;
  return true;
}

TEST(GaussNewton, EdgeOfTheRegionHoldsACoefficientAndFreesTheOthers) {
  LineRun run(2, false);
  run.c.admit = SlopeAtMost;
  EXPECT_TRUE(GaussNewtonRun(&run.c, nullptr));
  EXPECT_EQ(run.c.status, kOptConverged);
  EXPECT_EQ(run.c.x[1], 1.5);
  EXPECT_NEAR(run.c.x[0], (48.1 - 1.5 * 21) / 6, 1e-10);  // the intercept's optimum given the slope
  // The metric left is that of the intercept alone: 1 / 6, none for the slope.
  EXPECT_NEAR(run.c.H[PackedIndex(0, 0)], 1.0 / 6, 1e-10);
  EXPECT_NEAR(run.c.H[PackedIndex(1, 1)], 0.0, 1e-10);
  EXPECT_LE(run.c.iterations, 4);
}

TEST(GaussNewton, DirectionThatIsNotFiniteLeavesTheCoefficients) {
  // Derivatives that cannot be computed make the direction missing: no trial
  // succeeds, and the coefficients must stay as they were.
  LineRun run(2, false);
  run.c.derivative_fn = [](const double*, EntryValues d, int32_t, EntryValues, const EntryRange& range, void*) {
    for (int32_t t = range.first; t <= range.last; ++t) d[t] = MissingValue;
  };
  run.c.x[0] = 2, run.c.x[1] = 1;
  double f = 0;
  run.c.current_iteration = 1;
  GaussNewtonEvaluate(&f, &run.c, nullptr);
  GaussNewtonStep(&f, &run.c, nullptr);
  EXPECT_EQ(run.c.x[0], 2);
  EXPECT_EQ(run.c.x[1], 1);
}

TEST(GaussNewton, NoParametersEvaluatesOnce) {
  LineRun run(0, false);
  run.c.residual_fn = [](const double*, EntryValues e, const EntryRange& range, void*) {
    for (int32_t t = range.first; t <= range.last; ++t) e[t] = kLineY[t - 1];
    return true;
  };
  EXPECT_TRUE(GaussNewtonRun(&run.c, nullptr));
  EXPECT_EQ(run.c.function_calls, 1);
  EXPECT_EQ(run.c.iterations, 0);
}

TEST(GaussNewton, MarquardtDamping) {
  LineRun run(2, true);
  double f = 0;
  run.c.current_iteration = 1;
  GaussNewtonEvaluate(&f, &run.c, nullptr);
  GaussNewtonStep(&f, &run.c, nullptr);
  EXPECT_EQ(run.c.subiterations, 1);
  EXPECT_DOUBLE_EQ(run.c.distance, 0.001);  // 0.01 / 10, improved at once
  GaussNewtonEvaluate(&f, &run.c, nullptr);
  GaussNewtonStep(&f, &run.c, nullptr);
  EXPECT_DOUBLE_EQ(run.c.distance, 0.0001);
  EXPECT_NEAR(run.c.x[0], 48.1 / 6 - 3.5 * 34.85 / 17.5, 1e-4);
  // At the minimum no trial improves: the step returns to its start, and the
  // zero change passes.
  for (int i = 0; i < 3; ++i) {
    GaussNewtonEvaluate(&f, &run.c, nullptr);
    GaussNewtonStep(&f, &run.c, nullptr);
  }
  const double x0 = run.c.x[0];
  GaussNewtonEvaluate(&f, &run.c, nullptr);
  GaussNewtonStep(&f, &run.c, nullptr);
  EXPECT_EQ(run.c.x[0], x0);
  EXPECT_EQ(run.c.status, kOptConverged);
}

TEST(GaussNewton, ACoefficientWithoutEffectIsNotIdentifiedAndNeverConverges) {
  // A third coefficient that enters no residual: its derivative is 0 at every
  // entry. The other two reach their least-squares values, but the fit
  // stops unconverged, and the cross products leave the third out.
  for (bool marquardt : {false, true}) {
    LineRun run(3, marquardt);
    run.c.derivative_fn = [](const double*, EntryValues d, int32_t i, EntryValues, const EntryRange& range, void*) {
      for (int32_t t = range.first; t <= range.last; ++t) d[t] = i == 0 ? -1.0 : i == 1 ? -double(t) : 0.0;
    };
    run.c.x[2] = 7;
    EXPECT_TRUE(GaussNewtonRun(&run.c, nullptr)) << marquardt;
    EXPECT_EQ(run.c.status, kOptNotIdentified) << marquardt;
    EXPECT_EQ(run.c.unidentified, 1) << marquardt;
    EXPECT_NEAR(run.c.x[1], 34.85 / 17.5, 1e-8) << marquardt;
    EXPECT_EQ(run.c.x[2], 7) << marquardt;
    if (marquardt) continue;  // H then holds the damped inverse
    EXPECT_TRUE(ParameterUnidentified(run.c.H, run.c.w, 2, 0));
    EXPECT_FALSE(ParameterUnidentified(run.c.H, run.c.w, 1, 0));
  }
}

TEST(GaussNewton, CollinearityWithinTheToleranceCountsAsUnidentified) {
  // Two derivatives a hair apart: the solve keeps both, the tolerance of
  // derivatives by differences does not.
  LineRun run(3, false);
  run.c.derivative_fn = [](const double*, EntryValues d, int32_t i, EntryValues, const EntryRange& range, void*) {
    for (int32_t t = range.first; t <= range.last; ++t)
      d[t] = i == 0 ? -1.0 : i == 1 ? -double(t) : -double(t) * (1 + 1e-10 * t * t);
  };
  double f = 0;
  GaussNewtonEvaluate(&f, &run.c, nullptr);
  EXPECT_EQ(run.c.unidentified, 0);
  run.c.collinearity = 1e-7;
  GaussNewtonEvaluate(&f, &run.c, nullptr);
  EXPECT_EQ(run.c.unidentified, 2);  // each of the pair is a combination of the other
}

TEST(GaussNewton, AStepCutShortByTheDampingIsNotConvergence) {
  // Damping so heavy that the step changes nothing measurable, far from the
  // minimum: the full Gauss-Newton step decides, and it is large.
  LineRun run(2, true);
  run.c.x[0] = run.c.x[1] = 0;
  run.c.distance = 1e12;
  double f = 0;
  run.c.current_iteration = 1;
  GaussNewtonEvaluate(&f, &run.c, nullptr);
  GaussNewtonStep(&f, &run.c, nullptr);
  EXPECT_LT(MaxRelativeChange(run.c.x, run.c.change, 2), 1e-5);  // what the old test read
  EXPECT_GT(run.c.criterion, 1);
  EXPECT_EQ(run.c.status, kOptRunning);
}

TEST(GaussNewton, MarquardtWithoutAnImprovingTrialStaysAtItsStart) {
  LineRun run(2, true);
  run.c.settings.subiteration_limit = 3;
  run.c.settings.iteration_limit = 1;
  run.c.x[0] = run.c.x[1] = 0;
  int only_at_start = 1;
  EXPECT_FALSE(GaussNewtonRun(&run.c, &only_at_start));
  EXPECT_EQ(run.c.x[0], 0);
  EXPECT_EQ(run.c.x[1], 0);
  EXPECT_EQ(run.c.status, kOptRunning);  // the last trial's change was large
  EXPECT_EQ(run.c.function_calls, 4);
  EXPECT_DOUBLE_EQ(run.c.distance, 0.001 * 1000);  // three failures, each times 10
}

}  // namespace

