// The time-series model wizards: Box-Jenkins (BOXJENK with transfer inputs
// or other regressors), ARCH/GARCH (GARCH), Exponential Smoothing (ESMOOTH)
// and X11. The pattern is that of transform.h.
#pragma once
#include <string>
#include <vector>

#include "wizards/model/outcome.h"
#include "wizards/model/transferlist.h"

// ---- Transfer/Intervention Item (BJTRANSFERDIALOG) ----
namespace bjtransfer_ids {
constexpr int kSeries = 4, kNumerator = 6, kDenominator = 8, kDelay = 10;
constexpr int kControls = 10;
}  // namespace bjtransfer_ids
struct BJTransferState {
  std::string series;
  std::string numerator = "0", denominator = "0", delay = "0";
};
// The record the dialog's OK stores (numbers truncated to whole numbers).
WizardOutcome AcceptBJTransfer(const BJTransferState& state, TransferItemList::Record* record);

// ---- Box-Jenkins (BOXJENKDIALOG, "Box-Jenkins") ----
namespace boxjenk_ids {
constexpr int kSeries = 4, kStart = 7, kStartSpin = 8, kEnd = 9, kEndSpin = 10;
constexpr int kDiffNone = 12, kDiffRegular = 13, kDiffTwoRegular = 14, kDiffSeasonal = 15, kDiffBoth = 16;
constexpr int kNoConstant = 17, kEstimatedConstant = 18, kRemoveMean = 19, kConditional = 21, kMaximum = 22;
constexpr int kAR = 24, kARLags = 26, kMA = 27, kMALags = 29, kSAR = 30, kSARLags = 32, kSMA = 33, kSMALags = 35;
constexpr int kClearSettings = 38, kResiduals = 40, kDefine = 42, kTransfers = 44, kAdd = 45, kRemove = 46;
constexpr int kRegressors = 48, kPickRegressors = 49, kApplyDiffs = 50;
constexpr int kControls = 50;
}  // namespace boxjenk_ids
enum BJDifferencing : int { kBJDiffNone = 0, kBJDiffRegular, kBJDiffTwoRegular, kBJDiffSeasonal, kBJDiffBoth };
enum BJConstant : int { kBJNoConstant = 0, kBJConstant, kBJDemean };
enum BJEstimation : int { kBJConditional = 0, kBJMaximum };
struct BoxJenkMemory {
  int differencing = kBJDiffNone, constant = kBJConstant, estimation = kBJConditional;
  long ar = 0, ma = 0, sar = 0, sma = 0;
  bool apply_diffs = true;
};
BoxJenkMemory& RememberedBoxJenk();
struct BoxJenkState {
  std::string series, start, end;
  int differencing = kBJDiffNone, constant = kBJConstant, estimation = kBJConditional;
  std::string ar, ma, sar, sma;                  // counts
  std::string ar_lags, ma_lags, sar_lags, sma_lags;  // specific lags
  std::string residuals, define;
  TransferItemList transfers;
  std::string regressors;
  bool apply_diffs = true;
};
BoxJenkState BoxJenkInitialState(const BoxJenkMemory& memory);
// "Clear Settings": counts "0", specific lags empty.
void ClearBoxJenkLags(BoxJenkState* state);
// "Apply Differences to These" is enabled only with differencing and shown transfer items.
bool BoxJenkApplyEnabled(const BoxJenkState& state);
WizardOutcome AcceptBoxJenk(const BoxJenkState& state, BoxJenkMemory* memory);

// ---- ARCH/GARCH (GARCHDIALOG, "GARCH Wizard") ----
namespace garch_ids {
constexpr int kVariables = 4, kPickVariables = 5, kSquares = 7, kVariances = 9, kIGarch = 11, kModelType = 13;
constexpr int kUnivariate = 15, kAsymmetric = 16, kDistribution = 18, kShape = 20, kStart = 23, kStartSpin = 24;
constexpr int kEnd = 25, kEndSpin = 26, kResiduals = 28, kVarianceSeries = 30, kRobust = 31, kLags = 33;
constexpr int kWindow = 35, kShowOutput = 36, kShowVCV = 37;
constexpr int kControls = 37;
}  // namespace garch_ids
enum GarchIGarch : int { kIGarchNo = 0, kIGarchDrift, kIGarchNoDrift };
enum GarchUnivariate : int { kGarchUniSimple = 0, kGarchUniVARMA, kGarchUniExponential };
enum GarchDistribution : int { kGarchNormalDist = 0, kGarchStudent, kGarchGED };
// Model types of one variable, and of two or more.
enum GarchOneType : int { kGarchSimple = 0, kGarchEAsymmetric, kGarchESymmetric };
enum GarchManyType : int { kGarchDVech = 0, kGarchBEKK, kGarchVECH, kGarchDiagonal, kGarchCC, kGarchDCC, kGarchEWMA };
const std::vector<std::string>& GarchModelTypeNames(int variables);
const std::vector<std::string>& GarchIGarchNames();
const std::vector<std::string>& GarchUnivariateNames();
const std::vector<std::string>& GarchDistributionNames();
// Whether the model-type list is refilled (and reset to its first entry)
// when the number of variables changes from before to after.
bool GarchTypesRefill(int before, int after);
struct GarchMemory {
  long squares = 1, variances = 1;
  int igarch = kIGarchNo, univariate = kGarchUniSimple, distribution = kGarchNormalDist;
  bool has_shape = false;
  double shape = 0;
  bool asymmetric = false, robust = false;
  double lags = 0;
  int window = 0;
  bool show_output = true, show_vcv = false;
};
GarchMemory& RememberedGarch();
struct GarchState {
  std::string variables;
  std::string squares, variances;  // lagged u**2 terms (Q), lagged variance terms (P)
  int igarch = kIGarchNo, model_type = 0, univariate = kGarchUniSimple;
  bool asymmetric = false;
  int distribution = kGarchNormalDist;
  std::string shape;
  std::string start, end, residuals, variance_series;
  bool robust = false;
  std::string lags;
  int window = 0;
  bool show_output = true, show_vcv = false;
};
GarchState GarchInitialState(const GarchMemory& memory, const std::vector<std::string>& selected_series);
// Variables counted from the field as typed (0 when it does not parse).
int GarchVariableCount(const std::string& variables);
struct GarchView {
  bool univariate = false, shape = false, lags = false, igarch = true;
};
GarchView GarchViewFor(const GarchState& state, int variables);
WizardOutcome AcceptGarch(const GarchState& state, GarchMemory* memory);

// ---- Exponential Smoothing (ESMOOTHDIALOG, "Exponential Smoothing") ----
namespace esmooth_ids {
constexpr int kSeries = 4, kStart = 7, kStartSpin = 8, kEnd = 9, kEndSpin = 10;
constexpr int kTrendNone = 12, kTrendLinear = 13, kTrendExponential = 14, kTrendSelect = 15;
constexpr int kSeasonNone = 17, kSeasonAdditive = 18, kSeasonMultiplicative = 19, kSeasonSelect = 20;
constexpr int kSpanLabel = 21, kSpan = 22, kEstimate = 24, kConstrain = 25, kLevel = 27, kTrend = 29;
constexpr int kSeasonal = 31, kInitialStart = 32, kSmoothed = 35, kFitted = 37, kResiduals = 39, kFactors = 41;
constexpr int kForecasts = 44, kSteps = 46;
constexpr int kControls = 46;
}  // namespace esmooth_ids
enum ESmoothForm : int { kFormNone = 0, kFormFirst = 1, kFormSecond = 2, kFormSelect = 3 };
struct ESmoothMemory {
  int trend = kFormNone, seasonal = kFormNone;
  bool estimate = false, constrain = false;
  double level = 0.9, trend_parameter = 0.1, seasonal_parameter = 0.1;
  bool initial_start = false;
  long steps = 0, span = 12;
};
ESmoothMemory& RememberedESmooth();
struct ESmoothState {
  std::string series, start, end;
  int trend = kFormNone, seasonal = kFormNone;
  std::string span;
  bool estimate = false, constrain = false;
  std::string level, trend_parameter, seasonal_parameter;
  bool initial_start = false;
  std::string smoothed, fitted, residuals, factors, forecasts, steps;
};
ESmoothState ESmoothInitialState(const ESmoothMemory& memory);
struct ESmoothView {
  bool estimate_forced = false, level = false, trend = false, seasonal = false, factors = false;
  bool constrain = false, initial = false, span = false;
};
ESmoothView ESmoothViewFor(const ESmoothState& state, int calendar_kind);
WizardOutcome AcceptESmooth(const ESmoothState& state, ESmoothMemory* memory);

// ---- X11 (MSAPDIALOG, "X11 Adjustment") ----
namespace x11_ids {
constexpr int kSeries = 4, kAdjusted = 6, kFactors = 8, kStart = 11, kStartSpin = 12, kEnd = 13, kEndSpin = 14;
constexpr int kMultiplicative = 15, kAdditive = 16, kGraduate = 17, kLower = 19, kUpper = 21, kTradeDay = 22;
constexpr int kOutlierLimit = 24, kEaster = 25, kLaborDay = 26, kThanksgiving = 27;
constexpr int kControls = 27;
}  // namespace x11_ids
struct X11WizardState {
  std::string series, adjusted, factors, start, end;
  bool multiplicative = false;
  bool graduate = true;
  std::string lower = " 1.5", upper = " 2.5";
  bool trade_day = false;
  std::string outlier_limit = " 2.5";
  bool easter = false, labor_day = false, thanksgiving = false;
};
// X11's own defaults: graduation at 1.5 and 2.5 sigma, 2.5 for trading days.
X11WizardState X11InitialState();
WizardOutcome AcceptX11(const X11WizardState& state);
