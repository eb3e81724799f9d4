// Lists and tables in windows and dialogs: a report window over 5,000 rows
// (End, Page Down, a Shift-extended selection copied as text, DIF and WK1,
// the clipboard held by another program), cell editing in a dialog table
// and in two table windows, a dialog list, dragging list items onto
// documents, and a titled report of a program opening in its own window.
#include "tests/gui/gtest_winelib.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/win32/molvappl.h"
#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "core/report/reportrender.h"
#include "core/report/reportshow.h"
#include "dataio/formats/difdbf.h"
#include "dataio/formats/lotus.h"
#include "framework/model/celledit.h"
#include "framework/win32/application.h"
#include "framework/win32/cursors.h"
#include "framework/win32/dialog.h"
#include "framework/win32/dialogtable.h"
#include "framework/win32/listwin.h"
#include "framework/win32/state.h"
#include "framework/win32/tabledoc.h"
#include "tests/framework/model/number_cells.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/tables_support.h"

namespace {

// Shared by the tests through AlertScope, because the alert hook is a plain function pointer and
// has no object to write to. The list is emptied when a scope opens, not when it closes.
std::vector<std::string> g_alerts;
// A null text is kept as "", since a std::string may not be built from a null pointer. The alert
// still counts as one entry.
void RecordAlert(const char* text) { g_alerts.push_back(text ? text : ""); }

// Records the alerts for the life of the scope.
struct AlertScope {
  // The initialiser reads the current hook before the body replaces it, so the destructor puts
  // back whatever was installed. A scope opened inside another would empty the list of the outer
  // one.
  AlertScope() : saved(Hooks().show_alert) {
    g_alerts.clear();
    Hooks().show_alert = RecordAlert;
  }
  // Runs on an early return too, so a failed ASSERT does not leave RecordAlert installed for the
  // next test.
  ~AlertScope() { Hooks().show_alert = saved; }
  void (*saved)(const char*);
};

EApplication* App() { return EApplication::Get(); }
// SendMessageA returns after the frame has handled the command, so a test can check the result on
// its next line without pumping messages.
void Command(int id) { SendMessageA(App()->Frame(), WM_COMMAND, static_cast<WPARAM>(id), 0); }

void CloseAll() { App()->CloseDocument(nullptr); }

// The clipboard's bytes of a format ("" when it has none).
std::string ClipboardBytes(UINT format, bool text) {
  // A clipboard that can't be opened gives "<closed>", which keeps that failure apart from a
  // format that is merely absent.
  std::string out;
  if (!OpenClipboard(nullptr)) return "<closed>";
  if (HANDLE h = GetClipboardData(format)) {
    const char* p = static_cast<const char*>(GlobalLock(h));
    const size_t n = GlobalSize(h);
    // The block may be larger than its text, so text ends at the first zero byte, with n as the
    // limit. Other formats contain zeros and are taken whole. The copy must be made before the
    // unlock and the close, and the handle stays the clipboard's, so it is not freed.
    out.assign(p, text ? strnlen(p, n) : n);
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

// Windows requires cbSize to be set before the call. The structure starts zeroed, so a window
// without that scroll bar reads as position 0.
int ScrollPosition(HWND window, int bar) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_POS;
  GetScrollInfo(window, bar, &si);
  return si.nPos;
}

// The test frees its own table straight after creating the window, so all the paging and copying
// below runs without it.
TEST(TableWindows, SpreadsheetPagesAndCopiesItsSelection) {
  ReportTable sales;
  ReportInit(sales);
  FillSales(sales, 0, 4999, 0, 3);
  EReport* report = CreateDocument<EReport>(sales, std::string("Sales"));
  ReportFree(sales);
  ASSERT_NE(report, nullptr);
  report->Activate();
  HWND w = report->Window();
  RECT client;
  GetClientRect(w, &client);
  const int32_t h = report->LineHeight();
  ASSERT_GT(h, 0);
  // One line height goes to the header, and the division drops a row that is only partly visible.
  // With a client height of 330 and lines of 16, (330 - 16) / 16 gives 19 rows.
  const int32_t page = (client.bottom - h) / h;
  EXPECT_EQ(report->V().PageSize(), page);
  SendMessageA(w, WM_KEYDOWN, VK_END, 0);
  // End puts the last row at the bottom of the page, not at its top: with 19 rows to a page the
  // position is 4981, which shows rows 4981 to 4999.
  EXPECT_EQ(ScrollPosition(w, SB_VERT), 5000 - page);
  EXPECT_EQ(report->FocusRow(), 4999);
  SendMessageA(w, WM_KEYDOWN, VK_HOME, 0);
  EXPECT_EQ(ScrollPosition(w, SB_VERT), 0);
  SendMessageA(w, WM_KEYDOWN, VK_NEXT, 0);
  EXPECT_EQ(ScrollPosition(w, SB_VERT), page);
  // Rows 3 and 6 have to be back in view, because ClickCell needs a rectangle for the cell it
  // clicks. A failed ASSERT in there ends only the helper, not this test.
  SendMessageA(w, WM_KEYDOWN, VK_HOME, 0);

  // Row 3, column 0; Shift+click on row 6, column 1; Copy.
  ClickCell(w, *report, 3, 0);
  ClickCell(w, *report, 6, 1, MK_SHIFT);
  EXPECT_TRUE(report->HasSelection());
  Command(10024);
  // The copied text starts with the labels of the selected columns, then has one line a row. Row 3
  // gives (3 * 7 + 1 * 13) / 4 = 8.5, so its line is "R3", a tab and "8.50".
  std::string expected = "Region\tQ1\n";
  for (int32_t r = 3; r <= 6; ++r) expected += SalesRegion(r) + "\t" + SalesText(r, 1) + "\n";
  EXPECT_EQ(ClipboardBytes(CF_TEXT, true), expected);
  // WriterBytes fills a table with just the selected block, numbered from 0. Equal bytes therefore
  // mean that the copy renumbers its rows and columns from the selection's corner and that the
  // clipboard block has no padding at its end.
  EXPECT_EQ(ClipboardBytes(CF_DIF, false), WriterBytes(DifCellWriter, 3, 6, 0, 1));
  // Registering a name that is already registered returns the same number throughout the session,
  // so this finds the format by its name alone.
  EXPECT_EQ(ClipboardBytes(RegisterClipboardFormatA("Wk1"), false), WriterBytes(LotusCellWriter, 3, 6, 0, 1));
  EXPECT_TRUE(App()->IsClipboardKindAvailable(clipkind::kWk1));

  // Another program holds the clipboard: the alert, and the clipboard as it was.
  {
    // The inner block matters: the holder's destructor lets the other program close the clipboard
    // and waits for it, which has to happen before the text is read again below.
    ClipboardHolder holder;
    ASSERT_TRUE(holder.Holding()) << holder.Error();
    AlertScope alerts;
    // The selection is changed first, so that a copy which did get through would leave the whole
    // table on the clipboard instead of the four rows compared afterwards.
    Command(10027);  // Select All
    Command(10024);
    // Comparing the whole list also checks that one refused copy raises one alert, however many
    // formats it would have offered.
    EXPECT_EQ(g_alerts, std::vector<std::string>{"ClipBoard is opened by the other application!"});
  }
  EXPECT_EQ(ClipboardBytes(CF_TEXT, true), expected);
  CloseAll();
}

// A dialog's numeric table of 6 x 2 cells.
class DialogNumbers : public NumberCells<ETableEditSelect> {
 public:
  void GetDimensions(int32_t* rows, int32_t* columns) override { *rows = 6, *columns = 2; }
  int32_t ColumnWidth(int32_t) override { return TextWidthWithMargin(8, '0'); }
  int32_t GetColumnHeader(int32_t column, std::string* text, int* alignment) override {
    *text = column == 0 ? "Low" : "High";
    *alignment = cellalign::kCentre;
    // The header returns the same width as the cells, so the two stay aligned if ColumnWidth
    // changes.
    return ColumnWidth(column);
  }
  // The selection takes the column first, while the parameters here come row first. Swapping them
  // would still compile.
  bool NumberSelected(int32_t row, int32_t column) override { return IsCellSelected({column, row}); }
};

class TableDialog : public EDialog {
 public:
  // The tests address the controls by their place in the template: 3 is the list and 4 the table.
  // A control added before them shifts both numbers.
  TableDialog() : EDialog(ListAndTableTemplate(), 4) {}
};

// Selecting everything first makes the first character replace the old content. The cast keeps a
// byte above 127 from being sign-extended into the message parameter.
void Type(HWND box, const char* text) {
  SendMessageA(box, EM_SETSEL, 0, -1);
  for (const char* p = text; *p; ++p) SendMessageA(box, WM_CHAR, static_cast<unsigned char>(*p), 0);
}

TEST(TableEditing, DialogTableInPlace) {
  TableDialog d;
  d.OpenModeless();
  DialogNumbers table;
  d.AttachTable(4, &table);
  DialogTableInit(&d, 4);
  HWND box = table.EditBox();
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(IsWindowVisible(box));  // in place, over cell (0, 0)
  EXPECT_EQ(table.EditRow(), 0);
  AlertScope alerts;
  Type(box, "12.5");
  SendMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
  // A lookup with at() throws when nothing was stored, so a lost entry fails the test instead of
  // reading as 0.
  EXPECT_EQ(table.stored.at({0, 0}), 12.5);
  EXPECT_TRUE(g_alerts.empty());
  // The second Enter moves on; a bad number stays in its box.
  SendMessageA(box, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(table.FocusRow(), 1);
  Type(box, "abc");
  SendMessageA(box, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(g_alerts, std::vector<std::string>{"Bad number"});
  SendMessageA(box, WM_KEYDOWN, VK_DOWN, 0);
  // With "abc" refused, the Down key must not leave the cell: the focus stays on row 1, nothing is
  // stored for it and the box keeps the text for correction.
  EXPECT_EQ(table.FocusRow(), 1);
  EXPECT_EQ(table.stored.count({1, 0}), 0u);
  char text[32] = "";
  GetWindowTextA(box, text, sizeof text);
  EXPECT_STREQ(text, "abc");
  SendMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0);
  GetWindowTextA(box, text, sizeof text);
  // Escape drops the typed text and shows the cell's own value again, which is still "10" because
  // the bad entry was never stored.
  EXPECT_STREQ(text, "10");
  d.Cancel();
}

// An editable table window over numbers: Enter moves down.
class NumberWindowBase : public ETwoDDisplayDocument, public ETableRectSelect {
 public:
  // NumberCells takes a single base as its template argument, so the document and the selection
  // are joined in this class before the cells are added on top.
  NumberWindowBase() : ETwoDDisplayDocument(false, tablestyle::kEnterDown, dragoption::kSelectOnClick) {}
  bool ShiftHeld() override { return KeyShiftHeld(); }
};
class NumberWindow : public NumberCells<NumberWindowBase> {
 public:
  explicit NumberWindow(const std::string& title) { SetTitle(title, false); }
  void GetDimensions(int32_t* rows, int32_t* columns) override { *rows = 20, *columns = 2; }
  int32_t ColumnWidth(int32_t) override { return TextWidthWithMargin(8, '0'); }
  bool NumberSelected(int32_t row, int32_t column) override { return IsCellSelected({column, row}); }
};

// The older window is typed into while the newer one is active, so an edit bar that wrote to the
// active document would fail here.
TEST(TableEditing, EachEditBarTypesIntoItsOwnTable) {
  NumberWindow* older = CreateDocument<NumberWindow>("Older");
  NumberWindow* newer = CreateDocument<NumberWindow>("Newer");
  ASSERT_TRUE(older && newer);
  older->Activate();
  newer->Activate();
  // The first paint opens cell (0, 0) in each bar.
  UpdateWindow(older->Window());
  UpdateWindow(newer->Window());
  ASSERT_NE(older->EditBox(), nullptr);
  ASSERT_NE(newer->EditBox(), nullptr);
  EXPECT_TRUE(IsWindowVisible(newer->EditBox()));  // the bar above the table
  Type(older->EditBox(), "7.25");
  SendMessageA(older->EditBox(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(older->stored.at({0, 0}), 7.25);
  EXPECT_TRUE(newer->stored.empty());
  Type(newer->EditBox(), "NA");
  SendMessageA(newer->EditBox(), WM_KEYDOWN, VK_RETURN, 0);
  // "NA" is accepted as an entry and stored as a missing value, unlike text that is no number. The
  // older table must still have its single entry afterwards.
  EXPECT_TRUE(IsMissing(newer->stored.at({0, 0})));
  EXPECT_EQ(older->stored.size(), 1u);
  // Enter on the unchanged box moves down and loads the next cell.
  SendMessageA(older->EditBox(), WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(older->FocusRow(), 1);
  char text[32] = "";
  GetWindowTextA(older->EditBox(), text, sizeof text);
  EXPECT_STREQ(text, "10");
  CloseAll();
}

TEST(DialogLists, ClickSelectsTheItemUnderThePointer) {
  static const char* const kNames[] = {"GDP", "CPI", "M1", "R", "U"};
  EList items;
  // The list's values are the addresses of the names, cast back to text when read. The string
  // literals live as long as the program, so the addresses stay valid.
  for (const char* name : kNames) items.Append(reinterpret_cast<EList::Value>(name));
  TableDialog d;
  d.OpenModeless();
  DialogSelectList list(&items);
  d.AttachSelectList(3, &list);
  DialogListRefresh(&d, 3);
  // The middle of item 3, counted from 0 with the list unscrolled: with rows of 16 pixels it is 48
  // + 8 = 56 below the top of the area.
  const int32_t y = list.V().Area().top + 3 * list.RowPixels() + list.RowPixels() / 2;
  HWND control = d.ControlWindow(3);
  SendMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, y));
  SendMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(10, y));
  // First the very same value as in the list, then its text.
  EXPECT_EQ(DialogListFirstSelected(&d, 3), items.GetItem(3));
  EXPECT_STREQ(reinterpret_cast<const char*>(DialogListFirstSelected(&d, 3)), "R");
  SendMessageA(control, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(DialogListFirstSelected(&d, 3)), "U");
  d.Cancel();
}

// A list window of series names whose items drag as kind 1025.
class SeriesList : public EListDocument {
 public:
  SeriesList() : EListDocument(dragoption::kDrag) { SetTitle("Series", false); }
  int DragKind() override { return 1025; }
};

// Takes drops of one kind and records them.
class DropTarget : public EDocument {
 public:
  explicit DropTarget(int kind) : kind_(kind) { SetTitle("Target", false); }
  bool AcceptsDrag(int kind, EDocument*) override { return kind == kind_; }
  // The item arrives as the address of a name. Its text is copied into the record at once.
  bool DropItem(int, int, int, intptr_t item) override {
    dropped.push_back(reinterpret_cast<const char*>(item));
    return true;
  }
  std::vector<std::string> dropped;

 private:
  int kind_;
};

// The same gesture runs twice, against a target that takes the list's kind 1025 and one that takes
// only 1026.
TEST(DragAndDrop, ListItemsDropOnlyWhereTheirKindIsTaken) {
  static const char* const kNames[] = {"GDP", "CPI", "M1"};
  for (int accepted : {1025, 1026}) {
    SeriesList* source = CreateDocument<SeriesList>();
    DropTarget* target = CreateDocument<DropTarget>(accepted);
    ASSERT_TRUE(source && target);
    for (const char* name : kNames) source->Append(reinterpret_cast<EList::Value>(name));
    target->Activate();
    source->Activate();
    // Tiling leaves the centre of the target uncovered by the source. It also changes the windows'
    // sizes, so it comes before any position is worked out.
    Command(10044);  // side by side
    source->ItemsChanged();
    HWND s = source->Window();
    const int32_t y = source->V().Area().top + source->RowPixels() + 2;  // item 1
    // This first click only selects the item. The drag needs a second press on an item that is
    // already selected.
    SendMessageA(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, y));
    SendMessageA(s, WM_LBUTTONUP, 0, MAKELPARAM(10, y));
    ASSERT_TRUE(source->IsSelected(1));
    // Press on the selection, move over the target, release there.
    SendMessageA(s, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, y));
    RECT tr;
    GetClientRect(target->Window(), &tr);
    POINT p{tr.right / 2, tr.bottom / 2};
    ClientToScreen(target->Window(), &p);
    // The real pointer is moved as well, so that the pointer's position and the coordinates in the
    // message name the same point.
    SetCursorPos(p.x, p.y);
    ScreenToClient(s, &p);
    // The point lies outside the source window and may be negative. MAKELPARAM keeps the low 16
    // bits of each coordinate, so -40 travels as 0xFFD8 and is read back as a signed number.
    SendMessageA(s, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    // Checked while the button is still down: the pointer tells whether a drop would be taken
    // before it happens.
    EXPECT_EQ(CursorKind(), accepted == 1025 ? cursor::kDropFiles : cursor::kNoDrop) << accepted;
    SendMessageA(s, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    EXPECT_EQ(target->dropped, accepted == 1025 ? std::vector<std::string>{"CPI"} : std::vector<std::string>{})
        << accepted;
    // The arrow comes back after a refused drop as well as an accepted one.
    EXPECT_EQ(CursorKind(), cursor::kArrow);
    CloseAll();
  }
}

TEST(ReportWindows, TitledReportOfAProgramOpensInAWindow) {
  static_cast<MOLVAppl*>(App())->InstallWindowServices();
  const std::string dir = GuiRunFolder("report-window");
  const std::string program = dir + "/regions.prg";
  // The unnamed stream is destroyed at the end of this statement, which writes out and closes the
  // program file before it is run.
  std::ofstream(program) << "DECLARE VECTOR[STRING] H(2)\nCOMPUTE H(1) = \"Region\"\nCOMPUTE H(2) = \"Sales\"\n"
                            "REPORT(ACTION=DEFINE, HLABELS=H)\n"
                            "REPORT(ATROW=1, ATCOL=1) \"North\" 12.5\nREPORT(ATROW=2, ATCOL=1) \"South\" 7\n"
                            "REPORT(ACTION=SHOW,WINDOW=\"Sales by region\")\n";
  ASSERT_TRUE(static_cast<MOLVAppl*>(App())->RunProgramFileBatch(program));
  EDocument* doc = App()->GetActiveDocument();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->Title(), "Sales by region");
  EXPECT_NE(dynamic_cast<EReport*>(doc), nullptr);
  char caption[64] = "";
  GetWindowTextA(doc->Window(), caption, sizeof caption);
  EXPECT_STREQ(caption, "Sales by region");
  // Nothing of the table is listed in the output file.
  const std::string out = ReadTextFile(dir + "/regions.OUT");
  EXPECT_NE(out.find("WINDOW=\"Sales by region\""), std::string::npos);
  // "North" only where the program's line is echoed.
  EXPECT_EQ(out.rfind("North"), out.find("\"North\"") + 1) << out;
  EXPECT_EQ(out.find("12.5000"), std::string::npos) << out;
  Command(10027);
  Command(10024);
  const std::string copied = ClipboardBytes(CF_TEXT, true);
  EXPECT_NE(copied.find("North\t12.5"), std::string::npos) << copied;
  EXPECT_NE(copied.find("South\t7"), std::string::npos) << copied;
  // Position 0 means that the labels given with HLABELS lead the copied text.
  EXPECT_EQ(copied.find("Region"), 0u) << copied;
  CloseAll();
  // Takes out the opener for report windows, so that it does not stay in place for tests that run
  // later in the same process.
  SetReportWindowOpener(nullptr);
}

}  // namespace
