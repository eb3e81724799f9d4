// The dialogs of the regression wizards: Univariate Regressions, Limited/
// Discrete Dependent Variables, Panel Data Regressions and Equation/FRML.
#include "wizards/model/lists.h"
#include "wizards/model/regression.h"
#include "wizards/win32/modelwizards.h"
#include "wizards/win32/wizarddialogs.h"

// Runs the dialogs of four regression wizards and supplies two helpers: reading a list box's
// selection and editing a regressor field in a picker dialog. Each dialog fills its controls in
// OnInit from the remembered settings, then adjusts what is shown or enabled as notifications
// arrive. Which controls apply is mostly asked of a model function that returns a view, and the
// dialog only carries the answer out. Accept gathers the controls into a state structure and
// passes it to the model along with the remembered settings. The controls therefore have to be
// filled before the first adjustment, which reads them back.
std::vector<int> ListBoxSelection(HWND list) {
  const LRESULT n = SendMessageA(list, LB_GETSELCOUNT, 0, 0);
  std::vector<int> items(n > 0 ? static_cast<size_t>(n) : 0);
  if (n > 0) SendMessageA(list, LB_GETSELITEMS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(items.data()));
  return items;
}

// Works on a local list parsed from the field's text, so leaving the picker without accepting
// keeps the text exactly as typed. Text that does not parse is refused with the faulty stretch
// marked, and the picker does not open, because writing its list back would lose what could not be
// read.
void RegressionWizardDialogClass::EditRegressorField(int field) {
  RegressItemList list;
  const ListError e = ParseRegressorText(Text(field), &list);
  if (!e.ok()) {
    ShowRefusal({e.message, field, e.position, e.position + e.length});
    return;
  }
  if (RunRegressorsDialog(&list)) SetMultilineText(field, list.FieldText());
}

namespace {

// State reads the controls and Update sets them from the view computed for that state. Nearly all
// values live in the controls alone; the robust choice is the exception and is kept in robust_.
class RegressionDialogClass : public RegressionWizardDialogClass {
 public:
  RegressionDialogClass() : RegressionWizardDialogClass("REGRESSIONDIALOG", regression_ids::kControls) {}
  void OnInit() override {
    using namespace regression_ids;
    const RegressionState s = RegressionInitialState(RememberedRegression());
    FillSeriesCombo(kDependent);
    // With no remembered name the combo stays as FillSeriesCombo left it, instead of being
    // overwritten with an empty text.
    if (!s.dependent.empty()) SetComboText(kDependent, s.dependent);
    FillChoices(kMethod, RegressionMethodNames(), s.method);
    SetRangeItems(kStartSpin, kEndSpin, kDependent);
    FillSeriesComboOrBlank(kSmpl);
    FillSeriesComboOrBlank(kResiduals);
    SetMultilineText(kRegressors, s.regressors);
    SetMultilineText(kInstruments, s.instruments);
    SetCheck(kRobust, s.robust);
    SetControlText(kLags, s.lags);
    FillChoices(kWindow, LagWindowChoiceNames(CurrentCalendarIsPanel()), s.window);
    FillChoices(kAR1Method, AR1MethodNames(), s.ar1_method);
    SetControlText(kRho, s.rho);
    FillChoices(kEstimator, RobustEstimatorNames(), s.estimator);
    SetControlText(kQuantile, s.quantile);
    FillChoices(kSelection, StepwiseMethodNames(), s.selection);
    SetControlText(kEnter, s.enter);
    SetControlText(kStay, s.stay);
    SetCheck(kShowOutput, s.show_output);
    SetCheck(kShowVCV, s.show_vcv);
    FillSeriesComboOrBlank(kSpread);
    // Has to be set before Update, which takes the robust setting from this field and would
    // otherwise put the check box back to false.
    robust_ = s.robust;
    Update();
    SetFocusControl(kDependent);
  }
  void OnControl(int index, int code) override {
    using namespace regression_ids;
    // Clearing goes back to least squares with robust off and output shown, and empties the series
    // and list fields. robust_ is reset together with its check box so that the two agree when
    // Update runs.
    if (index == kClearSettings && code == BN_CLICKED) {
      SetComboSelection(kMethod, kRegressLeastSquares);
      SetCheck(kRobust, false);
      robust_ = false;
      SetCheck(kShowOutput, true);
      SetComboSelection(kDependent, -1);
      SetComboText(kResiduals, "");
      SetComboText(kSmpl, "");
      SetComboText(kSpread, "");
      SetMultilineText(kRegressors, "");
      SetMultilineText(kInstruments, "");
    } else if (index == kPickRegressors && code == BN_CLICKED) {
      EditRegressorField(kRegressors);
    } else if (index == kPickInstruments && code == BN_CLICKED) {
      EditRegressorField(kInstruments);
    }
    // Under GMM the check box shows a forced value, so a click there is not taken as the user's
    // choice. This comes before Update, which reads robust_ and may write the box again.
    if (index == kRobust && code == BN_CLICKED && Choice(kMethod) != kRegressGMM) robust_ = GetCheck(kRobust);
    // Runs last so that the view is computed from the controls as the branches above left them,
    // including a method just reset by the clear button.
    if (Changes(code) || index == kClearSettings) Update();
  }
  WizardOutcome Accept() override { return AcceptRegression(State(), &RememberedRegression()); }

 private:
  // Reads every field, including those in groups that are hidden at the moment. What a hidden
  // field means for the chosen method is left to the functions that receive the state.
  RegressionState State() const {
    using namespace regression_ids;
    RegressionState s;
    s.dependent = Text(kDependent);
    s.method = Choice(kMethod);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.smpl = Text(kSmpl);
    s.residuals = Text(kResiduals);
    s.regressors = Text(kRegressors);
    s.instruments = Text(kInstruments);
    // Taken from the field and not the check box: with robust off, switching to GMM may tick the
    // box, but the state still carries false.
    s.robust = robust_;
    s.lags = Text(kLags);
    s.window = Choice(kWindow);
    s.ar1_method = Choice(kAR1Method);
    s.rho = Text(kRho);
    s.estimator = Choice(kEstimator);
    s.quantile = Text(kQuantile);
    s.selection = Choice(kSelection);
    s.enter = Text(kEnter);
    s.stay = Text(kStay);
    s.show_output = GetCheck(kShowOutput);
    s.show_vcv = GetCheck(kShowVCV);
    s.define = Text(kDefine);
    s.spread = Text(kSpread);
    return s;
  }
  // Showing a group comes first, and enabling inside it follows only if it is shown. A hidden
  // group keeps its old enabled states, which are set afresh when it next appears.
  void Update() {
    using namespace regression_ids;
    RegressionState s = State();
    const RegressionView v = RegressionViewFor(s);
    ShowControls({kRobust, kLagsLabel, kLags, kWindowLabel, kWindow}, v.robust_group);
    ShowControls({kAR1Label, kAR1Method, kRhoLabel, kRho}, v.ar1_group);
    ShowControls({kEstimatorLabel, kEstimator, kQuantileLabel, kQuantile}, v.estimator_group);
    ShowControls({kSelectionLabel, kSelection, kEnterLabel, kEnter, kStayLabel, kStay}, v.stepwise_group);
    // The instrument controls are greyed instead of hidden, so their text stays in view under
    // methods that do not use it.
    for (int i : {kInstrumentsLabel, kInstruments, kPickInstruments}) EnableControl(i, v.instruments);
    if (v.robust_group) {
      // GMM: robust on and fixed; the user's choice comes back after it.
      SetCheck(kRobust, v.robust_checked);
      EnableControl(kRobust, v.robust_enabled);
      for (int i : {kLagsLabel, kLags, kWindowLabel, kWindow}) EnableControl(i, v.lags);
    }
    // The comma joins both calls into one statement, so the condition governs the field and its
    // label alike. A semicolon in its place would leave the second call unconditional.
    if (v.ar1_group) EnableControl(kRho, v.rho), EnableControl(kRhoLabel, v.rho);
    if (v.estimator_group) EnableControl(kQuantile, v.quantile), EnableControl(kQuantileLabel, v.quantile);
    if (v.stepwise_group) {
      EnableControl(kEnter, v.enter), EnableControl(kEnterLabel, v.enter);
      EnableControl(kStay, v.stay), EnableControl(kStayLabel, v.stay);
    }
  }
  // The robust setting the user last chose outside GMM. It starts from the remembered state and
  // changes only on a robust click under another method or on clearing.
  bool robust_ = false;
};

// Keeps no values of its own beside the controls. The method drives the distribution and the two
// extra fields, while the robust check box alone drives the lag controls.
class DDVDialogClass : public RegressionWizardDialogClass {
 public:
  DDVDialogClass() : RegressionWizardDialogClass("DDVDIALOG", ddv_ids::kControls) {}
  void OnInit() override {
    using namespace ddv_ids;
    const DDVState s = DDVInitialState(RememberedDDV());
    FillSeriesCombo(kDependent);
    if (!s.dependent.empty()) SetComboText(kDependent, s.dependent);
    FillChoices(kMethod, DDVMethodNames(), s.method);
    FillChoices(kDistribution, DDVDistributionNames(), s.distribution);
    FillSeriesComboOrBlank(kExtra1);
    FillSeriesComboOrBlank(kExtra2);
    SetRangeItems(kStartSpin, kEndSpin, kDependent);
    FillSeriesComboOrBlank(kSmpl);
    FillSeriesComboOrBlank(kResiduals);
    SetMultilineText(kRegressors, s.regressors);
    SetCheck(kRobust, s.robust);
    SetControlText(kLags, s.lags);
    FillChoices(kWindow, LagWindowChoiceNames(CurrentCalendarIsPanel()), s.window);
    SetCheck(kShowOutput, s.show_output);
    SetCheck(kShowVCV, s.show_vcv);
    // Called after the combos are filled, since it reads the method back from its combo. For a
    // method that prescribes a distribution it replaces the remembered one selected above.
    MethodChanged();
    SetFocusControl(kDependent);
  }
  void OnControl(int index, int code) override {
    using namespace ddv_ids;
    if (index == kMethod && code == CBN_SELCHANGE) MethodChanged();
    if (index == kPickRegressors && code == BN_CLICKED) EditRegressorField(kRegressors);
    if (index == kClearSettings && code == BN_CLICKED) {
      SetCheck(kRobust, false);
      SetCheck(kShowOutput, true);
      SetComboSelection(kDependent, -1);
      SetComboText(kResiduals, "");
      SetComboText(kSmpl, "");
      SetMultilineText(kRegressors, "");
    }
    // Repeated on each notification, and after the clear branch, so that switching robust off
    // there greys the lag fields as well. The label of each field must keep the index just before
    // it, as kLags - 1 and kWindow - 1 rely on that.
    for (int i : {kLags, kLags - 1, kWindow, kWindow - 1}) EnableControl(i, GetCheck(kRobust));
  }
  WizardOutcome Accept() override {
    using namespace ddv_ids;
    DDVState s;
    s.dependent = Text(kDependent);
    s.method = Choice(kMethod);
    s.distribution = Choice(kDistribution);
    s.extra1 = Text(kExtra1);
    s.extra2 = Text(kExtra2);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.smpl = Text(kSmpl);
    s.residuals = Text(kResiduals);
    s.regressors = Text(kRegressors);
    s.robust = GetCheck(kRobust);
    s.lags = Text(kLags);
    s.window = Choice(kWindow);
    s.show_output = GetCheck(kShowOutput);
    s.show_vcv = GetCheck(kShowVCV);
    return AcceptDDV(s, &RememberedDDV());
  }

 private:
  void MethodChanged() {
    using namespace ddv_ids;
    const DDVMethodView v = DDVViewForMethod(Choice(kMethod));
    // A negative value means the method prescribes no distribution, and the current selection
    // stays. Zero is a valid entry, hence the test for >= 0.
    if (v.distribution >= 0) SetComboSelection(kDistribution, v.distribution);
    EnableControl(kDistribution, v.distribution_enabled);
    ShowControls({kExtra1Label, kExtra1, kExtra2Label, kExtra2}, v.extras_shown);
    // The two extra fields are reused by several methods under different captions, so the labels
    // are rewritten whenever the fields are shown.
    if (v.extras_shown) {
      SetControlText(kExtra1Label, v.label1);
      SetControlText(kExtra2Label, v.label2);
    }
    // OnInit relies on this loop for the opening state of the lag fields, because no notification
    // has reached OnControl by then.
    for (int i : {kLags, kLags - 1, kWindow, kWindow - 1}) EnableControl(i, GetCheck(kRobust));
  }
};

// Which of the effects, variance and random-effect controls appear depends on the whole state, so
// Update passes all of State to PRegViewFor and not just the method.
class PRegDialogClass : public RegressionWizardDialogClass {
 public:
  PRegDialogClass() : RegressionWizardDialogClass("PREGDIALOG", preg_ids::kControls) {}
  void OnInit() override {
    using namespace preg_ids;
    const PRegState s = PRegInitialState(RememberedPReg());
    FillSeriesCombo(kDependent);
    if (!s.dependent.empty()) SetComboText(kDependent, s.dependent);
    FillChoices(kMethod, PRegMethodNames(), s.method);
    FillChoices(kEffects, PRegEffectsNames(), s.effects);
    SetRangeItems(kStartSpin, kEndSpin, kDependent);
    SetMultilineText(kRegressors, s.regressors);
    FillSeriesComboOrBlank(kSmpl);
    FillSeriesComboOrBlank(kResiduals);
    SetCheck(kShowOutput, s.show_output);
    SetCheck(kShowVCV, s.show_vcv);
    Update();
    SetFocusControl(kDependent);
  }
  void OnControl(int index, int code) override {
    using namespace preg_ids;
    if (index == kPickRegressors && code == BN_CLICKED) EditRegressorField(kRegressors);
    if (index == kClearSettings && code == BN_CLICKED) {
      // Method and effects return to the remembered settings and not to a fixed default, unlike
      // the clear button of the univariate regression dialog.
      SetComboSelection(kMethod, RememberedPReg().method);
      SetComboSelection(kEffects, RememberedPReg().effects);
      SetCheck(kShowOutput, true);
      SetComboSelection(kDependent, -1);
      SetComboText(kResiduals, "");
      SetComboText(kSmpl, "");
      SetMultilineText(kRegressors, "");
    }
    // Runs for every notification without looking at the code. That also covers the clear branch,
    // whose new method can call for other controls.
    Update();
  }
  WizardOutcome Accept() override { return AcceptPReg(State(), &RememberedPReg()); }

 private:
  // Shared by Update and Accept, so the view shown and the settings accepted are derived from the
  // same reading of the controls.
  PRegState State() const {
    using namespace preg_ids;
    PRegState s;
    s.dependent = Text(kDependent);
    s.method = Choice(kMethod);
    s.effects = Choice(kEffects);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.regressors = Text(kRegressors);
    s.smpl = Text(kSmpl);
    s.residuals = Text(kResiduals);
    s.fix_variances = GetCheck(kFixVariances);
    s.random = Text(kRandom);
    s.individual = Text(kIndividual);
    s.time = Text(kTime);
    s.show_output = GetCheck(kShowOutput);
    s.show_vcv = GetCheck(kShowVCV);
    return s;
  }
  void Update() {
    using namespace preg_ids;
    const PRegView v = PRegViewFor(State());
    // A field and its label are shown or hidden as a pair. The label is found as the index before
    // the field, so the control order of this dialog cannot be changed freely.
    ShowControls({kEffects - 1, kEffects}, v.effects);
    ShowControl(kFixVariances, v.fix_variances);
    ShowControls({kRandom - 1, kRandom}, v.random);
    ShowControls({kIndividual - 1, kIndividual}, v.individual);
    ShowControls({kTime - 1, kTime}, v.time);
  }
};

// The kind chosen in kCreate decides how the formula field is read: as a free formula for the
// general kind, as a list of explanatory variables for the others.
class EquationDialogClass : public RegressionWizardDialogClass {
 public:
  EquationDialogClass() : RegressionWizardDialogClass("EQUATIONDIALOG", equation_ids::kControls) {}
  void OnInit() override {
    using namespace equation_ids;
    const EquationState s = EquationInitialState(RememberedEquation());
    FillChoices(kCreate, EquationKindNames(), s.kind);
    FillSeriesCombo(kDependent);
    if (!s.dependent.empty()) SetComboText(kDependent, s.dependent);
    SetCheck(kIdentity, s.identity);
    SetMultilineText(kFormula, s.formula);
    Update();
    SetFocusControl(kCreate);
  }
  void OnControl(int index, int code) override {
    using namespace equation_ids;
    // The picker parses the formula field as a regressor list, which is why Update hides its
    // button for the general kind.
    if (index == kPickRegressors && code == BN_CLICKED) EditRegressorField(kFormula);
    if (Changes(code)) Update();
  }
  WizardOutcome Accept() override {
    using namespace equation_ids;
    EquationState s;
    s.kind = Choice(kCreate);
    s.name = Text(kName);
    s.dependent = Text(kDependent);
    s.identity = GetCheck(kIdentity);
    s.variance = Text(kVariance);
    s.formula = Text(kFormula);
    s.parameters = Text(kParameters);
    return AcceptEquation(s, &RememberedEquation());
  }

 private:
  // For kEquationFromLinear the list caption, the picker and the parameter field all appear, the
  // last captioned as a VECTOR. For kEquationLinear the parameter field is hidden, and for
  // kEquationGeneral it stays but the picker goes.
  void Update() {
    using namespace equation_ids;
    const int kind = Choice(kCreate);
    // The variance depends only on the identity check box and not on the kind, so an identity
    // hides it in all three cases.
    ShowControls({kVarianceLabel, kVariance}, !GetCheck(kIdentity));
    SetControlText(kFormulaLabel, kind == kEquationGeneral ? "Formula" : "Explanatory Variables");
    ShowControl(kPickRegressors, kind != kEquationGeneral);
    ShowControls({kParametersLabel, kParameters}, kind != kEquationLinear);
    SetControlText(kParametersLabel, kind == kEquationFromLinear ? "VECTOR for Free Parameters"
                                                                 : "Free Parameters (separated by blanks)");
  }
};

}  // namespace

// The dialog is a temporary that lives until RunModal returns, so its pointers and fields stay
// valid for the whole modal loop and nothing but the remembered settings carries over to the next
// run.
bool RunRegressionWizard() { return RegressionDialogClass().RunModal(); }
bool RunDDVWizard() { return DDVDialogClass().RunModal(); }
bool RunPRegWizard() { return PRegDialogClass().RunModal(); }
bool RunEquationWizard() { return EquationDialogClass().RunModal(); }
