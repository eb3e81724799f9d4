// ODBC data sources: the result set of the user's query, columns as series
// and rows as observations, dated when the first column is a date. The
// driver manager is reached through a query service that the program
// installs at start-up (none: 9001); the statement runs once and its rows are
// fetched into memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct OdbcColumn {
  std::string name;
  bool date = false;
};

struct OdbcResult {
  std::vector<OdbcColumn> columns;
  // Row by row: a value, or for a date column (year * 100 + month) * 100 + day.
  std::vector<double> cells;
  std::vector<uint8_t> null;  // beside each cell
  int64_t rows = 0;
};

struct OdbcFailure {
  std::string call, sqlstate, text;
};

// Connects to the data source, runs the statement and fetches every row;
// false with the failing call and its first diagnostic record.
using OdbcQueryService = bool (*)(const std::string& dsn, const std::string& sql, OdbcResult* result,
                                  OdbcFailure* failure);
void SetOdbcQueryService(OdbcQueryService service);

// DATA(FORMAT=ODBC,SQL=...): the unit ODBC names the data source (1804 when
// there is none); a failure is error 1863 with its SQLSTATE and text.
void ReadOdbcData(const std::string& sql);
// The query's rows through the hooks installed; with report_unread, warning
// 1830 for each listed series not found.
void ReadOdbcTable(const std::string& dsn, const std::string& sql, bool report_unread);
