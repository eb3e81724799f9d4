// The dialogs of the time-series model wizards: Box-Jenkins with its
// transfer items, ARCH/GARCH, Exponential Smoothing and X11.
#include <cstdio>

#include "core/calendar/calendar.h"
#include "wizards/model/lists.h"
#include "wizards/model/regression.h"
#include "wizards/model/tsmodels.h"
#include "wizards/model/workspace.h"
#include "wizards/win32/modelwizards.h"
#include "wizards/win32/wizarddialogs.h"

namespace {

// The radio button of a group that is checked (the first when none is).
int CheckedRadio(const EDialog* dialog, int first, int count) {
  // The result is an offset, the same numbering DialogSetRadioGroup takes when the group is
  // filled: with the third button of a group checked it is 2.
  for (int i = 0; i < count; ++i)
    if (dialog->GetCheck(first + i)) return i;
  return 0;
}

class BJTransferDialogClass : public WizardDialogClass {
 public:
  explicit BJTransferDialogClass(TransferItemList::Record* record)
      : WizardDialogClass("BJTRANSFERDIALOG", bjtransfer_ids::kControls), record_(record) {}
  void OnInit() override {
    using namespace bjtransfer_ids;
    FillSeriesComboPlain(kSeries);
    // The two orders and the delay start at zero, so an item can be accepted after just choosing
    // its series.
    for (int i : {kNumerator, kDenominator, kDelay}) SetControlText(i, "0");
    SetFocusControl(kSeries);
  }
  WizardOutcome Accept() override {
    using namespace bjtransfer_ids;
    BJTransferState s;
    s.series = Text(kSeries);
    s.numerator = Text(kNumerator);
    s.denominator = Text(kDenominator);
    s.delay = Text(kDelay);
    return AcceptBJTransfer(s, record_);
  }
  // The record is the caller's; nothing goes into the input window.
  void OnAccept() override {}

 private:
  // Not owned. It has to stay valid for the whole modal run, since Accept fills it through this
  // pointer.
  TransferItemList::Record* record_;
};

// Holds the transfer items itself in transfers_; the list box is a picture of that list, rebuilt
// after each change. State gathers what Refresh needs, and Accept adds the remaining fields to it.
class BoxJenkDialogClass : public RegressionWizardDialogClass {
 public:
  BoxJenkDialogClass() : RegressionWizardDialogClass("BOXJENKDIALOG", boxjenk_ids::kControls) {}
  void OnInit() override {
    using namespace boxjenk_ids;
    const BoxJenkState s = BoxJenkInitialState(RememberedBoxJenk());
    FillSeriesComboPlain(kSeries);
    SetRangeItems(kStartSpin, kEndSpin, kSeries);
    DialogSetRadioGroup(this, kDiffNone, 5, s.differencing);
    DialogSetRadioGroup(this, kNoConstant, 3, s.constant);
    DialogSetRadioGroup(this, kConditional, 2, s.estimation);
    SetControlText(kAR, s.ar);
    SetControlText(kMA, s.ma);
    SetControlText(kSAR, s.sar);
    SetControlText(kSMA, s.sma);
    FillSeriesComboOrBlank(kResiduals);
    SetCheck(kApplyDiffs, s.apply_diffs);
    // One column of 111 units and three of 48, as dialog units a quarter of these.
    const int stops[] = {111 / 2, 111 / 2 + 48 / 2, 111 / 2 + 48};
    // Integer division makes the stops 55, 79 and 103: the first column ends at 111 / 2 = 55, and
    // each later stop is 24 further on. The count of 3 must match the array.
    SendMessageA(ControlWindow(kTransfers), LB_SETTABSTOPS, 3, reinterpret_cast<LPARAM>(stops));
    Refresh();
    SetFocusControl(kSeries);
  }
  void OnControl(int index, int code) override {
    using namespace boxjenk_ids;
    if (code == BN_CLICKED) {
      // Resets the four orders to zero and empties their lag lists. Differencing, constant,
      // estimation and the transfer items are left as they are.
      if (index == kClearSettings) {
        for (int i : {kAR, kMA, kSAR, kSMA}) SetControlText(i, "0");
        for (int i : {kARLags, kMALags, kSARLags, kSMALags}) SetControlText(i, "");
      } else if (index == kAdd) {
        TransferItemList::Record record;
        // The comma joins both calls under the if, so a cancelled dialog neither adds the record
        // nor redraws the list.
        if (BJTransferDialogClass(&record).RunModal()) transfers_.Add(record), FillTransfers();
      } else if (index == kRemove) {
        // The selection is read before the list box is rebuilt, because FillTransfers empties it
        // and the selection goes with its contents.
        transfers_.RemoveItems(ListBoxSelection(ControlWindow(kTransfers)));
        FillTransfers();
      } else if (index == kPickRegressors) {
        EditRegressorField(kRegressors);
      }
    }
    // Runs after other notifications as well as clicks, so a change of series or an added transfer
    // item is taken into account at once.
    Refresh();
  }
  WizardOutcome Accept() override {
    using namespace boxjenk_ids;
    BoxJenkState s = State();
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.ar = Text(kAR), s.ma = Text(kMA), s.sar = Text(kSAR), s.sma = Text(kSMA);
    s.ar_lags = Text(kARLags), s.ma_lags = Text(kMALags), s.sar_lags = Text(kSARLags), s.sma_lags = Text(kSMALags);
    s.residuals = Text(kResiduals);
    s.define = Text(kDefine);
    s.regressors = Text(kRegressors);
    s.apply_diffs = GetCheck(kApplyDiffs);
    return AcceptBoxJenk(s, &RememberedBoxJenk());
  }

 private:
  // Deliberately partial: it carries the series, the three radio groups and a copy of the transfer
  // items. A setting that BoxJenkApplyEnabled comes to depend on must be read here and not just in
  // Accept.
  BoxJenkState State() const {
    using namespace boxjenk_ids;
    BoxJenkState s;
    s.series = Text(kSeries);
    s.differencing = CheckedRadio(this, kDiffNone, 5);
    s.constant = CheckedRadio(this, kNoConstant, 3);
    s.estimation = CheckedRadio(this, kConditional, 2);
    s.transfers = transfers_;
    return s;
  }
  void FillTransfers() {
    HWND list = ControlWindow(boxjenk_ids::kTransfers);
    // Clears the old rows first; otherwise each refill would append the whole list again.
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < transfers_.Count(); ++i)
      SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(transfers_.ItemText(i).c_str()));
  }
  void Refresh() { EnableControl(boxjenk_ids::kApplyDiffs, BoxJenkApplyEnabled(State())); }
  TransferItemList transfers_;
};

class GarchDialogClass : public WizardDialogClass {
 public:
  GarchDialogClass() : WizardDialogClass("GARCHDIALOG", garch_ids::kControls) {}
  void OnInit() override {
    using namespace garch_ids;
    const GarchState s = GarchInitialState(RememberedGarch(), SelectedSeriesNames());
    SetMultilineText(kVariables, s.variables);
    SetControlText(kSquares, s.squares);
    SetControlText(kVariances, s.variances);
    FillChoices(kIGarch, GarchIGarchNames(), s.igarch);
    // Set before the model types are filled, so that Update below compares the text against the
    // count the list was built for.
    count_ = GarchVariableCount(s.variables);
    // Starts at the first entry, because the list of types itself depends on the number of
    // variables.
    FillChoices(kModelType, GarchModelTypeNames(count_), 0);
    FillChoices(kUnivariate, GarchUnivariateNames(), s.univariate);
    SetCheck(kAsymmetric, s.asymmetric);
    FillChoices(kDistribution, GarchDistributionNames(), s.distribution);
    SetControlText(kShape, s.shape);
    AddSpinners(kStartSpin, kEndSpin);
    FillSeriesComboOrBlank(kResiduals);
    FillSeriesComboOrBlank(kVarianceSeries);
    SetCheck(kRobust, s.robust);
    SetControlText(kLags, s.lags);
    FillChoices(kWindow, LagWindowChoiceNames(false), s.window);
    SetCheck(kShowOutput, s.show_output);
    SetCheck(kShowVCV, s.show_vcv);
    Update();
    SetFocusControl(kVariables);
  }
  void OnControl(int index, int code) override {
    using namespace garch_ids;
    // The field's text is parsed into a list, edited in the dialog and written back if that is
    // accepted. Text that does not parse is refused with the offending part marked: position 4 and
    // length 3 give the span 4 to 7. The early return then skips the update.
    if (index == kPickVariables && code == BN_CLICKED) {
      DepvarList list;
      const ListError e = ParseVariablesText(Text(kVariables), &list);
      if (!e.ok()) {
        ShowRefusal({e.message, kVariables, e.position, e.position + e.length});
        return;
      }
      if (RunDepvarDialog(&list)) SetMultilineText(kVariables, list.FieldText());
    }
    // From the variables field, only a change of text matters; its other notifications, such as
    // gaining focus, would repeat the work for nothing.
    if (index == kVariables && code != EN_CHANGE) return;
    Update();
  }
  WizardOutcome Accept() override { return AcceptGarch(State(), &RememberedGarch()); }

 private:
  // Serves both Update and Accept, so the view is worked out from the same reading of the controls
  // that is finally submitted.
  GarchState State() const {
    using namespace garch_ids;
    GarchState s;
    s.variables = Text(kVariables);
    s.squares = Text(kSquares);
    s.variances = Text(kVariances);
    s.igarch = Choice(kIGarch);
    s.model_type = Choice(kModelType);
    s.univariate = Choice(kUnivariate);
    s.asymmetric = GetCheck(kAsymmetric);
    s.distribution = Choice(kDistribution);
    s.shape = Text(kShape);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.residuals = Text(kResiduals);
    s.variance_series = Text(kVarianceSeries);
    s.robust = GetCheck(kRobust);
    s.lags = Text(kLags);
    s.window = Choice(kWindow);
    s.show_output = GetCheck(kShowOutput);
    s.show_vcv = GetCheck(kShowVCV);
    return s;
  }
  void Update() {
    using namespace garch_ids;
    const int count = GarchVariableCount(Text(kVariables));
    // Compares the count the list was built for with the new one, so count_ may be overwritten
    // only after this test. A refill returns to the first model type, dropping the user's choice.
    if (GarchTypesRefill(count_, count)) {
      ResetCombo(kModelType);
      FillChoices(kModelType, GarchModelTypeNames(count), 0);
    }
    count_ = count;
    // State is read after a possible refill, so its model type refers to the list now in the
    // combo.
    const GarchView v = GarchViewFor(State(), count);
    // The control numbered just before each combo or field is switched together with it, so these
    // pairs must keep adjacent ids.
    ShowControls({kUnivariate - 1, kUnivariate}, v.univariate);
    ShowControls({kShape - 1, kShape}, v.shape);
    for (int i : {kLags - 1, kLags, kWindow - 1, kWindow}) EnableControl(i, v.lags);
    // State reads disabled controls too, so the choice is put back to kIGarchNo before the combo
    // is greyed out. Otherwise an earlier choice would still be submitted.
    if (!v.igarch) SetComboSelection(kIGarch, kIGarchNo);
    EnableControl(kIGarch, v.igarch);
  }
  int count_ = 0;
};

class ESmoothDialogClass : public WizardDialogClass {
 public:
  ESmoothDialogClass() : WizardDialogClass("ESMOOTHDIALOG", esmooth_ids::kControls) {}
  void OnInit() override {
    using namespace esmooth_ids;
    const ESmoothState s = ESmoothInitialState(RememberedESmooth());
    FillSeriesComboPlain(kSeries);
    SetRangeItems(kStartSpin, kEndSpin, kSeries);
    DialogSetRadioGroup(this, kTrendNone, 4, s.trend);
    DialogSetRadioGroup(this, kSeasonNone, 4, s.seasonal);
    SetControlText(kSpan, s.span);
    SetCheck(kEstimate, s.estimate);
    SetCheck(kConstrain, s.constrain);
    SetControlText(kLevel, s.level);
    SetControlText(kTrend, s.trend_parameter);
    SetControlText(kSeasonal, s.seasonal_parameter);
    SetCheck(kInitialStart, s.initial_start);
    for (int i : {kSmoothed, kFitted, kResiduals, kFactors, kForecasts}) FillSeriesComboOrBlank(i);
    SetControlText(kSteps, s.steps);
    Update();
    SetFocusControl(kSeries);
  }
  void OnControl(int, int code) override {
    // The settings that shape the view are radio buttons and check boxes, so typing in a field
    // causes no update.
    if (code == BN_CLICKED) Update();
  }
  WizardOutcome Accept() override { return AcceptESmooth(State(), &RememberedESmooth()); }

 private:
  ESmoothState State() const {
    using namespace esmooth_ids;
    ESmoothState s;
    s.series = Text(kSeries);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    // Offsets 0 to 3 from the first button of each group, matching the numbering used to set the
    // groups in OnInit.
    s.trend = CheckedRadio(this, kTrendNone, 4);
    s.seasonal = CheckedRadio(this, kSeasonNone, 4);
    s.span = Text(kSpan);
    s.estimate = GetCheck(kEstimate);
    s.constrain = GetCheck(kConstrain);
    s.level = Text(kLevel);
    s.trend_parameter = Text(kTrend);
    s.seasonal_parameter = Text(kSeasonal);
    s.initial_start = GetCheck(kInitialStart);
    s.smoothed = Text(kSmoothed);
    s.fitted = Text(kFitted);
    s.residuals = Text(kResiduals);
    s.factors = Text(kFactors);
    s.forecasts = Text(kForecasts);
    s.steps = Text(kSteps);
    return s;
  }
  void Update() {
    using namespace esmooth_ids;
    const ESmoothView v = ESmoothViewFor(State(), CurrentCalendar.kind);
    // When estimation is forced the box is checked and locked, so that Accept reads it as on. Once
    // it is no longer forced the box is released but stays checked until the user clears it.
    if (v.estimate_forced) SetCheck(kEstimate, true);
    EnableControl(kEstimate, !v.estimate_forced);
    EnableControl(kLevel, v.level);
    EnableControl(kTrend, v.trend);
    EnableControl(kSeasonal, v.seasonal);
    EnableControl(kFactors, v.factors);
    EnableControl(kConstrain, v.constrain);
    EnableControl(kInitialStart, v.initial);
    // The span is hidden where it does not apply, while the other controls here are greyed out;
    // the calendar has a say in it through ESmoothViewFor.
    ShowControls({kSpanLabel, kSpan}, v.span);
  }
};

class X11DialogClass : public WizardDialogClass {
 public:
  X11DialogClass() : WizardDialogClass("MSAPDIALOG", x11_ids::kControls) {}
  void OnInit() override {
    using namespace x11_ids;
    const X11WizardState s = X11InitialState();
    FillSeriesComboPlain(kSeries);
    FillSeriesComboOrBlank(kAdjusted);
    FillSeriesComboOrBlank(kFactors);
    SetRangeItems(kStartSpin, kEndSpin, kSeries);
    // The group's first button means multiplicative, so true becomes offset 0 and false offset 1.
    // Accept needs just the first button's check to recover the flag.
    DialogSetRadioGroup(this, kMultiplicative, 2, s.multiplicative ? 0 : 1);
    SetCheck(kGraduate, s.graduate);
    SetControlText(kLower, s.lower);
    SetControlText(kUpper, s.upper);
    SetCheck(kTradeDay, s.trade_day);
    SetControlText(kOutlierLimit, s.outlier_limit);
    SetFocusControl(kSeries);
  }
  WizardOutcome Accept() override {
    using namespace x11_ids;
    X11WizardState s;
    s.series = Text(kSeries);
    s.adjusted = Text(kAdjusted);
    s.factors = Text(kFactors);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.multiplicative = GetCheck(kMultiplicative);
    s.graduate = GetCheck(kGraduate);
    s.lower = Text(kLower);
    s.upper = Text(kUpper);
    s.trade_day = GetCheck(kTradeDay);
    s.outlier_limit = Text(kOutlierLimit);
    // Easter, Labor Day and Thanksgiving are read here without having been set in OnInit, so the
    // initial state has no influence on them.
    s.easter = GetCheck(kEaster);
    s.labor_day = GetCheck(kLaborDay);
    s.thanksgiving = GetCheck(kThanksgiving);
    return AcceptX11(s);
  }
};

}  // namespace

bool RunBoxJenkWizard() { return BoxJenkDialogClass().RunModal(); }
bool RunGarchWizard() { return GarchDialogClass().RunModal(); }
bool RunESmoothWizard() { return ESmoothDialogClass().RunModal(); }
bool RunX11Wizard() { return X11DialogClass().RunModal(); }

namespace {
struct ModelWizard {
  int id;
  WizardRun run;
};
// Ties each command id to the function that runs its wizard. An id added here must be added to
// kModelWizardIds too, since nothing checks that the two agree.
constexpr ModelWizard kModelWizards[] = {
    {10412, RunRegressionWizard}, {10413, RunDDVWizard},     {10414, RunPRegWizard},
    {10415, RunRegressionTestWizard}, {10416, RunGarchWizard}, {10417, RunBoxJenkWizard},
    {10418, RunESmoothWizard},    {10420, RunX11Wizard},     {10429, RunEquationWizard},
};
// The same nine ids as a plain array, because ModelWizardIds hands out a pointer to consecutive
// ints. The sequence has gaps: 10419 is not among them, so it must not be treated as a range.
constexpr int kModelWizardIds[] = {10412, 10413, 10414, 10415, 10416, 10417, 10418, 10420, 10429};
}  // namespace

// A linear search by id: 10420 gives RunX11Wizard, while 10419 matches nothing and gives null. The
// caller has to test for null before calling the result.
WizardRun FindModelWizard(int id) {
  for (const ModelWizard& w : kModelWizards)
    if (w.id == id) return w.run;
  return nullptr;
}

// The count is derived from the array's size, so it follows when ids are added. The pointer is to
// static storage: it stays valid for the program's life and is not to be freed. The count pointer
// must not be null.
const int* ModelWizardIds(int* count) {
  *count = static_cast<int>(sizeof kModelWizardIds / sizeof kModelWizardIds[0]);
  return kModelWizardIds;
}
