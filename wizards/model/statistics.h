// The statistics wizards: Univariate Statistics (STATS, EXTREMUM,
// CORRELATE), Cross Correlations (CROSS) and Covariance Matrix (VCV with its
// line of variables). The pattern is that of transform.h.
#pragma once
#include <string>
#include <vector>

#include "wizards/model/outcome.h"

// ---- Univariate Statistics (STATSDIALOG, "Basic Statistics") ----
namespace stats_ids {
constexpr int kSeries = 4, kBasic = 5, kExtreme = 6, kAutocorrelations = 7;
constexpr int kStart = 10, kStartSpin = 11, kEnd = 12, kEndSpin = 13, kSmpl = 15, kNumber = 18, kMethod = 20;
constexpr int kCorrelations = 22, kPartials = 24;
constexpr int kControls = 24;
}  // namespace stats_ids
enum StatsMethod : int { kStatsYule = 0, kStatsBurg = 1 };
struct StatsMemory {
  bool basic = false, extreme = false, autocorrelations = false;
  int method = kStatsYule;
  long number = 0;
  // The warning about no operation is given once a run; after it an OK
  // without operations closes the dialog and writes nothing.
  bool warned = false;
};
StatsMemory& RememberedStats();
struct StatsState {
  std::string series;
  bool basic = false, extreme = false, autocorrelations = false;
  std::string start, end;
  std::string smpl;
  std::string number;
  int method = kStatsYule;
  std::string correlations, partials;
};
StatsState StatsInitialState(const StatsMemory& memory);
// Memory is changed by a refused OK too: the warning and the number are
// remembered as soon as they are checked.
WizardOutcome AcceptStats(const StatsState& state, StatsMemory* memory);

// ---- Cross Correlations (CROSSDIALOG, "Cross-Correlations/Covariances") ----
namespace cross_ids {
constexpr int kSeries1 = 4, kSeries2 = 6, kStart = 9, kStartSpin = 10, kEnd = 11, kEndSpin = 12, kResults = 14;
constexpr int kFromLag = 16, kToLag = 18, kSubtractMeans = 21, kCovariances = 22;
constexpr int kControls = 22;
}  // namespace cross_ids
struct CrossMemory {
  bool has_from = false, has_to = false;
  long from = 0, to = 0;
};
CrossMemory& RememberedCross();
struct CrossState {
  std::string series1, series2;
  std::string start, end;
  std::string results;
  std::string from_lag, to_lag;
  bool subtract_means = true;
  bool covariances = false;
};
CrossState CrossInitialState(const CrossMemory& memory);
WizardOutcome AcceptCross(const CrossState& state, CrossMemory* memory);

// ---- Covariance Matrix (VCVDIALOG, "VCV Wizard") ----
namespace vcv_ids {
constexpr int kVariables = 4, kPickVariables = 5, kStart = 8, kStartSpin = 9, kEnd = 10, kEndSpin = 11;
constexpr int kSmpl = 13, kSpread = 15, kPrint = 16, kCenter = 17;
constexpr int kControls = 17;
}  // namespace vcv_ids
struct VCVMemory {
  bool print = true;
  bool center = false;
};
VCVMemory& RememberedVCV();
struct VCVState {
  std::string variables;
  std::string start, end;
  std::string smpl, spread;
  bool print = true, center = false;
};
// The variables start as the series selected in the series window.
VCVState VCVInitialState(const VCVMemory& memory, const std::vector<std::string>& selected_series);
WizardOutcome AcceptVCV(const VCVState& state, VCVMemory* memory);
