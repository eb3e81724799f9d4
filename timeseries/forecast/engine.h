// The engine behind the forecasting and shock instructions: a set of
// equations and formulas solved entry by entry over a range, a recursive
// part and one simultaneous block (inverted once), Gauss-Seidel sweeps when
// formulas are present, shocks from a factor of a covariance matrix.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/program/instable.h"
#include "estimation/nonlinear/formulaeval.h"

struct ArrayDescriptor;
struct EntryRange;
struct EquationRecord;
struct FormulaRecord;
struct ModelRecord;
struct SeriesRecord;

namespace fc {

// What an instruction's cards hold and how its range is found.
enum Kind { kForecast = 0, kSteps = 1, kImpulse = 2, kErrors = 3, kHistory = 4 };
// Where right-hand values come from: the solution (dynamic), the data
// (static), or nothing but the responses themselves (impulse).
enum Mode { kDynamic = 0, kStatic = 1, kResponse = 2 };

// A right-hand-side term: its coefficient and where its value comes from.
struct Binding {
  double coefficient;
  SeriesRecord* series;  // data (null: an equation's solution)
  int32_t equation;      // solution of this equation when series is null; -1: term ignored
  int32_t lag;
  bool movingAverage;    // the equation's own shocks (its residuals before the start)
};

struct Equation {
  EquationRecord* record = nullptr;
  FormulaRecord* formula = nullptr;
  FormulaValues code;
  SeriesRecord* dependent = nullptr;
  SeriesRecord* result = nullptr;       // receives the solution
  int32_t resultStart = 0;              // entry of the range's start in the result series
  SeriesRecord* errorSeries = nullptr;  // receives actual minus solution
  int32_t covColumn = 0;
  int32_t maLags = 0;  // largest lag of a moving-average term
  bool identity = false;
  double variance = 0.0;
  std::string label;
  std::vector<Binding> terms;
  std::vector<double> values;  // entry-indexed from Context::base
  std::vector<double> shocks;  // empty: none
  std::vector<double> saved;   // the data during Gauss-Seidel sweeps
};

struct Context {
  std::vector<Equation> equations;
  int32_t start = 0, end = -1, base = 0, history = 0;
  int32_t requestedStart = 0;
  int32_t skip = 0;
  int32_t simulStart = 0;
  std::vector<double> simulInverse;
  int32_t K = 0, identityCount = 0;
  bool hasFormulas = false, staticMode = false;
  bool dampOn = false;
  double damping = 1.0, criterion = 1e-5;
  int32_t iterationLimit = 50;
  ModelRecord* model = nullptr;
  std::vector<double> factor;  // [s * K + e]: impact of shock s on equation e
  std::vector<double> rhs;

  int32_t Count() const { return static_cast<int32_t>(equations.size()); }
  int32_t Steps() const { return end - start + 1; }
  double& Value(int32_t e, int32_t t) {
    return equations[static_cast<size_t>(e)].values[static_cast<size_t>(t - base)];
  }
  double& Shock(int32_t e, int32_t t) {
    return equations[static_cast<size_t>(e)].shocks[static_cast<size_t>(t - base)];
  }
};

// The range: the given items over the SMPL, the default range or the entry
// after the last regression. steps_from_param reads parameter 2 when no
// steps are given. Errors 403 and 511.
void SetRange(Context* c, const char* name, int kind, int32_t steps, int32_t start, int32_t end,
              bool steps_from_param, const EntryRange* default_range);
// Equations from a model (result series bound when asked) or one card per
// equation (parameter 1 of them).
void LoadModel(Context* c, ModelRecord* model, bool bind_results);
void LoadCards(Context* c, int kind);
// Error 1311 when a formula is among the equations.
void RequireEquations(const Context& c);
// Error 1301 for a doubly explained series; identity and shock counts.
void CheckDependents(Context* c);
// Structure (history lags, simultaneous block), then the arrays and the
// term bindings of the mode.
void Analyse(Context* c);
void Prepare(Context* c, int mode);
// Gauss-Seidel settings; a null pointer leaves the default.
void SetSolveOptions(Context* c, const double* damping, const double* criterion, int32_t iterations);
void Solve(Context* c);

// Error 1304 for an identity before a behavioural equation; the K shocked
// equations get zeroed shock arrays.
void PrepareShocks(Context* c);
// From the factor matrix, else the covariance matrix, else the model's,
// else the equations' standard deviations.
void BuildFactor(Context* c, const ArrayDescriptor* factor, const ArrayDescriptor* covariance);
// Every shock array back to zero; the K equations get shock s at the start.
void SetUnitShock(Context* c, int32_t s);
// Explicit shocks (SHOCKS, INPUT, PATHS, MATRIX); false when none is given.
bool ReadShocks(Context* c, const ArrayDescriptor* shocks, bool input, bool paths, const ArrayDescriptor* matrix,
                int32_t paths_start, bool always_prepare);
// The card fields that name result series, created when absent: the second
// field of every card, and for STEPS also the fourth (the error series).
int ResultSeriesCardField(int32_t card, int32_t field);
int StepsCardField(int32_t card, int32_t field);
void SetLabels(Context* c, const ArrayDescriptor* labels);

// Responses of every equation to each of the K shocks of the factor, each
// placed alone at the start: [(s * n + e) * steps + k]. The arrays are
// left prepared for responses.
std::vector<double> ShockResponses(Context* c);
// Square roots of the running sums over shocks and steps: [e * steps + k].
std::vector<double> StdErrorsFromResponses(const Context& c, const std::vector<double>& responses);

// Series (i, j) of a VECTOR or RECTANGULAR array of series, from 1.
SeriesRecord* SeriesElement(ArrayDescriptor* array, int32_t i, int32_t j);
void DimensionSeriesArray(ArrayDescriptor* array, int32_t rows, int32_t columns);
// values (entry-indexed from base) into the series over first..last.
void WriteSeries(SeriesRecord* target, int32_t first, int32_t last, const double* values, int32_t base,
                 bool clear);
// Solutions to result series and errors to error series.
void CopyResults(Context* c);

// The options of the iterative solution (ITE, DAM, CVC, TRA) appended to a list.
OptionList WithSolveOptions(OptionList head, OptionList tail);

// Report flags.
enum : int { kReportDates = 2, kReportActual = 4 };
void Report(Context* c, int flags, const char* title);

}  // namespace fc
