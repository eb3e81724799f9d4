/*
 * Runs the editor's menu commands on the current window's data file. DoEditorCommand picks a
 * handler by id and passes on the records selected at that moment; the handlers that change the
 * file commit the pending edit, change the session and then call FinishChange. Import and export
 * move series through in-memory ImportedSeries lists. The graph commands recorded here prepare
 * their data first, then open a window, record the graph and finish the window with the recorded
 * bytes.
 */
#include "dataeditor/win32/commands.h"

#include <algorithm>
#include <cstdio>

#include "app/model/seriesprint.h"
#include "app/win32/graphdoc.h"
#include "app/win32/seriesviews.h"
#include "app/win32/serieswindow.h"
#include "app/model/datedialog.h"
#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/base/paths.h"
#include "dataeditor/model/menustates.h"
#include "dataeditor/win32/dataappl.h"
#include "dataeditor/win32/dialogs.h"
#include "dataio/editing/datasession.h"
#include "dataio/native/fileops.h"
#include "dataio/native/nativeio.h"
#include "framework/win32/filedialogs.h"
#include "framework/win32/printer.h"
#include "framework/win32/progress.h"
#include "graphics/record/recorder.h"

namespace {
constexpr int kNativeFormat = 8;

void Alert(const std::string& text) {
  if (Hooks().show_alert) Hooks().show_alert(text.c_str());
}

std::vector<ViewSeries> ViewsOf(DataFileSession& file, const std::vector<int32_t>& records) {
  std::vector<ViewSeries> out;
  for (int32_t record : records) {
    EditorSeries s = ReadEditorSeries(file, record);
    out.push_back(ViewSeries{s.name, s.calendar, s.first, std::move(s.values)});
  }
  return out;
}

void SetStatus(MOLVDataAppl& app, const std::string& text) { app.SetStatusText(text.c_str()); }

std::string FolderName(const std::string& folder) { return folder.empty() ? "the current folder" : folder; }

// ---- Import and export -------------------------------------------------------

void ImportMicroTsp(MOLVDataAppl& app, EditorFileWindow& w) {
  w.CommitPendingChange();
  std::vector<ImportedSeries> got;
  ResetImportState();
  InstallImportedSeriesHooks([&](ImportedSeries&& s) { got.push_back(std::move(s)); });
  MicroTspDiskFolder folder(app.SeriesFolder());
  // Counted up front for the status line, so files that are skipped with a warning are in the
  // number too.
  const size_t files = folder.ListSeriesFiles().size();
  // A file that cannot be read ends the import: the series read before it
  // are stored all the same.
  struct StoreRead {
    DataFileSession& file;
    std::vector<ImportedSeries>& got;
    // Destructors are noexcept unless told otherwise; without this an exception from the store
    // would end the program even after a complete read.
    ~StoreRead() noexcept(false) {
      if (!got.empty()) StoreImportedSeries(file, got);
    }
  };
  {
    // The list is stored when this goes out of scope, which has to come before FinishChange.
    StoreRead store{w.Session(), got};
    ReadMicroTspFolder(folder);
  }
  w.FinishChange();
  SetStatus(app, FolderName(app.SeriesFolder()) + ": " + std::to_string(files) + " files");
}

void ExportMicroTsp(MOLVDataAppl& app, EditorFileWindow& w) {
  const std::vector<ImportedSeries> list = KeptSeriesOf(w.Session(), w.SelectedRecords());
  InstallImportedSeriesSource(&list);
  MicroTspExport handle;
  handle.folder = app.SeriesFolder();
  WriteSeriesBySeries(static_cast<int32_t>(list.size()), MicroTspSeriesWriter(), &handle);
  SetStatus(app, FolderName(handle.folder) + ": " + std::to_string(handle.written.size()) + " files");
}

// mode: 0x4 binary, with 0x2 a file to create (the Save dialog).
bool PromptFile(const char* unit, int mode, std::string* path) {
  char name[1024] = "";
  // On cancel path keeps its value, and the callers return before anything was changed.
  if (!PromptForFileName(unit, name, sizeof name, mode, kNativeFormat)) return false;
  *path = name;
  return true;
}

// Export to a native data file of the version.
void ExportNative(EditorFileWindow& w, int version) {
  std::string path;
  if (!PromptFile("MOLV", 0x6, &path)) return;
  const std::vector<ImportedSeries> list = KeptSeriesOf(w.Session(), w.SelectedRecords());
  // Created anew, the file would lose the series being written.
  const FileIdentity target = IdentifyFile(path), source = IdentifyFile(w.Session().Path());
  // Comparing device and inode rather than path text also catches a link to the source or another
  // spelling of its path.
  if (target.size >= 0 && target.device == source.device && target.inode == source.inode) RaiseError(4106, path);
  // Truncated under another window, the file would lose what that window shows.
  RefuseHeldDataFile("MOLV", path);
  std::FILE* f = OpenFileShared(path.c_str(), 0x2 | 0x4);
  if (!f) RaiseError(1803, path);
  // Closes the stream on return and also when the writer throws; it is set up only after f is
  // known to be open, as fclose needs a real stream.
  struct Closer {
    std::FILE* f;
    ~Closer() { std::fclose(f); }
  } closer{f};
  InstallImportedSeriesSource(&list);
  DataFileHandle handle;
  handle.stream = f;
  handle.version = version;
  WriteSeriesBySeries(static_cast<int32_t>(list.size()), NativeSeriesWriter(), &handle);
}

// Import from another native data file: its series replace those of the
// same name.
void ImportNative(EditorFileWindow& w) {
  std::string path;
  if (!PromptFile("Import", 0x4, &path)) return;
  // Only after the dialog, so cancelling leaves the pending edit as it was.
  w.CommitPendingChange();
  DataFileSession source;
  source.Open(path);
  std::vector<int32_t> records;
  for (const DataFileSeriesInfo& info : source.Entries()) records.push_back(info.record);
  // All of the source's series are in memory before the first is stored.
  const std::vector<ImportedSeries> list = KeptSeriesOf(source, records);
  StoreImportedSeries(w.Session(), list);
  w.FinishChange();
}

// ---- Series ----------------------------------------------------------------------

void FormPanelCommand(EditorFileWindow& w, const std::vector<int32_t>& sel) {
  if (sel.empty()) return;
  w.CommitPendingChange();
  // The calendars must agree before the name is asked for.
  std::vector<EditorSeries> series;
  for (int32_t r : sel) series.push_back(ReadEditorSeries(w.Session(), r));
  // Run for its errors alone, the result being dropped: a calendar mismatch (1838) or an oversized
  // panel (4105) stops the command before the dialog. FormPanelSeries reads the records and builds
  // the panel again.
  FormPanel(series);
  PanelDialogClass dialog;
  if (!dialog.RunModal()) return;
  const int32_t record = FormPanelSeries(w.Session(), sel, dialog.Name());
  w.FinishChange();
  // Record 0 means that no panel was stored, so there is nothing to select.
  if (record) w.SelectRecord(record);
}

void ChangeStartDateCommand(EditorFileWindow& w, const std::vector<int32_t>& sel) {
  if (sel.empty()) return;
  w.CommitPendingChange();
  const DataFileSeriesInfo first = w.Session().Entry(sel.front());
  // The dialog starts from the first selected series' calendar, and what it leaves there goes to
  // the whole selection.
  CalendarScheme calendar = first.calendar;
  if (!RunDateDialog(first.name, &calendar, true)) return;
  ChangeStartDate(w.Session(), sel, calendar);
  w.FinishChange();
}

void PrintSeriesCommand(EditorFileWindow& w, const std::vector<int32_t>& sel) {
  ApplPrinter* printer = ApplicationPrinter();
  // BeginJob stands last in the test, so no print job is started for an empty selection.
  if (sel.empty() || !printer || !printer->BeginJob("Data Series", 0, 0)) return;
  OpenProgressBox("Printing Data");
  int32_t step = 0;
  for (int32_t record : sel) {
    const DataFileSeriesInfo info = w.Session().Entry(record);
    const std::vector<double> values = w.Session().ReadSeries(record);
    // An offset of 2 with 10 values prints entries 3 to 12.
    const int32_t first = info.offset + 1;
    PrintSeriesTable(printer, values.data(), first, first + static_cast<int32_t>(values.size()) - 1, info.name,
                     info.calendar, info.comments[0], info.comments[1]);
    // A cancel is noticed between series, and break still reaches the calls that close the
    // progress box and end the job.
    if (PrintJobCancelled()) break;
    SetProgressPosition(++step);
  }
  CloseProgressBox();
  printer->EndJob();
}

// ---- Graphics ----------------------------------------------------------------------

void TransformationsCommand(MOLVDataAppl& app, EditorFileWindow& w, const std::vector<int32_t>& sel) {
  if (sel.empty()) return;
  const EditorSeries s = ReadEditorSeries(w.Session(), sel.front());
  // Checked before the window opens, since RecordTransformationsGraph would record nothing and
  // leave it empty. The bands are computed again there.
  if (!ComputeTransformations(s.values).any) {
    Alert("No data to display");
    return;
  }
  OpenGraphWindow("Data Transformations");
  RecordTransformationsGraph(s, app.GraphSettings());
  FinishGraphWindow(RecordingBytes());
}

void ScatterCommand(MOLVDataAppl& app, EditorFileWindow& w, const std::vector<int32_t>& sel) {
  // Record 0 stands for no X series chosen.
  if (!w.scatter_x) {
    Alert("Select X Series First");
    return;
  }
  if (sel.empty()) return;
  const EditorSeries x = ReadEditorSeries(w.Session(), w.scatter_x);
  std::vector<EditorSeries> ys;
  for (int32_t r : sel) ys.push_back(ReadEditorSeries(w.Session(), r));
  // A Y that cannot be brought to X's calendar raises 1838 here, before a graph window is opened.
  const ScatterPlan plan = PlanScatter(x, ys);
  OpenGraphWindow(plan.title);
  RecordScatterGraph(plan, x, ys, app.GraphSettings());
  FinishGraphWindow(RecordingBytes());
}
}  // namespace

std::vector<ImportedSeries> KeptSeriesOf(DataFileSession& file, const std::vector<int32_t>& records) {
  std::vector<ImportedSeries> out;
  for (int32_t record : records) {
    const DataFileSeriesInfo info = file.Entry(record);
    ImportedSeries s;
    s.name = info.name;
    s.calendar = info.calendar;
    s.offset = info.offset;
    s.values = file.ReadSeries(record);
    // The cap keeps the copy to two comment lines, whatever comment_count says.
    s.comments.assign(info.comments, info.comments + std::min(info.comment_count, 2));
    out.push_back(std::move(s));
  }
  return out;
}

void StoreImportedSeries(DataFileSession& file, const std::vector<ImportedSeries>& list) {
  std::vector<DataFileNewSeries> series;
  // ImportedSeries counts the entries before the first value, while the third field is the number
  // of the first entry: offset 0 becomes 1.
  for (const ImportedSeries& s : list) series.push_back({s.name, s.calendar, s.offset + 1, s.values, s.comments});
  file.StoreSeries(series);
}

// True means the id belongs to this set, even when nothing was done, as with no window or no
// selection; false leaves it to the caller.
bool DoEditorCommand(MOLVDataAppl& app, int id) {
  using namespace dmenu;
  const bool ours = (id >= kImportFirst && id <= kImportLast) || (id >= kExportFirst && id <= kExportLast) ||
                    (id >= kRename && id <= kTransformations) || (id >= kTimeSeries && id <= kSetTypes) ||
                    id == kList;
  if (!ours) return false;
  // Labels and types are the program's own: they need no window.
  if (id == kSetLabels) {
    LabelsDialogClass dialog(&app.GraphSettings());
    dialog.RunModal();
    return true;
  }
  if (id == kSetTypes) {
    TypesDialogClass dialog(&app.GraphSettings());
    dialog.RunModal();
    return true;
  }
  EditorFileWindow* window = app.CurrentWindow();
  if (!window) return true;
  EditorFileWindow& w = *window;
  // Taken once, before a pending edit is committed, so the handlers given sel work on these record
  // numbers throughout.
  const std::vector<int32_t> sel = w.SelectedRecords();
  switch (id) {
    case kList: w.ListWhichSeries(); return true;
    case kImportMicroTsp: ImportMicroTsp(app, w); return true;
    case kExportMicroTsp: ExportMicroTsp(app, w); return true;
    case kExportFirst: ExportNative(w, 4); return true;
    case kExportLast: ExportNative(w, 3); return true;
    case kRename:
      w.RenameSelected();
      w.FinishChange();
      return true;
    case kChangeStartDate: ChangeStartDateCommand(w, sel); return true;
    case kEdit:
      if (sel.empty()) return true;
      w.CommitPendingChange();
      for (int32_t record : sel) OpenDataFileSeriesEditor(&w.Session(), record, w.Document());
      return true;
    case kCreate: w.CreateSeries(); return true;
    case kPrintSeries: PrintSeriesCommand(w, sel); return true;
    case kCompactExpand: return true;
    case kFormPanel: FormPanelCommand(w, sel); return true;
    case kRedate:
      if (sel.empty()) return true;
      w.CommitPendingChange();
      RedateToFourDigits(w.Session(), sel);
      w.FinishChange();
      return true;
    case kBasicStatistics:
      if (!sel.empty()) StatisticsView(ViewsOf(w.Session(), sel));
      return true;
    case kTransformations: TransformationsCommand(app, w, sel); return true;
    case kTimeSeries:
      if (!sel.empty()) TimeGraphView(ViewsOf(w.Session(), sel));
      return true;
    case kScatter: ScatterCommand(app, w, sel); return true;
    case kSetScatterX:
      if (sel.empty()) return true;
      // Kept in the window as a record number, which ScatterCommand reads afresh each time; the
      // menus are invalidated because Scatter is enabled only with an X series set.
      w.scatter_x = sel.front();
      w.Document()->InvalidateMenus();
      return true;
    case kFrequencyPlot:
      if (!sel.empty()) FrequencyPlotView(ViewsOf(w.Session(), {sel.front()}).front());
      return true;
    case kBoxPlot:
      if (!sel.empty()) BoxPlotsView(ViewsOf(w.Session(), sel));
      return true;
    default: break;
  }
  // The formats the window's own engine hooks serve.
  if (id == kImportFirst) {
    // The window's own ImportFormat is asked first; only its false brings up the native file
    // dialog.
    if (!w.ImportFormat(id)) ImportNative(w);
    return true;
  }
  if (id >= kImportFirst && id <= kImportLast) {
    w.ImportFormat(id);
    return true;
  }
  // What gets here are the export ids the switch did not take: 10302 to 10306 and 10308.
  w.ExportFormat(id);
  return true;
}
