// The list of global variables ("Show All Symbols") and the "Selection"
// dialog of SELECT.
#pragma once
#include <cstdint>
#include <string>

#include "app/model/globalslist.h"
#include "framework/win32/tabledoc.h"

struct ArrayDescriptor;

namespace notice {
// A global name was defined or deleted: the lists of globals go stale.
constexpr int kGlobalsChanged = 517;
}  // namespace notice

// Every global name with its type and value, sorted by name; stale after a
// name is defined or deleted, refilled at the next idle point (notice 515)
// while shown. Delete removes the selected names (reserved ones excepted);
// a double click or Enter on a REAL array opens it in the matrix viewer.
class MOLVHashList : public EHybridDocument {
 public:
  MOLVHashList();
  static constexpr const char* kTitle = "List of Global Variables";

  void GetDimensions(int32_t* rows, int32_t* columns) override;
  int GetCell(int32_t row, int32_t column, TableCellText* cell) override;
  int32_t GetColumnHeader(int32_t column, std::string* text, int* alignment) override;
  void GetColumnHeader(int32_t column, std::string* text, int32_t* width, char* kind) override;
  int32_t ColumnWidth(int32_t column) override;
  bool GetPrintCell(int32_t row, int32_t column, std::string* text, int32_t* width, char* kind, int* alignment,
                    int* decimals) override;
  int OnNotify(int code, intptr_t argument) override;
  void DoToolbarButton(int) override {}
  void UpdateMenus() override;
  void ActivateItem(int32_t row, int32_t column) override;
  void Delete() override { DeleteSelected(); }
  void Print() override;
  int Export() override;

  void RefillGlobalsList();
  void DeleteSelected();
  bool IsStale() const { return stale_; }
  const GlobalsRows& Rows() const { return rows_; }

 private:
  GlobalsRows rows_;
  int32_t widths_[GlobalsRows::kColumns] = {0, 0, 0};
  bool stale_ = true;
};

// Show All Symbols: a new list, activated (each use opens another).
MOLVHashList* ShowAllSymbols();

// The matrix viewer a double click on a REAL VECTOR, RECTANGULAR or
// SYMMETRIC array opens (null: none, the click does nothing).
using MatrixViewerOpener = void (*)(const char* name, ArrayDescriptor* array);
void SetMatrixViewerOpener(MatrixViewerOpener opener);

// The interpreter's notices of defined names and SELECT's dialog.
void InstallGlobalsWindows();
