// Series edit windows opened by EDIT in programs run from the frame: the run
// waits while a timer works the windows as a user would (typed values, keys,
// the Done button, the "Edit Series" dialog), then the data file shows what
// was saved.
#include "tests/gui/gtest_winelib.h"

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "app/model/datedialog.h"
#include "app/win32/interactive.h"
#include "app/win32/molvappl.h"
#include "app/win32/serieswindow.h"
#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "core/calendar/calendar.h"
#include "dataio/editing/datasession.h"
#include "dataio/editing/dedit.h"
#include "framework/win32/application.h"
#include "framework/win32/state.h"
#include "tests/gui/gui_support.h"

namespace {
MOLVAppl* App() { return static_cast<MOLVAppl*>(EApplication::Get()); }

std::vector<std::string> g_alerts, g_questions;
void RecordAlert(const char* text) { g_alerts.push_back(text ? text : ""); }
// "Save Changes Before Close?" must not wait for a user; kept with the
// box's caption, as "caption: question".
std::string Asked(const char* question, const char* caption) {
  return std::string(caption ? caption : "") + ": " + (question ? question : "");
}
// Answers 0, which is "No" to the three-way question: a window with changes closes without saving
// them.
int AnswerNo(const char* question, const char* caption) {
  g_questions.push_back(Asked(question, caption));
  return 0;
}
// This hook's second argument is a flag, not a caption, so the question is kept bare, as in
// "Series NEWS\nis not on File. Create?" without a prefix.
int AnswerYes(const char* question, bool) {
  g_questions.push_back(question ? question : "");
  return 1;
}

// One step of the user, called on every tick until it answers true.
std::vector<std::function<bool()>> g_steps;
// Index of the step being tried. It equals g_steps.size() only when every step has answered true,
// which the tests assert before they look at anything else.
size_t g_step = 0;
int g_ticks = 0;
// Runs from whatever message loop is pumping while the program waits. One tick goes through as
// many steps as answer true in a row; the first that answers false is called again on the next
// tick. A step must therefore change nothing until what it waits for is there.
void CALLBACK Drive(HWND, UINT, UINT_PTR timer, DWORD) {
  while (g_step < g_steps.size() && g_steps[g_step]()) ++g_step;
  // Ends when the last step is done, or on the 501st tick with a step still waiting: at 20 ms a
  // tick, about ten seconds at the earliest.
  if (g_step == g_steps.size() || ++g_ticks > 500) {
    KillTimer(nullptr, timer);
    // Never leave the run waiting.
    for (DeditEditDocument* w : std::vector<DeditEditDocument*>(OpenDeditWindows())) {
      // Without the modified mark there is no change for the close to ask about. The loop walks a
      // copy because closing a window shortens the list that OpenDeditWindows() gives.
      w->Model().SetModified(false);
      w->CloseWindow();
    }
    // The dialog holds the run just as an open window does, so it is cancelled too.
    if (HWND d = FindWindowA("#32770", "Edit Series")) SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
  }
}

// Selects the whole text first, so the first character replaces what the box held. The characters
// are sent, not posted: each is handled before the next one goes. Nothing is entered into the
// series until Key sends Return.
void Type(HWND box, const char* text) {
  SendMessageA(box, EM_SETSEL, 0, -1);
  for (const char* p = text; *p; ++p) SendMessageA(box, WM_CHAR, static_cast<unsigned char>(*p), 0);
}
void Key(HWND box, int key) { SendMessageA(box, WM_KEYDOWN, static_cast<WPARAM>(key), 0); }
std::string BoxText(DeditEditDocument* w) {
  char text[64] = "";
  GetWindowTextA(w->EditBox(), text, sizeof text);
  return text;
}

// The window of that title, painted once (its edit bar then exists).
DeditEditDocument* Window(const std::string& title) {
  for (DeditEditDocument* w : OpenDeditWindows())
    if (w->Title() == title) {
      UpdateWindow(w->Window());
      // A window whose edit box does not exist yet counts as not found, so a waiting step simply
      // tries again on the next tick.
      return w->EditBox() ? w : nullptr;
    }
  return nullptr;
}

int g_names_asked = 0;
bool NameNewSeries(DataFileSession*, std::string* name, std::vector<std::string>*) {
  ++g_names_asked;
  *name = "NEWQ";
  return true;
}
// Answers 1, which is "Yes" to the three-way question: the changes are saved as the window closes.
int AnswerYesToSave(const char* question, const char* caption) {
  g_questions.push_back(Asked(question, caption));
  return 1;
}

// The workspace calendar stands in for the date dialog.
bool WorkspaceCalendar(const std::string&, CalendarScheme* calendar, bool) {
  *calendar = CurrentCalendar;
  return true;
}

// Replaces the process-wide hooks and the date dialog for the length of one test and puts them
// back afterwards, so no box can wait for a user and other tests find the hooks as they were.
class SeriesWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    g_alerts.clear();
    g_questions.clear();
    g_steps.clear();
    g_step = 0;
    g_ticks = 0;
    saved_alert_ = Hooks().show_alert;
    saved_ask_ = Hooks().ask_yes_no;
    saved_ask3_ = Hooks().ask_yes_no_cancel;
    Hooks().ask_yes_no_cancel = AnswerNo;
    Hooks().show_alert = RecordAlert;
    Hooks().ask_yes_no = AnswerYes;
    saved_runner_ = SetDateDialogRunner(WorkspaceCalendar);
    ASSERT_NE(getcwd(home_, sizeof home_), nullptr);
  }
  void TearDown() override {
    Hooks().show_alert = saved_alert_;
    Hooks().ask_yes_no = saved_ask_;
    Hooks().ask_yes_no_cancel = saved_ask3_;
    SetDateDialogRunner(saved_runner_);
    // Closed here and not in Run, because a test may still read the working entries of the open
    // file after its program has ended.
    if (DeditFileOpen()) DeditClose();
    // A program run from the frame makes its folder the current one.
    EXPECT_EQ(chdir(home_), 0);
  }
  // Runs the program (in its own folder) from the recent list with the steps.
  std::string Run(const std::string& name, const std::string& text) {
    const std::string dir = GuiRunFolder(name);
    const std::string prg = dir + "/" + name + ".prg";
    std::ofstream(prg) << text;
    // A file left by an earlier run would otherwise be there when the program makes a new one.
    unlink((dir + "/f.mol").c_str());
    // Set before the command is sent: SendMessageA does not return while the program runs, so the
    // steps can only happen from inside that call.
    SetTimer(nullptr, 0, 20, Drive);
    App()->AddRecentFile(prg, kind::kProgramText);
    SendMessageA(App()->Frame(), WM_COMMAND, cmd::kFirstRecent, 0);
    DispatchWaitingMessages();
    return ReadTextFile(dir + "/" + name + ".OUT");
  }

 private:
  decltype(Hooks().show_alert) saved_alert_ = nullptr;
  decltype(Hooks().ask_yes_no) saved_ask_ = nullptr;
  decltype(Hooks().ask_yes_no_cancel) saved_ask3_ = nullptr;
  DateDialogRunner saved_runner_ = nullptr;
  char home_[PATH_MAX] = "";
};

// Eight quarters with Q1 = 1, 2 ... 8 and M2 = 2, 4 ... 16, stored and saved in f.mol. The file is
// still being edited at the end, so each test appends its own EDIT or QUI.
constexpr const char* kQuarterlyFile =
    "CALENDAR(Q) 1990 1\n"
    "ALLOCATE 8\n"
    "SET Q1 = T\n"
    "SET M2 = 2*T\n"
    "DEDIT(NEW) f.mol\n"
    "STORE Q1 M2\n"
    "SAV\n";

TEST_F(SeriesWindows, ModalWindowsPauseTheRunUntilBothAreClosed) {
  // The steps capture these by reference and fill them during Run; they are checked only after it
  // returns.
  bool paused_with_one_left = false;
  std::string refused_box, cell_text, restored_box;
  g_steps = {
      [] { return Window("Q1") && Window("M2"); },
      [&] {
        DeditEditDocument* q = Window("Q1");
        HWND box = q->EditBox();
        // A bad number is refused and Escape brings the stored text back.
        Type(box, "1..2");
        Key(box, VK_RETURN);
        // Read between Return and Escape: the refused text must still be in the box for the user
        // to correct.
        refused_box = BoxText(q);
        Key(box, VK_ESCAPE);
        TableCellText cell;
        q->GetCell(0, 0, &cell);
        cell_text = cell.text;
        restored_box = BoxText(q);
        Type(box, "2.75");
        Key(box, VK_RETURN);
        // End goes to the last of the eight entries and Right one past it, so the 8 typed next
        // becomes a ninth entry.
        Key(box, VK_END);
        Key(box, VK_RIGHT);
        Type(box, "8");
        Key(box, VK_RETURN);
        // The Done button works on the active window.
        q->Activate();
        SendMessageA(q->DoneButton(), WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessageA(q->DoneButton(), WM_LBUTTONUP, 0, 0);
        return true;
      },
      [&] {
        // Waits until the window closed by the Done button has left the list.
        if (OpenDeditWindows().size() != 1) return false;
        // Noted before M2 is closed, since closing the last window lets the run go on.
        paused_with_one_left = InterpreterPaused() && Window("M2") != nullptr;
        Window("M2")->CloseWindow();
        return true;
      },
  };
  const std::string out = Run("edit-mod", std::string(kQuarterlyFile) +
                                              "EDIT(MOD) Q1 M2\n"
                                              "DISPLAY \"after the windows\"\n"
                                              "SAV\n");
  ASSERT_EQ(g_step, g_steps.size()) << out;
  EXPECT_EQ(refused_box, "1..2");
  EXPECT_EQ(g_alerts, std::vector<std::string>{"Bad number"});
  EXPECT_EQ(restored_box, cell_text);
  // Compared as a number, so the test does not depend on how the cell formats its decimals.
  EXPECT_EQ(std::stod(cell_text), 1);
  EXPECT_TRUE(paused_with_one_left);
  EXPECT_NE(out.find("after the windows"), std::string::npos) << out;
  // The file as saved: one entry more, the first value typed, the last added.
  DeditSeriesEntry* q1 = FindWorkingEntry("Q1");
  ASSERT_NE(q1, nullptr);
  std::vector<double> values(static_cast<size_t>(q1->count));
  ReadWorkingValues(q1, q1->count, values.data());
  // Eight entries from the program and the one added. The first went from 1 to 2.75, the second
  // keeps its 2.
  ASSERT_EQ(values.size(), 9u);
  EXPECT_EQ(values.front(), 2.75);
  EXPECT_EQ(values[1], 2);
  EXPECT_EQ(values.back(), 8);
}

TEST_F(SeriesWindows, ANewSeriesClosedUnsavedLeavesNothingOnTheFile) {
  // Start values that differ from the expected ones, so a step that never ran cannot pass for a
  // good result.
  int32_t count = -1;
  bool missing = false;
  g_steps = {
      [&] {
        DeditEditDocument* w = Window("NEWS");
        if (!w) return false;
        count = w->Model().Count();
        missing = !IsValidValue(w->Model().Value(0));
        w->CloseWindow();
        return true;
      },
  };
  const std::string out = Run("edit-new", std::string(kQuarterlyFile) +
                                              "CALENDAR(M) 1999 11\n"
                                              "EDIT(MOD) NEWS\n"
                                              "QUI\n"
                                              "EDIT X\n");
  ASSERT_EQ(g_step, g_steps.size()) << out;
  // The only question asked: closing the untouched new series brings no question about saving. Its
  // window starts with a single entry, a missing value.
  EXPECT_EQ(g_questions, std::vector<std::string>{"Series NEWS\nis not on File. Create?"});
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(missing);
  // Gone with its window; EDIT without a file being edited is refused.
  EXPECT_NE(out.find("No data file is open for editing"), std::string::npos) << out;
}

TEST_F(SeriesWindows, EditWithoutANamePicksFromTheFilesSeries) {
  std::vector<std::string> listed;
  std::string opened;
  g_steps = {
      [&] {
        HWND d = FindWindowA("#32770", "Edit Series");
        if (!d) return false;
        HWND control = GetDlgItem(d, 1005);
        // The user data is read as the base class pointer first and then cast down, which stays
        // right even if the base is not at the start of the object.
        auto* list = static_cast<DialogSelectList*>(
            reinterpret_cast<EDialogControlObject*>(GetWindowLongPtrA(control, GWLP_USERDATA)));
        for (int32_t i = 0; i < list->List()->GetCount(); ++i)
          listed.push_back(reinterpret_cast<const char*>(list->List()->GetItem(i)));
        // A double click on the second series.
        const int32_t y = list->V().Area().top + list->RowPixels() + list->RowPixels() / 2;
        // One and a half rows below the top of the list area, the middle of the second row: with
        // rows of 16 pixels, 24 below the top.
        const LPARAM at = MAKELPARAM(10, y);
        // The four messages Windows sends for a double click, in their order: the second press
        // arrives as WM_LBUTTONDBLCLK.
        SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageA(control, WM_LBUTTONUP, 0, at);
        SendMessageA(control, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
        SendMessageA(control, WM_LBUTTONUP, 0, at);
        return true;
      },
      [&] {
        // The window opens only after the dialog has closed and EDIT goes on, so this step waits
        // for it.
        if (OpenDeditWindows().empty()) return false;
        opened = OpenDeditWindows().front()->Title();
        OpenDeditWindows().front()->CloseWindow();
        return true;
      },
  };
  const std::string out = Run("edit-pick", std::string(kQuarterlyFile) + "EDIT(MOD)\n");
  ASSERT_EQ(g_step, g_steps.size()) << out;
  EXPECT_EQ(listed, (std::vector<std::string>{"Q1", "M2"}));
  EXPECT_EQ(opened, "M2");
}
TEST_F(SeriesWindows, DataFileEditorWritesItsSeriesIntoTheFile) {
  // Only makes the data file. With no steps set, Drive stops its timer on its first tick.
  Run("edit-file", std::string(kQuarterlyFile) + "QUI\n");
  const std::string path = GuiRunFolder("edit-file") + "/f.mol";
  DataFileSession session;
  session.Open(path);
  MOLVDataEditDocument* doc = OpenDataFileSeriesEditor(&session, session.FindSeries("M2"), nullptr);
  ASSERT_NE(doc, nullptr);
  UpdateWindow(doc->Window());
  Type(doc->EditBox(), "5.5");
  Key(doc->EditBox(), VK_RETURN);
  Hooks().ask_yes_no_cancel = AnswerYesToSave;
  EXPECT_TRUE(doc->CloseWindow());
  // Captioned with the editor's title, the series' name.
  EXPECT_EQ(g_questions, std::vector<std::string>{"M2: Save Changes Before Close?"});
  {
    // A second session opens the file afresh, so the values come from what was written and not
    // from the first session's memory.
    DataFileSession again;
    again.Open(path);
    const std::vector<double> m2 = again.ReadSeries(again.FindSeries("M2"));
    ASSERT_EQ(m2.size(), 8u);
    EXPECT_EQ(m2[0], 5.5);
    EXPECT_EQ(m2[1], 4);
    // Saving M2 must leave the other series as it was.
    EXPECT_EQ(again.ReadSeries(again.FindSeries("Q1")), (std::vector<double>{1, 2, 3, 4, 5, 6, 7, 8}));
  }
  // A new series is named at its first save only.
  g_names_asked = 0;
  const NewSeriesNamer old = SetNewSeriesNamer(NameNewSeries);
  // Entry 0 stands for a series not yet on the file; it has no name until Save asks the namer for
  // one.
  MOLVDataEditDocument* fresh = OpenDataFileSeriesEditor(&session, 0, nullptr);
  ASSERT_NE(fresh, nullptr);
  UpdateWindow(fresh->Window());
  Type(fresh->EditBox(), "3");
  Key(fresh->EditBox(), VK_RETURN);
  EXPECT_TRUE(fresh->Save());
  Type(fresh->EditBox(), "4");
  Key(fresh->EditBox(), VK_RETURN);
  // The second save finds the name already given, so the count of names asked stays at 1.
  EXPECT_TRUE(fresh->Save());
  EXPECT_EQ(fresh->Title(), "NEWQ");
  EXPECT_TRUE(fresh->CloseWindow());
  SetNewSeriesNamer(old);
  EXPECT_EQ(g_names_asked, 1);
  // One value, not two: the 4 was typed over the 3 in the same cell, and the second save replaced
  // the first.
  EXPECT_EQ(session.ReadSeries(session.FindSeries("NEWQ")), std::vector<double>{4});
}
}  // namespace
