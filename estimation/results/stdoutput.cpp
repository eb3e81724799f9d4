/*
 * Prints the results of an estimation and sets the matching reserved variables, working from a
 * ResultsBlock that the estimator has filled. PrintMethodHeader comes first, because it sets
 * noOutput, the switch that the later printing steps test. PrintRegressionStatistics then writes
 * counts, degrees of freedom and variances back into the block, and the coefficient table and
 * covariance matrix take their scale from there. Coefficients are marked as dropped before the
 * table request is filled or standard errors are computed, since both read those flags.
 * PublishResultsBlock closes the sequence by setting variables and handing the block to the
 * last-regression store.
 */
#include "estimation/results/stdoutput.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/calendar/calendar.h"
#include "core/program/envopts.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/results/laststore.h"
#include "numerics/linalg/dense.h"
#include "numerics/special/distributions.h"
#include "numerics/linalg/factor.h"
#include "numerics/optim/optim.h"
#include "numerics/format/pictures.h"
#include "numerics/stats/autocorr.h"

namespace {

// ln(2 pi), the constant of the Gaussian log likelihood; half of it counts for each observation.
constexpr double kLogTwoPi = 1.8378770664093456;
constexpr int kCoefficientWidth = 12;
// The matrix printer puts one blank after a figure of this width, which makes the 15 characters
// per column used in its layout arithmetic.
constexpr int kMatrixWidth = 14;

// One format is chosen for the whole set, so that figures printed with it line up; callers pass
// together the values that share a column or block.
std::string Picture(const double* values, int count, int width) {
  return PickCommonNumberFormat(values, nullptr, false, count, width);
}

// A code without a case falls back to "Flat", so the caller gets a printable name and not a null
// pointer.
const char* WindowName(int window) {
  switch (window) {
    case kWindowUserWeights: return "User Input";
    case 0: return "Flat";
    case kWindowNeweyWest:
    case kWindowBartlett: return "Newey-West/Bartlett";
    case kWindowDamped: return "Damped";
    case kWindowParzen: return "Parzen";
    case kWindowQuadSpectral: return "Quadratic Spectral";
    case kWindowFlat: return "Flat";
    case kWindowPanel: return "Panel Cluster";
    case kWindowWhite: return "White";
    default: return "Flat";
  }
}

// The standard error of a coefficient from its variance: 0 when the variance
// is not positive or the root is negligible against the coefficient.
double StandardError(double variance, double coefficient) {
  // A missing variance stays missing while a valid zero or negative one gives 0.
  // PrintCoefficientTable relies on the difference: it shows a missing t for the first and 0 for
  // the second.
  if (!IsValidValue(variance) || !(variance > 0)) return IsValidValue(variance) ? 0.0 : MissingValue;
  const double se = std::sqrt(variance);
  return IsNegligibleRelative(se, coefficient) ? 0.0 : se;
}

// The small-sample form uses Student's t with ndf degrees. Otherwise t squared is taken as
// chi-squared with one degree and ndf plays no part: t = 1.96 gives 3.84, a significance of about
// 0.05.
double Significance(double t, uint8_t form, int32_t ndf) {
  return form == kFormSmallSample ? TTestSignificance(t, ndf) : ChiSquaredSignificance(t * t, 1.0);
}

// The length without trailing blanks; the scan stops at the label size less one, so it stays
// inside the fixed-size record. A blank label gives 0.
int32_t TrimmedLength(const char* label) {
  int32_t n = static_cast<int32_t>(strnlen(label, kRegressorLabelSize - 1));
  while (n > 0 && label[n - 1] == ' ') --n;
  return n;
}


// The offsets k from range.first of the entries the range admits, in order:
// for reading views that cover the range straight from their storage.
template <class Visit>
void ForEachAdmittedOffset(const EntryRange& range, Visit&& visit) {
  // The cast comes before the subtraction, so a wide range is counted in 64 bits. A range whose
  // last entry lies before its first gives no visits.
  const int64_t count = int64_t(range.last) - range.first + 1;
  for (int64_t k = 0; k < count; ++k) {
    if (range.mask) {
      // An entry for which the mask has no value is admitted; a stored 0 is what excludes it.
      const uint8_t* m = range.mask.At(range.first + k);
      if (m != nullptr && *m == 0) continue;
    }
    visit(k);
  }
}
}  // namespace

void PrintMethodHeader(ResultsBlock* block, bool print, const char* title, const char* method) {
  // Set before the early return, because later steps look at the block and not at this function's
  // print argument.
  block->noOutput = print ? 0 : 1;
  if (!print) return;
  const bool has_title = title != nullptr && *title != 0;
  const bool has_method = method != nullptr && *method != 0;
  OutputPrintf("\n");
  if (has_title) OutputPrintf("%s", title);
  if (has_title && has_method) OutputPrintf(" - ");
  if (has_method) OutputPrintf("Estimation by %s", method);
  // Indexed directly by covarianceSource, so the order has to follow that enumeration. The test
  // below keeps out the unnamed source and values past kCovarianceNotAvailable, for which there is
  // no text.
  static const char* const kSources[] = {nullptr, "Numerical Hessian", "Outer Product of Gradients", "Not Available"};
  if (block->covarianceSource != kCovarianceUnnamed && block->covarianceSource <= kCovarianceNotAvailable)
    OutputPrintf("%s(Covariance: %s)", has_title || has_method ? " " : "", kSources[block->covarianceSource]);
  OutputPrintf("\n");
}

void PrintCovarianceKind(const ResultsBlock* block) {
  if (block->noOutput) return;
  const CovarianceSettings& s = block->covarianceSettings;
  // The order of the tests matters. The clustered and DM windows come before the lag count, since
  // with 0 lags they would otherwise be announced as Eicker-White errors. The quadratic spectral
  // window reports its bandwidth in place of a lag count.
  if (s.window == kWindowCluster || s.window == kWindowPanel)
    OutputPrintf("With Clustered Standard Error Calculations\n");
  else if (s.window == kWindowDm1)
    OutputPrintf("With DM(1) Standard Error Calculations\n");
  else if (s.window == kWindowDm2)
    OutputPrintf("With DM(2) Standard Error Calculations\n");
  else if (s.lags == 0)
    OutputPrintf(block->hasFitStatistics ? "With Heteroscedasticity-Consistent (Eicker-White) Standard Errors\n"
                                         : "With Heteroscedasticity/Misspecification Adjusted Standard Errors\n");
  else if (s.window == kWindowQuadSpectral)
    OutputPrintf("With Quadratic Spectral Standard Errors, Bandwidth %8.3lf\n", s.width);
  else
    OutputPrintf("HAC Standard Errors with %s Window and %ld Lags\n", WindowName(s.window), s.lags);
}

void PrintConvergenceStatus(const ResultsBlock* block, const NonlinOptContext* context) {
  if (block->noOutput) return;
  if (context->status == kOptConverged) {
    // The exponent form carries digits at any criterion (a fixed-point
    // figure shows a tight one as 0.0000000).
    if (context->rounding_floor)
      OutputPrintf("Convergence in %5ld Iterations. Final criterion was %.1lE > %.1lE, the least rounding allows\n",
                   context->iterations, context->criterion, context->settings.convergence);
    else
      OutputPrintf("Convergence in %5ld Iterations. Final criterion was %.1lE <= %.1lE\n", context->iterations,
                   context->criterion, context->settings.convergence);
    return;
  }
  // Reached for every status but convergence. The advice below is kept for a stalled search;
  // running out of iterations gets just these two lines.
  OutputPrintf("NO CONVERGENCE IN %ld ITERATIONS\nLAST CRITERION WAS %.1lE\n", context->iterations,
               context->criterion);
  if (context->status != kOptStalled) return;
  // A best step of exactly 0 means the line search ended without a step to take, which is reported
  // as its subiterations being used up.
  if (context->line.best_step == 0.0) OutputPrintf("SUBITERATIONS LIMIT EXCEEDED. ");
  OutputPrintf(
      "ESTIMATION POSSIBLY HAS STALLED OR MACHINE ROUNDOFF IS MAKING FURTHER PROGRESS DIFFICULT.\n"
      "TRY HIGHER SUBITERATIONS LIMIT, TIGHTER CVCRIT, DIFFERENT SETTING FOR EXACTLINE OR ALPHA ON NLPAR.\n"
      "RESTARTING ESTIMATION FROM LAST ESTIMATES OR DIFFERENT INITIAL GUESSES MIGHT ALSO WORK\n");
}

// Copies pointers, not arrays, so the block has to outlive the request, and seesq, ndf and the
// coefficient flags have to be final before the call. The reset leaves indexList and trailingRows
// at their defaults; a caller who wants a subset or a set-apart tail sets them afterwards.
void FillCoefficientTableRequest(const ResultsBlock* block, CoefficientTableRequest* request) {
  *request = CoefficientTableRequest{};
  request->coefficients = block->coefficients;
  request->covariance = block->covariance;
  request->standardErrorsOut = block->regressorRow;
  request->scale = block->seesq;
  request->labels = block->labels;
  request->dependent = block->dependent;
  request->count = block->nreg;
  request->ndf = block->ndf;
  request->statisticForm = block->statisticForm;
  request->noOutput = block->noOutput;
  request->withStatistics = block->hasCovariance;
  request->flags = block->coefficientFlags;
}

// Works in two passes: the first gathers coefficients and standard errors so that one format can
// be chosen for both columns, the second prints the rows. With noOutput set it returns before the
// first pass, so standardErrorsOut is not filled either.
void PrintCoefficientTable(const CoefficientTableRequest& r) {
  if (r.noOutput) return;
  if (r.count <= 0) {
    OutputPrintf("\n NO ESTIMATED COEFFICIENTS\n\n");
    return;
  }
  const bool stats = r.withStatistics != 0;
  OutputPrintf("\n   Variable%28t");
  OutputPrintf("    Coeff    ");
  if (stats) OutputPrintf("   Std Error      T-Stat     Signif");
  OutputPrintf("\n%s", std::string(stats ? 79 : 41, '*'));
  // Maps a printed row to a coefficient's position. Coefficients, covariance, flags and labels are
  // indexed by position, but values and standardErrorsOut by row; mixing the two goes unnoticed
  // until an index list is given.
  auto position = [&](int32_t k) { return r.indexList != nullptr ? r.indexList[k] : k; };
  // Coefficients fill the first count places and standard errors the next count: with 3 rows, the
  // standard error of row 1 is at index 4.
  std::vector<double> values(static_cast<size_t>(stats ? 2 * r.count : r.count));
  for (int32_t k = 0; k < r.count; ++k) {
    const int32_t p = position(k);
    values[static_cast<size_t>(k)] = r.coefficients[p];
    if (!stats) continue;
    double variance = r.covariance[PackedIndex(p, p)];
    // In the small-sample form the covariance is kept without the residual variance. A diagonal
    // element of 0.5 with a scale of 0.08 gives a variance of 0.04 and a standard error of 0.2.
    if (r.statisticForm == kFormSmallSample) variance *= r.scale;
    // A nonzero flag of whatever kind makes the standard error missing, and the second pass then
    // makes t and its significance missing too.
    const bool none = r.flags != nullptr && r.flags[p] != 0;
    const double se = none ? MissingValue : StandardError(variance, r.coefficients[p]);
    values[static_cast<size_t>(r.count + k)] = se;
    if (r.standardErrorsOut != nullptr) r.standardErrorsOut[k] = se;
  }
  const std::string picture = Picture(values.data(), static_cast<int>(values.size()), kCoefficientWidth);
  for (int32_t k = 0; k < r.count; ++k) {
    const int32_t p = position(k);
    // With 5 rows and 2 trailing ones the line of stars comes before row index 3.
    if (r.trailingRows > 0 && k == r.count - r.trailingRows) OutputPrintf("\n%s", std::string(stats ? 79 : 41, '*'));
    // Numbered by position and not by row, so a coefficient keeps its number when a subset is
    // printed.
    OutputPrintf("\n%ld.%4t%-24Fs", p + 1, r.labels + static_cast<int64_t>(p) * kRegressorLabelSize);
    OutputPrintf(" %Y", picture, r.coefficients[p]);
    if (!stats) continue;
    double se = values[static_cast<size_t>(r.count + k)];
    double t = 0.0, signif = 0.0;
    // Three cases: a positive standard error gives a real t; a zero one leaves t and significance
    // at 0, avoiding the division; a missing one makes both missing.
    if (IsValidValue(se) && se > 0) {
      t = r.coefficients[p] / se;
      signif = Significance(t, r.statisticForm, r.ndf);
    } else if (IsValidValue(se)) {
      se = 0.0;
    } else {
      t = signif = MissingValue;
    }
    OutputPrintf(" %Y", picture, se);
    OutputPrintf(" %12.5lg", t);
    OutputPrintf("  %9.8lf", signif);
  }
  OutputPrintf("\n");
  // The reasons follow the table so that they don't break its rows. Flags other than dropped and
  // absorbed show missing figures above but get no note here.
  if (stats && r.flags != nullptr)
    for (int32_t k = 0; k < r.count; ++k) {
      const char* label = r.labels + static_cast<int64_t>(position(k)) * kRegressorLabelSize;
      if (r.flags[position(k)] == kCoefficientDropped)
        OutputPrintf("%s was dropped: it is a linear combination of the regressors before it\n", label);
      else if (r.flags[position(k)] == kCoefficientAbsorbed)
        OutputPrintf("%s was dropped: the panel transformation leaves it a linear combination of the regressors "
                     "before it\n",
                     label);
    }
  OutputPrintf("\n");
}

// The flags choose the sections, which run in the order written below whatever the caller
// combines. Later sections read what earlier ones stored in the block, so asking for kStatFit
// without kStatSums requires rss, nobs and the sums to be there already. Reserved variables are
// set whether or not anything is printed.
void PrintRegressionStatistics(ResultsBlock* block, const EntryValues& residuals, const EntryValues& dependent,
                               int flags) {
  const bool print = block->noOutput == 0;
  const EntryRange& range = block->range;
  const bool compact = (flags & kStatCompact) != 0;
  if ((flags & kStatDependent) && print && block->dependent != nullptr)
    OutputPrintf("%sDependent Variable %s\n", compact ? "\n" : "", SeriesGetName(block->dependent));

  // Run after each change of nobs, so that ndf and seesq stay in step with it. With 100
  // observations, 3 regressors and no corrections ndf is 97; an ndf of 0 gives a seesq of 0 and no
  // division.
  auto degrees = [&] {
    block->ndf = block->nobs - block->dfCorrection - block->nreg - block->rankAdjustment;
    block->seesq = block->ndf != 0 ? block->rss / block->ndf : 0.0;
  };
  // Each residual and dependent value at an admitted entry with a valid
  // residual, both times root = 1/sqrt(spread) (1 without a spread): the
  // rows of the transformed regression.
  // Without a spread and with views that cover the range (the usual case) the
  // storage is read directly; the values and their order are the same.
  auto covers = [&](const EntryValues& v) { return v.Covers(range.first) && v.Covers(range.last); };
  // Testing the two end entries is enough, because a view is one contiguous stretch. A missing
  // dependent view does not rule out the direct path.
  const bool direct = range.first <= range.last && !range.spread && covers(residuals) && (!dependent || covers(dependent));
  auto for_each_entry = [&](auto&& visit) {
    if (direct) {
      // Shifts the base so that offset k stands for entry range.first + k: for a view starting at
      // entry 1 and a range starting at 5, us begins 4 places in.
      const double* us = residuals.base + (int64_t(range.first) - residuals.first);
      const double* ys = dependent ? dependent.base + (int64_t(range.first) - dependent.first) : nullptr;
      ForEachAdmittedOffset(range, [&](int64_t k) {
        if (IsValidValue(us[k])) visit(us[k], ys ? ys[k] : 0.0, 1.0);
      });
      return;
    }
    for (int64_t t = range.first; t <= range.last; ++t) {
      if (!RangeUsesEntry(&range, t)) continue;
      double u = ViewValueAt(residuals, t);
      if (!IsValidValue(u)) continue;
      double root = 1.0;
      // A spread of 4 gives a root of 0.5, so a residual of 3 enters as 1.5 and its weight, root
      // squared, is 0.25.
      if (range.spread) root = 1.0 / std::sqrt(ViewValueAt(range.spread, t));
      const double y = dependent ? ViewValueAt(dependent, t) * root : 0.0;
      visit(u * root, y, root);
    }
  };
  if (flags & kStatSums) {
    int32_t n = 0;
    double su = 0, suu = 0, sy = 0, syy = 0, slw = 0, sw = 0;
    for_each_entry([&](double u, double y, double root) {
      ++n;
      // The statistics are those of the weighted regression (about the
      // weighted mean), not of the transformed rows, whose column of ones is
      // no regressor: sums of w u and w y, w = root^2.
      su += u * root;
      suu += u * u;
      sy += y * root;
      syy += y * y;
      sw += root * root;
      // The log Jacobian of the weighting, which the likelihood in the fit section adds. Without a
      // spread the sum stays 0.
      if (range.spread) slw += std::log(root);
    });
    block->nobs = n;
    // Orthogonal to a constant under the weights when sum w u is 0; scaled so
    // that equal weights give the transformed residuals' sum.
    block->sumResiduals = range.spread && sw > 0 ? su / std::sqrt(sw / n) : su;
    block->rss = suu;
    block->sumLogWeights = slw;
    block->sumWeights = sw;
    // Without dependent values the block keeps the sums it already held.
    if (dependent) {
      block->sumDependent = sy;
      block->sumSqDependent = syy;
    }
    degrees();
  }
  if (flags & kStatObservations) {
    // This count replaces the one from the sums section, which took in entries with a valid
    // residual, so the degrees of freedom and seesq are worked out again.
    block->nobs = RangeCountEntries(&range);
    degrees();
    // Entries of the range that were not used: a range of 100 entries with 96 usable gives 4.
    block->nmiss = (range.last - range.first + 1) - block->nobs;
    if (print) {
      PrintRangeDates(&range);
      OutputPrintf("Usable Observations  %5ld", block->nobs);
      if (compact)
        OutputPrintf("\n");
      else
        OutputPrintf("      Degrees of Freedom %5ld\n", block->ndf);
      if (block->nmiss != 0)
        OutputPrintf(" Total Observations  %5ld      Skipped/Missing    %5ld\n", range.last - range.first + 1,
                     block->nmiss);
    }
  }
  if (flags & kStatFunctionValue) {
    if (print) OutputPrintf("Function Value%32t%15.8lg\n", block->functionValue);
    SetReservedValue("%FUNCVAL", block->functionValue);
  }
  if (flags & kStatFit) {
    const double n = block->nobs;
    // Degrees of freedom of the total sum of squares, one being lost to the mean: 99 for 100
    // observations without a correction.
    const double a = n - block->dfCorrection - 1;
    // The mean, weighted with a spread: the weights summed with the values.
    const double weights = range.spread && block->sumWeights > 0 ? block->sumWeights : n;
    const double mean = weights > 0 ? block->sumDependent / weights : 0.0;
    // The total sum of squares about the mean, sum w (y - mean)^2, taken in a
    // second pass for accuracy (the same quantity as sumSq - mean x sum).
    double tss = 0.0;
    if (dependent)
      for_each_entry([&](double, double y, double root) {
        const double d = y - mean * root;
        tss += d * d;
      });
    double variance = a != 0 ? tss / a : 0.0;
    // seesq divides by the degrees of freedom, sigmasq by the count: an rss of 50 with 100
    // observations and ndf 97 gives 0.5155 and 0.5.
    block->seesq = block->ndf != 0 ? block->rss / block->ndf : 0.0;
    block->sigmasq = n > 0 ? block->rss / n : 0.0;
    double rsq = 0, rbarsq = 0;
    // A total variance of 0 would make the ratios meaningless, so they stay 0. With tss 200, rss
    // 50, a = 99 and ndf 97, R-squared is 0.75 and the adjusted one 1 - 0.5155/2.0202, about
    // 0.7448.
    if (variance > 0) {
      rsq = 1.0 - block->rss / tss;
      rbarsq = 1.0 - block->seesq / variance;
    } else {
      variance = 0.0;
    }
    const double trsq_centred = n * rsq;
    double ursq = 0, trsq = 0;
    if (block->sumSqDependent > 0) {
      ursq = 1.0 - block->rss / block->sumSqDependent;
      trsq = n * ursq;
    }
    if (print && block->hasFitStatistics && block->sumSqDependent > 0) {
      OutputPrintf("Centered R**2    %9.6lf%32tR Bar **2  %9.6lf\n", rsq, rbarsq);
      OutputPrintf("Uncentered R**2  %9.6lf%32tT x R**2   %9.3lf\n", ursq, trsq);
    }
    // A likelihood the estimator has already stored is kept; the block has to hold a missing value
    // for one to be computed here.
    if (block->hasFitStatistics && !IsValidValue(block->logLikelihood)) {
      // With the variance concentrated out, rss/n takes its place: rss 50 and n 100 give -50 x (ln
      // 0.5 + 1 + ln 2 pi), about -107.24. Otherwise the rows are taken to have unit variance and
      // rss enters directly.
      if (block->varianceConcentrated)
        block->logLikelihood = block->sumLogWeights - (std::log(block->rss / n) + 1.0 + kLogTwoPi) * n / 2.0;
      else
        block->logLikelihood = block->sumLogWeights - block->rss / 2.0 - n / 2.0 * kLogTwoPi;
    }
    // The two names are easily confused: %TRSQ gets the uncentred T x R**2, the one printed above,
    // and %TRSQUARED the centred one.
    SetReservedValue("%TRSQ", trsq);
    SetReservedValue("%TRSQUARED", trsq_centred);
    SetReservedValue("%RBARSQ", rbarsq);
    SetReservedValue("%RSQUARED", rsq);
    SetReservedValue("%MEAN", mean);
    SetReservedValue("%VARIANCE", variance);
    const double see = std::sqrt(block->seesq);
    std::string see_picture;
    if (print) {
      if (block->sumSqDependent > 0) {
        const double shown[3] = {mean, std::sqrt(variance), see};
        see_picture = Picture(shown, 3, kCoefficientWidth);
        OutputPrintf("Mean of Dependent Variable%32t%Y\n", see_picture, mean);
        OutputPrintf("Std Error of Dependent Variable%32t%Y\n", see_picture, std::sqrt(variance));
      } else {
        see_picture = Picture(&see, 1, kCoefficientWidth);
      }
      OutputPrintf("Standard Error of Estimate%32t%Y\n", see_picture, see);
      OutputPrintf("Sum of Squared Residuals%32t%Y\n", Picture(&block->rss, 1, kCoefficientWidth), block->rss);
    }
    // The regression is taken to span a constant when its residuals sum to nearly nothing: with
    // rss 50 the sum must be below about 0.0007. The F test compares with a constant-only model,
    // so it is skipped otherwise. An exact fit with rss 0 fails the strict comparison and gets no
    // F either.
    const bool has_constant = std::fabs(block->sumResiduals) < 0.0001 * std::sqrt(block->rss);
    if (block->statisticForm == kFormSmallSample && variance != 0 && block->ndf > 0 && block->hasFitStatistics &&
        has_constant) {
      // The regressors beyond the constant: 99 - 97 = 2 in the example above, which with R-squared
      // 0.75 gives F = 0.75 x 97 / (0.25 x 2) = 145.5. A constant alone gives 0 and no test.
      const double df1 = a - block->ndf;
      if (df1 != 0 && rsq < 1.0) {
        const double F = rsq * block->ndf / ((1.0 - rsq) * df1);
        const double signif = FTestSignificance(F, df1, block->ndf);
        SetReservedValue("%FSTAT", F);
        SetReservedValue("%FSIGNIF", signif);
        if (print) {
          OutputPrintf("Regression F(%ld,%ld)%32t%12.4lf\n", static_cast<int32_t>(df1), block->ndf, F);
          OutputPrintf("Significance Level of F%32t  %10.8lf\n", signif);
        }
      }
    }
  }
  if (flags & kStatLogLikelihood) {
    if (print && IsValidValue(block->logLikelihood)) OutputPrintf("Log Likelihood%32t%12.5lg\n", block->logLikelihood);
    SetReservedValue("%LOGL", block->logLikelihood);
  }
  if (flags & kStatJTest) {
    // jKind says how far the estimator has taken the statistic: kJStored means that both figures
    // are ready, the default case that the significance is still to be found.
    switch (block->jKind) {
      case kJNone:
        block->jStatistic = 0;
        block->jSignificance = 0;
        break;
      case kJScaledBySeesq:
        // The scaled statistic is stored back over the raw one, so this section has to run once
        // per estimation; a second run would divide again.
        block->jStatistic = block->seesq != 0 ? block->jStatistic / block->seesq : MissingValue;
        block->jSignificance = ChiSquaredSignificance(block->jStatistic, block->jDegrees);
        break;
      case kJStored: break;
      default: block->jSignificance = ChiSquaredSignificance(block->jStatistic, block->jDegrees); break;
    }
    if (print && block->jKind != kJNone) {
      OutputPrintf("J-Specification(%ld)%32t%12.6lf\n", static_cast<int32_t>(block->jDegrees), block->jStatistic);
      if (block->jDegrees > 0) OutputPrintf("Significance Level of J%32t  %10.8lf\n", block->jSignificance);
    }
    SetReservedValue("%JSTAT", block->jStatistic);
    SetReservedValue("%JSIGNIF", block->jSignificance);
    SetReservedValue("%NDFJ", block->jDegrees);
  }
  // Uses the residuals without the spread's root. A missing residual is skipped and its neighbours
  // are compared with each other. Residuals 1, -1, 1 give 8/3, about 2.667, and a %RHO of -0.333.
  if (flags & kStatDurbinWatson) {
    double num = 0, den = 0, previous = 0;
    bool have_previous = false;
    auto take = [&](double u) {
      if (!IsValidValue(u)) return;
      if (have_previous) num += (u - previous) * (u - previous);
      den += u * u;
      previous = u;
      have_previous = true;
    };
    if (range.first <= range.last && covers(residuals)) {
      const double* us = residuals.base + (int64_t(range.first) - residuals.first);
      ForEachAdmittedOffset(range, [&](int64_t k) { take(us[k]); });
    } else {
      for (int64_t t = range.first; t <= range.last; ++t)
        if (RangeUsesEntry(&range, t)) take(ViewValueAt(residuals, t));
    }
    const double dw = den != 0 ? num / den : 0.0;
    SetReservedValue("%DURBIN", dw);
    SetReservedValue("%RHO", 1.0 - dw / 2.0);
    if (print) OutputPrintf("Durbin-Watson Statistic%32t    %8.6lf\n", dw);
  }
}

void PrintQStatistic(const ResultsBlock* block, const EntryValues& residuals, const EntryRange* range,
                     int32_t fitted) {
  const int32_t n = range->last - range->first + 1;
  // On this return or the one below, %QSTAT and its companions keep the values they had.
  if (CurrentCalendar.structure == kCalendarPanel || n < 4) return;
  // The smaller of 3 sqrt(n) and n/4, held between 1 and 36: n = 100 gives min(30, 25) = 25, and n
  // = 200 gives min(42, 50) = 42, cut to 36.
  const int32_t lags = std::clamp(std::min(static_cast<int32_t>(3 * std::sqrt(static_cast<double>(n))), n / 4), 1, 36);
  // One place more than the lags, since element 0 belongs to lag 0; the Q statistic therefore
  // starts from the second element.
  std::vector<double> acf(static_cast<size_t>(lags) + 1);
  int32_t used = 0;
  ComputeAutocorrelations(residuals, range, lags, true, acf.data(), nullptr, nullptr, false, &used);
  if (used < n / 2) return;
  double significance = 0;
  const double q = LjungBoxQ(acf.data() + 1, 1, lags, used, fitted, &significance);
  if (!block->noOutput) {
    OutputPrintf("Q(%ld-%ld)%32t%12.6lf\n", lags, fitted, q);
    OutputPrintf("Significance Level of Q%32t  %10.8lf\n", significance);
  }
  SetReservedValue("%QSTAT", q);
  SetReservedValue("%QSIGNIF", significance);
  SetReservedValue("%NARMA", fitted);
  SetReservedValue("%NDFQ", lags - fitted);
}

void PrintHausmanTest(const ResultsBlock* block, double statistic, int32_t degrees) {
  // Without degrees of freedom there is no test, and the reserved variables are left as they were.
  if (degrees <= 0) return;
  const double signif = ChiSquaredSignificance(statistic, degrees);
  if (!block->noOutput) {
    OutputPrintf("Hausman Test(%ld)%32t%12.6lf\n", degrees, statistic);
    OutputPrintf("Significance Level%32t  %10.8lf\n", signif);
  }
  SetTestStatistic(statistic, signif);
  SetReservedValue("%NDFTEST", degrees);
}

// Does not look at noOutput itself; PublishResultsBlock tests it before calling. The small-sample
// scale affects the covariances but cancels out of the correlations.
void PrintCovarianceMatrix(const ResultsBlock* block) {
  OutputPrintf("\nCovariance\\Correlation Matrix of Coefficients\n");
  const double scale = block->seesq;
  PrintSymmetricMatrix(block->labels, block->covariance, block->nreg,
                       block->statisticForm == kFormSmallSample ? &scale : nullptr, true);
}

void PrintSymmetricMatrix(const char* labels, const double* packed, int32_t n, const double* scale,
                          bool correlations) {
  if (n <= 0) {
    OutputPrintf("\n NO ESTIMATED COEFFICIENTS\n");
    return;
  }
  const int64_t m = PackedSize(n);
  std::vector<double> values(packed, packed + m);
  if (scale != nullptr)
    for (double& v : values) v *= *scale;
  // Chosen from the whole triangle, so that every block of columns is printed in the same format.
  const std::string picture = Picture(values.data(), static_cast<int>(m), kMatrixWidth);
  auto label = [&](int32_t i) { return labels + static_cast<int64_t>(i) * kRegressorLabelSize; };
  int32_t w = 0;
  for (int32_t i = 0; i < n; ++i) w = std::max(w, TrimmedLength(label(i)));
  ++w;
  // With 80 output columns and w = 9, 71/15 gives 4 columns to a block. The minimum of 1 keeps the
  // loop advancing when the labels take up the whole width.
  const int32_t per_block = std::max<int32_t>(1, (OutputColumns - w) / 15);
  for (int32_t c0 = 0; c0 < n; c0 += per_block) {
    const int32_t c1 = std::min(n, c0 + per_block);
    // Long labels would run into each other over 15-character columns, so the headings are
    // staggered: columns 0, 2, ... of the block on one line and 1, 3, ... on the next.
    if (w > 14) {
      for (int32_t parity = 0; parity < 2; ++parity) {
        for (int32_t c = c0 + parity; c < c1; c += 2) {
          const int32_t j = c - c0;
          // Labels on the same line are two columns, or 30 characters, apart. With w = 17, columns
          // 0 and 2 start at 17 and 47, columns 1 and 3 at 31 and 61.
          const int32_t tab = (parity == 0 ? (w + 17) / 2 : (w + 45) / 2) + 15 * (j - parity);
          OutputPrintf("%*t%^*Fs", tab, w, label(c));
        }
        if (parity == 0) OutputPrintf("\n");
      }
    } else {
      OutputPrintf("%*t", w + 1);
      for (int32_t c = c0; c < c1; ++c) OutputPrintf("%^*Fs", 15, label(c));
    }
    for (int32_t r = 0; r < n; ++r) {
      OutputPrintf("\n%-*Fs", w, label(r));
      for (int32_t c = c0; c < c1; ++c) {
        if (c > r && correlations) {
          const double d = values[PackedIndex(r, r)] * values[PackedIndex(c, c)];
          // Variances 4 and 9 with a covariance of 3 give 3/6 = 0.5. A dropped coefficient has
          // variance 0, and its correlations are shown as 0 to avoid the division.
          const double corr = d > 0 ? values[PackedIndex(r, c)] / std::sqrt(d) : 0.0;
          OutputPrintf("%*.*lf ", 14, 10, corr);
        } else {
          OutputPrintf("%Y ", picture, values[PackedIndex(r, c)]);
        }
      }
    }
    OutputPrintf("\n\n\n");
  }
}

void MarkDroppedCoefficients(ResultsBlock* block, int32_t rank, uint8_t flag) {
  // Cleared first, so that marks from an earlier estimation on the same block don't survive one of
  // full rank; a null pointer means that nothing is marked.
  block->coefficientFlags = nullptr;
  if (rank >= block->nreg || block->covariance == nullptr) return;
  block->coefficientFlags = static_cast<uint8_t*>(MemAllocTemp(std::max(block->nreg, 1), 1));
  for (int32_t i = 0; i < block->nreg; ++i)
    block->coefficientFlags[i] = block->covariance[PackedIndex(i, i)] == 0.0 ? flag : 0;
}

// Like the marks above, these have to be set before FillCoefficientTableRequest copies the pointer
// and before ComputeStandardErrors runs.
void MarkAllCoefficients(ResultsBlock* block, uint8_t flag) {
  block->coefficientFlags = static_cast<uint8_t*>(MemAllocTemp(std::max(block->nreg, 1), 1));
  for (int32_t i = 0; i < block->nreg; ++i) block->coefficientFlags[i] = flag;
}

// Applies the scaling and flag rules of PrintCoefficientTable to the whole block, so that %STDERRS
// and %TSTATS are available when nothing was printed. A change to those rules has to be made in
// both places. The block's two output arrays need room for nreg values.
void ComputeStandardErrors(ResultsBlock* block) {
  for (int32_t i = 0; i < block->nreg; ++i) {
    double variance = block->covariance[PackedIndex(i, i)];
    if (block->statisticForm == kFormSmallSample) variance *= block->seesq;
    const bool none = block->coefficientFlags != nullptr && block->coefficientFlags[i] != 0;
    const double se = none ? MissingValue : StandardError(variance, block->coefficients[i]);
    block->standardErrors[i] = se;
    block->tStatistics[i] = none ? MissingValue : IsValidValue(se) && se > 0 ? block->coefficients[i] / se : 0.0;
  }
  SetReservedMatrix("%STDERRS", block->nreg, 1, block->standardErrors);
  SetReservedMatrix("%TSTATS", block->nreg, 1, block->tStatistics);
}

void PublishResultsBlock(ResultsBlock* block, bool printCovariance, int flags) {
  if (printCovariance && block->hasCovariance && !block->noOutput) PrintCovarianceMatrix(block);
  if ((flags & kPublishStdErrors) && block->hasCovariance) {
    ComputeStandardErrors(block);
  } else if (flags & kPublishEquation) {
    std::fill(block->standardErrors, block->standardErrors + block->nreg, MissingValue);
    std::fill(block->tStatistics, block->tStatistics + block->nreg, MissingValue);
    SetReservedMatrix("%STDERRS", block->nreg, 1, block->standardErrors);
    SetReservedMatrix("%TSTATS", block->nreg, 1, block->tStatistics);
  }
  // Saving follows the standard errors, so that the store receives them, and comes before the step
  // that shows the stored arrays as reserved variables.
  if (flags & kPublishSave) SaveLastRegression(block);
  if (flags & kPublishEquation) SaveLastRegressionEquation(block);
  if (flags & kPublishArrays) AliasLastRegressionArrays();
  if (flags & kPublishSample) SetLastRegressionSample(&block->range);
  SetReservedValue("%NREG", block->nreg);
  SetReservedValue("%NFREE", block->nfree);
  if (flags & kPublishVariance) {
    SetReservedValue("%SEESQ", block->seesq);
    SetReservedValue("%SIGMASQ", block->sigmasq);
    SetReservedValue("%RSS", block->rss);
    SetReservedValue("%NDF", block->ndf);
  }
  if (flags & kPublishCounts) {
    SetNOBSVariable(block->nobs);
    SetNMISSVariable(block->nmiss);
  }
}

void SetConvergenceVariables(const NonlinOptContext* context, const double* multipliers, int32_t m) {
  SetReservedValue("%CONVCRIT", context->criterion);
  SetReservedValue("%CVCRIT", context->criterion);
  SetReservedValue("%ITERS", context->iterations);
  SetReservedValue("%CONVERGED", context->status == kOptConverged ? 1 : 0);
  // Without multipliers %LAGRANGE keeps its earlier value.
  if (multipliers != nullptr) SetReservedMatrix("%LAGRANGE", m, 1, multipliers);
}

double SetSigmaAndLogDet(double* packed, int32_t n) {
  // Set first, because the factorisation below overwrites packed; after the call the caller no
  // longer has the original matrix there.
  SetReservedMatrix("%SIGMA", n, n, packed);
  double log_det = 0.0;
  const int32_t rank = PackedCholeskyInvert(packed, n, 0, &log_det, nullptr);
  if (rank < n) log_det = MissingValue;
  SetReservedValue("%LOGDET", log_det);
  return log_det;
}

double SystemGaussianLogL(double logDet, int32_t n, int32_t T) {
  // The Gaussian likelihood at the estimated covariance, where the quadratic form adds up to n per
  // observation. With n = 2, T = 100 and logDet = -1 it is -183.79 - 50 = -233.79. The cast makes
  // the product n x T a floating-point one, which cannot overflow an integer.
  const double logl = IsValidValue(logDet)
                          ? -static_cast<double>(n) * T * 0.9189385332046728 - T / 2.0 * (n + logDet)
                          : MissingValue;
  SetReservedValue("%LOGL", logl);
  return logl;
}

void SetNOBSVariable(int32_t count) { SetReservedValue("%NOBS", count); }
void SetNMISSVariable(int32_t count) { SetReservedValue("%NMISS", count); }

// One pair of variables serves different tests, so they hold the result of the latest one.
void SetTestStatistic(double statistic, double significance) {
  SetReservedValue("%CDSTAT", statistic);
  SetReservedValue("%SIGNIF", significance);
}
