/*
 * Answers the screen grid, the export and the printing from one report table. Cell text for all
 * three comes from FormatCell, so they agree on what a cell says. Row and column answers shrink to
 * the selection rectangle only when the caller asks for it and a selection exists. Pixel widths
 * are measured on demand and cached in the table's column attributes.
 */
#include "framework/model/spreadsheet.h"

#include <algorithm>

void ESpreadSheetModel::GetDimensions(int32_t* rows, int32_t* columns) {
  *rows = Table().rows;
  *columns = Table().columns;
}

int ESpreadSheetModel::GetCell(int32_t row, int32_t column, TableCellText* cell) {
  // Cleared before the early returns, so a reused cell doesn't carry the text or selection of the
  // one before.
  cell->Clear();
  ReportCell record;
  if (!ESpreadData::GetCell(row, column, &record) || record.kind == kReportCellEmpty) return cellkind::kNothing;
  if (record.kind == kReportCellDead) return cellkind::kBlank;
  ReportRendered shown;
  FormatCell(row, column, &shown, &cell->decimals);
  cell->text = std::move(shown.text);
  if (cell->text.size() > 255) cell->text.resize(255);
  cell->alignment = shown.alignment;
  // The position is given column first, unlike the row-first arguments of this method.
  cell->selected = IsCellSelected({column, row});
  return cellkind::kNormal;
}

int32_t ESpreadSheetModel::GetColumnHeader(int32_t column, std::string* text, int* alignment) {
  *alignment = cellalign::kCentre;
  ReportDescriptor d;
  if (!GetColumn(column, &d)) {
    text->clear();
    return 0;
  }
  *text = d.label;
  return ColumnWidth(column);
}

int32_t ESpreadSheetModel::ColumnWidth(int32_t column) {
  // An attribute of -1 means not yet measured. A column without a descriptor is measured as eight
  // '0' characters, a described one as at least one character of its kind.
  const int32_t cached = GetColumnAttr(column);
  if (cached != -1) return cached;
  ReportDescriptor d;
  const bool described = GetColumn(column, &d);
  const int32_t width = TextWidthWithMargin(described ? std::max(d.width, 1) : 8, described ? d.kind : '0');
  // Kept once the font is known.
  if (LineHeight() > 0) SetColumnAttr(column, width);
  return width;
}

int32_t ESpreadSheetModel::RowCount(bool selection_only) {
  // Both ends belong to the selection: rows 3 to 5 count as 3.
  return UseSelection(selection_only) ? To().row - From().row + 1 : Table().rows;
}

int32_t ESpreadSheetModel::ColumnCount(bool selection_only) {
  return UseSelection(selection_only) ? To().column - From().column + 1 : Table().columns;
}

bool ESpreadSheetModel::IsRowIncluded(bool selection_only, int32_t row) {
  return !UseSelection(selection_only) || (row >= From().row && row <= To().row);
}

bool ESpreadSheetModel::IsColumnIncluded(bool selection_only, int32_t column) {
  return !UseSelection(selection_only) || (column >= From().column && column <= To().column);
}

void ESpreadSheetModel::GetColumnHeader(int32_t column, std::string* text, int32_t* width, char* kind) {
  ReportDescriptor d;
  GetColumn(column, &d);
  *text = d.label;
  *width = std::max(d.width, 0);
  *kind = d.kind;
}

int ESpreadSheetModel::GetExportCell(int32_t row, int32_t column, std::string* text, double* value) {
  ReportRendered shown;
  int decimals = 0;
  FormatCell(row, column, &shown, &decimals);
  *text = std::move(shown.text);
  *value = shown.value;
  switch (shown.value_kind) {
    case kReportValueText: return exportcell::kText;
    case kReportValueReal: return exportcell::kReal;
    case kReportValueInteger: return exportcell::kInteger;
    default: return exportcell::kEmpty;
  }
}

bool ESpreadSheetModel::GetPrintCell(int32_t row, int32_t column, std::string* text, int32_t* width, char* kind,
                                     int* alignment, int* decimals) {
  // An empty cell within the columns still returns true with its column's width, so the caller can
  // keep its place on the line.
  if (column >= Table().columns) return false;
  ReportRendered shown;
  FormatCell(row, column, &shown, decimals);
  ReportDescriptor d;
  GetColumn(column, &d);
  *text = std::move(shown.text);
  *width = std::max(d.width, 0);
  *kind = d.kind;
  *alignment = shown.alignment;
  return true;
}
