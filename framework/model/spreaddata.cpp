/*
 * Loads a data file into an owned report table and keeps that table's life cycle. ImportFileInto
 * opens the file as a data unit and calls ImportInto, which scans for the size, resizes the table,
 * turns the first line into column labels and the later lines into typed cells. Control then
 * returns to ImportFileInto, which puts the reader back in order whether or not the import worked.
 * All of this runs on the shared state behind Import() and DataReader(), so one import has to end
 * before the next begins.
 */
#include "framework/model/spreaddata.h"

#include <cmath>
#include <cstdio>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/io/charinput.h"
#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/importengine.h"
#include "dataio/engine/importfile.h"
#include "dataio/formats/difdbf.h"
#include "dataio/formats/excel.h"
#include "dataio/formats/lotus.h"
#include "dataio/formats/sheetgrid.h"
#include "dataio/formats/textreaders.h"
#include "numerics/format/reportformat.h"

namespace {
constexpr int32_t kProgressAbove = 200;
constexpr int32_t kMostColumns = 16384;
// 2^26 is 67,108,864 cells: at the full 16384 columns that leaves room for 4096 rows.
constexpr int64_t kMostCells = int64_t{1} << 26;

bool IsTextType(int type) { return type == kImportCommaText || type == kImportTabText; }
bool IsSheetType(int type) { return type == kImportLotus || type == kImportExcel; }

ImportOpenFn OpenFor(int type) {
  switch (type) {
    case kImportCommaText:
    case kImportTabText: return PrnReadOpen;
    case kImportLotus: return LotusReadOpen;
    case kImportExcel: return ExcelReadOpen;
    case kImportDBase: return DbfReadOpen;
    default: return nullptr;
  }
}

// The current item's kind: 9 (empty) past the end of the line.
int NextItemKind() {
  // Each call moves the reader on by one item, so the loops below must call it exactly once per
  // column. A line shorter than the table yields empty items for its remaining columns.
  const ImportState& s = Import();
  return s.reader.next_item() ? s.reader.classify() : kTokenEmpty;
}

std::string TrimmedToken() {
  FieldTokenKeeper keep;
  return TrimFieldToken();
}

// Scans the table: lines with the header line, and columns. False when the
// file is no table of the type (the reader told why).
bool ScanTable(int type, int32_t* lines, int32_t* columns) {
  // The reset has to precede the open, since the counts read at the end are what the open and the
  // sheet scan leave in the import state.
  ResetImportState();
  DataEngine().by_variable = false;
  DataEngine().dates = false;
  const ImportOpenFn open = OpenFor(type);
  if (!open || !open()) return false;
  if (IsSheetType(type)) ScanSheetGridWhole();
  const ImportState& s = Import();
  // A dBase file's names come from its field descriptors, before the records.
  *lines = s.table_lines + (type == kImportDBase ? 1 : 0);
  *columns = s.line_items;
  return true;
}
}  // namespace

// OpenFor is the single list of readable types: a case added there is accepted here and in
// ImportInto.
bool IsTableImportType(int type) { return OpenFor(type) != nullptr; }

ESpreadData::ESpreadData() : table_(std::make_unique<ReportTable>()) { ReportInit(*table_); }

ESpreadData::ESpreadData(const ReportTable& source) : table_(std::make_unique<ReportTable>()) {
  ReportCopy(*table_, source);
}

// Goes through the deep copy, so two objects don't share a table and each destructor frees its
// own.
ESpreadData::ESpreadData(const ESpreadData& other) : ESpreadData(*other.table_) {}

ESpreadData::~ESpreadData() { ReportFree(*table_); }

bool ESpreadData::FormatCell(int32_t row, int32_t column, ReportRendered* out, int* decimals) const {
  const bool shown = ReportFormatCell(*table_, row, column, out);
  *decimals = 0;
  // With digits_after 3 the result is 2; with 0 the maximum keeps it from becoming -1.
  if (out->alignment == kReportAlignDecimal) {
    ReportDescriptor d;
    // The descriptor counts the point with the digits after it.
    if (ReportGetColumn(*table_, column, &d)) *decimals = std::max(d.digits_after - 1, 0);
  }
  return shown;
}

void ESpreadData::ChooseColumnFormats(int32_t c1, int32_t c2, int max_width) {
  ReportChooseColumnFormats(*table_, c1, c2, max_width);
}

bool ESpreadData::ImportInto(int type) {
  ErrorTrapScope trap;
  try {
    int32_t lines = 0, columns = 0;
    if (!ScanTable(type, &lines, &columns)) return false;
    // A report table keeps a cell slot for every row and column: a file whose
    // cells stand far apart would take more memory than any window shows.
    if (columns > kMostColumns || int64_t{std::max(lines - 1, 0)} * columns > kMostCells)
      RaiseError(1891, DataReader().unit ? DataReader().unit->file : std::string(), std::max(lines - 1, 0), columns);
    ReportTable& t = *table_;
    ReportResize(t, std::max(lines - 1, 0), columns);
    const ImportState& s = Import();
    // The header line: the column labels.
    for (int32_t c = 0; c < columns; ++c) {
      // Blank or empty headers give an empty label, and a number or date serves as a label in its
      // token text. The width set here is only the label's length; the fit after the last row
      // replaces it.
      const int kind = NextItemKind();
      std::string label;
      if (kind == kTokenLiteral)
        label = TrimmedToken();
      else if (kind != kTokenBlanks && kind != kTokenEmpty)
        label = FieldToken;
      ReportDefineColumn(t, c, static_cast<int32_t>(label.size()), '0', label);
    }
    if (s.reader.skip_line) s.reader.skip_line();
    std::unique_ptr<ProgressBoxScope> box;
    if (lines > kProgressAbove) {
      box = std::make_unique<ProgressBoxScope>("Importing Data");
      box->SetRange(0, lines);
    }
    for (int32_t j = 1; j < lines; ++j) {
      const int32_t row = j - 1;
      for (int32_t c = 0; c < columns; ++c) {
        switch (NextItemKind()) {
          case kTokenInteger: {
            const double v = s.reader.value();
            // A whole number past the 32-bit range stays a real.
            if (std::fabs(v) <= 2147483647.0)
              ReportSetInteger(t, row, c, ReportFlagRight, static_cast<int32_t>(v));
            else
              ReportSetReal(t, row, c, ReportFlagRight, v);
            break;
          }
          case kTokenReal: ReportSetReal(t, row, c, ReportFlagRight, s.reader.value()); break;
          // A missing value is kept as one.
          case kTokenNA: ReportSetReal(t, row, c, ReportFlagRight, MissingValue); break;
          case kTokenDate1:
          case kTokenDate2:
          case kTokenDate3:
          case kTokenLiteral: ReportSetText(t, row, c, ReportFlagLeft, kReportNoSpan, TrimmedToken()); break;
          default: break;  // empty: no cell
        }
      }
      if (s.reader.skip_line) s.reader.skip_line();
      if (box) box->SetPosition(j);
    }
    // Both calls wait until the last row is stored, so that they work on the complete table.
    ReportFitColumnWidths(t, kReportAllColumns);
    ReportChooseColumnFormats(t, -1, kReportLastIndex, 10);
    t.modified = 0;
    return true;
  } catch (const InterpreterUnwind&) {
    return false;
  }
}

bool ImportFileInto(ESpreadData& data, const std::string& path, int type) {
  if (!IsTableImportType(type)) return false;
  std::FILE* stream = std::fopen(path.c_str(), "r");
  if (!stream) return false;
  IOUnit unit;
  unit.file = path;
  ImportOpenFn open = nullptr;
  if (!ImportDataFile(type, &unit, &open, stream)) {
    if (unit.stream != stream) std::fclose(stream);
    // The unit is a local of this function, so the shared reader must not keep pointing at it
    // after the return.
    DataReader().unit = nullptr;
    return false;
  }
  // Labels keep their case.
  const bool upcase = InputSetUpcase(false);
  const bool ok = data.ImportInto(type);
  InputSetUpcase(upcase);
  // These steps also run after a failed import, which ImportInto reports as false. The text and
  // sheet readers are ended while the unit's stream is still open.
  if (IsTextType(type)) EndReadingIOUnit();
  if (IsSheetType(type)) CloseSheetGrid();
  CloseIOUnitStream(&unit);
  DataReader().unit = nullptr;
  DataReader().stream = nullptr;
  DataReader().tab_separates = false;
  DataReader().end_of_file = DataReader().end_of_line = DataReader().redeliver = false;
  return ok;
}
