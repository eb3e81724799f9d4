// The "New Series Date" dialog as a user fills it: radio buttons clicked,
// fields typed, OK or Cancel pressed, checked by what the controls show and
// the calendar that results.
#include "tests/gui/gtest_winelib.h"

#include <string>
#include <vector>

#include "app/model/datedialog.h"
#include "app/win32/datedialog.h"
#include "core/base/hooks.h"
#include "framework/win32/application.h"
#include "framework/win32/state.h"

namespace {
std::vector<std::string> g_alerts;
void RecordAlert(const char* text) { g_alerts.push_back(text ? text : ""); }

// Keeps the alerts of one test and the remembered calendar of the process.
class DateDialogWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    g_alerts.clear();
    old_alert_ = Hooks().show_alert;
    Hooks().show_alert = RecordAlert;
  }
  void TearDown() override {
    Hooks().show_alert = old_alert_;
    ResetRememberedDateCalendar();
  }

 private:
  decltype(Hooks().show_alert) old_alert_ = nullptr;
};

void Click(HWND dialog, int index) { SendMessageA(GetDlgItem(dialog, 1000 + index), BM_CLICK, 0, 0); }
void Type(HWND dialog, int index, const char* text) { SetDlgItemTextA(dialog, 1000 + index, text); }
bool Shown(HWND dialog, int index) { return IsWindowVisible(GetDlgItem(dialog, 1000 + index)) != 0; }
bool Checked(HWND dialog, int index) {
  return SendMessageA(GetDlgItem(dialog, 1000 + index), BM_GETCHECK, 0, 0) == BST_CHECKED;
}
std::string Text(HWND dialog, int index) {
  char text[64] = "";
  GetDlgItemTextA(dialog, 1000 + index, text, sizeof text);
  return text;
}

// A user on the dialog: Weekly, a day February 2001 does not have, OK
// refused, the day mended, OK. Each OK is posted as the button posts it,
// with the next step after it.
class WeeklyUser : public DateDialogClass {
 public:
  explicit WeeklyUser(CalendarScheme* calendar) : DateDialogClass("Q1", calendar, false) {}
  void OnInit() override {
    DateDialogClass::OnInit();
    PostMessageA(Window(), WM_USER, 1, 0);
  }
  void OnUserMessage(WPARAM step, LPARAM) override {
    HWND d = Window();
    if (step == 1) {
      if (!IsWindowVisible(d)) ShowWindow(d, SW_SHOWNORMAL);
      // A fresh process: Undated, Other, no date fields.
      EXPECT_TRUE(Checked(d, datedlg::kUndated));
      EXPECT_TRUE(Checked(d, datedlg::kOther));
      EXPECT_FALSE(Shown(d, datedlg::kYear));
      EXPECT_FALSE(Shown(d, datedlg::kCount));
      Click(d, datedlg::kMonthly + stdfreq::kWeekly);
      EXPECT_FALSE(Checked(d, datedlg::kOther));
      EXPECT_TRUE(Shown(d, datedlg::kYear) && Shown(d, datedlg::kPeriod) && Shown(d, datedlg::kDay));
      EXPECT_EQ(Text(d, datedlg::kCount), "7");
      Type(d, datedlg::kYear, "2001");
      Type(d, datedlg::kPeriod, "2");
      Type(d, datedlg::kDay, "29");
      PostMessageA(d, WM_COMMAND, IDOK, 0);
      PostMessageA(d, WM_USER, 2, 0);
    } else if (step == 2) {
      EXPECT_EQ(g_alerts, std::vector<std::string>{"Value is too Large"});
      refused_once = true;
      Type(d, datedlg::kDay, "26");
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    }
  }
  bool refused_once = false;
};

// Cancels the dialog once it shows (a guard against a dialog left open).
void CALLBACK CancelDateDialog(HWND, UINT, UINT_PTR, DWORD) {
  HWND owner = Framework().owner;
  if (!owner || owner == EApplication::Get()->Frame()) return;
  char caption[64] = "";
  GetWindowTextA(owner, caption, sizeof caption);
  if (std::string(caption) == "New Series Date") PostMessageA(owner, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(DateDialogWindow, WeeklyIsAskedForADayAndRemembered) {
  CalendarScheme calendar;
  WeeklyUser dialog(&calendar);
  const UINT_PTR guard = SetTimer(nullptr, 0, 10000, CancelDateDialog);
  EXPECT_TRUE(dialog.RunModal());
  KillTimer(nullptr, guard);
  EXPECT_TRUE(dialog.refused_once);
  EXPECT_EQ(calendar.kind, kFreqEveryNDays);
  EXPECT_EQ(calendar.param, 7);
  EXPECT_EQ(calendar.base, DayNumberFromDate(2001, 2, 26));
  EXPECT_EQ(RememberedDateCalendar().base, calendar.base);
  EXPECT_EQ(Framework().owner, EApplication::Get()->Frame());
}

TEST_F(DateDialogWindow, TheProgramRunsTheDialogAndCancelChangesNothing) {
  // Cancelled as soon as it shows.
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, CancelDateDialog);
  CalendarScheme calendar;
  calendar.kind = kFreqPerYear;
  calendar.param = 4;
  calendar.start_year = 1990;
  calendar.start_period = 3;
  EXPECT_FALSE(RunDateDialog("NEWS", &calendar, true));
  KillTimer(nullptr, timer);
  EXPECT_EQ(calendar.kind, kFreqPerYear);
  EXPECT_EQ(calendar.param, 4);
  EXPECT_EQ(calendar.start_year, 1990);
  EXPECT_EQ(calendar.start_period, 3);
  EXPECT_EQ(RememberedDateCalendar().kind, kFreqUndated0);
}
}  // namespace
