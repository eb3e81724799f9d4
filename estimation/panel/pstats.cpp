/*
 * Splits the variation of one series into individual, time and error parts, prints the tests asked
 * for and publishes variance components. PstatsInstruction takes the group means, decomposes the
 * series once by individual (A) and once by time (B), and derives from them the error mean square
 * that EFF calls for. That mean square is the denominator of each F line and the error variance
 * behind the components. The means must be taken before either decomposition. When both kinds of
 * test are requested, the equal variances test is the one left in the reserved variables.
 */
#include "estimation/panel/pstats.h"

#include <string>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/program/instable.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/panel/panelargs.h"
#include "estimation/panel/panelwork.h"
#include "estimation/results/handlerargs.h"
#include "instructions/series/seriessupport.h"
#include "numerics/format/pictures.h"
#include "numerics/special/distributions.h"

namespace {

OptionList g_options;
// Slot numbers of the options, in the same order as the list in BuildPstatsOptions.
enum { kOrg, kBlo, kSmp, kTes, kSpr, kEff, kAr1 };

struct FTest {
  double statistic = MissingValue, significance = MissingValue;
  int32_t degrees = 0;
};

// "NAME ss df ms F signif" against the error mean square.
FTest PrintFLine(const char* name, double ss, int32_t df, double errorMs, int32_t errorDf, bool print,
                 const std::string& picture) {
  // The F statistic is the mean square over the error mean square: a sum of 30 on 3 degrees
  // against an error of 2 gives 10 / 2 = 5.
  FTest test;
  test.degrees = df;
  const double ms = ss / df;
  test.statistic = ms / errorMs;
  test.significance = FTestSignificance(test.statistic, df, errorDf);
  if (print)
    OutputPrintf("%s%12t%Y %7ld %Y %12.4lf %10.7lf\n", name, picture, ss, df, picture, ms, test.statistic,
                 test.significance);
  return test;
}

void PstatsInstruction() {
  SeriesRecord* series = ArgSeries(1);
  if (series == nullptr) RaiseError(403, "PSTATS", "series");
  EntryRange range = PanelSeriesRange(series, ArgCode(kSmp));
  bool byIndividual = true;
  const int32_t L = PanelBlockLength("PSTATS", kBlo, ArgChoice(kOrg) == 2, &byIndividual);
  const int effects = OptionGiven(kEff) ? OptionInt(kEff) : kEffectsIndividual;
  const bool tests = ArgSwitch(kTes);
  PanelWork work;
  PanelWorkInit(&work, L, &range, byIndividual);
  const EntryValues x = seriesinstr::CopySeriesValues(series, range.first, range.last);
  PanelGroupMeans(x, &work, &range);
  PanelAnovaStats A, B;
  // The flag asks for blocks, and individuals are blocks only when byIndividual holds. Passing it
  // here and negated below keeps A by individual and B by time under either organisation.
  PanelAnovaDecomposition(x, byIndividual, work, &range, true, A);
  PanelAnovaDecomposition(x, !byIndividual, work, &range, true, B);
  const double totalSS = A[kAnovaWithinSS] + A[kAnovaBetweenSS];
  const int32_t totalDf = static_cast<int32_t>(A[kAnovaTotalDf]);
  // One picture for all the sums keeps the columns of the table aligned.
  const std::string picture = PickCommonNumberFormatV(
      15, {totalSS, A[kAnovaWithinSS], A[kAnovaBetweenSS], B[kAnovaWithinSS], B[kAnovaBetweenSS]});

  double errorSS = 0.0, errorDf = 0.0;
  switch (effects) {
    case kEffectsTime:
      errorSS = B[kAnovaWithinSS];
      errorDf = B[kAnovaWithinDf];
      break;
    case kEffectsBoth:
      if (PanelIsBalanced(work, &range)) {
        // In a balanced panel the two between sums do not overlap and can be taken off in turn.
        // With a total of 100, 40 between individuals and 15 between periods, the error is 60 - 15
        // = 45; for 5 individuals and 4 periods its degrees are 15 - 3 = 12.
        errorSS = A[kAnovaWithinSS] - B[kAnovaBetweenSS];
        errorDf = A[kAnovaWithinDf] - B[kAnovaBetweenDf];
      } else {
        // Unbalanced: the two-way within sum from the filter with both
        // effects fixed; every absorbed effect takes a degree of freedom.
        work.columnData = x;
        EffectsFilterAlloc(1, &work, kEffectsBoth);
        // Error variance 1 leaves the innovations unscaled, so the single cross product is the sum
        // of squares itself.
        EffectsFilterReset(&work, 1.0, MissingValue, MissingValue);
        EffectsFilterPass(&work, &range);
        errorSS = work.crossProducts[0];
        errorDf = A[kAnovaCount] - work.diffuseCount;
      }
      break;
    default:
      errorSS = A[kAnovaWithinSS];
      errorDf = A[kAnovaWithinDf];
      break;
  }
  const int32_t edf = static_cast<int32_t>(errorDf);
  // Without degrees of freedom the mean square is set to 0, so the check below ends the run
  // instead of a division by zero.
  const double errorMs = edf > 0 ? errorSS / edf : 0.0;
  if (!(errorMs > 0)) RaiseError(1407);

  if (tests) {
    OutputPrintf("\nAnalysis of Variance for Series %s\n", SeriesGetName(series));
    OutputPrintf("Source%12tSum of Squares  Degrees   Mean Square   F-Statistic  Signif Level\n");
  }
  FTest last;
  bool tested = false;
  if (tests) {
    const int32_t adf = static_cast<int32_t>(A[kAnovaBetweenDf]), bdf = static_cast<int32_t>(B[kAnovaBetweenDf]);
    switch (effects) {
      case kEffectsTime:
        last = PrintFLine("TIME", B[kAnovaBetweenSS], bdf, errorMs, edf, true, picture);
        break;
      case kEffectsBoth:
        // Each effect is tested given the other: what the time grouping leaves over, less the
        // error. In the balanced figures above that is 85 - 45 = 40, the plain between sum; in an
        // unbalanced panel the two differ.
        PrintFLine("INDIV", B[kAnovaWithinSS] - errorSS, adf, errorMs, edf, true, picture);
        PrintFLine("TIME", A[kAnovaWithinSS] - errorSS, bdf, errorMs, edf, true, picture);
        OutputPrintf("JOINT");
        // Only the joint test is kept for the reserved variables: 100 - 45 = 55 on 4 + 3 = 7
        // degrees in the same example.
        last = PrintFLine("", totalSS - errorSS, adf + bdf, errorMs, edf, true, picture);
        break;
      default:
        last = PrintFLine("INDIV", A[kAnovaBetweenSS], adf, errorMs, edf, true, picture);
        break;
    }
    tested = true;
    OutputPrintf("ERROR%12t%Y %7ld %Y\n", picture, errorSS, edf, picture, errorMs);
    OutputPrintf("TOTAL%12t%Y %7ld\n\n", picture, totalSS, totalDf);
  }

  double components[3] = {errorMs, 0.0, 0.0};
  PanelVarianceComponents(effects == kEffectsTime ? nullptr : A, effects == kEffectsIndividual ? nullptr : B,
                          components);
  SetReservedValue("%VRANDOM", errorMs);
  // With one grouping given, slot 1 holds its variance whichever it is, so under EFF=TIM slot 1
  // goes to %VTIME.
  SetReservedValue("%VINDIV", effects == kEffectsTime ? 0.0 : components[1]);
  SetReservedValue("%VTIME", effects == kEffectsTime   ? components[1]
                             : effects == kEffectsBoth ? components[2]
                                                       : 0.0);

  if (ArgSwitch(kSpr)) {
    double statistic = 0.0;
    int32_t degrees = 0;
    // The groups are individuals whatever EFF says. The variances returned are not used, only the
    // statistic and its degrees.
    PanelGroupVariances(x, byIndividual, work, &range, &statistic, &degrees);
    last.statistic = statistic;
    last.degrees = degrees;
    last.significance = ChiSquaredSignificance(statistic, degrees);
    tested = true;
    OutputPrintf("\nTest of Equal Variances for Series %s\n", SeriesGetName(series));
    OutputPrintf("Chi-Squared(%ld)=%14.6lg with Significance Level %9.8lf\n", degrees, statistic, last.significance);
    OutputPrintf("\n");
  }
  // Without a test the test results say so rather than keep an old one.
  SetReservedValue("%CDSTAT", tested ? last.statistic : MissingValue);
  SetReservedValue("%SIGNIF", tested ? last.significance : MissingValue);
  SetReservedValue("%NDFTEST", tested ? last.degrees : 0);  // an INTEGER has no NA
}

}  // namespace

static void BuildPstatsOptions() {
  // The order must match the slot enum, and the EFF choices must keep the order of PanelEffects.
  g_options = {
      OptChoice("ORG", {"IND", "TIM"}, 1),
      OptTyped("BLO", kTypeInteger),
      OptTyped("SMP", TemplateWord(kParamPerEntry, kTypeReal)),
      OptSwitch("TES"),
      OptSwitch("SPR"),
      OptChoice("EFF", {"IND", "TIM", "BOT"}, kEffectsIndividual),
      OptSwitch("AR1"),
  };
}

void RegisterPstatsInstruction() {
  static const uint16_t kTemplate[] = {TemplateWord(kParamSeries, tc::SeriesReal), TemplateWord(kParamRange, 0), 0};
  RegisterInstruction(ins::PST, kTemplate, &g_options, PstatsInstruction, BuildPstatsOptions);
}
