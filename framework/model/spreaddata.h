// The report table behind a spreadsheet window: ESpreadData owns a deep copy
// of the table it was made from, forwards the report-table services, and
// imports a data file into it (a text, Lotus, Excel or dBase table becomes a
// header line of column labels and rows of cells).
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "core/report/report.h"
#include "core/report/reportrender.h"

// The import file types (as the file dialogs number them) that ImportInto reads.
bool IsTableImportType(int type);

class ESpreadData {
 public:
  ESpreadData();
  // A deep copy of the source.
  explicit ESpreadData(const ReportTable& source);
  ESpreadData(const ESpreadData& other);
  ESpreadData& operator=(const ESpreadData&) = delete;
  virtual ~ESpreadData();

  ReportTable& Table() { return *table_; }
  const ReportTable& Table() const { return *table_; }

  // The report-table services, on the owned table.
  void Resize(int32_t rows, int32_t columns) { ReportResize(*table_, rows, columns); }
  int32_t GetColumnAttr(int32_t column) const { return ReportGetColumnAttr(*table_, column); }
  void SetColumnAttr(int32_t column, int32_t value) { ReportSetColumnAttr(*table_, column, value); }
  bool GetCell(int32_t row, int32_t column, ReportCell* out) const { return ReportGetCell(*table_, row, column, out); }
  // The cell as shown; for decimal alignment the decimals are the column's.
  bool FormatCell(int32_t row, int32_t column, ReportRendered* out, int* decimals) const;
  void StoreCell(const ReportCell& cell) { ReportStoreCell(*table_, cell); }
  void SetInteger(int32_t row, int32_t column, uint16_t flags, int32_t value) {
    ReportSetInteger(*table_, row, column, flags, value);
  }
  void SetReal(int32_t row, int32_t column, uint16_t flags, double value) { ReportSetReal(*table_, row, column, flags, value); }
  void SetText(int32_t row, int32_t column, uint16_t flags, const std::string& text) {
    ReportSetText(*table_, row, column, flags, kReportNoSpan, text);
  }
  bool GetColumn(int32_t column, ReportDescriptor* out) const { return ReportGetColumn(*table_, column, out); }
  void DefineColumn(int32_t column, int32_t width, char kind, const std::string& label) {
    ReportDefineColumn(*table_, column, width, kind, label);
  }
  void ChooseColumnFormats(int32_t c1, int32_t c2, int max_width);
  int32_t GetRowAttr(int32_t row) const { return ReportGetRowAttr(*table_, row); }
  int32_t AdvanceRow(int32_t n) { return ReportAdvanceRow(*table_, n); }
  void FitColumnWidths() { ReportFitColumnWidths(*table_, kReportAllColumns); }

  // Reads the table of the current data unit (made ready for the import
  // type by ImportDataFile) into the owned table: the first line gives the
  // column labels, every further line a row. Over 200 lines a progress box
  // "Importing Data" follows the lines. False, with the table as it was,
  // when the file cannot be read as the type's table.
  bool ImportInto(int type);

 private:
  std::unique_ptr<ReportTable> table_;
};

// Opens the file as the data unit "Data Import" for the import type, runs
// ImportInto and closes the unit again. False when the file cannot be opened
// or read.
bool ImportFileInto(ESpreadData& data, const std::string& path, int type);
