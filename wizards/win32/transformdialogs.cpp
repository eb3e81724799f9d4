// The dialogs of the Data menu's wizards: Transformations, Differencing,
// Filter/Smooth, Moving Window Statistics and Data Creation.
#include "wizards/win32/wizarddialogs.h"

#include "core/calendar/calendar.h"
#include "wizards/model/datawizards.h"
#include "wizards/model/transform.h"
#include "wizards/model/workspace.h"

namespace {
// Keeps no remembered settings: neither the initial state nor AcceptTransform is given any, unlike
// the other dialogs here.
class TransformDialogClass : public WizardDialogClass {
 public:
  TransformDialogClass() : WizardDialogClass("TRANSFORMDIALOG", transform_ids::kControls) {}
  void OnInit() override {
    using namespace transform_ids;
    const TransformState s = TransformInitialState();
    FillSeriesComboPlain(kCreate);
    FillChoices(kBy, TransformChoiceNames(), s.by);
    FillSeriesCombo(kFrom);
    SetRangeItems(kStartSpin, kEndSpin, kFrom);
    // Needs the selection made in kBy above, which decides whether the formula field is shown.
    ShowFormula();
    SetFocusControl(kCreate);
  }
  void OnControl(int index, int code) override {
    // Other notifications, such as typing in the formula, cannot change which fields apply, so
    // they are ignored.
    if (index == transform_ids::kBy && code == CBN_SELCHANGE) ShowFormula();
  }
  // The stepping rule follows the transformation selected at the moment of the call, so nothing
  // has to be reset when kBy changes.
  int SpinKind(int) override { return TransformSpinKind(Choice(transform_ids::kBy)); }
  WizardOutcome Accept() override {
    using namespace transform_ids;
    TransformState s;
    s.create = Text(kCreate);
    s.by = Choice(kBy);
    s.from = Text(kFrom);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.formula = Text(kFormula);
    return AcceptTransform(s);
  }

 private:
  void ShowFormula() {
    ShowControls({transform_ids::kFormulaLabel, transform_ids::kFormula},
                 TransformShowsFormula(Choice(transform_ids::kBy)));
  }
};

class DifferDialogClass : public WizardDialogClass {
 public:
  DifferDialogClass() : WizardDialogClass("DIFFERDIALOG", differ_ids::kControls) {}
  void OnInit() override {
    using namespace differ_ids;
    // Taken before ShowByType, which needs it to decide on the span field. The copy then serves
    // for the life of the dialog.
    calendar_kind_ = CurrentCalendar.kind;
    const DifferState s = DifferInitialState(RememberedDiffer());
    const bool picked = FillSeriesCombo(kInput);
    FillSeriesComboPlain(kOutput);
    SetRangeItems(kStartSpin, kEndSpin, kInput);
    FillChoices(kType, DifferChoiceNames(), s.type);
    SetControlText(kRegular, s.regular);
    SetControlText(kSeasonal, s.seasonal);
    SetControlText(kFraction, s.fraction);
    SetControlText(kPad, s.pad);
    SetControlText(kSpan, s.span);
    ShowByType();
    // When the input combo already has a series picked, the focus moves on to the type; otherwise
    // the user starts at the input.
    SetFocusControl(picked ? kType : kInput);
  }
  void OnControl(int index, int code) override {
    if (index == differ_ids::kType && code == CBN_SELCHANGE) ShowByType();
  }
  WizardOutcome Accept() override {
    using namespace differ_ids;
    DifferState s;
    s.input = Text(kInput);
    s.output = Text(kOutput);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.type = Choice(kType);
    s.regular = Text(kRegular);
    s.seasonal = Text(kSeasonal);
    s.fraction = Text(kFraction);
    s.pad = Text(kPad);
    s.span = Text(kSpan);
    // All the parameter fields are passed on, hidden ones too, so it is the type that tells which
    // of them matter.
    return AcceptDiffer(s, &RememberedDiffer());
  }

 private:
  // Each group is shown or hidden on every call, so nothing lingers from the type before. Going
  // from kDifferOther to kDifferFractional hides regular and seasonal and shows fraction and pad.
  // The span depends on the calendar as well as the type.
  void ShowByType() {
    using namespace differ_ids;
    const int type = Choice(kType);
    ShowControls({kRegularLabel, kRegular, kSeasonalLabel, kSeasonal}, type == kDifferOther);
    ShowControls({kFractionLabel, kFraction, kPadLabel, kPad}, type == kDifferFractional);
    ShowControls({kSpanLabel, kSpan}, DifferShowsSpan(type, calendar_kind_));
  }
  int calendar_kind_ = 0;
};

class FilterDialogClass : public WizardDialogClass {
 public:
  FilterDialogClass() : WizardDialogClass("FILTERDIALOG", filter_ids::kControls) {}
  void OnInit() override {
    using namespace filter_ids;
    const FilterState s = FilterInitialState(RememberedFilter());
    const bool picked = FillSeriesCombo(kInput);
    FillSeriesComboPlain(kOutput);
    SetRangeItems(kStartSpin, kEndSpin, kInput);
    FillChoices(kType, FilterChoiceNames(), s.type);
    FillChoices(kEndPoint, FilterEndPointNames(), s.end_point);
    SetControlText(kWidth, s.width);
    SetControlText(kBy, s.by);
    SetControlText(kTuning, s.tuning);
    // Run once by hand after kType is filled, because OnControl does this just for a selection
    // change in that combo.
    ShowByType();
    SetFocusControl(picked ? kType : kInput);
  }
  void OnControl(int index, int code) override {
    if (index == filter_ids::kType && code == CBN_SELCHANGE) ShowByType();
  }
  WizardOutcome Accept() override {
    using namespace filter_ids;
    FilterState s;
    s.input = Text(kInput);
    s.output = Text(kOutput);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.type = Choice(kType);
    s.width = Text(kWidth);
    s.by = Text(kBy);
    s.tuning = Text(kTuning);
    s.end_point = Choice(kEndPoint);
    // Trend, seasonal, weights and normalize are read here but given no value in OnInit, so
    // remembered settings for them do not show up in the controls.
    s.trend = GetCheck(kTrend);
    s.seasonal = GetCheck(kSeasonal);
    s.weights = Text(kWeights);
    s.normalize = GetCheck(kNormalize);
    return AcceptFilter(s, &RememberedFilter());
  }

 private:
  void ShowByType() {
    using namespace filter_ids;
    // Hides the whole block of parameter controls, then shows those of the current type. Without
    // the first step the previous type's controls would stay. The ids from kWidthLabel to
    // kNormalize must be consecutive, and a new parameter control belongs within them.
    for (int i = kWidthLabel; i <= kNormalize; ++i) ShowControl(i, false);
    ShowControls(FilterVisibleControls(Choice(kType)), true);
  }
};

class MVStatsDialogClass : public WizardDialogClass {
 public:
  MVStatsDialogClass() : WizardDialogClass("MVSTATSDIALOG", mvstats_ids::kControls) {}
  void OnInit() override {
    using namespace mvstats_ids;
    const MVStatsState s = MVStatsInitialState(RememberedMVStats());
    const bool picked = FillSeriesCombo(kInput);
    for (int i : kOutputs) FillSeriesComboPlain(i);
    SetRangeItems(kStartSpin, kEndSpin, kInput);
    SetControlText(kWidth, s.width);
    // The two buttons are set as opposites, and Accept reads back kCentered alone; lagging is
    // simply its absence.
    SetCheck(kLagging, !s.centered);
    SetCheck(kCentered, s.centered);
    FillChoices(kEndPoint, MVStatsEndPointNames(), s.end_point);
    SetFocusControl(picked ? kWidth : kInput);
  }
  WizardOutcome Accept() override {
    using namespace mvstats_ids;
    MVStatsState s;
    s.input = Text(kInput);
    // Pairs by position: outputs[0] comes from the means combo and outputs[3] from the maxima.
    // kOutputs must therefore have an entry for each element of outputs, in the same order, or the
    // loop reads the wrong control or past the array.
    for (size_t i = 0; i < s.outputs.size(); ++i) s.outputs[i] = Text(kOutputs[i]);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.width = Text(kWidth);
    s.centered = GetCheck(kCentered);
    s.end_point = Choice(kEndPoint);
    return AcceptMVStats(s, &RememberedMVStats());
  }

 private:
  // The output combos by MVStatsOutput.
  static constexpr int kOutputs[] = {mvstats_ids::kMeans,  mvstats_ids::kVariances, mvstats_ids::kMinima,
                                     mvstats_ids::kMaxima, mvstats_ids::kMedians,   mvstats_ids::kIQRanges};
};

class CreateDialogClass : public WizardDialogClass {
 public:
  CreateDialogClass() : WizardDialogClass("CREATEDIALOG", create_ids::kControls) {}
  void OnInit() override {
    using namespace create_ids;
    const CreateState s = CreateInitialState(RememberedCreate());
    FillSeriesComboPlain(kCreate);
    FillChoices(kAs, CreateChoiceNames(), s.as);
    SetRangeItems(kStartSpin, kEndSpin, 0);
    // A second pair of spinners, for the dummy variable's own range, separate from the main start
    // and end.
    AddSpinners(kDummyStartSpin, kDummyEndSpin);
    // Comes after the kAs combo is filled and after the dummy spinners are added, so that their
    // visibility matches the starting choice.
    ShowDummyRange();
    SetFocusControl(kCreate);
  }
  void OnControl(int index, int code) override {
    if (index == create_ids::kAs && code == CBN_SELCHANGE) ShowDummyRange();
  }
  int SpinKind(int) override { return kSpinDefaultSample; }
  WizardOutcome Accept() override {
    using namespace create_ids;
    CreateState s;
    s.create = Text(kCreate);
    s.as = Choice(kAs);
    s.start = Text(kStart);
    s.end = Text(kEnd);
    s.dummy_start = Text(kDummyStart);
    s.dummy_end = Text(kDummyEnd);
    return AcceptCreate(s, &RememberedCreate());
  }

 private:
  void ShowDummyRange() {
    using namespace create_ids;
    // The dummy fields are hidden, not cleared, so text typed there survives a change of kAs and
    // is still read by Accept.
    const bool show = CreateShowsDummyRange(Choice(kAs));
    // Covers the labels, fields and spinners in one sweep, which works as long as their ids run
    // without a gap.
    for (int i = kDummyLabel1; i <= kDummyEndSpin; ++i) ShowControl(i, show);
  }
};
}  // namespace

// As with the other functions here, the result is that of the modal run, and the dialog object is
// gone once it returns.
bool RunTransformWizard() { return TransformDialogClass().RunModal(); }
bool RunDifferWizard() { return DifferDialogClass().RunModal(); }
bool RunFilterWizard() { return FilterDialogClass().RunModal(); }
bool RunMVStatsWizard() { return MVStatsDialogClass().RunModal(); }
bool RunCreateWizard() { return CreateDialogClass().RunModal(); }
