// Report windows, the list of global variables and SELECT's "Selection"
// dialog, driven in the running program as a user drives them.
#include <string>
#include <vector>

#include "app/win32/globalswin.h"
#include "app/win32/matrixwin.h"
#include "app/win32/reportwin.h"
#include "core/report/reportshow.h"
#include "framework/win32/listwin.h"
#include "tests/gui/interactive/driver.h"

namespace {
using namespace idrive;

// Null when the active document is of another type, so a test's null check covers both the
// window's kind and its being in front.
template <class D>
D* ActiveOf() {
  return dynamic_cast<D*>(App()->GetActiveDocument());
}

// The value of a report window's first cell.
double FirstValue(EReport* report) {
  // The text is dropped. The -1 is none of the values 12 to 3 expected below, so a cell left
  // unwritten would show in the comparison.
  std::string text;
  double value = -1;
  report->GetExportCell(0, 0, &text, &value);
  return value;
}

TEST(Reports, TitledWindowsRestoredReportsAndCloseAll) {
  MOLVTextDocument* doc = InputWindow();
  ASSERT_NE(doc, nullptr);
  // The kept reports belong to the whole program. Emptying them makes the grayed Restore item and
  // the exact order below independent of what ran before.
  OnProgramThread([] { ClearRecentReports(); });
  const size_t program_windows = DocumentsOf<MOLVTextDocument>().size();
  EXPECT_TRUE(MenuState(cmd::kRestoreReport) & MF_GRAYED);
  for (const char* line : {"DO I=1,12", "REPORT(ACTION=DEFINE)", "REPORT(ATROW=1,ATCOL=1) I", "REPORT(ACTION=SHOW)",
                           "END DO"})
    Enter(doc, line);
  // A SHOW without WINDOW opens no window here, but its report is kept, which enables Restore.
  EXPECT_TRUE(DocumentsOf<EReport>().empty());
  EXPECT_FALSE(MenuState(cmd::kRestoreReport) & MF_GRAYED);

  // This shows the report left from I=12. It must not join the kept ones, or 12 would come back
  // twice below.
  Enter(doc, "REPORT(ACTION=SHOW,WINDOW=\"Titled\")");
  MOLVReport* titled = ActiveOf<MOLVReport>();
  ASSERT_NE(titled, nullptr);
  EXPECT_EQ(Caption(titled->Window()), "Titled");
  ASSERT_EQ(titled->Buttons().Count(), 3);
  const char* const kTips[] = {"Save", "Print", "Select All"};
  for (int i = 1; i <= 3; ++i) {
    char tip[32] = "";
    // A button's tip is the string resource with the same number as its bitmap.
    LoadStringA(GetModuleHandleA(nullptr), titled->Buttons().At(i).up_bitmap, tip, sizeof tip);
    EXPECT_STREQ(tip, kTips[i - 1]);
    EXPECT_EQ(titled->Buttons().CommandAt(i), i);
  }

  // Ten restores open the kept reports newest first, then the item grays.
  std::vector<double> restored;
  for (int k = 0; k < 10; ++k) {
    Command(cmd::kRestoreReport);
    MOLVReport* report = ActiveOf<MOLVReport>();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(Caption(report->Window()), "Report");
    restored.push_back(FirstValue(report));
  }
  // Twelve were kept one after another but only the last ten remain, so 1 and 2 are gone. Each
  // restore also takes its report off the list, hence the grayed item after the tenth.
  EXPECT_EQ(restored, (std::vector<double>{12, 11, 10, 9, 8, 7, 6, 5, 4, 3}));
  EXPECT_TRUE(MenuState(cmd::kRestoreReport) & MF_GRAYED);
  // The ten restored windows and the titled one.
  EXPECT_EQ(DocumentsOf<MOLVReport>().size(), 11u);

  // A statistics view (an EReport) stays when the report windows close.
  OnProgramThread([] {
    // Built on the program thread, because a window's messages are handled by the thread that
    // created it.
    ReportTable t;
    ReportInit(t);
    ReportSetInteger(t, 0, 0, 0, 7);
    if (EReport* view = CreateDocument<EReport>(t, std::string("Statistics"))) view->Activate();
    ReportFree(t);
  });
  Command(cmd::kCloseAllReports);
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(DocumentsOf<MOLVReport>().empty());
  ASSERT_EQ(DocumentsOf<EReport>().size(), 1u);
  EXPECT_EQ(Caption(DocumentsOf<EReport>()[0]->Window()), "Statistics");
  EXPECT_EQ(DocumentsOf<MOLVTextDocument>().size(), program_windows);
  SendMessageA(DocumentsOf<EReport>()[0]->Window(), WM_CLOSE, 0, 0);
  // The next test types into the input window, so it is brought back to the front.
  OnProgramThread([doc] { doc->Activate(); });
}

// Clicks item `row` of the "Selection" dialog's list (with Control held when asked).
void ClickItem(HWND box, int32_t row, bool control) {
  HWND list = GetDlgItem(box, 1004);
  // The window's user data holds an EDialogControlObject pointer. It has to be read back as that
  // type first; the dynamic_cast then checks for the list and adjusts the pointer.
  auto* object = dynamic_cast<DialogSelectList*>(
      reinterpret_cast<EDialogControlObject*>(GetWindowLongPtrA(list, GWLP_USERDATA)));
  ASSERT_NE(object, nullptr);
  // Aims at the middle of the row: with rows 16 pixels high, row 3 is hit 56 pixels below the
  // area's top. No scroll position is added, so the row must be in view with the list at its top.
  const int y = object->V().Area().top + row * object->RowPixels() + object->RowPixels() / 2;
  // Control travels in the message's key flags; the keyboard itself is not touched.
  const WPARAM keys = control ? MK_CONTROL : 0;
  SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(10, y));
  SendMessageA(list, WM_LBUTTONUP, keys, MAKELPARAM(10, y));
}

TEST(Selection, SelectPicksFromTheList) {
  MOLVTextDocument* doc = InputWindow();
  ASSERT_NE(doc, nullptr);
  for (const char* line : {"DECLARE VECTOR[STRING] V(30)", "DO I=1,30", "COMPUTE V(I) = \"Item\"", "END DO",
                           "COMPUTE C = 0"})
    Enter(doc, line);

  // Typed with its own line end, because the statement stays at the dialog until the clicks below
  // answer it.
  Type(doc, "SELECT(STR=V,PRO=\"Pick\",STA=S) C\r");
  HWND box = WaitDialog("Selection");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Caption(GetDlgItem(box, 1003)), "Pick");
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(GetDlgItem(box, 1004), SB_VERT, &si));
  // Thirty items scroll over 0 to 29 with 20 in view, so the rows clicked in this test need no
  // scrolling.
  EXPECT_EQ(si.nPage, 20u);
  EXPECT_EQ(si.nMax, 29);
  ClickItem(box, 3, false);
  Click(box, IDOK);
  ASSERT_TRUE(Idle());
  Enter(doc, "DISPLAY C S");
  // Rows count from 0 but SELECT answers from 1: row 3 gives C = 4. S is 1 after OK.
  EXPECT_TRUE(HasLine(Output(), "4 1")) << Lines(Output()).back();

  // Two variables: several items.
  Type(doc, "SELECT(STR=V,PRO=\"Pick\",STA=S) W N\r");
  box = WaitDialog("Selection");
  ASSERT_NE(box, nullptr);
  ClickItem(box, 1, false);
  // With Control the click adds row 4 to row 1. W then holds 2 and 5, N their number 2, and S is
  // 1.
  ClickItem(box, 4, true);
  Click(box, IDOK);
  ASSERT_TRUE(Idle());
  Enter(doc, "DISPLAY W(1) W(2) N S");
  EXPECT_TRUE(HasLine(Output(), "2 5 2 1"));

  Type(doc, "SELECT(STR=V,PRO=\"Pick\",STA=S) C\r");
  box = WaitDialog("Selection");
  ASSERT_NE(box, nullptr);
  ClickItem(box, 9, false);
  Click(box, IDCANCEL);
  ASSERT_TRUE(Idle());
  Enter(doc, "DISPLAY C S");
  // Cancel discards the click on row 9: C keeps the 4 of the first pick and S becomes 0.
  EXPECT_TRUE(HasLine(Output(), "4 0"));
}

// The list's rows as "name value".
std::vector<std::string> Rows(MOLVHashList* list) {
  std::vector<std::string> out;
  int32_t rows = 0, columns = 0;
  list->GetDimensions(&rows, &columns);
  for (int32_t r = 0; r < rows; ++r) {
    TableCellText name, value;
    list->GetCell(r, 0, &name);
    // Column 1 is passed over; the value's text is in column 2.
    list->GetCell(r, 2, &value);
    out.push_back(name.text + " " + value.text);
  }
  return out;
}

// Rows whose names start with the prefix.
std::vector<std::string> RowsStarting(MOLVHashList* list, const std::string& prefix) {
  // Narrows the list to a test's own variables, as it also holds reserved names and whatever else
  // the program has defined.
  std::vector<std::string> out;
  for (const std::string& row : Rows(list))
    if (row.compare(0, prefix.size(), prefix) == 0) out.push_back(row);
  return out;
}

// Compares the whole name up to the first space, so GVA does not match the row "GVAB 7". Gives -1
// when the name is not listed; a row number holds only until the list changes.
int32_t RowOf(MOLVHashList* list, const std::string& name) {
  const std::vector<std::string> rows = Rows(list);
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].substr(0, rows[i].find(' ')) == name) return static_cast<int32_t>(i);
  return -1;
}

void SelectRows(MOLVHashList* list, const std::vector<std::string>& names) {
  std::vector<int32_t> rows;
  // Each name must be in the list, since a -1 from RowOf would be passed on as a row.
  for (const std::string& n : names) rows.push_back(RowOf(list, n));
  OnProgramThread([&] {
    list->Activate();
    // Clears the old selection first, as each SetRange then adds one row to it.
    list->SelectEverything(false);
    for (int32_t r : rows) list->SetRange(r, r, true);
    // The menus are refreshed here so that a test reading the Delete item next sees the state for
    // this selection.
    list->InvalidateMenus();
    App()->RefreshMenusIfChanged();
  });
}

TEST(Globals, ListShowsDefinesAndDeletes) {
  MOLVTextDocument* doc = InputWindow();
  ASSERT_NE(doc, nullptr);
  // GVB is defined before GVA, so the expected rows also show that the list sorts by name.
  for (const char* line : {"COMPUTE GVB = 2", "COMPUTE GVA = 1.5", "DECLARE RECTANGULAR GVM(3,4)", "COMPUTE GVN = %NA"})
    Enter(doc, line);
  Command(cmd::kShowAllSymbols);
  MOLVHashList* list = ActiveOf<MOLVHashList>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Caption(list->Window()), "List of Global Variables");
  // A REAL holding the missing value reads NA.
  EXPECT_EQ(RowsStarting(list, "GV"), (std::vector<std::string>{"GVA 1.5", "GVB 2", "GVM 3 x 4", "GVN NA"}));
  // Reserved names and built-in functions are listed too.
  EXPECT_GE(RowOf(list, "SQRT"), 0);
  // A matrix's row opens it in the matrix viewer (a double click or Enter).
  OnProgramThread([list] { list->ActivateItem(RowOf(list, "GVM"), 0); });
  ASSERT_TRUE(WaitFor([] { return !DocumentsOf<MatrixSpread>().empty(); }));
  MatrixSpread* viewer = DocumentsOf<MatrixSpread>().front();
  EXPECT_EQ(viewer->Title(), "GVM");
  OnProgramThread([viewer, list] {
    viewer->Close();
    list->Activate();
  });

  // The open list takes up a new variable without being shown again, and in its sorted place.
  Enter(doc, "COMPUTE GVAB = 7");
  EXPECT_EQ(RowsStarting(list, "GV"),
            (std::vector<std::string>{"GVA 1.5", "GVAB 7", "GVB 2", "GVM 3 x 4", "GVN NA"}));

  // These two rows are not adjacent: GVAB and GVB lie between them and must survive.
  SelectRows(list, {"GVA", "GVM"});
  EXPECT_FALSE(MenuState(cmd::kDelete) & MF_GRAYED);
  Command(cmd::kDelete);
  EXPECT_EQ(RowsStarting(list, "GV"), (std::vector<std::string>{"GVAB 7", "GVB 2", "GVN NA"}));
  // Asks the interpreter, to show that the variable itself went and not just its row.
  Enter(doc, "DISPLAY GVA");
  EXPECT_TRUE(HasLine(Output(), "## GVA is not defined"));

  // A reserved name among the selected: one alert, the others go.
  SelectRows(list, {"GVB", "SQRT"});
  // Posted, so this thread is free to find and answer the alert that holds up the command.
  PostMessageA(Frame(), WM_COMMAND, cmd::kDelete, 0);
  HWND box = WaitDialog("Alert");
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(BoxText(box), "Reserved names cannot be deleted");
  Click(box, IDOK);
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(box); }));
  ASSERT_TRUE(Idle());
  EXPECT_EQ(RowsStarting(list, "GV"), (std::vector<std::string>{"GVAB 7", "GVN NA"}));
  EXPECT_GE(RowOf(list, "SQRT"), 0);
  OnProgramThread([] { App()->RefreshMenusIfChanged(); });
  EXPECT_TRUE(MenuState(cmd::kDelete) & MF_GRAYED);
  SendMessageA(list->Window(), WM_CLOSE, 0, 0);
  OnProgramThread([doc] { doc->Activate(); });
}

}  // namespace
