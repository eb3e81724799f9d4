/*
 * Manages the windows that graphs appear in, whether recorded by a running program or loaded from
 * a file. The started hook picks or creates a window and empties it; the finished hook hands it
 * the recording, then prints, saves and closes as the options ask. Each window keeps one
 * PictureMem, which is replayed through a player for the screen, the printer and metafiles, so
 * every output comes from the same recording. g_windows.current is the window that recordings go
 * to; loading a file does not change it.
 */
#include <sys/stat.h>

#include <cstdio>
#include <functional>

#include "app/win32/graphdoc.h"
#include "app/win32/interactive.h"
#include "app/win32/wmfplayer.h"
#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/program/envopts.h"
#include "core/program/toplevel.h"
#include "framework/model/filetypes.h"
#include "framework/win32/application.h"
#include "framework/win32/filedialogs.h"
#include "framework/win32/printer.h"
#include "framework/win32/state.h"
#include "graphics/instructions/graphsave.h"
#include "graphics/play/export.h"
#include "graphics/play/picture.h"
#include "graphics/record/pages.h"

namespace {
// A graph file is read whole into memory: larger ones are refused.
constexpr int64_t kLargestGraphFile = int64_t{256} << 20;

// State shared by all graph windows. The pointer does not own the window: the EGraphDoc destructor
// clears it, so it must not be kept elsewhere across a close.
struct GraphWindows {
  EGraphDoc* current = nullptr;
  GraphWindowTitles titles;
  int32_t save_type = kGraphTypeKpx;  // the type Save As offers first
};
GraphWindows g_windows;

// The toolbar "Graph": Save, Print, the proportions and colour toggles.
EToolButton g_buttons[] = {
    {121, 0, graphbutton::kSave, 0, 0, 0, 0, 0, 0},
    {131, 0, graphbutton::kPrint, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {4002, 4001, graphbutton::kProportions, 0, 0, 0, 0, 0, 0},
    {4003, 4004, graphbutton::kColour, 0, 0, 0, 0, 0, 0},
    {0, 0, -1, 0, 0, 0, 0, 0, 0},
};

void Alert(const std::string& text) {
  if (Hooks().show_alert) Hooks().show_alert(text.c_str());
}

// Points to the message list of the innermost RunShowingMessages, and is null outside one.
std::vector<std::string>* g_collected = nullptr;
void CollectMessage(const char* text) {
  if (g_collected) g_collected->push_back(text ? text : "");
}
}  // namespace

// Runs work with interpreter messages gathered instead of shown, then shows them one by one. The
// result is true only when work did not unwind and gave no message at all, so even a warning
// counts as failure. Calls may nest, because the outer list, sink and error mode are put back.
bool RunShowingMessages(const std::function<void()>& work) {
  std::vector<std::string> messages;
  std::vector<std::string>* outer = g_collected;
  g_collected = &messages;
  const MessageSink sink = SetMessageSink(CollectMessage);
  const ErrorMode mode = SetErrorMode(kErrorQuiet);
  bool ok = true;
  {
    // The inner block ends the trap before the error mode and sink are restored.
    ErrorTrapScope trap;
    try {
      work();
    } catch (const InterpreterUnwind&) {
      ok = false;
    }
  }
  SetErrorMode(mode);
  SetMessageSink(sink);
  g_collected = outer;
  // Shown only after everything is restored, so whatever an alert sets off reports to the caller's
  // sink and not to this list.
  for (const std::string& m : messages) Alert(m);
  return ok && messages.empty();
}

namespace {

// The index is LOGPIXELSX or LOGPIXELSY; 96 stands in when the device reports nothing usable.
int ScreenPixelsPerInch(int index) {
  HDC screen = GetDC(nullptr);
  const int ppi = GetDeviceCaps(screen, index);
  ::ReleaseDC(nullptr, screen);
  return ppi > 0 ? ppi : 96;
}

// Callback for SaveGraphAutomatically. It reads the window and not its argument, so TakeRecording
// must have run first.
bool CurrentMetafileBytes(const std::vector<uint8_t>& recording, std::string* bytes) {
  if (!g_windows.current) return false;
  // The window holds the recording just finished.
  (void)recording;
  return g_windows.current->MetafileBytes(bytes);
}

void StartedHook(const std::string& title) { OpenGraphWindow(title); }
void FinishedHook(const std::vector<uint8_t>& recording, const std::string&) { FinishGraphWindow(recording); }
}  // namespace

// ---- The window ---------------------------------------------------------------------

EGraphDoc::EGraphDoc() { Buttons().SetButtons(g_buttons); }

EGraphDoc::~EGraphDoc() {
  if (g_windows.current == this) g_windows.current = nullptr;
}

RECT EGraphDoc::View() const {
  RECT r{0, 0, 0, 0};
  if (Window()) GetClientRect(Window(), &r);
  return r;
}

// Until TakeRecording arrives the window paints plain white, and finished_ lets
// DiscardUnfinishedGraph recognise it.
void EGraphDoc::BeginRecording() {
  picture_.reset();
  finished_ = false;
  RepaintIfAttached();
}

// Does not repaint; FinishGraphWindow does that once the window is activated.
void EGraphDoc::TakeRecording(const std::vector<uint8_t>& recording) {
  picture_ = std::make_unique<PictureMem>(recording.data(), recording.size());
  finished_ = true;
  UpdateToggles();
}

bool EGraphDoc::LoadFile(const std::string& path) {
  struct stat st {};
  // The stat comes before the open, so directories and devices are refused as well as missing
  // files.
  std::FILE* f = stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? std::fopen(path.c_str(), "rb") : nullptr;
  if (!f) {
    Alert("Can't Open " + path);
    return false;
  }
  // The limit is 268,435,456 bytes: a file of exactly that size is accepted, one byte more is
  // refused.
  if (st.st_size > kLargestGraphFile) {
    std::fclose(f);
    Alert("Graph file " + path + " is too large to open: over 256 MiB");
    return false;
  }
  // Read whole; the file is not held open.
  auto picture = std::make_unique<PictureMem>(f);
  // Checked on a local picture, so a file with a bad header leaves the graph already in the window
  // as it was.
  if (!picture->ReadHeader()) {
    Alert("File is not KPX format");
    return false;
  }
  picture_ = std::move(picture);
  finished_ = true;
  SetPathTitle(path, true);
  UpdateToggles();
  RepaintIfAttached();
  return true;
}

int EGraphDoc::OpenFile() {
  const int32_t types[] = {kGraphTypeKpx, 0};
  // Read in binary; the picture reads the file itself.
  if (BrowseFileAndOpen(nullptr, nullptr, "Open Graph", types, kGraphTypeKpx, 0x4) < 0) return 0;
  const std::string path = CurrentFileName();
  // A file that fails to load never reaches the recent list.
  if (!LoadFile(path)) return 0;
  // Opened graphs come back through the recent list, as program files do.
  if (EApplication* app = EApplication::Get()) app->AddRecentFile(path, kind::kGraphFile);
  return 1;
}

// Builds the whole output in memory before the path is touched, so a failed conversion leaves an
// existing file intact. A metafile is made by GDI in MetafileBytes; the other types come from
// ExportPicture.
bool EGraphDoc::WriteAs(int32_t type, const std::string& path) {
  if (!picture_) return false;
  std::string bytes;
  if (type == kGraphTypeWmf) {
    if (!MetafileBytes(&bytes)) {
      Alert("Graph file " + path + " cannot be created: the graph is not saved");
      return false;
    }
  } else {
    const GraphExportResult result = ExportPicture(type, picture_.get(), &bytes);
    if (result.status == GraphExportStatus::kNoPrologue) {
      Alert(result.message);
      return false;
    }
    if (result.status != GraphExportStatus::kDone) return false;
  }
  bool written = false;
  // Both results are needed: written stays false if the writer unwinds, and the writer can also
  // return false without a message.
  const bool ok = RunShowingMessages([&] { written = WriteGraphFile(path, bytes, GraphTypeIsText(type)); });
  return ok && written;
}

bool EGraphDoc::SaveAs() {
  if (!picture_) return false;
  const int32_t types[] = {kGraphTypeKpx, kGraphTypePortrait, kGraphTypeLandscape, kGraphTypeWmf, 0};
  // Chosen and checked only: the file is replaced whole once written.
  const int opened = BrowseFileAndOpen(nullptr, nullptr, "Save Graph As", types, g_windows.save_type, 0x2 | 0x4);
  if (opened <= 0) return false;
  const int32_t type = GetLastFileDialogType();
  // Remembered for all graph windows, and before the write, so the choice stays even if writing
  // fails.
  g_windows.save_type = type;
  return WriteAs(type, CurrentFileName());
}

// Replays the picture into an enhanced metafile; with a null file name it is kept in memory. The
// caller owns the handle and must free it with DeleteEnhMetaFile or hand it to the clipboard.
HENHMETAFILE EGraphDoc::MakeMetafile(const char* file_name) const {
  if (!picture_) return nullptr;
  const RECT view = View();
  const GraphSize frame = GraphMetafileFrame(view.right - view.left, view.bottom - view.top,
                                             ScreenPixelsPerInch(LOGPIXELSX), ScreenPixelsPerInch(LOGPIXELSY));
  HDC screen = GetDC(nullptr);
  // CreateEnhMetaFile takes this frame in hundredths of a millimetre, not in pixels, and the
  // player is told the same unit.
  const RECT bounds{0, 0, frame.width, frame.height};
  HDC meta = CreateEnhMetaFileA(screen, file_name, &bounds, nullptr);
  ::ReleaseDC(nullptr, screen);
  if (!meta) return nullptr;
  {
    WMFPlayer player;
    if (player.SetPicture(picture_.get())) {
      player.AttachDC(meta, 0, 0, frame.width, frame.height, kGdiMetafileHundredths);
      player.Play();
      player.DetachDC();
    }
  }
  // Closing ends the device context, so the player has to be detached and gone by now.
  return CloseEnhMetaFile(meta);
}

bool EGraphDoc::MetafileBytes(std::string* bytes) const {
  HENHMETAFILE meta = MakeMetafile(nullptr);
  if (!meta) return false;
  // The first call only asks for the size; the second must copy exactly that many bytes. A size of
  // zero counts as failure.
  const UINT size = GetEnhMetaFileBits(meta, 0, nullptr);
  bytes->assign(size, '\0');
  const bool ok = size > 0 && GetEnhMetaFileBits(meta, size, reinterpret_cast<BYTE*>(bytes->data())) == size;
  DeleteEnhMetaFile(meta);
  return ok;
}

void EGraphDoc::Copy() {
  if (!picture_ || !Window()) return;
  if (!OpenClipboard(Window())) {
    Alert("ClipBoard is opened by another application!");
    return;
  }
  // Makes this window the clipboard owner, which has to happen before data is set.
  EmptyClipboard();
  // What the window shows, less a one-pixel border.
  UpdateWindow(Window());
  const RECT view = View();
  // A client area of 640 by 480 gives a bitmap of 638 by 478, copied from (1, 1). The minimum of 1
  // keeps the bitmap valid in a tiny window.
  const int width = std::max<int>(1, view.right - view.left - 2), height = std::max<int>(1, view.bottom - view.top - 2);
  HDC dc = GetDC(Window());
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, dc, view.left + 1, view.top + 1, SRCCOPY);
  // The bitmap must be out of the memory context before the clipboard takes it.
  SelectObject(memory, old);
  DeleteDC(memory);
  ::ReleaseDC(Window(), dc);
  // Once accepted, the handle belongs to the system and must not be deleted; it is freed here only
  // on refusal. The metafile below follows the same rule.
  if (!SetClipboardData(CF_BITMAP, bitmap)) DeleteObject(bitmap);
  if (HENHMETAFILE meta = MakeMetafile(nullptr)) {
    if (!SetClipboardData(CF_ENHMETAFILE, meta)) DeleteEnhMetaFile(meta);
  }
  CloseClipboard();
}

void EGraphDoc::Print() {
  ApplPrinter* printer = GraphPrinter();
  if (!printer || !picture_) return;
  if (!printer->BeginJob(Title().c_str(), 0, 0)) return;
  const GraphBox box = GraphPrintBox(printer->PageWidth(), printer->PageHeight());
  // A cancelled job skips the drawing but still runs EndJob, so each job begun is also ended.
  if (!PrintJobCancelled()) {
    WMFPrinter player(printer);
    if (player.SetPicture(picture_.get())) {
      player.AttachDC(printer->DeviceContext(), box.left, box.top, box.left + box.width, box.top + box.height,
                      kGdiDevice);
      player.Play();
      player.DetachDC();
    }
  }
  printer->EndJob();
  printer->PrintAbortMessage();
}

void EGraphDoc::Paint() {
  HDC dc = AcquireDC();
  if (!dc) return;
  const RECT view = View();
  FillRect(dc, &view, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // While a recording is under way only the white background is drawn.
  if (picture_ && finished_) {
    // Saving and restoring the context undoes the clip region and whatever the player leaves
    // selected.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, view.left, view.top, view.right, view.bottom);
    WMFScreen player;
    if (player.SetPicture(picture_.get())) {
      player.AttachDC(dc, view.left, view.top, view.right, view.bottom, kGdiDevice);
      player.Play();
      player.DetachDC();
    }
    RestoreDC(dc, saved);
  }
  ReleaseDC();
}

void EGraphDoc::LayoutToClient() {
  const RECT view = View();
  HViewScroll::SetScrollArea(view.left, view.top, view.right, view.bottom);
  VViewScroll::SetScrollArea(view.left, view.top, view.right, view.bottom);
  // The graph fills the view: nothing to scroll.
  if (Window()) ShowScrollBar(Window(), SB_BOTH, FALSE);
  RepaintIfAttached();
}

void EGraphDoc::OnHScroll(int code, int position) {
  EDocument::OnHScroll(code, position);
  RepaintIfAttached();
}

void EGraphDoc::OnVScroll(int code, int position) {
  EDocument::OnVScroll(code, position);
  RepaintIfAttached();
}

void EGraphDoc::UpdateToggles() {
  Buttons().SetPressed(graphbutton::kProportions, picture_ && picture_->fixed_aspect());
  Buttons().SetPressed(graphbutton::kColour, picture_ && picture_->colour() != 0);
  // The pressed state belongs to this window, but the toolbar is shared: it is redrawn only while
  // it shows this window's buttons.
  if (TheToolBar()->Bound() == &Buttons()) TheToolBar()->InvalidateChangedButtons();
}

void EGraphDoc::OnActivate() { UpdateToggles(); }

// Turning the toggle on fixes a size worked out from the view at that moment; resizing the window
// later does not work it out again. Turning it off only clears the flag.
void EGraphDoc::ToggleProportions() {
  if (!picture_) return;
  const bool fixed = !picture_->fixed_aspect();
  picture_->set_fixed_aspect(fixed);
  if (fixed) {
    const RECT view = View();
    const GraphSize size = GraphFixedProportions(view.right - view.left, view.bottom - view.top,
                                                 ScreenPixelsPerInch(LOGPIXELSX), ScreenPixelsPerInch(LOGPIXELSY));
    picture_->set_size(size.width, size.height);
  }
  UpdateToggles();
  RepaintIfAttached();
}

void EGraphDoc::ToggleColour() {
  if (!picture_) return;
  // Any nonzero value becomes 0, and 0 becomes 1: a picture with 2 goes to 0 and then to 1, not
  // back to 2.
  picture_->set_colour(picture_->colour() != 0 ? 0 : 1);
  UpdateToggles();
  RepaintIfAttached();
}

void EGraphDoc::DoToolbarButton(int command) {
  switch (command) {
    case graphbutton::kSave: Save(); break;
    case graphbutton::kPrint: Print(); break;
    case graphbutton::kProportions: ToggleProportions(); break;
    case graphbutton::kColour: ToggleColour(); break;
    default: break;
  }
}

int EGraphDoc::OnNotify(int code, intptr_t) {
  if (code == notice::kCloseGraphWindows) Close();
  return 0;
}

// These states do not depend on a picture being present, so SaveAs, Print and Copy each test for
// one themselves.
void EGraphDoc::UpdateMenus() {
  EApplication* app = EApplication::Get();
  if (!app) return;
  for (int id : {cmd::kOpen, cmd::kClose, cmd::kSave, cmd::kSaveAs, cmd::kPrint, cmd::kCopy, cmd::kExport})
    app->EnableCommand(id, true);
  for (int id : {cmd::kNew, cmd::kCut, cmd::kDelete, cmd::kPaste, cmd::kSelectAll, cmd::kFind, cmd::kFindNext,
                 cmd::kReplace})
    app->EnableCommand(id, false);
}

// ---- Graphs recorded into windows ----------------------------------------------------

EGraphDoc* CurrentGraphWindow() { return g_windows.current; }
GraphWindowTitles& GraphTitles() { return g_windows.titles; }

void OpenGraphWindow(const std::string& title) {
  EGraphDoc* doc = g_windows.current;
  EApplication* app = EApplication::Get();
  const bool one_graph = app && app->Prefs().one_graph != 0;
  // Interactive mode gives each graph its window unless ONEGRAPH is on; a
  // batch run reuses the one window while it lives.
  if (!doc || (InteractiveMode == 1 && !one_graph)) {
    doc = CreateDocument<EGraphDoc>();
    if (!doc) return;
    // The previous window stays open with its graph but gets no further recordings.
    g_windows.current = doc;
  }
  // An automatic title is drawn only when none was given, so titled graphs do not use one up.
  doc->SetTitle(title.empty() ? g_windows.titles.Next() : title, true);
  doc->BeginRecording();
}

// The order matters: the window must hold the recording before it is printed or saved as a
// metafile, and must stay open until both are done. Automatic saving runs even when there is no
// window.
void FinishGraphWindow(const std::vector<uint8_t>& recording) {
  if (EGraphDoc* doc = g_windows.current) {
    doc->TakeRecording(recording);
    doc->Activate();
    doc->RepaintIfAttached();
    if (PrintGraphsFlag) doc->Print();
  }
  SaveGraphAutomatically(recording, CurrentMetafileBytes);
  // ENV SHO: the window goes once the graph was printed or saved.
  if (ShowGraphsFlag && g_windows.current) {
    g_windows.current->Close();
    // Cleared at once, so the next graph cannot pick the closed window whenever its destructor
    // runs.
    g_windows.current = nullptr;
  }
}

// A window whose graph was finished stays open. The destructor, not this function, clears the
// current pointer.
void DiscardUnfinishedGraph() {
  if (g_windows.current && !g_windows.current->Finished()) g_windows.current->Close();
}

// Keeps options and automatic saves of one run from carrying over to the next. The current window
// and the title sequence are left as they are.
void StartGraphRun() {
  ResetEnvironmentOptions();
  ResetGraphSaves();
}

void InstallGraphWindows() {
  GraphWindowHooks hooks;
  hooks.started = StartedHook;
  hooks.dropped = DiscardUnfinishedGraph;
  SetGraphWindowHooks(hooks);
  SetGraphFinishedHook(FinishedHook);
}
