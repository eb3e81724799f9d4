/*
 * Shows the workspace's series in a read-only table and runs views, exports, drags and edits on
 * the rows selected there. The rows hold series numbers, and names and dates are looked up from
 * the number when a cell is drawn. A change in the workspace marks the window stale through a
 * notice, and the refill waits for the next refresh notice or for ShowSeriesWindow. One global
 * pointer, set by the constructor and cleared by the destructor, lets the hooks find the window.
 * InstallSeriesWindow connects those hooks and must run before series changes can reach the
 * window.
 */
#include "app/win32/serieslistwin.h"

#include <memory>

#include "app/model/serieseditors.h"
#include "app/win32/graphdoc.h"
#include "app/win32/molvappl.h"
#include "app/win32/serieswindow.h"
#include "app/win32/seriesviews.h"
#include "core/base/hooks.h"
#include "core/report/report.h"
#include "core/workspace/series.h"
#include "framework/model/filetypes.h"
#include "framework/win32/exportdoc.h"
#include "framework/win32/filedialogs.h"
#include "framework/win32/state.h"

namespace {
MOLVSeriesList* g_window = nullptr;

// The toolbar "WorkingSeriesList".
EToolButton g_buttons[] = {
    {151, 0, serieslistbutton::kSelectAll, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {201, 0, serieslistbutton::kGraph, 0, 0, 0, 0, 0, 0},
    {202, 0, serieslistbutton::kHistogram, 0, 0, 0, 0, 0, 0},
    {203, 0, serieslistbutton::kBoxPlots, 0, 0, 0, 0, 0, 0},
    {205, 0, serieslistbutton::kAutocorrelations, 0, 0, 0, 0, 0, 0},
    {204, 0, serieslistbutton::kStatistics, 0, 0, 0, 0, 0, 0},
    {207, 0, serieslistbutton::kCovariance, 0, 0, 0, 0, 0, 0},
    {206, 0, serieslistbutton::kViewData, 0, 0, 0, 0, 0, 0},
    {0, 0, -1, 0, 0, 0, 0, 0, 0},
};

struct ColumnSpec {
  const char* header;
  int32_t width;
  char sample;
};
constexpr ColumnSpec kColumns[3] = {{"Name", 16, 'N'}, {"Start", 10, '0'}, {"End", 10, '0'}};

void Alert(const char* text) {
  if (Hooks().show_alert) Hooks().show_alert(text);
}

void EnableCommands(std::initializer_list<int> ids, bool enable) {
  if (EApplication* app = EApplication::Get())
    for (int id : ids) app->EnableCommand(id, enable);
}

// Every window has been told since the last idle point: a program making
// many series tells them once.
bool g_told = false;
void SeriesListChanged() {
  // The first change sends the notice and later ones return here, until OnNotify lowers the flag.
  // Creating 500 series in one run thus costs one round of notices instead of 500.
  if (g_told) return;
  g_told = true;
  if (EApplication* app = EApplication::Get()) app->NotifyAllDocuments(notice::kSeriesListChanged, 0);
}

bool SelectedSeries(std::vector<int32_t>* numbers) {
  // False means there is no series window. A window with nothing selected gives true and an empty
  // list.
  if (!g_window) return false;
  *numbers = g_window->SelectedNumbers();
  return true;
}

// A workspace series in a series edit window.
class WorkspaceSeriesDocument : public TSEditDocument {
 public:
  WorkspaceSeriesDocument() : TSEditDocument(std::make_unique<SeriesEditModel>(), false) {}
  bool Open(const std::string& name) {
    // The title is read after the model has opened the series, since it comes from the model. On
    // false the caller has to destroy the document.
    if (!static_cast<SeriesEditModel&>(Model()).Open(name)) return false;
    SetTitle(Model().Title(), true);
    return true;
  }
};
}  // namespace

MOLVSeriesList::MOLVSeriesList()
    : EHybridDocument(false, tablestyle::kReadOnly,
                      dragoption::kDoubleClick | dragoption::kSelectOnClick | dragoption::kDrag) {
  SetPathTitle(kTitle, false);
  Buttons().SetButtons(g_buttons);
  g_window = this;
}

MOLVSeriesList::~MOLVSeriesList() {
  // The pointer is cleared only if it still means this window, so a window created later keeps its
  // registration.
  if (g_window == this) g_window = nullptr;
}

void MOLVSeriesList::GetDimensions(int32_t* rows, int32_t* columns) {
  *rows = static_cast<int32_t>(numbers_.size());
  *columns = 3;
}

int MOLVSeriesList::GetCell(int32_t row, int32_t column, TableCellText* cell) {
  cell->Clear();
  // Positions outside the table are answered before GetItem is asked for a row that does not
  // exist.
  if (row < 0 || row >= GetCount() || column < 0 || column >= 3) return cellkind::kNothing;
  cell->text = SeriesRowCell(static_cast<int32_t>(GetItem(row)), column);
  cell->alignment = cellalign::kLeft;
  cell->selected = IsSelected(row);
  return cellkind::kNormal;
}

int32_t MOLVSeriesList::GetColumnHeader(int32_t column, std::string* text, int* alignment) {
  *text = column >= 0 && column < 3 ? kColumns[column].header : "";
  *alignment = cellalign::kCentre;
  return ColumnWidth(column);
}

void MOLVSeriesList::GetColumnHeader(int32_t column, std::string* text, int32_t* width, char* kind) {
  if (column < 0 || column >= 3) return;
  *text = kColumns[column].header;
  *width = kColumns[column].width;
  *kind = kColumns[column].sample == 'N' ? 'N' : '0';
}

int32_t MOLVSeriesList::ColumnWidth(int32_t column) {
  if (column < 0 || column >= 3) return 0;
  // A width of 0 stands for not yet measured. The measured width is kept only once the line height
  // is known; until then each call measures again, so a width taken too early does not stick.
  if (widths_[column] > 0) return widths_[column];
  const int32_t width = TextWidthWithMargin(kColumns[column].width, kColumns[column].sample);
  if (LineHeight() > 0) widths_[column] = width;
  return width;
}

int MOLVSeriesList::OnNotify(int code, intptr_t) {
  if (code == notice::kSeriesListChanged) {
    // Marking is all that happens here. The list is read again later, when the run of changes is
    // over.
    stale_ = true;
  } else if (code == notice::kRefreshWhenStale) {
    g_told = false;
    // A hidden window stays stale and is refilled at a later refresh notice, once it is visible,
    // or by ShowSeriesWindow.
    if (stale_ && Window() && IsWindowVisible(Window())) Refill();
  }
  return 0;
}

// Reads the series numbers afresh and makes them the row items. The count is set before the items
// so that the rows exist, and the scroll ranges and painting follow once the rows are complete.
// The menus are invalidated because commands may depend on the new list.
void MOLVSeriesList::Refill() {
  numbers_ = ListedSeriesNumbers();
  const auto n = static_cast<int32_t>(numbers_.size());
  SetCount(n, false);
  for (int32_t i = 0; i < n; ++i) SetItem(i, numbers_[static_cast<size_t>(i)]);
  stale_ = false;
  UpdateRanges();
  RepaintAll();
  InvalidateMenus();
}

std::vector<int32_t> MOLVSeriesList::SelectedNumbers() {
  std::vector<int32_t> numbers;
  BeginSelectedScan();
  // A negative index ends the scan. BeginSelectedScan has to come first, because the scan position
  // is kept in the window and not in this loop.
  for (int32_t i = NextSelectedIndex(); i >= 0; i = NextSelectedIndex())
    numbers.push_back(static_cast<int32_t>(GetItem(i)));
  return numbers;
}

std::vector<ViewSeries> MOLVSeriesList::SelectedViews() {
  std::vector<ViewSeries> views;
  for (int32_t number : SelectedNumbers()) {
    ViewSeries v;
    // Series without valid data are dropped, so the result can be shorter than the selection, or
    // empty.
    if (ViewSeriesOf(number, &v)) views.push_back(std::move(v));
  }
  return views;
}

void MOLVSeriesList::ShowSelectionReport(bool (*make)(ReportTable&, const std::vector<int32_t>&), const char* title,
                                         const char* empty) {
  const std::vector<int32_t> numbers = SelectedNumbers();
  if (numbers.empty()) return;
  ReportTable table;
  bool ok = false;
  // Two failures are kept apart. If the run itself breaks off, its message has been shown and no
  // second one follows; if it completes but the maker returns false, the text for missing data
  // appears. In both cases ok stays false and no window opens, and the table is still freed below.
  if (RunShowingMessages([&] { ok = make(table, numbers); }) && !ok) Alert(empty);
  if (ok) OpenViewReport(table, title);
  ReportFree(table);
}

void MOLVSeriesList::DoToolbarButton(int code) {
  switch (code) {
    case serieslistbutton::kSelectAll: SelectAll(); return;
    case serieslistbutton::kGraph:
      // Each selected series gets a graph window of its own. With three rows selected, of which
      // one has no valid data, two windows open.
      for (const ViewSeries& v : SelectedViews()) SeriesGraphView(v);
      return;
    case serieslistbutton::kHistogram:
      for (const ViewSeries& v : SelectedViews()) FrequencyPlotView(v);
      return;
    case serieslistbutton::kBoxPlots:
      for (const ViewSeries& v : SelectedViews()) BoxPlotView(v);
      return;
    case serieslistbutton::kAutocorrelations:
      for (const ViewSeries& v : SelectedViews()) AutocorrelationsView(v);
      return;
    case serieslistbutton::kStatistics: {
      // Without this check an empty selection would open a report with no rows. The check counts
      // selected rows, not series with valid data.
      if (GetSelectedCount() == 0) return;
      StatisticsView(SelectedViews());
      return;
    }
    case serieslistbutton::kCovariance:
      ShowSelectionReport(CovarianceReport, kCovarianceTitle, kNoDataForCalculation);
      return;
    case serieslistbutton::kViewData:
      ShowSelectionReport(DataViewReport, "Data View", kNoDataToDisplay);
      return;
    default: return;
  }
}

void MOLVSeriesList::UpdateMenus() {
  // The base class sets its states first, so the calls below have the last word on the commands
  // they name.
  ETwoDDisplayDocument::UpdateMenus();
  EnableCommands({cmd::kExport, cmd::kSelectAll}, true);
  // Print, Save As, Save, Merge, Undo, Cut, Paste, Clear, Find, Find Next, Replace.
  EnableCommands({10010, 10007, 10006, 10009, 10021, 10023, 10025, 10026, 10031, 10032, 10033}, false);
}

void MOLVSeriesList::ActivateItem(int32_t row, int32_t) {
  const std::string name = SeriesRowCell(static_cast<int32_t>(GetItem(row)), 0);
  // An empty name means the row's number no longer leads to a series, as can happen between a
  // deletion and the refill.
  if (name.empty()) return;
  WorkspaceSeriesDocument* doc = CreateDocument<WorkspaceSeriesDocument>();
  if (!doc) return;
  // The window exists before the series is opened in it, so a failed open has to destroy it here,
  // before it is activated.
  if (!doc->Open(name)) {
    doc->DestroySelf();
    return;
  }
  doc->Activate();
}

// Hands out the selected series one per call, with drag_cursor_ remembering where to go on. With
// rows 1 and 3 of 5 selected, the first call returns row 1 and leaves the cursor at 2, the second
// returns row 3 and leaves it at 4, and the third runs to 5 and returns false. The item points at
// drag_record_, which the next call overwrites, so a receiver must use it before asking again.
bool MOLVSeriesList::GetDraggedItem(bool first, intptr_t* item) {
  if (first) drag_cursor_ = 0;
  for (; drag_cursor_ < GetCount(); ++drag_cursor_) {
    if (!IsSelected(drag_cursor_)) continue;
    const auto number = static_cast<int32_t>(GetItem(drag_cursor_));
    // A series that yields no drag record is skipped, and the search goes on with the next row.
    if (!SeriesDragRecordOf(number, &drag_record_)) continue;
    ++drag_cursor_;
    *item = reinterpret_cast<intptr_t>(&drag_record_);
    return true;
  }
  return false;
}

bool ChooseSeriesExportFile(int32_t* last_type, std::string* path) {
  std::vector<int32_t> types(std::begin(kSeriesExportTypes), std::end(kSeriesExportTypes));
  // The types go to the dialog as a bare pointer without a count, so a 0 ends the list. On Cancel
  // neither the type nor the path is changed.
  types.push_back(0);
  if (BrowseFileAndOpen(nullptr, "", "Export To", types.data(), *last_type, 0x2 | 0x4) <= 0) return false;
  *last_type = GetLastFileDialogType();
  *path = CurrentFileName();
  return true;
}

int MOLVSeriesList::Export() {
  // Static, so the type chosen in one export is preselected in the next one for as long as the
  // program runs.
  static int32_t last_type = kSeriesExportTypes[0];
  std::string path;
  if (!ChooseSeriesExportFile(&last_type, &path)) return 0;
  const std::vector<int32_t> numbers = SelectedNumbers();
  bool written = false;
  BeginWaitCursor();
  // An error in the writer is shown as a message and leaves written false, so the wait cursor is
  // still ended and the result is 0.
  RunShowingMessages([&] { written = ExportSeries(path, last_type, numbers); });
  EndWaitCursor();
  return written ? 1 : 0;
}

MOLVSeriesList* SeriesWindow() { return g_window; }

MOLVSeriesList* ShowSeriesWindow() {
  // The result of CreateDocument is not needed: the constructor stores the window in g_window,
  // which is tested next.
  if (!g_window) CreateDocument<MOLVSeriesList>();
  if (g_window) {
    g_window->Activate();
    // A new window starts out stale, so this call also fills it for the first time.
    if (g_window->IsStale()) g_window->Refill();
  }
  return g_window;
}

void InstallSeriesWindow() {
  SetSeriesListChangedHook(SeriesListChanged);
  GuiHooks().selected_series = SelectedSeries;
  InstallSeriesViews();
}
