// The dialogs of the Statistics menu's wizards: Univariate Statistics, Cross
// Correlations and Covariance Matrix.
#include "wizards/model/lists.h"
#include "wizards/model/statistics.h"
#include "wizards/model/workspace.h"
#include "wizards/win32/wizarddialogs.h"

namespace {
// OnInit and Accept are two halves of one mapping between a StatsState and the controls. A new
// setting needs a line in each, or it is either shown and lost or read without a starting value.
class StatsDialogClass : public WizardDialogClass {
 public:
  StatsDialogClass() : WizardDialogClass("STATSDIALOG", stats_ids::kControls) {}
  void OnInit() override {
    using namespace stats_ids;
    // A working copy: edits stay in the controls until Accept, so the remembered state is not
    // touched by filling the dialog.
    const StatsState s = StatsInitialState(RememberedStats());
    FillSeriesCombo(kSeries);
    SetCheck(kBasic, s.basic);
    SetCheck(kExtreme, s.extreme);
    SetCheck(kAutocorrelations, s.autocorrelations);
    // The start and end spinners are tied to the series combo here. No start or end text is taken
    // from the initial state, though Accept reads both fields.
    SetRangeItems(kStartSpin, kEndSpin, kSeries);
    FillSeriesComboOrBlank(kSmpl);
    SetControlText(kNumber, s.number);
    FillChoices(kMethod, {"Yule", "Burg"}, s.method);
    FillSeriesComboOrBlank(kCorrelations);
    FillSeriesComboOrBlank(kPartials);
    SetFocusControl(kSeries);
  }
  WizardOutcome Accept() override {
    using namespace stats_ids;
    StatsState s;
    s.series = Text(kSeries);
    s.basic = GetCheck(kBasic);
    s.extreme = GetCheck(kExtreme);
    s.autocorrelations = GetCheck(kAutocorrelations);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.smpl = Text(kSmpl);
    s.number = Text(kNumber);
    s.method = Choice(kMethod);
    s.correlations = Text(kCorrelations);
    s.partials = Text(kPartials);
    // The remembered state goes in by pointer, next to the new one, so the model side can update
    // it; the dialog itself never writes to it.
    return AcceptStats(s, &RememberedStats());
  }
};

class CrossDialogClass : public WizardDialogClass {
 public:
  CrossDialogClass() : WizardDialogClass("CROSSDIALOG", cross_ids::kControls) {}
  void OnInit() override {
    using namespace cross_ids;
    const CrossState s = CrossInitialState(RememberedCross());
    FillSeriesCombo(kSeries1);
    FillSeriesCombo(kSeries2);
    // The range is tied to the first series; the second has no part in this call.
    SetRangeItems(kStartSpin, kEndSpin, kSeries1);
    FillSeriesComboOrBlank(kResults);
    SetControlText(kFromLag, s.from_lag);
    SetControlText(kToLag, s.to_lag);
    SetCheck(kSubtractMeans, s.subtract_means);
    SetCheck(kCovariances, s.covariances);
    SetFocusControl(kSeries1);
  }
  WizardOutcome Accept() override {
    using namespace cross_ids;
    CrossState s;
    s.series1 = Text(kSeries1);
    s.series2 = Text(kSeries2);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.results = Text(kResults);
    s.from_lag = Text(kFromLag);
    s.to_lag = Text(kToLag);
    s.subtract_means = GetCheck(kSubtractMeans);
    s.covariances = GetCheck(kCovariances);
    return AcceptCross(s, &RememberedCross());
  }
};

class VCVDialogClass : public WizardDialogClass {
 public:
  VCVDialogClass() : WizardDialogClass("VCVDIALOG", vcv_ids::kControls) {}
  void OnInit() override {
    using namespace vcv_ids;
    // The series names selected at opening are passed along with the remembered settings, so both
    // can shape the starting variables text.
    const VCVState s = VCVInitialState(RememberedVCV(), SelectedSeriesNames());
    SetControlText(kVariables, s.variables);
    // This dialog has a list of variables and no single series combo, so 0 stands where the other
    // two dialogs here name a series control.
    SetRangeItems(kStartSpin, kEndSpin, 0);
    FillSeriesComboOrBlank(kSmpl);
    FillSeriesComboOrBlank(kSpread);
    SetCheck(kPrint, s.print);
    SetCheck(kCenter, s.center);
    SetFocusControl(kVariables);
  }
  // Reacts to a click on the pick button alone; typing in the variables field needs no handling
  // because Accept reads the text afresh.
  void OnControl(int index, int code) override {
    // The field's variables, edited in "Select Variables", written back.
    if (index == vcv_ids::kPickVariables && code == BN_CLICKED) EditVariablesField(vcv_ids::kVariables);
  }
  WizardOutcome Accept() override {
    using namespace vcv_ids;
    VCVState s;
    s.variables = Text(kVariables);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.smpl = Text(kSmpl);
    s.spread = Text(kSpread);
    s.print = GetCheck(kPrint);
    s.center = GetCheck(kCenter);
    return AcceptVCV(s, &RememberedVCV());
  }
};
}  // namespace

// The temporary dialog lives until the end of the full expression, so it outlasts the modal run
// whose result is returned.
bool RunStatsWizard() { return StatsDialogClass().RunModal(); }
bool RunCrossWizard() { return CrossDialogClass().RunModal(); }
bool RunVCVWizard() { return VCVDialogClass().RunModal(); }
