// Screenshots of the frame, the About box and the template dialog, taken in
// process from each window's own surface and compared with the committed
// pictures of tests/gui/screens (made by tests/gui/make_screenshots.sh).
// With MOLV_SCREENSHOT_WRITE=DIR the pictures are written there instead.
#include "tests/gui/gtest_winelib.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/win32/browsers.h"
#include "app/win32/datedialog.h"
#include "app/win32/globalswin.h"
#include "app/win32/graphdoc.h"
#include "app/win32/matrixwin.h"
#include "app/win32/molvappl.h"
#include "app/win32/preferences.h"
#include "app/win32/serieswindow.h"
#include "app/win32/textwindow.h"
#include "app/windowinstr.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/symbols.h"
#include "framework/win32/application.h"
#include "framework/win32/dialog.h"
#include "framework/win32/dialogctl.h"
#include "framework/win32/dialogtable.h"
#include "framework/win32/listwin.h"
#include "framework/win32/filedialogs.h"
#include "framework/win32/state.h"
#include "framework/win32/tabledoc.h"
#include "tests/core/calendar/calendar_schemes.h"
#include "tests/gui/capture.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/tables_support.h"
#include "tests/gui/screenshot.h"
#include "tests/gui/screenshot_check.h"

namespace {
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

// A dialog the code under test runs itself: captured once it shows with its
// caption (after prepare, when given), then cancelled.
struct ShownDialogCapture {
  std::string caption;
  std::function<void(HWND)> prepare;
  RgbImage shot;
  HWND seen = nullptr;
  int ticks = 0;
};
ShownDialogCapture* g_capture = nullptr;

BOOL CALLBACK CaptureShownDialog(HWND hwnd, LPARAM) {
  char caption[64] = "";
  GetWindowTextA(hwnd, caption, sizeof caption);
  if (!IsWindowVisible(hwnd) || caption != g_capture->caption) return TRUE;
  // The first tick that sees it prepares it; the next one captures what
  // it then shows (right after it shows, the surface may still be empty).
  if (g_capture->seen != hwnd) {
    g_capture->seen = hwnd;
    if (g_capture->prepare) g_capture->prepare(hwnd);
    return FALSE;
  }
  SettleWindow(hwnd);
  RgbImage shot = CaptureWindow(hwnd);
  // A surface not yet drawn (a busy machine) is one colour: the next tick
  // captures again.
  if (shot.rgb.empty() || std::all_of(shot.rgb.begin(), shot.rgb.end(), [&](uint8_t b) { return b == shot.rgb[0]; }))
    return FALSE;
  g_capture->shot = std::move(shot);
  PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
  return FALSE;
}
BOOL CALLBACK CancelShownDialog(HWND hwnd, LPARAM) {
  if (IsWindowVisible(hwnd) && hwnd != EApplication::Get()->Frame()) PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
  return TRUE;
}
void CALLBACK WatchForDialog(HWND, UINT, UINT_PTR, DWORD) {
  if (g_capture->shot.width == 0) EnumThreadWindows(GetCurrentThreadId(), CaptureShownDialog, 0);
  // Not found in 20 s: whatever shows is cancelled and the comparison fails.
  if (++g_capture->ticks == 400) EnumThreadWindows(GetCurrentThreadId(), CancelShownDialog, 0);
}

RgbImage CaptureWhileRunning(const std::string& caption, const std::function<void()>& run,
                             const std::function<void(HWND)>& prepare = nullptr) {
  ShownDialogCapture capture{caption, prepare, {}};
  g_capture = &capture;
  const UINT_PTR watch = SetTimer(nullptr, 0, 50, WatchForDialog);
  run();
  KillTimer(nullptr, watch);
  g_capture = nullptr;
  return capture.shot;
}

TEST(Screenshot, FilePrompt) {
  // An empty folder of a fixed name: the dialog lists nothing.
  const std::string folder = OutputDirectory() + "/empty";
  mkdir(folder.c_str(), 0755);
  EApplication* app = EApplication::Get();
  const std::string kept = app->Prefs().path;
  app->Prefs().path = folder;
  const RgbImage shot = CaptureWhileRunning("File for NEWU", [] {
    char name[256] = "";
    EXPECT_FALSE(PromptForFileName("NEWU", name, sizeof name, 3, 3));
  });
  app->Prefs().path = kept;
  CheckScreenshot("file_prompt", shot);
}

// Function Lookup with %TSIGN typed in the name list.
TEST(Screenshot, FunctionLookup) {
  const RgbImage shot = CaptureWhileRunning("Function Lookup", ShowFunctionLookup, [](HWND dialog) {
    for (char c : std::string("TSI")) SendMessageA(GetDlgItem(dialog, 1006), WM_CHAR, c, 0);
  });
  CheckScreenshot("function_lookup", shot);
}

// Preferences on its "Directories" page, fixed folders in the fields.
class CapturingPreferences : public PreferencesClass {
 public:
  void OnInit() override {
    PreferencesClass::OnInit();
    PostMessageA(Window(), WM_USER, 0, 0);
  }
  void OnUserMessage(WPARAM, LPARAM) override {
    if (!IsWindowVisible(Window())) ShowWindow(Window(), SW_SHOWNORMAL);
    ShowFolderPage(5, 1);
    const char* const texts[] = {"C:\\work", "C:\\search", "C:\\procs", "", "", "OUT"};
    const int fields[] = {16, 19, 22, 25, 28, 31};
    for (int i = 0; i < 6; ++i) SetControlText(fields[i], texts[i]);
    SettleWindow(Window());
    shot = CaptureWindow(Window());
    Cancel();
  }
  RgbImage shot;
};

TEST(Screenshot, PreferencesDirectories) {
  CapturingPreferences dialog;
  const UINT_PTR guard = SetTimer(nullptr, 0, 10000, CancelStuckDialog);
  dialog.RunModal();
  KillTimer(nullptr, guard);
  CheckScreenshot("preferences_directories", dialog.shot);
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

// Ten quarters from 1990:3, values of two decimals.
class QuarterlyGrid : public TSEditModel {
 public:
  QuarterlyGrid() {
    SetSeriesInfo("GDP", PerYear(4, 1990, 3), 10);
    LoadValues();
  }
  void LoadSeriesValues(double* values, int32_t count) override {
    for (int32_t i = 0; i < count; ++i) values[i] = 100 + 2.25 * i;
  }
};

TEST(Screenshot, QuarterlySeriesWindow) {
  EApplication* app = EApplication::Get();
  auto* doc = CreateDocument<TSEditDocument>(std::make_unique<QuarterlyGrid>(), false);
  ASSERT_NE(doc, nullptr);
  doc->SetTitle("GDP", true);
  doc->Activate();
  MoveWindow(doc->Window(), 0, 0, 560, 200, TRUE);
  SettleWindow(doc->Window());
  const RgbImage shot = CaptureWindow(doc->Window());
  app->CloseDocument(nullptr);
  CheckScreenshot("series_window", shot);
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

// A matrix editor with a prompt of two lines, column and row labels and the
// edit bar over a 3 x 3 array holding a missing value.
TEST(Screenshot, MatrixEditor) {
  MatrixWindowRequest request;
  request.sheet = std::make_unique<MatrixSheet>();
  request.sheet->LoadValues(2, 3, 3, {1.5, -2.25, 3.0, 10.0, MissingValue, 0.125, 7.0, 8.0, 9.0}, "B");
  const std::string prompt = "Coefficients by equation\\\\Edit a cell in the bar above the table";
  request.sheet->SetPrompt(&prompt);
  const std::vector<std::string> columns{"Const", "Price", "Income"}, rows{"Demand", "Supply", "Stock"};
  request.sheet->SetLabels(&columns, false);
  request.sheet->SetLabels(&rows, true);
  request.title = "B";
  OpenMatrixWindow(std::move(request));
  auto* doc = dynamic_cast<MatrixSpread*>(EApplication::Get()->GetActiveDocument());
  ASSERT_NE(doc, nullptr);
  MoveWindow(doc->Window(), 0, 0, 520, 260, TRUE);
  SettleWindow(doc->Window());
  const RgbImage shot = CaptureWindow(doc->Window());
  EApplication::Get()->CloseDocument(nullptr);
  CheckScreenshot("matrix_editor", shot);
}

// A program's dialog of every control kind, captured while the program waits in it.
RgbImage g_dbox_shot;
void CALLBACK CaptureUserDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND dialog = FindWindowA("#32770", "Every Control");
  if (!dialog) return;
  KillTimer(nullptr, timer);
  SettleWindow(dialog);
  g_dbox_shot = CaptureWindow(dialog);
  SendMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
}

TEST(Screenshot, UserDialogOfEveryControlKind) {
  const std::string dir = GuiRunFolder("screenshot-dbox");
  const std::string program = dir + "/every.prg";
  std::ofstream(program) << "DECLARE INTEGER L C M P Q K\nDECLARE STRING S\nDECLARE REAL W\n"
                            "DECLARE VECTOR[STRING] NAMES(3)\nCOMPUTE NAMES(1) = \"alpha\"\n"
                            "COMPUTE NAMES(2) = \"beta\"\nCOMPUTE NAMES(3) = \"gamma\"\n"
                            "DECLARE RECTANGULAR A(2,2)\nCOMPUTE A(1,1) = 1.5\nCOMPUTE L = 4\nCOMPUTE W = 0.5\n"
                            "DBOX(ACT=DEF,TIT=\"Every Control\")\n"
                            "DBOX(STE=\"Lags\")\nDBOX(EDI,SPE=SAM,INI,WID=6) L\nDBOX(SPI,LOW=0,UPP=8)\n"
                            "DBOX(CHE=\"Constant\",DEF=1) C\nDBOX(EDI,INI,DIS=C) W\n"
                            "DBOX(RAD=\"OLS\") M\nDBOX(RAD=\"GLS\")\n"
                            "DBOX(POP,STR=NAMES,DEF=2) P\nDBOX(COM,STR=NAMES) S\n"
                            "DBOX(SCR,STR=NAMES,HEI=3) Q\nDBOX(MAT,HEI=4) A\n"
                            "DBOX(ACT=RUN,STA=K)\n";
  g_dbox_shot = RgbImage{};
  SetTimer(nullptr, 0, 20, CaptureUserDialog);
  ASSERT_TRUE(RunProgramInFrame(program));
  CheckScreenshot("user_dialog", g_dbox_shot);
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
  // Below its own names the list goes on with whatever names the session's
  // earlier tests left, and the scroll bar's thumb with their count: both are
  // left out of the comparison.
  const std::vector<ExcludedRect> others{{0, 156, 480, 104}, {456, 0, 24, 260}};
  CheckScreenshot("globals_window", CaptureWindow(list->Window()), others);
  EApplication::Get()->CloseDocument(nullptr);
  for (const std::string& name : names) SymDelete(name.c_str());
}
