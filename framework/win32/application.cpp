/*
 * Runs the program's main MDI window, from registering the window classes to the message loop.
 * Messages reach FrameWndProc, which passes them to the application object in g_application;
 * FrameProc answers them, and menu commands go on through DoCommand to DoDocumentCommand. While an
 * instruction runs, a close is only noted in close_waiting, and CloseIfWaiting posts it again. A
 * drag between documents keeps its state in drop_target_ and drop_point_ from one tracking call to
 * the drop. Settings and the recent files list travel as name=value lines to and from the
 * registry.
 */
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/base/hooks.h"
#include "core/base/paths.h"
#include "core/program/toplevel.h"
#include "framework/model/layout.h"
#include "framework/win32/application.h"
#include "framework/win32/cursors.h"
#include "framework/win32/dialog.h"
#include "framework/win32/dialogctl.h"
#include "framework/win32/filedialogs.h"
#include "framework/win32/printer.h"
#include "framework/win32/progress.h"
#include "framework/win32/state.h"
#include "framework/win32/toolbar.h"
#include "framework/win32/winpaths.h"

namespace {
EApplication* g_application = nullptr;

const char kFrameClass[] = "StdApplic";

HFONT ArialFont(HDC dc) {
  // A negative height asks for the character height without internal leading: at 96 pixels per
  // inch 12 * 96 / 72 gives -16.
  const int height = -MulDiv(12, GetDeviceCaps(dc, LOGPIXELSY), 72);
  return CreateFontA(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
}

// The window's own text in Arial 12 point, over what is there.
void DrawWindowText(HWND hwnd, HDC dc, RECT area, UINT format) {
  char text[256];
  const int n = GetWindowTextA(hwnd, text, sizeof text);
  HFONT font = ArialFont(dc);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text, n, &area, format | DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
  // The old font goes back in first, since a font must not be deleted while it is selected in a
  // device context.
  SelectObject(dc, old);
  DeleteObject(font);
}

// Answers WM_PAINT with draw(dc, client rectangle).
template <class Draw>
LRESULT PaintClient(HWND hwnd, Draw draw) {
  // BeginPaint also clears the update region; without it Windows would keep sending WM_PAINT.
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  draw(dc, r);
  EndPaint(hwnd, &ps);
  return 0;
}

LRESULT CALLBACK StatusWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_PAINT)
    return PaintClient(hwnd, [hwnd](HDC dc, const RECT& r) {
      DrawBarLines(dc, r);
      SetTextColor(dc, GetSysColor(COLOR_MENUTEXT));
      DrawWindowText(hwnd, dc, {8, 0, r.right, Framework().button_height + 4}, DT_VCENTER);
    });
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

// The tooltip popup keeps a copy of its text (the caller's may not outlive it).
LRESULT CALLBACK BubbleWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg == WM_PAINT)
    return PaintClient(hwnd, [hwnd](HDC dc, const RECT& r) { DrawWindowText(hwnd, dc, {2, 2, r.right, r.bottom}, DT_TOP); });
  // Takes new text in lparam, null as empty, and shows the popup at once. The text is measured in
  // the font it is painted with, and the 4 added pixels leave a margin of 2 on each side of it.
  if (msg == WM_USER) {
    ShowWindow(hwnd, SW_HIDE);
    const char* text = reinterpret_cast<const char*>(lparam);
    SetWindowTextA(hwnd, text ? text : "");
    HDC dc = GetDC(hwnd);
    HFONT font = ArialFont(dc);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32A(dc, text ? text : "", text ? static_cast<int>(strlen(text)) : 0, &size);
    SelectObject(dc, old);
    DeleteObject(font);
    ReleaseDC(hwnd, dc);
    POINT p;
    GetCursorPos(&p);
    // Placed 15 pixels below the pointer and without activation, so that the keyboard focus stays
    // where it is.
    SetWindowPos(hwnd, HWND_TOP, p.x, p.y + 15, size.cx + 4, size.cy + 4, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    UpdateWindow(hwnd);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wparam, lparam);
}

void ShowAlertBox(const char* text) {
  MessageBoxA(Framework().owner, text, "Alert", MB_OK);
}
int AskYesNoBox(const char* question, bool yes_is_default) {
  return MessageBoxA(Framework().owner, question, "", MB_YESNO | (yes_is_default ? MB_DEFBUTTON1 : MB_DEFBUTTON2)) == IDYES;
}
int AskOkCancelBox(const char* text) { return MessageBoxA(Framework().owner, text, "", MB_OKCANCEL) == IDOK; }
int AskYesNoCancelBox(const char* text, const char* caption) {
  const int r = MessageBoxA(Framework().owner, text, caption ? caption : "", MB_YESNOCANCEL);
  // Cancel and a box that could not be shown both give -1.
  return r == IDYES ? 1 : r == IDNO ? 0 : -1;
}

int CALLBACK BrowseFolderCallback(HWND hwnd, UINT msg, LPARAM lparam, LPARAM data) {
  if (msg == BFFM_INITIALIZED) {
    // data is the start path that DirectoryBrowseDialog put in lParam; TRUE tells the dialog that
    // it is a string and not an item list.
    SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, data);
  } else if (msg == BFFM_SELCHANGED) {
    char path[MAX_PATH];
    if (SHGetPathFromIDListA(reinterpret_cast<LPITEMIDLIST>(lparam), path))
      SendMessageA(hwnd, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
  }
  return 0;
}
}  // namespace

LRESULT CALLBACK FrameWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  EApplication* app = g_application;
  if (!app) return DefFrameProcA(hwnd, nullptr, msg, wparam, lparam);
  return GuardedProc([&] { return app->FrameProc(hwnd, msg, wparam, lparam); });
}

EApplication::EApplication(HINSTANCE instance, int show_command, const char* title, const char* settings_name)
    : instance_(instance), show_command_(show_command), settings_name_(settings_name), title_(title ? title : "") {
  // Set before the frame is made: its WM_CREATE arrives inside CreateWindowExA and needs the
  // object to build the child windows.
  g_application = this;
  EDragDrop::SetDropCoordinator(this);
  SetProgramDirectory(ModuleDirectory());
  RegisterWindowClasses();
  LoadFrameworkCursors(instance_);
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // The sizes must stand before the frame is shown, since the WM_SIZE that follows lays the bars
  // out by button_height.
  ToolbarButtonSize(sw, sh, &Framework().button_width, &Framework().button_height);
  CreateFrameWindow(title);
}

EApplication::~EApplication() {
  // Destroying the window runs WM_DESTROY through FrameProc, so g_application must still point
  // here.
  if (frame_ && IsWindow(frame_)) DestroyWindow(frame_);
  if (g_application == this) g_application = nullptr;
  if (EDragDrop::Coordinator() == this) EDragDrop::SetDropCoordinator(nullptr);
}

EApplication* EApplication::Get() { return g_application; }

void EApplication::RegisterWindowClasses() {
  struct ClassRow {
    const char* name;
    WNDPROC proc;
    UINT style;
    int background;
    int extra;
    const char* menu;
  };
  const ClassRow rows[] = {
      {kFrameClass, FrameWndProc, 0, COLOR_WINDOW, 0, "ApplicationMenu"},
      {"Document", DocumentWndProc, CS_OWNDC | CS_DBLCLKS, COLOR_WINDOW, 0, nullptr},
      {"Toolbar", ToolbarWndProc, 0, COLOR_MENUBAR, sizeof(LONG_PTR), nullptr},
      {"Bubble", BubbleWndProc, 0, COLOR_INFOBK, 4, nullptr},
      {"Status", StatusWndProc, 0, COLOR_MENUBAR, 4, nullptr},
  };
  HICON icon = LoadIconA(instance_, "StdApplic");
  if (!icon) icon = LoadIcon(nullptr, IDI_APPLICATION);
  for (const ClassRow& row : rows) {
    WNDCLASSA wc{};
    wc.style = row.style;
    wc.lpfnWndProc = row.proc;
    wc.cbWndExtra = row.extra;
    wc.hInstance = instance_;
    wc.hIcon = icon;
    // A document window has no class cursor, so that Windows does not put the arrow back at each
    // mouse move over it.
    wc.hCursor = row.proc == DocumentWndProc ? nullptr : LoadCursor(nullptr, IDC_ARROW);
    // Windows reads a small brush value as a system colour index plus one, so that index 0 is not
    // taken for no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(row.background + 1));
    wc.lpszMenuName = row.menu;
    wc.lpszClassName = row.name;
    RegisterClassA(&wc);
  }
  RegisterDialogControlClasses(instance_);
}

void EApplication::CreateFrameWindow(const char* title) {
  // FrameProc has already set frame_ and created the children when this returns, as WM_CREATE is
  // handled during the call.
  frame_ = CreateWindowExA(0, kFrameClass, title, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance_, nullptr);
  if (!frame_) {
    MessageBoxA(nullptr, "Create Window Failed", "Alert", MB_OK);
    return;
  }
  Framework().owner = frame_;
  accelerators_ = LoadAcceleratorsA(instance_, "ApplAccTable");
  const bool minimised =
      show_command_ == SW_SHOWMINIMIZED || show_command_ == SW_MINIMIZE || show_command_ == SW_SHOWMINNOACTIVE;
  ShowWindow(frame_, minimised ? show_command_ : SW_SHOWMAXIMIZED);
  UpdateWindow(frame_);
  DragAcceptFiles(frame_, TRUE);
}

namespace {
// The menu that lists the open windows: the one holding Cascade, wherever
// the program's menu bar puts it.
HMENU WindowMenuOf(HMENU bar) {
  // GetMenuState answers -1 when the command is neither in the submenu nor below it.
  for (int i = 0, n = bar ? GetMenuItemCount(bar) : 0; i < n; ++i)
    if (HMENU sub = GetSubMenu(bar, i); sub && GetMenuState(sub, cmd::kCascade, MF_BYCOMMAND) != static_cast<UINT>(-1))
      return sub;
  return nullptr;
}
}  // namespace

void EApplication::CreateFrameChildren(HWND frame) {
  CLIENTCREATESTRUCT ccs{};
  // Windows lists the open document windows at the end of this menu, with command ids counted from
  // idFirstChild.
  ccs.hWindowMenu = WindowMenuOf(GetMenu(frame));
  ccs.idFirstChild = cmd::kFirstMdiChild;
  // The client, toolbar and status bar start with no size; LayoutFrame places and shows them at a
  // WM_SIZE. The bubble stays hidden until its first WM_USER.
  mdi_client_ = CreateWindowExA(0, "MDICLIENT", nullptr,
                                WS_CHILD | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | MDIS_ALLCHILDSTYLES, 0, 0, 0, 0,
                                frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(cmd::kMdiClientId)), instance_, &ccs);
  bubble_ = CreateWindowExA(0, "Bubble", nullptr, WS_POPUP, 0, 0, 0, 0, frame, nullptr, instance_, nullptr);
  toolbar_ = CreateWindowExA(0, "Toolbar", nullptr, WS_CHILD | WS_BORDER, 0, 0, 0, 0, frame, nullptr, instance_, nullptr);
  status_ = CreateWindowExA(0, "Status", nullptr, WS_CHILD, 0, 0, 0, 0, frame, nullptr, instance_, nullptr);
}

void EApplication::RefreshButtonFace() {
  FrameworkState& s = Framework();
  if (s.button_face_brush) DeleteObject(s.button_face_brush);
  s.button_face = GetSysColor(COLOR_BTNFACE);
  s.button_face_brush = CreateSolidBrush(s.button_face);
}

void EApplication::LayoutFrame() {
  RECT r;
  GetClientRect(frame_, &r);
  // The leading :: picks the free function of the layout model, which the method of the same name
  // would hide.
  const FrameLayout f = ::LayoutFrame(r.right - r.left, r.bottom - r.top, Framework().button_height);
  MoveWindow(toolbar_, f.toolbar.x, f.toolbar.y, f.toolbar.width, f.toolbar.height, TRUE);
  MoveWindow(status_, f.status.x, f.status.y, f.status.width, f.status.height, TRUE);
  MoveWindow(mdi_client_, f.client.x, f.client.y, f.client.width, f.client.height, TRUE);
  ShowWindow(toolbar_, SW_SHOW);
  ShowWindow(status_, SW_SHOW);
  ShowWindow(mdi_client_, SW_SHOW);
}

// A case that returns has dealt with the message; one that breaks lets DefFrameProcA do its part
// as well, which an MDI frame needs for child activation and menus.
LRESULT EApplication::FrameProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_CREATE:
      frame_ = hwnd;
      RefreshButtonFace();
      CreateFrameChildren(hwnd);
      return 0;
    case WM_SYSCOLORCHANGE:
      RefreshButtonFace();
      break;
    case WM_USER:
      // A toolbar button's command.
      DoToolbarButton(static_cast<int>(wparam));
      AfterCommand();
      return 0;
    case WM_COMMAND:
      // A command that is refused while busy, or that DoCommand does not know, goes on to
      // DefFrameProcA, which activates a document window when the id is one of the window list's.
      if (!IsBusy() && DoCommand(LOWORD(wparam))) {
        AfterCommand();
        return 0;
      }
      break;
    case WM_DROPFILES:
      DropFiles(reinterpret_cast<HDROP>(wparam));
      return 0;
    case WM_QUERYENDSESSION:
      // While an instruction runs the session end waits for it.
      if (Framework().busy) return FALSE;
      return CloseDocument(nullptr) ? TRUE : FALSE;
    case WM_CLOSE:
      // Destroying the frame under a running instruction would pull its
      // windows away: the close waits for the instruction's end.
      if (Framework().busy) {
        Framework().close_waiting = true;
        return 0;
      }
      if (!CloseDocument(nullptr)) return 0;  // a document refused
      // The default handling now destroys the frame, which brings WM_DESTROY and ends the message
      // loop.
      break;
    case WM_INITMENU:
      RefreshMenusIfChanged();
      break;
    case WM_DESTROY: {
      // MDI children go before the client that holds them.
      if (mdi_client_) {
        while (HWND child = GetWindow(mdi_client_, GW_CHILD)) {
          if (GetWindow(child, GW_OWNER)) break;  // icon titles
          SendMessageA(mdi_client_, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
        }
      }
      if (Framework().button_face_brush) DeleteObject(Framework().button_face_brush);
      Framework().button_face_brush = nullptr;
      // Tells the destructor, Quit and CloseIfWaiting that there is no frame left.
      frame_ = nullptr;
      PostQuitMessage(0);
      return 0;
    }
    case WM_SIZE:
      // Only the first size is passed to the default handling, which stretches the MDI client over
      // the frame's whole client area; LayoutFrame then gives it its own place.
      if (first_size_) {
        first_size_ = false;
        DefFrameProcA(hwnd, mdi_client_, msg, wparam, lparam);
      }
      if (mdi_client_) LayoutFrame();
      return 0;
    default:
      break;
  }
  return DefFrameProcA(hwnd, mdi_client_, msg, wparam, lparam);
}

void EApplication::StartUp() {
  InstallUiCallbacks();
  OnDocumentsPresent(false);
  InstallWindowPump();
}

void EApplication::InstallUiCallbacks() {
  HookTable& h = Hooks();
  h.show_alert = ShowAlertBox;
  h.ask_yes_no = AskYesNoBox;
  h.ask_ok_cancel = AskOkCancelBox;
  h.ask_yes_no_cancel = AskYesNoCancelBox;
  h.prompt_unit_file = PromptForFileName;
  SetFileDialogFolder(&settings_.path);
  InstallProgressBoxHooks();
}

void EApplication::DropFiles(HDROP drop) {
  // No further drop is taken while these files open; the last line of the method turns dropping on
  // again.
  DragAcceptFiles(frame_, FALSE);
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  std::vector<std::string> paths;
  for (UINT i = 0; i < count; ++i) {
    // A null buffer gives the length without the terminator: for a 5-character name n is 5, the
    // buffer 6, and resize cuts the terminator off again.
    const UINT n = DragQueryFileA(drop, i, nullptr, 0);
    std::string name(n + 1, '\0');
    DragQueryFileA(drop, i, name.data(), n + 1);
    name.resize(n);
    paths.push_back(UnixPathOf(name));
  }
  DragFinish(drop);
  OpenDroppedFiles(paths);
  DragAcceptFiles(frame_, TRUE);
}

bool EApplication::ParseCommandLine(const char* text) {
  args_.Parse(text ? text : "", CommandLineOptions());
  return true;
}

void EApplication::ReportUnknownOptions() {
  for (const std::string& word : CommandLineUnknownOptions(args_.All())) {
    const std::string text = "Unrecognizable Option " + word + "\n";
    if (Hooks().show_alert) Hooks().show_alert(text.c_str());
  }
}

bool EApplication::RunMessageLoop() {
  MSG msg;
  // Closed dialogs go when the program waits: not before the work their OK
  // started (that leaves the loop).
  DestroyClosedDialogs();
  // Above 0 stops the loop both at WM_QUIT, which gives 0, and at an error, which gives -1.
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // A keystroke taken as an MDI or program accelerator has already been turned into a command
    // and must not be dispatched as well.
    if (!(mdi_client_ && TranslateMDISysAccel(mdi_client_, &msg)) &&
        !(accelerators_ && frame_ && TranslateAcceleratorA(frame_, accelerators_, &msg))) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // True is an exit asked for by ShouldLeaveLoop, false the end of messages.
    if (ShouldLeaveLoop()) return true;
    DestroyClosedDialogs();
  }
  return false;
}

void EApplication::Quit() {
  QuitFlag = 1;
  // Sent and not posted, so the frame has dealt with it on return: closed, refused by a document,
  // or put off while busy.
  if (frame_) SendMessageA(frame_, WM_CLOSE, 0, 0);
}

void EApplication::CloseIfWaiting() {
  if (!Framework().close_waiting) return;
  // Cleared first so that one waiting close is posted once; posting lets the caller finish before
  // the frame goes.
  Framework().close_waiting = false;
  if (frame_) PostMessageA(frame_, WM_CLOSE, 0, 0);
}

bool EApplication::DoCommand(int id) {
  switch (id) {
    case cmd::kAbout:
      ShowAbout();
      return true;
    case cmd::kDirectory: {
      std::string path = settings_.path;
      if (DirectoryBrowseDialog(&path)) settings_.path = path;
      return true;
    }
    case cmd::kExit:
      // Quit sets QuitFlag before anything is asked, so the documents are asked first here; the
      // WM_CLOSE it sends calls CloseDocument once more.
      if (CloseDocument(nullptr)) Quit();
      return true;
    case cmd::kPageSetup:
      if (ApplPrinter* printer = ApplicationPrinter()) printer->Open(1);
      return true;
    case cmd::kTileHorizontal:
    case cmd::kTileVertical:
      TileWindows(id == cmd::kTileHorizontal);
      return true;
    case cmd::kCascade:
      CascadeWindows();
      return true;
    default:
      break;
  }
  if (id >= cmd::kFirstRecent && id <= cmd::kLastRecent) {
    // The id counts as handled even when the list has no such entry or the file does not open.
    OpenRecentEntry(static_cast<size_t>(id - cmd::kFirstRecent));
    return true;
  }
  return DoDocumentCommand(id);
}

bool EApplication::OpenRecentEntry(size_t index) {
  RecentFile entry;
  if (!recent_.Get(index, &entry)) return false;
  return OpenRecentFile(entry.path, entry.kind);
}

void EApplication::SetStatusText(const char* text) {
  status_text_ = text ? text : "";
  if (status_) {
    SetWindowTextA(status_, status_text_.c_str());
    InvalidateRect(status_, nullptr, TRUE);
  }
}

void EApplication::AddRecentFile(const std::string& path, int kind) {
  recent_.Add(path, kind);
  BuildRecentFilesMenu();
}

void EApplication::BuildRecentFilesMenu() {
  HMENU menu = frame_ ? GetMenu(frame_) : nullptr;
  if (!menu) return;
  // The popup is made once and hung on the kRecentFiles item; later calls only refresh its
  // entries.
  if (!recent_menu_) {
    recent_menu_ = CreatePopupMenu();
    MENUITEMINFOA mii{};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_SUBMENU;
    mii.hSubMenu = recent_menu_;
    SetMenuItemInfoA(menu, cmd::kRecentFiles, FALSE, &mii);
  }
  const std::vector<RecentFile>& entries = recent_.Entries();
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string label = "&" + std::to_string(i + 1) + " " + entries[i].path;
    const UINT id = static_cast<UINT>(cmd::kFirstRecent + i);
    // An id that is not in the popup yet is appended, one that is gets its label replaced, so
    // entries keep their order.
    if (GetMenuState(recent_menu_, id, MF_BYCOMMAND) == static_cast<UINT>(-1))
      AppendMenuA(recent_menu_, MF_STRING, id, label.c_str());
    else
      ModifyMenuA(recent_menu_, id, MF_BYCOMMAND | MF_STRING, id, label.c_str());
  }
  DrawMenuBar(frame_);
}

bool EApplication::DirectoryBrowseDialog(std::string* path) {
  std::string start = DosPathOf(path->empty() ? "/" : *path);
  if (!start.empty() && start.back() != '\\' && start.back() != ':') start += '\\';
  char display[MAX_PATH];
  BROWSEINFOA bi{};
  bi.pszDisplayName = display;
  bi.lpszTitle = "";
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
  bi.lpfn = BrowseFolderCallback;
  bi.lParam = reinterpret_cast<LPARAM>(start.c_str());
  const bool was = SuspendWaitCursor();
  LPITEMIDLIST chosen = SHBrowseForFolderA(&bi);
  ResumeWaitCursor(was);
  if (!chosen) return false;
  char folder[MAX_PATH];
  const bool ok = SHGetPathFromIDListA(chosen, folder);
  // The shell allocated the list and the caller has to free it, whether or not a path came of it.
  CoTaskMemFree(chosen);
  if (ok) *path = UnixPathOf(folder);
  return ok;
}

// ---- Clipboard ---------------------------------------------------------------

UINT EApplication::ClipboardFormatOfKind(int kind) {
  switch (kind) {
    case clipkind::kText: return CF_TEXT;
    case clipkind::kDif: return CF_DIF;
    case clipkind::kWk1:
      // Registered on first use; Windows gives every program that registers this name the same
      // number.
      if (!wk1_format_) wk1_format_ = RegisterClipboardFormatA("Wk1");
      return wk1_format_;
    default: return 0;
  }
}

bool EApplication::OpenClipboardForApplication(bool empty) {
  if (!OpenClipboard(frame_)) {
    if (Hooks().show_alert) Hooks().show_alert("ClipBoard is opened by the other application!");
    return false;
  }
  if (empty) EmptyClipboard();
  return true;
}

bool EApplication::CloseApplicationClipboard() { return CloseClipboard() != 0; }

namespace {
// Needs the clipboard open already, as OpenClipboardForApplication leaves it.
bool PutBytes(UINT format, const std::string& bytes, bool terminate) {
  if (!format) return false;
  // At least one byte is asked for, since a movable block of size 0 has no memory to lock: 3 bytes
  // of text take 4, 3 bytes of data 3, empty data 1.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size() + (terminate ? 1 : 0) + (bytes.empty() ? 1 : 0));
  if (!block) return false;
  char* p = static_cast<char*>(GlobalLock(block));
  if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
  if (terminate || bytes.empty()) p[bytes.size()] = '\0';
  GlobalUnlock(block);
  // On success the system owns the block and it must not be freed; on failure it is still ours.
  if (SetClipboardData(format, block)) return true;
  GlobalFree(block);
  return false;
}
}  // namespace

bool EApplication::PutTextOnClipboard(const std::string& bytes) { return PutBytes(CF_TEXT, bytes, true); }

bool EApplication::PutDataOnClipboard(int kind, const std::string& bytes) {
  return PutBytes(ClipboardFormatOfKind(kind), bytes, false);
}

bool EApplication::IsClipboardKindAvailable(int kind) {
  const UINT format = ClipboardFormatOfKind(kind);
  return format && IsClipboardFormatAvailable(format);
}

// ---- Drop coordination ----------------------------------------------------------

bool EApplication::TrackDropTarget(int kind, EDragDrop* source) {
  POINT screen;
  GetCursorPos(&screen);
  EDocument* under = nullptr;
  // The pointer may be over a control inside a document, so the search climbs the parents until a
  // document is found.
  for (HWND w = WindowFromPoint(screen); w && !under; w = GetParent(w)) under = FindByWindow(w);
  POINT p = screen;
  if (under) ScreenToClient(under->Window(), &p);
  // Feedback left in a document the pointer has moved out of is removed before anything is shown
  // in the new one.
  if (drop_target_ && drop_target_ != under) {
    drop_target_->ShowDropFeedback(nullptr, nullptr);
    drop_target_ = nullptr;
  }
  EDocument* from = dynamic_cast<EDocument*>(source);
  const bool accepts = under && under->AcceptsDrag(kind, from);
  if (accepts && under->CanDropAt(kind, from, p.x, p.y)) {
    // The previous point goes along only if this document already showed feedback there.
    under->ShowDropFeedback(&p, drop_target_ ? &drop_point_ : nullptr);
    SetCursorKind(cursor::kDropFiles);
    drop_target_ = under;
    drop_point_ = p;
    return true;
  }
  SetCursorKind(cursor::kNoDrop);
  // True here means that the document takes this kind of item, though not at this point.
  return accepts;
}

bool EApplication::BeginDropOnTarget(int kind) { return drop_target_ && drop_target_->BeginDrop(kind); }

void EApplication::DropItemOnTarget(int kind, intptr_t item) {
  // Uses the last point that accepted the drag, not the pointer's position now.
  if (drop_target_) drop_target_->DropItem(kind, drop_point_.x, drop_point_.y, item);
}

void EApplication::EndDropOnTarget(int kind, int flags) {
  if (!drop_target_) return;
  drop_target_->ShowDropFeedback(nullptr, nullptr);
  drop_target_->EndDrop(kind, flags);
  drop_target_ = nullptr;
  AfterCommand();
}

void EApplication::ForgetDropTarget() {
  if (drop_target_) drop_target_->ShowDropFeedback(nullptr, nullptr);
  drop_target_ = nullptr;
}

// The :: reaches the free function; without it the method would call itself.
void EApplication::SetCursorKind(int kind) { ::SetCursorKind(kind); }
void EApplication::BeginWait() { BeginWaitCursor(); }
void EApplication::EndWait() { EndWaitCursor(); }

// ---- Registry ----------------------------------------------------------------

namespace {
// Creates each key that does not exist yet. The parent keys are closed here and the caller closes
// the returned one, which is null when a step failed.
HKEY OpenSettingsKey(const std::string& name) {
  HKEY software = nullptr, maker = nullptr, program = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                      &software, nullptr) != ERROR_SUCCESS)
    return nullptr;
  if (RegCreateKeyExA(software, "Oskane", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &maker,
                      nullptr) == ERROR_SUCCESS) {
    RegCreateKeyExA(maker, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &program,
                    nullptr);
    RegCloseKey(maker);
  }
  RegCloseKey(software);
  return program;
}
}  // namespace

void EApplication::ReadRegistryLines(std::vector<std::string>* lines) {
  HKEY key = OpenSettingsKey(settings_name_);
  if (!key) return;
  DWORD max_name = 0, max_data = 0;
  RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &max_name, &max_data, nullptr,
                   nullptr);
  // Settings of any length: the buffers take the longest value there is.
  std::vector<char> name(max_name + 2), data(max_data + 2);
  for (DWORD i = 0;; ++i) {
    // Set anew each round, because the call overwrites both sizes with the lengths it found.
    DWORD name_size = static_cast<DWORD>(name.size());
    DWORD data_size = static_cast<DWORD>(data.size() - 1);
    DWORD type = 0;
    if (RegEnumValueA(key, i, name.data(), &name_size, nullptr, &type, reinterpret_cast<BYTE*>(data.data()),
                      &data_size) != ERROR_SUCCESS)
      break;
    if (type != REG_SZ) continue;
    // A registry string may be stored without its terminator; the byte held back from data_size
    // leaves room for one.
    data[std::min<size_t>(data_size, data.size() - 1)] = '\0';
    lines->push_back(std::string(name.data(), name_size) + "=" + std::string(data.data()));
  }
  RegCloseKey(key);
}

void EApplication::WriteRegistryLines(const std::vector<std::string>& lines) {
  HKEY key = OpenSettingsKey(settings_name_);
  if (!key) return;
  for (const std::string& line : lines) {
    std::string name, data;
    if (!SplitSettingLine(line, &name, &data)) continue;
    // The size of a REG_SZ value includes the terminator: "abc" is stored as 4 bytes.
    RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                   static_cast<DWORD>(data.size() + 1));
  }
  RegCloseKey(key);
}

void EApplication::LoadRegistrySettings() {
  std::vector<std::string> lines;
  ReadRegistryLines(&lines);
  ReadSettingLines(lines, &settings_);
  recent_.ReadLines(lines);
  BuildRecentFilesMenu();
}

void EApplication::SaveRegistrySettings() { WriteRegistryLines(SettingLines(settings_)); }

void EApplication::SaveRecentFiles() {
  // Values past the list's end would come back as entries: they go.
  HKEY key = OpenSettingsKey(settings_name_);
  if (key) {
    // With 4 entries in the list, MRU5 to MRU9 are deleted; for a name that does not exist the
    // call merely fails.
    for (size_t n = recent_.Entries().size() + 1; n <= 9; ++n) RegDeleteValueA(key, ("MRU" + std::to_string(n)).c_str());
    RegCloseKey(key);
  }
  WriteRegistryLines(recent_.Lines());
}
