/*
 * Fits a linear regression whose errors follow a first-order autoregression, by least squares,
 * likelihood or instruments, for one sample or a panel. Ar1Model copies the data once and refits
 * at any rho: Transform solves the quasi-differenced regression, and Objective calls it and adds
 * the transformed residuals and the criterion. IterateRho and GridSearchRho look for rho through
 * these two. Ar1Instruction picks the method, makes the final fit, and prints and stores the
 * results. The model keeps just its latest fit, so the last call before results are read must be
 * Objective at the chosen rho.
 */
#include "estimation/linear/ar1.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/calendar/calendar.h"
#include "core/workspace/equations.h"
#include "core/base/errors.h"
#include "core/lang/formulas.h"
#include "core/program/instable.h"
#include "core/program/progcodes.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/base/typecodes.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/laststore.h"
#include "estimation/results/stdoutput.h"
#include "instructions/equations/instruments.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/regression/momentrows.h"
#include "numerics/optim/optim_linemin.h"
#include "numerics/regression/regwork.h"
#include "numerics/regression/rows.h"

namespace {

constexpr double kOnePlusLogTwoPi = 2.8378770664093453;

OptionList g_options;
// These index g_options and must stay in the order of the list in BuildAr1Options.
enum { kDfc, kDef, kMet, kPri, kVcv, kEnt, kSmp, kEqu, kFrm, kSpr, kUnr, kIns, kWma, kCvc, kHet, kRho, kPrh, kTit };
// The first five follow the order of the MET choices. kFixedRho cannot be chosen there;
// Ar1Instruction sets it when a valid RHO is given.
enum Method {
  kCochraneOrcutt = 1,
  kHildrethLu = 2,
  kBeachMacKinnon = 3,
  kLikelihoodSearch = 4,
  kPraisWinsten = 5,
  kFixedRho = 6,
};
enum PanelMode { kNoPanel = 0, kRhoPerIndividual = 1, kCommonRho = 2 };

const char* MethodText(int method) {
  switch (method) {
    case kCochraneOrcutt: return "Cochrane-Orcutt";
    case kHildrethLu: return "Hildreth-Lu Search";
    case kBeachMacKinnon: return "Beach-MacKinnon";
    case kLikelihoodSearch: return "Maximum Likelihood Search";
    case kPraisWinsten: return "Prais-Winsten";
    default: return "Input Value of Rho";
  }
}

// The data of the fit at the usable entries, and the fits at given values
// of rho. Entries are indexed from the range's first.
class Ar1Model {
 public:
  // Reads the rows through the block's accessor and, with instruments, the work's, so the range
  // and both accessors must be ready before. An entry is usable only when both rows can be
  // fetched. The extra element in the sizes keeps the vectors from being empty when there are no
  // columns.
  Ar1Model(ResultsBlock* block, RegressionWork* work) : work_(work) {
    const EntryRange& range = block->range;
    first_ = range.first;
    const int32_t count = range.last - range.first + 1;
    n_ = block->nreg;
    m_ = work != nullptr ? work->n : 0;
    usable_.assign(static_cast<size_t>(count), 0);
    x_.assign(static_cast<size_t>(count) * n_ + 1, 0.0);
    y_.assign(static_cast<size_t>(count), 0.0);
    z_.assign(static_cast<size_t>(count) * m_ + 1, 0.0);
    individual_.assign(static_cast<size_t>(count), 0);
    u_.assign(static_cast<size_t>(count), MissingValue);
    e_.assign(static_cast<size_t>(count), MissingValue);
    const bool is_panel = CurrentCalendar.structure == kCalendarPanel && CurrentCalendar.per > 0;
    for (int32_t i = 0; i < count; ++i) {
      const int32_t t = first_ + i;
      // Entries count from 1, so with 100 periods per individual entry 100 belongs to individual 0
      // and entry 101 to individual 1.
      if (is_panel) individual_[static_cast<size_t>(i)] = (t - 1) / CurrentCalendar.per;
      if (!RowAccessorFetch(&block->regressorAccessor, t, X(i))) continue;
      if (work != nullptr && !RowAccessorFetch(&work->accessor, t, Z(i))) continue;
      y_[static_cast<size_t>(i)] = ViewValueAt(block->dependentData, t);
      usable_[static_cast<size_t>(i)] = 1;
    }
    // Numbers run from individual 0 of the calendar, not from the first one in the range. Entries
    // ascend, so the last one has the highest number and fixes the size.
    const int32_t individuals = count > 0 ? individual_.back() + 1 : 1;
    rho_individual_.assign(static_cast<size_t>(individuals), 0.0);
  }

  int32_t Count() const { return static_cast<int32_t>(usable_.size()); }
  int32_t Entry(int32_t i) const { return first_ + i; }
  bool Usable(int32_t i) const { return usable_[static_cast<size_t>(i)] != 0; }
  int32_t Individual(int32_t i) const { return individual_[static_cast<size_t>(i)]; }
  double Residual(int32_t i) const { return u_[static_cast<size_t>(i)]; }
  double Transformed(int32_t i) const { return e_[static_cast<size_t>(i)]; }
  double& IndividualRho(int32_t k) { return rho_individual_[static_cast<size_t>(k)]; }
  int32_t Individuals() const { return static_cast<int32_t>(rho_individual_.size()); }
  const std::vector<double>& Inverse() const { return inverse_; }
  const std::vector<double>& Coefficients() const { return b_; }
  double Criterion() const { return S_; }

  bool full = false;        // the first entry stays in, scaled
  bool likelihood = false;  // the objective is minus the concentrated log likelihood
  bool individual = false;  // each individual's own rho

  // Calls visit(i, previous) for each usable entry: previous is the usable
  // entry before it in the same individual, or -1 for the first.
  template <class Visit>
  void Walk(Visit visit) const {
    // Restarting at a new individual keeps its first entry from being differenced against the last
    // entry of the one before. Within an individual, previous can lie several entries back when
    // some between are unusable.
    int32_t previous = -1;
    for (int32_t i = 0; i < Count(); ++i) {
      if (!Usable(i)) continue;
      if (previous >= 0 && Individual(previous) != Individual(i)) previous = -1;
      visit(i, previous);
      previous = i;
    }
  }

  // The transformed regression at rho: X*'X* and X*'y* (through the
  // instruments with them), inverted, and the coefficients; with the
  // derivative column one more regressor, and the residuals are left alone.
  void Transform(double rho, bool derivative) {
    // The derivative column makes the system n_ + 1 wide, so inverse_ and b_ change size with this
    // flag.
    const int32_t cols = n_ + (derivative ? 1 : 0);
    std::vector<double> XX(static_cast<size_t>(PackedSize(cols)) + 1, 0.0), Xy(static_cast<size_t>(cols) + 1, 0.0),
        ZX(static_cast<size_t>(m_) * cols + 1, 0.0), Zy(static_cast<size_t>(m_) + 1, 0.0), row(static_cast<size_t>(cols) + 1);
    Walk([&](int32_t i, int32_t previous) {
      const double r = RhoAt(i, rho);
      double ys;
      if (previous < 0) {
        if (!full) return;
        // The first error has variance sigma^2 / (1 - r^2), and this factor brings it to that of
        // the others: with r = 0.6, s is 0.8. It needs r strictly between -1 and 1.
        const double s = std::sqrt(1.0 - r * r);
        for (int32_t j = 0; j < n_; ++j) row[static_cast<size_t>(j)] = X(i)[j] * s;
        ys = y_[static_cast<size_t>(i)] * s;
        // This is minus the derivative of the transformed residual s * u with respect to r, since
        // ds/dr = -r / s.
        if (derivative) row[static_cast<size_t>(n_)] = r / s * u_[static_cast<size_t>(i)];
      } else {
        const int32_t k = i - previous;
        // Over a gap of k entries the correlation is r^k, and the error left after removing it has
        // variance sigma^2 (1 - r^(2k)) / (1 - r^2). The factor s undoes that: with r = 0.5 and k
        // = 2, rk is 0.25 and s is sqrt(0.75 / 0.9375), about 0.894. Adjacent entries need no
        // scaling.
        const double rk = k == 1 ? r : std::pow(r, k);
        const double s = k > 1 ? std::sqrt((1.0 - r * r) / (1.0 - std::pow(r, 2 * k))) : 1.0;
        for (int32_t j = 0; j < n_; ++j) row[static_cast<size_t>(j)] = (X(i)[j] - rk * X(previous)[j]) * s;
        ys = (y_[static_cast<size_t>(i)] - rk * y_[static_cast<size_t>(previous)]) * s;
        if (derivative) row[static_cast<size_t>(n_)] = s * u_[static_cast<size_t>(previous)];
      }
      // With instruments only the cross products with Z are gathered in the pass; the normal
      // equations are formed from them and the weight matrix P afterwards, as X*'Z P Z'X* and X*'Z
      // P Z'y*.
      if (m_ > 0) {
        DenseAddOuterProduct(ZX.data(), Z(i), row.data(), m_, cols);
        VecAxpy(Zy.data(), Z(i), m_, ys);
      } else {
        PackedAddOuterProduct(XX.data(), row.data(), cols);
        VecAxpy(Xy.data(), row.data(), cols, ys);
      }
    });
    if (m_ > 0) {
      std::vector<double> scratch(static_cast<size_t>(m_) + 1), WZy(static_cast<size_t>(m_) + 1);
      PackedCongruence(work_->P, ZX.data(), XX.data(), scratch.data(), m_, cols);
      PackedSymTimesVector(work_->P, Zy.data(), WZy.data(), m_);
      DenseRowsDotVector(ZX.data(), WZy.data(), Xy.data(), m_, cols);
    }
    inverse_ = XX;
    InvertPacked(inverse_.data(), cols);
    b_.assign(static_cast<size_t>(cols) + 1, 0.0);
    PackedSymTimesVector(inverse_.data(), Xy.data(), b_.data(), cols);
    // The derivative column is built from u_, so u_ must come from an earlier plain call at the
    // same rho and is not overwritten here.
    if (derivative) return;
    for (int32_t i = 0; i < Count(); ++i)
      u_[static_cast<size_t>(i)] = Usable(i) ? y_[static_cast<size_t>(i)] - VecDot(X(i), b_.data(), n_) : MissingValue;
  }

  // The fit at rho and its transformed residuals; the sum of squares (the
  // instruments' criterion with them), or minus the concentrated log
  // likelihood.
  double Objective(double rho) {
    // Refits first, so u_, b_ and inverse_ belong to this rho when the residuals are formed.
    // Callers that want the fit at a certain rho rely on this side effect.
    Transform(rho, false);
    double S = 0.0, J = 0.0;
    int32_t N = 0;
    std::vector<double> g(static_cast<size_t>(m_) + 1, 0.0);
    std::fill(e_.begin(), e_.end(), MissingValue);
    Walk([&](int32_t i, int32_t previous) {
      const double r = RhoAt(i, rho);
      double a, d;
      if (previous < 0) {
        if (!full) return;
        // a is the square of the scale Transform gave the same row, so es equals the residual of
        // the transformed regression.
        a = 1.0 - r * r;
        d = u_[static_cast<size_t>(i)];
      } else {
        const int32_t k = i - previous;
        a = k == 1 ? 1.0 : (1.0 - r * r) / (1.0 - std::pow(r, 2 * k));
        d = u_[static_cast<size_t>(i)] - (k == 1 ? r : std::pow(r, k)) * u_[static_cast<size_t>(previous)];
      }
      // J sums -log(a), the log determinant part of the likelihood. An adjacent pair has a = 1 and
      // adds nothing; a first entry with r = 0.6 has a = 0.64 and adds about 0.446.
      J -= std::log(a);
      const double es = std::sqrt(a) * d;
      e_[static_cast<size_t>(i)] = es;
      S += es * es;
      if (m_ > 0) VecAxpy(g.data(), Z(i), m_, es);
      ++N;
    });
    // With instruments the criterion is g'Pg, where g is Z'e*, and it replaces the plain sum of
    // squares.
    if (m_ > 0) S = PackedQuadForm(work_->P, g.data(), m_);
    S_ = S;
    if (!likelihood) return S;
    // The logarithm needs a positive sum and at least one entry. The searches take the missing
    // value as worse than any valid one.
    if (!(S > 0) || N == 0) return MissingValue;
    // Minus the log likelihood with the variance replaced by S / N, so that a lower value is
    // better, as with the sum of squares. For N = 2, S = 2 and J = 0 it equals kOnePlusLogTwoPi.
    return (N * kOnePlusLogTwoPi + J + N * std::log(S / N)) / 2.0;
  }

 private:
  double* X(int32_t i) { return x_.data() + static_cast<size_t>(i) * n_; }
  const double* X(int32_t i) const { return x_.data() + static_cast<size_t>(i) * n_; }
  double* Z(int32_t i) { return z_.data() + static_cast<size_t>(i) * m_; }
  double RhoAt(int32_t i, double rho) const {
    // With individual set, the rho passed in by the caller is ignored.
    return individual ? rho_individual_[static_cast<size_t>(Individual(i))] : rho;
  }

  // Borrowed, and null without instruments. P is read from it at each fit, so the work must
  // outlive the model.
  RegressionWork* work_;
  int32_t first_ = 0, n_ = 0, m_ = 0;
  std::vector<uint8_t> usable_;
  // x_ and z_ hold one row per entry, n_ and m_ wide. u_ has the residuals of the original data
  // and e_ those of the transformed data, both missing at unusable entries.
  std::vector<double> x_, y_, z_, u_, e_, rho_individual_;
  std::vector<int32_t> individual_;
  std::vector<double> inverse_, b_;
  double S_ = 0.0;
};

enum class RhoIteration { kSettled, kNoRoot, kUnsettled };

// Cochrane-Orcutt (rho = C/B) or Beach-MacKinnon (the root of the cubic)
// from the residuals of the fit at the previous rho, until rho settles.
// kNoRoot when the cubic has no root of the kind wanted; kUnsettled when rho
// still moves after the bound on the iterations (near 1 it creeps).
RhoIteration IterateRho(Ar1Model* model, int method, double criterion, double* rho_out) {
  constexpr int32_t kMostIterations = 1000;
  // The far starting value of previous forces a first pass, which fits at rho = 0, that is,
  // without differencing.
  double rho = 0.0, previous = 1000.0;
  int32_t iteration = 0;
  for (; std::fabs(rho - previous) > criterion && iteration < kMostIterations; ++iteration) {
    previous = rho;
    model->Transform(rho, false);
    double A = 0, B = 0, C = 0, u1 = MissingValue;
    int32_t f = 0;
    model->Walk([&](int32_t i, int32_t before) {
      // u1 ends up as the residual of the first usable entry, which the cubic treats apart from
      // the rest.
      if (!IsValidValue(u1)) u1 = model->Residual(i);
      // Only pairs one entry apart inform rho here. Ar1Instruction therefore turns to the grid
      // search when a single sample has a gap inside.
      if (before < 0 || i - before != 1) return;
      const double u = model->Residual(i), v = model->Residual(before);
      A += u * u;
      B += v * v;
      C += v * u;
      ++f;
    });
    if (method == kCochraneOrcutt) {
      // The regression of the residual on its predecessor: C = 2 and B = 4 give rho = 0.5.
      // Residuals that are all 0 give 0 instead of a division by 0.
      rho = B != 0 ? C / B : 0.0;
      continue;
    }
    // L divides the cubic's coefficients. With just two adjacent entries B equals u1 * u1, so L is
    // 0 and there is no cubic to solve.
    const double L = f * (B - u1 * u1);
    if (L == 0 || !IsValidValue(u1)) return RhoIteration::kNoRoot;
    // The cubic is rho^3 + a rho^2 + b rho + d = 0, the condition for the likelihood's maximum
    // given these residuals. Shifting rho by a / 3 removes the square term and leaves p and q.
    const double a = C * (1.0 - f) / L, b = (-B - L - A) / L, d = C * (f + 1.0) / L;
    const double p = b - a * a / 3.0, q = 2.0 * a * a * a / 27.0 - a * b / 3.0 + d;
    // The cosine formula below holds for three real roots, which need a negative p.
    if (!(p < 0)) return RhoIteration::kNoRoot;
    const double r = std::sqrt(-p / 3.0);
    // Rounding can push the ratio just past 1 in size, where acos would give NaN, hence the clamp.
    const double phi = std::acos(std::clamp(1.5 * q / (p * r), -1.0, 1.0));
    // Of the three real roots this picks the middle one. When C = 0, a, d and q vanish, phi is pi
    // / 2, the cosine of pi / 2 is 0, and rho comes out as 0.
    rho = -2.0 * r * std::cos((phi + std::numbers::pi) / 3.0) - a / 3.0;
  }
  *rho_out = rho;
  return std::fabs(rho - previous) > criterion ? RhoIteration::kUnsettled : RhoIteration::kSettled;
}

// Gives LineMinimise a plain function; data must be the Ar1Model handed to it with the call.
double LineObjective(double rho, void* data) { return static_cast<Ar1Model*>(data)->Objective(rho); }

// The searches stay inside this bound because the scale of the first entry and the logarithm of 1
// - rho^2 break down at 1.
constexpr double kRhoBound = 0.9999;

// The points of the scan for other valleys, closer together towards the
// ends, where the objectives of persistent series have theirs: steps of 0.05
// up to 0.85 in size, of 0.01 up to 0.99, then distances to 1 falling from
// 0.01 to 0.0001 by factors of 10^0.1 (about 100 points).
std::vector<double> ScanPoints() {
  std::vector<double> points;
  // Dividing integers avoids the drift of repeated addition and puts 0 exactly on the scan.
  for (int32_t i = -17; i <= 17; ++i) points.push_back(i / 20.0);
  for (int32_t i = 86; i <= 99; ++i) {
    points.push_back(i / 100.0);
    points.push_back(-i / 100.0);
  }
  for (int32_t j = 1; j <= 20; ++j) {
    const double r = 1.0 - std::pow(10.0, -2.0 - j / 10.0);
    points.push_back(r);
    points.push_back(-r);
  }
  // GridSearchRho takes neighbours in the vector for neighbours in rho, so the points must ascend.
  std::sort(points.begin(), points.end());
  return points;
}

struct GridOutcome {
  double rho = 0.0;
  bool atBound = false;  // the objective still falls at the end of the search
};

// A grid over (-1, 1), finer when the objective turns more than twice, then
// a line search around the best point. The objective can have more than one
// valley (the likelihood of a persistent series often has two peaks, one of
// them close to 1) and the coarse grid may straddle both: a scan over finer
// points then searches each other valley it finds, and the lowest wins.
GridOutcome GridSearchRho(Ar1Model* model, double criterion) {
  double best = 0.0, step = 0.0;
  int32_t best_index = 0, points = 0;
  // With N = 10 the step is about 0.2 and 11 points are tried; more than two turns bring a second
  // pass of 41 points about 0.05 apart. The second pass starts afresh and its best point replaces
  // the first's.
  for (int32_t N : {10, 40}) {
    step = kRhoBound * 1.9998 / N;
    points = N;
    double best_value = MissingValue, last = MissingValue;
    int direction = 0, changes = 0;
    for (int32_t i = 0; i <= N; ++i) {
      const double rho = kRhoBound - i * step;
      const double value = model->Objective(rho);
      // The first point is accepted even when its value is missing, so best is defined whatever
      // the objective does.
      if (i == 0 || (IsValidValue(value) && (!IsValidValue(best_value) || value < best_value))) {
        best = rho;
        best_value = value;
        best_index = i;
      }
      if (IsValidValue(value) && IsValidValue(last) && value != last) {
        const int now = value > last ? 1 : -1;
        if (direction != 0 && now != direction) ++changes;
        direction = now;
      }
      last = value;
    }
    if (changes <= 2) break;
  }
  // The bracket reaches one step to each side. The grid runs downwards from kRhoBound, so index 0
  // is the upper end and has room only below, and the last index only above.
  double lo = best - step, hi = best + step;
  if (best_index == 0) {
    lo = best - step;
    hi = best;
  } else if (best_index == points) {
    lo = best;
    hi = best + step;
  }
  double rho = best;
  LineMinimise(&rho, lo, hi, LineObjective, criterion, model);
  // The line search may have evaluated its last trial elsewhere, so the value is taken anew at the
  // rho it returned.
  double value = model->Objective(rho);

  const std::vector<double> scan = ScanPoints();
  std::vector<double> values(scan.size());
  for (size_t j = 0; j < scan.size(); ++j) values[j] = model->Objective(scan[j]);
  // 1: below the neighbour, 0: level with it, -1: above it (or missing).
  auto compare = [&](size_t j, size_t k) {
    if (!IsValidValue(values[j])) return -1;
    if (!IsValidValue(values[k]) || values[j] < values[k]) return 1;
    return values[j] == values[k] ? 0 : -1;
  };
  for (size_t j = 0; j < scan.size(); ++j) {
    // A valley: no neighbour lower, and one higher (a level stretch is none).
    const int left = j == 0 ? 0 : compare(j, j - 1), right = j + 1 == scan.size() ? 0 : compare(j, j + 1);
    if (left < 0 || right < 0 || left + right == 0) continue;
    // The ends of the scan stand for the ends of the search.
    const double a = j == 0 ? -kRhoBound : scan[j - 1];
    const double b = j + 1 == scan.size() ? kRhoBound : scan[j + 1];
    // The valley that holds the present minimum has been searched already.
    if (rho >= a && rho <= b) continue;
    double r = scan[j];
    LineMinimise(&r, a, b, LineObjective, criterion, model);
    const double v = model->Objective(r);
    // Besides being lower, the new minimum must lie clearly apart, more than 0.0001 away at the
    // default criterion of 0.00001, so that rounding between two searches of one valley does not
    // move rho.
    if (IsValidValue(v) && (!IsValidValue(value) || v < value) && std::fabs(r - rho) > 10 * criterion) {
      rho = r;
      value = v;
    }
  }

  // Within the tolerance of an end and no higher there: the objective
  // falls towards the end, and the search stops at it.
  GridOutcome out;
  out.rho = rho;
  for (double end : {kRhoBound, -kRhoBound}) {
    // At the default criterion the margin is about 0.00002, so a rho of 0.99989 is tested against
    // the end 0.9999.
    if (!(std::fabs(rho - end) <= 2 * criterion + 1e-12)) continue;
    const double v = model->Objective(end);
    if (IsValidValue(v) && (!IsValidValue(value) || v <= value)) {
      out.rho = end;
      out.atBound = true;
    }
  }
  return out;
}

// Whether the usable entries have an excluded stretch between them.
bool HasInteriorGap(const Ar1Model& model) {
  // Unusable entries before the first usable one or after the last do not count: usable, unusable,
  // usable has a gap; unusable, usable, unusable has none.
  bool seen = false, gap = false;
  for (int32_t i = 0; i < model.Count(); ++i) {
    if (model.Usable(i)) {
      if (gap) return true;
      seen = true;
    } else if (seen) {
      gap = true;
    }
  }
  return false;
}

void Ar1Instruction() {
  ResultsBlock block;
  RegressionSpecification spec;
  spec.equation = ArgObject<EquationRecord>(kEqu);
  spec.entries = OptionInt(kEnt);
  spec.dependent = ArgSeries(1);
  ReadRegressionSpecification(&block, spec, 1);
  if (block.dependent == nullptr) RaiseError(403, "AR1", "dependent variable");
  const int32_t n = block.nreg;
  // The floor keeps a tiny or zero CVC from asking for more precision than the searches can
  // resolve.
  const double criterion = std::max(OptionReal(kCvc, 0.00001), 1e-8);
  const bool instruments = ArgSwitch(kIns);
  int32_t m = 0;
  const SeriesLagPair* instrument_pairs = CurrentInstruments(&m);
  if (instruments && m == 0) RaiseError(1408);
  RegressionRangeSpecification where = RangeFromSlots(false);
  where.sample = ArgCode(kSmp);
  if (instruments) {
    where.instruments = instrument_pairs;
    where.instrumentCount = m;
  }
  PrepareRegressionRange(&block, where);
  // A reference, so the entries dropped from it later are also gone from the block's range when
  // the statistics are computed.
  EntryRange& range = block.range;
  double fixed = MissingValue;
  if (OptionGiven(kRho)) {
    fixed = OptionReal(kRho, MissingValue);
    // The ends are excluded as well. A RHO that is given but missing leaves fixed missing, and rho
    // is then estimated.
    if (IsValidValue(fixed) && !(fixed > -1.0 && fixed < 1.0)) RaiseError(1422, fixed);
  }

  // The method, as the data allow it.
  int method = OptionInt(kMet);
  const bool is_panel = CurrentCalendar.structure == kCalendarPanel;
  int panel = kNoPanel;
  if (is_panel) {
    // Dropping the first entry of each individual later writes into the mask, so one must exist
    // even if no entry was excluded.
    if (!range.mask) RangeAllocMask(&range);
    // One rho per individual is estimated by the ratio C / B alone. A common rho instead uses the
    // grid search that minimises the same criterion as the iteration asked for.
    if (ArgSwitch(kHet)) {
      panel = kRhoPerIndividual;
      method = kCochraneOrcutt;
    } else {
      panel = kCommonRho;
      if (method == kCochraneOrcutt) method = kHildrethLu;
      if (method == kBeachMacKinnon) method = kLikelihoodSearch;
    }
  }
  RegressionWork work;
  if (instruments) {
    // With instruments there is no likelihood to maximise, so the likelihood methods and
    // Prais-Winsten give way to methods based on the instruments' criterion, which drop the first
    // entry.
    if (method == kBeachMacKinnon) method = kCochraneOrcutt;
    if (method == kLikelihoodSearch || method == kPraisWinsten) method = kHildrethLu;
    InitInstrumentCrossProducts(&work, n + 1, true);
    SetInstrumentWeightMatrix(&work, ArgObject<const ArrayDescriptor>(kWma), &range);
  }
  // Built after the range and the instrument work are complete, since the constructor reads its
  // rows through both.
  Ar1Model model(&block, instruments ? &work : nullptr);
  if (panel == kNoPanel && (method == kCochraneOrcutt || method == kBeachMacKinnon) && HasInteriorGap(model)) {
    ReportWarning(1418);
    method = method == kCochraneOrcutt ? kHildrethLu : kLikelihoodSearch;
  }

  // Rho.
  double rho = 0.0;
  // Has to be called again whenever method changes before a search, or the model would go on
  // minimising the former criterion.
  auto set_flags = [&] {
    model.likelihood = method == kBeachMacKinnon || method == kLikelihoodSearch;
    model.full = model.likelihood || method == kPraisWinsten;
  };
  set_flags();
  double low = 5e10, high = -5e10;
  int32_t rho_parameters = 1;
  GridOutcome grid;
  if (IsValidValue(fixed)) {
    rho = fixed;
    // The flags were set before this line, so a fixed rho still follows MET on whether the first
    // entry stays and which objective is reported. MET=PW with RHO=0.5 keeps the first entry.
    method = kFixedRho;
    rho_parameters = 0;
  } else if (panel == kRhoPerIndividual) {
    // The residuals at rho = 0 serve all individuals; each rho is one C / B step from them and is
    // not iterated.
    model.Transform(0.0, false);
    std::vector<double> top(static_cast<size_t>(model.Individuals()), 0.0), bottom(top);
    model.Walk([&](int32_t i, int32_t before) {
      if (before < 0 || i - before != 1) return;
      top[static_cast<size_t>(model.Individual(i))] += model.Residual(before) * model.Residual(i);
      bottom[static_cast<size_t>(model.Individual(i))] += model.Residual(before) * model.Residual(before);
    });
    for (int32_t k = 0; k < model.Individuals(); ++k) {
      const double d = bottom[static_cast<size_t>(k)];
      model.IndividualRho(k) = d != 0 ? top[static_cast<size_t>(k)] / d : 0.0;
      // An individual with no adjacent pairs, or with zero residuals, keeps rho 0 and stays out of
      // the printed extremes.
      if (d == 0) continue;
      low = std::min(low, model.IndividualRho(k));
      high = std::max(high, model.IndividualRho(k));
    }
    // From here on the model uses the individual rhos, so the final Objective call works although
    // rho itself is still 0.
    model.individual = true;
    rho_parameters = model.Individuals();
    if (auto* prh = ArgObject<SeriesRecord>(kPrh)) {
      EntryRange r = range;
      EntryValues out = SeriesPrepareOverwrite(prh, &r).As<double>();
      for (int32_t i = 0; i < model.Count(); ++i)
        if (double* p = out.At(model.Entry(i))) *p = model.IndividualRho(model.Individual(i));
    }
  } else if (method == kCochraneOrcutt || method == kBeachMacKinnon) {
    const RhoIteration outcome = IterateRho(&model, method, criterion, &rho);
    if (outcome == RhoIteration::kNoRoot) {
      ReportWarning(1423);
      method = kLikelihoodSearch;
      set_flags();
      grid = GridSearchRho(&model, criterion);
      rho = grid.rho;
    } else if (outcome == RhoIteration::kUnsettled) {
      // The grid search minimises the same sum of squares (or likelihood).
      ReportWarning(1427);
      method = method == kCochraneOrcutt ? kHildrethLu : kLikelihoodSearch;
      set_flags();
      grid = GridSearchRho(&model, criterion);
      rho = grid.rho;
    } else if (method == kBeachMacKinnon) {
      // The iteration climbs to the nearest peak of the likelihood, which
      // can have two; the grid's maximum is kept when it is another, higher
      // peak.
      const double iterated = model.Objective(rho);
      grid = GridSearchRho(&model, criterion);
      const double searched = model.Objective(grid.rho);
      // Both values are minus log likelihoods, so lower is better. When the iterated rho is kept,
      // the grid's atBound says nothing about it and is cleared.
      if (IsValidValue(searched) && (!IsValidValue(iterated) || searched < iterated) &&
          std::fabs(grid.rho - rho) > 10 * criterion)
        rho = grid.rho;
      else
        grid.atBound = false;
    }
  } else {
    grid = GridSearchRho(&model, criterion);
    rho = grid.rho;
  }
  if (grid.atBound) ReportWarning(1428, rho);

  // The final fit: the rho row of the covariance from the regression with
  // the derivative column, then the coefficients and their covariance.
  std::vector<double> rho_row(static_cast<size_t>(n) + 1, 0.0);
  if (panel != kRhoPerIndividual) {
    // Two calls in this order: the plain one leaves the residuals at the final rho, and the second
    // builds its derivative column from them. Row n of the wider inverse then belongs to rho.
    model.Transform(rho, false);
    model.Transform(rho, true);
    for (int32_t j = 0; j <= n; ++j) rho_row[static_cast<size_t>(j)] = model.Inverse()[PackedIndex(n, j)];
  }
  // Must follow the derivative call, which left the wider inverse and coefficients behind; this
  // refit restores the n-column versions copied below.
  const double objective = model.Objective(rho);
  for (int32_t i = 0; i < n; ++i) {
    block.coefficients[i] = model.Coefficients()[static_cast<size_t>(i)];
    for (int32_t j = 0; j <= i; ++j) block.covariance[PackedIndex(i, j)] = model.Inverse()[PackedIndex(i, j)];
  }
  // Rho takes the place after the n regressors, in the coefficients and as the last row of the
  // packed covariance.
  block.coefficients[n] = rho;
  // At the bound rho is where the search stopped, not an estimate with a
  // sampling distribution: its row goes, as for a fixed rho.
  if (grid.atBound) std::fill(rho_row.begin(), rho_row.end(), 0.0);
  for (int32_t j = 0; j <= n; ++j) block.covariance[PackedIndex(n, j)] = rho_row[static_cast<size_t>(j)];
  EntryValues transformed = AllocEntryValues(range.first, range.last);
  for (int32_t i = 0; i < model.Count(); ++i) transformed[model.Entry(i)] = model.Transformed(i);
  EntryValues dependent_data = block.dependentData;

  if (ArgSwitch(kUnr)) {
    // nreg counts rho while the regressors are unravelled so that its coefficient and row are
    // carried along, and is then set back.
    block.nreg = n + 1;
    UnravelEncodedRegressors(&block, 1);
    block.nreg -= 1;
    block.extraSlots = 1;
  }
  // Read again, because unravelling can change the number of regressors from n.
  const int32_t nreg = block.nreg;
  MakeRegressorLabels(block.regressors, nreg, block.labels);
  std::snprintf(BlockLabel(&block, nreg), kRegressorLabelSize, "RHO");
  block.kind = kRegKindCoefficients | kRegKindCovariance | kRegKindLinearIndex | kRegKindRegressors;
  block.statisticForm = kFormSmallSample;
  block.varianceConcentrated = 1;
  block.hasFitStatistics = instruments ? 0 : 1;
  block.hasCovariance = 1;
  block.dfCorrection = OptionInt(kDfc);
  // A fixed rho has no parameter to count: with 3 regressors nfree is 4, against 5 when one rho is
  // estimated.
  block.rankAdjustment = rho_parameters;
  block.nfree = nreg + rho_parameters + 1;
  block.logLikelihood = model.likelihood ? -objective : MissingValue;
  block.jKind = kJNone;
  const char* method_text = ArgObject<const char>(kTit);
  if (method_text == nullptr) method_text = instruments ? "Instrumental Variables" : MethodText(method);
  PrintMethodHeader(&block, ArgSwitch(kPri), "Regression with AR1", method_text);

  // The entries the statistics count: the dropped first entry of each
  // individual, or of the sample, goes.
  if (panel == kRhoPerIndividual || (panel == kCommonRho && method == kHildrethLu)) {
    // Walk relies on the model's own record of usable entries, so clearing the range's mask inside
    // it does not disturb the pass.
    model.Walk([&](int32_t i, int32_t before) {
      if (before < 0)
        if (uint8_t* p = range.mask.At(model.Entry(i))) *p = 0;
    });
  } else if (!model.full) {
    for (int32_t i = 0; i < model.Count(); ++i)
      if (model.Usable(i)) {
        // When the first usable entry is 3, the range now begins at 4.
        range.first = model.Entry(i) + 1;
        break;
      }
  }
  PrintRegressionStatistics(&block, transformed, dependent_data,
                            kStatDependent | kStatObservations | kStatSums | kStatFit | kStatDurbinWatson |
                                kStatLogLikelihood);
  if (grid.atBound) {
    block.coefficientFlags = static_cast<uint8_t*>(MemAllocTemp(nreg + 1, 1));
    std::fill(block.coefficientFlags, block.coefficientFlags + nreg + 1, uint8_t{0});
    block.coefficientFlags[nreg] = kCoefficientOnBoundary;
  }
  CoefficientTableRequest request;
  FillCoefficientTableRequest(&block, &request);
  // With individual rhos there is no single rho to show, so the table ends with the regressors and
  // the extremes are printed instead.
  if (panel != kRhoPerIndividual) {
    request.count = nreg + 1;
    request.trailingRows = 1;
  }
  PrintCoefficientTable(request);
  if (panel == kRhoPerIndividual && !block.noOutput)
    OutputPrintf("RHO estimates range from %10.7lf to %10.7lf\n\n", low, high);

  // The quasi-differenced equation: y = rho y{1} + b'x - rho b'x{1}.
  const double r = panel == kRhoPerIndividual ? 0.0 : rho;
  LinCombBegin();
  if (r != 0) LinCombAddTerm(block.dependent, 1, r);
  for (int32_t j = 0; j < nreg; ++j) {
    SeriesRecord* x = SeriesByNumber(block.regressors[j].series);
    LinCombAddTerm(x, block.regressors[j].lag, block.coefficients[j]);
    // With r = 0.5 and a coefficient of 2 on x, the equation gets 2 on x and -1 on x one lag
    // further back, next to 0.5 on the lagged dependent variable.
    if (r != 0) LinCombAddTerm(x, block.regressors[j].lag + 1, -r * block.coefficients[j]);
  }
  LinCombSetDependent(block.dependent, 0.0);
  auto* defined = ArgObject<EquationRecord>(kDef);
  EquationRecord* equation = LinCombBuildEquation(defined, true);

  PublishResultsBlock(&block, ArgSwitch(kVcv), kPublishSingleEquation);
  if (instruments) SetReservedValue("%UZWZU", model.Criterion());
  // The sign is turned back for a likelihood, so the variable holds the log likelihood itself;
  // otherwise it is the minimised criterion.
  SetReservedValue("%FUNCVAL", model.likelihood ? -objective : objective);
  SetReservedValue("%RHO", rho);
  SetReservedValue("%CONVERGED", grid.atBound ? 0 : 1);
  StoreResidualSeries(&block, ArgSeries(4), transformed, &range);
  // Only the nreg regression coefficients are stored here; rho is left to %RHO.
  StoreValuesAsSeries(ArgSeries(5), block.coefficients, nreg);
  EquationSetVariance(equation, block.seesq);
  if (defined != nullptr) {
    EquationStoreResiduals(equation, &transformed, &range);
    EquationToFormula(equation);
  }
  if (auto* formula = ArgObject<FormulaRecord>(kFrm)) {
    // Takes its terms from the equation, so the formula is the quasi-differenced one too.
    FormulaBuildLinear(formula, equation->count, equation->terms, EquationCoefficients(equation), nullptr, nullptr);
    formula->dependent = block.dependent;
    FormulaSetVariance(formula, block.seesq);
  }
  SaveLastRegressionIndex(equation);
}

}  // namespace

static void BuildAr1Options() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  g_options = {
      OptTyped("DFC", kTypeInteger),
      OptTyped("DEF", TemplateWord(kParamSetVariable, kTypeEquation)),
      OptChoice("MET", {"COR", "HIL", "MAX", "SEA", "PW"}, kHildrethLu),
      OptSwitch("PRI", 1),
      OptSwitch("VCV"),
      OptTyped("ENT", kTypeInteger),
      OptTyped("SMP", per_entry),
      OptTyped("EQU", TemplateWord(kParamValue, kTypeEquation)),
      OptTyped("FRM", TemplateWord(kParamSetVariable, tc::FrmlReal)),
      OptTyped("SPR", per_entry),
      OptSwitch("UNR"),
      OptSwitch("INS"),
      OptTyped("WMA", tc::SymmetricReal),
      OptTyped("CVC", kTypeReal),
      OptSwitch("HET"),
      OptTyped("RHO", kTypeReal),
      OptTyped("PRH", TemplateWord(kParamSeries, tc::SeriesReal)),
      OptTyped("TIT", kTypeString),
  };
}

void RegisterAr1Instruction() {
  RegisterInstruction(ins::AR1, kFitTemplate, &g_options, Ar1Instruction, BuildAr1Options);
}
