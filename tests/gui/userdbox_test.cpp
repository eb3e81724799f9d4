// A program's own dialog (DBOX) run by the windowed program: the program
// waits in the dialog while a timer drives it as a user would (clicks,
// typed text, picks, the spin button), then its output shows the values.
#include "tests/gui/gtest_winelib.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/win32/molvappl.h"
#include "core/base/hooks.h"
#include "framework/model/tablegrid.h"
#include "framework/win32/application.h"
#include "framework/win32/listwin.h"
#include "tests/gui/gui_support.h"

namespace {
constexpr const char* kCaption = "Gui Model";
// Controls of the program below, by index (id 1000 + index).
constexpr int kLags = 4, kSpin = 5, kConstant = 6, kWeight = 7, kGls = 9, kPick = 10, kName = 11;

std::vector<std::string> g_alerts;
void RecordAlert(const char* text) { g_alerts.push_back(text ? text : ""); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

HWND Item(HWND dialog, int index) { return GetDlgItem(dialog, 1000 + index); }

std::string Text(HWND dialog, int index) {
  char text[256] = "";
  GetWindowTextA(Item(dialog, index), text, sizeof text);
  return text;
}

void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// A click on the upper or lower half of the spin button.
void ClickSpin(HWND dialog, bool upper) {
  HWND spin = Item(dialog, kSpin);
  RECT r;
  GetClientRect(spin, &r);
  const LPARAM at = MAKELPARAM(r.right / 2, upper ? 2 : r.bottom - 2);
  SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, at);
  SendMessageA(spin, WM_LBUTTONUP, 0, at);
}

// What the timer saw while the dialog was open.
struct Seen {
  bool found = false;
  bool weight_enabled_before = false, weight_enabled_after = true;
  std::string spun_one_way, spun_other_way;
  bool open_after_refusal = false;
  size_t alerts_after_refusal = 0;
} g_seen;
int g_ticks = 0;

void CALLBACK DriveDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA("#32770", kCaption);
  if (!dialog) {
    if (++g_ticks > 200) KillTimer(nullptr, timer);  // the dialog never came
    return;
  }
  KillTimer(nullptr, timer);
  g_seen.found = true;
  // The disable expression (DIS=C) follows the check box at once.
  g_seen.weight_enabled_before = IsWindowEnabled(Item(dialog, kWeight));
  Click(dialog, 1000 + kConstant);
  g_seen.weight_enabled_after = IsWindowEnabled(Item(dialog, kWeight));
  // The spin button steps its field and stops at LOW and UPP.
  for (int k = 0; k < 8; ++k) ClickSpin(dialog, true);
  g_seen.spun_one_way = Text(dialog, kLags);
  for (int k = 0; k < 8; ++k) ClickSpin(dialog, false);
  g_seen.spun_other_way = Text(dialog, kLags);
  // VER refuses 0: the alert, and the dialog stays.
  SetWindowTextA(Item(dialog, kLags), "0");
  Click(dialog, IDOK);
  g_seen.open_after_refusal = IsWindowVisible(dialog);
  g_seen.alerts_after_refusal = g_alerts.size();
  SetWindowTextA(Item(dialog, kLags), "1+2");
  Click(dialog, 1000 + kGls);
  SendMessageA(Item(dialog, kPick), CB_SETCURSEL, 2, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(1000 + kPick, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(Item(dialog, kPick)));
  SetWindowTextA(Item(dialog, kName), "typed name");
  Click(dialog, IDOK);
  // Never leave the program waiting (a closed dialog is hidden at once).
  if (IsWindowVisible(dialog)) Click(dialog, IDCANCEL);
}

TEST(UserDialogWindow, EveryShownControlKindStoresItsValue) {
  const std::string dir = GuiRunFolder("userdbox");
  const std::string program = dir + "/dbox.prg";
  std::ofstream(program) << "DECLARE INTEGER L C M P OK\n"
                            "DECLARE REAL W\n"
                            "DECLARE STRING S\n"
                            "DECLARE VECTOR[STRING] NAMES(3)\n"
                            "COMPUTE NAMES(1) = \"alpha\"\n"
                            "COMPUTE NAMES(2) = \"beta\"\n"
                            "COMPUTE NAMES(3) = \"gamma\"\n"
                            "COMPUTE L = 2\n"
                            "COMPUTE W = 1.5\n"
                            "DBOX(ACT=DEF,TIT=\"Gui Model\")\n"
                            "DBOX(STE=\"Lags\")\n"
                            "DBOX(EDI,SPE=SAM,VER=L>0,INI,WID=6) L\n"
                            "DBOX(SPI,LOW=1,UPP=5)\n"
                            "DBOX(CHE=\"Constant\") C\n"
                            "DBOX(EDI,DIS=C,INI) W\n"
                            "DBOX(RAD=\"OLS\") M\n"
                            "DBOX(RAD=\"GLS\")\n"
                            "DBOX(POP,STR=NAMES) P\n"
                            "DBOX(COM,STR=NAMES) S\n"
                            "DBOX(ACT=RUN,STA=OK)\n"
                            "DISPLAY L C M P OK\n"
                            "DISPLAY W\n"
                            "DISPLAY S\n";
  g_alerts.clear();
  const auto saved_alert = Hooks().show_alert;
  Hooks().show_alert = RecordAlert;
  g_seen = Seen{};
  g_ticks = 0;
  SetTimer(nullptr, 0, 20, DriveDialog);
  const bool ran = RunProgramInFrame(program);
  Hooks().show_alert = saved_alert;
  ASSERT_TRUE(ran);
  ASSERT_TRUE(g_seen.found);
  EXPECT_TRUE(g_seen.weight_enabled_before);
  EXPECT_FALSE(g_seen.weight_enabled_after);
  // Eight steps from 2 reach a bound; eight back reach the other.
  EXPECT_TRUE((g_seen.spun_one_way == "5" && g_seen.spun_other_way == "1") ||
              (g_seen.spun_one_way == "1" && g_seen.spun_other_way == "5"))
      << g_seen.spun_one_way << " " << g_seen.spun_other_way;
  EXPECT_TRUE(g_seen.open_after_refusal);
  ASSERT_EQ(g_seen.alerts_after_refusal, 1u);
  EXPECT_EQ(g_alerts[0], "Illegal Value");
  const std::string out = ReadFile(dir + "/dbox.OUT");
  EXPECT_NE(out.find("DISPLAY L C M P OK\n3 1 2 3 1\n"), std::string::npos) << out;
  EXPECT_NE(out.find("DISPLAY S\ntyped name\n"), std::string::npos) << out;
  EXPECT_EQ(g_alerts.size(), 1u);
}

// Picks of a list, a drop-down list and a matrix each run the disable
// expressions at once, as a click on a check box does.
constexpr int kList = 3, kAfterList = 4, kDrop = 5, kAfterDrop = 6, kMatrix = 7, kAfterMatrix = 8;

struct PickSeen {
  bool found = false;
  bool enabled_at_start = false;
  bool list_after = true, drop_after = true, matrix_after = true;
} g_picks;

template <class T>
T* Bound(HWND dialog, int index) {
  return dynamic_cast<T*>(reinterpret_cast<EDialogControlObject*>(GetWindowLongPtrA(Item(dialog, index), GWLP_USERDATA)));
}

void CALLBACK DrivePicks(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA("#32770", "Gui Picks");
  if (!dialog) {
    if (++g_ticks > 200) KillTimer(nullptr, timer);
    return;
  }
  KillTimer(nullptr, timer);
  g_picks.found = true;
  g_picks.enabled_at_start = IsWindowEnabled(Item(dialog, kAfterList)) && IsWindowEnabled(Item(dialog, kAfterDrop)) &&
                             IsWindowEnabled(Item(dialog, kAfterMatrix));
  // A click on the list's second entry.
  if (auto* list = Bound<DialogSelectList>(dialog, kList)) {
    const LPARAM at = MAKELPARAM(10, list->V().Area().top + list->RowPixels() + list->RowPixels() / 2);
    SendMessageA(Item(dialog, kList), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(Item(dialog, kList), WM_LBUTTONUP, 0, at);
  }
  g_picks.list_after = IsWindowEnabled(Item(dialog, kAfterList));
  // The down arrow in the drop-down list picks its next entry.
  SetFocus(Item(dialog, kDrop));
  SendMessageA(Item(dialog, kDrop), WM_KEYDOWN, VK_DOWN, 0);
  SendMessageA(Item(dialog, kDrop), WM_KEYUP, VK_DOWN, 0);
  g_picks.drop_after = IsWindowEnabled(Item(dialog, kAfterDrop));
  // A click on the matrix's second row, first column.
  PixelBox cell{};
  if (auto* table = Bound<TableGrid>(dialog, kMatrix); table && table->CellRect(1, 0, false, &cell)) {
    const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    SendMessageA(Item(dialog, kMatrix), WM_LBUTTONDOWN, MK_LBUTTON, at);
    SendMessageA(Item(dialog, kMatrix), WM_LBUTTONUP, 0, at);
  }
  g_picks.matrix_after = IsWindowEnabled(Item(dialog, kAfterMatrix));
  Click(dialog, IDOK);
  if (IsWindowVisible(dialog)) Click(dialog, IDCANCEL);
}

TEST(UserDialogWindow, PicksRunTheDisableExpressionsAtOnce) {
  const std::string dir = GuiRunFolder("userdbox");
  const std::string program = dir + "/picks.prg";
  std::ofstream(program) << "DECLARE INTEGER P Q A B C OK\n"
                            "DECLARE VECTOR[STRING] NAMES(3)\n"
                            "COMPUTE NAMES(1) = \"alpha\"\n"
                            "COMPUTE NAMES(2) = \"beta\"\n"
                            "COMPUTE NAMES(3) = \"gamma\"\n"
                            "DECLARE VECTOR[INTEGER] SEL(2)\n"
                            "COMPUTE SEL(1) = 0\n"
                            "COMPUTE SEL(2) = 0\n"
                            "DECLARE RECTANGULAR M(3,2)\n"
                            "DBOX(ACT=DEF,TIT=\"Gui Picks\")\n"
                            "DBOX(SCR,STR=NAMES) P\n"
                            "DBOX(CHE=\"After the list\",DIS=P==2) A\n"
                            "DBOX(POP,STR=NAMES) Q\n"
                            "DBOX(CHE=\"After the drop-down list\",DIS=Q==2) B\n"
                            "DBOX(MAT,MSE=ONE,SEL=SEL) M\n"
                            "DBOX(CHE=\"After the matrix\",DIS=SEL(1)==2) C\n"
                            "DBOX(ACT=RUN,STA=OK)\n"
                            "DISPLAY P Q SEL(1) SEL(2) OK\n";
  g_picks = PickSeen{};
  g_ticks = 0;
  SetTimer(nullptr, 0, 20, DrivePicks);
  ASSERT_TRUE(RunProgramInFrame(program));
  ASSERT_TRUE(g_picks.found);
  EXPECT_TRUE(g_picks.enabled_at_start);
  EXPECT_FALSE(g_picks.list_after);
  EXPECT_FALSE(g_picks.drop_after);
  EXPECT_FALSE(g_picks.matrix_after);
  const std::string out = ReadFile(dir + "/picks.OUT");
  EXPECT_NE(out.find("DISPLAY P Q SEL(1) SEL(2) OK\n2 2 2 1 1\n"), std::string::npos) << out;
}
}  // namespace
