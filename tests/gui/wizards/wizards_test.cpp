// The wizards in the interactive program as a user drives them: each opened
// by its menu command, filled by control id, OK pressed; checked by the text
// in the input window, its undo step and block, and what running it left in
// the workspace. As in tests/gui/interactive, the program runs its own
// start-up on the main thread and the tests drive it from a second thread.
#include "tests/gui/gtest_winelib.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "app/win32/interactive.h"
#include "app/win32/molvappl.h"
#include "app/win32/serieslistwin.h"
#include "app/win32/textwindow.h"
#include "framework/win32/state.h"
#include "framework/win32/tabledoc.h"
#include "tests/gui/capture.h"
#include "tests/gui/interactive/driver.h"
#include "tests/gui/wizards/wizard_driver.h"
#include "wizards/model/insertion.h"
#include "wizards/model/lists.h"
#include "wizards/win32/wizarddialogs.h"

namespace {
using namespace idrive;
using namespace wizdrive;
constexpr int kTransformations = 10406, kDifferencing = 10408, kFilter = 10409;
constexpr int kUnivariate = 10411, kCovariance = 10427;

// The growth-rate transformation of X into GX.
void FillGrowth(HWND dialog, const std::string& name) {
  SetText(dialog, 4, name);
  Choose(dialog, 6, 3);
  ChooseName(dialog, 8, "X");
}

TEST(Wizards, PasteAndExecuteRunsTheInsertion) {
  MOLVTextDocument* in = Input();
  ASSERT_NE(in, nullptr);
  Enter(in, "CALENDAR(Q) 1990:3");
  Enter(in, "ALL 1995:4");
  Enter(in, "SET X 1990:3 1995:4 = 1+T*0.1");
  SetPasteAndExecute(true);
  HWND w = OpenWizard(kTransformations, "Basic Transformations");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(Shown(w, 16));  // the formula, for the first choice
  FillGrowth(w, "GX");
  EXPECT_FALSE(Shown(w, 16));
  Press(w, IDOK);
  ASSERT_TRUE(Closed(w));
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(HasLine(in, "SET GX = (X/X{1}-1)"));
  Enter(in, "DISPLAY GX(1991:1)");
  EXPECT_TRUE(HasLine(in, "      0.08333"));
}

TEST(Wizards, InsertionIsOneUndoStepAfterTheMarkedBlock) {
  MOLVTextDocument* in = Input();
  ASSERT_NE(in, nullptr);
  SetPasteAndExecute(false);
  // Local edit: lines are typed without running.
  SendMessageA(in->Window(), WM_CHAR, 12, 0);
  in->InsertTextEdit("Typing", "\n* first\n* second\n* third");
  const int32_t first = in->Editor().LineCount() - 3;
  in->SelectRange(textpos::Make(first, 2), textpos::Make(first + 1, 3));
  SendMessageA(in->Window(), WM_CHAR, 12, 0);
  HWND w = OpenWizard(kTransformations, "Basic Transformations");
  ASSERT_NE(w, nullptr);
  FillGrowth(w, "GY");
  Press(w, IDOK);
  ASSERT_TRUE(Closed(w));
  ASSERT_TRUE(Idle());
  const std::vector<std::string> lines = Lines(in);
  ASSERT_GT(lines.size(), static_cast<size_t>(first + 2));
  EXPECT_EQ(lines[static_cast<size_t>(first + 2)], "SET GY = (X/X{1}-1)");
  EXPECT_EQ(lines[static_cast<size_t>(first + 3)], "* third");
  // Marked and not run.
  EXPECT_TRUE(in->HasSelection());
  EXPECT_EQ(in->GetSelectionStart(), textpos::Make(first + 2, 0));
  // The block ends after the line's last character (the editor keeps such an
  // end on the line itself).
  EXPECT_GE(in->GetSelectionEnd(), textpos::Make(first + 2, 19));
  EXPECT_LE(in->GetSelectionEnd(), textpos::Make(first + 3, 0));
  std::string step;
  ASSERT_TRUE(in->GetUndoName(&step));
  EXPECT_EQ(step, kWizardInsertionStep);
  SendMessageA(Frame(), WM_COMMAND, cmd::kUndo, 0);
  EXPECT_FALSE(HasLine(in, "SET GY = (X/X{1}-1)"));
  EXPECT_EQ(Lines(in)[static_cast<size_t>(first + 2)], "* third");
  Enter(in, "DISPLAY GY(1991:1)");
  EXPECT_TRUE(HasLine(in, "## GY is not defined"));
  SetPasteAndExecute(true);
}

TEST(Wizards, CalendarWritesTheChosenCalendar) {
  MOLVTextDocument* in = Input();
  SetPasteAndExecute(false);
  HWND w = OpenWizard(10403, "New Series Date");
  ASSERT_NE(w, nullptr);
  SendMessageA(GetDlgItem(w, 1007), BM_CLICK, 0, 0);  // Quarterly
  SetText(w, 13, "1991");
  SetText(w, 15, "3");
  Press(w, IDOK);
  ASSERT_TRUE(Closed(w));
  // The line goes in after the date dialog has closed, on the program's thread.
  EXPECT_TRUE(WaitFor([&] { return HasLine(in, "CALENDAR(Q) 1991:3"); }));
  ASSERT_TRUE(Idle());
  SendMessageA(Frame(), WM_COMMAND, cmd::kUndo, 0);
  EXPECT_FALSE(HasLine(in, "CALENDAR(Q) 1991:3"));
  SetPasteAndExecute(true);
}

TEST(Wizards, FieldsShownByType) {
  HWND w = OpenWizard(kFilter, "Filter/Smooth Data");
  ASSERT_NE(w, nullptr);
  struct Row {
    int type;
    std::vector<int> shown, hidden;
  } rows[] = {{2, {20}, {16, 18, 22, 23, 26}}, {1, {16, 18, 22}, {20, 26}}, {7, {26, 27}, {16, 20, 23}},
              {8, {23, 24}, {16, 26}}};
  for (const Row& r : rows) {
    Choose(w, 14, r.type);
    for (int i : r.shown) EXPECT_TRUE(Shown(w, i)) << r.type << " " << i;
    for (int i : r.hidden) EXPECT_FALSE(Shown(w, i)) << r.type << " " << i;
  }
  Press(w, IDCANCEL);
  ASSERT_TRUE(Closed(w));
  w = OpenWizard(kDifferencing, "Differencing Data");
  ASSERT_NE(w, nullptr);
  // Quarterly: the span never shows.
  for (int type : {4, 5, 2}) {
    Choose(w, 14, type);
    EXPECT_EQ(Shown(w, 16), type == 4);
    EXPECT_EQ(Shown(w, 20), type == 5);
    EXPECT_FALSE(Shown(w, 24));
  }
  // An empty start field spins from the series' first entry, and not below it.
  ChooseName(w, 4, "X");
  Spin(w, 10, -1);
  EXPECT_EQ(GetText(w, 9), "1990:03");
  Spin(w, 10, 1);
  EXPECT_EQ(GetText(w, 9), "1990:04");
  Press(w, IDCANCEL);
  ASSERT_TRUE(Closed(w));
}

TEST(Wizards, MissingOperationWarnsOnce) {
  MOLVTextDocument* in = Input();
  const size_t lines = Lines(in).size();
  HWND w = OpenWizard(kUnivariate, "Basic Statistics");
  ASSERT_NE(w, nullptr);
  ChooseName(w, 4, "X");
  Press(w, IDOK);
  EXPECT_EQ(AnswerAlert(), "You didn't select an operation");
  EXPECT_TRUE(IsWindow(w));
  Press(w, IDOK);
  ASSERT_TRUE(Closed(w));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(Lines(in).size(), lines);
}

TEST(Wizards, GrayedWhileAnInstructionRuns) {
  MOLVTextDocument* in = Input();
  EXPECT_FALSE(OpenedMenuState(kTransformations) & MF_GRAYED);
  Enter(in, "DO I=1,1000000000");
  for (unsigned char c : std::string("END DO\r")) SendMessageA(in->Window(), WM_CHAR, c, 0);
  ASSERT_TRUE(WaitFor([] { return Framework().busy; }));
  EXPECT_TRUE(OpenedMenuState(kTransformations) & MF_GRAYED);
  EXPECT_FALSE(OpenedMenuState(kPasteAndExecute) & MF_GRAYED);
  PostMessageA(Frame(), WM_COMMAND, kTransformations, 0);
  PostMessageA(Frame(), WM_USER, 5, 0);
  HWND box = WaitDialog("Break Processing");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(FindDialog("Basic Transformations"), nullptr);
  Press(box, 1);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(FindDialog("Basic Transformations"), nullptr);
  EXPECT_FALSE(OpenedMenuState(kTransformations) & MF_GRAYED);
}

// The series window with only these rows selected.
void SelectInSeriesWindow(MOLVSeriesList* list, const std::vector<std::string>& names) {
  OnProgramThread([&] {
    list->SetAll(false);
    for (int32_t r = 0; r < list->GetCount(); ++r) {
      TableCellText cell;
      list->GetCell(r, 0, &cell);
      for (const std::string& n : names)
        if (cell.text == n) list->SetRange(r, r, true);
    }
  });
}

std::string ComboChoice(HWND dialog, int index) {
  HWND combo = GetDlgItem(dialog, 1000 + index);
  const LRESULT item = SendMessageA(combo, CB_GETCURSEL, 0, 0);
  char text[64] = "";
  if (item != CB_ERR) SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(text));
  return text;
}

TEST(Wizards, SeriesWindowSelectionIsProposed) {
  MOLVTextDocument* in = Input();
  ASSERT_NE(in, nullptr);
  Enter(in, "CALENDAR(Q) 1990:3");
  Enter(in, "ALL 1995:4");
  for (const char* line : {"SET VCA = T", "SET VCB = 2*T", "SET VCC = T*T"}) Enter(in, line);
  Command(cmd::kShowSeriesWindow);
  ASSERT_TRUE(Idle());
  MOLVSeriesList* list = SeriesWindow();
  ASSERT_NE(list, nullptr);
  SelectInSeriesWindow(list, {"VCC", "VCA"});
  OnProgramThread([in] { in->Activate(); });
  HWND w = OpenWizard(kCovariance, "VCV Wizard");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(GetText(w, 4), "VCA VCC ");
  Press(w, IDCANCEL);
  ASSERT_TRUE(Closed(w));
  // A series combo starts at the first selected row.
  w = OpenWizard(kUnivariate, "Basic Statistics");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(ComboChoice(w, 4), "VCA");
  Press(w, IDCANCEL);
  ASSERT_TRUE(Closed(w));
  OnProgramThread([list] { list->CloseWindow(); });
  EXPECT_EQ(SeriesWindow(), nullptr);
  OnProgramThread([in] { in->Activate(); });
}

// "Select Regressors" run beside the program, as a regression wizard runs it.
DWORD WINAPI RunRegressors(void* list) {
  RunRegressorsDialog(static_cast<RegressItemList*>(list));
  return 0;
}

TEST(Wizards, AddLagsNeedsASelectedSeries) {
  RegressItemList list;
  const DWORD self = g_program_thread;
  DWORD thread = 0;
  HANDLE h = CreateThread(nullptr, 0, RunRegressors, &list, 0, &thread);
  g_program_thread = thread;
  HWND w = WaitDialog("Select Regressors");
  ASSERT_NE(w, nullptr);
  Press(w, 1008);
  EXPECT_EQ(AnswerAlert(), "Select a series first");
  EXPECT_EQ(list.Count(), 0);
  Press(w, IDCANCEL);
  WaitForSingleObject(h, 60000);
  CloseHandle(h);
  g_program_thread = self;
}

// The pixels of the window's frame (caption, borders, scroll bars) as its
// window DC holds them; the client area, where the caret blinks, is blanked.
std::string FramePixels(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC dc = GetWindowDC(window);
  RgbImage image = CaptureDC(dc, 0, 0, w, h);
  ReleaseDC(window, dc);
  RECT client;
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  OffsetRect(&client, -r.left, -r.top);
  for (int y = std::max<LONG>(0, client.top); y < std::min<LONG>(image.height, client.bottom); ++y)
    for (int x = std::max<LONG>(0, client.left); x < std::min<LONG>(image.width, client.right); ++x)
      std::fill_n(image.At(x, y), 3, uint8_t{0});
  return std::string(image.rgb.begin(), image.rgb.end());
}

// A closed wizard is hidden at once and its window goes when the program
// waits again: the activation is back with the program window, a key goes
// into the input window, and the input window's frame, redrawn active
// without its scroll bars, is what a whole repaint draws.
TEST(Wizards, ClosingGivesTheProgramWindowBack) {
  MOLVTextDocument* in = Input();
  ASSERT_NE(in, nullptr);
  Enter(in, "CALENDAR(Q) 1990:3");
  Enter(in, "ALL 1995:4");
  Enter(in, "SET X 1990:3 1995:4 = 1+T*0.1");
  HWND doc = in->Window();
  const LONG_PTR bars = WS_VSCROLL | WS_HSCROLL;
  ASSERT_EQ(GetWindowLongPtrA(doc, GWL_STYLE) & bars, bars);
  for (int id : {IDCANCEL, IDOK}) {
    SetPasteAndExecute(id == IDOK);
    HWND w = OpenWizard(kTransformations, "Basic Transformations");
    ASSERT_NE(w, nullptr);
    FillGrowth(w, "GZ");
    Press(w, id);
    ASSERT_TRUE(Closed(w)) << id;
    ASSERT_TRUE(Idle());
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    ASSERT_TRUE(GetGUIThreadInfo(g_program_thread, &gui));
    EXPECT_EQ(gui.hwndActive, Frame()) << id;
    EXPECT_EQ(gui.hwndFocus, doc) << id;
    EXPECT_EQ(GetWindowLongPtrA(doc, GWL_STYLE) & bars, bars) << id;
    // What the dialog uncovered is drawn first.
    RedrawWindow(Frame(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    SendMessageA(doc, WM_NULL, 0, 0);
    const std::string shown = FramePixels(doc);
    SendMessageA(doc, WM_NCPAINT, 1, 0);
    EXPECT_TRUE(shown == FramePixels(doc)) << id;
  }
  EXPECT_TRUE(HasLine(in, "SET GZ = (X/X{1}-1)"));
  Enter(in, "DISPLAY GZ(1991:1)");
  EXPECT_TRUE(HasLine(in, "      0.08333"));
}

}  // namespace

int main(int argc, char** argv) { return idrive::RunWizardTests(argc, argv); }
