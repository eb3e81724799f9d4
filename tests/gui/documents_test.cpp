// Documents in the frame's MDI client: creation, activation, closing in
// dependency order, captions, the menu refresh and the scroll axes, driven by
// messages to the windows and the frame.
#include "tests/gui/gtest_winelib.h"

#include <algorithm>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "core/base/hooks.h"
#include "framework/win32/application.h"
#include "framework/win32/document.h"

namespace {
std::vector<std::string> g_log;
int g_answer = -1;  // of "Save Changes Before Close?": 1 yes, 0 no, -1 cancel
std::vector<std::string> g_questions;

// Kept with the box's caption, as "caption: question".
int Answer(const char* text, const char* caption) {
  g_questions.push_back(std::string(caption ? caption : "") + ": " + (text ? text : ""));
  return g_answer;
}

// Rows of 10 pixels, 100 of them; the vertical axis pages by the client height.
class TestDoc : public EDocument {
 public:
  TestDoc(std::string name, EDocument* owner = nullptr) : name_(std::move(name)) {
    SetOwner(owner);
    SetTitle(name_, false);
  }
  ~TestDoc() override { g_log.push_back("deleted " + name_); }
  std::string undo;
  bool unsaved = false;
  bool save_fails = false;
  int paints = 0;

  void OnActivate() override {
    g_log.push_back("activate " + name_ + ((State() & kAttached) ? " attached" : "") +
                    (IsWindowVisible(Window()) ? " shown" : ""));
  }
  void OnDeactivate() override { g_log.push_back("deactivate " + name_); }
  bool CloseWindow() override { return CloseAsking(unsaved); }
  bool Save() override { return !save_fails; }
  bool GetUndoName(std::string* name) override {
    *name = undo;
    return !undo.empty();
  }
  void LayoutToClient() override {
    RECT r;
    GetClientRect(Window(), &r);
    VViewScroll::SetItemPixels(10);
    VViewScroll::SetScrollArea(0, 0, r.right, r.bottom);
    VViewScroll::SetPageSize(r.bottom / 10);
    VViewScroll::SetRangeEnd(rows - 1);
    VViewScroll::FitMaximumToRangeEnd();
  }
  void Paint() override { ++paints; }
  void DoToolbarButton(int command) override { g_log.push_back(name_ + " button " + std::to_string(command)); }
  int OnNotify(int code, intptr_t argument) override { return code + static_cast<int>(argument) + notified++; }
  int notified = 0;
  bool OnMouse(int kind, WPARAM, int x, int y) override {
    g_log.push_back("mouse " + std::to_string(kind) + " " + std::to_string(x) + "," + std::to_string(y));
    return true;
  }
  bool OnKey(UINT message, WPARAM key, bool down) override {
    return message == WM_KEYDOWN && down && VViewScroll::OnKeyNavigation(key);
  }
  int rows = 100;

 private:
  std::string name_;
};

class SelectDoc : public ESelectDocument {
 public:
  bool selected = false;
  bool paste = false;
  bool HasSelection() override { return selected; }
  bool CanPaste() override { return paste; }
};

EApplication* App() { return EApplication::Get(); }
std::string Active() {
  EDocument* d = App()->GetActiveDocument();
  return d ? d->Title() : "-";
}
std::string Caption(HWND w) {
  char text[128] = "";
  GetWindowTextA(w, text, sizeof text);
  return text;
}
std::string CreationOrder() {
  std::string s;
  for (DocumentNode* d = App()->First(); d; d = d->NextCreated()) s += static_cast<EDocument*>(d)->Title();
  return s;
}
std::string MenuText(int id) {
  char s[64] = "";
  GetMenuStringA(GetMenu(App()->Frame()), static_cast<UINT>(id), s, sizeof s, MF_BYCOMMAND);
  return s;
}
void Command(int id) { SendMessageA(App()->Frame(), WM_COMMAND, static_cast<WPARAM>(id), 0); }
HWND MdiActive() { return reinterpret_cast<HWND>(SendMessageA(App()->MdiClient(), WM_MDIGETACTIVE, 0, 0)); }

class Documents : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ask_ = Hooks().ask_yes_no_cancel;
    Hooks().ask_yes_no_cancel = Answer;
    g_log.clear();
    g_questions.clear();
    g_answer = -1;
  }
  void TearDown() override {
    g_answer = 0;
    for (DocumentNode* d = App()->First(); d; d = d->NextCreated())
      if (auto* t = dynamic_cast<TestDoc*>(d)) t->unsaved = false;
    EXPECT_TRUE(App()->CloseDocument(nullptr));
    Hooks().ask_yes_no_cancel = saved_ask_;
  }
  decltype(Hooks().ask_yes_no_cancel) saved_ask_ = nullptr;
};

TEST_F(Documents, CreateActivateAndClose) {
  const int windows = EWindow::WindowCount();
  TestDoc* a = CreateDocument<TestDoc>("a");
  TestDoc* b = CreateDocument<TestDoc>("b");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(EWindow::WindowCount(), windows + 2);
  ASSERT_NE(a->Window(), nullptr);
  EXPECT_EQ(App()->FindByWindow(b->Window()), b);
  EXPECT_FALSE(IsWindowVisible(a->Window()));  // hidden until first shown
  EXPECT_EQ(Active(), "-");

  a->Activate();
  // Attached and shown before OnActivate runs.
  EXPECT_EQ(g_log, std::vector<std::string>{"activate a attached shown"});
  EXPECT_EQ(MdiActive(), a->Window());
  EXPECT_TRUE(a->IsComplete());
  // The active document's status text and toolbar buttons.
  a->SetStatusText("Editing a");
  EXPECT_EQ(Caption(App()->StatusLine()), "Editing a");
  EXPECT_EQ(TheToolBar()->Bound(), &a->Buttons());
  b->Activate();
  EXPECT_EQ(Active(), "b");
  EXPECT_EQ(MdiActive(), b->Window());
  EXPECT_EQ(Caption(App()->StatusLine()), "");
  EXPECT_EQ(TheToolBar()->Bound(), &b->Buttons());
  // A pressed toolbar button goes to the active document.
  g_log.clear();
  SendMessageA(App()->Frame(), WM_USER, 42, 0);
  EXPECT_EQ(g_log, std::vector<std::string>{"b button 42"});
  // Notifications reach every document; the last one answers. (The button's
  // command was followed by the refresh notice to every document.)
  a->notified = b->notified = 0;
  EXPECT_EQ(App()->NotifyAllDocuments(5, 1), 6);
  EXPECT_EQ(a->notified + b->notified, 2);
  SendMessageA(App()->MdiClient(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a->Window()), 0);
  EXPECT_EQ(Caption(App()->StatusLine()), "Editing a");

  // The MDI client's own activation reached the master.
  EXPECT_EQ(Active(), "a");
  EXPECT_EQ(App()->FirstActivated(), a);
  // Next window: the one after the active one in creation order.
  Command(10046);
  EXPECT_EQ(Active(), "b");
  EXPECT_EQ(MdiActive(), b->Window());
  Command(10046);
  EXPECT_EQ(Active(), "a");
  EXPECT_EQ(MdiActive(), a->Window());

  // Minimise All (10050), then bring them back.
  Command(10050);
  EXPECT_TRUE(IsIconic(a->Window()) && IsIconic(b->Window()));
  ShowWindow(b->Window(), SW_RESTORE);
  ShowWindow(a->Window(), SW_RESTORE);
  a->Activate();

  // The close box: the document goes, the one used before becomes active.
  HWND aw = a->Window();
  g_log.clear();
  SendMessageA(aw, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(aw));
  EXPECT_EQ(App()->FindByWindow(aw), nullptr);
  EXPECT_EQ(CreationOrder(), "b");
  EXPECT_EQ(Active(), "b");
  EXPECT_EQ(g_log, (std::vector<std::string>{"deleted a", "activate b attached shown"}));
  EXPECT_EQ(EWindow::WindowCount(), windows + 1);
  // Close (10005) acts on the active document.
  Command(10005);
  EXPECT_EQ(App()->First(), nullptr);
  EXPECT_EQ(Active(), "-");
  EXPECT_EQ(EWindow::WindowCount(), windows);
  EXPECT_EQ(TheToolBar()->Bound(), nullptr);
}

TEST_F(Documents, DependantsCloseFirstAndARefusalStopsTheClose) {
  TestDoc* a = new TestDoc("a");
  TestDoc* x = new TestDoc("x", a);
  TestDoc* y = new TestDoc("y", a);
  new TestDoc("b");
  y->unsaved = true;
  a->Activate();
  g_answer = -1;  // Cancel
  Command(10005);
  // The question names the window it is about, not the one closed.
  EXPECT_EQ(g_questions, std::vector<std::string>{"y: Save Changes Before Close?"});
  // The end of the session is refused the same way; the frame stays.
  EXPECT_EQ(SendMessageA(App()->Frame(), WM_QUERYENDSESSION, 0, 0), FALSE);
  EXPECT_TRUE(IsWindow(App()->Frame()));
  EXPECT_EQ(CreationOrder(), "ayb");  // x went before y refused
  EXPECT_EQ(Active(), "a");
  EXPECT_EQ(MdiActive(), a->Window());
  (void)x;

  // A failed save stops the close too; closing everything stops at y.
  g_answer = 1;
  y->save_fails = true;
  Command(10047);
  EXPECT_EQ(CreationOrder(), "ayb");
  // Answered No: closed without saving, then the owner and the rest.
  g_answer = 0;
  g_log.clear();
  Command(10047);
  EXPECT_EQ(App()->First(), nullptr);
  std::vector<std::string> deleted;
  for (const std::string& line : g_log)
    if (line.rfind("deleted ", 0) == 0) deleted.push_back(line.substr(8));
  EXPECT_EQ(deleted, (std::vector<std::string>{"y", "a", "b"}));
}

TEST_F(Documents, CaptionsWithTags) {
  TestDoc* d = new TestDoc("Program");
  d->Activate();
  d->SetCaptionTag("run");
  EXPECT_EQ(Caption(d->Window()), "Program{run}");
  d->SetCaptionTag("a-tag-longer-than-eleven");
  EXPECT_EQ(Caption(d->Window()), "Program{a-tag-longe}");
  d->SetCaptionTag(nullptr);
  EXPECT_EQ(Caption(d->Window()), "Program");
  const std::string path = "/home/analyst/projects/quarterly/models/2024/xxxregressn.prg";
  App()->SetMenusChanged(false);
  d->SetPathTitle(path, true);
  EXPECT_EQ(Caption(d->Window()), "/.../xxxregressn.prg");
  EXPECT_TRUE(App()->MenusChanged());
  d->SetTitle(path, false);  // not asked to shorten
  EXPECT_EQ(Caption(d->Window()), path);
  d->SetTitle(std::string(100, 't'), false);
  EXPECT_EQ(Caption(d->Window()).size(), 79u);
}

TEST_F(Documents, MenuRefreshRenamesUndoAndRedo) {
  HMENU menu = GetMenu(App()->Frame());
  auto text = MenuText;
  auto grayed = [&](int id) { return (GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_GRAYED) != 0; };
  TestDoc* d = new TestDoc("d");
  d->undo = "Typing";
  d->Activate();
  EXPECT_TRUE(d->MenusNeedRefresh());
  SendMessageA(App()->Frame(), WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  EXPECT_EQ(text(cmd::kUndo), "Undo Typing\bCtrl+Z");
  EXPECT_FALSE(grayed(cmd::kUndo));
  EXPECT_EQ(text(cmd::kRedo), "Redo ");
  EXPECT_TRUE(grayed(cmd::kRedo));
  EXPECT_FALSE(d->MenusNeedRefresh());
  d->undo.clear();
  Command(10048);  // toggle: marks the menus for refresh
  EXPECT_TRUE(d->Toggled());
  EXPECT_TRUE(d->MenusNeedRefresh());
  SendMessageA(App()->Frame(), WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  EXPECT_EQ(text(cmd::kUndo), "Undo ");
  EXPECT_TRUE(grayed(cmd::kUndo));

  // A selecting document: the edit items follow its selection.
  SelectDoc* sel = new SelectDoc;
  sel->Activate();
  const int cut = 10023, copy = 10024, paste = 10025, del = 10026, select_all = 10027, find = 10031;
  SendMessageA(App()->Frame(), WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  EXPECT_TRUE(grayed(cut) && grayed(copy) && grayed(del) && grayed(paste) && grayed(find));
  EXPECT_FALSE(grayed(select_all));
  sel->selected = sel->paste = true;
  SendMessageA(App()->Frame(), WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  EXPECT_FALSE(grayed(cut) || grayed(copy) || grayed(del) || grayed(paste));
  EXPECT_TRUE(grayed(find));

  int popup = -1, item = -1;
  ASSERT_TRUE(App()->FindCommand(cmd::kRedo, &popup, &item));
  EXPECT_EQ(popup, 1);  // Edit
  EXPECT_FALSE(App()->FindCommand(4242, &popup, &item));
  App()->EnablePopupOf(cmd::kRedo, false);
  EXPECT_TRUE(grayed(10024));
  App()->EnablePopupOf(cmd::kRedo, true);
  EXPECT_FALSE(grayed(10024));
}

TEST_F(Documents, ScrollBarsFollowTheAxes) {
  TestDoc* d = new TestDoc("s");
  d->Activate();
  SendMessageA(App()->MdiClient(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(d->Window()), 0);
  d->Layout();
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(d->Window(), SB_VERT, &si));
  EXPECT_EQ(si.nMax, 99);
  EXPECT_GT(si.nPage, 0u);
  HWND w = d->Window();

  // Scroll messages and the wheel move the vertical axis.
  SendMessageA(w, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(d->VViewScroll::Position(), 1);
  SendMessageA(w, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(d->VViewScroll::Position(), 0);
  SendMessageA(w, WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(d->VViewScroll::FocusItem(), 99);
  EXPECT_EQ(d->VViewScroll::Position(), d->VViewScroll::Maximum());
  SendMessageA(w, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(d->VViewScroll::Position(), 0);

  // A range within one page: the bar shows disabled.
  d->rows = 3;
  d->Layout();
  si.fMask = SIF_ALL;
  GetScrollInfo(w, SB_VERT, &si);
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 0);
  SCROLLBARINFO sbi{};
  sbi.cbSize = sizeof sbi;
  if (GetScrollBarInfo(w, OBJID_VSCROLL, &sbi)) {
    EXPECT_TRUE(sbi.rgstate[0] & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_INVISIBLE)) << sbi.rgstate[0];
  }
}

TEST_F(Documents, ScrollingRepaintsOnlyTheUncoveredStrip) {
  TestDoc* d = new TestDoc("strip");
  d->Activate();
  SendMessageA(App()->MdiClient(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(d->Window()), 0);
  d->Layout();
  HWND w = d->Window();
  UpdateWindow(w);
  RECT pending;
  ASSERT_FALSE(GetUpdateRect(w, &pending, FALSE));
  RECT client;
  GetClientRect(w, &client);
  const int bottom = client.bottom;
  d->VViewScroll::ScrollTo(3);
  ASSERT_TRUE(GetUpdateRect(w, &pending, FALSE));
  EXPECT_EQ(pending.top, bottom - 30);
  EXPECT_EQ(pending.bottom, bottom);
  EXPECT_EQ(d->PendingRect().top, bottom - 30);
  UpdateWindow(w);
  EXPECT_GT(d->paints, 0);
  // A jump past the page uncovers everything.
  d->rows = 1000;
  d->Layout();
  UpdateWindow(w);
  d->VViewScroll::ScrollTo(d->VViewScroll::Position() + 2 * d->VViewScroll::PageSize());
  ASSERT_TRUE(GetUpdateRect(w, &pending, FALSE));
  EXPECT_EQ(pending.top, 0);
  EXPECT_EQ(pending.bottom, bottom);
}

TEST_F(Documents, RecentFilesMenuKeepsEightEntries) {
  HMENU menu = GetMenu(App()->Frame());
  auto label = MenuText;
  const std::vector<RecentFile> kept = App()->Recent().Entries();
  App()->Recent().Clear();
  for (int i = 1; i <= 9; ++i) App()->AddRecentFile("/p" + std::to_string(i) + ".prg", 2);
  EXPECT_EQ(label(cmd::kFirstRecent), "&1 /p9.prg");
  EXPECT_EQ(label(cmd::kFirstRecent + 7), "&8 /p2.prg");
  EXPECT_EQ(GetMenuState(menu, cmd::kFirstRecent + 8, MF_BYCOMMAND), static_cast<UINT>(-1));
  // A listed path moves to the top with its new kind; paths compare exactly.
  App()->AddRecentFile("/p5.prg", 101);
  App()->AddRecentFile("/P6.prg", 2);
  EXPECT_EQ(label(cmd::kFirstRecent), "&1 /P6.prg");
  EXPECT_EQ(label(cmd::kFirstRecent + 1), "&2 /p5.prg");
  EXPECT_EQ(App()->Recent().Entries()[1].kind, 101);
  EXPECT_EQ(App()->Recent().Entries().size(), 8u);
  App()->Recent().Clear();
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) App()->AddRecentFile(it->path, it->kind);
}
// The leftmost and rightmost columns of the cell that hold text-coloured pixels.
std::pair<int, int> InkColumns(HWND w, const RECT& cell) {
  HDC dc = GetDC(w);
  const COLORREF background = GetSysColor(COLOR_WINDOW);
  int left = INT_MAX, right = -1;
  for (int x = cell.left; x < cell.right; ++x)
    for (int y = cell.top; y < cell.bottom; ++y)
      if (GetPixel(dc, x, y) != background) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  ReleaseDC(w, dc);
  return {left, right};
}

TEST_F(Documents, TextInCellsAlignsOnTheDecimalPoint) {
  TestDoc* d = new TestDoc("cells");
  d->Activate();
  SendMessageA(App()->MdiClient(), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(d->Window()), 0);
  HWND w = d->Window();
  UpdateWindow(w);
  auto draw = [&](int row, int alignment, int decimals, const char* text) {
    const RECT cell{10, 10 + 30 * row, 210, 35 + 30 * row};
    d->DrawTextInCell(0, cell, cell, 0, alignment, decimals, text);
    return InkColumns(w, cell);
  };
  const auto left = draw(0, 0, 0, "150");
  const auto right = draw(1, 1, 0, "150");
  const auto centred = draw(2, 2, 0, "150");
  EXPECT_LE(left.first, 12);
  EXPECT_GE(right.second, 205);
  EXPECT_NEAR(centred.first - 10, 210 - centred.second, 3);
  // Two decimals: "1.5" and "1.50" put their points, and so their first
  // digits, in the same column; a text without a point is right-aligned.
  const auto short_digits = draw(3, 5, 2, "1.5");
  const auto full_digits = draw(4, 5, 2, "1.50");
  const auto no_point = draw(5, 5, 2, "150");
  EXPECT_EQ(short_digits.first, full_digits.first);
  EXPECT_LT(short_digits.second, full_digits.second);
  EXPECT_GE(full_digits.second, 205);
  EXPECT_EQ(no_point.second, right.second);

  // The table font's cell and repeated widths (at most 255 copies).
  SIZE cell{};
  d->GetCharCell(&cell);
  EXPECT_GT(cell.cx, 0);
  EXPECT_GT(cell.cy, 0);
  const int one = d->RepeatedCharWidth(1, '0');
  EXPECT_EQ(d->RepeatedCharWidth(10, '0'), 10 * one);
  EXPECT_EQ(d->RepeatedCharWidth(300, '0'), d->RepeatedCharWidth(255, '0'));
}
TEST_F(Documents, MouseTrackingAndClickActivation) {
  TestDoc* a = new TestDoc("a");
  TestDoc* b = new TestDoc("b");
  b->Activate();
  a->Activate();
  HWND w = a->Window();
  g_log.clear();
  SendMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 30));
  EXPECT_EQ(GetCapture(), w);
  SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(22, 31));  // within 2 pixels: dropped
  SendMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(25, 31));
  SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(25, 31));
  EXPECT_NE(GetCapture(), w);
  SendMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(25, 31));  // no capture: nothing
  EXPECT_EQ(g_log, (std::vector<std::string>{"mouse 1 20,30", "mouse 0 25,31", "mouse 3 25,31"}));

  // A click into the inactive document activates it without being a click,
  // unless the cursor was already over that window.
  const LPARAM click = MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN);
  EXPECT_EQ(SendMessageA(b->Window(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(App()->Frame()), click),
            MA_ACTIVATEANDEAT);
  SendMessageA(b->Window(), WM_SETCURSOR, reinterpret_cast<WPARAM>(b->Window()), click);
  EXPECT_NE(SendMessageA(b->Window(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(App()->Frame()), click),
            MA_ACTIVATEANDEAT);
  EXPECT_NE(SendMessageA(b->Window(), WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(App()->Frame()),
                         MAKELPARAM(HTCAPTION, WM_LBUTTONDOWN)),
            MA_ACTIVATEANDEAT);
}
}  // namespace
