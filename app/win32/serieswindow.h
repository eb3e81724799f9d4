// The series edit windows: one dated series as a grid on the table window
// classes, the grid's layout, moves and edits being the portable
// TSEditModel's; the toolbar "TimeSeriesEdit". DeditEditDocument edits a
// series of the DEDIT working list (EDIT), with the "Edit Series" dialog to
// pick one; a modal window keeps the run paused until it closes.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/model/serieseditors.h"
#include "app/model/tsedit.h"
#include "framework/model/elist.h"
#include "framework/model/tableselect.h"
#include "framework/win32/dialog.h"
#include "framework/win32/listwin.h"
#include "framework/win32/tabledoc.h"

// The grid window over a model it owns. Table row r holds the entries from
// RowStartOf(first) + r x row length on; column c is the c-th of its row.
class TSEditDocument : public ETwoDDisplayDocument, public ETableRectSelect {
 public:
  TSEditDocument(std::unique_ptr<TSEditModel> model, bool done_button);
  TSEditModel& Model() const { return *model_; }

  bool ShiftHeld() override { return KeyShiftHeld(); }
  void SetUpTable() override;
  void LayoutToClient() override;
  int32_t TitleLineCount() override { return 1; }
  void GetTitleLine(int32_t index, std::string* text) override;
  // The first paint opens the current entry (not the grid's first cell).
  void Refresh() override;
  void GetDimensions(int32_t* rows, int32_t* columns) override;
  int GetCell(int32_t row, int32_t column, TableCellText* cell) override;
  int32_t GetColumnHeader(int32_t column, std::string* text, int* alignment) override;
  int32_t ColumnWidth(int32_t column) override;
  void GetRowHeader(int32_t row, std::string* text, int* alignment) override;
  int32_t RowHeaderWidth(int32_t row) override;
  bool AcceptText(const std::string& text) override;
  void StoreText(const std::string& text) override;
  // The arrows, pages, Home and End move as the series runs (past either
  // end the series grows).
  bool PreviewNavigation(int code) override;
  void DoToolbarButton(int code) override;
  void Undo() override;
  void Redo() override;
  bool GetUndoName(std::string* name) override;
  bool GetRedoName(std::string* name) override;
  void Print() override;
  bool Save() override;
  // The bar is committed first (a refused text keeps the window); then the
  // question "Save Changes Before Close?" when something changed.
  bool CloseWindow() override;
  void UpdateMenus() override;
  bool IsModified() override { return model_->Modified(); }

  // The model's current entry as a table cell, and back.
  int32_t IndexOf(int32_t row, int32_t column) const;
  void CellOf(int32_t index, int32_t* row, int32_t* column) const;
  // After the model moved or changed: ranges, focus, edit bar and picture.
  void FollowModel(bool repaint_all);

 private:
  // The model's current entry becomes the edited cell (nothing pending).
  void SyncCurrent();

  std::unique_ptr<TSEditModel> model_;
};

// A series of the DEDIT working list; modal windows pause the run.
class DeditEditDocument : public TSEditDocument {
 public:
  explicit DeditEditDocument(bool modal);
  ~DeditEditDocument() override;
  DeditEditModel& Dedit() const { return static_cast<DeditEditModel&>(Model()); }
  // False when it was not opened (the caller destroys the window).
  bool Open(const std::string& name);
  void OnClosing() override;
  bool Modal() const { return modal_; }
  void ForgetPause() { paused_ = false; }

 private:
  bool modal_;
  bool paused_ = false;
};

// A series of a data file open in a session (the data-file window's). A new
// series (record 0) is named at its first save by the namer installed.
class MOLVDataEditDocument : public TSEditDocument {
 public:
  explicit MOLVDataEditDocument(DataFileSession* session);
  DataEditModel& Data() const { return static_cast<DataEditModel&>(Model()); }
  // False when it was not opened (the caller destroys the window).
  bool Open(int32_t record);
  bool Save() override;
};
// The name and comment lines of a new series at its first save (the
// data-file window's rename dialog); false cancels the save. Without one a new series cannot
// be saved. Returns the namer it replaces.
using NewSeriesNamer = bool (*)(DataFileSession* session, std::string* name, std::vector<std::string>* comments);
NewSeriesNamer SetNewSeriesNamer(NewSeriesNamer namer);
// Makes, opens and activates the editor of the record (0: a new series);
// null when it did not open. The editor depends on the owner (the data-file
// window whose session it is): closing the owner, or the program, closes
// the editor first, so that its save question comes while the file is open.
MOLVDataEditDocument* OpenDataFileSeriesEditor(DataFileSession* session, int32_t record, EDocument* owner);

// Opens a window on the series of the working list; true when it opened.
bool OpenDeditSeries(const std::string& name, bool modal);
// The "Edit Series" dialog over the working list's series; true and the
// name on OK.
bool PickFileSeries(std::string* name);
// The windows open on the working list, oldest first.
const std::vector<DeditEditDocument*>& OpenDeditWindows();
// Closes every window on the working list, offering to save each.
void CloseDeditWindows();
// EDIT, SAV's and QUI's closing of the windows, for the windowed program.
void InstallSeriesEditWindows();

// The "Edit Series" dialog.
class EditSeriesClass : public EDialog {
 public:
  static constexpr int kName = 4, kList = 5;
  EditSeriesClass();
  void OnInit() override;
  bool OnCommand(int index, UINT message, int code) override;
  bool Validate() override;
  const std::string& Chosen() const { return chosen_; }

 private:
  std::vector<std::string> names_;
  EList items_;
  DialogSelectList list_;
  std::string chosen_;
};
