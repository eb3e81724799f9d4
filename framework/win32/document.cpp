/*
 * Runs the document windows of an MDI application. DocumentWndProc looks up the document that owns
 * a window and passes the message on, so a document gets input only once it is registered and has
 * its handle. A document's window is attached, laid out and shown on first activation, through
 * ShowOnce. Changes only mark menus as stale; RefreshMenusIfChanged rebuilds them later. The
 * master, which is the application object itself, keeps the documents and the active one, and
 * binds the one toolbar and status line to it.
 */
#include "framework/win32/document.h"

#include <cstdlib>
#include <vector>

#include "core/base/hooks.h"
#include "framework/model/titles.h"
#include "framework/win32/application.h"
#include "framework/win32/cursors.h"
#include "framework/win32/state.h"

namespace {
// Counts EWindow objects, including those whose window could not be created: constructor and
// destructor change it without a test, so it stays balanced.
int g_window_count = 0;
constexpr size_t kShortTitle = 45;
constexpr int kMaxLayoutPasses = 3;

EApplication* App() { return EApplication::Get(); }
HWND MdiClient() { return App() ? App()->MdiClient() : nullptr; }

void RefreshMdiMenu() {
  if (HWND client = MdiClient()) SendMessageA(client, WM_MDIREFRESHMENU, 0, 0);
}

EDocumentMaster* Master() { return App(); }
}  // namespace

// ---- EWindow --------------------------------------------------------------------

EWindow::EWindow() {
  HWND client = MdiClient();
  HWND window = nullptr;
  if (client) {
    MDICREATESTRUCTA mcs{};
    mcs.szClass = "Document";
    mcs.szTitle = "";
    mcs.hOwner = App()->Instance();
    mcs.x = mcs.y = mcs.cx = mcs.cy = CW_USEDEFAULT;
    mcs.style = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_HSCROLL;
    window = reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mcs)));
  }
  // After a failure the object lives on with a null handle, which is why later code tests window_
  // before using it.
  if (!window) {
    if (Hooks().show_alert) Hooks().show_alert("Too many windows");
  } else if (g_window_count == 0) {
    // The first window takes the client area's top left corner with its outer
    // size set to what its client size was.
    RECT r;
    GetClientRect(window, &r);
    MoveWindow(window, 0, 0, r.right - r.left, r.bottom - r.top, FALSE);
  }
  SetWindowHandle(window);
  ++g_window_count;
  RefreshMdiMenu();
}

EWindow::~EWindow() {
  HWND client = MdiClient();
  // The window may already be gone, hence IsWindow. A document has unregistered itself by now, so
  // the messages sent while its window is destroyed find no document and get default handling.
  if (window_ && client && IsWindow(window_)) SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window_), 0);
  window_ = nullptr;
  --g_window_count;
  RefreshMdiMenu();
}

int EWindow::WindowCount() { return g_window_count; }

// ---- EDocument ------------------------------------------------------------------

EDocument::EDocument() : buttons_(std::make_unique<EToolButtonList>()) {
  if (Master()) Master()->Register(this);
}

EDocument::~EDocument() {
  if (App()) App()->DocumentGone(this);
  if (Master()) Master()->Unregister(this);
  // The toolbar would otherwise keep pointing at buttons_, which is destroyed with this object.
  // Another document's buttons stay bound.
  if (TheToolBar()->Bound() == buttons_.get()) TheToolBar()->Unbind();
}

// Binds both scroll axes and the display to the window; the names are qualified because each axis
// has its own BindWindow. kAttached is set before the hook runs, so OnContentAttached can already
// ask for repaints, and kContentAttached only once it has returned.
void EDocument::AttachWindow() {
  HViewScroll::BindWindow(window_);
  VViewScroll::BindWindow(window_);
  SetWindow(window_);
  state_ |= kAttached;
  OnContentAttached();
  state_ |= kContentAttached;
}

bool EDocument::Close() { return Master() ? Master()->CloseDocument(this) : CloseWindow(); }

void EDocument::UpdateApplicationMenus() {
  if (Master()) Master()->UpdateApplicationMenus();
}

bool EDocument::CloseWindow() {
  if (TheToolBar()->Bound() == buttons_.get()) TheToolBar()->Unbind();
  OnClosing();
  // Must stay the last use of the object: callers too must not touch the document after a close
  // that returned true.
  DestroySelf();
  return true;
}

// Returns false if the document stays open. A negative answer cancels, 0 closes without saving,
// and a positive one saves first, where a failed save also cancels. With ask_first false or no
// hook installed it closes at once.
bool EDocument::CloseAsking(bool ask_first) {
  if (ask_first && Hooks().ask_yes_no_cancel) {
    // Captioned with the title: of several windows closing, each box names its own.
    const int answer = Hooks().ask_yes_no_cancel("Save Changes Before Close?", title_.c_str());
    if (answer < 0) return false;
    if (answer > 0 && !Save()) return false;
  }
  // The qualified name runs this class's CloseWindow even where a derived class has its own, so a
  // derived one may call CloseAsking without looping.
  return EDocument::CloseWindow();
}

void EDocument::ShowOnce() {
  if (state_ & kAttached) return;
  AttachWindow();
  // Laid out while still hidden: on a shown window every change of a
  // scroll bar redraws the frame.
  if (layout_pending_) Layout();
  if (window_) ShowWindow(window_, SW_SHOW);
  RefreshMdiMenu();
}

void EDocument::Activate() {
  HWND client = MdiClient();
  // A window not shown yet becomes the active child while hidden (its
  // activation then shows it): the themed frame is drawn once, active,
  // rather than drawn inactive and again active.
  if (client && window_ && !(state_ & kAttached))
    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window_), 0);
  if (Master()) Master()->SetActive(this);
  // Sent only if another child is active in the client, since SetActive may already have brought
  // this window forward.
  if (client && window_ && reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) != window_)
    SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window_), 0);
  ShowOnce();
  if (window_) SetFocus(window_);
}

void EDocument::RepaintIfAttached() {
  if ((state_ & kAttached) && window_) InvalidateRect(window_, nullptr, TRUE);
}

void EDocument::ToggleFlag() {
  toggle_ = !toggle_;
  menus_need_refresh_ = true;
}

void EDocument::SetTitle(const std::string& text, bool abbreviate) {
  // Shortening comes first, so a long path is reduced as a path; FitText then applies the limit to
  // whatever is left.
  title_ = FitText(abbreviate ? ShortenPath(text, kShortTitle) : text, kTitleMax);
  ShowCaption();
}

void EDocument::ShowCaption() {
  if (!window_) return;
  SetWindowTextA(window_, GetTitleWithTag().c_str());
  // The Window menu lists the captions: it is rebuilt with the new one.
  RefreshMdiMenu();
}

void EDocument::SetPathTitle(const std::string& path, bool abbreviate) {
  SetTitle(path, abbreviate);
  if (Master()) Master()->SetMenusChanged(true);
}

void EDocument::SetCaptionTag(const char* tag) {
  tag_ = FitText(tag ? tag : "", kTagMax);
  ShowCaption();
}

std::string EDocument::GetTitleWithTag() const { return TitleWithTag(title_, tag_); }

void EDocument::SetStatusText(const char* text) {
  status_text_ = text;
  // An inactive document only stores its text; ActivateDocument shows it when the document's turn
  // comes.
  if (Master() && Master()->GetActiveDocument() == this) App()->SetStatusText(text);
}

void EDocument::Maximize() {
  if (HWND client = MdiClient(); client && window_)
    SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(window_), 0);
}

void EDocument::Minimize() {
  if (window_) ShowWindow(window_, SW_MINIMIZE);
}

void EDocument::Layout() {
  // A layout that shows or hides a scroll bar changes the client size: lay
  // out again, a few passes at most.
  ++layout_depth_;
  RECT before{}, after{};
  if (window_) GetClientRect(window_, &before);
  {
    // Released also when the layout is left by an error: a bar still held
    // would never be shown again.
    struct Hold {
      EDocument* d;
      explicit Hold(EDocument* doc) : d(doc) {
        d->HViewScroll::HoldScrollBar();
        d->VViewScroll::HoldScrollBar();
      }
      ~Hold() {
        d->HViewScroll::ReleaseScrollBar();
        d->VViewScroll::ReleaseScrollBar();
      }
    } hold(this);
    LayoutToClient();
  }
  // Read after the block has ended, because releasing the hold is what updates the bars and so may
  // change the client size.
  if (window_) GetClientRect(window_, &after);
  if ((after.right != before.right || after.bottom != before.bottom) && layout_depth_ < kMaxLayoutPasses) Layout();
  if (--layout_depth_ == 0) {
    RepaintIfAttached();
    layout_pending_ = false;
    state_ |= kLaidOut;
  }
}

// Returns true if the menus were rebuilt. The application's settings go first and the document's
// UpdateMenus second, so the document has the last word; undo and redo then get their names and
// states.
bool EDocument::RefreshDocumentMenus(bool always) {
  if (!menus_need_refresh_ && !always) return false;
  UpdateApplicationMenus();
  UpdateMenus();
  EApplication* app = App();
  std::string name;
  bool available = GetUndoName(&name);
  app->RenameCommand(cmd::kUndo, EMenu::MakeUndoText(name, available).c_str());
  app->EnableCommand(cmd::kUndo, available);
  // Cleared so that the undo name cannot show up in the redo item if GetRedoName leaves the string
  // alone.
  name.clear();
  available = GetRedoName(&name);
  app->RenameCommand(cmd::kRedo, EMenu::MakeRedoText(name, available).c_str());
  app->EnableCommand(cmd::kRedo, available);
  menus_need_refresh_ = false;
  return true;
}

void ESelectDocument::SelectAll() {
  if (!SelectEntries()) return;
  // Taken before SetAllEntries, so the snapshot sees the selection as it was; EntriesChanged is
  // told last.
  SnapshotEntries();
  SetAllEntries(true);
  EntriesChanged();
  InvalidateMenus();
}

void ESelectDocument::SetAllEntries(bool selected) {
  if (EList* entries = SelectEntries()) entries->SetAll(selected);
}

int32_t ESelectDocument::SnapshotEntries() {
  EList* entries = SelectEntries();
  return entries ? entries->MarkPainted() : 0;
}

// Returns the new state of the row's entry. False can also mean that the row has no entry and
// nothing changed.
bool ESelectDocument::ToggleRowSelection(int32_t row) {
  EList* entries = SelectEntries();
  const int32_t entry = EntryOfRow(row);
  if (!entries || entry < 0 || entry >= entries->GetCount()) return false;
  const bool now = !entries->IsSelected(entry);
  entries->SetRange(entry, entry, now);
  return now;
}

bool ESelectDocument::IsRowSelected(int32_t row) {
  EList* entries = SelectEntries();
  return entries && entries->IsSelected(EntryOfRow(row));
}

void ESelectDocument::SetRowRangeSelection(int32_t first, int32_t last, bool selected) {
  EList* entries = SelectEntries();
  if (!entries) return;
  const int32_t a = EntryOfRow(first), b = EntryOfRow(last);
  // Both ends must map to an entry; if either does not, nothing changes, as the range is not cut
  // to fit.
  if (a >= 0 && b >= 0) entries->SetRange(a, b, selected);
}

void ESelectDocument::UpdateMenus() {
  EApplication* app = App();
  const bool selected = HasSelection();
  // The numbers are those of DoDocumentCommand: cut, copy and delete need a selection, paste asks
  // CanPaste, and find, find next and replace are off unless a derived class turns them on.
  for (int id : {10023, 10024, 10026}) app->EnableCommand(id, selected);
  app->EnableCommand(10027, true);
  app->EnableCommand(10025, CanPaste());
  for (int id : {10031, 10032, 10033}) app->EnableCommand(id, false);
}

// ---- EDocumentMaster ------------------------------------------------------------

EDocument* EDocumentMaster::FindByWindow(HWND window) const {
  // A document whose window could not be created has a null handle too, and would match.
  if (!window) return nullptr;
  for (DocumentNode* d = First(); d; d = d->NextCreated())
    if (static_cast<EDocument*>(d)->Window() == window) return static_cast<EDocument*>(d);
  return nullptr;
}

int EDocumentMaster::NotifyAllDocuments(int code, intptr_t argument) {
  // A notice may close documents (1027 closes the graph windows): each is
  // reached from a copy of the list, and only while it is still open.
  std::vector<DocumentNode*> documents;
  for (DocumentNode* d = First(); d; d = d->NextCreated()) documents.push_back(d);
  // Ends up as the answer of the last document reached, or 0 if there was none; earlier answers
  // are overwritten.
  int result = 0;
  for (DocumentNode* d : documents)
    if (Contains(d)) result = static_cast<EDocument*>(d)->OnNotify(code, argument);
  return result;
}

void EDocumentMaster::MinimizeAll() {
  for (DocumentNode* d = First(); d; d = d->NextCreated()) static_cast<EDocument*>(d)->Minimize();
}

void EDocumentMaster::TileWindows(bool horizontal) {
  if (HWND client = MdiClient())
    SendMessageA(client, WM_MDITILE, horizontal ? MDITILE_HORIZONTAL : MDITILE_VERTICAL, 0);
}

void EDocumentMaster::CascadeWindows() {
  if (HWND client = MdiClient()) SendMessageA(client, WM_MDICASCADE, 0, 0);
}

void EDocumentMaster::DeactivateDocument(DocumentNode* node) {
  static_cast<EDocument*>(node)->OnDeactivate();
  OnActiveRemoved();
}

void EDocumentMaster::OnActiveRemoved() {
  TheToolBar()->Unbind();
  if (App()) App()->SetStatusText(nullptr);
}

// ShowOnce comes first, so that OnActivate meets an attached window. It lays out a new window
// itself; the later test catches documents marked since, as WM_SIZE does. Menus are only marked
// here and rebuilt by RefreshMenusIfChanged.
void EDocumentMaster::ActivateDocument(DocumentNode* node) {
  EDocument* doc = static_cast<EDocument*>(node);
  doc->ShowOnce();
  doc->OnActivate();
  TheToolBar()->BindButtons(&doc->Buttons());
  if (App()) {
    if (HWND bar = App()->ToolbarWindow()) InvalidateRect(bar, nullptr, TRUE);
    App()->SetStatusText(doc->StatusText());
  }
  if (doc->LayoutPending()) doc->Layout();
  doc->InvalidateMenus();
}

void EDocumentMaster::BringToFront(DocumentNode* node) { static_cast<EDocument*>(node)->Activate(); }

bool EDocumentMaster::CloseOne(DocumentNode* node) { return static_cast<EDocument*>(node)->CloseWindow(); }

bool EDocumentMaster::RefreshMenusIfChanged() {
  EDocument* active = GetActiveDocument();
  bool refreshed = false;
  if (MenusChanged()) {
    // Cleared before the work, so a change reported while it runs is kept for the next call.
    SetMenusChanged(false);
    OnDocumentsPresent(First() != nullptr);
    if (active) active->InvalidateMenus();
    refreshed = true;
  }
  // The call stands left of the ||, or an earlier refresh would skip the document's own menus.
  if (active) refreshed = active->RefreshDocumentMenus(MenusRefreshAlways()) || refreshed;
  return refreshed;
}

// Returns true if the number is a document command, even when nothing was done. The first three
// work on the set of documents and need no active one. A number inside the ranges without a case,
// such as 10028, still counts as handled, so it is not offered elsewhere.
bool EDocumentMaster::DoDocumentCommand(int id) {
  EDocument* doc = GetActiveDocument();
  switch (id) {
    case 10046: ActivateNext(); return true;
    case 10047: CloseDocument(nullptr); return true;
    case 10050: MinimizeAll(); return true;
    default: break;
  }
  const bool document_command = (id >= 10005 && id <= 10010) || (id >= 10021 && id <= 10033) ||
                                (id >= 10041 && id <= 10042) || (id >= 10048 && id <= 10049);
  if (!document_command) return false;
  if (!doc) return true;  // nothing active: handled, nothing done
  switch (id) {
    case 10005: doc->Close(); break;
    case 10006: doc->Save(); break;
    case 10007: doc->SaveAs(); break;
    case 10008: doc->Export(); break;
    case 10009: doc->Merge(); break;
    case 10010: doc->Print(); break;
    case 10021: doc->Undo(); break;
    case 10022: doc->Redo(); break;
    case 10023: doc->Cut(); break;
    case 10024: doc->Copy(); break;
    case 10025: doc->Paste(); break;
    case 10026: doc->Delete(); break;
    case 10027: doc->SelectAll(); break;
    case 10030: doc->SpareEditCommand(); break;
    case 10031: doc->Find(); break;
    case 10032: doc->FindNext(); break;
    case 10033: doc->Replace(); break;
    case 10041: doc->Restore(); break;
    case 10042: doc->Maximize(); break;
    case 10048: doc->ToggleFlag(); break;
    case 10049: doc->Minimize(); break;
    default: break;
  }
  return true;
}

// ---- Window procedure -----------------------------------------------------------

namespace {
// Mouse tracking: the last position passed on, the capture's timer.
POINT g_last_mouse{-100, -100};
// The last document window under the cursor: a click into another one only
// activates it.
HWND g_under_cursor = nullptr;
constexpr UINT_PTR kTrackTimer = 1;

// Turns button, move and timer messages into OnMouse calls. A press takes the capture and starts a
// timer that repeats the last position every 100 ms, so a drag held still outside the window can
// keep scrolling. A double-click takes no capture here, so the release after it is dropped unless
// the window already had it.
LRESULT TrackMouse(EDocument* doc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (Framework().busy) return 0;
  int kind = 0;
  switch (msg) {
    case WM_LBUTTONDOWN: kind = EMouse::kButtonDown; break;
    case WM_LBUTTONDBLCLK: kind = EMouse::kDoubleClick; break;
    case WM_LBUTTONUP: kind = EMouse::kButtonUp; break;
    default: kind = EMouse::kMove; break;
  }
  const bool captured = GetCapture() == hwnd;
  if (kind == EMouse::kButtonDown && !captured) {
    SetCapture(hwnd);
    SetFocus(hwnd);
    SetTimer(hwnd, kTrackTimer, 100, nullptr);
  } else if (kind == EMouse::kButtonUp) {
    if (!captured) return 0;
    KillTimer(hwnd, kTrackTimer);
    ReleaseCapture();
  }
  // A timer message carries the timer's id in wparam and no position: 1 stands for the left button
  // held, and the last position is used again, past the distance test.
  if (msg == WM_TIMER) {
    wparam = 1;
  } else {
    // The cast to short keeps the sign: with the mouse captured, 5 pixels left of the window
    // arrives as 65531 and becomes -5.
    const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
    // Drops small jitter: from (50, 50) a move to (52, 49) is ignored, one to (53, 50) passes. The
    // stored position changes only when one passes, so slow movement adds up.
    if (kind == EMouse::kMove && std::abs(x - g_last_mouse.x) <= 2 && std::abs(y - g_last_mouse.y) <= 2) return 0;
    g_last_mouse = {x, y};
  }
  doc->OnMouse(kind, wparam, g_last_mouse.x, g_last_mouse.y);
  return 0;
}

int ScrollPosition(HWND hwnd, int bar, WPARAM wparam) {
  const int code = LOWORD(wparam);
  if (code != SB_THUMBPOSITION && code != SB_THUMBTRACK) return HIWORD(wparam);
  // The 16-bit position of the message would cut long ranges.
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_TRACKPOS;
  GetScrollInfo(hwnd, bar, &si);
  return si.nTrackPos;
}

// A change of activation redraws the frame and caption, not the scroll bars:
// themed bars look the same either way and drawing them is most of the
// frame's cost (about 10 ms of the 12 each time a modal dialog opens or
// closes over the window). The bars' style bits are off only while the
// default procedure paints, so it leaves their pixels as they are.
LRESULT RedrawFrameForActivation(HWND hwnd, WPARAM wparam, LPARAM lparam) {
  const LONG_PTR style = GetWindowLongPtrA(hwnd, GWL_STYLE);
  const LONG_PTR bars = style & (WS_VSCROLL | WS_HSCROLL);
  // Without bars, with lparam -1 (no frame repaint wanted), or on a minimized or hidden window
  // there is nothing to save.
  if (!bars || lparam == -1 || (style & WS_MINIMIZE) || !(style & WS_VISIBLE))
    return DefMDIChildProcA(hwnd, WM_NCACTIVATE, wparam, lparam);
  SetWindowLongPtrA(hwnd, GWL_STYLE, style & ~bars);
  const LRESULT result = DefMDIChildProcA(hwnd, WM_NCACTIVATE, wparam, lparam);
  // Put back at once, since ShowScrollBarSettings reads the same bits to tell whether a bar is
  // shown.
  SetWindowLongPtrA(hwnd, GWL_STYLE, style);
  return result;
}

LRESULT DocumentProc(EDocument* doc, HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    // lparam is the window being activated. When it is another one, the active document is cleared
    // only if it is still this one, so a document made active in the meantime is not lost.
    case WM_MDIACTIVATE:
      if (reinterpret_cast<HWND>(lparam) == hwnd)
        Master()->SetActive(doc);
      else if (Master()->GetActiveDocument() == doc)
        Master()->SetActive(nullptr);
      g_under_cursor = nullptr;
      RefreshMdiMenu();
      return 0;
    case WM_NCACTIVATE:
      return RedrawFrameForActivation(hwnd, wparam, lparam);
    case WM_SETCURSOR:
      g_under_cursor = hwnd;
      break;
    case WM_MOUSEACTIVATE: {
      const int hit = LOWORD(lparam);
      // Activates the window and drops the click. Hits on the caption or border are let through,
      // so a window can be dragged with the first click.
      if (hwnd != g_under_cursor && (hit == HTCLIENT || hit == HTHSCROLL || hit == HTVSCROLL)) return MA_ACTIVATEANDEAT;
      break;
    }
    case WM_NCHITTEST: {
      const LRESULT hit = DefMDIChildProcA(hwnd, msg, wparam, lparam);
      if (hit == HTCLIENT) {
        if (IsBusy())
          SetCursorKind(cursor::kWait);
        else if (!doc->OnSetCursor())
          SetCursorKind(cursor::kArrow);
      }
      return hit;
    }
    case WM_SIZE:
      if (wparam != SIZE_MINIMIZED) {
        // Must come before the mark, because a finished Layout clears the pending flag.
        doc->Layout();
        doc->MarkLayoutPending();  // the next activation lays out again
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      doc->OnFocus(msg == WM_SETFOCUS);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // Needed even if the document is not complete and draws nothing: BeginPaint validates the
      // window, without which WM_PAINT would keep coming.
      HDC dc = BeginPaint(hwnd, &ps);
      BeginFrameworkPaint(dc);
      if (doc->IsComplete()) doc->Paint();
      doc->SetScrolling(false);  // the strip a scroll uncovered is drawn
      EndFrameworkPaint();
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_CLOSE:
      // The message stops here, so the default procedure does not destroy the window; the document
      // decides, and may be gone when Close returns.
      if (!IsBusy()) doc->Close();
      return 0;
    case WM_KEYDOWN:
    case WM_CHAR:
      if (!Framework().busy) doc->OnKey(msg, wparam, msg == WM_KEYDOWN);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
      return TrackMouse(doc, hwnd, msg, wparam, lparam);
    case WM_MOUSEMOVE:
    case WM_TIMER:
      // Moves count only during a drag, while this window holds the capture.
      if (GetCapture() == hwnd) return TrackMouse(doc, hwnd, msg, wparam, lparam);
      return 0;
    case WM_HSCROLL:
      doc->OnHScroll(LOWORD(wparam), ScrollPosition(hwnd, SB_HORZ, wparam));
      return 0;
    case WM_VSCROLL:
      doc->OnVScroll(LOWORD(wparam), ScrollPosition(hwnd, SB_VERT, wparam));
      return 0;
    case WM_MOUSEWHEEL:
      ScrollByWheel(GET_WHEEL_DELTA_WPARAM(wparam), [&](int code) { doc->OnVScroll(code, 0); });
      return 0;
    default:
      break;
  }
  return DefMDIChildProcA(hwnd, msg, wparam, lparam);
}
}  // namespace

LRESULT CALLBACK DocumentWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // Messages sent while the window is being created arrive before the document has its handle, so
  // they find no document and get default handling.
  EDocument* doc = Master() ? Master()->FindByWindow(hwnd) : nullptr;
  if (!doc) return DefMDIChildProcA(hwnd, msg, wparam, lparam);
  return GuardedProc([&] { return DocumentProc(doc, hwnd, msg, wparam, lparam); });
}
