// Pieces the regression instructions share between the results block and
// the regression workspace: unravelling encoded regressors, writing
// residuals and coefficients to series, and setting up the workspace for
// least squares and for instrumental variables.
#pragma once
#include <cstdint>
#include <vector>

#include "core/program/instable.h"
#include "estimation/results/resultsblock.h"
#include "estimation/results/stdoutput.h"
#include "numerics/regression/regwork.h"

struct ArrayDescriptor;
struct SeriesRecord;

// Replaces the encoded series among the first nreg - trailing regressors by
// the terms they stand for: coefficients Q'b and covariance Q'VQ for the
// mapping Q from the old regressors to the distinct (series, lag) pairs;
// the trailing coefficients stay at the end. Nothing when none is encoded.
// The caller makes the labels afterwards.
void UnravelEncodedRegressors(ResultsBlock* block, int32_t trailing);

// %RESIDS always gets the residuals over the range; a given series is
// cleared and gets them too, named "R_<dependent>" (or "Residuals") when it
// was created without a name. Returns the series' data (or an empty view).
EntryValues StoreResidualSeries(const ResultsBlock* block, SeriesRecord* series, const EntryValues& residuals,
                                EntryRange* range);
// Entries 1..n of the series get the values; nothing for a null series.
void StoreValuesAsSeries(SeriesRecord* series, const double* values, int32_t n);

// The workspace for the current instruments (work->n of them, the
// accessor over their data) and n coefficients. With check, fewer
// instruments than coefficients is error 1409.
void InitInstrumentCrossProducts(RegressionWork* work, int32_t n, bool check);
// The instrument accessor skips what the range's mask excludes. The
// instrument weight matrix (work->P) is the given SYMMETRIC array (error 605
// unless instruments x instruments), else the inverse of the instruments'
// cross products (warning 1410 with the first zero pivot when singular).
// Returns its rank.
int32_t SetInstrumentWeightMatrix(RegressionWork* work, const ArrayDescriptor* weights, const EntryRange* range);
// The workspace whose "instruments" are the block's regressors.
void InitRegressorCrossProducts(RegressionWork* work, const ResultsBlock* block);

struct EquationRecord;

// Where the linear instructions take their regressors and dependent variable.
struct RegressionSpecification {
  bool last = false;                   // LAS: the last regression's
  EquationRecord* equation = nullptr;  // EQU
  int32_t entries = 0;                 // ENT: item count of the card reader
  SeriesRecord* dependent = nullptr;   // the dependent parameter, or null
};
// A fresh block with the regressors and dependent variable: from the last
// regression (error 1401 unless it is a single equation; a given dependent
// replaces its own; nreg slots), else from the equation or the card (nreg +
// extraSlots slots). The dependent may stay null.
void ReadRegressionSpecification(ResultsBlock* block, const RegressionSpecification& spec, int32_t extraSlots);

struct ModelRecord;

// Where a list of variables comes from (CMOM, MCOV and SWEEP).
struct VariableListSpecification {
  bool last = false;         // LAS: the last regression's regressors
  bool instruments = false;  // INS: the instruments
  ModelRecord* model = nullptr;        // MOD: the model's regressors
  EquationRecord* equation = nullptr;  // EQU
  int32_t entries = 0;                 // ENT: item count of the card reader
  bool dependents = false;             // DEP: with the dependent variables
};
// The list: the last regression's (error 1401 unless a single equation) or
// the instruments (error 1408 when there are none) or the model's
// regressors, else the equation's or the card's regressors; the dependent
// variables at lag 0 join with DEP (not with the instruments).
std::vector<SeriesLagPair> ReadVariableList(const VariableListSpecification& spec);

// The range of a linear fit, as the slots and options give it.
struct RegressionRangeSpecification {
  int32_t first = 0, last = 0;  // the range parameters, when given
  bool firstGiven = false, lastGiven = false;
  const int64_t* sample = nullptr;   // SMP code
  const int64_t* spread = nullptr;   // SPR code
  const int64_t* cluster = nullptr;  // CLU code
  const SeriesLagPair* instruments = nullptr;
  int32_t instrumentCount = 0;
  const int32_t* sampleList = nullptr;  // a stored sample to keep to
  bool keepEnds = false;                // start from the block's range ends (LAS)
};
// The block's range: unset ends trimmed to the dependent variable, the
// regressors and the instruments; the sample, the stored sample and every
// entry with a missing value masked out; the spread values (non-positive
// left out); errors 510, 511 and 505. Then the regressor views, the
// dependent data and the regressor accessor. Returns the cluster values.
EntryValues PrepareRegressionRange(ResultsBlock* block, const RegressionRangeSpecification& spec);
// The parameters of a fit: dependent, start end, residuals, coefficients;
// the second without the coefficients.
extern const uint16_t kFitTemplate[];
extern const uint16_t kFitTemplateNoCoefficients[];
// LAS, EQU and ENT by their positions in the options (-1: not an option of
// the instruction); the dependent variable from slot 1.
RegressionSpecification SpecificationFromOptions(int last, int equation, int entries);
// ReadRegressionSpecification, error 403 (name, what) without a dependent
// variable, then PrepareRegressionRange. Returns the cluster values.
EntryValues ReadLinearFit(ResultsBlock* block, const char* name, const char* what, const RegressionSpecification& spec,
                          const RegressionRangeSpecification& where, int32_t extraSlots = 0);

// The robust-covariance options, in this order: ROB, LAG, LWI, LWF, DAM, CLU.
OptionList LagWindowOptions();
// Whether a fit's covariance is the robust one: ROB, or any of LAGS,
// LWINDOW and CLUSTER alone, since they describe nothing else (options by
// their positions, -1 for one the instruction lacks). Where the weights
// already come from the moments' robust cross product (GMM with updated
// weights) those options shape the weights, and only ROB asks for more.
bool RobustCovarianceAsked(int rob, int lag, int lwi, int clu, bool robustWeights = false);
// The list with the entries appended.
OptionList& operator+=(OptionList& list, const OptionList& more);

// The options LINREG, RLS and RREG begin with: ENT, EQU, LAS, PRI (on),
// VCV, SMP and SPR.
OptionList LinearFitOptions();
// ReadLinearFit for an instruction whose options begin with
// LinearFitOptions(): its LAS, EQU, ENT, SMP and SPR, the range slots and
// the dependent variable (403 "name needs a dependent variable").
EntryValues ReadLinearFitFromOptions(ResultsBlock* block, const char* name);

// The range parameters (slots 2 and 3); with LAS also the last regression's
// range ends and sample.
RegressionRangeSpecification RangeFromSlots(bool last);

// After a fit's statistics: the coefficient table, then the publish step
// (the covariance matrix printed when asked) with the single-equation
// flags: arrays, variance, counts, sample, standard errors, save.
constexpr int kPublishSingleEquation =
    kPublishArrays | kPublishVariance | kPublishCounts | kPublishSample | kPublishStdErrors | kPublishSave;
void PrintTableAndPublish(ResultsBlock* block, bool printCovariance, int flags = kPublishSingleEquation);
struct FormulaRecord;
// The named outputs of a fit, each null when not asked for.
struct FitOutputs {
  EquationRecord* equation = nullptr;  // DEF, else EQU: receives the results
  FormulaRecord* formula = nullptr;    // FRM
  SeriesRecord* residuals = nullptr;   // the residuals parameter
  SeriesRecord* coefficients = nullptr;  // the coefficients parameter
};
// DEF (else the given equation) and FRM by their option positions, the
// residuals and coefficients series by their slots (0: none).
FitOutputs FitOutputsFromOptions(int define, int formula, EquationRecord* equation, int residualSlot,
                                 int coefficientSlot);
// %RESIDS gets the residuals in any case.
void StoreFitOutputs(const ResultsBlock* block, const EntryValues& residuals, const FitOutputs& outputs);

// The J test of an instrumental-variables fit after its covariance: uzwzu
// = u'ZWZ'u at the residuals, the degrees given, and by the JRO choice (0
// unset, 1 STA, 2 DIS) the statistic and how it is finished. The work's
// weight matrix must have been copied in (CopyWeightMatrixToWork); without
// robust, the residuals' moment matrix is formed here.
void FinishInstrumentJTest(ResultsBlock* block, RegressionWork* work, const EntryValues& residuals, double degrees,
                           int jro, bool robust);

// The regressor views, the dependent data and the regressor accessor over
// the block's range.
void AttachRegressionData(ResultsBlock* block);
// The LWF weights of lags -L..L (an even count leaves its last out), each lag
// and its lead given their mean so that the covariance stays symmetric; null
// (count 0) for none.
const double* SymmetricUserLagWeights(const ArrayDescriptor* lwf, int32_t* count);
// Entries the interval list excludes are masked out (a mask is made when needed).
void ExcludeIntervals(EntryRange* range, const int32_t* list);
// The values of a vector given as a VECTOR, a column or a row of exactly n
// elements; error 605 (n, 1, rows, columns) otherwise.
const double* VectorValues(const ArrayDescriptor* array, int32_t n);
// In place inverse of a packed matrix; a pivot at most 1e-12 of its diagonal
// element counts as zero. Returns the rank.
int32_t InvertPacked(double* S, int32_t n);

// The robust-covariance window from an estimator's LAG, LWI, LWF and DAM
// options (their positions) and the cluster values (empty: none).
void SetupLagWindowFromOptions(CovarianceSettings* settings, int lag, int lwi, int lwf, int dam,
                               const EntryValues& cluster, const EntryRange* range);
// covariance (packed n, holding H) becomes the sandwich H S H, S the robust
// sum by the settings of the rows of the n per-entry series.
void SandwichFromRows(double* covariance, const EntryValues* rows, int32_t n, const EntryRange* range,
                      CovarianceSettings* settings);
