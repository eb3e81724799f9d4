// The VAR, forecast, graph and DREV wizards in the interactive program: each
// opened by its menu command and driven by control id; checked by the text
// they insert (run, with Paste AND Execute on) and the alerts they give. They
// share the program of wizards_test.cpp.
#include <string>

#include "app/win32/interactive.h"
#include "app/win32/textwindow.h"
#include "framework/win32/dialogctl.h"
#include "wizards/model/graphwizards.h"
#include "tests/gui/wizards/wizard_driver.h"

namespace {
using namespace wizdrive;
constexpr int kVAR = 10419, kUForecast = 10421, kGraph = 10422, kVARForecast = 10428, kGraphSettings = 10430,
              kDREV = 10431;

// VA and VB quarterly (the calendar of wizards_test.cpp), a regression of
// VB on VA.
void Workspace(MOLVTextDocument* in) {
  static bool done = false;
  if (done) return;
  done = true;
  Enter(in, "CALENDAR(Q) 1990:3");
  Enter(in, "ALL 1995:4");
  Enter(in, "SET VA 1990:3 1995:4 = SIN(T)+0.01*T");
  Enter(in, "SET VB 1990:3 1995:4 = COS(T)+VA");
  Enter(in, "LINREG(NOPRINT) VB");
  Enter(in, "# CONSTANT VA");
}

// A control anywhere in the dialog: the pages of a folder-tab control hold
// theirs in a window of their own.
struct FindControl {
  int id;
  HWND found;
};
BOOL CALLBACK MatchControl(HWND w, LPARAM p) {
  auto* f = reinterpret_cast<FindControl*>(p);
  if (GetDlgCtrlID(w) != f->id) return TRUE;
  f->found = w;
  return FALSE;
}
HWND Descendant(HWND dialog, int index) {
  FindControl f{1000 + index, nullptr};
  EnumChildWindows(dialog, MatchControl, reinterpret_cast<LPARAM>(&f));
  return f.found;
}

void SelectListItem(HWND dialog, int index, const char* name) {
  HWND list = GetDlgItem(dialog, 1000 + index);
  const LRESULT item = SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name));
  SendMessageA(list, LB_SETSEL, TRUE, item);
}

TEST(SystemWizards, VARSetupShowsItsGroupsAndEstimates) {
  MOLVTextDocument* in = Input();
  ASSERT_NE(in, nullptr);
  Workspace(in);
  SetPasteAndExecute(true);
  HWND w = OpenWizard(kVAR, "VAR Wizard");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(Shown(w, 19));   // the sample, to estimate
  EXPECT_FALSE(Shown(w, 24));  // no prior for OLS
  Choose(w, 16, 1);            // Bayesian
  EXPECT_TRUE(Shown(w, 24));
  EXPECT_FALSE(Shown(w, 32));  // no decay type yet
  Choose(w, 30, 2);
  EXPECT_TRUE(Shown(w, 32));
  Choose(w, 14, 1);  // Define Only
  EXPECT_FALSE(Shown(w, 19));
  Choose(w, 14, 0);
  Choose(w, 16, 0);
  EXPECT_FALSE(Shown(w, 32));
  Press(w, IDOK);
  EXPECT_EQ(AnswerAlert(), "You need at least one endogenous variable");
  ASSERT_TRUE(IsWindow(w));
  SetText(w, 4, "VM");
  SetText(w, 6, "VA VB");
  SetText(w, 9, "Constant");
  SetText(w, 12, "2");
  Press(w, IDOK);
  ASSERT_TRUE(Closed(w));
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(HasLine(in, "SYSTEM(MODEL=VM)"));
  EXPECT_TRUE(HasLine(in, "LAGS 1 TO 2"));
  EXPECT_TRUE(HasLine(in, "ESTIMATE"));
  Enter(in, "DISPLAY %NOBS");
  EXPECT_TRUE(HasLine(in, "20"));
}

TEST(SystemWizards, ForecastsNeedARangeOrSteps) {
  MOLVTextDocument* in = Input();
  Workspace(in);
  // The last regression again (an ESTIMATE may have replaced it).
  Enter(in, "LINREG(NOPRINT) VB");
  Enter(in, "# CONSTANT VA");
  HWND w = OpenWizard(kUForecast, "Univariate Forecasting/Simulation");
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(Shown(w, 23));  // no window title for "None"
  Choose(w, 6, 2);             // a simulation: no other series
  EXPECT_FALSE(Shown(w, 10));
  EXPECT_EQ(GetText(w, 7), "Simulations to");
  Choose(w, 6, 0);
  EXPECT_TRUE(Shown(w, 10));
  Press(w, IDOK);
  EXPECT_EQ(AnswerAlert(), "You need to provide either a range or number of steps");
  ASSERT_TRUE(IsWindow(w));
  // The steps spinner counts from 1 for an empty field.
  Spin(w, 19, 1);
  Spin(w, 19, 1);
  EXPECT_EQ(GetText(w, 18), "3");
  Spin(w, 19, -1);
  SetText(w, 8, "YF");
  Press(w, IDOK);
  ASSERT_TRUE(Closed(w));
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(HasLine(in, "UFORECAST(STEPS=2) YF"));

  w = OpenWizard(kVARForecast, "Linear Systems Forecasts");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetText(w, 4), "VM");
  Choose(w, 6, 2);  // impulse responses: no dates
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(w, 1009)));
  EXPECT_EQ(GetText(w, 20), "Results to");
  SetText(w, 14, "4");
  Press(w, IDOK);
  ASSERT_TRUE(Closed(w));
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(HasLine(in, "IMPULSE(MODEL=VM,STEPS=4)"));
}

TEST(SystemWizards, GraphTabsAndLists) {
  MOLVTextDocument* in = Input();
  Workspace(in);
  HWND w = OpenWizard(kGraph, "Graph Wizard");
  ASSERT_NE(w, nullptr);
  ASSERT_NE(Descendant(w, 20), nullptr);
  EXPECT_TRUE(IsWindowVisible(Descendant(w, 20)));   // the Labels page first
  EXPECT_FALSE(IsWindowVisible(Descendant(w, 30)));  // not the Key page
  Press(w, 1007);
  EXPECT_EQ(AnswerAlert(), "Select a series first");
  Press(w, 1008);
  EXPECT_EQ(AnswerAlert(), "Select variable to drop");
  SelectListItem(w, 10, "VA");
  SelectListItem(w, 10, "VB");
  Press(w, 1007);
  ASSERT_TRUE(WaitFor([&] { return SendDlgItemMessageA(w, 1004, LB_GETCOUNT, 0, 0) == 2; }));
  SendMessageA(Descendant(w, 20), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("say \"hi\""));
  Press(w, IDOK);
  ASSERT_TRUE(Closed(w));
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(HasLine(in, "GRAPH(STYLE=LINE,HEADER='say \"hi\"') 2"));
  EXPECT_TRUE(HasLine(in, "# VA"));
  EXPECT_TRUE(HasLine(in, "# VB"));
}

// A click on each tab shows that page's controls and hides the others'.
TEST(SystemWizards, GraphTabClickShowsItsPage) {
  Workspace(Input());
  HWND w = OpenWizard(kGraph, "Graph Wizard");
  ASSERT_NE(w, nullptr);
  HWND strip = Descendant(w, graph_ids::kTabs);
  ASSERT_NE(strip, nullptr);
  const auto* tabs = reinterpret_cast<const EFolders*>(GetWindowLongPtrA(strip, GWLP_USERDATA));
  ASSERT_NE(tabs, nullptr);
  ASSERT_EQ(tabs->Count(), 4);
  // Last to first, so that every click changes the page.
  for (int page = 3; page >= 0; --page) {
    const TabRect& r = tabs->Tab(page);
    PostMessageA(strip, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    PostMessageA(strip, WM_LBUTTONUP, 0, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    const int shown = graph_ids::kPageLast[page];
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(Descendant(w, shown)) != 0; })) << "page " << page;
    for (int other = 0; other < 4; ++other)
      if (other != page) { EXPECT_FALSE(IsWindowVisible(Descendant(w, graph_ids::kPageLast[other]))) << page << other; }
  }
  Press(w, IDCANCEL);
  ASSERT_TRUE(Closed(w));
}

TEST(SystemWizards, GraphSettingsChangeAFont) {
  MOLVTextDocument* in = Input();
  HWND w = OpenWizard(kGraphSettings, "Graph Parameters (GRPARM)");
  ASSERT_NE(w, nullptr);
  Press(w, 1005);
  HWND font = WaitDialog("Font");
  ASSERT_NE(font, nullptr);
  constexpr int kSize = 0x472;  // the size combo
  const LRESULT at = SendDlgItemMessageA(font, kSize, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>("26"));
  SendDlgItemMessageA(font, kSize, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  SendMessageA(font, WM_COMMAND, MAKEWPARAM(kSize, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(font, kSize)));
  Press(font, IDOK);
  ASSERT_TRUE(Closed(font));
  Press(w, IDOK);
  ASSERT_TRUE(Closed(w));
  ASSERT_TRUE(Idle());
  bool found = false;
  for (const std::string& line : Lines(in)) {
    found = found || (line.rfind("GRPARM", 0) == 0 && line.find("HEADER 26") != std::string::npos);
  }
  EXPECT_TRUE(found);
}

TEST(SystemWizards, DREVWithoutItsFileIsRefused) {
  MOLVTextDocument* in = Input();
  Workspace(in);
  HWND w = OpenWizard(kDREV, "DREV Wizard");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetText(w, 9), "2");
  SetText(w, 4, "VA VB");
  Press(w, IDOK);
  EXPECT_EQ(AnswerAlert(), "Can't find DREV procedure");
  ASSERT_TRUE(IsWindow(w));
  Press(w, IDCANCEL);
  ASSERT_TRUE(Closed(w));
}
}  // namespace
