// The regression wizards: Univariate Regressions (LINREG, AR1, RREG, STWISE,
// with INSTRUMENTS for the instrumental-variable methods), Limited/Discrete
// Dependent Variables (DDV, LDV), Panel Data Regressions (PREG) and
// Equation/FRML Definition (EQUATION, FRML, NONLIN). The pattern is that of
// transform.h; every one writes its regressors on a "#" line after the
// instruction.
#pragma once
#include <string>
#include <vector>

#include "wizards/model/lists.h"
#include "wizards/model/outcome.h"

// ---- Shared parts of the regression dialogs ----

// The lag windows of the robust groups; kLagWindowPanel only while the
// calendar is a panel.
enum LagWindowChoice : int {
  kLagWindowFlat = 0,
  kLagWindowNewey,
  kLagWindowParzen,
  kLagWindowQuadratic,
  kLagWindowPanel,
};
std::vector<std::string> LagWindowChoiceNames(bool panel_calendar);
// Whether the workspace's calendar is a panel (the window list then offers
// "Panel Clustered").
bool CurrentCalendarIsPanel();

// The options of a robust group: "LWINDOW=PANEL" for the panel window,
// otherwise with lags above 0 "LAGS=%lg" and the window's option (nothing
// for the flat window).
void AddLagWindowOptions(int window, double lags, std::vector<std::string>* options);

// A regressor field parsed into list; a failure selects the refused part.
bool ReadRegressorField(const std::string& text, int field, RegressItemList* list, WizardRefusal* refusal);
// The regressor field OnInit shows: the last regression's regressors, and
// its dependent variable in *dependent (left alone when there is none).
std::string RegressorsFromLastRegression(std::string* dependent);
// The instruments field OnInit shows: the list INSTRUMENTS set, when any.
std::string CurrentInstrumentsField();

// ---- Univariate Regressions (REGRESSIONDIALOG, "Univariate Regressions") ----
namespace regression_ids {
constexpr int kDependent = 5, kMethod = 7, kStart = 10, kStartSpin = 11, kEnd = 12, kEndSpin = 13, kSmpl = 15;
constexpr int kResiduals = 17, kRegressors = 19, kPickRegressors = 20, kInstrumentsLabel = 21, kInstruments = 22;
constexpr int kPickInstruments = 23, kRobust = 24, kLagsLabel = 25, kLags = 26, kWindowLabel = 27, kWindow = 28;
constexpr int kAR1Label = 29, kAR1Method = 30, kRhoLabel = 31, kRho = 32, kEstimatorLabel = 33, kEstimator = 34;
constexpr int kQuantileLabel = 35, kQuantile = 36, kSelectionLabel = 37, kSelection = 38, kEnterLabel = 39;
constexpr int kEnter = 40, kStayLabel = 41, kStay = 42, kShowOutput = 43, kShowVCV = 44, kDefineLabel = 45;
constexpr int kDefine = 46, kSpreadLabel = 47, kSpread = 48;
constexpr int kClearSettings = 3;
constexpr int kControls = 48;
}  // namespace regression_ids
enum RegressionMethod : int {
  kRegressLeastSquares = 0,
  kRegressTwoStage,
  kRegressGMM,
  kRegressAR1,
  kRegressAR1IV,
  kRegressRobust,
  kRegressStepwise,
};
enum AR1Method : int { kAR1HiLu = 0, kAR1Corc, kAR1MaxL, kAR1Search, kAR1PraisWinsten, kAR1User };
enum RobustEstimator : int { kRobustLAD = 0, kRobustQuantile };
enum StepwiseMethod : int { kStepwiseBoth = 0, kStepwiseForward, kStepwiseBackward };
const std::vector<std::string>& RegressionMethodNames();
const std::vector<std::string>& AR1MethodNames();
const std::vector<std::string>& RobustEstimatorNames();
const std::vector<std::string>& StepwiseMethodNames();

struct RegressionMemory {
  int method = kRegressLeastSquares, ar1_method = kAR1HiLu;
  double rho = 0.5;
  int estimator = kRobustLAD;
  double quantile = 0.5;
  int selection = kStepwiseBoth;
  double enter = 0.2, stay = 0.2;
  int window = kLagWindowFlat;
  double lags = 0;
  bool robust = false, show_output = true, show_vcv = false;
};
RegressionMemory& RememberedRegression();
struct RegressionState {
  std::string dependent;
  int method = kRegressLeastSquares;
  std::string start, end, smpl, residuals;
  std::string regressors, instruments;
  bool robust = false;
  std::string lags;
  int window = kLagWindowFlat;
  int ar1_method = kAR1HiLu;
  std::string rho;
  int estimator = kRobustLAD;
  std::string quantile;
  int selection = kStepwiseBoth;
  std::string enter, stay;
  bool show_output = true, show_vcv = false;
  std::string define, spread;
};
// The remembered choices, the regressors (and dependent variable) of the
// last regression and the current instruments.
RegressionState RegressionInitialState(const RegressionMemory& memory);
// "Clear Settings".
void ClearRegressionState(RegressionState* state);
// Which groups the method shows and what is enabled in them.
struct RegressionView {
  bool robust_group = false, ar1_group = false, estimator_group = false, stepwise_group = false;
  bool instruments = false;
  bool robust_enabled = true, robust_checked = false;  // GMM: forced on, disabled
  bool lags = false, window = false, rho = false, quantile = false, enter = false, stay = false;
};
RegressionView RegressionViewFor(const RegressionState& state);
WizardOutcome AcceptRegression(const RegressionState& state, RegressionMemory* memory);

// ---- Limited/Discrete Dependent Variables (DDVDIALOG) ----
namespace ddv_ids {
constexpr int kDependent = 5, kMethod = 7, kDistribution = 9, kExtra1Label = 10, kExtra1 = 11, kExtra2Label = 12;
constexpr int kExtra2 = 13, kStart = 16, kStartSpin = 17, kEnd = 18, kEndSpin = 19, kSmpl = 21, kResiduals = 23;
constexpr int kRegressors = 25, kPickRegressors = 26, kRobust = 27, kLags = 29, kWindow = 31;
constexpr int kShowOutput = 32, kShowVCV = 33;
constexpr int kClearSettings = 3;
constexpr int kControls = 33;
}  // namespace ddv_ids
enum DDVMethod : int {
  kDDVProbit = 0,
  kDDVLogit,
  kDDVBinary,
  kDDVOrdered,
  kDDVMultinomial,
  kDDVConditional,
  kDDVCount,
  kDDVCensored,
  kDDVTruncated,
};
enum DDVDistribution : int { kDDVNormal = 0, kDDVLogistic, kDDVExtreme };
const std::vector<std::string>& DDVMethodNames();
const std::vector<std::string>& DDVDistributionNames();
struct DDVMemory {
  int method = kDDVProbit, distribution = kDDVNormal;
  bool robust = false;
  int window = kLagWindowFlat;
  double lags = 0;
  bool show_output = true, show_vcv = false;
};
DDVMemory& RememberedDDV();
struct DDVState {
  std::string dependent;
  int method = kDDVProbit, distribution = kDDVNormal;
  std::string extra1, extra2;  // individuals and modes, or the lower and upper limits
  std::string start, end, smpl, residuals, regressors;
  bool robust = false;
  std::string lags;
  int window = kLagWindowFlat;
  bool show_output = true, show_vcv = false;
};
DDVState DDVInitialState(const DDVMemory& memory);
// What a method change does to the distribution and the two extra fields.
struct DDVMethodView {
  int distribution = -1;  // forced choice, -1: left as it is
  bool distribution_enabled = false;
  bool extras_shown = false;
  std::string label1, label2;
};
DDVMethodView DDVViewForMethod(int method);
WizardOutcome AcceptDDV(const DDVState& state, DDVMemory* memory);

// ---- Panel Data Regressions (PREGDIALOG, "Panel Regression Wizard") ----
namespace preg_ids {
constexpr int kDependent = 5, kMethod = 7, kEffects = 9, kStart = 12, kStartSpin = 13, kEnd = 14, kEndSpin = 15;
constexpr int kRegressors = 17, kPickRegressors = 18, kSmpl = 20, kResiduals = 22, kFixVariances = 23;
constexpr int kRandom = 25, kIndividual = 27, kTime = 29, kShowOutput = 30, kShowVCV = 31;
constexpr int kClearSettings = 3;
constexpr int kControls = 31;
}  // namespace preg_ids
enum PRegMethod : int { kPRegFixed = 0, kPRegRandom, kPRegFirstDifferences, kPRegSUR, kPRegBetween };
enum PRegEffects : int { kPRegIndividual = 0, kPRegTime, kPRegBoth };
const std::vector<std::string>& PRegMethodNames();
const std::vector<std::string>& PRegEffectsNames();
struct PRegMemory {
  int method = kPRegFixed, effects = kPRegIndividual;
  bool show_output = true, show_vcv = false;
};
PRegMemory& RememberedPReg();
struct PRegState {
  std::string dependent;
  int method = kPRegFixed, effects = kPRegIndividual;
  std::string start, end, regressors, smpl, residuals;
  bool fix_variances = false;
  std::string random, individual, time;
  bool show_output = true, show_vcv = false;
};
PRegState PRegInitialState(const PRegMemory& memory);
struct PRegView {
  bool effects = false, fix_variances = false, random = false, individual = false, time = false;
};
PRegView PRegViewFor(const PRegState& state);
WizardOutcome AcceptPReg(const PRegState& state, PRegMemory* memory);

// ---- Equation/FRML Definition (EQUATIONDIALOG, "Equation/FRML Creation") ----
namespace equation_ids {
constexpr int kCreate = 4, kName = 6, kDependent = 8, kIdentity = 9, kVarianceLabel = 10, kVariance = 11;
constexpr int kFormulaLabel = 12, kFormula = 13, kPickRegressors = 14, kParametersLabel = 15, kParameters = 16;
constexpr int kControls = 16;
}  // namespace equation_ids
enum EquationKind : int { kEquationLinear = 0, kEquationGeneral, kEquationFromLinear };
const std::vector<std::string>& EquationKindNames();
struct EquationMemory {
  int kind = kEquationLinear;
  bool identity = false;
};
EquationMemory& RememberedEquation();
struct EquationState {
  int kind = kEquationLinear;
  std::string name, dependent;
  bool identity = false;
  std::string variance;
  std::string formula;     // the regressors, or the formula of a general FRML
  std::string parameters;  // the free parameters, or the coefficient VECTOR's name
};
EquationState EquationInitialState(const EquationMemory& memory);
WizardOutcome AcceptEquation(const EquationState& state, EquationMemory* memory);
