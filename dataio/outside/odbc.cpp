/*
 * Runs the user's query through the installed service and feeds its result set to the table import
 * as if it were a text table with a line of names on top. RunQuery fills g_odbc, which the
 * callbacks then walk by row and column: Open sets them up, ScanDates looks for dates in the first
 * column, and NextItem and NextRow move on while Classify and Value look back at the cell just
 * passed. The result is dropped when ReadOdbcTable ends.
 */
#include "dataio/outside/odbc.h"

#include <cstdio>
#include <cstring>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "dataio/engine/calinfer.h"
#include "dataio/engine/datahooks.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/importengine.h"

namespace {

OdbcQueryService g_service = nullptr;

struct OdbcTable {
  OdbcResult result;
  int64_t row = -1;  // -1: the row of column names
  size_t column = 0;
  bool dates = false;
};
OdbcTable g_odbc;

size_t Columns() { return g_odbc.result.columns.size(); }
size_t Cell() { return static_cast<size_t>(g_odbc.row) * Columns() + g_odbc.column; }

// Unpacks a date by its decimal digits: 19950317 becomes the token 1995/03/17.
void DateToken(double packed) {
  const auto v = static_cast<int64_t>(packed);
  char text[32];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d", static_cast<int>(v / 10000), static_cast<int>(v / 100 % 100),
                static_cast<int>(v % 100));
  SetFieldToken(text, std::strlen(text));
}

bool NextItem() {
  // An item handed back is delivered again without moving; NextRow likewise stays on its row while
  // the flag is set.
  if (DataReader().redeliver) {
    DataReader().redeliver = false;
    return true;
  }
  if (g_odbc.column >= Columns() || g_odbc.row >= g_odbc.result.rows) return false;
  if (g_odbc.row < 0) {
    const std::string& name = g_odbc.result.columns[g_odbc.column++].name;
    SetFieldToken(name.c_str(), name.size());
    return true;
  }
  const size_t at = Cell();
  // Only dates need text; a number or a NULL gets an empty token, and Classify and Value read the
  // cell itself.
  if (g_odbc.result.columns[g_odbc.column].date && !g_odbc.result.null[at])
    DateToken(g_odbc.result.cells[at]);
  else
    SetFieldToken("", 0);
  ++g_odbc.column;
  return true;
}

void NextRow() {
  if (DataReader().redeliver) return;
  ++g_odbc.row;
  g_odbc.column = 0;
  DataReader().line = static_cast<int32_t>(std::min<int64_t>(g_odbc.row + 2, INT32_MAX));
}

// The cell just read (the date scan reads column 0 without moving on).
size_t LastCell() {
  // NextItem has already stepped past the cell: with three columns, row 2 and column 2, the cell
  // is 2 * 3 + 1 = 7.
  const size_t column = g_odbc.column == 0 ? 0 : g_odbc.column - 1;
  return static_cast<size_t>(g_odbc.row) * Columns() + column;
}

int Classify() {
  if (g_odbc.row < 0) return kTokenLiteral;
  const size_t at = LastCell();
  if (g_odbc.result.null[at]) return kTokenNA;
  return g_odbc.result.columns[at % Columns()].date ? kTokenDate3 : kTokenReal;
}

double Value() {
  const size_t at = LastCell();
  if (g_odbc.result.null[at]) return MissingValue;
  const double v = g_odbc.result.cells[at];
  const double* code = DataReader().na_code;
  return code && v == *code ? MissingValue : v;
}

bool ParseDate(DateRecord* date) { return ParseFieldDate(date); }

bool Open() {
  SetReaderCallbacks(NextItem, NextRow, Classify, Value, ParseFieldEntry, ParseDate);
  ImportState& s = Import();
  s.observations = s.table_lines = static_cast<int32_t>(std::min<int64_t>(g_odbc.result.rows, INT32_MAX));
  s.line_items = static_cast<int32_t>(Columns());
  s.skip_lines = 0;
  DataEngine().by_variable = false;
  DataEngine().dates = false;
  g_odbc.row = -1;
  g_odbc.column = 0;
  DataReader().line = 1;
  return Columns() > 0;
}

bool ScanDates() {
  DataEngine().dates = false;
  // A NULL in the date column leaves the rows undated.
  const bool dates = !g_odbc.result.columns.empty() && g_odbc.result.columns[0].date &&
                     RecordColumnDates(g_odbc.result.rows, [](int64_t row) {
                       g_odbc.row = row;
                       g_odbc.column = 0;
                       if (g_odbc.result.null[Cell()]) return false;
                       DateToken(g_odbc.result.cells[Cell()]);
                       return true;
                     });
  DataEngine().dates = dates;
  InferSourceCalendar();
  // Back to the names after the scan. With dates the first name is passed over and not counted as
  // a series, while NextRow still starts each data row at column 0, the date.
  g_odbc.row = -1;
  g_odbc.column = dates ? 1 : 0;
  if (dates) --Import().line_items;
  return true;
}

void RunQuery(const std::string& dsn, const std::string& sql) {
  if (!g_service) RaiseError(9001, "DATA(FORMAT=ODBC)");
  g_odbc = OdbcTable{};
  OdbcFailure failure;
  if (!g_service(dsn, sql, &g_odbc.result, &failure)) {
    // Drops whatever the failed call left in the result; the message is in failure.
    g_odbc = OdbcTable{};
    RaiseError(1863, failure.call, failure.sqlstate, failure.text);
  }
}

}  // namespace

void SetOdbcQueryService(OdbcQueryService service) { g_service = service; }

void ReadOdbcTable(const std::string& dsn, const std::string& sql, bool report_unread) {
  RunQuery(dsn, sql);
  struct Release {
    ~Release() { g_odbc = OdbcTable{}; }
  } release;
  ReadTableData(Open, ScanDates, ReadSeriesNameItem, report_unread ? ReportUnreadSeries : nullptr, nullptr, true);
}

void ReadOdbcData(const std::string& sql) {
  IOUnit* unit = FindIOUnit("ODBC", kFindMustExist);
  ReadOdbcTable(GetUnitFileName(unit), sql, true);
}
