// Formulas (FRML): compiled expressions evaluated entry by entry, with a
// dependent variable, residuals and a variance; and the expansion of object
// lists written with TO ranges (X1 TO X5, equation numbers, integer ranges).
#pragma once
#include <cstdint>
#include <vector>

#include "core/workspace/equations.h"
#include "core/base/mem.h"
#include "core/workspace/series.h"

struct DynArray;
struct ArrayDescriptor;

struct FormulaRecord {
  char name[33];
  SeriesRecord* dependent;
  SeriesRecord residuals;
  DynArray* code;      // a code block of the expression machine; null until defined
  double variance;
  uint8_t rebuilt;     // cleared when the code is rebuilt from an equation
  uint8_t identity;
  uint8_t fixed;
  PoolCode pool;
};

void FormulaInit(FormulaRecord* formula, PoolCode pool);
// Null for a null formula; error 903 for a formula without code; else the code, readied.
int64_t* FormulaGetCode(FormulaRecord* formula);
// The code or null, not readied (the expression machine's view).
int64_t* FormulaCodeOrNull(FormulaRecord* formula);
void PrepareCodeBlockIfAny(int64_t* code);
void FormulaResetCode(FormulaRecord* formula);
void FormulaSetCode(FormulaRecord* formula, int32_t n, const int64_t* words);
void FormulaResetResiduals(FormulaRecord* formula);
void FormulaSetVariance(FormulaRecord* formula, double v);
double FormulaGetVariance(const FormulaRecord* formula);
// Compiles sum coefficient_i x series_i{lag_i}: coefficients as constants, as
// elements of the vector (dimensioned n x 1, receiving them) or as REAL
// variables base_name1, base_name2 ... (created, receiving them). Error 904
// for a term with a negative series number.
void FormulaBuildLinear(FormulaRecord* formula, int32_t n, const EquationTerm* terms, const double* coefficients,
                        const char* base_name, ArrayDescriptor* vector);
// With an associated formula: rebuilt as the equation's linear combination,
// given its dependent variable, and returned; otherwise null.
FormulaRecord* EquationToFormula(EquationRecord* eq);

// ---- Object lists --------------------------------------------------------------------
constexpr int32_t kListTo = -32766;
constexpr int32_t kListNoObject = -32765;
// Converts an item to its number and a number back to an item (null: plain integers).
using ListToNumber = int32_t (*)(int64_t item);
using ListFromNumber = int64_t (*)(int32_t number);
void ListParseBegin();
// Feeds one item; true asks for the same item again.
bool ListParseItem(int64_t item, ListToNumber to_number, ListFromNumber from_number, bool keep_nulls);
const std::vector<int64_t>& ListParseData();
int32_t ListParseCount();
// Feeds every item; error 508 for a list that ends after TO.
std::vector<int64_t> ParseObjectItems(const int64_t* items, int32_t count, ListToNumber to_number,
                                      ListFromNumber from_number, bool keep_nulls);
// Whether lists of the type have ranges a TO b: INTEGER, EQUATION and real and complex SERIES.
bool ListTypeHasRanges(uint16_t type);
// Items of the type (EQUATION, SERIES[REAL], SERIES[COMPLEX] objects; plain integers otherwise).
std::vector<int64_t> ExpandObjectList(uint16_t type, const int64_t* items, int32_t count, bool keep_nulls);
// The series of a list of series items (records, the range marker between the
// two ends of a range); series deleted inside a range are left out.
std::vector<SeriesRecord*> ParseSeriesList(const int64_t* items, int32_t count, bool complex);

void InstallFormulaObjects();
