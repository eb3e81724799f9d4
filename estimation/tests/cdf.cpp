/*
 * Turns a test statistic into a significance level, either for a distribution named by the user or
 * for a Wald quadratic form from the last regression. The instruction handler matches the keyword,
 * reads the degrees of freedom that distribution needs and calls the matching tail function. The
 * Wald path first brings the quadratic form to the scale of the regression's covariance, then
 * picks the F or chi-squared form. Both paths store the statistic and significance through
 * SetTestStatistic.
 */
#include "estimation/tests/cdf.h"

#include <cctype>
#include <cmath>
#include <string>

#include "core/base/errors.h"
#include "core/program/instable.h"
#include "core/base/missing.h"
#include "core/program/options.h"
#include "core/base/output.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/reserved.h"
#include "core/base/typecodes.h"
#include "estimation/results/laststore.h"
#include "estimation/results/stdoutput.h"
#include "numerics/special/distributions.h"
#include "numerics/special/special.h"

namespace {

OptionList g_options;
// These index g_options and must follow the order in BuildCdfOptions.
enum { kPri = 0, kTit };
enum Distribution { kUnknown = 0, kF, kT, kChiSquared, kNormal };

// Only the first three letters count, in either case: "ftest" becomes FTE and gives kF. A shorter
// word matches nothing.
Distribution MatchKeyword(const char* word) {
  std::string key;
  for (int i = 0; i < 3 && word[i] != 0; ++i) key += static_cast<char>(std::toupper(static_cast<unsigned char>(word[i])));
  if (key == "FTE") return kF;
  if (key == "TTE") return kT;
  if (key == "CHI") return kChiSquared;
  if (key == "NOR") return kNormal;
  return kUnknown;
}

// A slot of type 0 counts as omitted, so a parameter skipped in the middle is caught as well as
// one left off the end.
bool Given(int n) { return ParameterCount() >= n && Slot(n).type != 0; }

// A degrees-of-freedom parameter; error 403 when it is omitted.
int32_t Degrees(int n, const char* usage, const char* what) {
  if (!Given(n)) RaiseError(403, usage, what);
  const ParameterSlot& s = Slot(n);
  // A real value is cut toward zero, so 4.9 gives 4 degrees.
  return (s.type & 0xFFF) == kTypeReal ? static_cast<int32_t>(s.value.d) : s.value.i;
}

void CdfInstruction() {
  if (!Given(1) || !Given(2)) RaiseError(403, "CDF", "distribution and statistic");
  const char* word = static_cast<const char*>(Slot(1).value.p);
  // An absent word becomes empty text, which matches no keyword and ends in error 404 below.
  if (word == nullptr) word = "";
  const Distribution kind = MatchKeyword(word);
  if (kind == kUnknown) RaiseError(404, word, "FTEST,TTEST,CHISQR,NORMAL");
  const ParameterSlot& s = Slot(2);
  double x = (s.type & 0xFFF) == kTypeInteger ? static_cast<double>(s.value.i) : s.value.d;
  // A missing statistic is tested as zero, and zero is also what gets stored; under NORMAL its
  // significance is 1.
  if (!IsValidValue(x)) x = 0.0;
  const bool print = OptionInt(kPri) != 0;
  const char* title = OptionGiven(kTit) ? static_cast<const char*>(OptionPointer(kTit)) : nullptr;
  if (print && title != nullptr) OutputPrintf("\n%s\n", title);
  double signif = 0.0;
  switch (kind) {
    case kF: {
      if (!Given(3) || !Given(4)) RaiseError(403, "CDF FTEST", "degree1 and degree2");
      const int32_t d1 = Degrees(3, "CDF FTEST", "degree1 and degree2");
      const int32_t d2 = Degrees(4, "CDF FTEST", "degree1 and degree2");
      signif = FTestSignificance(x, d1, d2);
      if (print) OutputPrintf("F(%ld,%ld)=%13.5lg with Significance Level %9.8lf\n", d1, d2, x, signif);
      SetReservedValue("%NDFTEST", d1);
      break;
    }
    case kT:
    case kChiSquared: {
      // The t and chi-squared cases share one path because each takes a single degrees parameter.
      const bool t = kind == kT;
      const int32_t d = Degrees(3, t ? "CDF TTEST" : "CDF CHISQR", "degree1");
      signif = t ? TTestSignificance(x, d) : ChiSquaredSignificance(x, d);
      if (print)
        OutputPrintf(t ? "t(%ld)=%11.6lg with Significance Level %9.8lf\n"
                       : "Chi-Squared(%ld)=%14.6lg with Significance Level %9.8lf\n",
                     d, x, signif);
      SetReservedValue("%NDFTEST", d);
      break;
    }
    // Only NORMAL gets here, since an unknown keyword has already raised an error. It has no
    // degrees of freedom and leaves %NDFTEST as it was.
    default: {
      double cdf = 0, tail = 0;
      NormalCdfAndTail(std::fabs(x), &cdf, &tail);
      // Two-sided: x = -1.96 has an upper tail of about 0.025 at 1.96, giving 0.05.
      signif = 2.0 * tail;
      if (print) OutputPrintf("Normal Statistic = %11.6lg with Significance Level %9.8lf\n", x, signif);
      break;
    }
  }
  SetTestStatistic(x, signif);
}

constexpr ParamTemplateWord kTemplate[] = {TemplateWord(kParamWord, kTypeString), TemplateWord(kParamValue, kTypeReal),
                                           TemplateWord(kParamValue, kTypeInteger),
                                           TemplateWord(kParamValue, kTypeInteger), 0};

}  // namespace

bool SmallSampleTest(int form, bool scale) {
  // FORM=F wins over SCALE and over the regression's own form, while FORM=CHI makes both
  // conditions fail.
  return form == 1 || (form == 0 && scale && LastRegression().statisticForm == kFormSmallSample);
}

double StoredCovarianceScale() {
  // SUMMARIZE multiplies a variance by this factor. PrintTestStatistics divides by the same seesq
  // instead, because its quadratic form contains the inverse of the covariance.
  const ResultsBlock& last = LastRegression();
  return last.statisticForm == kFormSmallSample ? last.seesq : 1.0;
}

void PrintTestStatistics(const WaldTestResult& test) {
  const ResultsBlock& last = LastRegression();
  const bool small = SmallSampleTest(test.form, test.scale);
  if (test.print && test.title != nullptr) OutputPrintf("\n%s\n", test.title);
  // The test goes on after this warning, with the rank rather than the number of restrictions as
  // its degrees of freedom.
  if (test.rank != test.restrictions) ReportWarning(1213, test.rank, test.restrictions);
  // This return and the one for a zero seesq leave the reserved variables of any earlier test in
  // place.
  if (test.rank <= 0) return;
  double q = test.statistic;
  if (last.statisticForm == kFormSmallSample) {
    if (last.seesq == 0) {
      ReportWarning(1407);
      return;
    }
    // With Q = 24, seesq = 2 and rank 3, q becomes 12: the F form reports 12 / 3 = 4 and the
    // chi-squared form 12.
    q /= last.seesq;
  }
  double statistic, signif;
  if (small) {
    statistic = q / test.rank;
    signif = FTestSignificance(statistic, test.rank, last.ndf);
    if (test.print) {
      // An F with one numerator degree is the square of a t, so F = 6.25 with sign -1 prints t =
      // -2.5. The value stored below is still the F.
      if (test.restrictions == 1)
        OutputPrintf("t(%ld)=%11.6lg or F(1,%ld)=%11.6lg with Significance Level %9.8lf\n", last.ndf,
                     test.sign * std::sqrt(statistic), last.ndf, statistic, signif);
      else
        OutputPrintf("F(%ld,%ld)=%13.5lg with Significance Level %9.8lf\n", test.rank, last.ndf, statistic, signif);
    }
  } else {
    statistic = q;
    signif = ChiSquaredSignificance(statistic, test.rank);
    if (test.print) {
      if (test.rank == 1)
        OutputPrintf("Chi-Squared(%ld)=%14.6lg with Significance Level %9.8lf\n", test.rank, statistic, signif);
      else
        OutputPrintf("Chi-Squared(%ld)=%14.6lg or F(%ld,*)=%13.5lg with Significance Level %9.8lf\n", test.rank,
                     statistic, test.rank, statistic / test.rank, signif);
    }
  }
  if (test.print) OutputPrintf("\n");
  SetTestStatistic(statistic, signif);
  SetReservedValue("%NDFTEST", test.rank);
}

static void BuildCdfOptions() {
  g_options = {OptSwitch("PRI", 1), OptTyped("TIT", kTypeString)};
}

void RegisterCdfInstruction() {
  RegisterInstruction(ins::CDF, kTemplate, &g_options, CdfInstruction, BuildCdfOptions);
}
