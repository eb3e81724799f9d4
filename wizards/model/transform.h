// The transformation wizards: Transformations (SET, DIFF, ACCUM),
// Differencing (DIFF), Filter/Smooth (FILTER) and Moving Window Statistics
// (MVStats).
//
// Each wizard is a state struct (the dialog's fields as typed), a memory
// struct (what it remembers for the run), the initial state OnInit shows, the
// visibility rules of its type-dependent controls, and AcceptXxx: Validate
// and OnAccept as one function (see outcome.h). Parameters are always the
// input series, the sample range ("/" when empty), then the output series.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "wizards/model/outcome.h"

// ---- Transformations (TRANSFORMDIALOG, "Basic Transformations") ----
namespace transform_ids {
constexpr int kCreate = 4, kBy = 6, kFrom = 8, kStart = 11, kStartSpin = 12, kEnd = 13, kEndSpin = 14;
constexpr int kFormulaLabel = 15, kFormula = 16;
constexpr int kControls = 16;
}  // namespace transform_ids
enum TransformChoice : int {
  kTransformLog = 0,
  kTransformSqrt,
  kTransformDifference,
  kTransformGrowth,
  kTransformRemoveMean,
  kTransformPartialSums,
  kTransformFormula,
};
const std::vector<std::string>& TransformChoiceNames();
struct TransformState {
  std::string create;  // the new series' name
  int by = kTransformFormula;  // -1: nothing chosen
  std::string from;    // the input series picked (empty: none)
  std::string start, end;
  std::string formula;
};
TransformState TransformInitialState();
bool TransformShowsFormula(int by);
// The range spinners' default kind: the default sample for a typed formula,
// the input series' range otherwise.
int TransformSpinKind(int by);
WizardOutcome AcceptTransform(const TransformState& state);

// ---- Differencing (DIFFERDIALOG, "Differencing Data") ----
namespace differ_ids {
constexpr int kInput = 4, kOutput = 6, kStart = 9, kStartSpin = 10, kEnd = 11, kEndSpin = 12, kType = 14;
constexpr int kRegularLabel = 15, kRegular = 16, kSeasonalLabel = 17, kSeasonal = 18;
constexpr int kFractionLabel = 19, kFraction = 20, kPadLabel = 21, kPad = 22, kSpanLabel = 23, kSpan = 24;
constexpr int kControls = 24;
}  // namespace differ_ids
enum DifferChoice : int {
  kDifferOneRegular = 0,
  kDifferTwoRegular,
  kDifferOneSeasonal,
  kDifferRegularSeasonal,
  kDifferOther,
  kDifferFractional,
};
const std::vector<std::string>& DifferChoiceNames();
struct DifferMemory {
  long regular = 0;
  long seasonal = 0;
  double fraction = 0.5;
  double pad = 0.0;
  long span = 12;
};
DifferMemory& RememberedDiffer();
struct DifferState {
  std::string input, output;
  std::string start, end;
  int type = kDifferOneRegular;
  std::string regular, seasonal, fraction, pad, span;
};
DifferState DifferInitialState(const DifferMemory& memory);
// Whether the span field is shown: the workspace's calendar (read when the
// dialog opens) is not one of periods a year, and the type is seasonal
// ("Other" counts as seasonal here whatever its count).
bool DifferShowsSpan(int type, int calendar_kind);
WizardOutcome AcceptDiffer(const DifferState& state, DifferMemory* memory);

// ---- Filter/Smooth (FILTERDIALOG, "Filter/Smooth Data") ----
namespace filter_ids {
constexpr int kInput = 4, kOutput = 6, kStart = 9, kStartSpin = 10, kEnd = 11, kEndSpin = 12, kType = 14;
constexpr int kWidthLabel = 15, kWidth = 16, kByLabel = 17, kBy = 18, kTuningLabel = 19, kTuning = 20;
constexpr int kEndPointLabel = 21, kEndPoint = 22, kTrend = 23, kSeasonal = 24, kWeightsLabel = 25, kWeights = 26;
constexpr int kNormalize = 27;
constexpr int kControls = 27;
}  // namespace filter_ids
enum FilterChoice : int {
  kFilterCenteredFlat = 0,
  kFilterCenteredNxM,
  kFilterHodrickPrescott,
  kFilterHenderson,
  kFilterSpencer,
  kFilterLaggingFlat,
  kFilterLaggingWeights,
  kFilterCenteredWeights,
  kFilterRemoval,
};
const std::vector<std::string>& FilterChoiceNames();
const std::vector<std::string>& FilterEndPointNames();
struct FilterMemory {
  int type = kFilterCenteredFlat;
  int end_point = 0;
  long width = 0;
  long by = 2;
};
FilterMemory& RememberedFilter();
struct FilterState {
  std::string input, output;
  std::string start, end;
  int type = kFilterCenteredFlat;
  std::string width, by, tuning;
  int end_point = 0;
  bool trend = false, seasonal = false;
  std::string weights;
  bool normalize = false;
};
FilterState FilterInitialState(const FilterMemory& memory);
// The controls the type shows (labels with their fields).
std::vector<int> FilterVisibleControls(int type);
WizardOutcome AcceptFilter(const FilterState& state, FilterMemory* memory);

// ---- Moving Window Statistics (MVSTATSDIALOG) ----
namespace mvstats_ids {
constexpr int kInput = 4, kMeans = 6, kVariances = 8, kMinima = 10, kMaxima = 12, kMedians = 14, kIQRanges = 16;
constexpr int kStart = 19, kStartSpin = 20, kEnd = 21, kEndSpin = 22, kWidth = 24, kLagging = 25, kCentered = 26;
constexpr int kEndPoint = 28;
constexpr int kControls = 28;
}  // namespace mvstats_ids
constexpr const char* kMVStatsTitle = "Moving Window Statistics";
const std::vector<std::string>& MVStatsEndPointNames();
// The six outputs in the order of their options.
enum MVStatsOutput : int { kMVMeans = 0, kMVVariances, kMVMinima, kMVMaxima, kMVMedians, kMVIQRanges };
struct MVStatsMemory {
  long width = 0;
  bool centered = false;
  int end_point = 0;
};
MVStatsMemory& RememberedMVStats();
struct MVStatsState {
  std::string input;
  std::array<std::string, 6> outputs;  // by MVStatsOutput
  std::string start, end;
  std::string width;
  bool centered = false;
  int end_point = 0;
};
MVStatsState MVStatsInitialState(const MVStatsMemory& memory);
WizardOutcome AcceptMVStats(const MVStatsState& state, MVStatsMemory* memory);
