/*
 * Evaluates the linear index x'b of the last estimation entry by entry, shifts and scales it by
 * any bound given, and fills the requested series with it, its variance measures and the
 * distribution's quantities at it. PrjInstruction restores the stored results, settles range and
 * mask, then makes one pass that also accumulates the regressor means. PrjDistribution turns one
 * index value into five numbers, both in that pass and for the single evaluation at a given vector
 * or at the means. Results gather in buffers and reach their series after the pass, so a series
 * that is also a regressor is read before it changes.
 */
#include "estimation/limited/prj.h"

#include <cmath>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/program/instable.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/limited/models.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/laststore.h"
#include "numerics/linalg/dense.h"
#include "numerics/special/special.h"

namespace {

OptionList g_options;
// The values index g_options, so their order must be that of the list in BuildPrjOptions.
enum { kSca, kDen, kCdf, kMil, kDmi, kWei, kLow, kUpp, kTru, kTop, kStd, kSmp, kXvx, kDis, kXve, kAtm };

}  // namespace

// Writes five values, so out needs room for that many. The ratio in out[2] is f / F, density over
// distribution function, and out[4] is f / (F (1 - F)). At z = 0 the logistic case gives 0.25,
// 0.5, 0.5, -0.25 and 1.
void PrjDistribution(double z, int distribution, double* out) {
  switch (distribution) {
    case kDistLogit: {
      // The upper tail Q is computed from -z because 1 - F would lose its digits once F is near 1.
      // Since f = F Q, the ratio f / F reduces to Q.
      const double F = Logistic(z), Q = Logistic(-z);
      out[0] = F * Q;
      out[1] = F;
      out[2] = Q;
      out[3] = -F * Q;
      out[4] = 1;
      return;
    }
    case kDistExtreme: {
      // expm1 keeps F accurate where e is small and 1 - S would cancel. At z = 0, e is 1, S about
      // 0.368, F about 0.632 and r about 0.582.
      const double e = std::exp(z), S = std::exp(-e), F = -std::expm1(-e);
      const double r = e * S / F;
      out[0] = e * S;
      out[1] = F;
      out[2] = r;
      // The density's derivative is (1 - e) f, and the quotient rule for f / F then gives this
      // form in r alone.
      out[3] = (1 - e) * r - r * r;
      out[4] = e / F;
      return;
    }
    default: {
      double lambda = 0, slope = 0;
      NormalInverseMills(z, &lambda, &slope);
      out[0] = NormalDensity(z);
      out[1] = NormalCdf(z);
      out[2] = lambda;
      out[3] = slope;
      // lambda(z) / (1 - Phi(z)) = phi(z) / (Phi(z) (1 - Phi(z))); lambda(-z)
      // where Phi(z) rounds to 1.
      double upper = 0;
      NormalInverseMills(-z, &upper, nullptr);
      out[4] = out[1] == 1.0 ? upper : upper / out[1];
      return;
    }
  }
}

namespace {

void PrjInstruction() {
  if (!(LastRegression().kind & kRegKindLinearIndex)) RaiseError(1401);
  ResultsBlock block;
  RestoreLastRegression(&block);
  // An estimation that stored separate index terms is projected on those instead of its
  // regressors.
  const bool terms = block.indexTermCount > 0;
  const int32_t k = terms ? block.indexTermCount : block.nreg;
  if (k <= 0) RaiseError(1401);
  std::vector<SeriesLagPair> regressors(terms ? block.indexTerms : block.regressors,
                                        (terms ? block.indexTerms : block.regressors) + k);
  std::vector<double> b(terms ? block.indexCoefficients : block.coefficients,
                        (terms ? block.indexCoefficients : block.coefficients) + k);

  // The range: given ends, else the SMPL's, else the estimation's.
  EntryRange range;
  RangeInitUnset(&range);
  EntryRange smpl;
  GetSmplRange(&smpl);
  const bool smpl_set = IsSmplSet();
  // Each end is settled by itself, so a given start can go with an end taken from the SMPL.
  range.first = ArgGiven(2) ? Slot(2).value.i : (smpl_set && smpl.first != kRangeUnset ? smpl.first : block.range.first);
  range.last = ArgGiven(3) ? Slot(3).value.i : (smpl_set && smpl.last != kRangeUnset ? smpl.last : block.range.last);
  range.defaultsPending = false;
  if (range.last < range.first) RaiseError(511, range.first, range.last);
  BuildMaskFromExpression(&range, ArgCode(kSmp));
  MaskMissingForRegressors(&range, regressors.data(), k);
  const EntryValues upper = ArgCode(kUpp) ? EvaluateExpressionOverRange(&range, ArgCode(kUpp), 0) : EntryValues{};
  const EntryValues lower = ArgCode(kLow) ? EvaluateExpressionOverRange(&range, ArgCode(kLow), 0) : EntryValues{};
  const EntryValues trunc = ArgCode(kTru) ? EvaluateExpressionOverRange(&range, ArgCode(kTru), 0) : EntryValues{};
  RangeRequireEntries(&range);

  std::vector<EntryValues> data(static_cast<size_t>(k));
  GetRegressorDataPointers(regressors.data(), k, data.data());
  RowAccessor accessor;
  RowAccessorInitSeries(&accessor, k, data.data(), &range);

  const double sca = OptionReal(kSca, 0.0);
  // SCA enters as its reciprocal: 2 gives s = 0.5. An absent, missing or zero SCA leaves the index
  // unscaled.
  const double s = OptionGiven(kSca) && IsValidValue(sca) && sca != 0 ? 1 / sca : 1.0;
  const bool top = ArgSwitch(kTop);
  // In the small-sample form the covariance is stored without the residual variance, so x'Vx still
  // has to be multiplied by seesq.
  const double w = block.statisticForm == kFormSmallSample ? block.seesq : 1.0;
  const int distribution = OptionInt(kDis);

  // The series to fill, each over the range.
  SeriesRecord* outputs[] = {ArgSeries(1), ArgObject<SeriesRecord>(kDen), ArgObject<SeriesRecord>(kCdf),
                             ArgObject<SeriesRecord>(kMil), ArgObject<SeriesRecord>(kDmi),
                             ArgObject<SeriesRecord>(kWei), ArgObject<SeriesRecord>(kStd),
                             ArgObject<SeriesRecord>(kXvx)};
  // Positions matter: 0 is the index, 1 to 5 match dist[0] to dist[4], 6 is the standard error and
  // 7 is x'Vx.
  constexpr int kOutputs = 8;
  std::vector<EntryValues> values(kOutputs);
  for (int i = 0; i < kOutputs; ++i) {
    if (outputs[i] == nullptr) continue;
    values[static_cast<size_t>(i)] = AllocEntryValues(range.first, range.last);
    // The buffers start from the series' present values because the store at the end drops the
    // mask and writes the whole range; entries skipped in the pass thus keep what they had.
    for (int32_t t = range.first; t <= range.last; ++t) values[static_cast<size_t>(i)][t] = SeriesValueAt(outputs[i], t);
  }
  const bool any_distribution = outputs[1] || outputs[2] || outputs[3] || outputs[4] || outputs[5];
  const bool need_v = outputs[6] || outputs[7];
  const int32_t nv = block.nreg;
  std::vector<double> row(static_cast<size_t>(std::max(k, 1))), sum(static_cast<size_t>(std::max(k, 1)), 0.0);
  std::vector<double> V(static_cast<size_t>(PackedSize(k)));
  // V is k by k and the covariance nreg by nreg; the part they share is copied and the rest of V
  // stays 0.
  if (need_v)
    for (int32_t i = 0; i < k && i < nv; ++i)
      for (int32_t j = 0; j <= i; ++j) V[static_cast<size_t>(PackedIndex(i, j))] = block.covariance[PackedIndex(i, j)];
  int32_t count = 0;
  double dist[5];
  for (int32_t t = range.first; t <= range.last; ++t) {
    if (!RowAccessorFetch(&accessor, t, row.data())) continue;
    // A lower bound wins over an upper one, and that over a truncation point. With x'b = 3, an
    // upper bound of 5 and SCA=2, a is -5 and m is -0.5, so z = (3 - 5) * -0.5 = 1. TOP turns the
    // sign only when neither a lower nor an upper bound is given.
    double a = 0, m = top ? -s : s;
    if (lower) {
      a = -lower[t];
      m = s;
    } else if (upper) {
      a = -upper[t];
      m = -s;
    } else if (trunc) {
      a = -trunc[t];
    }
    const double z = (VecDot(row.data(), b.data(), k) + a) * m;
    if (outputs[0]) values[0][t] = z;
    if (need_v) {
      const double xvx = PackedQuadForm(V.data(), row.data(), k);
      if (outputs[6]) values[6][t] = std::sqrt(xvx * w + block.seesq);
      if (outputs[7]) values[7][t] = xvx;
    }
    if (any_distribution) {
      PrjDistribution(z, distribution, dist);
      for (int i = 0; i < 5; ++i)
        if (outputs[1 + i]) values[static_cast<size_t>(1 + i)][t] = dist[i];
    }
    for (int32_t i = 0; i < k; ++i) sum[static_cast<size_t>(i)] += row[static_cast<size_t>(i)];
    ++count;
  }
  for (int i = 0; i < kOutputs; ++i) {
    if (outputs[i] == nullptr) continue;
    EntryRange where = range;
    where.mask = EntryMask{};
    SeriesStoreRange(outputs[i], &where, values[static_cast<size_t>(i)]);
  }
  // With no entry used the means are 0 instead of 0 / 0.
  for (double& v : sum) v = count > 0 ? v / count : 0.0;
  SetReservedMatrix("%MEANV", k, 1, sum.data());

  const auto* xve = ArgObject<const ArrayDescriptor>(kXve);
  // A given vector takes precedence over the means. Bounds and TOP play no part at this point,
  // only the scale.
  if (xve != nullptr || ArgSwitch(kAtm)) {
    const double* point = xve != nullptr ? VectorValues(xve, k) : sum.data();
    const double z = VecDot(point, b.data(), k) * s;
    PrjDistribution(z, distribution, dist);
    SetReservedValue("%PRJFIT", z);
    SetReservedValue("%PRJDENSITY", dist[0]);
    SetReservedValue("%PRJCDF", dist[1]);
  }
}

}  // namespace

static void BuildPrjOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  const int32_t series = TemplateWord(kParamSeries, tc::SeriesReal);
  g_options = {
      OptTyped("SCA", kTypeReal), OptTyped("DEN", series), OptTyped("CDF", series),  OptTyped("MIL", series),
      OptTyped("DMI", series),    OptTyped("WEI", series), OptTyped("LOW", per_entry), OptTyped("UPP", per_entry),
      OptTyped("TRU", per_entry), OptSwitch("TOP"),        OptTyped("STD", series),  OptTyped("SMP", per_entry),
      OptTyped("XVX", series),    OptChoice("DIS", {"PRO", "LOG", "EXT"}, kDistProbit),
      OptTyped("XVE", tc::VectorReal), OptSwitch("ATM"),
  };
}

void RegisterPrjInstruction() {
  // The series is slot 1 and the range fills slots 2 and 3, the numbers PrjInstruction reads.
  static const uint16_t kTemplate[] = {TemplateWord(kParamSeries, tc::SeriesReal), TemplateWord(kParamRange, 0), 0};
  RegisterInstruction(ins::PRJ, kTemplate, &g_options, PrjInstruction, BuildPrjOptions);
}
