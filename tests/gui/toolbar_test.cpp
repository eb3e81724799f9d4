// The toolbar in the frame: clicks posted to its window, the commands that
// reach the frame, the drawn buttons and the tooltip popup; the framework's
// cursors and icon. The frame comes from the session of framework_gui_test.
#include "tests/gui/gtest_winelib.h"

#include <string>
#include <vector>

#include "framework/win32/application.h"
#include "framework/win32/cursors.h"
#include "framework/win32/state.h"
#include "framework/win32/toolbar.h"

namespace {
std::vector<int> g_commands;
WNDPROC g_frame_proc = nullptr;

LRESULT CALLBACK RecordingFrameProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_USER) g_commands.push_back(static_cast<int>(wparam));
  return CallWindowProcA(g_frame_proc, hwnd, msg, wparam, lparam);
}

// Open, Save, a gap, Print, Select All; commands 1 to 4.
EToolButton g_table[] = {
    {111, 0, 1, 0, 0, 0, 0, 0, 0}, {121, 0, 2, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {131, 0, 3, 0, 0, 0, 0, 0, 0}, {151, 0, 4, 0, 0, 0, 0, 0, 0}, {0, 0, -1, 0, 0, 0, 0, 0, 0},
};

class Toolbar : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = EApplication::Get();
    ASSERT_NE(app_, nullptr);
    bar_window_ = app_->ToolbarWindow();
    list_.SetButtons(g_table);
    TheToolBar()->BindButtons(&list_);
    UpdateWindow(bar_window_);
    g_commands.clear();
    g_frame_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(app_->Frame(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RecordingFrameProc)));
  }
  void TearDown() override {
    SetWindowLongPtrA(app_->Frame(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frame_proc));
    TheToolBar()->Unbind();
    DispatchWaitingMessages();
  }

  // A point inside button index (1-based), in the bar's client coordinates.
  POINT Inside(int index) const { return {g_table[index - 1].left + 5, 10}; }
  void Post(UINT msg, POINT p, WPARAM flags = 0) {
    PostMessageA(bar_window_, msg, flags, MAKELPARAM(p.x, p.y));
  }
  void Click(POINT down, std::vector<POINT> moves, POINT up) {
    Post(WM_LBUTTONDOWN, down, MK_LBUTTON);
    for (POINT m : moves) Post(WM_MOUSEMOVE, m, MK_LBUTTON);
    Post(WM_LBUTTONUP, up);
    DispatchWaitingMessages();
  }
  // Puts the real pointer there and tells the bar it moved.
  void Hover(POINT p) {
    POINT screen = p;
    ClientToScreen(bar_window_, &screen);
    SetCursorPos(screen.x, screen.y);
    Post(WM_MOUSEMOVE, p);
    DispatchWaitingMessages();
  }
  // Dispatches until done() or the time is up (the tooltip needs real time).
  template <class Done>
  bool PumpUntil(Done done, DWORD limit_ms) {
    const DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start > limit_ms) return false;
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      DispatchWaitingMessages();
    }
    return true;
  }
  COLORREF Pixel(int x, int y) {
    HDC dc = GetDC(bar_window_);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(bar_window_, dc);
    return c;
  }
  std::string BubbleText() {
    char text[64] = "";
    GetWindowTextA(app_->BubbleWindow(), text, sizeof text);
    return text;
  }

  EApplication* app_ = nullptr;
  HWND bar_window_ = nullptr;
  EToolButtonList list_;
};

TEST_F(Toolbar, ReleaseOverThePressedButtonSendsItsCommand) {
  EXPECT_EQ(TheToolBar()->HitTest(Inside(4).x, Inside(4).y), 4);
  Click(Inside(2), {}, Inside(2));
  EXPECT_EQ(g_commands, std::vector<int>{2});
  EXPECT_EQ(GetCapture(), nullptr);

  // Moved off before the release: nothing; moved back on: sent.
  g_commands.clear();
  const POINT gap = {g_table[2].left + 2, 10};
  Click(Inside(1), {gap}, gap);
  Click(Inside(1), {Inside(2)}, Inside(2));
  EXPECT_TRUE(g_commands.empty());
  Click(Inside(1), {gap, Inside(1)}, Inside(1));
  EXPECT_EQ(g_commands, std::vector<int>{1});

  // A press whose capture is taken away is abandoned, its button drawn up.
  g_commands.clear();
  Post(WM_LBUTTONDOWN, Inside(2), MK_LBUTTON);
  DispatchWaitingMessages();
  const POINT underline = {g_table[1].left + 1 + 10, g_table[1].top + 1 + 14};
  const COLORREF up_pixel = RGB(0, 0, 160);  // Save's label, drawn up
  EXPECT_NE(Pixel(underline.x, underline.y), up_pixel);
  ReleaseCapture();
  Post(WM_LBUTTONUP, Inside(2));
  DispatchWaitingMessages();
  EXPECT_TRUE(g_commands.empty());
  EXPECT_EQ(Pixel(underline.x, underline.y), up_pixel);

  // A disabled button takes no press.
  g_commands.clear();
  list_.SetEnabled(3, false);
  EXPECT_EQ(TheToolBar()->HitTest(Inside(4).x, Inside(4).y), 0);
  Click(Inside(4), {}, Inside(4));
  EXPECT_TRUE(g_commands.empty());

  // Without buttons the bar ignores clicks.
  TheToolBar()->Unbind();
  Click(Inside(1), {}, Inside(1));
  EXPECT_TRUE(g_commands.empty());
}

TEST_F(Toolbar, ButtonsAreDrawnUpDownAndDisabled) {
  // Face pixels: (10, 14) is on the label's underline, (0, 0) is the face's
  // transparent grey. The frame is drawn at 1:1 on a 1024 x 768 screen.
  ASSERT_EQ(Framework().button_width, 30);
  const int left = g_table[3].left, top = g_table[3].top;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF label = Pixel(left + 1 + 10, top + 1 + 14);
  EXPECT_EQ(label, RGB(0, 0, 0));  // Print's label is black
  EXPECT_EQ(Pixel(left + 1, top + 1), face);

  TheToolBar()->DrawButton(4, EToolBar::kDown);
  EXPECT_EQ(Pixel(left + 2 + 10, top + 2 + 14), label);
  EXPECT_EQ(Pixel(left + 2, top + 2), face);

  list_.SetEnabled(3, false);
  TheToolBar()->InvalidateChangedButtons();
  UpdateWindow(bar_window_);
  EXPECT_EQ(g_table[3].drawn, 1);
  EXPECT_EQ(Pixel(left + 1 + 10, top + 1 + 14), GetSysColor(COLOR_GRAYTEXT));
  EXPECT_EQ(Pixel(left + 1, top + 1), face);
  // Its neighbour stays as it was.
  const int next = g_table[4].left;
  EXPECT_EQ(Pixel(next + 1 + 10, top + 1 + 14), RGB(0, 96, 0));  // Select All's green
}

TEST_F(Toolbar, ARestShowsTheTipAndTheNextButtonTakesItAtOnce) {
  HWND bubble = app_->BubbleWindow();
  ASSERT_NE(bubble, nullptr);
  char tip[EToolBar::kTipLength + 1];
  TheToolBar()->GetTooltipText(5, tip);
  EXPECT_STREQ(tip, "Select All");

  const DWORD start = GetTickCount();
  Hover(Inside(1));
  EXPECT_TRUE(TheToolBar()->TooltipTracking());
  EXPECT_FALSE(IsWindowVisible(bubble));
  ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(bubble); }, 5000));
  EXPECT_GE(GetTickCount() - start, 900u);  // (X event times are converted, a few ms off)
  EXPECT_EQ(BubbleText(), "Open");

  Hover(Inside(2));
  EXPECT_TRUE(IsWindowVisible(bubble));
  EXPECT_EQ(BubbleText(), "Save");

  // A press hides the tip (and ends the tracking, which the pointer resting
  // there may start again).
  Post(WM_LBUTTONDOWN, Inside(2), MK_LBUTTON);
  Post(WM_LBUTTONUP, Inside(2));
  DispatchWaitingMessages();
  EXPECT_FALSE(IsWindowVisible(bubble));

  // Leaving the bar ends the tracking at the next tick.
  Hover(Inside(1));
  ASSERT_TRUE(TheToolBar()->TooltipTracking());
  RECT frame;
  GetWindowRect(app_->MdiClient(), &frame);
  SetCursorPos((frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2);
  EXPECT_TRUE(PumpUntil([] { return !TheToolBar()->TooltipTracking(); }, 2000));
  EXPECT_FALSE(IsWindowVisible(bubble));
}

TEST(FrameworkResources, ClassCursorsIconAndDragCursors) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HICON icon = LoadIconA(instance, "StdApplic");
  ASSERT_NE(icon, nullptr);
  ICONINFO info{};
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP bm{};
  GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
  EXPECT_EQ(bm.bmWidth, 32);
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);

  struct Row {
    const char* name;
    bool arrow;
  } rows[] = {{"StdApplic", true}, {"Document", false}, {"Toolbar", true}, {"Bubble", true}, {"Status", true}};
  for (const Row& r : rows) {
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(instance, r.name, &wc)) << r.name;
    EXPECT_EQ(wc.hIcon, icon) << r.name;
    EXPECT_EQ(wc.hCursor, r.arrow ? LoadCursor(nullptr, IDC_ARROW) : nullptr) << r.name;
  }
  WNDCLASSA toolbar{};
  GetClassInfoA(instance, "Toolbar", &toolbar);
  EXPECT_GE(toolbar.cbWndExtra, static_cast<int>(sizeof(LONG_PTR)));

  // The drag cursors are the program's own; unknown kinds change nothing.
  EXPECT_EQ(FrameworkCursor(cursor::kNoDrop), LoadCursorA(instance, "NoDrops"));
  EXPECT_EQ(FrameworkCursor(cursor::kDropFiles), LoadCursorA(instance, "DropFiles"));
  EXPECT_NE(FrameworkCursor(cursor::kNoDrop), nullptr);
  EXPECT_NE(FrameworkCursor(cursor::kDropFiles), FrameworkCursor(cursor::kArrow));
  SetCursorKind(cursor::kDropFiles);
  EXPECT_EQ(CursorKind(), cursor::kDropFiles);
  SetCursorKind(7);
  EXPECT_EQ(CursorKind(), cursor::kDropFiles);
  SetCursorKind(cursor::kArrow);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}
}  // namespace
