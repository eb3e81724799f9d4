// The regression, regression-test and time-series model wizards in the
// interactive program: each opened by its menu command, its controls shown
// and enabled as the choices require, the restriction table's typing, and a
// regression written and run by Paste AND Execute.
#include "tests/gui/gtest_winelib.h"

#include <string>
#include <vector>

#include "app/win32/interactive.h"
#include "app/win32/molvappl.h"
#include "app/win32/textwindow.h"
#include "framework/win32/state.h"
#include "tests/gui/interactive/driver.h"
#include "tests/gui/wizards/wizard_driver.h"
#include "wizards/model/insertion.h"

namespace {
using namespace idrive;
// Menu command ids, posted to the program's frame. kTests has no fixed outcome: it gives an alert
// while there is no regression to test and opens a dialog once there is one, so the tests post it
// themselves instead of going through OpenWizard.
constexpr int kRegressions = 10412, kDDV = 10413, kTests = 10415, kGarch = 10416;

bool Enabled(HWND dialog, int index) { return IsWindowEnabled(GetDlgItem(dialog, 1000 + index)) != 0; }
bool Checked(HWND dialog, int index) {
  // Only a full tick counts; an indeterminate three-state box would read as not checked.
  return SendMessageA(GetDlgItem(dialog, 1000 + index), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
int Selection(HWND dialog, int index) {
  // CB_GETCURSEL gives -1 when nothing is selected, so a comparison with 0 or more also proves
  // that there is a choice.
  return static_cast<int>(SendMessageA(GetDlgItem(dialog, 1000 + index), CB_GETCURSEL, 0, 0));
}
int Items(HWND dialog, int index) {
  return static_cast<int>(SendMessageA(GetDlgItem(dialog, 1000 + index), CB_GETCOUNT, 0, 0));
}
// Typed text: the field's text and the notification typing sends.
void TypeText(HWND dialog, int index, const std::string& text) {
  SetText(dialog, index, text);
  // Sent, not posted: the dialog has handled the change by the time this returns, so callers can
  // read the refilled lists at once.
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1000 + index, EN_CHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, 1000 + index)));
}
// Press only posts the click, so the wait keeps the next step from finding this dialog still open.
// A failed assertion leaves this helper but not the calling test.
void Cancel(HWND dialog) {
  Press(dialog, IDCANCEL);
  ASSERT_TRUE(Closed(dialog));
}

// Has to run first. The tests share one program, and later ones use the X, Y and Z made here; the
// alert also depends on no regression having been run yet.
TEST(ModelWizards, WorkspaceAndNoRegressionToTest) {
  MOLVTextDocument* in = Input();
  ASSERT_NE(in, nullptr);
  SetPasteAndExecute(true);
  Enter(in, "CALENDAR(M) 1990:1");
  Enter(in, "ALLOCATE 1995:12");
  Enter(in, "SEED 5");
  Enter(in, "SET X = 100.0+T+%RAN(1.0)");
  Enter(in, "SET Y = X+%RAN(2.0)");
  Enter(in, "SET Z = %RAN(1.0)");
  // Posted because the alert is modal: a sent message would not return until the alert closed, and
  // this thread is the one that answers it.
  PostMessageA(Frame(), WM_COMMAND, kTests, 0);
  EXPECT_EQ(AnswerAlert(), "No Regression to Use or Regression Isn't Correct Form");
  EXPECT_EQ(FindDialog("Regression Restrictions"), nullptr);
}

TEST(ModelWizards, EachOpensByItsMenuCommand) {
  const struct {
    int id;
    const char* caption;
  } wizards[] = {{kRegressions, "Univariate Regressions"},
                 {kDDV, "Limited/Discrete Dependent Variables"},
                 {10414, "Panel Regression Wizard"},
                 {kGarch, "GARCH Wizard"},
                 {10417, "Box-Jenkins"},
                 {10418, "Exponential Smoothing"},
                 {10420, "X11 Adjustment"},
                 {10429, "Equation/FRML Creation"}};
  for (const auto& w : wizards) {
    HWND d = OpenWizard(w.id, w.caption);
    ASSERT_NE(d, nullptr) << w.caption;
    Cancel(d);
  }
}

TEST(ModelWizards, RegressionMethodGroups) {
  HWND w = OpenWizard(kRegressions, "Univariate Regressions");
  ASSERT_NE(w, nullptr);
  // Exactly one of controls 24, 30, 34 and 38 shows for each method. Control 22 follows its own
  // rule: method 4, for example, shows 30 and enables 22, while method 3 shows 30 with 22
  // disabled.
  for (int method = 0; method < 7; ++method) {
    Choose(w, 7, method);
    EXPECT_EQ(Shown(w, 24), method <= 2) << method;
    EXPECT_EQ(Shown(w, 30), method == 3 || method == 4) << method;
    EXPECT_EQ(Shown(w, 34), method == 5) << method;
    EXPECT_EQ(Shown(w, 38), method == 6) << method;
    EXPECT_EQ(Enabled(w, 22), method == 1 || method == 2 || method == 4) << method;
  }
  Choose(w, 7, 2);  // GMM: robust on and fixed
  EXPECT_TRUE(Checked(w, 24));
  EXPECT_FALSE(Enabled(w, 24));
  EXPECT_TRUE(Enabled(w, 26));
  // The tick that GMM forced must not outlast it: the box was clear before, so it comes back clear
  // and enabled, and 26, which depends on it, is disabled again.
  Choose(w, 7, 0);  // back to the user's own choice
  EXPECT_FALSE(Checked(w, 24));
  EXPECT_TRUE(Enabled(w, 24));
  EXPECT_FALSE(Enabled(w, 26));
  Cancel(w);
}

TEST(ModelWizards, DDVMethodSetsDistributionAndLabels) {
  HWND w = OpenWizard(kDDV, "Limited/Discrete Dependent Variables");
  ASSERT_NE(w, nullptr);
  Choose(w, 7, 5);  // Conditional Logit
  EXPECT_EQ(Selection(w, 9), 1);
  EXPECT_FALSE(Enabled(w, 9));
  EXPECT_TRUE(Shown(w, 11));
  // Field 10 is shared between methods and only its label changes, here for Conditional Logit and
  // below for Censored.
  EXPECT_EQ(GetText(w, 10), "Individual ID's");
  EXPECT_EQ(GetText(w, 12), "Mode ID's");
  Choose(w, 7, 7);  // Censored
  EXPECT_EQ(Selection(w, 9), 0);
  EXPECT_EQ(GetText(w, 10), "Lower Limit");
  Choose(w, 7, 3);  // Ordered: the distribution is the user's
  EXPECT_TRUE(Enabled(w, 9));
  EXPECT_FALSE(Shown(w, 11));
  Cancel(w);
}

TEST(ModelWizards, GarchTypesRefillWhenTheCountCrossesOne) {
  HWND w = OpenWizard(kGarch, "GARCH Wizard");
  ASSERT_NE(w, nullptr);
  TypeText(w, 4, "Y");
  EXPECT_EQ(Items(w, 13), 3);
  TypeText(w, 4, "Y X");
  EXPECT_EQ(Items(w, 13), 7);
  // Item 5 exists only in the seven-item list. It survives a change from two to three variables,
  // but going back to one leaves three items, so the selection has to return to 0.
  Choose(w, 13, 5);
  EXPECT_TRUE(Shown(w, 15));  // univariate models for DCC
  TypeText(w, 4, "Y X Z");
  EXPECT_EQ(Selection(w, 13), 5);  // still several: kept
  TypeText(w, 4, "Y");
  EXPECT_EQ(Items(w, 13), 3);
  EXPECT_EQ(Selection(w, 13), 0);
  EXPECT_FALSE(Shown(w, 15));
  Cancel(w);
}

void TypeInto(HWND box, const char* text) {
  // Selecting everything makes the first character replace the old entry. The characters then pass
  // through the box's own key handling, which setting the text would bypass.
  SendMessageA(box, EM_SETSEL, 0, -1);
  for (const char* p = text; *p; ++p) SendMessageA(box, WM_CHAR, static_cast<unsigned char>(*p), 0);
}

TEST(ModelWizards, PasteAndExecuteRunsARegression) {
  MOLVTextDocument* in = Input();
  MOLVTextDocument* out = Output();
  ASSERT_NE(out, nullptr);
  SetPasteAndExecute(true);
  HWND w = OpenWizard(kRegressions, "Univariate Regressions");
  ASSERT_NE(w, nullptr);
  ChooseName(w, 5, "Y");
  SetText(w, 19, "Constant X");
  Press(w, IDOK);
  ASSERT_TRUE(Closed(w));
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(HasLine(in, "LINREG Y"));
  EXPECT_TRUE(HasLine(in, "# Constant X"));
  // The lines in the input window show only that the regression was written; its heading in the
  // output window shows that it ran.
  bool estimated = false;
  for (const std::string& line : Lines(out)) estimated = estimated || line.find("Estimation by Least Squares") != std::string::npos;
  EXPECT_TRUE(estimated);
}

// Each regression wizard opens on the last regression: its dependent variable
// chosen (a series that is not the list's first) and its regressors written.
TEST(ModelWizards, RegressionWizardsOpenOnTheLastRegression) {
  MOLVTextDocument* in = Input();
  ASSERT_NE(in, nullptr);
  // Z replaces Y, the dependent variable of the preceding test, as the last regression, so a
  // wizard still holding the older one would fail.
  Enter(in, "LINREG(NOPRINT) Z");
  Enter(in, "# Constant X{1}");
  const struct {
    int id;
    const char* caption;
    int dependent, regressors;
  } wizards[] = {{kRegressions, "Univariate Regressions", 5, 19},
                 {kDDV, "Limited/Discrete Dependent Variables", 5, 25},
                 {10414, "Panel Regression Wizard", 5, 17},
                 {10429, "Equation/FRML Creation", 8, 13}};
  for (const auto& w : wizards) {
    HWND d = OpenWizard(w.id, w.caption);
    ASSERT_NE(d, nullptr) << w.caption;
    EXPECT_EQ(GetText(d, w.dependent), "Z") << w.caption;
    // The text alone could match without a list item being selected; an index of at least 1 rules
    // out both no selection (-1) and the first item.
    EXPECT_GE(Selection(d, w.dependent), 1) << w.caption;
    // The wizard writes a space after each regressor, the last included.
    EXPECT_EQ(GetText(d, w.regressors), "Constant X{1} ") << w.caption;
    Cancel(d);
  }
  // Accepted as it opened, the wizard writes the regression again.
  SetPasteAndExecute(false);
  HWND d = OpenWizard(kRegressions, "Univariate Regressions");
  ASSERT_NE(d, nullptr);
  Press(d, IDOK);
  ASSERT_TRUE(Closed(d));
  ASSERT_TRUE(Idle());
  // The line typed above reads LINREG(NOPRINT) Z, so this one can only come from the wizard.
  EXPECT_TRUE(HasLine(in, "LINREG Z"));
  // The setting belongs to the shared program, so it is put back on for whatever runs next.
  SetPasteAndExecute(true);
}

TEST(ModelWizards, RestrictionTableTakesNumbersAndMissingValues) {
  MOLVTextDocument* in = Input();
  SetPasteAndExecute(false);
  // This time the command opens its dialog, because the preceding test left a regression to
  // restrict.
  PostMessageA(Frame(), WM_COMMAND, kTests, 0);
  HWND choice = WaitDialog("Regression Restrictions");
  ASSERT_NE(choice, nullptr);
  Press(choice, 1005);  // Other Constant Restrictions
  Press(choice, IDOK);
  HWND w = WaitDialog("General Restrictions");
  ASSERT_NE(w, nullptr);
  // The entry box is a child of the table, control 1004, and not of the dialog itself, hence the
  // two lookups.
  HWND box = GetDlgItem(GetDlgItem(w, 1004), 1);
  ASSERT_NE(box, nullptr);
  TypeInto(box, "x");
  // Enter is posted because a refused entry raises a modal alert that this thread must answer.
  PostMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(AnswerAlert(), "Bad number");
  TypeInto(box, "NA");
  PostMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
  // NA is taken: every value is missing, so OK has nothing to test.
  Press(w, IDOK);
  EXPECT_EQ(AnswerAlert(), "No Test Values Provided");
  TypeInto(box, "1");
  PostMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
  Press(w, IDOK);
  ASSERT_TRUE(Closed(w));
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(HasLine(in, "TEST(NOZEROS)"));
  std::string step;
  // Nothing was run after the insertion, so the latest undo step is the wizard's own.
  ASSERT_TRUE(in->GetUndoName(&step));
  EXPECT_EQ(step, kWizardInsertionStep);
  SetPasteAndExecute(true);
}

}  // namespace

// The exit code is the result of the test run, returned after the program's window has closed and
// the test thread has ended.
int main(int argc, char** argv) { return idrive::RunWizardTests(argc, argv); }
