/*
 * Runs the framework's dialogs, modal and modeless, and gives their controls access by a 1-based
 * index. RunModal or OpenModeless creates the window; at WM_INITDIALOG Procedure ties it to the
 * object and looks up the controls, and later messages reach the object through the window's user
 * data. Commands go to OnCommand, OK passes Validate first, and closing goes through Close, which
 * hands the owner back. A modal dialog may run in a loop of its own, whose hidden window
 * DestroyClosedDialogs takes down later. The free functions at the end read, step and fit single
 * fields.
 */
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/base/hooks.h"
#include "framework/model/fields.h"
#include "framework/model/layout.h"
#include "framework/win32/dialog.h"
#include "framework/win32/dialogctl.h"
#include "framework/win32/state.h"

namespace {
// Set just before a window is created, because WM_INITDIALOG comes before the window's user data
// names its object. A dialog opened from OnInit may overwrite it: the outer one has read it by
// then.
EDialog* g_being_created = nullptr;

// Every framework dialog first goes through this: centring and colours.
INT_PTR DialogPreProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_INITDIALOG: {
      RECT r;
      GetWindowRect(hwnd, &r);
      int x, y;
      CentredDialogOrigin(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), r.right - r.left,
                          r.bottom - r.top, &x, &y);
      SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
      // Zero lets EDialogProc go on to the dialog's own initialisation.
      return 0;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Without the brush the system's own colours are kept.
      if (!Framework().button_face_brush) return 0;
      HDC dc = reinterpret_cast<HDC>(wparam);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      POINT p = {0, 0};
      ClientToScreen(reinterpret_cast<HWND>(lparam), &p);
      SetBrushOrgEx(dc, p.x, p.y, nullptr);
      return reinterpret_cast<INT_PTR>(Framework().button_face_brush);
    }
    default:
      return 0;
  }
}

}  // namespace

// Gives the system's common dialogs the same centring, but not the colours. TRUE lets the system
// set the first focus itself.
UINT_PTR CALLBACK CommonDialogHook(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_INITDIALOG) {
    DialogPreProc(hwnd, msg, wparam, lparam);
    return TRUE;
  }
  return 0;
}

namespace {
// Closed modal dialogs whose hidden windows wait to be taken down.
std::vector<HWND> g_closed_dialogs;

// What EndDialog does for a dialog of our own modal loop: the owner enabled
// again before the window hides, so that the activation can go back to it.
void EndModalLoop(HWND hwnd, bool enable_owner) {
  // Read before anything changes: the owner is activated below only if this dialog was the active
  // window, so that closing one in the background takes the activation from nobody.
  const bool was_active = GetActiveWindow() == hwnd;
  HWND owner = GetWindow(hwnd, GW_OWNER);
  if (owner && enable_owner) EnableWindow(owner, TRUE);
  // The focus leaves the child control first, so that it does not stay inside a hidden window.
  if (IsChild(hwnd, GetFocus())) SetFocus(hwnd);
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  if (was_active && owner) SetActiveWindow(owner);
  // RunModalLoop may be waiting in GetMessage; an empty message wakes it, and it then finds the
  // window hidden.
  PostMessageA(hwnd, WM_NULL, 0, 0);
}

// An up-down control's notification of a coming change of position.
struct SpinNotify {
  NMHDR header;
  int position;
  int delta;
};
constexpr UINT kSpinDeltaPosition = 0U - 722U;  // UDN_DELTAPOS

// The alert comes first, so that the field gets the focus after the box has closed. With a null
// message the field is still selected and focused, without a box.
void ReportField(EDialog* dialog, int index, const char* message) {
  if (message && Hooks().show_alert) Hooks().show_alert(message);
  if (HWND control = dialog->ControlWindow(index)) {
    SendMessageA(control, EM_SETSEL, 0, -1);
    SetFocus(control);
  }
}
}  // namespace

INT_PTR CALLBACK EDialogProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // A nonzero answer here is the background brush and is final; the dialog object does not see
  // that message.
  if (const INT_PTR pre = DialogPreProc(hwnd, msg, wparam, lparam)) return pre;
  EDialog* dialog = msg == WM_INITDIALOG ? g_being_created : reinterpret_cast<EDialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
  // Messages sent before WM_INITDIALOG, or after the user data was cleared, have no object. A
  // command is then reported as handled, the rest go to the default handling.
  if (!dialog) return msg == WM_COMMAND ? 1 : 0;
  try {
    return dialog->Procedure(hwnd, msg, wparam, lparam);
  } catch (...) {
    // The unwind goes on after the pump's dispatch; a modal dialog is left now.
    if (dialog->modal_ && dialog->window_) {
      // RunModal returns this, so a dialog left by an exception counts as cancelled.
      dialog->accepted_ = false;
      if (dialog->destroy_when_idle_) {
        EndModalLoop(hwnd, dialog->owner_disabled_);
        dialog->window_ = nullptr;  // the loop ends even if creation shows it
      } else {
        EndDialog(hwnd, IDCANCEL);
      }
    }
    CatchAtProcedureBoundary();
    return 0;
  }
}

// Controls are numbered from 1, so the arrays have one slot more than the count and slot 0 stays
// empty. The owner at construction is kept here, to be put back when the dialog closes or is
// destroyed.
EDialog::EDialog(const char* resource_name, int control_count)
    : resource_name_(resource_name), control_count_(control_count), remembered_owner_(Framework().owner),
      controls_(static_cast<size_t>(control_count) + 1, nullptr),
      objects_(static_cast<size_t>(control_count) + 1, nullptr) {}

EDialog::EDialog(const std::vector<uint8_t>& template_bytes, int control_count)
    : template_bytes_(template_bytes), control_count_(control_count), remembered_owner_(Framework().owner),
      controls_(static_cast<size_t>(control_count) + 1, nullptr),
      objects_(static_cast<size_t>(control_count) + 1, nullptr) {}

EDialog::~EDialog() {
  // Only a modeless dialog can still have its window here. The link is cleared first, because
  // DestroyWindow sends messages that would otherwise reach an object half destroyed.
  if (window_ && !modal_ && IsWindow(window_)) {
    SetWindowLongPtrA(window_, DWLP_USER, 0);
    DestroyWindow(window_);
  }
  Framework().owner = remembered_owner_;
}

// Picks one of three ways: the dialog's own loop, DialogBox for a resource, or DialogBoxIndirect
// for a template in memory. The results of the system calls are ignored; accepted_ carries the
// answer.
bool EDialog::RunModal() {
  modal_ = true;
  g_being_created = this;
  const bool was = SuspendWaitCursor();
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // RunModalLoop gives false only when the window could not be created, and DialogBox is then
  // tried instead.
  if (resource_name_ && destroy_when_idle_ && RunModalLoop(instance)) {
    // Run by the dialog's own loop.
  } else if (resource_name_) {
    DialogBoxParamA(instance, resource_name_, Framework().owner, EDialogProc, 0);
  } else {
    // The template must sit on a 4-byte boundary: a movable block gives that.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, template_bytes_.size());
    if (block) {
      void* p = GlobalLock(block);
      std::memcpy(p, template_bytes_.data(), template_bytes_.size());
      DialogBoxIndirectParamA(instance, static_cast<LPCDLGTEMPLATEA>(p), Framework().owner, EDialogProc, 0);
      GlobalUnlock(block);
      GlobalFree(block);
    }
  }
  g_being_created = nullptr;
  ResumeWaitCursor(was);
  window_ = nullptr;
  return accepted_;
}

void DestroyClosedDialogs() {
  if (g_closed_dialogs.empty()) return;
  std::vector<HWND> closed;
  // The list is emptied before the work starts: destroying a window sends messages, and a dialog
  // closed meanwhile joins the new list without disturbing this loop.
  closed.swap(g_closed_dialogs);
  for (HWND w : closed) {
    // Gone with its owner already, its handle perhaps another window's now:
    // only a hidden dialog left without its object is taken down.
    char cls[8] = "";
    if (IsWindow(w) && !IsWindowVisible(w) && GetClassNameA(w, cls, sizeof cls) && lstrcmpA(cls, "#32770") == 0 &&
        GetWindowLongPtrA(w, DWLP_USER) == 0)
      DestroyWindow(w);
  }
}

// DialogBox's loop, but for the window's end: hidden, it waits for the
// program's next message loop and goes then.
bool EDialog::RunModalLoop(HINSTANCE instance) {
  HWND owner = Framework().owner;
  // WM_INITDIALOG, and with it OnInit, runs inside this call, so window_ is already set on return,
  // or null again if OnInit closed the dialog.
  HWND hwnd = CreateDialogParamA(instance, resource_name_, owner, EDialogProc, 0);
  if (!hwnd) return false;
  // Disabled only when it was enabled, as DialogBox does (a dialog opened
  // from another leaves that one disabled).
  owner_disabled_ = owner && !EnableWindow(owner, FALSE);
  // The initialisation may have closed it already.
  if (window_ == hwnd && !IsWindowVisible(hwnd)) ShowWindow(hwnd, SW_SHOWNORMAL);
  MSG msg;
  // Close ends the loop twice over: it sets window_ to null and hides the window.
  while (window_ == hwnd && IsWindowVisible(hwnd)) {
    if (GetMessageA(&msg, nullptr, 0, 0) <= 0) {
      // WM_QUIT has been taken off the queue, so it is posted again for the loop outside, which
      // must end too.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // Handles the dialog keys such as Tab, Enter and Esc; a message it has processed must not be
    // dispatched again.
    if (!IsDialogMessageA(hwnd, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  if (IsWindow(hwnd)) {
    // Still visible when the loop was left by WM_QUIT, or when creation showed a dialog that
    // OnInit had closed.
    if (IsWindowVisible(hwnd)) EndModalLoop(hwnd, owner_disabled_);
    // The window outlives this object: its procedure no longer reaches it.
    // A control bound to an object (a list, a table, folder tabs) goes with
    // the object.
    SetWindowLongPtrA(hwnd, DWLP_USER, 0);
    if (std::any_of(objects_.begin(), objects_.end(), [](void* o) { return o != nullptr; }))
      DestroyWindow(hwnd);
    else
      g_closed_dialogs.push_back(hwnd);
  }
  // Needed when OnInit closed the dialog: EndModalLoop ran before the owner was disabled above, so
  // nothing else would enable it again.
  if (owner_disabled_) EnableWindow(owner, TRUE);
  owner_disabled_ = false;
  return true;
}

void EDialog::OpenModeless() {
  // Set from the start, so a plain Close of a modeless dialog runs OnAccept; only Cancel or an
  // exception path clears it first.
  accepted_ = true;
  modal_ = false;
  g_being_created = this;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  // The owner is the top window of the ownership chain, not the dialog this one was opened from,
  // so it does not go when that dialog is destroyed.
  HWND frame = GetAncestor(Framework().owner, GA_ROOTOWNER);
  if (resource_name_) {
    CreateDialogParamA(instance, resource_name_, frame, EDialogProc, 0);
  } else {
    // Pads the template with zeros to a multiple of 4: 61 bytes become 64, and 64 stay 64.
    template_bytes_.resize((template_bytes_.size() + 3) & ~size_t{3});
    CreateDialogIndirectParamA(instance, reinterpret_cast<LPCDLGTEMPLATEA>(template_bytes_.data()), frame, EDialogProc, 0);
  }
  g_being_created = nullptr;
}

// OnAccept runs first, while the controls still exist to be read. window_ is cleared before the
// window goes, so messages sent on the way find the dialog closed. OnModelessClosed comes last,
// when the window is gone.
void EDialog::Close() {
  if (accepted_) OnAccept();
  HWND window = window_;
  window_ = nullptr;
  Framework().owner = remembered_owner_;
  if (!window) return;
  if (modal_) {
    if (destroy_when_idle_)
      EndModalLoop(window, owner_disabled_);
    else
      EndDialog(window, IDOK);
  } else {
    SetWindowLongPtrA(window, DWLP_USER, 0);
    DestroyWindow(window);
    OnModelessClosed();
  }
}

void EDialog::Cancel() {
  accepted_ = false;
  Close();
}

void EDialog::AcceptAndClose() {
  accepted_ = true;
  Close();
}

// The range check the other control methods rely on: with 5 controls, 0 and 6 give null, as does a
// control the template lacks, and the callers then do nothing or return an empty value.
HWND EDialog::ControlWindow(int index) const {
  return index >= 1 && index <= control_count_ ? controls_[static_cast<size_t>(index)] : nullptr;
}

void EDialog::ShowControl(int index, bool show) {
  HWND c = ControlWindow(index);
  if (!c) return;
  // Showing also enables and hiding also disables, so an earlier EnableControl does not survive
  // this call.
  EnableWindow(c, show);
  ShowWindow(c, show ? SW_SHOW : SW_HIDE);
  if (show) InvalidateRect(c, nullptr, TRUE);
}

void EDialog::EnableControl(int index, bool enable) {
  if (HWND c = ControlWindow(index)) EnableWindow(c, enable);
}

void EDialog::SetCheck(int index, bool checked) {
  if (HWND c = ControlWindow(index)) SendMessageA(c, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool EDialog::GetCheck(int index) const {
  HWND c = ControlWindow(index);
  // The third, greyed state counts as not checked, so ToggleCheck turns it into checked.
  return c && SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void EDialog::ToggleCheck(int index) { SetCheck(index, !GetCheck(index)); }

void EDialog::SetEditSelection(int index, int start, int end) {
  if (HWND c = ControlWindow(index)) SendMessageA(c, EM_SETSEL, start, end);
}

void EDialog::SetControlText(int index, const std::string& text, int length) {
  HWND c = ControlWindow(index);
  if (!c) return;
  // A length of 0 or less means the whole text.
  const std::string shown = length > 0 ? text.substr(0, static_cast<size_t>(length)) : text;
  HWND outer = setting_text_;
  // An edit field reports its change by WM_COMMAND while WM_SETTEXT is still running; Procedure
  // drops commands from the control named here. The previous value is put back, so nested calls
  // work.
  setting_text_ = c;
  SendMessageA(c, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(shown.c_str()));
  setting_text_ = outer;
  FitCheckBoxToText(window_, c);
}

void EDialog::SetMultilineText(int index, const std::string& text) { SetControlText(index, WithCrLf(text)); }

std::string EDialog::GetControlText(int index, size_t length) const {
  HWND c = ControlWindow(index);
  if (!c) return "";
  // One more than the length, for the zero that GetWindowText writes; the string is then cut to
  // the characters really read.
  std::string buffer(length + 1, '\0');
  const int n = GetWindowTextA(c, buffer.data(), static_cast<int>(length + 1));
  buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return buffer;
}

void EDialog::GetControlText(int index, char* buffer, size_t length, bool direct) const {
  // Unless direct, at least 255 characters are read even for a small buffer, and StoreFieldText
  // gets that longer text: a length of 20 reads 255, but with direct only 20.
  StoreFieldText(GetControlText(index, direct || length >= 256 ? length : 255), buffer, length, direct);
}

void EDialog::SetFocusControl(int index) {
  if (HWND c = ControlWindow(index)) SetFocus(c);
  // Kept even when the control is missing; WM_INITDIALOG's answer depends on it.
  focus_control_ = index;
}

void EDialog::FillComboFromLines(int index, const std::string& text) {
  HWND c = ControlWindow(index);
  if (!c) return;
  for (const std::string& line : ComboLines(text)) SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
}

int EDialog::FillComboFromCallback(int index, ComboItemText item_text, void* argument) {
  HWND c = ControlWindow(index);
  if (!c) return 0;
  std::vector<std::string> items;
  size_t bytes = 0;
  // The callback is asked for items 0, 1, 2 and so on until it returns false. All are collected
  // first, because CB_INITSTORAGE needs their number and total bytes, each with its terminating
  // zero.
  for (std::string item; item_text(static_cast<int>(items.size()), argument, &item); item.clear()) {
    bytes += item.size() + 1;
    items.push_back(std::move(item));
  }
  // A long list (every series of a large workspace) is added in one go: room
  // for it reserved and the box not updated after each item.
  const bool long_list = items.size() > 64;
  if (long_list) {
    SendMessageA(c, WM_SETREDRAW, FALSE, 0);
    SendMessageA(c, CB_INITSTORAGE, items.size(), bytes);
  }
  for (const std::string& item : items) SendMessageA(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  if (long_list) {
    SendMessageA(c, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(c, nullptr, TRUE);
  }
  return static_cast<int>(items.size());
}

void EDialog::SetComboText(int index, const std::string& text) {
  HWND c = ControlWindow(index);
  if (!c) return;
  // The low two bits of the style hold the kind of combo box: 1 simple, 2 drop-down, 3 drop-down
  // list.
  if ((GetWindowLongA(c, GWL_STYLE) & 3) != CBS_DROPDOWNLIST) {
    SetWindowTextA(c, text.c_str());
    return;
  }
  // A list without an edit field shows only its items: the text is chosen
  // as the item that reads the same (none when the list has no such item).
  const LRESULT item =
      text.empty() ? CB_ERR : SendMessageA(c, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageA(c, CB_SETCURSEL, item == CB_ERR ? static_cast<WPARAM>(-1) : static_cast<WPARAM>(item), 0);
}

void EDialog::SetComboSelection(int index, int item) {
  if (HWND c = ControlWindow(index)) SendMessageA(c, CB_SETCURSEL, item, 0);
}

int EDialog::GetComboSelection(int index) const {
  HWND c = ControlWindow(index);
  if (!c) return -1;
  const LRESULT r = SendMessageA(c, CB_GETCURSEL, 0, 0);
  return r == CB_ERR ? -1 : static_cast<int>(r);
}

void EDialog::ResetCombo(int index) {
  if (HWND c = ControlWindow(index)) SendMessageA(c, CB_RESETCONTENT, 0, 0);
}

int EDialog::ComboCount(int index) const {
  HWND c = ControlWindow(index);
  const LRESULT r = c ? SendMessageA(c, CB_GETCOUNT, 0, 0) : 0;
  return r == CB_ERR ? 0 : static_cast<int>(r);
}

// Reads the same user data slot that SetControlUserData writes and that holds a spin button's last
// step, so a control can keep only one of these.
void* EDialog::GetControlObject(int index) const {
  HWND c = ControlWindow(index);
  return c ? reinterpret_cast<void*>(GetWindowLongPtrA(c, GWLP_USERDATA)) : nullptr;
}

void EDialog::SetControlUserData(int index, LONG_PTR value) {
  if (HWND c = ControlWindow(index)) SetWindowLongPtrA(c, GWLP_USERDATA, value);
}

INT_PTR EDialog::Procedure(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_INITDIALOG: {
      // Window, owner and user data are set before OnInit, which may use the controls or open a
      // dialog owned by this one.
      window_ = hwnd;
      Framework().owner = hwnd;
      SetWindowLongPtrA(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
      for (int i = 1; i <= control_count_; ++i) {
        HWND c = GetDlgItem(hwnd, IdFromIndex(i));
        controls_[static_cast<size_t>(i)] = c;
        if (c) FitCheckBoxToText(hwnd, c);
      }
      if (!caption_.empty()) SetWindowTextA(hwnd, caption_.c_str());
      OnInit();
      // False tells the system to leave the focus where SetFocusControl put it; true lets it
      // choose the first control.
      return focus_control_ == 0;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      // The test for zero matters: commands without a control have lparam 0, which would equal
      // setting_text_ while that is null, and they would all be dropped.
      if (lparam != 0 && reinterpret_cast<HWND>(lparam) == setting_text_) return 1;
      if (id == CancelId()) {
        Cancel();
      } else if (id == OkId()) {
        // When Validate fails the dialog simply stays open.
        if (Validate()) AcceptAndClose();
      } else {
        return OnCommand(IndexFromId(id), WM_COMMAND, HIWORD(wparam));
      }
      return 1;
    }
    case WM_NOTIFY: {
      // Spin buttons: the step is minus the change of position, kept in the
      // spin control's user data for the field's handler.
      const auto* n = reinterpret_cast<const SpinNotify*>(lparam);
      if (!n || n->header.code != kSpinDeltaPosition) return 0;
      const int id = static_cast<int>(wparam);
      // A change of -1 is stored and passed on as a step of 1.
      if (HWND spin = GetDlgItem(hwnd, id)) SetWindowLongPtrA(spin, GWLP_USERDATA, -n->delta);
      return OnCommand(IndexFromId(id), WM_NOTIFY, -n->delta);
    }
    case WM_CLOSE:
      Cancel();
      return 1;
    case WM_USER:
      OnUserMessage(wparam, lparam);
      return 0;
    case WM_TIMER:
      OnTimer();
      return 0;
    case WM_PAINT: {
      // The paint ends even when OnPaint unwinds.
      struct Paint {
        // paint_dc_ is valid only while OnPaint runs; it is set to null before EndPaint releases
        // the context.
        HWND hwnd;
        HDC* dc;
        PAINTSTRUCT ps;
        Paint(HWND h, HDC* d) : hwnd(h), dc(d) { *dc = BeginPaint(hwnd, &ps); }
        ~Paint() {
          *dc = nullptr;
          EndPaint(hwnd, &ps);
        }
      } paint(hwnd, &paint_dc_);
      OnPaint();
      return 0;
    }
    default:
      return 0;
  }
}

// The leading :: picks the free function; the bare name would find this method again.
void EDialogControls::ReportField(int index, const char* message) { ::ReportField(dialog_, index, message); }

int DialogGetRealField(EDialog* dialog, int index, double* out, double min, double max, bool required) {
  EDialogControls controls(dialog);
  return ReadRealField(controls, index, out, min, max, required);
}

int DialogGetNameField(EDialog* dialog, int index, std::string* out, bool required) {
  const int r = ParseNameText(dialog->GetControlText(index, 16), out);
  // Result 1 is accepted only for a field that is not required; other nonzero results are
  // reported, and the caller gets -1.
  if (r == 0 || (r == 1 && !required)) return r;
  ReportField(dialog, index, NameFieldMessage(r, required));
  return -1;
}

// A text that cannot be stepped is reported and left as it stands. A new value goes in by
// SetControlText, so the field's own change message does not reach OnCommand. True in both cases.
bool DialogStepIntegerField(EDialog* dialog, int index, long delta, long min, long max, long fallback) {
  std::string stepped;
  const int r = StepIntegerFieldText(dialog->GetControlText(index, 60), delta, min, max, fallback, &stepped);
  if (r < 0) {
    ReportField(dialog, index, RealFieldMessage(r, false));
  } else {
    dialog->SetControlText(index, stepped);
  }
  return true;
}

void DialogSetItemTextF(EDialog* dialog, int index, const char* format, ...) {
  char text[104];
  va_list args;
  va_start(args, format);
  // Longer text is cut to 103 characters and its zero.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  dialog->SetControlText(index, text);
}

// With first 10, count 3 and selected 1, control 11 is checked and 10 and 12 are cleared; a
// selected outside the range, such as -1, clears the whole group.
void DialogSetRadioGroup(EDialog* dialog, int first, int count, int selected) {
  for (int i = 0; i < count; ++i) dialog->SetCheck(first + i, i == selected);
}

void FitCheckBoxToText(HWND dialog, HWND control) {
  char cls[16] = "";
  GetClassNameA(control, cls, sizeof cls);
  const LONG kind = GetWindowLongA(control, GWL_STYLE) & 0xF;
  // The low four bits give the button's type. Other types, the automatic check boxes and radio
  // buttons among them, keep the template's width.
  if (lstrcmpiA(cls, "Button") != 0 || (kind != BS_CHECKBOX && kind != BS_RADIOBUTTON)) return;
  // Dialog units, turned into pixels by the dialog's font; only the width is used, as room for the
  // box beside the text.
  RECT box = {0, 0, 16, 12};
  MapDialogRect(dialog, &box);
  char text[256];
  const int n = GetWindowTextA(control, text, sizeof text);
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)));
  SIZE size{};
  if (n > 1) GetTextExtentPoint32A(dc, text, n - 1, &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  RECT r;
  GetWindowRect(control, &r);
  // With 32 pixels for the box and 50 measured for the text, the control becomes 32 + 50 + 4 = 86
  // wide; its place and height stay.
  SetWindowPos(control, nullptr, 0, 0, box.right + size.cx + 4, r.bottom - r.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

DialogFontMetrics SystemFontMetrics() {
  DialogFontMetrics m;
  // A template without a font of its own maps its units by these.
  m.average_char_pixels = LOWORD(GetDialogBaseUnits());
  if (m.average_char_pixels <= 0) m.average_char_pixels = 8;
  // Captures nothing, so it can be called after this function has returned; each call borrows the
  // screen's context and gives it back with its old font.
  m.text_pixels = [](const std::string& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return static_cast<int>(size.cx);
  };
  return m;
}
