// The matrix windows of MEDIT and the lists and matrices of DBOX dialogs, run
// by the windowed program: the program waits in a modal window while a timer
// works it as a user would (the edit bar, Done and the save question, row
// picks with Control+click, a list's picks, a dialog matrix's cells), then
// its output shows what was stored.
#include "tests/gui/gtest_winelib.h"

#include <functional>
#include <string>
#include <vector>

#include "app/win32/matrixwin.h"
#include "app/win32/molvappl.h"
#include "core/base/hooks.h"
#include "framework/win32/application.h"
#include "framework/win32/listwin.h"
#include "framework/win32/table.h"
#include "framework/win32/toolbar.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/tables_support.h"

namespace {
EApplication* App() { return EApplication::Get(); }

std::vector<std::string> g_alerts;
void RecordAlert(const char* text) { g_alerts.push_back(text ? text : ""); }
int g_answer = 1;
std::vector<std::string> g_questions;
// Kept with the box's caption, as "caption: question".
int Answer(const char* text, const char* caption) {
  g_questions.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
  return g_answer;
}

// What the timer does once its window or dialog is there; true when it found it.
std::function<bool()> g_drive;
int g_ticks = 0;
bool g_driven = false;

void CALLBACK Tick(HWND, UINT, UINT_PTR timer, DWORD) {
  if (g_driven) return;
  if (g_drive()) {
    g_driven = true;
    KillTimer(nullptr, timer);
  } else if (++g_ticks > 150) {
    // Never leave the program waiting: what is open is closed unsaved.
    KillTimer(nullptr, timer);
    g_answer = 0;
    App()->CloseDocument(nullptr);
  }
}

// Runs the program in the windowed program while the driver works; its output.
std::string RunDriven(const std::string& name, const std::string& text, std::function<bool()> drive) {
  const std::string dir = GuiRunFolder("matrixwin");
  const std::string program = dir + "/" + name + ".prg";
  std::ofstream(program) << text;
  g_alerts.clear();
  g_questions.clear();
  const auto saved_alert = Hooks().show_alert;
  const auto saved_ask = Hooks().ask_yes_no_cancel;
  Hooks().show_alert = RecordAlert;
  Hooks().ask_yes_no_cancel = Answer;
  g_drive = std::move(drive);
  g_ticks = 0;
  g_driven = false;
  SetTimer(nullptr, 0, 20, Tick);
  const bool ran = RunProgramInFrame(program);
  Hooks().show_alert = saved_alert;
  Hooks().ask_yes_no_cancel = saved_ask;
  EXPECT_TRUE(ran);
  EXPECT_TRUE(g_driven) << name;
  return ReadTextFile(dir + "/" + name + ".OUT");
}

MatrixSpread* ActiveMatrix() { return dynamic_cast<MatrixSpread*>(App()->GetActiveDocument()); }

void TypeInto(HWND box, const char* text) {
  SendMessageA(box, EM_SETSEL, 0, -1);
  for (const char* p = text; *p; ++p) SendMessageA(box, WM_CHAR, static_cast<unsigned char>(*p), 0);
  SendMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
}

std::string MenuText(int id) {
  App()->GetActiveDocument()->RefreshDocumentMenus(true);
  char text[64] = "";
  GetMenuStringA(GetMenu(App()->Frame()), static_cast<UINT>(id), text, sizeof text, MF_BYCOMMAND);
  // Without the shortcut after it.
  const std::string s = text;
  return s.substr(0, s.find_first_of("\t\b"));
}

constexpr const char* kTwoByThree =
    "DECLARE RECTANGULAR A(2,3)\n"
    "COMPUTE A(1,1) = 1\nCOMPUTE A(1,2) = 2\nCOMPUTE A(1,3) = 3\n"
    "COMPUTE A(2,1) = 4\nCOMPUTE A(2,2) = 5\nCOMPUTE A(2,3) = 6\n"
    "MEDIT(MOD,PRO=\"Edit the cell\",HLA=H) A\n"
    "DISPLAY A\n";

TEST(MatrixEditor, ModalEditIsSavedOnYesAndDroppedOnNo) {
  for (int answer : {1, 0}) {
    g_answer = answer;
    std::string undo_text;
    const std::string out = RunDriven(
        "modal", std::string("DECLARE VECTOR[STRING] H(3)\nCOMPUTE H(1) = \"x\"\nCOMPUTE H(2) = \"y\"\n"
                             "COMPUTE H(3) = \"z\"\n") + kTwoByThree,
        [&] {
          MatrixSpread* w = ActiveMatrix();
          if (!w) return false;
          // The first paint opens cell (0, 0) in the edit bar.
          UpdateWindow(w->Window());
          EXPECT_NE(w->EditBox(), nullptr);
          if (!w->EditBox()) return false;
          TypeInto(w->EditBox(), "9.5");
          undo_text = MenuText(10021);
          w->DoToolbarButton(kDoneButtonCode);
          return true;
        });
    EXPECT_EQ(undo_text, "Undo Edit");
    // Captioned with the window's title, the matrix's name.
    EXPECT_EQ(g_questions, std::vector<std::string>{"A: Save Changes Before Close?"});
    const char* expected = answer == 1 ? "9.5" : "1";
    EXPECT_NE(out.find(std::string("DISPLAY A\n")), std::string::npos) << out;
    EXPECT_NE(out.find(expected, out.find("DISPLAY A\n")), std::string::npos) << answer << "\n" << out;
    if (answer == 0) {
      EXPECT_EQ(out.find("9.5"), std::string::npos) << out;
    }
  }
}

TEST(MatrixEditor, ViewOnlyHasNoEditBarAndNoMissingValue) {
  bool checked = false;
  RunDriven("noedit",
            "DECLARE RECTANGULAR A(2,2)\nCOMPUTE A(1,1) = 1\nMEDIT(MOD,NOEDI) A\n",
            [&] {
              MatrixSpread* w = ActiveMatrix();
              if (!w) return false;
              EXPECT_EQ(w->EditBox(), nullptr);
              EToolButtonList& b = w->Buttons();
              EXPECT_FALSE(b.IsEnabled(b.FindCommand(matrixbutton::kMissingValue)));
              checked = true;
              w->Close();
              return true;
            });
  EXPECT_TRUE(checked);
}

TEST(MatrixEditor, RowSelectionWithControlClicks) {
  const std::string out = RunDriven(
      "rows",
      "DECLARE RECTANGULAR A(5,2)\nDECLARE VECTOR[INTEGER] S(1)\nMEDIT(SEL=S) A\nDISPLAY S\n",
      [] {
        MatrixSpread* w = ActiveMatrix();
        if (!w) return false;
        ClickCell(w->Window(), *w, 1, 0);
        ClickCell(w->Window(), *w, 3, 1, MK_CONTROL);
        w->Close();
        return true;
      });
  EXPECT_NE(out.find("DISPLAY S\n2 4\n"), std::string::npos) << out;
}

TEST(MatrixEditor, GlobalsViewerOpensByName) {
  const std::string out = RunDriven("viewer", "DECLARE RECTANGULAR B(2,2)\nCOMPUTE B(2,1) = 7\n"
                                              "MEDIT(MOD) B\n",
                                    [] {
                                      if (!ActiveMatrix()) return false;
                                      ActiveMatrix()->Close();
                                      return true;
                                    });
  ASSERT_TRUE(OpenMatrixViewer("B"));
  MatrixSpread* w = ActiveMatrix();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Title(), "B");
  EXPECT_NE(w->Sheet().CellText(1, 0).find("7.0000000"), std::string::npos);
  w->Close();
  EXPECT_FALSE(OpenMatrixViewer("NOSUCHNAME"));
}
// The object a "DialogList" or "DialogTable" control shows.
template <class T>
T* ControlObject(HWND dialog, int index) {
  HWND control = GetDlgItem(dialog, 1000 + index);
  return control ? dynamic_cast<T*>(reinterpret_cast<EDialogControlObject*>(GetWindowLongPtrA(control, GWLP_USERDATA)))
                 : nullptr;
}

TEST(UserDialogWindow, ListPicksAndMatrixCells) {
  std::vector<std::string> alerts_after_bad;
  const std::string out = RunDriven(
      "dboxlist",
      "DECLARE VECTOR[STRING] NAMES(3)\nCOMPUTE NAMES(1) = \"alpha\"\nCOMPUTE NAMES(2) = \"beta\"\n"
      "COMPUTE NAMES(3) = \"gamma\"\nDECLARE VECTOR[INTEGER] PICKS(1)\nDECLARE RECTANGULAR A(2,2)\n"
      "COMPUTE A(2,2) = 4\n"
      "DBOX(ACT=DEF,TIT=\"Lists\")\nDBOX(SCR,STR=NAMES) PICKS\nDBOX(MAT) A\nDBOX(ACT=RUN,STA=OK)\n"
      "DISPLAY OK\nDISPLAY PICKS\nDISPLAY A\n",
      [&] {
        HWND dialog = FindWindowA("#32770", "Lists");
        if (!dialog) return false;
        auto* list = ControlObject<DialogSelectList>(dialog, 3);
        auto* table = ControlObject<ETableEdit>(dialog, 4);
        EXPECT_TRUE(list && table);
        if (!list || !table) {
          SendMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
          return true;
        }
        // The first entry starts picked; Control+click adds the third.
        const int32_t y = list->V().Area().top + 2 * list->RowPixels() + list->RowPixels() / 2;
        HWND lc = GetDlgItem(dialog, 1003);
        SendMessageA(lc, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(10, y));
        SendMessageA(lc, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(10, y));
        // "NA" in cell (0, 0); "x" in the next is refused and the dialog stays.
        HWND box = table->EditBox();
        EXPECT_NE(box, nullptr);
        if (box) {
          TypeInto(box, "NA");
          SendMessageA(box, WM_KEYDOWN, VK_RIGHT, 0);
          TypeInto(box, "x");
          alerts_after_bad = g_alerts;
          SendMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0);
        }
        SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        if (IsWindowVisible(dialog)) SendMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
        return true;
      });
  EXPECT_EQ(alerts_after_bad, std::vector<std::string>{"Bad number"});
  EXPECT_NE(out.find("DISPLAY OK\n1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("DISPLAY PICKS\n1 3\n"), std::string::npos) << out;
  EXPECT_NE(out.find("NA"), std::string::npos) << out;
}
}  // namespace
