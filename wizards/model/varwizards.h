// The linear-systems wizards: VAR set-up (SYSTEM ... END(SYSTEM), ESTIMATE),
// Single-Equation Forecasts (UFORECAST) and VAR Forecast/Analyze (FORECAST,
// IMPULSE, ERRORS, SIMULATE, HISTORY). The pattern is that of outcome.h.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "wizards/model/outcome.h"

// ---- VAR (Setup/Estimate) (VARDIALOG, "VAR Wizard") ----
namespace var_ids {
constexpr int kName = 4, kEndogenous = 6, kPickEndogenous = 7, kDeterministic = 9, kPickDeterministic = 10;
constexpr int kLags = 12, kAction = 14, kModelType = 16;
constexpr int kStart = 19, kStartSpin = 20, kEnd = 21, kEndSpin = 22;
constexpr int kTight = 24, kRelative = 26, kMean = 28, kDecayType = 30, kDecay = 32;
// Shown together: the sample (only to estimate), the prior (only Bayesian),
// the decay parameter (also needs a decay type).
constexpr int kSampleFirst = 17, kSampleLast = 22, kPriorFirst = 23, kPriorLast = 30, kDecayFirst = 31;
constexpr int kControls = 32;
}  // namespace var_ids
enum VarAction : int { kVarDefineAndEstimate = 0, kVarDefineOnly = 1 };
enum VarModelType : int { kVarStandardOLS = 0, kVarBayesian = 1 };
enum VarDecayType : int { kVarDecayNone = 0, kVarDecayHarmonic = 1, kVarDecayGeometric = 2 };
struct VARMemory {
  int action = kVarDefineAndEstimate;
  int model_type = kVarStandardOLS;
  int decay_type = kVarDecayNone;
  double tight = 0.15, relative = 1.0, mean = 1.0, decay = 0.5;
};
VARMemory& RememberedVAR();
struct VARState {
  std::string name;
  std::string endogenous;     // variables field
  std::string deterministic;  // regressor field
  std::string lags;
  int action = kVarDefineAndEstimate;
  int model_type = kVarStandardOLS;
  std::string start, end;
  std::string tight, relative, mean;
  int decay_type = kVarDecayNone;
  std::string decay;
};
// The endogenous variables start as the series selected in the series window.
VARState VARInitialState(const VARMemory& memory, const std::vector<std::string>& selected_series);
struct VARVisibility {
  bool sample = true, prior = false, decay = false;
};
VARVisibility VARVisible(int action, int model_type, int decay_type);
WizardOutcome AcceptVAR(const VARState& state, VARMemory* memory);

// ---- The equation and model choices of the forecast wizards ----
// "Last Regression", then the named equations in registry order.
std::vector<std::string> EquationChoiceNames();
// The named models in registry order.
std::vector<std::string> ModelChoiceNames();
// Whether the last regression can be forecast (its coefficients belong to
// (series, lag) regressors).
bool LastRegressionUsable();
// Its estimation range; false when it is not usable.
bool LastRegressionRange(int32_t* first, int32_t* last);
// The range the equation (or, empty, the last regression) or the model was
// estimated over; false when it has none.
bool EquationReferenceRange(const std::string& equation, int32_t* first, int32_t* last);
bool ModelReferenceRange(const std::string& model, int32_t* first, int32_t* last);

// ---- Single-Equation Forecasts (UFORECASTDIALOG) ----
namespace uforecast_ids {
constexpr int kEquation = 4, kAction = 6, kOutputLabel = 7, kOutput = 8, kOtherLabel = 9, kOther = 10;
constexpr int kRangeLabel = 11, kHint = 12, kStart = 13, kStartSpin = 14, kEnd = 15, kEndSpin = 16;
constexpr int kSteps = 18, kStepsSpin = 19, kPrint = 21, kTitleLabel = 22, kTitle = 23;
constexpr int kControls = 23;
}  // namespace uforecast_ids
enum UForecastAction : int { kUfDynamic = 0, kUfStatic = 1, kUfSimulate = 2, kUfBootstrap = 3 };
enum PrintShow : int { kShowNone = 0, kShowOutput = 1, kShowWindow = 2 };
struct UForecastMemory {
  int action = kUfDynamic;
  int print = kShowNone;
};
UForecastMemory& RememberedUForecast();
struct UForecastState {
  std::string equation;  // empty or "Last Regression": the last regression
  int action = kUfDynamic;
  std::string output, other;
  std::string start, end, steps;
  int print = kShowNone;
  std::string title;
};
UForecastState UForecastInitialState(const UForecastMemory& memory);
struct UForecastLabels {
  const char* output;
  const char* other;  // nullptr: the other-series pair hidden
  bool hint;          // "(Leave Blank for Estimation Range)"
  bool title;
  int spin_kind;      // of the date spinners
};
UForecastLabels UForecastShown(int action, int print);
WizardOutcome AcceptUForecast(const UForecastState& state, UForecastMemory* memory);

// ---- VAR (Forecast/Analyze) (VARFORECASTDIALOG, "Linear Systems Forecasts") ----
namespace varforecast_ids {
constexpr int kModel = 4, kAction = 6, kRangeLabel = 7, kHint = 8;
constexpr int kStart = 9, kStartSpin = 10, kEnd = 11, kEndSpin = 12, kSteps = 14, kStepsSpin = 15;
constexpr int kCovarianceLabel = 16, kCovariance = 17, kMatrixLabel = 18, kMatrix = 19;
constexpr int kOutputLabel = 20, kOutput = 21, kOtherLabel = 22, kOther = 23, kPrint = 25, kTitleLabel = 26,
              kTitle = 27;
constexpr int kControls = 27;
}  // namespace varforecast_ids
enum VarForecastAction : int {
  kVfDynamic = 0,
  kVfStatic = 1,
  kVfImpulse = 2,
  kVfErrors = 3,
  kVfSimulate = 4,
  kVfHistory = 5,
};
enum VarCovariance : int { kCvFromModel = 0, kCvInputCovariance = 1, kCvInputFactor = 2 };
struct VARForecastMemory {
  int action = kVfDynamic;
  int print = kShowNone;
};
VARForecastMemory& RememberedVARForecast();
struct VARForecastState {
  std::string model;
  int action = kVfDynamic;
  std::string start, end, steps;
  int covariance = kCvFromModel;
  std::string matrix;
  std::string output, other;
  int print = kShowNone;
  std::string title;
};
// The model starts at the first defined model.
VARForecastState VARForecastInitialState(const VARForecastMemory& memory);
struct VARForecastShown {
  bool dates, hint, covariance, matrix, other, title;
  const char* output_label;
  const char* other_label;
  int spin_kind;
};
VARForecastShown VARForecastVisible(int action, int covariance, int print);
WizardOutcome AcceptVARForecast(const VARForecastState& state, VARForecastMemory* memory);
