// Dialog controls by index and folder-tab pages, on a modeless template
// dialog driven by sending messages to its controls.
#include "tests/gui/gtest_winelib.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/hooks.h"
#include "framework/model/dlgtemplate.h"
#include "framework/model/fields.h"
#include "framework/win32/application.h"
#include "framework/win32/dialog.h"
#include "framework/win32/dialogctl.h"
#include "framework/win32/state.h"

namespace {
// Indexes of the test dialog's controls.
constexpr int kTabs = 3;
// The indexes are 1-based and follow the order in which PagesTemplate adds the controls, with OK
// as 1 and Cancel as 2. Moving a control there means renumbering here.
constexpr int kSort = 4, kLongCheck = 5, kCombo = 6;  // page "General"
constexpr int kRadio = 7;                             // page "Radio": 7 to 9
constexpr int kEditField = 10, kNote = 11;            // page "Text"
// Equals the index of the last control, and is the control count PagesDialog passes to its base.
constexpr int kControls = 11;

// The template builder has no folder-tab kind: the control placed as a
// list becomes a plain "FolderTabs" child.
std::vector<uint8_t> WithFolderTabs(const std::vector<uint8_t>& in, int entry) {
  // A DLGTEMPLATE starts with 18 fixed bytes; the variable-length menu, class and caption follow.
  size_t at = 18;
  // Returns the offset just past one template field, which is either the word 0xFFFF plus an
  // ordinal word (4 bytes) or a UTF-16 string with its zero word.
  auto skip_text = [&](size_t p) {
    if (in[p] == 0xFF && in[p + 1] == 0xFF) return p + 4;
    while (in[p] || in[p + 1]) p += 2;
    return p + 2;
  };
  // The first control is looked for right after the caption, so the input must carry no font
  // fields there.
  at = skip_text(skip_text(skip_text(at)));  // menu, class, caption
  std::vector<uint8_t> out(in.begin(), in.begin() + static_cast<long>(at));
  // The control count is the little-endian word at offset 8. It stays valid in the copied header
  // because a control is replaced, not added or removed.
  const int count = in[8] | in[9] << 8;
  for (int e = 0; e < count; ++e) {
    // Each control record starts on a 4-byte boundary, so an offset of 42 moves up to 44.
    at = (at + 3) & ~size_t{3};
    // The output is padded by its own size, not the input's: once a class name of another length
    // has been written, the two offsets no longer agree.
    out.resize((out.size() + 3) & ~size_t{3}, 0);
    // Remembers where this record starts in the output, so that its style can be overwritten after
    // the copy.
    const size_t fixed = out.size();
    out.insert(out.end(), in.begin() + static_cast<long>(at), in.begin() + static_cast<long>(at + 18));
    // The 18 fixed bytes are followed by class, text and the word that counts creation data. The
    // extra 2 skips that word alone, so records with creation data of their own would not be
    // walked correctly.
    const size_t cls = at + 18, text = skip_text(cls), end = skip_text(text) + 2;
    if (e == entry) {
      // The style is the first 4 bytes of the record. Overwriting it drops the list's own style
      // bits, which would mean something else to another window class; position, size and id stay.
      const uint32_t style = WS_CHILD | WS_VISIBLE;
      std::memcpy(&out[fixed], &style, 4);
      // Writes the class name as UTF-16, each ASCII character followed by a zero byte; the zero
      // word after the loop ends it.
      for (char c : std::string("FolderTabs")) out.insert(out.end(), {static_cast<uint8_t>(c), 0});
      out.insert(out.end(), {0, 0});
    } else {
      out.insert(out.end(), in.begin() + static_cast<long>(cls), in.begin() + static_cast<long>(text));
    }
    // The text and the creation data count are copied as they are for both kinds of record.
    out.insert(out.end(), in.begin() + static_cast<long>(text), in.begin() + static_cast<long>(end));
    at = end;
  }
  return out;
}

// Builds the dialog with the controls of all three pages laid out at once; AttachFolderTabs later
// sorts them into pages.
std::vector<uint8_t> PagesTemplate() {
  DialogTemplateBuilder b(SystemFontMetrics());
  b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "OK");
  b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "Cancel");
  // Placeholder for the folder tabs: it reserves their index and area, and WithFolderTabs changes
  // its class.
  b.AddSizedControl(dlg::kItemList, 0, 30, 6);
  b.AddControl(dlg::kCheckBox, 0, 0, "Sort");
  b.AddControl(dlg::kCheckBox, dlg::kBeside, 0, "Keep every series in one window");
  b.AddSizedControl(dlg::kComboDropList, 0, 12, 5);
  b.AddControl(dlg::kRadioButton, 0, 0, "Annual");
  b.AddControl(dlg::kRadioButton, dlg::kBeside, 0, "Quarterly");
  b.AddControl(dlg::kRadioButton, dlg::kBeside, 0, "Monthly");
  b.AddControl(dlg::kEdit, 0, 12, "");
  b.AddControl(dlg::kStatic, dlg::kBeside, 20, "");
  b.LayoutButtonRow();
  // WithFolderTabs counts entries from 0 while the control indexes start at 1, so index 3 is entry
  // 2.
  return WithFolderTabs(b.BuildTemplate("Pages"), kTabs - 1);
}

// One OnCommand call as it arrived. The defaulted comparison lets the tests compare whole vectors
// of them.
struct Command {
  int index;
  UINT message;
  int code;
  bool operator==(const Command&) const = default;
};

// A dialog with three folder pages that records its callbacks, so that a test can check which ones
// came and in what order.
class PagesDialog : public EDialog {
 public:
  explicit PagesDialog(bool radio_page_enabled = true)
      : EDialog(PagesTemplate(), kControls),
        tabs({{"General", kSort, kCombo}, {"Radio", kRadio, kRadio + 2}, {"Text", kEditField, kNote}}) {
    // Each page is its caption with the first and last index of its controls. Page 1 is switched
    // on or off here, before OnInit attaches the tabs, because attaching passes over a disabled
    // page's controls.
    tabs.SetEnabled(1, radio_page_enabled);
  }
  void OnInit() override {
    // Must be read before AttachFolderTabs gives the control a new parent; the first test compares
    // it with the place afterwards.
    GetWindowRect(ControlWindow(kLongCheck), &check_before_attach);
    AttachFolderTabs(kTabs, &tabs);
    ShowFolderPage(kTabs, 0);
  }
  bool OnCommand(int index, UINT message, int code) override {
    commands.push_back({index, message, code});
    return true;
  }
  void OnPageShown(int page) override { shown.push_back(page); }
  void OnAccept() override { ++accepted; }
  void OnModelessClosed() override { ++closed; }

  // IsWindowVisible also asks for visible parents, so this is true only while the dialog and the
  // tab control show as well.
  bool Visible(int index) const { return IsWindowVisible(ControlWindow(index)); }
  // The controls from first to last that are visible.
  std::vector<int> VisibleOf(int first, int last) const {
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
      if (Visible(i)) v.push_back(i);
    return v;
  }
  // Sends the click straight to the tab control in its client coordinates, without the mouse or
  // the message queue.
  void ClickTab(int x, int y) { SendMessageA(ControlWindow(kTabs), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }

  EFolders tabs;
  std::vector<Command> commands;
  std::vector<int> shown;
  int accepted = 0, closed = 0;
  RECT check_before_attach{};
};

using Indexes = std::vector<int>;

// Page changes made by the program: controls move into the tab control, one page shows at a time,
// and a page number without a page shows nothing.
TEST(DialogPages, ShowingPagesSwitchesTheirControls) {
  PagesDialog d;
  d.OpenModeless();
  ASSERT_NE(d.Window(), nullptr);
  HWND tab_control = d.ControlWindow(kTabs);
  EXPECT_EQ(d.GetControlObject(kTabs), &d.tabs);
  // With this style the dialog's keyboard navigation goes into the tab control's children; without
  // it, Tab would not reach the page controls.
  EXPECT_TRUE(GetWindowLongA(tab_control, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
  // Every page control now lives in the tab control.
  for (int i = kSort; i <= kNote; ++i) EXPECT_EQ(GetParent(d.ControlWindow(i)), tab_control) << i;
  // ... at the same place on the screen.
  RECT now;
  // Screen coordinates, so the two rectangles can be compared although the parent has changed.
  GetWindowRect(d.ControlWindow(kLongCheck), &now);
  EXPECT_EQ(now.left, d.check_before_attach.left);
  EXPECT_EQ(now.top, d.check_before_attach.top);
  EXPECT_EQ(now.right, d.check_before_attach.right);
  EXPECT_EQ(d.shown, Indexes{0});
  EXPECT_EQ(d.GetFolderTabSelection(kTabs), 0);
  EXPECT_EQ(d.VisibleOf(kSort, kNote), (Indexes{kSort, kLongCheck, kCombo}));

  d.ShowFolderPage(kTabs, 2);
  EXPECT_EQ(d.VisibleOf(kSort, kNote), (Indexes{kEditField, kNote}));
  // Controls of a page that is not shown are disabled as well as hidden.
  EXPECT_FALSE(IsWindowEnabled(d.ControlWindow(kSort)));
  d.ShowFolderPage(kTabs, 2);  // already current: not shown again
  EXPECT_EQ(d.shown, (Indexes{0, 2}));
  EXPECT_EQ(d.GetFolderTabSelection(kTabs), 2);
  // The valid pages are 0 to 2, so these are the nearest numbers outside on either side.
  for (int page : {-1, 3}) {
    d.ShowFolderPage(kTabs, page);
    EXPECT_EQ(d.VisibleOf(kSort, kNote), Indexes{}) << page;
    EXPECT_EQ(d.GetFolderTabSelection(kTabs), -1) << page;
  }
  // A control that holds no folder tabs has no page.
  EXPECT_EQ(d.GetFolderTabSelection(kCombo), -1);
  d.ShowFolderPage(kCombo, 0);
  // Neither the pages out of range nor the control without tabs led to an OnPageShown call.
  EXPECT_EQ(d.shown, (Indexes{0, 2}));
}

TEST(DialogPages, ClickingATabShowsItsPage) {
  PagesDialog d;
  d.OpenModeless();
  const TabRect general = d.tabs.Tab(0), radio = d.tabs.Tab(1);
  EXPECT_GT(general.bottom, 8);
  // Neighbouring tabs leave one pixel between them.
  EXPECT_EQ(radio.left, general.right + 1);
  d.ClickTab((radio.left + radio.right) / 2, radio.bottom / 2);
  EXPECT_EQ(d.GetFolderTabSelection(kTabs), 1);
  EXPECT_EQ(d.VisibleOf(kSort, kNote), (Indexes{kRadio, kRadio + 1, kRadio + 2}));
  // The page area and the current tab change nothing.
  d.ClickTab(radio.left + 2, radio.bottom + 5);
  d.ClickTab(radio.left + 2, 2);
  // The 0 comes from OnInit and the 1 from the first click; the two later clicks added nothing.
  EXPECT_EQ(d.shown, (Indexes{0, 1}));
  // The tab row is painted without trouble.
  RedrawWindow(d.ControlWindow(kTabs), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(d.GetFolderTabSelection(kTabs), 1);
}

TEST(DialogPages, ADisabledPageHasNoTab) {
  PagesDialog d(false);
  d.OpenModeless();
  const TabRect general = d.tabs.Tab(0), text = d.tabs.Tab(2);
  EXPECT_EQ(d.tabs.Tab(1), TabRect{});
  // The "Text" tab follows "General" directly; its controls stay in the dialog.
  EXPECT_EQ(text.left, general.right + 1);
  // The disabled page's controls were not moved into the tab control.
  EXPECT_EQ(GetParent(d.ControlWindow(kRadio)), d.Window());
  d.ClickTab(text.left + 2, 2);
  EXPECT_EQ(d.GetFolderTabSelection(kTabs), 2);
  // Asking for a disabled page acts like a page out of range: the current page is hidden, the
  // selection becomes -1 and OnPageShown is not called.
  d.ShowFolderPage(kTabs, 1);
  EXPECT_EQ(d.GetFolderTabSelection(kTabs), -1);
  EXPECT_EQ(d.VisibleOf(kSort, kNote), Indexes{});
  EXPECT_EQ(d.shown, (Indexes{0, 2}));
}

TEST(DialogPages, CommandsFromPageControlsArriveByIndex) {
  PagesDialog d;
  d.OpenModeless();
  SendMessageA(d.ControlWindow(kLongCheck), BM_CLICK, 0, 0);
  // The radio buttons are disabled until their page shows, so the page is changed before the
  // click.
  d.ShowFolderPage(kTabs, 1);
  SendMessageA(d.ControlWindow(kRadio + 2), BM_CLICK, 0, 0);
  // The clicks arrive with the dialog's own control indexes although the buttons are now children
  // of the tab control.
  const std::vector<Command> want = {{kLongCheck, WM_COMMAND, BN_CLICKED}, {kRadio + 2, WM_COMMAND, BN_CLICKED}};
  EXPECT_EQ(d.commands, want);
  // Check boxes are not automatic: the dialog flips them.
  EXPECT_FALSE(d.GetCheck(kLongCheck));
}

TEST(DialogControls, ChecksRadioGroupAndCombo) {
  PagesDialog d;
  d.OpenModeless();
  d.SetCheck(kSort, true);
  EXPECT_TRUE(d.GetCheck(kSort));
  d.ToggleCheck(kSort);
  d.ToggleCheck(kLongCheck);
  EXPECT_FALSE(d.GetCheck(kSort));
  EXPECT_TRUE(d.GetCheck(kLongCheck));
  // The second round moves the choice from 2 to 0 and so also checks that the old button is
  // cleared.
  for (int selected : {2, 0}) {
    DialogSetRadioGroup(&d, kRadio, 3, selected);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.GetCheck(kRadio + i), i == selected) << selected << " " << i;
  }

  EXPECT_EQ(d.GetComboSelection(kCombo), -1);
  d.FillComboFromLines(kCombo, "Annual\nQuarterly\nMonthly");
  EXPECT_EQ(d.ComboCount(kCombo), 3);
  d.SetComboSelection(kCombo, 1);
  EXPECT_EQ(d.GetComboSelection(kCombo), 1);
  EXPECT_EQ(d.GetControlText(kCombo), "Quarterly");
  d.ResetCombo(kCombo);
  EXPECT_EQ(d.ComboCount(kCombo), 0);
  EXPECT_EQ(d.GetComboSelection(kCombo), -1);
  // Captures nothing and gets its limit through the untyped pointer. Returning false ends the
  // list: with a limit of 4 it fills items 0 to 3 and stops at 4.
  auto items = [](int i, void* limit, std::string* out) {
    if (i >= *static_cast<int*>(limit)) return false;
    *out = "item " + std::to_string(i);
    return true;
  };
  int limit = 4;
  EXPECT_EQ(d.FillComboFromCallback(kCombo, items, &limit), 4);
  d.SetComboSelection(kCombo, 3);
  EXPECT_EQ(d.GetControlText(kCombo), "item 3");
}

// A check box's width: its 16 by 12 unit box, its text but the last
// character in the dialog's font, and 4 pixels.
int FittedWidth(HWND dialog, const char* text) {
  // MapDialogRect turns dialog units into pixels in place, and box.right is then the width of the
  // box. With a base unit 8 pixels wide, 16 units become 16 * 8 / 4 = 32.
  RECT box = {0, 0, 16, 12};
  MapDialogRect(dialog, &box);
  HDC dc = GetDC(dialog);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
  SIZE size{};
  // Measures one character less than the text has, so "Sort" is measured as "Sor". The text must
  // not be empty, or the count would be -1.
  GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)) - 1, &size);
  SelectObject(dc, old);
  ReleaseDC(dialog, dc);
  return box.right + size.cx + 4;
}

int WidthOf(HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  return r.right - r.left;
}

TEST(DialogControls, CheckBoxesFitTheirText) {
  PagesDialog d;
  d.OpenModeless();
  HWND check = d.ControlWindow(kSort);
  EXPECT_EQ(WidthOf(check), FittedWidth(d.Window(), "Sort"));
  EXPECT_EQ(WidthOf(d.ControlWindow(kLongCheck)), FittedWidth(d.Window(), "Keep every series in one window"));
  EXPECT_EQ(WidthOf(d.ControlWindow(kRadio + 1)), FittedWidth(d.Window(), "Quarterly"));
  RECT before;
  GetWindowRect(check, &before);
  // The last argument limits the text to its first 12 characters, "Sort by name", and the box is
  // fitted to that shortened text.
  d.SetControlText(kSort, "Sort by name, then by date", 12);
  char text[32] = "";
  GetWindowTextA(check, text, sizeof text);
  EXPECT_STREQ(text, "Sort by name");
  EXPECT_EQ(WidthOf(check), FittedWidth(d.Window(), "Sort by name"));
  RECT after;
  GetWindowRect(check, &after);
  EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
  // Other controls keep their size.
  const int field = WidthOf(d.ControlWindow(kEditField));
  d.SetControlText(kEditField, "a text much wider than the field itself");
  EXPECT_EQ(WidthOf(d.ControlWindow(kEditField)), field);
}

TEST(DialogControls, TextInAndOut) {
  PagesDialog d;
  d.OpenModeless();
  d.SetControlText(kEditField, "ABCDEFGHIJ");
  // Filled with '#' before each read, so that bytes the call did not write can be told from zeros
  // it did.
  char fixed[9];
  std::memset(fixed, '#', sizeof fixed);
  d.GetControlText(kEditField, fixed, 6, false);
  // The limit does not count the closing zero: 6 characters take 7 bytes and the last two stay
  // '#'. A buffer needs one byte more than the limit.
  EXPECT_EQ(std::string(fixed, 9), std::string("ABCDEF\0##", 9));
  std::memset(fixed, '#', sizeof fixed);
  d.GetControlTextDirect(kEditField, fixed, 4);
  EXPECT_EQ(std::string(fixed, 6), std::string("ABCD\0#", 6));
  d.SetControlText(kEditField, "AB");
  std::memset(fixed, '#', sizeof fixed);
  d.GetControlText(kEditField, fixed, 8, false);
  // A text shorter than the limit is padded with zeros up to the closing one, here 2 characters
  // and 7 zeros. The explicit length keeps the zeros in the comparison.
  EXPECT_EQ(std::string(fixed, 9), std::string("AB\0\0\0\0\0\0\0", 9));

  DialogSetItemTextF(&d, kNote, "%d of %s", 3, "pages");
  EXPECT_EQ(d.GetControlText(kNote), "3 of pages");
  d.SetMultilineText(kNote, "one\ntwo");
  EXPECT_EQ(d.GetControlText(kNote), "one\r\ntwo");
}

std::vector<std::string> g_dialog_alerts;
void RecordDialogAlert(const char* text) { g_dialog_alerts.push_back(text ? text : ""); }

TEST(DialogControls, SpinStepsAnIntegerField) {
  PagesDialog d;
  d.OpenModeless();
  auto* const kept = Hooks().show_alert;
  // The hook is shared by the process and put back on the last line, so the checks in between are
  // EXPECTs: a failed ASSERT would return with the recorder still installed.
  Hooks().show_alert = RecordDialogAlert;
  g_dialog_alerts.clear();
  d.ShowFolderPage(kTabs, 2);
  d.SetControlText(kEditField, "");
  // An empty field counts as 1, and a step of 1 makes it 2.
  EXPECT_TRUE(DialogStepIntegerField(&d, kEditField, 1, 1, 10, 1));
  EXPECT_EQ(d.GetControlText(kEditField), "2");
  // 2 + 50 = 52 is over the upper limit and becomes 10.
  DialogStepIntegerField(&d, kEditField, 50, 1, 10, 1);
  EXPECT_EQ(d.GetControlText(kEditField), "10");
  d.SetControlText(kEditField, "1q");
  // A text that is no number raises one alert and stays as typed.
  DialogStepIntegerField(&d, kEditField, 1, 1, 10, 1);
  EXPECT_EQ(d.GetControlText(kEditField), "1q");
  EXPECT_EQ(g_dialog_alerts, std::vector<std::string>{"Ill-Formatted Number"});
  Hooks().show_alert = kept;
}

TEST(DialogModeless, ClosingCallsOnModelessClosed) {
  HWND frame = EApplication::Get()->Frame();
  for (UINT id : {IDCANCEL, IDOK}) {
    PagesDialog d;
    d.OpenModeless();
    HWND window = d.Window();
    ASSERT_NE(window, nullptr);
    // An open modeless dialog becomes the framework's owner window; closing it gives that place
    // back to the frame.
    EXPECT_EQ(Framework().owner, window);
    EXPECT_EQ(GetWindow(window, GW_OWNER), frame);
    // Posted, not sent, so the dialog closes only when the waiting messages are dispatched.
    PostMessageA(window, WM_COMMAND, id, 0);
    DispatchWaitingMessages();
    EXPECT_EQ(d.closed, 1) << id;
    EXPECT_EQ(d.accepted, id == IDOK ? 1 : 0) << id;
    EXPECT_FALSE(IsWindow(window)) << id;
    EXPECT_EQ(d.Window(), nullptr) << id;
    EXPECT_EQ(Framework().owner, frame) << id;
  }
  // The close box cancels.
  PagesDialog d;
  d.OpenModeless();
  SendMessageA(d.Window(), WM_CLOSE, 0, 0);
  EXPECT_EQ(d.closed, 1);
  EXPECT_EQ(d.accepted, 0);
}
// Records what a "DialogList" or "DialogTable" control hands its object.
class InputRecorder : public EDialogControlObject {
 public:
  // Only the Down key counts as handled, so the test can tell handled keys from refused ones.
  bool OnKey(UINT, WPARAM key, bool) override {
    keys.push_back(static_cast<int>(key));
    return key == VK_DOWN;
  }
  bool OnMouse(int kind, WPARAM, int, int) override {
    mice.push_back(kind);
    return true;
  }
  void OnVScroll(int code, int) override { scrolls.push_back(code); }
  void SetBounds(const RECT& inset) override { bounds = inset; }
  std::vector<int> keys, mice, scrolls;
  RECT bounds{};
};

// OK, Cancel, a list (3), a table (4), a label (5) and a spin button (6).
class BoundControlsDialog : public EDialog {
 public:
  BoundControlsDialog() : EDialog(Template(), 6) {}
  // Static because it runs for the base class's constructor argument, before the dialog object
  // exists.
  static std::vector<uint8_t> Template() {
    DialogTemplateBuilder b(SystemFontMetrics());
    b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "OK");
    b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "Cancel");
    b.AddSizedControl(dlg::kItemList, 0, 10, 4);
    b.AddSizedControl(dlg::kTable, dlg::kBeside, 10, 4);
    b.AddControl(dlg::kStatic, 0, 0, "Steps");
    b.AddControl(dlg::kSpin, dlg::kBeside, 0, "");
    b.LayoutButtonRow();
    return b.BuildTemplate("Lists");
  }
  bool OnCommand(int index, UINT message, int code) override {
    commands.push_back({index, message, code});
    return true;
  }
  void OnTimer() override { ++timers; }
  // Notes whether a paint device context is there during OnPaint.
  void OnPaint() override { painted_with_dc = PaintDC() != nullptr; }
  void OnAccept() override { ++accepted; }
  std::vector<Command> commands;
  int timers = 0, accepted = 0;
  bool painted_with_dc = false;
};

TEST(DialogBoundControls, InputGoesToTheBoundObject) {
  BoundControlsDialog d;
  d.OpenModeless();
  HWND list = d.ControlWindow(3), table = d.ControlWindow(4);
  InputRecorder in_list, in_table;
  // Unbound: a click only takes the focus.
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SendMessageA(list, WM_LBUTTONUP, 0, 0);
  EXPECT_TRUE(d.commands.empty());
  // The user data is a plain pointer to the recorder. The recorders are declared after d and end
  // before it; Enter at the end of the test closes the window while they still exist.
  d.SetControlUserData(3, reinterpret_cast<LONG_PTR>(&in_list));
  d.SetControlUserData(4, reinterpret_cast<LONG_PTR>(&in_table));
  EXPECT_EQ(d.GetControlObject(3), &in_list);
  // Asks the dialog manager for all keys, which would otherwise take the arrows and Enter for
  // itself.
  EXPECT_EQ(SendMessageA(list, WM_GETDLGCODE, 0, 0), DLGC_WANTALLKEYS);

  // The list tells the dialog about handled keys, double clicks and releases.
  SendMessageA(list, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageA(list, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(GetCapture(), list);
  SendMessageA(list, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(6, 9));
  SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(6, 9));
  EXPECT_NE(GetCapture(), list);
  SendMessageA(list, WM_MOUSEMOVE, 0, MAKELPARAM(7, 9));  // not captured: ignored
  SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  // The wheel's turn is the signed high word of wParam; the cast keeps -120 to its 16 bits, 65416.
  SendMessageA(list, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), 0);
  EXPECT_EQ(in_list.keys, (std::vector<int>{VK_DOWN, VK_RIGHT}));
  using M = EMouse;
  EXPECT_EQ(in_list.mice, (std::vector<int>{M::kButtonDown, M::kMove, M::kButtonUp, M::kDoubleClick, M::kButtonUp}));
  // A notch scrolls the system's 3 lines.
  EXPECT_EQ(in_list.scrolls,
            (std::vector<int>{SB_LINEUP, SB_LINEUP, SB_LINEUP, SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN}));
  // The four are the Down key, the first release, the double click and the second release. The
  // refused Right key, the press, the move and the wheel bring none.
  EXPECT_EQ(d.commands, (std::vector<Command>(4, Command{3, WM_COMMAND, 0})));

  // The table tells of every handled mouse event but of no key.
  d.commands.clear();
  SendMessageA(table, WM_KEYDOWN, VK_DOWN, 0);
  SendMessageA(table, WM_LBUTTONDOWN, MK_LBUTTON, 0);
  SendMessageA(table, WM_LBUTTONUP, 0, 0);
  // Two commands for press and release; the Down key brings none although the recorder returned
  // true for it.
  EXPECT_EQ(d.commands, (std::vector<Command>(2, Command{4, WM_COMMAND, 0})));

  // A resized control gives its object the client area inset by a pixel.
  SetWindowPos(list, nullptr, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER);
  RECT client;
  GetClientRect(list, &client);
  EXPECT_EQ(in_list.bounds.left, 1);
  EXPECT_EQ(in_list.bounds.bottom, client.bottom - 1);

  // A click on the spin button's upper half: the negated change of position
  // is the step, kept in its user data.
  d.commands.clear();
  HWND spin = d.ControlWindow(6);
  ASSERT_NE(spin, nullptr);
  SendMessageA(spin, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 1));
  SendMessageA(spin, WM_LBUTTONUP, 0, MAKELPARAM(2, 1));
  // An ASSERT, because the next lines read the first command.
  ASSERT_EQ(d.commands.size(), 1u);
  EXPECT_EQ(d.commands[0].index, 6);
  EXPECT_EQ(d.commands[0].message, static_cast<UINT>(WM_NOTIFY));
  // Checks the size of the step, not its direction.
  EXPECT_EQ(std::abs(d.commands[0].code), 1);
  EXPECT_EQ(GetWindowLongPtrA(spin, GWLP_USERDATA), d.commands[0].code);
  SendMessageA(d.Window(), WM_TIMER, 7, 0);
  EXPECT_EQ(d.timers, 1);
  // RDW_UPDATENOW paints before the call returns, so the flag can be checked at once.
  RedrawWindow(d.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(d.painted_with_dc);

  // Enter in the list, unhandled, is OK.
  SendMessageA(list, WM_KEYDOWN, VK_RETURN, 0);
  // The recorder refuses Enter, so the list passes it on to the dialog, which accepts and closes
  // before SendMessageA returns.
  EXPECT_EQ(d.accepted, 1);
  EXPECT_EQ(d.Window(), nullptr);
}
}  // namespace
