// The ODBC query service of DATA(FORMAT=ODBC): the driver manager's calls.
// The statement runs once; its rows are fetched into memory.
#include <sql.h>
#include <sqlext.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/session.h"
#include "dataio/outside/odbc.h"

namespace {

// Owns one ODBC handle and frees it at scope exit. Query declares environment, connection,
// statement in that order, so they are destroyed children first, as ODBC requires.
struct Handle {
  SQLSMALLINT type;
  SQLHANDLE handle = SQL_NULL_HANDLE;
  explicit Handle(SQLSMALLINT t) : type(t) {}
  ~Handle() {
    if (handle != SQL_NULL_HANDLE) SQLFreeHandle(type, handle);
  }
};

// SQL_NO_DATA counts as failed here, so callers that expect it must test for it first.
bool Failed(SQLRETURN r) { return r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO; }

// Fills in the failure and returns false, so that Query can end with it directly. It runs before
// the caller's handles are destroyed, while the diagnostics can still be read. The general state
// and text set first stay when there is no handle or no record. After a failed allocation the
// handle to pass is the parent's, since the new one does not exist.
bool Fail(OdbcFailure* failure, const char* call, SQLSMALLINT type, SQLHANDLE handle) {
  failure->call = call;
  failure->sqlstate = "HY000";
  failure->text = "no diagnostic record";
  if (handle != SQL_NULL_HANDLE) {
    SQLCHAR state[6] = {};
    SQLCHAR text[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN r = SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &length);
    if (!Failed(r)) {
      failure->sqlstate = reinterpret_cast<char*>(state);
      failure->text = reinterpret_cast<char*>(text);
    }
  }
  return false;
}

// The landing place of one column: the driver writes the value and indicator here at each fetch,
// so a Bound must not move once it is bound.
struct Bound {
  bool date = false;
  double value = 0;
  SQL_DATE_STRUCT day{};
  SQLLEN indicator = 0;
};

bool Query(const std::string& dsn, const std::string& sql, OdbcResult* result, OdbcFailure* failure) {
  Handle env(SQL_HANDLE_ENV), dbc(SQL_HANDLE_DBC), stmt(SQL_HANDLE_STMT);
  if (Failed(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env.handle))) {
    env.handle = SQL_NULL_HANDLE;
    return Fail(failure, "SQLAllocHandle", SQL_HANDLE_ENV, SQL_NULL_HANDLE);
  }
  // The version has to be set before a connection can be allocated from this environment.
  if (Failed(SQLSetEnvAttr(env.handle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)))
    return Fail(failure, "SQLSetEnvAttr", SQL_HANDLE_ENV, env.handle);
  if (Failed(SQLAllocHandle(SQL_HANDLE_DBC, env.handle, &dbc.handle))) {
    dbc.handle = SQL_NULL_HANDLE;
    return Fail(failure, "SQLAllocHandle", SQL_HANDLE_ENV, env.handle);
  }
  // SQLConnect takes a non-const, zero-terminated buffer, hence the copy.
  std::vector<SQLCHAR> name(dsn.begin(), dsn.end());
  name.push_back(0);
  if (Failed(SQLConnect(dbc.handle, name.data(), SQL_NTS, nullptr, 0, nullptr, 0)))
    return Fail(failure, "SQLConnect", SQL_HANDLE_DBC, dbc.handle);
  // The statement goes before the connection is closed.
  struct Disconnect {
    SQLHANDLE dbc;
    Handle* stmt;
    // Declared after the three handles, this runs before their destructors. Clearing the statement
    // handle keeps Handle from freeing it a second time, and the connection is closed before it is
    // freed.
    ~Disconnect() {
      if (stmt->handle != SQL_NULL_HANDLE) SQLFreeHandle(SQL_HANDLE_STMT, stmt->handle);
      stmt->handle = SQL_NULL_HANDLE;
      SQLDisconnect(dbc);
    }
  } disconnect{dbc.handle, &stmt};
  if (Failed(SQLAllocHandle(SQL_HANDLE_STMT, dbc.handle, &stmt.handle))) {
    stmt.handle = SQL_NULL_HANDLE;
    return Fail(failure, "SQLAllocHandle", SQL_HANDLE_DBC, dbc.handle);
  }
  std::vector<SQLCHAR> text(sql.begin(), sql.end());
  text.push_back(0);
  const SQLRETURN executed = SQLExecDirect(stmt.handle, text.data(), SQL_NTS);
  // A statement that changes rows reports no data: there is nothing to read.
  if (executed == SQL_NO_DATA) return true;
  if (Failed(executed)) return Fail(failure, "SQLExecDirect", SQL_HANDLE_STMT, stmt.handle);
  SQLSMALLINT count = 0;
  if (Failed(SQLNumResultCols(stmt.handle, &count))) return Fail(failure, "SQLNumResultCols", SQL_HANDLE_STMT, stmt.handle);
  // Sized once, before binding: growing the vector later would leave the driver with stale
  // addresses.
  std::vector<Bound> bound(static_cast<size_t>(count > 0 ? count : 0));
  for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(bound.size()); ++c) {
    SQLCHAR column_name[129] = {};
    SQLSMALLINT length = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN size = 0;
    if (Failed(SQLDescribeCol(stmt.handle, c, column_name, sizeof column_name, &length, &type, &size, &digits,
                              &nullable)))
      return Fail(failure, "SQLDescribeCol", SQL_HANDLE_STMT, stmt.handle);
    SQLLEN concise = 0;
    if (Failed(SQLColAttribute(stmt.handle, c, SQL_DESC_CONCISE_TYPE, nullptr, 0, nullptr, &concise)))
      return Fail(failure, "SQLColAttribute", SQL_HANDLE_STMT, stmt.handle);
    Bound& b = bound[c - 1];
    // Date and timestamp columns are fetched as a plain date, so a time of day is not kept; every
    // other column is requested as a double.
    b.date = concise == SQL_DATETIME || concise == SQL_TYPE_DATE || concise == SQL_TYPE_TIMESTAMP;
    OdbcColumn column;
    column.name.assign(reinterpret_cast<char*>(column_name));
    if (column.name.size() > 16) column.name.resize(16);
    column.date = b.date;
    result->columns.push_back(column);
    const SQLRETURN r = b.date ? SQLBindCol(stmt.handle, c, SQL_C_TYPE_DATE, &b.day, sizeof b.day, &b.indicator)
                               : SQLBindCol(stmt.handle, c, SQL_C_DOUBLE, &b.value, sizeof b.value, &b.indicator);
    if (Failed(r)) return Fail(failure, "SQLBindCol", SQL_HANDLE_STMT, stmt.handle);
  }
  // Without result columns there is no cursor, and a fetch would be an error.
  if (bound.empty()) return true;
  for (;;) {
    const SQLRETURN r = SQLFetch(stmt.handle);
    if (r == SQL_NO_DATA) break;
    if (Failed(r)) {
      // Nothing of a fetch that failed is stored.
      *result = OdbcResult{};
      return Fail(failure, "SQLFetch", SQL_HANDLE_STMT, stmt.handle);
    }
    // Cells are appended row by row, with null flags in step: row r, column c, both from 0, is at
    // r * columns + c. A null is stored as 0.0 with flag 1, so only the flag tells it from a real
    // zero. A date becomes the number yyyymmdd: 15 March 2024 gives (2024 * 100 + 3) * 100 + 15 =
    // 20240315.
    for (const Bound& b : bound) {
      const bool null = b.indicator == SQL_NULL_DATA;
      result->null.push_back(null ? 1 : 0);
      result->cells.push_back(null ? 0.0
                              : b.date ? (b.day.year * 100.0 + b.day.month) * 100.0 + b.day.day
                                       : b.value);
    }
    ++result->rows;
  }
  SQLCloseCursor(stmt.handle);
  return true;
}

}  // namespace

// Only registers the function; no ODBC call is made until a query is run.
void InstallOdbcService() { SetOdbcQueryService(Query); }
