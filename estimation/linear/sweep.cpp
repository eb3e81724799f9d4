/*
 * Regresses several target variables on one common list of regressors, separately for each value
 * of a grouping expression, and averages the results over the groups. One range and mask serve
 * both lists. For each group a joint cross-product matrix, targets first, is swept on the
 * regressors, which yields residual products, coefficients and inverse together. The row accessor
 * selects the group through a shared GroupSkip, whose current value the loop must set before each
 * accumulation. The weighted sums then become the published coefficients, covariance and log
 * likelihood.
 */
#include "estimation/linear/sweep.h"

#include <cmath>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/base/dynarray.h"
#include "core/workspace/equations.h"
#include "core/base/errors.h"
#include "core/program/instable.h"
#include "core/program/progcodes.h"
#include "core/base/missing.h"
#include "core/lang/models.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/base/typecodes.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/stdoutput.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/regression/momentrows.h"
#include "numerics/regression/robustcov.h"
#include "numerics/regression/rows.h"
#include "numerics/regression/systems.h"

namespace {

constexpr double kOnePlusLogTwoPi = 2.8378770664093453;

OptionList g_options;
// Positions in the list made by BuildSweepOptions, so both must keep the same order. The choice
// values below count from 1, in the order of each option's keywords.
enum { kEnt, kEqu, kLas, kDep, kMod, kIns, kSmp, kSpr, kGro, kCoe, kCvo, kSer, kPrj, kVar, kAve };
enum { kResiduals = 1, kFitted = 2 };
enum { kHomogeneous = 1, kHeterogeneous = 2 };
enum { kByCount = 1, kSimple = 2, kPrecision = 3 };

// The accessor skips entries of other groups.
struct GroupSkip {
  // Points at the mask inside the instruction's range, so that range must stay alive while the
  // accessor is in use.
  const EntryMask* mask;
  EntryValues groups;
  double current;
  bool grouped;
};
// True means skip. The mask is tested first; without groups it alone decides. Writing the test as
// not-equal also skips an entry whose group value is NaN.
bool SkipOtherGroups(int32_t entry, const void* data) {
  const auto* g = static_cast<const GroupSkip*>(data);
  if (!RowAccessorMaskTest(entry, g->mask)) {
    if (!g->grouped) return false;
    return !(ViewValueAt(g->groups, entry) == g->current);
  }
  return true;
}

// log |S| of a packed matrix; the missing value when it is singular.
double LogDeterminant(const double* S, int32_t q) {
  // The factorization works in place, so a copy protects S, which the caller still needs.
  std::vector<double> copy(S, S + PackedSize(q));
  double log_det = 0.0;
  if (PackedCholeskyInvert(copy.data(), q, 0, &log_det, nullptr) < q) return MissingValue;
  return log_det;
}

void SweepInstruction() {
  VariableListSpecification list;
  list.last = ArgSwitch(kLas);
  list.model = ArgObject<ModelRecord>(kMod);
  list.equation = ArgObject<EquationRecord>(kEqu);
  list.entries = OptionInt(kEnt);
  list.dependents = ArgSwitch(kDep);
  const std::vector<SeriesLagPair> targets = ReadVariableList(list);
  std::vector<SeriesLagPair> regressors;
  if (ArgSwitch(kIns)) {
    VariableListSpecification instruments;
    instruments.instruments = true;
    regressors = ReadVariableList(instruments);
  } else {
    regressors = CardRegressorPairs();
  }
  // h is the number of coefficients in one group and z the order of the joint cross-product
  // matrix: 2 targets on 3 regressors give h = 6 and z = 5.
  const int32_t q = static_cast<int32_t>(targets.size()), p = static_cast<int32_t>(regressors.size());
  const int32_t h = q * p, z = q + p;

  EntryRange range;
  RangeInitUnset(&range);
  range.first = EntryParamOrUnset(Slot(1).value.i, ArgGiven(1));
  range.last = EntryParamOrUnset(Slot(2).value.i, ArgGiven(2));
  if (ArgGiven(1) && ArgGiven(2) && range.last < range.first) RaiseError(511, range.first, range.last);
  TrimRangeToRegressors(&range, targets.data(), q);
  MaskMissingForRegressors(&range, targets.data(), q);
  BuildMaskFromExpression(&range, ArgCode(kSmp));
  // The groups are evaluated before the regressors narrow the range further. The table of distinct
  // values is built later, over the final range, so it lists only values found there.
  const EntryValues groups = ArgCode(kGro) != nullptr ? EvaluateExpressionOverRange(&range, ArgCode(kGro), 1) : EntryValues{};
  TrimRangeToRegressors(&range, regressors.data(), p);
  MaskMissingForRegressors(&range, regressors.data(), p);
  range.spread = ArgCode(kSpr) != nullptr ? EvaluateExpressionOverRange(&range, ArgCode(kSpr), 3) : EntryValues{};
  RangeRequireEntries(&range);
  // SkipOtherGroups passes every entry through the mask test, so a mask is made even when nothing
  // is excluded.
  if (!range.mask) RangeAllocMask(&range);

  std::vector<SeriesLagPair> all(targets);
  all.insert(all.end(), regressors.begin(), regressors.end());
  std::vector<EntryValues> views(static_cast<size_t>(z) + 1);
  GetRegressorDataPointers(all.data(), z, views.data());
  GroupSkip skip{&range.mask, groups, 0.0, static_cast<bool>(groups)};
  RowAccessor accessor;
  RowAccessorInitSeries(&accessor, z, views.data(), &range);
  accessor.skip = SkipOtherGroups;
  accessor.skipData = &skip;

  std::vector<EntryValues> outputs;
  if (auto* ser = ArgObject<ArrayDescriptor>(kSer)) {
    DimensionArray(ser, q, 1, nullptr);
    for (int32_t i = 1; i <= q; ++i) {
      // Each series gets its own copy of the range, because the call takes a range it may write
      // to.
      EntryRange r = range;
      outputs.push_back(SeriesPrepareOverwrite(static_cast<SeriesRecord*>(GetVectorElement(ser, i)), &r).As<double>());
    }
  }
  std::vector<double> values;
  if (groups) {
    DynArray* table = BuildValueFrequencyTable(groups, &range);
    for (int32_t g = 0; g < DynArrayCount(table); ++g) values.push_back(DynArrayAt<ValueFrequency>(table, g)->value);
  } else {
    // Without groups there is one pass over the whole sample. The 0.0 is a filler that is not
    // compared, since grouped is false.
    values.push_back(0.0);
  }

  const int averaging = OptionInt(kAve);
  const bool heterogeneous = OptionInt(kVar) == kHeterogeneous;
  const bool fitted = OptionInt(kPrj) == kFitted;
  std::vector<double> packed(static_cast<size_t>(PackedSize(z)) + 1), M(static_cast<size_t>(z) * z + 1),
      row(static_cast<size_t>(z) + 1);
  std::vector<double> residual_sum(static_cast<size_t>(PackedSize(q)) + 1, 0.0), coefficient_sum(static_cast<size_t>(h) + 1, 0.0),
      covariance(static_cast<size_t>(PackedSize(h)) + 1, 0.0), regressor_sum(static_cast<size_t>(PackedSize(p)) + 1, 0.0);
  std::vector<double> S(static_cast<size_t>(PackedSize(q)) + 1), XX(static_cast<size_t>(PackedSize(p)) + 1),
      B(static_cast<size_t>(h) + 1), kron(static_cast<size_t>(PackedSize(h)) + 1);
  double H = 0.0, logl = 0.0;
  int32_t T = 0, free_parameters = 0, used_groups = 0;
  for (double value : values) {
    skip.current = value;
    const int32_t Tg = McovAccumulate(packed.data(), nullptr, &accessor, z, row.data(), &range, 0);
    // A group with no usable entries adds nothing to the sums, the group count or the parameter
    // count.
    if (Tg <= 0) continue;
    ++used_groups;
    PackedToFullSymmetric(packed.data(), M.data(), z);
    // Sweeping only the regressor pivots leaves the residual cross products in the target block,
    // the coefficients in the off-diagonal block and the inverse of X'X in the regressor block.
    for (int32_t k = q; k < z; ++k) SweepPivot(M.data(), z, k);
    auto at = [&](int32_t i, int32_t j) { return M[static_cast<size_t>(i) + static_cast<size_t>(j) * z]; };
    for (int32_t i = 0; i < q; ++i)
      for (int32_t j = 0; j <= i; ++j) S[PackedIndex(i, j)] = at(i, j);
    for (int32_t i = 0; i < p; ++i)
      for (int32_t j = 0; j <= i; ++j) XX[PackedIndex(i, j)] = at(q + i, q + j);
    // B(k, i): regressor k, target i, target outer in the coefficient vector.
    for (int32_t i = 0; i < q; ++i)
      for (int32_t k = 0; k < p; ++k) B[static_cast<size_t>(i) * p + k] = at(q + k, i);
    if (!outputs.empty()) {
      for (int64_t t = range.first; t <= range.last; ++t) {
        // The fetch applies the same skip test, so each pass fills only its own group's entries
        // and uses that group's coefficients for them.
        if (!RowAccessorFetch(&accessor, t, row.data())) continue;
        for (int32_t i = 0; i < q; ++i) {
          const double fit = VecDot(row.data() + q, B.data() + static_cast<size_t>(i) * p, p);
          if (double* o = outputs[static_cast<size_t>(i)].At(t)) *o = fitted ? fit : ViewValueAt(views[static_cast<size_t>(i)], t) - fit;
        }
      }
    }
    // K scales the residual products and Mg weights the coefficients. By count, Mg is Tg and H
    // becomes T; with simple averaging, Mg is 1 and H counts groups. Coefficients 1 and 2 from
    // groups of 10 and 30 entries average to 70/40 = 1.75 by count and to 1.5 simply.
    const double K = averaging == kSimple ? 1.0 / Tg : 1.0;
    const double Mg = Tg * K;
    VecAxpy(residual_sum.data(), S.data(), static_cast<int32_t>(PackedSize(q)), K);
    VecAxpy(coefficient_sum.data(), B.data(), h, Mg);
    if (heterogeneous) {
      KroneckerPacked(S.data(), XX.data(), kron.data(), q, p);
      // S is a sum, not a mean, so one factor 1/Tg turns it into the group's residual covariance;
      // Mg squared is the weight of its coefficients in the variance.
      VecAxpy(covariance.data(), kron.data(), static_cast<int32_t>(PackedSize(h)), Mg * Mg / Tg);
      // Uses log|S/Tg| = log|S| - q log Tg, which is why log Tg is taken off the constant instead
      // of scaling S first.
      logl += -Tg / 2.0 * LogDeterminant(S.data(), q) - (kOnePlusLogTwoPi - std::log(static_cast<double>(Tg))) * Tg * q / 2.0;
      free_parameters += q * (q + 1) / 2;
    } else {
      VecAxpy(regressor_sum.data(), XX.data(), static_cast<int32_t>(PackedSize(p)), Mg * Mg);
    }
    free_parameters += h;
    T += Tg;
    H += averaging == kSimple ? 1.0 : Tg;
  }

  // The averages.
  std::vector<double> sigma(residual_sum);
  if (H > 0) VecScale(sigma.data(), static_cast<int32_t>(PackedSize(q)), 1.0 / H);
  ResultsBlock block;
  block.nreg = h;
  AllocateResultsArrays(&block, 0);
  for (int32_t a = 0; a < h; ++a) block.coefficients[a] = H > 0 ? coefficient_sum[static_cast<size_t>(a)] / H : 0.0;
  // With a common residual covariance, sigma is known only after the loop, so the Kronecker
  // product is formed once, from the summed inverses.
  if (!heterogeneous) {
    KroneckerPacked(sigma.data(), regressor_sum.data(), covariance.data(), q, p);
    logl = -T / 2.0 * LogDeterminant(sigma.data(), q) - T / 2.0 * q * kOnePlusLogTwoPi;
    // The common covariance is counted once. With 2 targets, 3 regressors and 4 groups this gives
    // 4*6 + 3 = 27, against 4*(6 + 3) = 36 when each group has its own.
    free_parameters += q * (q + 1) / 2;
  }
  // The coefficients were divided by H, so their covariance is divided by its square. If no group
  // had entries, H is 0 and zeros are stored.
  for (int64_t a = 0; a < PackedSize(h); ++a) block.covariance[a] = H > 0 ? covariance[static_cast<size_t>(a)] / (H * H) : 0.0;
  if (auto* cvo = ArgObject<ArrayDescriptor>(kCvo)) SetArrayValues(cvo, sigma.data(), q, q);
  // The coefficient vector runs through the regressors of one target before the next, which is a p
  // x q matrix stored by columns.
  if (auto* coe = ArgObject<ArrayDescriptor>(kCoe)) SetArrayValues(coe, block.coefficients, p, q);
  SetReservedMatrix("%SIGMA", q, q, sigma.data());

  block.kind = 2;
  block.hasCovariance = 1;
  block.statisticForm = kFormAsymptotic;
  block.nobs = T;
  block.range = range;
  block.logLikelihood = logl;
  block.nfree = free_parameters;
  block.noOutput = 1;
  PublishResultsBlock(&block, false, kPublishArrays | kPublishStdErrors | kPublishSave);
  // Counts the coefficients estimated over all groups used, while the published vector holds only
  // the h averaged ones.
  SetReservedValue("%NREGSYSTEM", h * used_groups);
  SetReservedValue("%NREG", p);
  SetReservedValue("%NVAR", q);
  SetReservedValue("%LOGL", logl);
  SetNOBSVariable(T);
}

constexpr ParamTemplateWord kTemplate[] = {TemplateWord(kParamRange, 0), 0};

}  // namespace

// The choice defaults give residuals, a common covariance and averaging by count; dependent
// variables are included unless DEP is switched off.
static void BuildSweepOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  g_options = {
      OptTyped("ENT", kTypeInteger),
      OptTyped("EQU", TemplateWord(kParamValue, kTypeEquation)),
      OptSwitch("LAS"),
      OptSwitch("DEP", 1),
      OptTyped("MOD", TemplateWord(kParamValue, kTypeModel)),
      OptSwitch("INS"),
      OptTyped("SMP", per_entry),
      OptTyped("SPR", per_entry),
      OptTyped("GRO", per_entry),
      OptTyped("COE", TemplateWord(kParamSetVariable, tc::RectangularReal)),
      OptTyped("CVO", TemplateWord(kParamSetVariable, tc::SymmetricReal)),
      OptTyped("SER", TemplateWord(kParamSetVariable, tc::VectorOfSeries)),
      OptChoice("PRJ", {"RES", "FIT"}, kResiduals),
      OptChoice("VAR", {"HOM", "HET"}, kHomogeneous),
      OptChoice("AVE", {"COU", "SIM", "PRE"}, kByCount),
  };
}

void RegisterSweepInstruction() {
  RegisterInstruction(ins::SWE, kTemplate, &g_options, SweepInstruction, BuildSweepOptions);
}
