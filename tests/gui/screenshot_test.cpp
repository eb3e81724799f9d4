// Screenshots of the frame, the About box and the template dialog, taken in
// process from each window's own surface and compared with the committed
// pictures of tests/gui/screens (made by tests/gui/make_screenshots.sh).
// With MOLV_SCREENSHOT_WRITE=DIR the pictures are written there instead.
#include "tests/gui/gtest_winelib.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/win32/datedialog.h"
#include "app/win32/globalswin.h"
#include "app/win32/graphdoc.h"
#include "app/win32/molvappl.h"
#include "app/win32/textwindow.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/symbols.h"
#include "framework/win32/application.h"
#include "framework/win32/dialog.h"
#include "framework/win32/dialogtable.h"
#include "framework/win32/listwin.h"
#include "framework/win32/filedialogs.h"
#include "framework/win32/state.h"
#include "framework/win32/tabledoc.h"
#include "tests/gui/capture.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/tables_support.h"
#include "tests/gui/screenshot.h"

namespace {
constexpr int kTolerance = 16;        // levels, any channel
constexpr double kMostOffShare = 0.005;

// The part of the window on the screen, read back from the window's surface
// (not from the X server, whose copy may lag behind).
RgbImage CaptureWindow(HWND hwnd) {
  RECT w;
  GetWindowRect(hwnd, &w);
  RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, shown;
  if (!IntersectRect(&shown, &w, &screen)) return {};
  HDC window_dc = GetWindowDC(hwnd);
  RgbImage image =
      CaptureDC(window_dc, shown.left - w.left, shown.top - w.top, shown.right - shown.left, shown.bottom - shown.top);
  ReleaseDC(hwnd, window_dc);
  return image;
}

// Handles what waits (the MDI client, for one, posts itself the check that
// hides its scroll bars) and paints everything, the caret hidden (it blinks).
void SettleWindow(HWND hwnd) {
  // The pointer goes where no capture reaches (the right of the MDI client):
  // a test before may have left it over a toolbar button, which then shows
  // its tip.
  SetCursorPos(1000, 400);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  HideCaret(nullptr);
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  GdiFlush();
}

std::string OutputDirectory() {
  char cwd[PATH_MAX];
  const std::string base = std::string(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/gui-runs";
  mkdir(base.c_str(), 0755);
  mkdir((base + "/screenshots").c_str(), 0755);
  return base + "/screenshots";
}

void CheckScreenshot(const std::string& name, const RgbImage& shot, const std::vector<ExcludedRect>& excluded = {}) {
  ASSERT_GT(shot.width, 0) << name << ": nothing captured";
  if (const char* dir = std::getenv("MOLV_SCREENSHOT_WRITE")) {
    ASSERT_TRUE(WritePng(std::string(dir) + "/" + name + ".png", shot)) << dir;
    return;
  }
  const std::string golden_path = std::string(MOLV_SOURCE_DIR) + "/tests/gui/screens/" + name + ".png";
  RgbImage golden, diff;
  std::string error;
  ASSERT_TRUE(ReadPng(golden_path, &golden, &error)) << error;
  const ImageComparison c = CompareImages(golden, shot, kTolerance, excluded, &diff);
  if (c.same_size && c.Share() <= kMostOffShare) return;
  const std::string out = OutputDirectory() + "/" + name;
  WritePng(out + ".png", shot);
  if (c.same_size) WritePng(out + ".diff.png", diff);
  ADD_FAILURE() << name << ": " << shot.width << " x " << shot.height << " captured against " << golden.width << " x "
                << golden.height << " in " << golden_path << "; " << c.off << " of " << c.counted
                << " pixels off by more than " << kTolerance << " levels (at most " << kMostOffShare * 100
                << "% may be); the capture is " << out << ".png"
                << (c.same_size ? ", the differences (red) " + out + ".diff.png" : std::string());
}

// A modal dialog that captures itself once it is shown, then cancels.
class CapturingDialog : public EDialog {
 public:
  using EDialog::EDialog;
  void OnInit() override { PostMessageA(Window(), WM_USER, 0, 0); }
  void OnUserMessage(WPARAM, LPARAM) override {
    // A dialog without WS_VISIBLE is shown when its queue first runs dry,
    // after this message: it is shown now, as the dialog manager would.
    if (!IsWindowVisible(Window())) ShowWindow(Window(), SW_SHOWNORMAL);
    SettleWindow(Window());
    shot = CaptureWindow(Window());
    Cancel();
  }
  RgbImage shot;
};

void CALLBACK CancelStuckDialog(HWND, UINT, UINT_PTR, DWORD) {
  HWND owner = Framework().owner;
  if (owner && owner != EApplication::Get()->Frame()) PostMessageA(owner, WM_COMMAND, IDCANCEL, 0);
}

RgbImage CaptureModal(CapturingDialog* dialog) {
  const UINT_PTR guard = SetTimer(nullptr, 0, 10000, CancelStuckDialog);
  dialog->RunModal();
  KillTimer(nullptr, guard);
  return dialog->shot;
}

TEST(Screenshot, ComparisonCountsPixelsPastTheTolerance) {
  RgbImage a(20, 10), b(20, 10);
  b.At(0, 0)[1] = 16;   // within
  b.At(1, 0)[2] = 17;   // off
  b.At(5, 5)[0] = 200;  // off, but excluded
  const ImageComparison c = CompareImages(a, b, kTolerance, {{4, 4, 2, 2}}, nullptr);
  EXPECT_TRUE(c.same_size);
  EXPECT_EQ(c.off, 1);
  EXPECT_EQ(c.counted, 196);
  EXPECT_FALSE(CompareImages(a, RgbImage(10, 20), kTolerance, {}, nullptr).same_size);
  // The picture survives a trip through a PNG file.
  for (int i = 0; i < 600; ++i) a.rgb[i] = static_cast<uint8_t>(i * 37 % 251);
  const std::string path = OutputDirectory() + "/round-trip.png";
  ASSERT_TRUE(WritePng(path, a));
  RgbImage back;
  std::string error;
  ASSERT_TRUE(ReadPng(path, &back, &error)) << error;
  EXPECT_EQ(back.width, 20);
  EXPECT_EQ(back.rgb, a.rgb);
}

int CALLBACK AddFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM families) {
  reinterpret_cast<std::set<std::string>*>(families)->insert(font->lfFaceName);
  return 1;
}

TEST(Screenshot, SessionFontsArePinned) {
  // The session's fonts and nothing else the machine has (fonts-liberation2,
  // DejaVu, FreeFont ...): Liberation 1.07, Marlett for the caption buttons,
  // and the names prefix.reg maps to Liberation.
  HDC dc = GetDC(nullptr);
  LOGFONTA any{};
  any.lfCharSet = DEFAULT_CHARSET;
  std::set<std::string> families;
  EnumFontFamiliesExA(dc, &any, AddFamily, reinterpret_cast<LPARAM>(&families), 0);
  const std::set<std::string> pinned = {"Arial",         "Courier New", "Helvetica",      "Liberation Mono", "Liberation Sans",
                                        "Liberation Serif", "MS Sans Serif", "Marlett", "Times New Roman"};
  EXPECT_EQ(families, pinned);
  // "Liberation Sans" is 1.07 (its 'head' table's revision), not 2.1.
  HFONT font = CreateFontA(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Liberation Sans");
  HGDIOBJ old = SelectObject(dc, font);
  uint8_t revision[4] = {};
  EXPECT_EQ(GetFontData(dc, 0x64616568 /* 'head' */, 4, revision, 4), 4u);
  EXPECT_EQ(revision[0] * 256 + revision[1], 1);
  EXPECT_EQ(revision[2] * 256 + revision[3], 4587);  // .07 of 65536
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(nullptr, dc);
}

TEST(Screenshot, Frame) {
  EApplication* app = EApplication::Get();
  HWND frame = app->Frame();
  ASSERT_NE(frame, nullptr);
  SetForegroundWindow(frame);
  SetActiveWindow(frame);
  app->SetStatusText("");
  SettleWindow(frame);
  CheckScreenshot("frame", CaptureWindow(frame));
}

TEST(Screenshot, AboutBox) {
  CapturingDialog about("OskaneAbout", 2);
  CheckScreenshot("about", CaptureModal(&about));
}

// The unit file prompt, captured once it shows, then cancelled.
RgbImage g_prompt_shot;
BOOL CALLBACK CaptureFilePrompt(HWND hwnd, LPARAM) {
  char caption[64] = "";
  GetWindowTextA(hwnd, caption, sizeof caption);
  if (!IsWindowVisible(hwnd) || std::string(caption) != "File for NEWU") return TRUE;
  SettleWindow(hwnd);
  g_prompt_shot = CaptureWindow(hwnd);
  PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
  return FALSE;
}
BOOL CALLBACK CancelShownDialog(HWND hwnd, LPARAM) {
  if (IsWindowVisible(hwnd) && hwnd != EApplication::Get()->Frame()) PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}
int g_watch_ticks = 0;
void CALLBACK WatchForFilePrompt(HWND, UINT, UINT_PTR, DWORD) {
  if (g_prompt_shot.width == 0) EnumThreadWindows(GetCurrentThreadId(), CaptureFilePrompt, 0);
  // Not found in 20 s: whatever shows is cancelled and the comparison fails.
  if (++g_watch_ticks == 400) EnumThreadWindows(GetCurrentThreadId(), CancelShownDialog, 0);
}

TEST(Screenshot, FilePrompt) {
  // An empty folder of a fixed name: the dialog lists nothing.
  const std::string folder = OutputDirectory() + "/empty";
  mkdir(folder.c_str(), 0755);
  EApplication* app = EApplication::Get();
  const std::string kept = app->Prefs().path;
  app->Prefs().path = folder;
  g_prompt_shot = RgbImage();
  g_watch_ticks = 0;
  const UINT_PTR watch = SetTimer(nullptr, 0, 50, WatchForFilePrompt);
  char name[256] = "";
  EXPECT_FALSE(PromptForFileName("NEWU", name, sizeof name, 3, 3));
  KillTimer(nullptr, watch);
  app->Prefs().path = kept;
  CheckScreenshot("file_prompt", g_prompt_shot);
}

TEST(Screenshot, TemplateDialog) {
  CapturingDialog dialog(ValueDialogTemplate(), 4);
  CheckScreenshot("value_dialog", CaptureModal(&dialog));
}
// A spreadsheet window with its edit bar and a selection of two columns by
// three rows.
TEST(Screenshot, TableWindow) {
  ReportTable sales;
  ReportInit(sales);
  FillSales(sales, 0, 39, 0, 3);
  ESpreadSheetDocument* sheet = CreateDocument<ESpreadSheetDocument>(0u, 0x01u, sales);
  ReportFree(sales);
  ASSERT_NE(sheet, nullptr);
  sheet->SetTitle("Sales", false);
  sheet->Activate();
  // Where MDI puts a new window depends on the windows before it.
  MoveWindow(sheet->Window(), 0, 0, 600, 400, TRUE);
  sheet->MoveFocusTo(2, 1, true);
  sheet->Click(true, false);
  sheet->MoveFocusTo(4, 2, true);
  sheet->Extend(true);
  SettleWindow(sheet->Window());
  CheckScreenshot("table_window", CaptureWindow(sheet->Window()));
  EApplication::Get()->CloseDocument(nullptr);
}

// A dialog with a list (an item selected) and a table beside it.
class ListAndTableDialog : public CapturingDialog {
 public:
  ListAndTableDialog() : CapturingDialog(ListAndTableTemplate(), 4) {
    for (const char* name : {"GDP", "CPI", "M1", "RATE", "UNEMP", "WAGES", "HOURS"})
      items_.Append(reinterpret_cast<EList::Value>(name));
  }
  void OnInit() override {
    AttachSelectList(3, &list_);
    DialogListRefresh(this, 3);
    items_.SetAll(false);
    items_.SetRange(2, 2, true);
    AttachTable(4, &table_);
    DialogTableInit(this, 4);
    CapturingDialog::OnInit();
  }

 private:
  class Bounds : public ETableEditSelect {
   public:
    void GetDimensions(int32_t* rows, int32_t* columns) override { *rows = 7, *columns = 2; }
    int32_t ColumnWidth(int32_t) override { return TextWidthWithMargin(8, '0'); }
    int32_t GetColumnHeader(int32_t column, std::string* text, int* alignment) override {
      *text = column == 0 ? "Low" : "High";
      *alignment = 2;
      return ColumnWidth(column);
    }
    int GetCell(int32_t row, int32_t column, TableCellText* cell) override {
      cell->Clear();
      cell->text = FormatToString("%.1lf", row * 1.5 + column * 10);
      cell->alignment = 1;
      return cellkind::kNormal;
    }
  };
  EList items_;
  DialogSelectList list_{&items_};
  Bounds table_;
};

TEST(Screenshot, DialogWithListAndTable) {
  ListAndTableDialog dialog;
  CheckScreenshot("list_and_table_dialog", CaptureModal(&dialog));
}

// The date dialog on Quarterly, a start date typed.
class CapturingDateDialog : public DateDialogClass {
 public:
  explicit CapturingDateDialog(CalendarScheme* calendar) : DateDialogClass("Q1", calendar, true) {}
  void OnInit() override {
    DateDialogClass::OnInit();
    PostMessageA(Window(), WM_USER, 0, 0);
  }
  void OnUserMessage(WPARAM, LPARAM) override {
    if (!IsWindowVisible(Window())) ShowWindow(Window(), SW_SHOWNORMAL);
    SendMessageA(GetDlgItem(Window(), 1000 + datedlg::kMonthly + stdfreq::kQuarterly), BM_CLICK, 0, 0);
    SetDlgItemTextA(Window(), 1000 + datedlg::kYear, "1990");
    SetDlgItemTextA(Window(), 1000 + datedlg::kPeriod, "3");
    SettleWindow(Window());
    shot = CaptureWindow(Window());
    Cancel();
  }
  RgbImage shot;
};

TEST(Screenshot, DateDialogOnQuarterly) {
  CalendarScheme calendar;  // undated, linear
  CapturingDateDialog dialog(&calendar);
  const UINT_PTR guard = SetTimer(nullptr, 0, 10000, CancelStuckDialog);
  EXPECT_FALSE(dialog.RunModal());
  KillTimer(nullptr, guard);
  CheckScreenshot("date_dialog", dialog.shot);
}

TEST(Screenshot, TextWindowSelectionAndTab) {
  EApplication* app = EApplication::Get();
  SendMessageA(app->Frame(), WM_COMMAND, cmd::kNew, 0);
  auto* doc = dynamic_cast<ETextDocument*>(app->GetActiveDocument());
  ASSERT_NE(doc, nullptr);
  MoveWindow(doc->Window(), 0, 0, 420, 180, TRUE);
  doc->InsertTextAtCaret("* a short program\n\tCOMPUTE X = 2.5\nDISPLAY X\n");
  // From the middle of the first line into the tab's line.
  doc->SelectRange(textpos::Make(0, 8), textpos::Make(1, 5));
  doc->RefreshDisplay(false);
  SettleWindow(doc->Window());
  const RgbImage shot = CaptureWindow(doc->Window());
  doc->SetModified(false);
  app->CloseDocument(nullptr);
  CheckScreenshot("text_window", shot);
}

TEST(Screenshot, GraphWindowInColourAndInBlackAndWhite) {
  auto* app = static_cast<MOLVAppl*>(EApplication::Get());
  ASSERT_TRUE(app->OpenDocumentFile(std::string(MOLV_SOURCE_DIR) + "/tests/graphics/data/sales.kpx", kind::kGraphFile,
                                    true));
  auto* doc = dynamic_cast<EGraphDoc*>(app->GetActiveDocument());
  ASSERT_NE(doc, nullptr);
  MoveWindow(doc->Window(), 0, 0, 480, 360, TRUE);
  // The client area only: the caption holds the file's path.
  SettleWindow(doc->Window());
  const RgbImage colour = CaptureClient(doc->Window());
  doc->DoToolbarButton(graphbutton::kColour);
  SettleWindow(doc->Window());
  const RgbImage black_and_white = CaptureClient(doc->Window());
  app->CloseDocument(nullptr);
  // Its one series is black and takes the first black-and-white style,
  // solid: both states show the same picture.
  CheckScreenshot("graph_sales", colour);
  CheckScreenshot("graph_sales", black_and_white);
}
}  // namespace

// The list of global variables, scrolled to names of its own: reals,
// an integer and an array, two rows selected.
TEST(Screenshot, GlobalsWindow) {
  std::vector<std::string> names;
  for (int i = 1; i <= 8; ++i) {
    names.push_back(FormatToString("AAA%02d", i));
    *static_cast<double*>(FindOrCreateVariable(names.back().c_str(), kTypeReal)) = i * 0.25;
  }
  names.push_back("AAA09");
  *static_cast<int32_t*>(FindOrCreateVariable("AAA09", kTypeInteger)) = -7;
  names.push_back("AAA10");
  DimensionArray(static_cast<ArrayDescriptor*>(
                     FindOrCreateVariable("AAA10", TypeCompose(kTypeReal, kAggRectangular))),
                 3, 4, nullptr);
  MOLVHashList* list = CreateDocument<MOLVHashList>();
  ASSERT_NE(list, nullptr);
  list->Activate();
  MoveWindow(list->Window(), 0, 0, 480, 260, TRUE);
  list->RefillGlobalsList();
  int32_t first = -1;
  for (int32_t r = 0; r < list->GetCount() && first < 0; ++r)
    if (list->Rows().CellText(list->GetItem(r), 0) == "AAA01") first = r;
  ASSERT_GE(first, 0);
  // Down to the end and back: the first name of its own is the top row.
  list->MoveFocusTo(list->GetCount() - 1, 0, true);
  list->MoveFocusTo(first, 0, true);
  list->SetRange(first + 1, first + 2, true);
  SettleWindow(list->Window());
  CheckScreenshot("globals_window", CaptureWindow(list->Window()));
  EApplication::Get()->CloseDocument(nullptr);
  for (const std::string& name : names) SymDelete(name.c_str());
}
