// The likelihood machinery of the models whose observations depend on a
// linear index x'b (with cut points, a scale or category blocks beside it):
// the shared work record, the full-sample evaluator over per-observation
// callbacks, the accumulators of the gradient and curvature, the Newton
// loop on the hill climber, the robust covariance from score rows, and the
// output steps every such instruction shares.
//
// The function minimised is f = -log L: the gradient accumulates -dlogL and
// the curvature matrix a positive semi-definite one (minus the analytic
// second derivative, assembled observation by observation).
#pragma once
#include <cstdint>
#include <vector>

#include "core/base/entryvec.h"
#include "core/program/options.h"
#include "estimation/results/resultsblock.h"
#include "numerics/optim/optim.h"

struct IndexModelWork;
struct SeriesRecord;

// (x, work, with derivatives) -> f; missing when log L cannot be computed.
using IndexEvaluator = double (*)(const double* x, IndexModelWork* work, bool derivatives);

// Models whose data can separate: binary (dependent 0 or 1), ordered and
// multinomial (dependent the category index 0 .. categoryCount - 1).
enum SeparationModel : uint8_t {
  kSeparationNone = 0,
  kSeparationBinary = 1,
  kSeparationOrdered = 2,
  kSeparationMultinomial = 3,
};

struct IndexModelWork {
  EntryValues dependent;             // coded dependent value per entry
  EntryValues upperLimits, lowerLimits;
  EntryValues generalisedResiduals;  // dlog f / d index at the last derivative pass
  EntryValues* scores = nullptr;     // n per-entry score arrays when wanted (robust), else null
  std::vector<EntryValues> scoreStore;
  const RowAccessor* rowAccessor = nullptr;
  const EntryRange* range = nullptr;
  NonlinOptContext context;
  IndexEvaluator evaluator = nullptr;
  void (*entryHook)(IndexModelWork* work, int32_t entry, const double* x) = nullptr;
  double (*observationLogLik)(double index, double y, IndexModelWork* work) = nullptr;
  // Adds the observation's derivatives; returns dlog f / d index.
  double (*observationDerivatives)(double index, double y, IndexModelWork* work) = nullptr;
  double (*fittedValue)(double index, double y, IndexModelWork* work) = nullptr;
  int32_t k = 0, n = 0;
  int32_t categoryCount = 0;
  double* cutPoints = nullptr;      // categoryCount + 1: missing, the cuts, missing
  uint8_t scaleFixed = 1;
  double scale = 1;                 // inverse scale theta (LDV)
  double upper = 0, lower = 0;      // the entry's limits, missing when absent
  int32_t censoring = 0, truncation = 0, distribution = 0;
  double* rowBuffer = nullptr;      // the regressor row (n wide)
  double* scoreBuffer = nullptr;    // n
  int32_t entry = 0;                // the entry being evaluated
  int32_t groupsSeen = 0, groupsUsed = 0;
  EntryValues situations;           // choice-situation identifiers (conditional logit)
  SeparationModel separation = kSeparationNone;  // the rows of the separation check
  int32_t separatedBy = -1;         // the regressor named by a separated fit, else -1
};

// Temporary arrays for k regressors and n parameters over the range.
void IndexModelWorkInit(IndexModelWork* work, int32_t k, int32_t n, const RowAccessor* accessor,
                        const EntryRange* range);

double IndexModelEvaluate(const double* x, IndexModelWork* work, bool derivatives);
// f without derivatives through the work's evaluator (the line search's function).
double IndexModelValue(const double* x, void* work);
// out = fittedValue at each admitted entry, missing elsewhere.
void IndexModelFittedValues(EntryValues out, const double* x, IndexModelWork* work);

// d1 = dlog f/d index, d2 = -d2log f/d index2.
void AccumulateIndexDerivatives(IndexModelWork* work, double d1, double d2);
// d = (d1, d2, dlog f/d theta, -d2log f/d index d theta, -d2log f/d theta2).
void AccumulateIndexScaleDerivatives(IndexModelWork* work, const double* d);
// The observation's full score vector is in scoreBuffer: g -= s, H += s s'
// (the ordered models add the rest of their second derivative to it).
void AccumulateScoreOuterProduct(IndexModelWork* work);
// The current entry's score row (n) into the robust work's arrays, when kept.
void StoreIndexScores(IndexModelWork* work, const double* s);

// Settings of the loop from the instruction's options.
struct IndexLoopOptions {
  int32_t iterations = 100;
  int32_t subiterations = 30;
  bool trace = false;
  double convergence = 0;  // missing or 0: the settings'
};
// The context for n parameters; x (n) holds the start values.
void IndexModelLoopInit(IndexModelWork* work, const IndexLoopOptions& options, const double* x);
// Newton steps until convergence or the limit, then a derivative pass at the
// estimates: context.x holds them, context.H the inverse curvature, the
// generalised residuals (and scores, when asked) are theirs. Returns log L
// there; a start where log L cannot be computed is error 1702. rank gets
// the rank of the curvature.
double IndexModelLoop(IndexModelWork* work, bool robust, int32_t* rank);

// The estimates and the inverse curvature into the block; with robust the
// sandwich from the work's score rows (n wide) by the block's settings.
void FinishIndexEstimates(ResultsBlock* block, IndexModelWork* work, bool robust);

// The block after ReadRegressionSpecification and PrepareRegressionRange
// with k regressors, grown to n parameter slots with the data re-attached.
void GrowIndexModelBlock(ResultsBlock* block, int32_t n);
// kind, statistic form, index terms (the first k regressors) and counts.
// nreg becomes the n parameters.
void DescribeIndexModelBlock(ResultsBlock* block, int32_t k, int32_t n, bool robust);
// Header, convergence and the robust line.
void PrintIndexModelHeader(ResultsBlock* block, const NonlinOptContext& context, bool print, const char* title);
// The coefficient table(s), publication and the convergence variables.
void PublishIndexModel(ResultsBlock* block, const NonlinOptContext& context, bool vcv);
// An index from the coded value table: sorted distinct values and counts.
struct ValueTable {
  double* values = nullptr;
  int32_t* counts = nullptr;
  int32_t count = 0;
};
// The distinct valid values of v over the admitted entries (temporary).
ValueTable BuildValueTable(const EntryValues& v, const EntryRange& range);
// Position of value in the table, -1 when absent.
int32_t ValueTableIndex(const ValueTable& table, double value);
// Whether the data of the work's model separate (FindSeparatingDirection
// over its constraint rows, the regressors scaled to at most 1 in size):
// the regressor whose share of the separating index varies most across the
// usable entries (its coefficient in the direction times its spread), else
// -1. A verdict on the data, whatever the fit reached.
int32_t FindSeparation(IndexModelWork* work);
// The chi-squared upper tail for the LR test.
double LikelihoodRatioSignificance(double statistic, int32_t degrees);

// The regressors (EQU or the supplementary card, ENT items) and the
// dependent variable (slot 1, else EQU's; none is error 403 with name and
// "depvar"), the range (slots 2 and 3, SMP, missing values masked, usable
// entries required). Returns the CLU values over the range.
EntryValues PrepareIndexModel(ResultsBlock* block, const char* name, int ent, int equ, int smp, int clu);
IndexLoopOptions ReadIndexLoopOptions(int ite, int sub, int tra, int cvc);
// x[0 .. min(length, limit)) from the INI vector when given; with
// refuse_longer (the instruction's name) a vector longer than limit is
// error 1714.
void ApplyStartValues(double* x, int32_t limit, int ini, const char* refuse_longer = nullptr);
// The options every index-model instruction begins with: ENT ITE TRA PRI
// VCV SMP INI UNR CVC SUB ROB LAG LWI LWF DAM.
void AddIndexModelOptions(OptionList* options);
// The loop by the shared options from the start values, then the
// estimates, covariance (robust: the sandwich) and description of the
// block with n parameters of which the first k are the index's; log L in
// the block too. A separated fit (FindSeparation) is warning 1437 naming the
// regressor, not converged, and without standard errors. Returns log L;
// rank gets the curvature's rank.
double EstimateIndexModel(ResultsBlock* block, IndexModelWork* work, const double* start, bool robust, int32_t* rank);
// %FUNCVAL and %LOGL; parameter 4 gets the values over the range (when
// asked for), parameter 5 the k index coefficients.
void StoreIndexModelOutputs(const ResultsBlock* block, double logL, const EntryValues& values, int32_t k);
