// The series window and the analysis views, driven in the running program:
// its rows follow the workspace, %SELSERIES reads its selection, and its
// toolbar opens the statistics report and the autocorrelations of R's
// LakeHuron and lynx.
#include <fstream>
#include <string>
#include <vector>

#include "app/win32/graphdoc.h"
#include "app/win32/serieslistwin.h"
#include "app/win32/serieswindow.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "framework/win32/tabledoc.h"
#include "framework/win32/toolbar.h"
#include "tests/gui/interactive/driver.h"

namespace {
using namespace idrive;

// Counts whole-line matches over all the output so far. Output accumulates, so a caller takes the
// count first and expects it to grow by one, which tells a new "0 0" from an old one.
int LinesEqual(const std::string& text) {
  int n = 0;
  for (const std::string& l : Lines(Output())) n += l == text;
  return n;
}

// Presses and releases the active window's toolbar button of that code.
void PressToolbarButton(EDocument* doc, int code) {
  EToolButtonList& buttons = doc->Buttons();
  // Button positions run from 1 to Count() inclusive, unlike the table rows below, which start at
  // 0.
  for (int i = 1; i <= buttons.Count(); ++i) {
    if (buttons.CommandAt(i) != code) continue;
    const EToolButton& b = buttons.At(i);
    const LPARAM at = MAKELPARAM(b.left + 5, (b.top + b.bottom) / 2);
    // The click is posted, not sent, so this returns before the program has acted on it; callers
    // follow it with WaitFor. The toolbar window is shared, so doc has to be the active document
    // for the point to hit its button.
    PostMessageA(App()->ToolbarWindow(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(App()->ToolbarWindow(), WM_LBUTTONUP, 0, at);
    return;
  }
  ADD_FAILURE() << "no toolbar button " << code;
}

// The row of the series window that shows the name, -1 when none.
int32_t RowOf(MOLVSeriesList* list, const std::string& name) {
  for (int32_t r = 0; r < list->GetCount(); ++r) {
    TableCellText cell;
    list->GetCell(r, 0, &cell);
    if (cell.text == name) return r;
  }
  return -1;
}

// Joins columns 0 to 2 with single blanks: name, first entry, last entry, as in "A 1990:01
// 1992:04".
std::string RowText(MOLVSeriesList* list, int32_t row) {
  std::string text;
  for (int c = 0; c < 3; ++c) {
    TableCellText cell;
    list->GetCell(row, c, &cell);
    text += (c ? " " : "") + cell.text;
  }
  return text;
}

// Clears the old selection first, then adds one row per name. A name without a row is skipped
// silently. Activating the list last puts its buttons on the toolbar for a following
// PressToolbarButton.
void SelectOnly(MOLVSeriesList* list, const std::vector<std::string>& names) {
  OnProgramThread([&] {
    list->SetAll(false);
    for (const std::string& n : names) {
      const int32_t r = RowOf(list, n);
      if (r >= 0) list->SetRange(r, r, true);
    }
    list->Activate();
  });
}

// Drops the header line, then parses what follows the first comma of each line: "1875,580.38"
// gives 580.38. A file that does not open gives an empty vector, while a line without a number
// makes std::stod throw.
std::vector<double> CsvColumn(const std::string& file) {
  std::ifstream in(std::string(MOLV_SOURCE_DIR) + "/tests/programs/datafile_hl.files/" + file);
  std::string line;
  std::getline(in, line);
  std::vector<double> values;
  while (std::getline(in, line)) values.push_back(std::stod(line.substr(line.find(',') + 1)));
  return values;
}

void Store(const char* name, int32_t first, const std::vector<double>& values) {
  SeriesRecord* s = SeriesFindOrCreateByName(name);
  EntryRange r;
  r.first = first;
  // The range is inclusive: 98 values from entry 55 end at 55 + 98 - 1 = 152.
  r.last = first + static_cast<int32_t>(values.size()) - 1;
  EntryValues v = SeriesPrepareWrite(s, &r).As<double>();
  // The values are indexed by entry number, not from 0, hence the offset by first.
  for (size_t i = 0; i < values.size(); ++i) v[first + static_cast<int32_t>(i)] = values[i];
  NotifySeriesListChanged();
}

TEST(SeriesWindow, RowsSelectionAndViews) {
  MOLVTextDocument* doc = InputWindow();
  ASSERT_NE(doc, nullptr);
  // Before any series window: %SELSERIES is 0 x 0.
  const int zeros = LinesEqual("0 0");
  Enter(doc, "DECLARE VECTOR[INTEGER] SELV");
  Enter(doc, "COMPUTE SELV = %SELSERIES()");
  Enter(doc, "DISPLAY %ROWS(SELV) %COLS(SELV)");
  EXPECT_EQ(LinesEqual("0 0"), zeros + 1) << Lines(Output()).back();

  Enter(doc, "CALENDAR(Q) 1990 1");
  Enter(doc, "ALLOCATE 1992:4");
  Enter(doc, "SET A = T");
  EXPECT_FALSE(MenuState(cmd::kShowSeriesWindow) & MF_GRAYED);
  Command(cmd::kShowSeriesWindow);
  ASSERT_TRUE(Idle());
  MOLVSeriesList* list = SeriesWindow();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(Caption(list->Window()), "List of Series");
  ASSERT_EQ(list->Buttons().Count(), 9);  // eight buttons and a separator
  const int32_t a = RowOf(list, "A");
  ASSERT_GE(a, 0);
  EXPECT_EQ(RowText(list, a), "A 1990:01 1992:04");

  // A series made later appears after the next line ran.
  Enter(doc, "SET B = 2*T");
  EXPECT_GE(RowOf(list, "B"), 0);
  SelectOnly(list, {"A", "B"});
  OnProgramThread([doc] { doc->Activate(); });
  Enter(doc, "COMPUTE SELV = %SELSERIES()");
  // Expects "2 1 1": two rows, one column, and 1 for true because the selected series come in
  // ascending order.
  Enter(doc, "DISPLAY %ROWS(SELV) %COLS(SELV) SELV(1)<SELV(2)");
  EXPECT_TRUE(HasLine(Output(), "2 1 1")) << Lines(Output()).back();

  // LakeHuron and lynx, annual: Basic Statistics, then Autocorrelations.
  Enter(doc, "CALENDAR(A) 1821");
  // Annual from 1821, 1972 is entry 152. LYNX fills entries 1 to 114 (1821 to 1934) and HURON 55
  // to 152 (1875 to 1972), so each leaves part of the range unset.
  Enter(doc, "ALLOCATE 1972");
  OnProgramThread([] {
    Store("LYNX", 1, CsvColumn("lynx.csv"));
    Store("HURON", 55, CsvColumn("lakehuron.csv"));
  });
  Enter(doc, "DISPLAY %NA");
  SelectOnly(list, {"HURON", "LYNX"});
  PressToolbarButton(list, serieslistbutton::kStatistics);
  EReport* report = nullptr;
  // The cast gives null while another kind of document is active, so this polls until the report
  // has opened and become active.
  ASSERT_TRUE(WaitFor([&] {
    report = dynamic_cast<EReport*>(App()->GetActiveDocument());
    return report != nullptr;
  }));
  EXPECT_EQ(Caption(report->Window()), "Descriptive Statistics");
  OnProgramThread([report] {
    report->SelectAll();
    report->Copy();
  });
  // The report is checked through its copied text. 98 and 114 are the observation counts of the
  // two series, so unset entries must not be counted.
  const std::string copied = ClipboardText();
  for (const char* number : {"HURON", "98", "579.00408163", "1.31829853", "575.96000000", "581.86000000", "LYNX",
                             "114"})
    EXPECT_NE(copied.find(number), std::string::npos) << number << "\n" << copied;

  SelectOnly(list, {"HURON"});
  PressToolbarButton(list, serieslistbutton::kAutocorrelations);
  ASSERT_TRUE(WaitFor([] {
    for (HWND w : Children())
      if (Caption(w) == "Autocorrelations of HURON") return true;
    return false;
  }));
  EGraphDoc* graph = CurrentGraphWindow();
  ASSERT_NE(graph, nullptr);
  EXPECT_TRUE(graph->Finished());

  // The series editor's histogram button: "Frequency Plot: HURON".
  OnProgramThread([list] { list->ActivateItem(RowOf(list, "HURON"), 0); });
  // Activating the row opens the series editor as the active document, which PressToolbarButton
  // then relies on.
  auto* editor = dynamic_cast<TSEditDocument*>(App()->GetActiveDocument());
  ASSERT_NE(editor, nullptr);
  PressToolbarButton(editor, tsbutton::kHistogram);
  ASSERT_TRUE(WaitFor([] {
    for (HWND w : Children())
      if (Caption(w) == "Frequency Plot: HURON") return true;
    return false;
  }));

  // Closed, the window no longer answers %SELSERIES.
  OnProgramThread([] {
    // Closes the list, report, graph and editor but keeps the input and output windows, which the
    // last lines still need. The list pointer is not used after this.
    for (EDocument* d : DocumentsOf<EDocument>())
      if (d != static_cast<EDocument*>(Input()) && d != static_cast<EDocument*>(Output())) d->CloseWindow();
  });
  EXPECT_EQ(SeriesWindow(), nullptr);
  OnProgramThread([doc] { doc->Activate(); });
  Enter(doc, "COMPUTE SELV = %SELSERIES()");
  Enter(doc, "DISPLAY %ROWS(SELV) %COLS(SELV)");
  // One more than after the first check: the "2 1 1" line in between does not equal "0 0".
  EXPECT_EQ(LinesEqual("0 0"), zeros + 2);
}

}  // namespace
