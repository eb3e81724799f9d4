// The data-file window: the catalogue of one native data file as a list
// (DataFileCatalog), with the filter dialog "List Which Series", deletions
// kept pending until a commit, rename and comments, a series clipboard
// shared by all such windows, drag and drop of series, the series editor on
// an item, and the analysis views of the selection. Every change replaces
// the file whole through the window's DataFileSession. MOLVDataDocument is
// the base of the data-file windows of both programs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/model/datacatalog.h"
#include "app/win32/seriesviews.h"
#include "dataio/editing/datasession.h"
#include "framework/win32/listwin.h"

namespace datafile {
// The document kind of native data files (OpenDocumentFile, recent entries).
constexpr int kDocumentKind = 101;
// Drag kinds: series of a data-file window (the item is a listed index of
// the source window); series of the workspace (the item points to a
// ViewSeries).
constexpr int kDragFileSeries = 1025;
constexpr int kDragWorkspaceSeries = 1026;
// Toolbar button codes of "MOLVDataDoc".
constexpr int kSelectAll = 1, kChangeLayout = 2, kNewSeries = 3, kRename = 4, kTimeGraph = 5, kHistogram = 6,
              kBoxPlots = 7, kStatistics = 8, kAutocorrelations = 9;
}  // namespace datafile

class MOLVDataDocument : public EListDocument {
 public:
  MOLVDataDocument();
  ~MOLVDataDocument() override;

  DataFileSession& Session() { return session_; }
  DataFileCatalog& Catalog() { return catalog_; }
  const std::string& Path() const { return path_; }

  // File New ("New MOLV File"), Open ("Open MOLV File") and an open by path
  // without a dialog; false when the window is not to be shown.
  int InitNew() override;
  int OpenFile() override;
  bool OpenNamed(const std::string& path);

  // The list of series.
  bool GetItemText(int32_t item, std::string* text, bool* selected) override;
  int32_t HeaderHeight() override { return LineHeight(); }
  void GetHeaderText(std::string* text) override { *text = DataFileCatalog::HeaderLine(); }
  void FormatItem(EList::Value value, std::string* text) override;
  void ActivateItem(int32_t item) override;
  bool OnKey(UINT message, WPARAM key, bool is_key_down) override;

  // Commands.
  void Delete() override;
  void Cut() override;
  void Copy() override;
  void Paste() override;
  bool CanPaste() override;
  void Undo() override;
  void Redo() override;
  bool GetUndoName(std::string* name) override;
  bool GetRedoName(std::string* name) override;
  bool SaveAs() override;
  // "Export To": the selected series (all listed ones when none is
  // selected) in one of the series export types.
  int Export() override;
  // "Import Data" (the Merge command): every series of an outside file
  // stored in this file, replacing series of the same names.
  int Merge() override;
  // The import of the file in the data format (a LookupDataFormat code),
  // asking the organisation and dates of a table; one replacement of the
  // file, nothing changed when it fails. False when nothing was stored.
  bool ImportFile(const std::string& path, int format_code);
  void UpdateMenus() override;
  void DoToolbarButton(int code) override;
  bool CloseWindow() override;
  void OnActivate() override;
  int OnNotify(int code, intptr_t argument) override;

  // Drag and drop.
  int DragKind() override { return datafile::kDragFileSeries; }
  bool AcceptsDrag(int kind, EDocument* source) override;
  bool BeginDrop(int kind) override;
  bool DropItem(int kind, int x, int y, intptr_t item) override;
  bool EndDrop(int kind, int flags) override;

  // Export of the catalogue as a table.
  int32_t ColumnCount(bool) override { return kCatalogColumns; }
  bool IsColumnIncluded(bool, int32_t column) override { return column >= 0 && column < kCatalogColumns; }
  void GetColumnHeader(int32_t column, std::string* text, int32_t* width, char* kind) override;
  int GetExportCell(int32_t row, int32_t column, std::string* text, double* value) override;
  // Print: the catalogue as listed (or its selection, when the user asks)
  // through the application printer.
  void Print() override;

  // "List Which Series"; true on OK (the filter then holds the choice).
  bool RunListDialog();
  // Commits a pending deletion; false (the message given) when it failed.
  bool CommitPending();
  // Reads the catalogue again (full) or rebuilds the list from it; the
  // selection is cleared.
  void RefreshList(bool full);
  // Renames the selected series one after another (a Cancel stops).
  void RenameSelected();
  // The selected series read whole (only the first when first_only).
  std::vector<ViewSeries> SelectedSeries(bool first_only);
  // The records of the selected series, in list order.
  std::vector<int32_t> SelectedRecords();
  // What Copy, Save As and Export write: the selected series, or every
  // listed one when none is selected, in list order.
  std::vector<int32_t> RecordsToWrite();

 protected:
  // After the file was opened or created, and after each replacement of it.
  virtual void OnFileChanged() {}

 private:
  bool OpenPath(const std::string& path);
  // Runs a change of the file; false (the message given) when it failed.
  template <class F>
  bool Change(F&& f);
  std::vector<int32_t> SelectedIndexes();

  DataFileSession session_;
  DataFileCatalog catalog_{&session_};
  // The Open dialog's read-only box was ticked.
  bool open_read_only_ = false;
  std::string path_;
  std::string typed_;
  uint64_t generation_ = 0;
  MOLVDataDocument* drop_source_ = nullptr;
  std::vector<int32_t> dropped_records_;
  std::vector<DataFileNewSeries> dropped_series_;
};

// The interactive program's data-file window: the unit DATA reads its file.
class MOLVDataFileDocument : public MOLVDataDocument {
 protected:
  void OnFileChanged() override;
};

// The data-file window last activated (null when none is open).
MOLVDataDocument* CurrentDataFileWindow();
// The rename dialog on the current data-file window: record 0 names a new
// series (its name and comment lines returned, nothing written). True on OK.
bool RunRenameDialog(MOLVDataDocument* window, int32_t record, std::string* name,
                     std::vector<std::string>* comments);
// "Export Organization": the export engine's orientation and dates flag,
// changed on OK. True on OK.
bool RunExportOrganizationDialog();
// "Import Format": the organisation of a table being imported (the import
// engine's organisation hook). True on OK.
struct ImportLayout;
bool RunImportFormatDialog(ImportLayout* layout);
// Makes "Import Format" the organisation dialog of the import preview (the
// Data menu's reading of other formats asks what the window's Import asks).
void InstallImportFormatDialog();
// A new data-file window on the path (recent entries, kind 101); null when
// it was not opened.
MOLVDataFileDocument* OpenDataFileWindow(const std::string& path, bool activate);
// File New MOLVDATA and Open MOLVDATA.
MOLVDataFileDocument* NewDataFileWindow(bool open);
// Removes the series clipboard's temporary file (at exit).
void DiscardSeriesClipboard();
// New series of the data-file windows' editors are named by the window's
// rename dialog (for windows made other than by the two functions above).
void InstallDataFileSeriesNamer();
