// Linear equations and their registry, term lists and the linear-combination
// accumulator that builds equations from other equations and terms.
//
// An equation is a dependent variable and terms coefficient x series{lag};
// its AR part is its terms on the dependent variable, its MA part its terms
// on the "Mvg Avge" pseudo series. Equations are numbered from 1 in the
// registry, which every interpreter reset makes anew.
#pragma once
#include <cstdint>

#include "core/base/entryvec.h"
#include "core/base/mem.h"
#include "core/workspace/series.h"

struct FormulaRecord;
struct EntryRange;

struct EquationTerm {
  SeriesRecord* series;
  int32_t lag;
};

struct EquationRecord {
  char name[33];
  SeriesRecord* dependent;
  SeriesRecord residuals;
  EquationTerm* terms;
  double* own;             // own coefficients, parallel to terms
  double* shared;          // when set, the coefficients in use (another object's vector)
  double variance;
  FormulaRecord* formula;  // associated formula, or null
  int32_t number;          // in the registry, from 1 (0: not registered)
  int32_t capacity;
  int32_t count;           // -1: never defined
  uint8_t identity;
  uint8_t borrowed;        // arrays on loan
  uint8_t registered;
  PoolCode pool;
};

// ---- Registry -------------------------------------------------------------------
void EquationRegistryReset();
void EquationRegistryInit();
int32_t EquationRegister(EquationRecord* eq);
// Takes a registered record out (a procedure's local equation when the call
// ends): the last number is given back; an inner one gets a fresh unnamed
// equation, so numbers stay dense and never reach a freed record.
void EquationUnregister(EquationRecord* eq);
void EnsureEquationCount(int32_t n);
int32_t EquationCount();
// -32766 gives the range marker; a negative number is error 801; 0 gives null.
EquationRecord* EquationByNumber(int32_t n);
EquationRecord* EquationRangeMarker();
void EquationIterBegin();
EquationRecord* EquationIterNext();
// Registered equations whose coefficients in use lie in [begin, end) (storage
// about to be freed) take a copy into their own arrays and stop sharing.
void EquationsKeepCopiesOf(const void* begin, const void* end);

// ---- Record ---------------------------------------------------------------------
void EquationInit(EquationRecord* eq, PoolCode pool);
EquationRecord* EquationCreateTemp();
int32_t EquationGetNumber(EquationRecord* eq);
SeriesRecord* EquationGetDependent(const EquationRecord* eq);
void EquationSetDependent(EquationRecord* eq, SeriesRecord* dependent);
void EquationSetName(EquationRecord* eq, const char* name);
const char* EquationGetName(const EquationRecord* eq);
// False for a number's own "No Label(n)": a name a user or an instruction gave.
bool EquationHasGivenName(const EquationRecord* eq);
double* EquationCoefficients(EquationRecord* eq);
void EquationGetCoefficients(EquationRecord* eq, double* out);
void EquationSetVariance(EquationRecord* eq, double v);
double EquationGetVariance(const EquationRecord* eq);
void EquationSetIdentity(EquationRecord* eq, bool identity);
bool EquationIsIdentity(const EquationRecord* eq);
// Term count n; arrays of n + 10 are taken (coefficients all missing) when the
// capacity is short. Old terms are not kept.
void EquationResize(EquationRecord* eq, int32_t n);
void EquationSetTerms(EquationRecord* eq, int32_t n, const EquationTerm* terms, const double* coefficients);
// Error 803 when never defined; with need_coefficients, 804 for missing ones.
void EquationCheckDefined(EquationRecord* eq, bool need_coefficients);
void EquationCopy(EquationRecord* target, EquationRecord* source);
void EquationCopyMatchingCoefficients(EquationRecord* target, EquationRecord* source);
// Null values reset the residual series; otherwise it is cleared and receives values[t] over the range.
void EquationStoreResiduals(EquationRecord* eq, const EntryValues* values, EntryRange* range);
// The residual series receives the series' values over its valid range.
void EquationSetResiduals(EquationRecord* eq, SeriesRecord* series);
// With residual storage: its defined range, and whether that starts above entry 0.
bool EquationGetResidualRange(EquationRecord* eq, EntryRange* out);

// ---- Term lists and ARMA lags -----------------------------------------------------
struct LagList {
  int32_t count = 0;
  int32_t largest = 0;
  int32_t* lags = nullptr;   // temporary, ascending
  double* values = nullptr;  // temporary, as many doubles
};
void EquationGetArmaLags(EquationRecord* eq, LagList* ar, LagList* ma);
void EquationGetArmaLagLists(EquationRecord* eq, int32_t* ar_count, int32_t* ma_count, int32_t* ar, int32_t* ma);
// A temporary copy of the list followed by each item not already in it; out = new length.
EquationTerm* MergeTermLists(int32_t* out_length, const EquationTerm* list, int32_t length, const EquationTerm* items,
                             int32_t count);
// The 1-based position of the pair, 0 when absent.
int32_t FindTermPair(const EquationTerm* list, int32_t length, const SeriesRecord* series, int32_t lag);
// A temporary list of the lags at which the series occurs among the terms.
int32_t LagsOfSeries(const EquationTerm* terms, int32_t count, const SeriesRecord* series, int32_t** out);
// The 1-based indices of the items in the list (or, with not_in_list, not in it).
int32_t SelectTermIndices(const EquationTerm* items, int32_t count, const EquationTerm* list, int32_t length,
                          int32_t* out, bool not_in_list);

// ---- Linear combinations -------------------------------------------------------
// An empty accumulator: what defining an equation starts from. Building into
// an equation replaces its terms whole, so a definition made twice is made
// once.
void LinCombBegin();
// The accumulator seeded with the equation's terms, dependent variable and
// variance: for changing an equation, never for (re)defining one.
void LinCombBeginFrom(EquationRecord* eq);
void LinCombAddTerm(SeriesRecord* series, int32_t lag, double coefficient);
void LinCombAddEquation(EquationRecord* eq, double x);
void LinCombAddShifted(EquationRecord* eq, int32_t k);
void LinCombAddScaledLags(SeriesRecord* series, int32_t base_lag, double x, const int32_t* lags,
                          const double* coefficients, int32_t count, bool negate);
void LinCombSetDependent(SeriesRecord* dependent, double variance);
int32_t LinCombCount();
void LinCombGetTerms(EquationTerm* out);
// Reorder: the constant first, each series' terms together in increasing lag,
// moving-average terms and empty items last (these are dropped).
EquationRecord* LinCombBuildEquation(EquationRecord* eq, bool reorder);

// ---- Printing ---------------------------------------------------------------------
// "Dependent Variable %s" and the coefficient table.
void EquationPrint(EquationRecord* eq);
// "NAME" or "NAME{lag}".
const char* FormatTermLabel(const EquationTerm& term, char* out);

// Installs the EQUATION variable operations and the registry reset.
void InstallEquationObjects();
