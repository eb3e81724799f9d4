/*
 * Prints text, rules and lines to a Windows printer through GDI and runs the dialogs around a job.
 * The chosen printer and the cancel flags are shared by all printer objects, so one job at a time
 * can use them. StartDocument asks for the printer, creates the context and the abort box and
 * starts the job; pages and lines follow, and EndDocument finishes or gives up the job and frees
 * both. Cancel merely sets a flag, which the output methods test before drawing. The PRINTER
 * unit's messages and the job hooks feed the same text printer.
 */
#include <cctype>
#include <cstring>

#include "core/base/hooks.h"
#include "framework/model/fonts.h"
#include "framework/win32/dialog.h"
#include "framework/win32/fonts.h"
#include "framework/win32/printer.h"
#include "framework/win32/state.h"
#include "framework/win32/winpaths.h"

namespace {
// One for all printers: the chosen printer and the job that runs.
struct PrintState {
  // Both blocks are owned here and freed by KeepChoice; the dialogs take them as the current
  // choice and may hand back others.
  HGLOBAL devmode = nullptr;
  HGLOBAL devnames = nullptr;
  short saved_orientation = 0;
  bool orientation_set = false;
  bool abort = false;      // Cancel in the abort box
  bool aborted = false;    // the job was given up (AbortDoc done)
  HWND abort_box = nullptr;
  std::string document;
};
PrintState g_print;

ApplPrinter* g_text_printer = nullptr;
ApplPrinter* g_graph_printer = nullptr;

// Abort box controls.
constexpr int kDeviceName = 601, kPortName = 602, kDocumentName = 603;

HWND FrameWindow() { return Framework().owner; }

INT_PTR CALLBACK AbortBoxProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      CommonDialogHook(hwnd, msg, 0, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wparam) == IDCANCEL) {
        // The job is not ended here: PrintAbortProc and the output methods see the flag. The
        // button is grayed because one press is enough.
        g_print.abort = true;
        EnableWindow(GetDlgItem(hwnd, IDCANCEL), FALSE);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

// Keeps the abort box and the other windows answering while the job runs.
BOOL CALLBACK PrintAbortProc(HDC, int) {
  MSG msg;
  // The abort box is modeless and has no loop of its own, so its messages are pumped here. Once
  // Cancel sets the flag the loop ends, and the result FALSE tells GDI to stop the job.
  while (!g_print.abort && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (g_print.abort_box && IsDialogMessageA(g_print.abort_box, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return !g_print.abort;
}

struct DevNamesText {
  std::string driver, device, output;
};
DevNamesText ReadDevNames(HGLOBAL block) {
  DevNamesText t;
  if (!block) return t;
  const auto* names = static_cast<const DEVNAMES*>(GlobalLock(block));
  if (!names) return t;
  const char* base = reinterpret_cast<const char*>(names);
  // The offsets count characters from the start of the block. The names are copied because the
  // pointer is valid only while the block is locked.
  t.driver = base + names->wDriverOffset;
  t.device = base + names->wDeviceOffset;
  t.output = base + names->wOutputOffset;
  GlobalUnlock(block);
  return t;
}

void KeepChoice(HGLOBAL devmode, HGLOBAL devnames) {
  // A dialog may return the very handle it was given, which must not be freed. Null arguments free
  // the old choice and leave none.
  if (devmode != g_print.devmode && g_print.devmode) GlobalFree(g_print.devmode);
  if (devnames != g_print.devnames && g_print.devnames) GlobalFree(g_print.devnames);
  g_print.devmode = devmode;
  g_print.devnames = devnames;
}

// The default printer when none was chosen yet; false when there is none.
bool EnsurePrinterChosen() {
  if (g_print.devnames) return true;
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  // Gives the default printer without showing a dialog, and needs both handles null on entry, as
  // the zeroed structure has them.
  pd.Flags = PD_RETURNDEFAULT;
  if (!PrintDlgA(&pd)) return false;
  KeepChoice(pd.hDevMode, pd.hDevNames);
  return true;
}

// "Print to file": the port of the choice is "FILE:". The name of the file is
// asked here and handed to StartDoc; left to the port, the job would go to a
// file named "FILE:" in the current folder. The DOS path goes in *dos_path;
// false when the user cancels.
bool AskPrintFileName(std::string* dos_path) {
  char file[MAX_PATH] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = FrameWindow();
  ofn.lpstrFilter = "PRN Files(*.PRN)\0*.PRN\0Any Files(*.*)\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = "Print to File";
  ofn.lpstrDefExt = "PRN";
  ofn.Flags = OFN_ENABLESIZING | OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
  const bool was = SuspendWaitCursor();
  const bool chosen = GetSaveFileNameA(&ofn);
  ResumeWaitCursor(was);
  if (!chosen) return false;
  *dos_path = file;
  return true;
}

bool IsFilePort(std::string port) {
  for (char& c : port) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return port == "FILE:";
}

void NoPrinterAlert() {
  if (Hooks().show_alert) Hooks().show_alert("No printer is installed");
}
}  // namespace

ApplPrinter::ApplPrinter() = default;

// Open font selections are unwound while the context still exists.
ApplPrinter::~ApplPrinter() {
  while (FontDepth() > 0) RestoreFont(nullptr);
  DeletePrinterDC();
}

HDC ApplPrinter::CreatePrinterDC(int orientation) {
  if (!EnsurePrinterChosen()) return nullptr;
  const DevNamesText names = ReadDevNames(g_print.devnames);
  auto* mode = g_print.devmode ? static_cast<DEVMODEA*>(GlobalLock(g_print.devmode)) : nullptr;
  // Any other value, such as 0, leaves the orientation of the printer's settings. The old one is
  // saved since the shared block is changed in place; DeletePrinterDC puts it back. The bit in
  // dmFields marks the member as valid for the driver.
  if (mode && (orientation == DMORIENT_PORTRAIT || orientation == DMORIENT_LANDSCAPE)) {
    g_print.saved_orientation = mode->dmOrientation;
    g_print.orientation_set = true;
    mode->dmOrientation = static_cast<short>(orientation);
    mode->dmFields |= DM_ORIENTATION;
  }
  HDC dc = CreateDCA(names.driver.c_str(), names.device.c_str(), names.output.c_str(), mode);
  if (mode) GlobalUnlock(g_print.devmode);
  return dc;
}

void ApplPrinter::DeletePrinterDC() {
  if (dc_) {
    if (built_font_) {
      SelectObject(dc_, replaced_font_);
      DeleteObject(built_font_);
      built_font_ = nullptr;
    }
    DeleteDC(dc_);
    dc_ = nullptr;
  }
  // Done even without a context, as CreateDC can fail after the orientation was changed.
  if (g_print.orientation_set && g_print.devmode) {
    if (auto* mode = static_cast<DEVMODEA*>(GlobalLock(g_print.devmode))) {
      mode->dmOrientation = g_print.saved_orientation;
      GlobalUnlock(g_print.devmode);
    }
  }
  g_print.orientation_set = false;
}

bool ApplPrinter::Open(int option) {
  printer_open_ = true;
  if (option == 0) return true;
  PAGESETUPDLGA ps{};
  ps.lStructSize = sizeof ps;
  ps.hwndOwner = FrameWindow();
  ps.hDevMode = g_print.devmode;
  ps.hDevNames = g_print.devnames;
  ps.Flags = PSD_DEFAULTMINMARGINS;
  const bool was = SuspendWaitCursor();
  const bool ok = PageSetupDlgA(&ps);
  ResumeWaitCursor(was);
  if (ok) {
    KeepChoice(ps.hDevMode, ps.hDevNames);
  } else if (CommDlgExtendedError() == PDERR_NODEFAULTPRN || CommDlgExtendedError() == PDERR_NODEVICES) {
    NoPrinterAlert();
  }
  return ok;
}

bool ApplPrinter::ReopenDevice(int orientation) {
  // The old context goes first: that restores the orientation, so CreatePrinterDC saves the user's
  // value and not one forced by an earlier call.
  DeletePrinterDC();
  dc_ = CreatePrinterDC(orientation);
  return dc_ != nullptr;
}

bool ApplPrinter::CloseDevice() {
  DeletePrinterDC();
  return true;
}

// The steps run from the dialog to the context, the abort procedure, the abort box and StartDoc.
// False means a cancelled dialog or a failed step; once the frame is disabled, both failure paths
// enable it again.
bool ApplPrinter::StartDocument(const char* title, int orientation) {
  g_print.document = title ? title : "";
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = FrameWindow();
  pd.hDevMode = g_print.devmode;
  pd.hDevNames = g_print.devnames;
  pd.lpfnPrintHook = CommonDialogHook;
  pd.Flags = PD_USEDEVMODECOPIESANDCOLLATE | PD_ENABLEPRINTHOOK | PD_RETURNDC | PD_COLLATE |
             (selection_allowed_ ? PD_SELECTION : PD_NOSELECTION) | (ask_page_ranges_ ? 0 : PD_NOPAGENUMS);
  pd.nCopies = 1;
  if (ask_page_ranges_) {
    pd.nMinPage = pd.nFromPage = 1;
    pd.nMaxPage = pd.nToPage = 9999;
  }
  const bool was = SuspendWaitCursor();
  const bool chosen = PrintDlgA(&pd);
  ResumeWaitCursor(was);
  if (!chosen) {
    const DWORD why = CommDlgExtendedError();
    if (why == PDERR_NODEFAULTPRN || why == PDERR_NODEVICES) NoPrinterAlert();
    return false;
  }
  // The context of the dialog is not the one of the job: that one takes
  // the orientation asked for.
  if (pd.hDC) DeleteDC(pd.hDC);
  KeepChoice(pd.hDevMode, pd.hDevNames);
  selection_chosen_ = (pd.Flags & PD_SELECTION) != 0;
  // With PD_USEDEVMODECOPIESANDCOLLATE this is the number of copies the program has to print
  // itself; a driver that makes the copies leaves 1 here.
  copies_ = pd.nCopies;
  ranges_.clear();
  // Pages 3 to 5 become 3, kRangeTo, 5, kRangesEnd; without a typed range the list stays empty.
  if (ask_page_ranges_ && (pd.Flags & PD_PAGENUMS))
    ranges_ = {pd.nFromPage, pages::kRangeTo, pd.nToPage, pages::kRangesEnd};
  DevNamesText names = ReadDevNames(g_print.devnames);
  std::string output_file;  // DOS path; empty: the printer's port
  if (((pd.Flags & PD_PRINTTOFILE) != 0 || IsFilePort(names.output)) && !AskPrintFileName(&output_file)) return false;
  // This form is for the abort box; StartDoc gets the DOS path.
  if (!output_file.empty()) names.output = UnixPathOf(output_file);
  DeletePrinterDC();
  dc_ = CreatePrinterDC(orientation);
  if (!dc_) return false;
  // Cleared before the procedure is installed, or a cancel of the previous job would stop this one
  // at once.
  g_print.abort = g_print.aborted = false;
  if (SetAbortProc(dc_, PrintAbortProc) <= 0) {
    DeletePrinterDC();
    return false;
  }
  HWND frame = FrameWindow();
  if (frame) EnableWindow(frame, FALSE);
  g_print.abort_box = CreateDialogParamA(GetModuleHandleA(nullptr), "PrinterBox", frame, AbortBoxProc, 0);
  if (!g_print.abort_box) {
    if (frame) EnableWindow(frame, TRUE);
    DeletePrinterDC();
    return false;
  }
  SetDlgItemTextA(g_print.abort_box, kDeviceName, names.device.c_str());
  SetDlgItemTextA(g_print.abort_box, kPortName, names.output.c_str());
  SetDlgItemTextA(g_print.abort_box, kDocumentName, g_print.document.c_str());
  ShowWindow(g_print.abort_box, SW_SHOW);
  UpdateWindow(g_print.abort_box);
  SetFont("Courier New", 9);
  DOCINFOA doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = g_print.document.c_str();
  doc.lpszOutput = output_file.empty() ? nullptr : output_file.c_str();
  if (StartDocA(dc_, &doc) > 0) return true;
  EndDocument();
  return false;
}

bool ApplPrinter::EndDocument() {
  // The frame is enabled before the box is destroyed; otherwise Windows would find it disabled and
  // could activate another program's window.
  if (HWND frame = FrameWindow()) EnableWindow(frame, TRUE);
  if (g_print.abort_box) {
    DestroyWindow(g_print.abort_box);
    g_print.abort_box = nullptr;
  }
  // A job the user cancelled is given up, not finished: nothing of it prints.
  if (g_print.abort && !g_print.aborted && dc_) {
    AbortDoc(dc_);
    g_print.aborted = true;
  }
  // After an abort EndDoc is skipped and the result is false.
  const bool ok = dc_ && !g_print.aborted && EndDoc(dc_) > 0;
  DeletePrinterDC();
  return ok;
}

bool ApplPrinter::PrintAbortMessage() {
  if (!g_print.abort) return false;
  // The aborted flag keeps AbortDoc from being called twice, here and in EndDocument.
  if (!g_print.aborted && dc_) AbortDoc(dc_);
  g_print.aborted = true;
  MessageBoxA(FrameWindow(), "Printing Interrupted by User", "Abort Print", MB_OK | MB_ICONWARNING);
  return true;
}

bool ApplPrinter::StartDevicePage() {
  if (!dc_) return false;
  top_origin_ = left_origin_ = 0;
  line_y_ = 0;
  // The page is measured with the job's font selected. A page that is not selected is measured as
  // well but not started, and still counts as success so that the layout goes on.
  const DeviceFont previous = SelectFont();
  MeasurePage();
  RestoreFont(previous);
  if (!page_selected_ || g_print.abort) return true;
  return ::StartPage(dc_) > 0;
}

bool ApplPrinter::EndDevicePage() {
  if (!dc_ || !page_selected_ || g_print.abort) return true;
  return ::EndPage(dc_) > 0;
}

void ApplPrinter::BeginDeviceLine() {
  line_font_ = SelectFont();
  x_ = 0;
  columns_output_ = 0;
  line_y_ = line_height_ * lines_used_ + top_origin_;
}

bool ApplPrinter::EndDeviceLine() {
  RestoreFont(line_font_);
  line_font_ = nullptr;
  return true;
}

void ApplPrinter::PrintLine(const char* text, size_t length) {
  if (!dc_ || !page_selected_ || g_print.abort || length == 0) return;
  // The stops lie 150 and 300 device units from x_, where this piece begins, since x_ is also
  // passed as the tab origin.
  INT tabs[2] = {150, 300};
  const DWORD size = TabbedTextOutA(dc_, x_, line_y_, text, static_cast<int>(length), 2, tabs, x_);
  x_ += LOWORD(size);
}

void ApplPrinter::TextOutAt(int32_t x, int32_t y, const std::string& text) {
  if (!dc_ || !page_selected_ || g_print.abort) return;
  TextOutA(dc_, x, y, text.data(), static_cast<int>(text.size()));
}

namespace {
void DrawSegment(HDC dc, int x1, int y1, int x2, int y2) {
  HPEN pen = CreatePen(PS_SOLID, 4, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
}
}  // namespace

void ApplPrinter::DrawRule(char cell, int ends, char kind) {
  const int32_t width = WidthOfChars(1, cell);
  if (dc_ && page_selected_ && !g_print.abort && kind == '|') {
    const int32_t middle = x_ + width / 2;
    // Value 1 in ends reaches half a line up, value 2 half a line down, rounded up: at y 100 with
    // height 41 and both set the bar runs from 80 to 162.
    const int32_t top = line_y_ - ((ends & 1) ? line_height_ / 2 : 0);
    const int32_t bottom = line_y_ + line_height_ + ((ends & 2) ? (line_height_ + 1) / 2 : 0);
    DrawSegment(dc_, middle, top, middle, bottom);
  }
  // The position moves on even when nothing is drawn, so that skipped pages are laid out like
  // printed ones.
  x_ += width;
}

void ApplPrinter::DrawLine(int32_t x1, int32_t x2) {
  if (dc_ && page_selected_ && !g_print.abort) {
    const int32_t y = line_y_ + line_height_ / 2;
    DrawSegment(dc_, x1, y, x2, y);
  }
  x_ = x2;
}

int32_t ApplPrinter::CellMiddleX(const std::string& text) {
  if (text.empty()) return x_;
  return x_ + StringWidth(text.substr(0, 1)) / 2;
}

int32_t ApplPrinter::PageHeight() { return dc_ ? GetDeviceCaps(dc_, VERTRES) : 0; }
int32_t ApplPrinter::PageWidth() { return dc_ ? GetDeviceCaps(dc_, HORZRES) : 0; }

int32_t ApplPrinter::LineHeight() {
  SIZE size{};
  if (!dc_ || !GetTextExtentPoint32A(dc_, "X", 1, &size)) return 0;
  return size.cy;
}

int32_t ApplPrinter::StringWidth(const std::string& text) {
  SIZE size{};
  if (!dc_ || text.empty() || !GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size)) return 0;
  return size.cx;
}

HFONT ApplPrinter::BuildFont(const std::string& face) {
  LogFontValues f = MakeLogFont(face.c_str(), FontSize(), GetDeviceCaps(dc_, LOGPIXELSY));
  f.pitch_and_family = 0;  // default pitch and family
  return CreateFontOf(f);
}

DeviceFont ApplPrinter::SelectFont() {
  // EnterFont is called before the test of dc_, and RestoreFont calls LeaveFont first, so the two
  // stay paired even without a context.
  if (!EnterFont() || !dc_) return nullptr;
  const bool arial = FontFace() == "Helvetica" || FontFace() == "Arial";
  built_font_ = BuildFont(arial ? "Arial" : FontFace());
  replaced_font_ = SelectObject(dc_, built_font_);
  if (arial) {
    char face[LF_FACESIZE] = "";
    // GDI silently substitutes a missing face; the name read back shows which one the context
    // really got.
    GetTextFaceA(dc_, sizeof face, face);
    if (std::strcmp(face, "Arial") != 0) {
      // The printer has no Arial: its own Helvetica.
      SetFont("Helvetica", FontSize());
      SelectObject(dc_, replaced_font_);
      DeleteObject(built_font_);
      built_font_ = BuildFont("Helvetica");
      SelectObject(dc_, built_font_);
    }
  }
  return replaced_font_;
}

// The argument is not used: the font to put back is kept in replaced_font_, so callers may pass
// null, as the destructor does.
void ApplPrinter::RestoreFont(DeviceFont) {
  if (!LeaveFont() || !built_font_) return;
  if (dc_) SelectObject(dc_, replaced_font_);
  DeleteObject(built_font_);
  built_font_ = nullptr;
  replaced_font_ = nullptr;
}

// ---- The page-range dialog of BasePrinter ---------------------------------------

namespace {
// Positions in the order Template adds the controls, counted from 1; both have to change together.
constexpr int kRangeField = 4, kAllPages = 5;

// The ranges typed as "1, 3-5, 10-"; "All pages" clears the field and accepts.
class PrintPageDialogClass : public EDialog {
 public:
  explicit PrintPageDialogClass(std::vector<int32_t>* ranges) : EDialog(Template(), 5), ranges_(ranges) {}
  void OnInit() override { SetFocusControl(kRangeField); }
  bool OnCommand(int index, UINT, int code) override {
    if (index == kAllPages && code == BN_CLICKED) {
      SetControlText(kRangeField, "");
      if (Validate()) AcceptAndClose();
    }
    return true;
  }
  bool Validate() override {
    const std::string text = GetControlText(kRangeField, 255);
    size_t at = 0;
    const std::string error = ParsePageRanges(text, ranges_, &at);
    if (error.empty()) return true;
    if (Hooks().show_alert) Hooks().show_alert(error.c_str());
    SetFocusControl(kRangeField);
    if (HWND field = ControlWindow(kRangeField)) SetFocus(field);
    // On an error the dialog stays open with the text selected from the reported position to its
    // end.
    SetEditSelection(kRangeField, static_cast<int>(at), static_cast<int>(text.size()));
    return false;
  }

 private:
  static std::vector<uint8_t> Template() {
    DialogTemplateBuilder b(SystemFontMetrics());
    b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "OK");
    b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "Cancel");
    b.AddControl(dlg::kStatic, 0, 0, "Pages (1, 3-5, 10-):");
    b.AddControl(dlg::kEdit, dlg::kBeside, 16, "");
    b.AddControl(dlg::kPushButton, dlg::kWideGap, 0, "All pages");
    b.LayoutButtonRow();
    return b.BuildTemplate("Print Pages");
  }
  std::vector<int32_t>* ranges_;
};

bool RunPageRangeDialog(std::vector<int32_t>* ranges) {
  PrintPageDialogClass dialog(ranges);
  return dialog.RunModal();
}
}  // namespace

// ---- The program's text printer and the unit PRINTER --------------------------

namespace {
struct PrinterUnitState {
  bool open = false;
  bool dropped = false;  // the job was cancelled: text is dropped until its end
  std::string partial;   // text after the last line feed, not yet printed
};
PrinterUnitState g_unit;

bool UnitJobReady() {
  if (g_unit.dropped || !g_text_printer) return false;
  if (!g_unit.open) {
    // The first text opens a job by itself. If that fails, dropped is set, so later text does not
    // try again until EndPrinterUnitJob resets the state.
    g_unit.open = g_text_printer->BeginJob("PRINTER", 0, 0);
    g_unit.dropped = !g_unit.open;
  }
  if (g_unit.open && g_print.abort) g_unit.dropped = true;
  return g_unit.open && !g_unit.dropped;
}

void PrintUnitText(const char* text, size_t length) {
  if (!UnitJobReady()) return;
  // The text "ab", a line feed and "cd" print "ab" with its line feed and keep "cd" in partial; a
  // form feed ends a line as well.
  g_unit.partial.append(text, length);
  // Whole lines go out now; a piece after the last line feed waits for the
  // rest of its line.
  const size_t end = g_unit.partial.find_last_of("\n\f");
  if (end == std::string::npos) return;
  g_text_printer->PrintText(g_unit.partial.data(), static_cast<int64_t>(end + 1));
  g_unit.partial.erase(0, end + 1);
}

bool HookBeginPrintJob(const char* title) {
  return g_text_printer && g_text_printer->BeginJob(title, 0, 0);
}
bool HookEndPrintJob() { return g_text_printer && g_text_printer->EndJob(); }
}  // namespace

ApplPrinter* ApplicationPrinter() { return g_text_printer; }
ApplPrinter* GraphPrinter() { return g_graph_printer; }
// Stays true after a cancelled job until StartDocument clears the flag for the next one.
bool PrintJobCancelled() { return g_print.abort; }

void InstallApplicationPrinter() {
  if (!g_text_printer) g_text_printer = new ApplPrinter();
  if (!g_graph_printer) g_graph_printer = new ApplPrinter();
  BasePrinter::SetPageRangeDialog(RunPageRangeDialog);
  Hooks().begin_print_job = HookBeginPrintJob;
  Hooks().end_print_job = HookEndPrintJob;
}

void DestroyApplicationPrinter() {
  // The unit's job needs the text printer, so it ends first. The printer choice is freed last,
  // because the destructors may still write the saved orientation into it.
  EndPrinterUnitJob();
  delete g_text_printer;
  g_text_printer = nullptr;
  delete g_graph_printer;
  g_graph_printer = nullptr;
  KeepChoice(nullptr, nullptr);
}

void EndPrinterUnitJob() {
  if (g_unit.open && g_text_printer) {
    // A last line without a line feed is printed now; for a dropped job it is discarded.
    if (!g_unit.dropped && !g_unit.partial.empty()) g_text_printer->PrintText(g_unit.partial.c_str());
    g_text_printer->EndJob();
  }
  g_unit = PrinterUnitState{};
}

// Message 1 begins a job, 2 ends it, 3 and 4 start and end a page, and 5 and 0 both print text.
// The result is true even when nothing could be printed.
bool PrinterUnitHandler(int message, void*, const char* text, size_t length) {
  if (!g_text_printer) return true;
  switch (message) {
    case 1:
      if (!g_unit.open && !g_unit.dropped) {
        g_unit.open = g_text_printer->BeginJob(text, 0, 0);
        g_unit.dropped = !g_unit.open;
      }
      break;
    case 2:
      EndPrinterUnitJob();
      break;
    case 3:
      if (g_unit.open && !g_unit.dropped) g_text_printer->StartPage();
      break;
    case 4:
      // This can open the job itself. The waiting piece belongs to the current page, so it is
      // printed before the page is closed.
      if (UnitJobReady()) {
        if (!g_unit.partial.empty()) g_text_printer->PrintText(g_unit.partial.c_str());
        g_unit.partial.clear();
        if (!g_text_printer->PageClosed()) g_text_printer->EndPage();
      }
      break;
    case 5:
      if (text) PrintUnitText(text, length);
      break;
    case 0:
      if (text) PrintUnitText(text, length);
      break;
    default:
      break;
  }
  return true;
}
