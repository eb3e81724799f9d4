/*
 * Estimates one panel regression from the instruction's options and publishes the result.
 * PregressInstruction settles the specification and range, then takes one of three routes:
 * EffectsFit runs the effects filter, SurFit iterates generalised least squares across the blocks,
 * and FitRows does least squares on differenced or averaged rows. Each route fills the residuals
 * in place and returns coefficients, covariance and rank, which the handler copies into the
 * ResultsBlock for printing and storing. PanelWork must be initialised before a route runs. The
 * effect series come last, because they read the estimates the final filter pass left there.
 */
#include "estimation/panel/pregress.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/program/instable.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/equations.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/linear/support.h"
#include "estimation/panel/panelargs.h"
#include "estimation/panel/panelwork.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/stdoutput.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/optim/optim.h"
#include "numerics/special/distributions.h"

namespace {

constexpr double kLogTwoPi = 1.8378770664093456;

OptionList g_options;
// Slot numbers of the options. They must stay in the order of the list in BuildPregressOptions,
// since an option is looked up by its position there.
enum {
  kEnt, kEqu, kLas, kPri, kVcv, kSmp, kDef, kFrm, kVra, kVin, kVti, kBlo, kEff, kOrg, kMet, kUnr, kDfc, kTit, kWin,
  kInd, kTim, kIte, kCvc,
};
// The values are the one-based positions of the MET choices, so FD, third in that list, is 3.
enum Method { kFixed = 1, kRandom = 2, kFirstDifference = 3, kSur = 4, kBetween = 5 };

// Turns a signed count or index into size_t. A negative argument becomes 0 rather than a huge
// size.
size_t Z(int64_t n) { return static_cast<size_t>(n > 0 ? n : 0); }

// The fit from packed cross products of k regressors and the dependent
// variable (k + 1 columns): the inverse of X'X (generalised, pivots judged
// against the reference when given), the coefficients and y'y - b'X'y.
struct CrossProductFit {
  std::vector<double> inverse, b;
  int32_t rank = 0;
  double ssr = 0.0;
};
// The packed triangle holds the regressors first, so with k = 2 elements 0 to 2 are X'X, 3 and 4
// are X'y and 5 is y'y. The dependent variable must therefore be the last column. With k = 0 the
// rank is 0 and the sum of squares is y'y itself.
CrossProductFit FitCrossProducts(const std::vector<double>& cp, int32_t k, const double* reference) {
  CrossProductFit fit;
  fit.inverse.assign(cp.begin(), cp.begin() + PackedSize(k));
  fit.rank = k > 0 ? PackedCholeskyInvert(fit.inverse.data(), k, 2, nullptr, reference) : 0;
  fit.b.assign(Z(k), 0.0);
  const double* Xy = cp.data() + PackedIndex(k, 0);
  PackedSymTimesVector(fit.inverse.data(), Xy, fit.b.data(), k);
  // The shortcut y'y - b'X'y holds because b solves the normal equations; no second run over the
  // data is needed.
  fit.ssr = cp[Z(PackedIndex(k, k))] - VecDot(fit.b.data(), Xy, k);
  return fit;
}

// Least squares on rows that the caller builds (k regressors, then the
// dependent variable) at the entries the range uses: residuals and the
// transformed dependent values go to the vectors.
CrossProductFit FitRows(int32_t k, const EntryRange& range, const std::function<void(int64_t, double*)>& fill,
                        EntryValues residuals, EntryValues dependent) {
  // The rows are not kept: fill runs once per used entry for the cross products and again for the
  // residuals, so it must give the same row both times.
  std::vector<double> cp(Z(PackedSize(k + 1)), 0.0), row(Z(k + 1));
  for (int64_t t = range.first; t <= range.last; ++t) {
    if (!RangeUsesEntry(&range, t)) continue;
    fill(t, row.data());
    PackedAddOuterProduct(cp.data(), row.data(), k + 1);
  }
  CrossProductFit fit = FitCrossProducts(cp, k, nullptr);
  for (int64_t t = range.first; t <= range.last; ++t) {
    if (!RangeUsesEntry(&range, t)) {
      residuals[t] = dependent[t] = MissingValue;
      continue;
    }
    fill(t, row.data());
    dependent[t] = row[Z(k)];
    residuals[t] = row[Z(k)] - VecDot(fit.b.data(), row.data(), k);
  }
  return fit;
}

// An empty view reads as 1, which lets a regressor without data act as the constant.
double ViewOrOne(const EntryValues& v, int64_t t) { return v ? ViewValueAt(v, t) : 1.0; }

// A given variance that fails its check: warning 1505, and the variances are
// estimated instead.
bool CheckGiven(const char* word, double value, bool positive) {
  if (positive ? value > 0 : value >= 0) return true;
  ReportWarning(1505, word, value, positive ? ">0" : ">=0");
  return false;
}

const char* MethodName(int method) {
  switch (method) {
    case kFirstDifference: return "First Difference";
    case kBetween: return "Between";
    case kSur: return "Cross Individual SUR";
    case kRandom: return "Random Effects";
    default: return "Fixed Effects";
  }
}

struct PanelFit {
  std::vector<double> covariance, b;
  // absorbed counts the effects swept out as fixed, extra the variance parameters; both enter the
  // count of free parameters, while only absorbed enters the rank adjustment.
  int32_t rank = 0, absorbed = 0, extra = 0;
  double logL = MissingValue;
  // Stays at 0 with 0 degrees unless a random effects fit estimated its own variances, since only
  // then is there a fixed effects fit to compare with.
  double hausman = 0.0;
  int32_t hausmanDf = 0;
  double s2 = MissingValue, vi = MissingValue, vt = MissingValue;
  std::vector<double> sigma;  // SUR: the residual covariance
  int32_t equations = 0;
};

// Fixed and random effects through the effects filter.
PanelFit EffectsFit(ResultsBlock* block, int method, PanelWork* work, int effects, EntryValues residuals) {
  // Fixed effects and random effects with accepted variances take one filter pass. Otherwise
  // random effects take two: pass 0 treats the effects as fixed and yields the variances, pass 1
  // uses them.
  const int32_t k = block->nreg;
  const EntryRange& range = block->range;
  PanelFit fit;
  // Raw X'X: the reference against which a within pivot counts as zero.
  std::vector<double> raw(Z(PackedSize(k)), 0.0), row(Z(k + 1));
  // Fixed individual effects wipe out a regressor that is constant within each individual. Its
  // within pivot is then rounding noise, say 1e-13, and only the raw sum of squares shows that
  // this is nothing.
  for (int64_t t = range.first; t <= range.last; ++t)
    if (RowAccessorFetch(&block->regressorAccessor, static_cast<int32_t>(t), row.data()))
      PackedAddOuterProduct(raw.data(), row.data(), k);
  // The dependent variable goes last, as FitCrossProducts and the sign rule of
  // EffectsFilterResiduals expect.
  std::vector<EntryValues> views(block->regressorData, block->regressorData + k);
  views.push_back(block->dependentData);
  RowAccessor accessor;
  RowAccessorInitSeries(&accessor, k + 1, views.data(), &range);
  work->rowAccessor = &accessor;
  // EFF speaks of individuals and periods whichever way the blocks run.
  const uint8_t type = effects == kEffectsBoth ? kEffectsBoth
                       : (effects == kEffectsIndividual) == work->byIndividual ? kEffectsIndividual
                                                                                 : kEffectsTime;
  // To the filter, "individual" means block. With EFF=TIM and blocks that are periods, the test
  // above reads false == false and picks kEffectsIndividual, because the time effects are then the
  // block effects.
  EffectsFilterAlloc(k + 1, work, type);

  // Missing effect variances make the effects diffuse, so these starting values turn pass 0 into
  // the fixed effects fit. With error variance 1 its cross products stay unscaled.
  double s2 = 1.0, vi = MissingValue, vt = MissingValue;
  bool given = false;
  // VIN and VTI count only together with VRA. One that is left out is taken as 0.
  if (method == kRandom && OptionGiven(kVra)) {
    const double vra = OptionReal(kVra, MissingValue);
    const double vin = OptionGiven(kVin) ? OptionReal(kVin, 0.0) : 0.0;
    const double vti = OptionGiven(kVti) ? OptionReal(kVti, 0.0) : 0.0;
    // Every check warns; any failure leaves the variances to be estimated.
    given = true;
    if (effects != kEffectsTime && !CheckGiven("VINDIV", vin, false)) given = false;
    if (effects != kEffectsIndividual && !CheckGiven("VTIME", vti, false)) given = false;
    if (!CheckGiven("VRANDOM", vra, true)) given = false;
    if (given) {
      s2 = vra;
      vi = vin;
      vt = vti;
    }
  } else if (method == kRandom) {
    fit.extra = effects == kEffectsBoth ? 2 : 1;
  }

  const int32_t n = RangeCountEntries(&range);
  std::vector<double> fixedInverse, fixedB;
  CrossProductFit pass_fit;
  for (int32_t pass = 0;; ++pass) {
    // The first effect variance belongs to blocks and the second to positions, so the two are
    // swapped when the blocks are periods.
    EffectsFilterReset(work, s2, work->byIndividual ? vi : vt, work->byIndividual ? vt : vi);
    EffectsFilterPass(work, &range);
    pass_fit = FitCrossProducts(work->crossProducts, k, raw.data());
    fit.absorbed = work->diffuseCount;
    if (method == kRandom && (pass > 0 || given)) break;
    // Kept from pass 0 for the Hausman statistic, since pass 1 replaces pass_fit.
    fixedInverse = pass_fit.inverse;
    fixedB = pass_fit.b;
    // Variance components from the raw residuals of the within fit.
    ComputeResiduals(residuals, block->dependentData, &block->regressorAccessor, pass_fit.b.data(), k, row.data(),
                     &range);
    // The decompositions below measure about these means, so the means must come from the same
    // residuals and be taken first.
    PanelGroupMeans(residuals, work, &range);
    PanelAnovaStats byInd, byTime;
    PanelAnovaDecomposition(residuals, work->byIndividual, *work, &range, true, byInd);
    PanelAnovaDecomposition(residuals, !work->byIndividual, *work, &range, true, byTime);
    // The total degrees are n - 1, hence the + 1. Ten individuals over five periods with
    // individual effects give 49 - 10 + 1 = 40, which is 50 observations less 10 effects.
    s2 = pass_fit.ssr / (byInd[kAnovaTotalDf] - work->diffuseCount + 1);
    double components[3] = {s2, 0.0, 0.0};
    PanelVarianceComponents(effects == kEffectsTime ? nullptr : byInd, effects == kEffectsIndividual ? nullptr : byTime,
                            components);
    // A single grouping always returns its variance in slot 1, so under EFF=TIM slot 1 is the time
    // variance, and the individual one is set to 0.
    vi = effects == kEffectsTime ? 0.0 : components[1];
    vt = effects == kEffectsTime ? components[1] : effects == kEffectsIndividual ? 0.0 : components[2];
    // Fixed effects need the components only for reporting, so a negative estimate is passed on
    // unchanged.
    if (method == kFixed) break;
    // A negative component estimate is no variance: the second pass takes 0.
    if (vi < 0) {
      ReportWarning(1505, "VINDIV", vi, ">=0");
      vi = 0.0;
    }
    if (vt < 0) {
      ReportWarning(1505, "VTIME", vt, ">=0");
      vt = 0.0;
    }
    // The second pass weights by this variance. A within fit without residual spread leaves
    // nothing to weight with, and the negated test also catches a NaN.
    if (!(s2 > 0)) RaiseError(1407);
  }
  if (method == kRandom) {
    // Random effects are not estimated as parameters, so they take no degrees of freedom.
    fit.absorbed = 0;
    // The innovations are already standardised, so the sum of squares enters without a further
    // division by s2.
    fit.logL = -0.5 * (n * kLogTwoPi + work->logDet + pass_fit.ssr);
  } else {
    fit.extra = 1;
  }
  fit.s2 = s2;
  fit.vi = vi;
  fit.vt = vt;
  fit.b = pass_fit.b;
  fit.covariance = pass_fit.inverse;
  fit.rank = pass_fit.rank;
  // Overwrites the raw residuals used for the components with ones net of the estimated effects.
  // It has to run while the row accessor is still set.
  EffectsFilterResiduals(*work, residuals, fit.b.data(), &range);
  work->rowAccessor = nullptr;  // the accessor and its views end here
  if (method == kRandom && !given) {
    std::vector<double> V(Z(PackedSize(k))), d(Z(k));
    // Pass 0 ran with error variance 1, so its inverse needs the factor s2; the pass 1 covariance
    // already contains it. With s2 = 0.25, a fixed inverse of 0.04 and a random variance of 0.006,
    // V is 0.004, and a coefficient gap of 0.1 gives 0.01 / 0.004 = 2.5.
    for (size_t i = 0; i < V.size(); ++i) V[i] = s2 * fixedInverse[i] - fit.covariance[i];
    for (size_t i = 0; i < d.size(); ++i) d[i] = fixedB[i] - fit.b[i];
    // The rank of the difference serves as the degrees of freedom, so directions without a usable
    // pivot are not counted.
    fit.hausmanDf = PackedCholeskyInvert(V.data(), k, 2, nullptr, nullptr);
    fit.hausman = PackedQuadForm(V.data(), d.data(), k);
  }
  return fit;
}

// One equation per individual with common coefficients, weighted by the
// inverse of the individuals' contemporaneous covariance.
PanelFit SurFit(ResultsBlock* block, const PanelWork& work, EntryValues residuals) {
  const int32_t k = block->nreg;
  EntryRange& range = block->range;
  // This narrows the block's own range, so the statistics and stored series of the caller also see
  // the balanced sample.
  PanelBalanceMask(work, &range);
  RangeRequireEntries(&range);
  const int32_t L = work.blockLength;
  const int32_t b0 = PanelBlockOf(work, range.first), b1 = PanelBlockOf(work, range.last);
  const int32_t neq = b1 - b0 + 1;
  std::vector<int32_t> periods;
  // After balancing every block uses the same positions, so the first block's list serves for all.
  for (int32_t q = 0; q < L; ++q)
    if (RangeUsesEntry(&range, int64_t(b0) * L + q + 1)) periods.push_back(q);
  const int32_t T = static_cast<int32_t>(periods.size());
  // Maps equation and period back to an entry. With L = 10, b0 = 2, j = 1 and position 3 the entry
  // is 3 * 10 + 3 + 1 = 34.
  auto entry = [&](int32_t j, int32_t t) { return int64_t(b0 + j) * L + periods[Z(t)] + 1; };
  // x (k) and y of every equation and period.
  std::vector<double> x(Z(int64_t(neq) * T * k)), y(Z(int64_t(neq) * T));
  for (int32_t j = 0; j < neq; ++j)
    for (int32_t t = 0; t < T; ++t) {
      const int64_t e = entry(j, t);
      const size_t at = Z(int64_t(j) * T + t);
      for (int32_t c = 0; c < k; ++c) x[at * Z(k) + Z(c)] = ViewOrOne(block->regressorData[c], e);
      y[at] = ViewValueAt(block->dependentData, e);
    }
  auto X = [&](int32_t j, int32_t t) { return x.data() + Z(int64_t(j) * T + t) * Z(k); };
  PanelFit fit;
  fit.equations = neq;
  fit.sigma.assign(Z(PackedSize(neq)), 0.0);
  // An identity covariance makes pass 0 pooled least squares, whose residuals give the first real
  // covariance.
  for (int32_t i = 0; i < neq; ++i) fit.sigma[Z(PackedIndex(i, i))] = 1.0;
  fit.b.assign(Z(k), 0.0);
  std::vector<double> previous(Z(k)), change(Z(k)), u(Z(int64_t(neq) * T));
  // Pass 0 comes on top of ITE, so ITE=1 means least squares followed by one weighted fit. Values
  // below 1 are raised to 1.
  const int32_t last_pass = std::max(OptionInt(kIte), 1);
  double criterion = 0.00001;
  if (OptionGiven(kCvc)) {
    const double cvc = OptionReal(kCvc, MissingValue);
    if (IsValidValue(cvc)) criterion = cvc;
  }
  std::vector<double> W, z(Z(int64_t(neq) * k)), w(Z(neq));
  for (int32_t pass = 0; pass <= last_pass; ++pass) {
    W = fit.sigma;
    // Full rank is required here. With fewer periods than individuals the residual covariance
    // cannot have it: three periods and five individuals give rank 3 at most.
    if (PackedCholeskyInvert(W.data(), neq, 2, nullptr, nullptr) < neq) RaiseError(1412, GetFirstZeroPivot());
    std::vector<double> P(Z(PackedSize(k)), 0.0), r(Z(k), 0.0);
    for (int32_t t = 0; t < T; ++t) {
      std::fill(z.begin(), z.end(), 0.0);
      std::fill(w.begin(), w.end(), 0.0);
      for (int32_t i = 0; i < neq; ++i)
        for (int32_t l = 0; l < neq; ++l) {
          // Only the lower triangle is stored, so the larger index has to come first.
          const double Wil = W[Z(PackedIndex(std::max(i, l), std::min(i, l)))];
          VecAxpy(z.data() + Z(int64_t(i) * k), X(l, t), k, Wil);
          w[Z(i)] += Wil * y[Z(int64_t(l) * T + t)];
        }
      for (int32_t i = 0; i < neq; ++i) {
        const double* xi = X(i, t);
        const double* zi = z.data() + Z(int64_t(i) * k);
        for (int32_t a = 0; a < k; ++a) {
          // One individual's product of xi and zi is not symmetric, but the sum over individuals
          // is, so the lower triangle is enough.
          for (int32_t c = 0; c <= a; ++c) P[Z(PackedIndex(a, c))] += xi[a] * zi[c];
          r[Z(a)] += xi[a] * w[Z(i)];
        }
      }
    }
    // Unlike the other methods, SUR drops no regressor: collinear ones stop the run, which is why
    // the rank is simply k at the end.
    if (PackedCholeskyInvert(P.data(), k, 2, nullptr, nullptr) < k) RaiseError(1413, GetFirstZeroPivot());
    fit.covariance = P;
    PackedSymTimesVector(P.data(), r.data(), fit.b.data(), k);
    // Rebuilt from the residuals of the new coefficients. On return sigma belongs to fit.b, while
    // the covariance rests on the sigma of the pass before.
    std::fill(fit.sigma.begin(), fit.sigma.end(), 0.0);
    for (int32_t t = 0; t < T; ++t) {
      for (int32_t j = 0; j < neq; ++j)
        u[Z(j)] = y[Z(int64_t(j) * T + t)] - VecDot(X(j, t), fit.b.data(), k);
      PackedAddOuterProduct(fit.sigma.data(), u.data(), neq);
      for (int32_t j = 0; j < neq; ++j) residuals[entry(j, t)] = u[Z(j)];
    }
    // Divides by the periods alone, with no correction for the coefficients, as maximum likelihood
    // does.
    for (double& s : fit.sigma) s /= T;
    // Pass 1 is compared with nothing, because pass 0 was unweighted. The first test sets pass 2
    // against pass 1, so it needs ITE of at least 2.
    if (pass > 1) {
      for (int32_t i = 0; i < k; ++i) change[Z(i)] = fit.b[Z(i)] - previous[Z(i)];
      const double largest = MaxRelativeChange(previous.data(), change.data(), k);
      if (IsValidValue(largest) && largest < criterion) break;
    }
    previous = fit.b;
  }
  for (int64_t t = range.first; t <= range.last; ++t)
    if (!RangeUsesEntry(&range, t)) residuals[t] = MissingValue;
  fit.rank = k;
  // The distinct elements of the covariance: 6 for three individuals.
  fit.extra = neq * (neq + 1) / 2;
  // The likelihood routine gets a writable pointer, so it works on a copy; the caller still
  // publishes fit.sigma.
  std::vector<double> S = fit.sigma;
  fit.logL = MvNormalConcentratedLogLik(S.data(), neq, T);
  return fit;
}

void PregressInstruction() {
  ResultsBlock block;
  const RegressionSpecification spec = SpecificationFromOptions(-1, kEqu, kEnt);  // LAS has no effect here
  RegressionRangeSpecification where = RangeFromSlots(false);
  where.sample = ArgCode(kSmp);
  ReadLinearFit(&block, "PREGRESS", "dependent variable", spec, where, 1);
  const int method = OptionGiven(kMet) ? OptionInt(kMet) : kFixed;
  const int effects = OptionGiven(kEff) ? OptionInt(kEff) : kEffectsIndividual;
  const int32_t k = block.nreg;
  EntryRange& range = block.range;
  if (method == kFirstDifference) {
    // Each variable must exist one entry back, inside the same individual.
    std::vector<SeriesLagPair> back(block.regressors, block.regressors + k);
    back.push_back(SeriesLagPair{SeriesGetNumber(block.dependent), 0});
    // A difference at t also reads t - 1, so the current value, lag 0, is checked at lag 1 and a
    // regressor at lag 2 is checked at lag 3.
    for (SeriesLagPair& p : back) p.lag += 1;
    MaskMissingForRegressors(&range, back.data(), static_cast<int32_t>(back.size()));
    RangeRequireEntries(&range);
  }
  bool byIndividual = true;
  const int32_t L = PanelBlockLength("PREGRESS", kBlo, ArgChoice(kOrg) == 2, &byIndividual);
  PanelWork work;
  PanelWorkInit(&work, L, &range, byIndividual);
  EntryValues residuals = AllocEntryValues(range.first, range.last);
  EntryValues dependent = block.dependentData;

  PanelFit fit;
  switch (method) {
    case kFirstDifference:
    case kBetween: {
      // FitRows writes the transformed dependent variable here. Without storage of its own it
      // would write over block.dependentData.
      dependent = AllocEntryValues(range.first, range.last);
      std::vector<EntryValues> columns(block.regressorData, block.regressorData + k);
      columns.push_back(block.dependentData);
      std::vector<double> means;
      if (method == kBetween) {
        // Block means of every column over the entries used; one row per
        // block, at its first used entry.
        means.assign(Z(int64_t(work.blockCount) * (k + 1)), 0.0);
        std::vector<double> counts(Z(work.blockCount), 0.0);
        for (int64_t t = range.first; t <= range.last; ++t) {
          if (!RangeUsesEntry(&range, t)) continue;
          const size_t b = Z(PanelBlockOf(work, t));
          counts[b] += 1.0;
          for (int32_t c = 0; c <= k; ++c) {
            const double v = c < k ? ViewOrOne(block.regressorData[c], t) : ViewValueAt(block.dependentData, t);
            // Running mean, so no separate sum is kept: the values 2, 4 and 9 take m through 2, 3
            // and 5.
            double& m = means[b * Z(k + 1) + Z(c)];
            m += (v - m) / counts[b];
          }
        }
        // Must follow the averaging, which needs all used entries. From here each block counts as
        // one observation, however many entries it had, and a block without used entries drops
        // out.
        range.mask = PanelFirstEntryMask(&range, L);
      }
      auto fill = [&](int64_t t, double* row) {
        if (method == kBetween) {
          const double* m = means.data() + Z(PanelBlockOf(work, t)) * Z(k + 1);
          std::copy(m, m + k + 1, row);
          return;
        }
        for (int32_t c = 0; c <= k; ++c) row[c] = SeriesDifferenceElement(static_cast<int32_t>(t), c, columns.data(), nullptr);
      };
      const CrossProductFit ls = FitRows(k, range, fill, residuals, dependent);
      fit.b = ls.b;
      fit.covariance = ls.inverse;
      fit.rank = ls.rank;
      fit.extra = 1;
      break;
    }
    case kSur:
      fit = SurFit(&block, work, residuals);
      break;
    default:
      fit = EffectsFit(&block, method, &work, effects, residuals);
      break;
  }

  for (int32_t i = 0; i < k; ++i) block.coefficients[i] = fit.b[Z(i)];
  std::copy(fit.covariance.begin(), fit.covariance.end(), block.covariance);
  block.rank = fit.rank;
  // Unravelled regressors are other coefficients: the marks are for the fitted ones.
  if (ArgSwitch(kUnr)) UnravelEncodedRegressors(&block, 0);
  else MarkDroppedCoefficients(&block, block.rank, kCoefficientAbsorbed);
  MakeRegressorLabels(block.regressors, block.nreg, block.labels);
  block.kind = kRegKindCoefficients | kRegKindCovariance | kRegKindLinearIndex | kRegKindRegressors |
               kRegKindSingleEquation | kRegKindLeastSquares;
  // These two weight by the variances inside the fit, so their covariance is already in final
  // scale; the other methods hand over a bare inverse of X'X.
  const bool asymptotic = method == kRandom || method == kSur;
  block.statisticForm = asymptotic ? kFormAsymptotic : kFormSmallSample;
  block.varianceConcentrated = 1;
  block.hasCovariance = 1;
  block.hasFitStatistics = asymptotic ? 0 : 1;
  block.dfCorrection = OptionInt(kDfc);
  // With 20 absorbed effects and 3 regressors, one of them dropped, the adjustment is 20 + 2 - 3 =
  // 19. The free parameters are then 20 + 2 + 1 = 23, the last one being the error variance.
  block.rankAdjustment = fit.absorbed + fit.rank - k;
  block.nfree = fit.absorbed + fit.rank + fit.extra;
  block.logLikelihood = fit.logL;
  block.jKind = kJNone;
  const char* title = ArgObject<const char>(kTit);
  PrintMethodHeader(&block, ArgSwitch(kPri), "Panel Regression", title != nullptr ? title : MethodName(method));
  if (method == kSur)
    PrintRegressionStatistics(&block, residuals, dependent, kStatDependent | kStatObservations | kStatLogLikelihood);
  else
    PrintRegressionStatistics(&block, residuals, dependent,
                              kStatDependent | kStatSums | kStatObservations | kStatFit | kStatLogLikelihood);
  PrintHausmanTest(&block, fit.hausman, fit.hausmanDf);
  PrintTableAndPublish(&block, ArgSwitch(kVcv));
  StoreFitOutputs(&block, residuals, FitOutputsFromOptions(kDef, kFrm, spec.equation, 4, 5));
  if (method == kSur) SetSigmaAndLogDet(fit.sigma.data(), fit.equations);
  if (method == kFixed || method == kRandom) {
    SetReservedValue("%VRANDOM", fit.s2);
    SetReservedValue("%VTIME", fit.vt);
    SetReservedValue("%VINDIV", fit.vi);
    // Effect series: every entry of the range, used or not, gets its
    // individual's (or period's) estimate.
    auto store = [&](SeriesRecord* series, bool individual) {
      if (series == nullptr) return;
      // An effect the model does not contain leaves its series untouched.
      if ((individual && effects == kEffectsTime) || (!individual && effects == kEffectsIndividual)) return;
      EntryRange r = range;
      const EntryValues out = SeriesPrepareOverwrite(series, &r).As<double>();
      const bool blocks = individual == byIndividual;
      for (int64_t t = range.first; t <= range.last; ++t) {
        int32_t effect = blocks ? PanelBlockOf(work, t) : PanelPositionOf(work, t);
        // With both effects the positions are numbered after the blocks: given 20 blocks, position
        // 3 is effect 23. With position effects alone the numbering starts at 0.
        if (!blocks && work.effectType == kEffectsBoth) effect += work.blockCount;
        out[t] = EffectsFilterEffect(work, effect, fit.b.data());
      }
    };
    store(ArgObject<SeriesRecord>(kInd), true);
    store(ArgObject<SeriesRecord>(kTim), false);
  }
}

}  // namespace

static void BuildPregressOptions() {
  const int32_t series_out = TemplateWord(kParamSeries, tc::SeriesReal);
  // The order must match the slot enum. The EFF choices must also keep the order of PanelEffects,
  // and those of MET the order of Method, because the handler compares their numbers directly.
  g_options = {
      OptTyped("ENT", kTypeInteger),
      OptTyped("EQU", TemplateWord(kParamValue, kTypeEquation)),
      OptSwitch("LAS"),
      OptSwitch("PRI", 1),
      OptSwitch("VCV"),
      OptTyped("SMP", TemplateWord(kParamPerEntry, kTypeReal)),
      OptTyped("DEF", TemplateWord(kParamSetVariable, kTypeEquation)),
      OptTyped("FRM", TemplateWord(kParamSetVariable, tc::FrmlReal)),
      OptTyped("VRA", kTypeReal),
      OptTyped("VIN", kTypeReal),
      OptTyped("VTI", kTypeReal),
      OptTyped("BLO", kTypeInteger),
      OptChoice("EFF", {"IND", "TIM", "BOT"}, kEffectsIndividual),
      OptChoice("ORG", {"IND", "TIM"}, 1),
      OptChoice("MET", {"FIX", "RAN", "FD", "SUR", "BET"}, kFixed),
      OptSwitch("UNR"),
      OptTyped("DFC", kTypeInteger),
      OptTyped("TIT", kTypeString),
      OptTyped("WIN", kTypeString),
      OptTyped("IND", series_out),
      OptTyped("TIM", series_out),
      OptTyped("ITE", kTypeInteger, 1),
      OptTyped("CVC", kTypeReal),
  };
}

void RegisterPregressInstruction() {
  RegisterInstruction(ins::PRE, kFitTemplate, &g_options, PregressInstruction, BuildPregressOptions);
}
