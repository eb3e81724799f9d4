// The dialogs of the VAR, forecast and DREV wizards: VAR (Setup/Estimate),
// Single-Equation Forecasts, VAR (Forecast/Analyze) and DREV Cointegration.
#include "framework/model/fields.h"
#include "framework/win32/application.h"
#include "wizards/model/drevwizard.h"
#include "wizards/model/lists.h"
#include "wizards/model/varwizards.h"
#include "wizards/model/workspace.h"
#include "wizards/win32/wizarddialogs.h"

namespace {
// The position of an entry is what Choice(kPrint) yields and what goes into the state's print
// value, so reordering the entries changes their meaning in both forecast dialogs.
const std::vector<std::string> kPrintShow = {"None", "To Output", "To Separate Window"};

// A WizardDialogClass with the steps spinner of the forecast wizards.
class SystemWizardDialog : public WizardDialogClass {
 public:
  using WizardDialogClass::WizardDialogClass;

 protected:
  // The steps spinner adds its step, from 1 for an empty field, never below 1.
  bool StepsSpun(int index, UINT message, int code, int spinner, int field) {
    // A false result means the message was not for this spinner and the caller must pass it on to
    // the base class. True means it was dealt with here and goes no further.
    if (message != WM_NOTIFY || index != spinner) return false;
    DialogStepIntegerField(this, field, code, 1, kNoStepBound, 1);
    return true;
  }
};

// Which controls are visible depends on three combos (action, model type, decay type). Refresh
// recomputes that from their current choices, so no separate record of visibility is kept that
// could fall out of step.
class VARDialogClass : public SystemWizardDialog {
 public:
  VARDialogClass() : SystemWizardDialog("VARDIALOG", var_ids::kControls) {}
  void OnInit() override {
    using namespace var_ids;
    // Name, deterministic and lags have no line below, so this state does not prefill them, though
    // Accept reads all three.
    const VARState s = VARInitialState(RememberedVAR(), SelectedSeriesNames());
    SetControlText(kEndogenous, s.endogenous);
    FillChoices(kAction, {"Define and Estimate", "Define Only"}, s.action);
    FillChoices(kModelType, {"Standard OLS", "Bayesian"}, s.model_type);
    SetRangeItems(kStartSpin, kEndSpin, 0);
    SetControlText(kTight, s.tight);
    SetControlText(kRelative, s.relative);
    SetControlText(kMean, s.mean);
    FillChoices(kDecayType, {"None", "Harmonic (lag**-d)", "Geometric (d**(lag-1))"}, s.decay_type);
    SetControlText(kDecay, s.decay);
    // Must follow the filling of the three combos, since Refresh reads their selections to decide
    // what to show.
    Refresh();
    SetFocusControl(kName);
  }
  void OnControl(int index, int code) override {
    using namespace var_ids;
    // The two pick buttons open different editors: one for a plain variables list, one for a
    // regressor field. Refresh follows in either case, as it does for other notifications.
    if (index == kPickEndogenous && code == BN_CLICKED) EditVariablesField(kEndogenous);
    if (index == kPickDeterministic && code == BN_CLICKED) EditRegressorField(kDeterministic);
    Refresh();
  }
  int SpinKind(int) override { return kSpinDefaultSample; }
  WizardOutcome Accept() override {
    using namespace var_ids;
    VARState s;
    s.name = Text(kName);
    s.endogenous = Text(kEndogenous);
    s.deterministic = Text(kDeterministic);
    s.lags = Text(kLags);
    s.action = Choice(kAction);
    s.model_type = Choice(kModelType);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.tight = Text(kTight);
    s.relative = Text(kRelative);
    s.mean = Text(kMean);
    s.decay_type = Choice(kDecayType);
    s.decay = Text(kDecay);
    // Fields hidden by Refresh are read like the rest, so the state can carry prior or decay text
    // that doesn't apply; the action, model type and decay type go along to tell which parts
    // count.
    return AcceptVAR(s, &RememberedVAR());
  }

 private:
  void Refresh() {
    using namespace var_ids;
    const VARVisibility v = VARVisible(Choice(kAction), Choice(kModelType), Choice(kDecayType));
    // Both loops include their last id, so the sample controls and the prior controls must each
    // keep consecutive numbers. A control inserted between them would be shown and hidden with the
    // group.
    for (int i = kSampleFirst; i <= kSampleLast; ++i) ShowControl(i, v.sample);
    for (int i = kPriorFirst; i <= kPriorLast; ++i) ShowControl(i, v.prior);
    // Done after the prior loop, so v.decay has the last word should the prior range cover these
    // two controls.
    ShowControls({kDecayFirst, kDecay}, v.decay);
  }
};

class UForecastDialogClass : public SystemWizardDialog {
 public:
  UForecastDialogClass() : SystemWizardDialog("UFORECASTDIALOG", uforecast_ids::kControls) {}
  void OnInit() override {
    using namespace uforecast_ids;
    const UForecastState s = UForecastInitialState(RememberedUForecast());
    // Opens on the first equation rather than a remembered one, while action and print do come
    // from the initial state.
    FillChoices(kEquation, EquationChoiceNames(), 0);
    FillChoices(kAction,
                {"Dynamic (Out-of-Sample)", "Static (In-Sample)", "Random (Normal) Simulation", "Bootstrap Simulation"},
                s.action);
    FillSeriesComboOrBlank(kOutput);
    FillSeriesComboOrBlank(kOther);
    SetRangeItems(kStartSpin, kEndSpin, 0);
    FillChoices(kPrint, kPrintShow, s.print);
    Refresh();
    SetFocusControl(kEquation);
  }
  bool OnCommand(int index, UINT message, int code) override {
    // The spinner is tried first; other messages take the base class's normal route, which must
    // not be cut off.
    if (StepsSpun(index, message, code, uforecast_ids::kStepsSpin, uforecast_ids::kSteps)) return true;
    return WizardDialogClass::OnCommand(index, message, code);
  }
  void OnControl(int, int) override { Refresh(); }
  // Without a reference range for the chosen equation the spinners use the default sample. With
  // one, the action decides. The print choice has no bearing on spin_kind here, so 0 is passed for
  // it.
  int SpinKind(int) override {
    int32_t first = 0, last = 0;
    if (!ReferenceRange(&first, &last)) return kSpinDefaultSample;
    return UForecastShown(Choice(uforecast_ids::kAction), 0).spin_kind;
  }
  // Looks the range up from the equation text at each call, so a change of equation takes effect
  // without anything being cached.
  bool ReferenceRange(int32_t* first, int32_t* last) override {
    return EquationReferenceRange(Text(uforecast_ids::kEquation), first, last);
  }
  WizardOutcome Accept() override {
    using namespace uforecast_ids;
    UForecastState s;
    s.equation = Text(kEquation);
    s.action = Choice(kAction);
    s.output = Text(kOutput);
    s.other = Text(kOther);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.steps = Text(kSteps);
    s.print = Choice(kPrint);
    s.title = Text(kTitle);
    return AcceptUForecast(s, &RememberedUForecast());
  }

 private:
  void Refresh() {
    using namespace uforecast_ids;
    // Output changes its label with the action, and the second field's label, the hint and the
    // title come and go with it or with the print choice.
    const UForecastLabels l = UForecastShown(Choice(kAction), Choice(kPrint));
    SetControlText(kOutputLabel, l.output);
    // A null label means the action has no second field: the old text is left in place and the
    // next line hides both controls.
    if (l.other) SetControlText(kOtherLabel, l.other);
    ShowControls({kOtherLabel, kOther}, l.other != nullptr);
    ShowControl(kHint, l.hint);
    ShowControls({kTitleLabel, kTitle}, l.title);
  }
};

class VARForecastDialogClass : public SystemWizardDialog {
 public:
  VARForecastDialogClass() : SystemWizardDialog("VARFORECASTDIALOG", varforecast_ids::kControls) {}
  void OnInit() override {
    using namespace varforecast_ids;
    const VARForecastState s = VARForecastInitialState(RememberedVARForecast());
    // An initial state with no model passes -1 in place of an index, so the first entry is not
    // offered as the choice; otherwise the first model is.
    FillChoices(kModel, ModelChoiceNames(), s.model.empty() ? -1 : 0);
    FillChoices(kAction,
                {"Forecast (dynamic)", "Forecast (static)", "Impulse responses", "Error decomposition",
                 "Random (normal) simulations", "Historical decomposition"},
                s.action);
    SetRangeItems(kStartSpin, kEndSpin, 0);
    FillChoices(kCovariance, {"Matrix from Model", "Input Covariance Matrix", "Input Factor Matrix"}, s.covariance);
    FillChoices(kPrint, kPrintShow, s.print);
    // The action, covariance and print combos must be filled by now, because visibility is worked
    // out from their selections.
    Refresh();
    SetFocusControl(kModel);
  }
  bool OnCommand(int index, UINT message, int code) override {
    if (StepsSpun(index, message, code, varforecast_ids::kStepsSpin, varforecast_ids::kSteps)) return true;
    return WizardDialogClass::OnCommand(index, message, code);
  }
  void OnControl(int, int) override { Refresh(); }
  // Follows the same rule as the single-equation dialog: default sample when the model gives no
  // range, else the action's kind. The zeros stand for covariance and print, whose effect on the
  // other members is not used.
  int SpinKind(int) override {
    int32_t first = 0, last = 0;
    if (!ReferenceRange(&first, &last)) return kSpinDefaultSample;
    return VARForecastVisible(Choice(varforecast_ids::kAction), 0, 0).spin_kind;
  }
  bool ReferenceRange(int32_t* first, int32_t* last) override {
    return ModelReferenceRange(Text(varforecast_ids::kModel), first, last);
  }
  WizardOutcome Accept() override {
    using namespace varforecast_ids;
    VARForecastState s;
    s.model = Text(kModel);
    s.action = Choice(kAction);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.steps = Text(kSteps);
    s.covariance = Choice(kCovariance);
    s.matrix = Text(kMatrix);
    s.output = Text(kOutput);
    s.other = Text(kOther);
    s.print = Choice(kPrint);
    s.title = Text(kTitle);
    return AcceptVARForecast(s, &RememberedVARForecast());
  }

 private:
  // Dates are greyed out but stay visible, whereas covariance, matrix, the second field and the
  // title are hidden outright.
  void Refresh() {
    using namespace varforecast_ids;
    const VARForecastShown v = VARForecastVisible(Choice(kAction), Choice(kCovariance), Choice(kPrint));
    // Runs over consecutive ids from the start field to the end spinner, inclusive, so the
    // controls of the range must stay numbered together.
    for (int i = kStart; i <= kEndSpin; ++i) EnableControl(i, v.dates);
    ShowControl(kHint, v.hint);
    ShowControls({kCovarianceLabel, kCovariance}, v.covariance);
    ShowControls({kMatrixLabel, kMatrix}, v.matrix);
    ShowControls({kOtherLabel, kOther}, v.other);
    ShowControls({kTitleLabel, kTitle}, v.title);
    // Both labels are set whether or not their controls are visible, so a label is already right
    // when its field appears.
    SetControlText(kOutputLabel, v.output_label);
    SetControlText(kOtherLabel, v.other_label);
  }
};

class DREVDialogClass : public SystemWizardDialog {
 public:
  DREVDialogClass() : SystemWizardDialog("DREVDIALOG", drev_ids::kControls) {}
  void OnInit() override {
    using namespace drev_ids;
    const DREVState s = DREVInitialState(RememberedDREV(), SelectedSeriesNames());
    SetControlText(kVariables, s.variables);
    FillChoices(kComponents, DrevComponentNames(), s.components);
    SetControlText(kLags, s.lags);
    SetRangeItems(kStartSpin, kEndSpin, 0);
    SetFocusControl(kVariables);
  }
  void OnControl(int index, int code) override {
    if (index == drev_ids::kPickVariables && code == BN_CLICKED) EditVariablesField(drev_ids::kVariables);
  }
  int SpinKind(int) override { return kSpinDefaultSample; }
  WizardOutcome Accept() override {
    using namespace drev_ids;
    DREVState s;
    s.variables = Text(kVariables);
    s.components = Choice(kComponents);
    s.lags = Text(kLags);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    // There may be no application object; the preference argument is then an empty string instead
    // of a read through a null pointer.
    const EApplication* app = EApplication::Get();
    return AcceptDREV(s, app ? const_cast<EApplication*>(app)->Prefs().drev : "", &lookup_, &RememberedDREV());
  }

 private:
  // A member rather than a local in Accept, so what it holds lasts from one attempt to the next
  // while the dialog is open.
  DREVLookup lookup_;
};
}  // namespace

bool RunVARWizard() { return VARDialogClass().RunModal(); }
bool RunUForecastWizard() { return UForecastDialogClass().RunModal(); }
bool RunVARForecastWizard() { return VARForecastDialogClass().RunModal(); }
bool RunDREVWizard() { return DREVDialogClass().RunModal(); }
