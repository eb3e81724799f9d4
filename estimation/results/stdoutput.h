// The output every estimation instruction shares: the header line, the
// robust standard-error line, the convergence lines, the summary block, the
// coefficient table, the covariance/correlation matrix, and the publish step
// that sets the reserved variables and saves the last regression.
#pragma once
#include <cstdint>

#include "estimation/results/resultsblock.h"

struct NonlinOptContext;

// PrintRegressionStatistics flags.
enum : int {
  kStatDependent = 0x01,
  kStatObservations = 0x02,
  kStatSums = 0x04,
  kStatFit = 0x08,
  kStatDurbinWatson = 0x10,
  kStatCompact = 0x20,  // "\n" before the dependent line, none after the observations
  kStatJTest = 0x40,
  kStatFunctionValue = 0x80,
  kStatLogLikelihood = 0x100,
};
// PublishResultsBlock flags.
enum : int {
  kPublishArrays = 0x01,      // %BETA, %BETASYS, %XX, %XXSYS
  kPublishVariance = 0x02,    // %SEESQ, %SIGMASQ, %RSS, %NDF
  kPublishCounts = 0x04,      // %NOBS, %NMISS
  kPublishSample = 0x08,      // the store's sample list
  kPublishStdErrors = 0x20,   // %STDERRS, %TSTATS
  kPublishSave = 0x40,        // the last regression
  // A system's equation, saved as a block that keeps no arrays: the store
  // takes its coefficients, standard errors and t-statistics all the same,
  // %BETA and %BETASYS show them, and without a covariance %STDERRS and
  // %TSTATS are missing values, so that the four belong to one equation.
  kPublishEquation = 0x80,
};

// The header line: a blank line, "title - Estimation by method", and, when
// the block names its covariance source, "(Covariance: ...)" after it. Sets
// the block's noOutput to !print.
void PrintMethodHeader(ResultsBlock* block, bool print, const char* title, const char* method);
// The line naming the robust standard errors of the block's settings.
void PrintCovarianceKind(const ResultsBlock* block);
void PrintConvergenceStatus(const ResultsBlock* block, const NonlinOptContext* context);

struct CoefficientTableRequest {
  const double* coefficients = nullptr;
  const double* covariance = nullptr;  // packed; its diagonal is read
  double* standardErrorsOut = nullptr;  // receives the printed standard errors (or null)
  double scale = 1.0;                  // multiplies the diagonal in the small-sample form
  const int32_t* indexList = nullptr;  // positions to print, or null for all in order
  const uint8_t* flags = nullptr;      // by position: kCoefficient* flags, or null
  const char* labels = nullptr;        // 33-byte labels
  SeriesRecord* dependent = nullptr;
  int32_t count = 0;
  int32_t ndf = 0;
  int32_t trailingRows = 0;  // final rows set apart by a line of stars
  uint8_t statisticForm = kFormSmallSample;
  uint8_t noOutput = 0;
  uint8_t withStatistics = 0;
};
void FillCoefficientTableRequest(const ResultsBlock* block, CoefficientTableRequest* request);
void PrintCoefficientTable(const CoefficientTableRequest& request);

// The summary block; residuals and dependent values over the block's range.
void PrintRegressionStatistics(ResultsBlock* block, const EntryValues& residuals, const EntryValues& dependent,
                               int flags);
// The Ljung-Box test of the residuals over the range with fitted parameters
// taken off the degrees of freedom: "Q(L-fitted)" and its significance;
// %QSTAT, %QSIGNIF, %NARMA, %NDFQ. Nothing on a panel calendar, for fewer
// than 4 entries, or when fewer than half of them hold a residual.
void PrintQStatistic(const ResultsBlock* block, const EntryValues& residuals, const EntryRange* range,
                     int32_t fitted);
// "Hausman Test(d)" and its significance; %CDSTAT, %SIGNIF, %NDFTEST.
void PrintHausmanTest(const ResultsBlock* block, double statistic, int32_t degrees);
void PrintCovarianceMatrix(const ResultsBlock* block);
// The packed matrix with its labels in blocks of columns that fit the output
// width; with correlations the elements above the diagonal are correlations.
// A scale multiplies the printed values; the matrix is not changed.
void PrintSymmetricMatrix(const char* labels, const double* packed, int32_t n, const double* scale,
                          bool correlations);
// After a generalised inverse of rank below nreg: the coefficients whose
// variance it left exactly 0 are marked as dropped for collinearity (their
// standard error, t and significance are NA, and the table says so and why:
// kCoefficientDropped or kCoefficientAbsorbed).
void MarkDroppedCoefficients(ResultsBlock* block, int32_t rank, uint8_t flag = kCoefficientDropped);
// Every coefficient gets the flag (kCoefficientDiverged: no standard errors).
void MarkAllCoefficients(ResultsBlock* block, uint8_t flag);
void ComputeStandardErrors(ResultsBlock* block);
void PublishResultsBlock(ResultsBlock* block, bool printCovariance, int flags);

// %CONVCRIT, %CVCRIT, %ITERS, %CONVERGED, and %LAGRANGE (m x 1) when
// multipliers are given.
void SetConvergenceVariables(const NonlinOptContext* context, const double* multipliers, int32_t m);
// %SIGMA = the matrix; then factors it in place for %LOGDET (missing when
// singular), which it returns.
double SetSigmaAndLogDet(double* packed, int32_t n);
double SystemGaussianLogL(double logDet, int32_t n, int32_t T);
void SetNOBSVariable(int32_t count);
void SetNMISSVariable(int32_t count);
void SetTestStatistic(double statistic, double significance);
