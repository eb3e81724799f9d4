// A report table shown as a grid: the cells, headers, widths and the export
// and print answers of a spreadsheet window, with a rectangle selection.
// The window (ESpreadSheetDocument) adds the display and the editor.
#pragma once
#include <cstdint>
#include <string>

#include "framework/model/export.h"
#include "framework/model/spreaddata.h"
#include "framework/model/tableselect.h"

class ESpreadSheetModel : public virtual TableGrid, public EExportDocument, public ESpreadData, public ETableRectSelect {
 public:
  ESpreadSheetModel() = default;
  // Over a deep copy of the table.
  explicit ESpreadSheetModel(const ReportTable& table) : ESpreadData(table) {}

  // The grid's data: no record or an empty cell draws nothing, a dead
  // record is blank, anything else a normal cell; the column's cached pixel
  // width, measured once from its descriptor.
  void GetDimensions(int32_t* rows, int32_t* columns) override;
  int GetCell(int32_t row, int32_t column, TableCellText* cell) override;
  int32_t GetColumnHeader(int32_t column, std::string* text, int* alignment) override;
  int32_t ColumnWidth(int32_t column) override;

  // Export and print: the selection's rows and columns when asked for and
  // there is a selection, else all; the formatted cells.
  bool HasExportSelection() override { return HasSelection(); }
  int32_t RowCount(bool selection_only) override;
  int32_t ColumnCount(bool selection_only) override;
  bool IsRowIncluded(bool selection_only, int32_t row) override;
  bool IsColumnIncluded(bool selection_only, int32_t column) override;
  void GetColumnHeader(int32_t column, std::string* text, int32_t* width, char* kind) override;
  int GetExportCell(int32_t row, int32_t column, std::string* text, double* value) override;
  bool GetPrintCell(int32_t row, int32_t column, std::string* text, int32_t* width, char* kind, int* alignment,
                    int* decimals) override;
  int32_t LinesToKeepTogether(int32_t row) override { return GetRowAttr(row); }

 private:
  bool UseSelection(bool selection_only) { return selection_only && HasSelection(); }
};
