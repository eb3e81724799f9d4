// The matrix editor and viewers of MEDIT: table windows over the portable
// MatrixSheet, with the "MatrixEditor" toolbar, the edit bar, undo, Copy,
// Export "Export Matrix" and Print. A modal window (MOD, every selection
// window) holds the interpreter paused until it is closed; a selection window
// writes its selection into its INTEGER vector, found by name, as it closes.
#pragma once
#include <memory>
#include <string>

#include "app/model/matrixsheet.h"
#include "app/win32/sheetcells.h"
#include "framework/model/export.h"
#include "framework/win32/tabledoc.h"

struct MatrixWindowRequest;

// The buttons of the "MatrixEditor" toolbar (the codes DoToolbarButton gets).
namespace matrixbutton {
constexpr int kPrint = 1, kSave = 2, kUndo = 3, kMissingValue = 4, kSelectAll = 5, kFindMaximum = 6,
              kFindMinimum = 7;
}

class MatrixSpread : public SheetCells<ETwoDDisplayDocument>, public EExportDocument {
 public:
  MatrixSpread(std::unique_ptr<MatrixSheet> sheet, bool modal, const std::string& selection_name);
  ~MatrixSpread() override;
  MatrixSheet& Sheet() { return *sheet_; }
  bool Modal() const { return modal_; }

  int32_t TitleLineCount() override { return static_cast<int32_t>(sheet_->TitleLines().size()); }
  void GetTitleLine(int32_t index, std::string* text) override;
  int GetCellValue(int32_t row, int32_t column, double* value) override;

  // ---- The document ----
  void DoToolbarButton(int code) override;
  void OnActivate() override;
  void UpdateMenus() override;
  bool CloseWindow() override { return CloseAsking(IsModified()); }
  bool IsModified() override { return sheet_->Modified(); }
  void SetModified(bool on) override { sheet_->SetModified(on); }
  bool Save() override;
  void Copy() override;
  int Export() override;
  void Print() override { PrintTableDocument(*this); }
  void SelectAll() override { SelectEveryCell(); }
  void Undo() override;
  void Redo() override;
  bool GetUndoName(std::string* name) override;
  bool GetRedoName(std::string* name) override;
  void OnContentReady() override;
  void OnClosing() override;
  int OnNotify(int code, intptr_t argument) override;

  // ---- Export and print: every row and column ----
  std::string GetTitle() override { return GetTitleWithTag(); }
  int32_t RowCount(bool) override { return sheet_->Rows(); }
  int32_t ColumnCount(bool) override { return sheet_->Columns(); }
  bool IsRowIncluded(bool, int32_t) override { return true; }
  bool IsColumnIncluded(bool, int32_t) override { return true; }
  using SheetCells<ETwoDDisplayDocument>::GetColumnHeader;
  void GetColumnHeader(int32_t column, std::string* text, int32_t* width, char* kind) override;
  int GetExportCell(int32_t row, int32_t column, std::string* text, double* value) override;
  bool GetPrintCell(int32_t row, int32_t column, std::string* text, int32_t* width, char* kind, int* alignment,
                    int* decimals) override;

  // Gives the focus cell a value as one "Edit" step.
  void EditFocusCell(double value);
  // Moves the focus to the first largest (smallest) value.
  void FindExtreme(bool largest);

 protected:
  // An edit made or replayed: the table redrawn, the menus follow.
  void CellStored() override;

 private:
  std::unique_ptr<MatrixSheet> sheet_;
  bool modal_;
  bool paused_ = false;
  std::string selection_name_;
};

// Opens the window a MEDIT parameter asks for; a modal one pauses the
// program until it is closed.
void OpenMatrixWindow(MatrixWindowRequest request);
// Opens an editable, non-modal viewer of the REAL array of that name, titled
// with it (the globals window's double click); false when the name is no
// REAL array.
bool OpenMatrixViewer(const std::string& name);
// Makes MEDIT open its windows.
void InstallMatrixWindows();
