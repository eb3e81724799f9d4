/*
 * Computes the packed moment matrix of a list of series, and compares the log determinants of two
 * such matrices with a chi-squared statistic. Both handlers read their series cards first, then
 * build one range from those series and the options, and only then accumulate moments, because
 * trimming and masking need the full list. Results leave through reserved variables, a report or
 * printed lines, and for VCV an optional user array.
 */
#include "estimation/systems/vcv.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/program/progcodes.h"
#include "core/report/report.h"
#include "core/report/reportshow.h"
#include "core/workspace/arrays.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/stdoutput.h"
#include "instructions/shared/regressors.h"
#include "numerics/format/reportformat.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/regression/momentrows.h"
#include "numerics/special/distributions.h"

namespace {

// Both lists are filled by BuildVcvOptions; registration passes only their addresses.
OptionList g_vcv_options, g_ratio_options;
// Each enumerator is the index of an option in the list that BuildVcvOptions assigns, so the two
// orders must change together.
enum { kVcvSmp, kVcvSpr, kVcvPri, kVcvCen, kVcvMat, kVcvWin };
enum { kRatSmp, kRatSpr, kRatPri, kRatMco, kRatDeg, kRatTit };

// The range of parameters 1 and 2, trimmed to the series, with the sample,
// the entries missing in any series masked out and the spread attached.
EntryRange MomentRange(const std::vector<SeriesLagPair>& pairs, int smp, int spr) {
  EntryRange range;
  RangeInitUnset(&range);
  range.first = EntryParamOrUnset(Slot(1).value.i, ArgGiven(1));
  range.last = EntryParamOrUnset(Slot(2).value.i, ArgGiven(2));
  const int32_t n = static_cast<int32_t>(pairs.size());
  TrimRangeToRegressors(&range, pairs.data(), n);
  BuildMaskFromExpression(&range, ArgCode(smp));
  MaskMissingForRegressors(&range, pairs.data(), n);
  // Without SPR there is no code to evaluate and the spread stays as RangeInitUnset left it.
  if (const int64_t* code = ArgCode(spr)) range.spread = EvaluateExpressionOverRange(&range, code, 3);
  // This check comes last because the trim, SMP and missing values can each take entries away.
  RangeRequireEntries(&range);
  return range;
}

std::vector<SeriesLagPair> SeriesCard() {
  // Each call reads a card of its own, so RATIO calls this twice and the order of the calls
  // decides which list is the first.
  std::vector<SeriesLagPair> pairs = CardRegressorPairs();
  if (pairs.empty()) RaiseError(403, "VCV", "list of series");
  return pairs;
}

void VcvInstruction() {
  const std::vector<SeriesLagPair> pairs = SeriesCard();
  const int32_t n = static_cast<int32_t>(pairs.size());
  EntryRange range = MomentRange(pairs, kVcvSmp, kVcvSpr);
  const bool centre = ArgSwitch(kVcvCen);
  // Packed storage holds one triangle with its diagonal, n(n+1)/2 values, so 3 series need 6.
  double* matrix = TempZeroedDoubles(static_cast<int32_t>(PackedSize(n)));
  // CEN reaches the computation only through this pointer, which is null when the switch is off.
  // The same buffer later supplies %MEANV.
  double* means = centre ? TempZeroedDoubles(n) : nullptr;
  const int32_t N = ComputeRobustCovariance(matrix, pairs.data(), n, &range, means);

  // The copy has the packed length, which fits because the MAT option is declared as a symmetric
  // array.
  if (auto* out = ArgObject<ArrayDescriptor>(kVcvMat))
    VecCopy(matrix, static_cast<double*>(DimensionArray(out, n, n, nullptr)), static_cast<int32_t>(PackedSize(n)));

  const auto* window = ArgObject<const char>(kVcvWin);
  // A WIN title brings up the report even with PRI off. The heading row and the block layout are
  // used only when there is no window.
  if (ArgSwitch(kVcvPri) || window != nullptr) {
    std::vector<std::string> labels;
    for (const SeriesLagPair& p : pairs) labels.emplace_back(FormatRegressorLabel(p.series, p.lag, nullptr));
    ReportTable table;
    ReportInit(table);
    int flags = kSymmetricCorrelationsAbove;
    if (window == nullptr) {
      ReportSetText(table, CurrentRowCode, 0, ReportFlagSpan | ReportFlagLeft, kReportNoSpan,
                    "Covariance\\Correlation Matrix");
      flags |= kSymmetricBlocks;
    }
    ReportPutSymmetricMatrix(table, labels, matrix, n, std::nullopt, flags);
    ShowReport(table, window);
    ReportFree(table);
  }

  SetNOBSVariable(N);
  // SetSigmaAndLogDet gets its own copy, so matrix keeps the moments whatever that call does to
  // its argument.
  double* sigma = TempZeroedDoubles(static_cast<int32_t>(PackedSize(n)));
  VecCopy(matrix, sigma, static_cast<int32_t>(PackedSize(n)));
  SetSigmaAndLogDet(sigma, n);
  if (centre) SetReservedMatrix("%MEANV", n, 1, means);
  SetReservedValue("%NVAR", n);
}

// Log determinant of a moment matrix; missing, with warning 1406, when it
// is singular.
double MomentLogDet(double* matrix, int32_t n, const char* which) {
  double log_det = 0;
  // The return value is the rank reached, so anything below n means a singular matrix. The
  // inversion works in place, and the caller must not need the moments afterwards.
  if (PackedCholeskyInvert(matrix, n, 0, &log_det, nullptr) < n) {
    ReportWarning(1406, which, GetFirstZeroPivot(), "series");
    return MissingValue;
  }
  return log_det;
}

void RatioInstruction() {
  const std::vector<SeriesLagPair> first = SeriesCard();
  const std::vector<SeriesLagPair> second = SeriesCard();
  const int32_t n = static_cast<int32_t>(first.size());
  if (second.size() != first.size()) RaiseError(1211, n, static_cast<int32_t>(second.size()));
  std::vector<SeriesLagPair> both = first;
  both.insert(both.end(), second.begin(), second.end());
  // The range is built from both lists together, so an entry missing in either one drops out of
  // both matrices. That is why the N of the first computation also serves for the second.
  EntryRange range = MomentRange(both, kRatSmp, kRatSpr);

  const bool print = ArgSwitch(kRatPri);
  const int32_t packed = static_cast<int32_t>(PackedSize(n));
  double* m1 = TempZeroedDoubles(packed);
  double* m2 = TempZeroedDoubles(packed);
  const int32_t N = ComputeRobustCovariance(m1, first.data(), n, &range, nullptr);
  if (print && OptionGiven(kRatTit)) OutputPrintf("\n%s\n", ArgObject<const char>(kRatTit));
  const double d1 = MomentLogDet(m1, n, "VCV-1");
  ComputeRobustCovariance(m2, second.data(), n, &range, nullptr);
  const double d2 = MomentLogDet(m2, n, "VCV-2");

  const int32_t degrees = OptionInt(kRatDeg);
  const int32_t correction = OptionInt(kRatMco);
  if (degrees == 0) ReportWarning(210, "RATIO", "DEGREES");
  if (degrees < 0) ReportWarning(1502, "DEGREES", degrees, ">0");
  if (correction >= N) ReportWarning(1501, "MCORR", correction, 1, N - 1);
  double statistic = MissingValue, significance = MissingValue;
  // Zero degrees draw a warning but still give a statistic, with a missing significance. A
  // singular matrix, negative degrees or a correction of N or more leaves both values missing.
  if (IsValidValue(d1) && IsValidValue(d2) && degrees >= 0 && correction < N) {
    // With log determinants -4.0 and -4.25, N = 104 and a correction of 4, this is 0.25 * 100 =
    // 25. The absolute value makes the order of the two lists irrelevant.
    statistic = std::fabs(d1 - d2) * (N - correction);
    significance = degrees > 0 ? ChiSquaredSignificance(statistic, degrees) : MissingValue;
    if (print) {
      OutputPrintf("Log Determinants are %lf %lf\n", d1, d2);
      OutputPrintf("Chi-Squared(%ld)=%14.6lg with Significance Level %9.8lf\n", degrees, statistic, significance);
      OutputPrintf("\n");
    }
  }
  // Set even when no test was possible, so that missing values replace the results of an earlier
  // test.
  SetTestStatistic(statistic, significance);
  SetNOBSVariable(N);
  SetReservedValue("%NDFTEST", degrees);
  SetReservedValue("%NVAR", n);
}

}  // namespace

// Both instructions register this builder, so it fills both lists. It assigns rather than appends,
// and a second run leaves the same contents.
static void BuildVcvOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  g_vcv_options = {OptTyped("SMP", per_entry),
                   OptTyped("SPR", per_entry),
                   OptSwitch("PRI", 1),
                   OptSwitch("CEN"),
                   OptTyped("MAT", TemplateWord(kParamSetVariable, tc::SymmetricReal)),
                   OptTyped("WIN", kTypeString)};
  g_ratio_options = {OptTyped("SMP", per_entry), OptTyped("SPR", per_entry),    OptSwitch("PRI", 1),
                     OptTyped("MCO", kTypeInteger), OptTyped("DEG", kTypeInteger), OptTyped("TIT", kTypeString)};
}

void RegisterVcvInstructions() {
  static const ParamTemplateWord kTemplate[] = {TemplateWord(kParamRange, 0), 0};
  RegisterInstruction(ins::VCV, kTemplate, &g_vcv_options, VcvInstruction, BuildVcvOptions);
  RegisterInstruction(ins::RAT, kTemplate, &g_ratio_options, RatioInstruction, BuildVcvOptions);
}
