// User dialogs over a dialog held in memory: initial states, the radio
// groups, the reading of fields (with the damaged texts a user can type),
// verify and disable expressions, collection, spin steps and Cancel.
#include "app/model/userdialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/calendar/calendar.h"
#include "core/io/fieldtokens.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprlex.h"
#include "core/program/params.h"
#include "core/workspace/arrays.h"
#include "tests/hook_recorder.h"
#include "tests/program_fixture.h"

namespace {
using namespace udlg;

class UserDialogTest : public ProgramRunTest {
 protected:
  UserDialogTest() : ProgramRunTest("userdialog") {}
  void SetUp() override {
    ProgramRunTest::SetUp();
    // The tests lean on these values: K, X and S show whether a refused field changed anything, V
    // has only two elements so that V(5) fails, and PICKS is left without dimensions.
    Run("DECLARE INTEGER K C R\nDECLARE REAL X\nDECLARE STRING S\nDECLARE VECTOR[INTEGER] PICKS\n"
        "DECLARE VECTOR V(2)\nCOMPUTE K = 5\nCOMPUTE X = 2.5\nCOMPUTE S = \"kept\"\n");
  }
  // The lookup itself carries no type, so the caller has to pass the one the variable was declared
  // with.
  BoundVariable Bound(const char* name, uint16_t type) { return BoundVariable{Variable<void>(name), type}; }
  // A reference to the variable's own storage: each call sees what the dialog has written, and a
  // test can assign through it.
  int32_t& K() { return *Variable<int32_t>("K"); }
  double& X() { return *Variable<double>("X"); }
  std::string S() { return Variable<StringRecord>("S")->text; }
  // A REAL expression kept as DIS and VER keep theirs.
  static KeptCode Code(const std::string& text) {
    // The compiler is not handed this object; it reads from it while it is in scope, so it has to
    // be named and outlive the call below.
    ExprTextInput input(text + "\n");
    CompileExpression(TemplateWord(kParamPerEntry, kTypeReal), kCtxLast);
    return KeptCode(CurrentExpressionCode().data());
  }
  // Leaves optional, verify, disable and date at their defaults; a test sets those it needs before
  // adding the control.
  static UserControl Text(BoundVariable v) {
    UserControl c;
    c.kind = kText;
    c.variable = v;
    return c;
  }
  // A button given an empty variable joins the group of the button before it; def is the group's
  // starting pick, counted from 1, with 0 for none.
  static UserControl Radio(BoundVariable v, int32_t def) {
    UserControl c;
    c.kind = kRadio;
    c.variable = v;
    c.def = def;
    return c;
  }
};

TEST_F(UserDialogTest, RadioGroupsStartFromTheFirstDefTheyHold) {
  struct Case {
    int32_t defs[3];
    bool checked[3];
    int32_t stored;
  };
  const Case cases[] = {
      {{0, 0, 2}, {false, true, false}, 2},
      {{0, 0, 0}, {true, false, false}, 1},
      {{0, 0, 4}, {false, false, false}, 4},  // beyond the group: none checked, 4 stored
      {{0, 3, 2}, {false, false, true}, 3},
  };
  for (const Case& c : cases) {
    UserDialog dialog;
    dialog.Add(Radio(Bound("R", kTypeInteger), c.defs[0]));
    dialog.Add(Radio({}, c.defs[1]));
    dialog.Add(Radio({}, c.defs[2]));
    MemoryDialogView view(dialog.Count());
    dialog.Start(view);
    // Controls are numbered from 3 in the order they are added, so 3 + k is the k-th button.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(view.GetCheck(3 + k), c.checked[k]) << c.defs[2];
    // The first nonzero def wins: with 0, 3, 2 the third button is checked, 3 is stored and the
    // later 2 is ignored. With no def at all the first button is taken.
    EXPECT_EQ(*Variable<int32_t>("R"), c.stored);
  }
  // A radio button with a variable of its own starts the next group; a pick
  // clears the other buttons of its group only.
  UserDialog dialog;
  dialog.Add(Radio(Bound("R", kTypeInteger), 0));
  dialog.Add(Radio({}, 0));
  dialog.Add(Radio(Bound("C", kTypeInteger), 0));
  dialog.Add(Radio({}, 2));
  MemoryDialogView view(dialog.Count());
  dialog.Start(view);
  EXPECT_EQ(dialog.Control(5).group_first, 5);
  // Control 4 is the second button of the first group, so R becomes 2; C keeps the 2 that came
  // from its own group's def.
  dialog.Command(view, 4);
  EXPECT_EQ(*Variable<int32_t>("R"), 2);
  EXPECT_EQ(*Variable<int32_t>("C"), 2);
  EXPECT_TRUE(view.GetCheck(6));
}

TEST_F(UserDialogTest, FieldsReadExpressionsOfTheVariablesType) {
  HookRecorder hooks;
  UserDialog dialog;
  dialog.Add(Text(Bound("K", kTypeInteger)));
  UserControl x = Text(Bound("X", kTypeReal));
  x.optional = true;
  dialog.Add(std::move(x));
  UserControl s = Text(Bound("S", kTypeString));
  s.optional = true;
  dialog.Add(std::move(s));
  MemoryDialogView view(dialog.Count());
  dialog.Start(view);
  view.SetText(3, "2*3+1");
  view.SetText(4, " ");
  view.SetText(5, "");
  // Validate returns 0 when every field was taken, otherwise the number of the control that was
  // refused, which also gets the focus.
  EXPECT_EQ(dialog.Validate(view), 0);
  EXPECT_EQ(K(), 7);
  // Only blanks in an optional REAL field store the missing value; an empty optional STRING stores
  // the empty text.
  EXPECT_TRUE(IsMissing(X()));
  EXPECT_EQ(S(), "");
  // Without OPT an empty field is refused.
  view.SetText(3, "  ");
  EXPECT_EQ(dialog.Validate(view), 3);
  EXPECT_EQ(view.Focus(), 3);
  EXPECT_EQ(hooks.events.back(), "alert Value must be provided");
  EXPECT_EQ(K(), 7);
  // A STRING takes its text as it stands.
  view.SetText(3, "1");
  view.SetText(5, "a b, c ");
  EXPECT_EQ(dialog.Validate(view), 0);
  EXPECT_EQ(S(), "a b, c ");
  // A REAL shown in its field reads back as the same number.
  X() = 1.0 / 3.0;
  // Sixteen digits are needed here; with fifteen the text would read back as a different double.
  EXPECT_EQ(VariableFieldText(Bound("X", kTypeReal), false), "0.3333333333333333");
  view.SetText(4, VariableFieldText(Bound("X", kTypeReal), false));
  EXPECT_EQ(dialog.Validate(view), 0);
  EXPECT_EQ(X(), 1.0 / 3.0);
}

TEST_F(UserDialogTest, DamagedFieldTextsAreRefusedAndChangeNothing) {
  struct Case {
    const char* variable;
    uint16_t type;
    // A std::string rather than a char pointer, because one case holds a zero character in the
    // middle that would cut a C string short.
    std::string text;
    // An empty entry accepts whatever message is shown, but there must still be exactly one.
    const char* alert;  // the start of the message shown
  };
  const Case cases[] = {
      {"K", kTypeInteger, std::string(300, '1'), "A field holds at most 255 characters, not 300"},
      {"S", kTypeString, "ab;cd", "Unexpected text after the value: ;cd"},
      {"K", kTypeInteger, "(1", ""},
      {"X", kTypeReal, "%", ""},
      {"X", kTypeReal, std::string("1\0", 2) + "2", "Character not allowed"},
      {"X", kTypeReal, "1e400", ""},
      {"K", kTypeInteger, "1 2", "An operator is missing"},
      {"X", kTypeReal, "NOSUCHNAME+1", ""},
  };
  for (const Case& c : cases) {
    // A new recorder for each case, so that the count of one event covers this case alone.
    HookRecorder hooks;
    UserDialog dialog;
    dialog.Add(Text(Bound(c.variable, c.type)));
    MemoryDialogView view(dialog.Count());
    dialog.Start(view);
    view.SetText(3, c.text);
    EXPECT_EQ(dialog.Validate(view), 3) << c.text;
    // All three variables are checked whichever one was bound. They are set once in SetUp, so a
    // change made by one case would also show up in those after it.
    EXPECT_EQ(K(), 5);
    EXPECT_EQ(X(), 2.5);
    EXPECT_EQ(S(), "kept");
    ASSERT_EQ(hooks.events.size(), 1u) << c.text;
    EXPECT_EQ(hooks.events[0].rfind(std::string("alert ") + c.alert, 0), 0u) << hooks.events[0];
  }
}

TEST_F(UserDialogTest, VerifyAndDisableExpressions) {
  HookRecorder hooks;
  UserDialog dialog;
  UserControl check;
  check.kind = kCheckBox;
  check.variable = Bound("C", kTypeInteger);
  dialog.Add(std::move(check));
  UserControl k = Text(Bound("K", kTypeInteger));
  // The expression reads K itself, so the new value has to be in the variable while it is judged,
  // and the old one has to be put back on refusal.
  k.verify = Code("K>0");
  k.disable = Code("C");
  dialog.Add(std::move(k));
  UserControl x = Text(Bound("X", kTypeReal));
  x.disable = Code("V(5)>0");  // fails when run: shown once, the field stays enabled
  dialog.Add(std::move(x));
  MemoryDialogView view(dialog.Count());
  dialog.Start(view);
  EXPECT_TRUE(view.At(4).enabled);
  dialog.Command(view, 3);  // the check box is checked: the text box grays at once
  EXPECT_EQ(*Variable<int32_t>("C"), 1);
  EXPECT_FALSE(view.At(4).enabled);
  dialog.Command(view, 3);
  EXPECT_TRUE(view.At(4).enabled);
  EXPECT_TRUE(view.At(5).enabled);
  int shown = 0;
  // rfind from position 0 tests for a prefix; the sum counts the alerts among the recorded events.
  for (const std::string& e : hooks.events) shown += e.rfind("alert ", 0) == 0;
  // The disable expressions have run at the start and again after both commands, yet the failing
  // one was reported a single time.
  EXPECT_EQ(shown, 1);
  // A value the verify expression refuses: "Illegal Value", the old value back.
  view.SetText(4, "0");
  view.SetText(5, "1");
  EXPECT_EQ(dialog.Validate(view), 4);
  EXPECT_EQ(hooks.events.back(), "alert Illegal Value");
  EXPECT_EQ(K(), 5);
  view.SetText(4, "3");
  EXPECT_EQ(dialog.Validate(view), 0);
  EXPECT_EQ(K(), 3);
}

TEST_F(UserDialogTest, ListsDropDownsAndCancel) {
  UserDialog dialog;
  UserControl drop;
  drop.kind = kDropDown;
  drop.variable = Bound("K", kTypeInteger);
  drop.entries = {{"10", 10}, {"300", 300}};
  // def is a position counted from 1, so the second entry is picked and K starts as its value,
  // 300.
  drop.def = 2;
  dialog.Add(std::move(drop));
  UserControl list;
  list.kind = kList;
  list.multiple = true;
  list.variable = Bound("PICKS", TypeCompose(kTypeInteger, kAggVector));
  list.entries = {{"a", 1}, {"b", 2}, {"c", 3}};
  dialog.Add(std::move(list));
  UserControl empty;
  empty.kind = kDropDown;
  empty.variable = Bound("R", kTypeInteger);
  dialog.Add(std::move(empty));
  *Variable<int32_t>("R") = 17;
  // Must come before Start, which already writes the default 300 into K; saved later, Cancel would
  // bring back 300 rather than 5.
  dialog.SaveVariables();
  MemoryDialogView view(dialog.Count());
  dialog.Start(view);
  EXPECT_EQ(K(), 300);
  // Selections are counted from 0, but the vector receives the entries' values: picking 0 and 2
  // stores 1 and 3.
  view.SetListSelection(4, {0, 2});
  dialog.Command(view, 4);
  const ArrayDescriptor* picks = Variable<ArrayDescriptor>("PICKS");
  // An ASSERT, because the next check reads the second element.
  ASSERT_EQ(picks->rows, 2);
  EXPECT_EQ(static_cast<const int32_t*>(picks->data)[1], 3);
  // An empty drop-down list leaves its variable alone.
  EXPECT_EQ(*Variable<int32_t>("R"), 17);
  // Cancel puts every variable back, the vector undimensioned as it was.
  dialog.RestoreVariables();
  EXPECT_EQ(K(), 5);
  EXPECT_EQ(Variable<ArrayDescriptor>("PICKS")->data, nullptr);
}

// A pick in a list or a drop-down list reaches its variable before the
// disable expressions run, so the controls that test it gray at once.
TEST_F(UserDialogTest, PicksRunTheDisableExpressionsAtOnce) {
  UserDialog dialog;
  const std::vector<ChoiceEntry> entries = {{"alpha", 1}, {"beta", 2}, {"gamma", 3}};
  // Each pass adds a picker and a check box that depends on it: controls 3 and 4 for K, 5 and 6
  // for R.
  for (const char* name : {"K", "R"}) {
    UserControl pick;
    pick.kind = name[0] == 'K' ? kList : kDropDown;
    pick.variable = Bound(name, kTypeInteger);
    pick.entries = entries;
    dialog.Add(std::move(pick));
    UserControl check;
    check.kind = kCheckBox;
    check.disable = Code(std::string(name) + "==2");
    dialog.Add(std::move(check));
  }
  MemoryDialogView view(dialog.Count());
  dialog.Start(view);
  EXPECT_TRUE(view.At(4).enabled);
  EXPECT_TRUE(view.At(6).enabled);
  view.SetListSelection(3, {1});
  dialog.Command(view, 3);
  EXPECT_EQ(K(), 2);
  EXPECT_FALSE(view.At(4).enabled);
  // The second check box tests R, so the pick for K leaves it enabled.
  EXPECT_TRUE(view.At(6).enabled);
  view.SetSelectedItem(5, 1);
  dialog.Command(view, 5);
  EXPECT_FALSE(view.At(6).enabled);
  view.SetListSelection(3, {2});
  dialog.Command(view, 3);
  EXPECT_TRUE(view.At(4).enabled);
}

TEST_F(UserDialogTest, SpinButtonsStepTheirFieldWithinTheBounds) {
  HookRecorder hooks;
  UserDialog dialog;
  dialog.Add(Text(Bound("K", kTypeInteger)));
  // A spin control works on the field added just before it, so control 4 steps field 3 and control
  // 6 steps field 5.
  UserControl spin;
  spin.kind = kSpin;
  spin.low = 1;
  spin.high = 3;
  dialog.Add(std::move(spin));
  UserControl date = Text(Bound("R", kTypeInteger));
  date.date = true;
  dialog.Add(std::move(date));
  UserControl date_spin;
  date_spin.kind = kSpin;
  date_spin.low = 5;
  // With no upper bound given, only the lower one limits the date.
  date_spin.high = kEntryNotGiven;
  dialog.Add(std::move(date_spin));
  MemoryDialogView view(dialog.Count());
  dialog.Start(view);
  dialog.Command(view, 4, 1);  // empty: from LOW
  EXPECT_EQ(view.GetText(3), "2");
  dialog.Command(view, 4, 5);
  // 2 + 5 would be 7; the step stops at the upper bound of 3.
  EXPECT_EQ(view.GetText(3), "3");
  view.SetText(3, "x");
  dialog.Command(view, 4, 1);
  EXPECT_EQ(view.GetText(3), "x");
  EXPECT_EQ(hooks.events.back(), "alert Ill-Formatted Number");
  // Given after the dialog has started: the date steps use the calendar in force at the moment of
  // the step.
  Run("CALENDAR(Q) 1990 1\n");
  dialog.Command(view, 6, 1);
  // The empty date field counts from its low bound, so one step gives entry 6.
  EXPECT_EQ(view.GetText(5), FormatDateLabel(6, CurrentCalendar, true));
  view.SetText(5, "1991:4");
  dialog.Command(view, 6, 1);
  // One quarter past the fourth rolls over into the next year, and the period is written with two
  // digits.
  EXPECT_EQ(view.GetText(5), "1992:01");
  view.SetText(5, "abc");
  // Emptied so that the first event is the one caused by this step.
  hooks.events.clear();
  dialog.Command(view, 6, 1);
  ASSERT_FALSE(hooks.events.empty());
  EXPECT_EQ(hooks.events[0], "alert Bad Date Field");
}

}  // namespace
