/*
 * Turns solved equations into output, one equation at a time and then for the whole system.
 * PrepareEquationBlock fills a block from an equation's terms, VarEquationOutput completes and
 * prints it once coefficients, covariance and rank are in, and FinishSystemEstimation comes last
 * because it needs the residual columns of all n equations. Equations are counted from 0, and that
 * index selects the residual and coefficient series. The F-tests and the lag sums find
 * coefficients by position: variable by variable, with a variable's lags side by side, ahead of
 * other terms.
 */
#include "timeseries/var/varoutput.h"

#include <algorithm>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/lang/models.h"
#include "core/program/params.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/linear/support.h"
#include "estimation/results/stdoutput.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/regression/rows.h"
#include "numerics/special/distributions.h"
#include "timeseries/var/varstate.h"

SeriesRecord* VarSeriesParameter(int slot) {
  // The count is tested first, so a slot past the parameters given is not looked at.
  if (ParameterCount() < slot || Slot(slot).type == 0) return nullptr;
  auto* series = static_cast<SeriesRecord*>(Slot(slot).value.p);
  return series == nullptr || SeriesGetNumber(series) == 0 ? nullptr : series;
}

SeriesRecord* VarNumberedSeries(SeriesRecord* base, int32_t i) {
  if (base == nullptr) return nullptr;
  // The number is read before the series table is asked to grow, and the new record is looked up
  // only afterwards, so base is not used once the table may have changed.
  const int32_t number = SeriesGetNumber(base) + i;
  EnsureSeriesCount(number);
  SeriesRecord* series = SeriesByNumber(number);
  if (series == nullptr) RaiseError(506);
  return series;
}

// The terms must hold real series, since their numbers are read here. The references that
// EstimateCointegrated leaves in equations are not pointers; RequireOrdinaryTerms is the check for
// them.
void PrepareEquationBlock(ResultsBlock* block, EquationRecord* eq, const EntryRange& range) {
  // The order counts: nreg comes before the arrays it sizes, the regressors before the labels made
  // from them, and the dependent variable and range before AttachRegressionData, which gets
  // nothing but the block.
  block->nreg = eq->count;
  AllocateResultsArrays(block, 0);
  for (int32_t k = 0; k < eq->count; ++k)
    block->regressors[k] = SeriesLagPair{SeriesGetNumber(eq->terms[k].series), eq->terms[k].lag};
  MakeRegressorLabels(block->regressors, block->nreg, block->labels);
  block->dependent = eq->dependent;
  block->range = range;
  AttachRegressionData(block);
}

namespace {

// y - x'b over the range, missing where the range's mask skips the entry:
// the sums of ComputeResiduals, column by column.
EntryValues ColumnResiduals(const ResultsBlock* block) {
  const EntryRange& range = block->range;
  // The loops below add into this column without setting it first, so they rely on
  // AllocEntryValues returning zeros.
  EntryValues fitted = AllocEntryValues(range.first, range.last);
  for (int32_t k = 0; k < block->nreg; ++k) {
    const EntryValues& x = block->regressorData[k];
    const double b = block->coefficients[k];
    // An empty view is the constant, whose value is 1 at every entry, so its coefficient alone is
    // added.
    if (!x) {
      for (int64_t t = range.first; t <= range.last; ++t) fitted[t] += b;
    } else if (x.Covers(range.first) && x.Covers(range.last)) {
      for (int64_t t = range.first; t <= range.last; ++t) fitted[t] += x[t] * b;
    } else {
      // Where the view does not reach both ends of the range, the entries go through ViewValueAt
      // instead of being indexed directly.
      for (int64_t t = range.first; t <= range.last; ++t) fitted[t] += ViewValueAt(x, t) * b;
    }
  }
  for (int64_t t = range.first; t <= range.last; ++t)
    fitted[t] = RangeUsesEntry(&range, t) ? ViewValueAt(block->dependentData, t) - fitted[t] : MissingValue;
  return fitted;
}

// The block F-tests of equation i: for each variable, its lags' coefficients
// against the inverse of their block of the covariance.
void PrintBlockFTests(const ResultsBlock* block) {
  const VarSystemState& s = VarSystem();
  const auto nlags = static_cast<int32_t>(s.lags.size());
  if (nlags == 0) return;
  const bool chi = block->statisticForm == kFormAsymptotic;
  // The F form divides by seesq, so a perfect fit has no statistic. The chi-squared form does not
  // divide by it and goes on.
  if (!chi && block->seesq == 0.0) {
    ReportWarning(1407);
    return;
  }
  if (block->noOutput) return;
  OutputPrintf("F-Tests, Dependent Variable %s\n", block->dependent ? SeriesGetName(block->dependent) : "");
  OutputPrintf("Variable%20t%^12s%36t%^10s\n", "F-Statistic", "Signif");
  if (chi) OutputPrintf(" Note: Statistics are Chi-Squared, Not F\n");
  std::vector<double> part(static_cast<size_t>(PackedSize(nlags)));
  std::vector<double> b(static_cast<size_t>(nlags)), work(static_cast<size_t>(nlags));
  for (int32_t j = 0; j < VarVariableCount(); ++j) {
    // With 4 lags, variable 2 has coefficients 8 to 11, and its block of the covariance is rows
    // and columns 8 to 11.
    const int32_t first = j * nlags;
    for (int32_t r = 0; r < nlags; ++r) {
      b[static_cast<size_t>(r)] = block->coefficients[first + r];
      for (int32_t c = 0; c <= r; ++c)
        part[static_cast<size_t>(PackedIndex(r, c))] = block->covariance[PackedIndex(first + r, first + c)];
    }
    // The inversion overwrites part, which is why the block is copied out again for each variable.
    // The quadratic form is then b' inverse(V) b.
    InvertPacked(part.data(), nlags);
    const double x = PackedQuadForm(part.data(), b.data(), nlags);
    double statistic = x, signif;
    if (chi) {
      signif = ChiSquaredSignificance(x, nlags);
    } else {
      // The covariance is not yet scaled by the residual variance in this form, so seesq enters
      // here. With 4 lags, a quadratic form of 24 and seesq 2, the statistic is 24 / (4 * 2) = 3.
      statistic = x / (nlags * block->seesq);
      signif = FTestSignificance(statistic, nlags, block->ndf);
    }
    OutputPrintf("%s%20t%12.4lf%36t%10.7lf\n", SeriesGetName(s.variables[static_cast<size_t>(j)]), statistic, signif);
  }
  OutputPrintf("\n");
}

}  // namespace

void StoreCoefficientHistory(ArrayDescriptor* history, const double* coefficients, int32_t K, int32_t entry) {
  if (history == nullptr || entry < 1) return;
  int32_t rows = 0, columns = 0;
  auto* list = static_cast<SeriesRecord*>(ArrayGetData(history, &rows, &columns));
  // Coefficients beyond the length of the history are dropped: with K = 5 and three series, only
  // the first three are stored.
  const int32_t n = std::min(K, rows * std::max(columns, 1));
  EntryRange at;
  RangeInitUnset(&at);
  at.first = at.last = entry;
  at.defaultsPending = false;
  for (int32_t j = 0; j < n; ++j) {
    // A view of one value whose first and last entry are both the target entry, so the store over
    // the range "at" picks up exactly this coefficient. The cast only serves the view's type; the
    // coefficients are read, not changed.
    EntryValues value{const_cast<double*>(&coefficients[j]), entry, entry};
    SeriesStoreRange(&list[j], &at, value);
  }
}

// The block must arrive with its data, range, coefficients, covariance, rank and statistic form
// set. Its seesq and ndf need not be: EstimateCointegrated passes them unset, and they are read
// only after the summary statistics.
EntryValues VarEquationOutput(int32_t i, ResultsBlock* block, EquationRecord* eq, const VarOutputOptions& options) {
  const int32_t K = block->nreg;
  EntryRange& range = block->range;
  if (i == 0) {
    PrintMethodHeader(block, options.print, "VAR/System", options.method);
    SetReservedMatrix("%XX", K, K, block->covariance);
    SetReservedValue("%NREG", K);
  } else {
    block->noOutput = options.print ? 0 : 1;
  }
  // The adjustment below is 0 for a small-sample equation of full rank. With K = 9 and rank 8 it
  // is -1; in the asymptotic form with a correction of 2 it is -11.
  block->dfCorrection = options.dfCorrection;
  // The asymptotic form counts every observation as a degree of freedom.
  block->rankAdjustment =
      block->statisticForm == kFormAsymptotic ? -(K + options.dfCorrection) : block->rank - K;

  const EntryValues residuals = ColumnResiduals(block);
  if (options.keepInEquation) EquationStoreResiduals(eq, &residuals, &range);
  // The numbered series take precedence. The vector is used only without a base, and an index past
  // its end leaves the target null.
  SeriesRecord* target = VarNumberedSeries(options.residualBase, i);
  if (target == nullptr && options.residualSeries != nullptr) {
    int32_t rows = 0, columns = 0;
    auto* list = static_cast<SeriesRecord*>(ArrayGetData(options.residualSeries, &rows, &columns));
    if (i < rows * std::max(columns, 1)) target = &list[i];
  }
  StoreResidualSeries(block, target, residuals, &range);

  block->hasFitStatistics = 1;
  // No likelihood is given for the single equation; FinishSystemEstimation derives the system's
  // from the residual covariance.
  block->logLikelihood = MissingValue;
  PrintRegressionStatistics(block, residuals, block->dependentData,
                            kStatDependent | kStatObservations | kStatSums | kStatFit | kStatDurbinWatson);
  if (options.keepInEquation) EquationSetVariance(eq, block->seesq);
  // Without degrees of freedom the covariance is marked absent, and this has to happen before the
  // table request is filled from the block.
  block->hasCovariance = block->ndf > 0 ? 1 : 0;
  CoefficientTableRequest request;
  FillCoefficientTableRequest(block, &request);
  PrintCoefficientTable(request);
  StoreValuesAsSeries(VarNumberedSeries(options.coefficientBase, i), block->coefficients, K);
  if (options.ftests) PrintBlockFTests(block);
  StoreCoefficientHistory(options.coefficientHistory, block->coefficients, K, range.last);
  return residuals;
}

void PublishSystemCoefficients(ArrayDescriptor* coe, bool lagSums) {
  const VarSystemState& s = VarSystem();
  const int32_t n = VarEquationCount();
  if (n == 0) return;
  // Equations of a system that is no VAR may differ in length: the longest
  // sets the rows, the others are padded with missing values.
  int32_t K = 0;
  for (const EquationRecord* eq : s.equations) K = std::max(K, eq->count);
  if (coe != nullptr) {
    // The array is filled by columns. With equations of 3 and 5 terms K is 5, the second equation
    // starts at data[5], and data[3] and data[4] are missing values.
    auto* data = static_cast<double*>(DimensionArray(coe, K, n, nullptr));
    for (int32_t i = 0; i < n; ++i) {
      EquationRecord* eq = s.equations[static_cast<size_t>(i)];
      const double* b = EquationCoefficients(eq);
      for (int32_t k = 0; k < K; ++k) data[k + static_cast<int64_t>(i) * K] = k < eq->count ? b[k] : MissingValue;
    }
  }
  // Emptied where it has no meaning, so that a sum of an earlier VAR is
  // not taken for this system's.
  if (!lagSums) {
    SetReservedMatrix("%VARLAGSUMS", 0, 0, nullptr);
    return;
  }
  // Equation i is taken as the equation of variable i, so there must be at least as many equations
  // as variables, in the same order, with the lag terms first.
  const int32_t nvar = VarVariableCount();
  const auto nlags = static_cast<int32_t>(s.lags.size());
  std::vector<double> sums(static_cast<size_t>(nvar) * nvar, 0.0);
  for (int32_t i = 0; i < nvar; ++i) {
    const double* b = EquationCoefficients(s.equations[static_cast<size_t>(i)]);
    for (int32_t j = 0; j < nvar; ++j) {
      double sum = 0.0;
      for (int32_t k = 0; k < nlags; ++k) sum += b[j * nlags + k];
      // Own lags of 0.5 and 0.3 give 1 - 0.8 = 0.2 on the diagonal; off it, the entry is just the
      // negated sum.
      sums[static_cast<size_t>(i) + static_cast<size_t>(j) * nvar] = (i == j ? 1.0 : 0.0) - sum;
    }
  }
  SetReservedMatrix("%VARLAGSUMS", nvar, nvar, sums.data());
}

void DimensionVectorOfSeries(ArrayDescriptor* array, int32_t n) {
  // DimensionArray is called only when the data, length, width or shape does not fit, so a vector
  // that fits keeps its series.
  if (array->data == nullptr || array->rows != n || array->columns != 1 || array->shape != kShapeVector)
    DimensionArray(array, n, 1, nullptr);
}

void FinishSystemEstimation(SystemResults* results, ArrayDescriptor* coe, ArrayDescriptor* cvo, bool sig) {
  VarSystemState& s = VarSystem();
  const int32_t n = VarEquationCount();
  EntryRange& range = results->range;
  s.estimated = kVarWasEstimated;
  SetSystemSampleRange(range);
  if (!results->blocks.empty())
    PublishResultsBlock(&results->blocks.back(), false,
                        kPublishVariance | kPublishCounts | kPublishSample | kPublishStdErrors | kPublishSave |
                            kPublishEquation);
  // The system's figures are set after the last block is published, so they are the ones that
  // remain where both use a name.
  SetReservedValue("%NREGSYSTEM", results->totalRegressors);
  SetReservedValue("%NREG", results->largest);
  SetReservedValue("%NVAR", n);
  SetReservedValue("%NOBS", results->nobs);
  PublishSystemCoefficients(coe, s.isVar && s.ectEquations.empty());
  if (s.model != nullptr) SetModelSampleRange(s.model, &range);

  // The residual covariance, not centred, over the sample.
  std::vector<double> sigma(static_cast<size_t>(PackedSize(n)), 0.0);
  std::vector<double> u(static_cast<size_t>(n));
  for (int64_t t = range.first; t <= range.last; ++t) {
    if (!RangeUsesEntry(&range, t)) continue;
    // One missing residual drops the entry for the whole system. The inner loop stops there, and
    // the partly filled u is never added.
    bool valid = true;
    for (int32_t i = 0; i < n && valid; ++i) {
      u[static_cast<size_t>(i)] = ViewValueAt(results->residuals[static_cast<size_t>(i)], t);
      valid = IsValidValue(u[static_cast<size_t>(i)]);
    }
    if (valid) PackedAddOuterProduct(sigma.data(), u.data(), n);
  }
  // The divisor is the nobs handed in, not a count from the loop, so it must match the entries
  // summed. Residuals 1, -1, 2 and 0 with nobs 4 give a variance of 6 / 4 = 1.5.
  if (results->nobs > 0) VecScale(sigma.data(), static_cast<int32_t>(sigma.size()), 1.0 / results->nobs);
  if (sig && n > 0) {
    std::vector<char> labels(static_cast<size_t>(n) * kRegressorLabelSize, 0);
    for (int32_t i = 0; i < n; ++i) {
      SeriesRecord* dependent = s.equations[static_cast<size_t>(i)]->dependent;
      FormatToBuffer(&labels[static_cast<size_t>(i) * kRegressorLabelSize], kRegressorLabelSize, "%s",
                     dependent != nullptr ? SeriesGetName(dependent) : "");
    }
    OutputPrintf("\n\nCovariance\\Correlation Matrix of Residuals\n");
    PrintSymmetricMatrix(labels.data(), sigma.data(), n, nullptr, true);
  }
  if (cvo != nullptr) SetArrayValues(cvo, sigma.data(), n, n);
  if (s.model != nullptr) SetModelCovarianceValues(s.model, sigma.data(), n);
  // The log determinant is taken from a copy, which leaves sigma as computed. When it is missing,
  // %LOGL is set to missing too, so no earlier value stays behind.
  std::vector<double> factor = sigma;
  const double log_det = SetSigmaAndLogDet(factor.data(), n);
  if (IsValidValue(log_det))
    SystemGaussianLogL(log_det, n, results->nobs);
  else
    SetReservedValue("%LOGL", MissingValue);
}
