// Functions and operators over equations, models, instrument and regressor
// lists, (series, lag) tables, and the file names of I/O units.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprtypes.h"
#include "core/lang/models.h"
#include "core/lang/opcodes.h"
#include "core/program/lagcards.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/workspace/series.h"
#include "instructions/functions/builtins.h"
#include "instructions/functions/builtins_support.h"
#include "instructions/functions/matrixfuncs.h"
#include "instructions/shared/regressors.h"

namespace {
using builtins::Arg;
using builtins::Result;

// ---- Cells -------------------------------------------------------------------------
void ReturnInt(int n, int32_t v) { Result(n, et::kInteger).i = v; }
// n is the number of arguments the call took, so it must match the n given to Arg in the same
// handler; functions without arguments pass 0.
void ReturnReal(int n, double v) { Result(n, et::kReal).d = v; }
// Only the pointer goes into the cell, so p must point to something that outlives the handler,
// such as a work array, a temporary equation or host memory.
void ReturnPointer(int n, int type, void* p) { Result(n, type).p = p; }

// Gets a work array of the element type and then gives it its size. Vectors in this code are
// passed as rows x 1.
ArrayDescriptor* NewArray(uint16_t type, int32_t rows, int32_t columns) {
  ArrayDescriptor* a = NewWorkArray(type);
  DimensionArray(a, rows, columns, nullptr);
  return a;
}

ArrayDescriptor* RealVector(const std::vector<double>& v) {
  ArrayDescriptor* a = NewArray(et::kVector, static_cast<int32_t>(v.size()), 1);
  // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
  if (!v.empty()) std::memcpy(a->data, v.data(), v.size() * sizeof(double));
  return a;
}

ArrayDescriptor* IntVector(const std::vector<int32_t>& v) {
  ArrayDescriptor* a = NewArray(et::kIntVector, static_cast<int32_t>(v.size()), 1);
  if (!v.empty()) std::memcpy(a->data, v.data(), v.size() * sizeof(int32_t));
  return a;
}

// A table: 2 x n INTEGER, column j = (series, lag) of pair j.
ArrayDescriptor* TableOf(const std::vector<SeriesLagPair>& pairs) {
  ArrayDescriptor* a = NewArray(et::kIntRect, 2, static_cast<int32_t>(pairs.size()));
  auto* d = static_cast<int32_t*>(a->data);
  for (size_t j = 0; j < pairs.size(); ++j) {
    // Each column is stored whole before the next, so the pairs (3,1) and (0,0) become 3, 1, 0, 0.
    // PairsOfTable reads the same layout back.
    d[2 * j] = pairs[j].series;
    d[2 * j + 1] = pairs[j].lag;
  }
  return a;
}

// Flattens an INTEGER or REAL array in storage order. A null array gives an empty list, and a REAL
// element is cut toward zero, so 2.9 becomes 2. A base type other than INTEGER is read as double,
// so callers must pass numeric arrays.
std::vector<int32_t> IntegersOf(const ArrayDescriptor* a) {
  std::vector<int32_t> out;
  if (a == nullptr) return out;
  int32_t rows = 0, columns = 0;
  const void* data = ArrayGetData(a, &rows, &columns);
  const int64_t n = CountArrayElements(rows, columns, a->shape);
  const bool integer = TypeBase(a->elementType) == kTypeInteger;
  for (int64_t k = 0; k < n; ++k)
    out.push_back(integer ? static_cast<const int32_t*>(data)[k]
                          : static_cast<int32_t>(static_cast<const double*>(data)[k]));
  return out;
}

// Inverse of TableOf. An array without exactly two rows raises error 1513, while a table of two
// rows and no columns gives no pairs. The entries may be REAL, since IntegersOf converts them.
std::vector<SeriesLagPair> PairsOfTable(const ArrayDescriptor* a) {
  int32_t rows = 0, columns = 0;
  ArrayGetData(a, &rows, &columns);
  if (rows != 2) RaiseError(1513);
  const std::vector<int32_t> v = IntegersOf(a);
  std::vector<SeriesLagPair> pairs;
  for (int32_t j = 0; j < columns; ++j) pairs.push_back({v[size_t(2 * j)], v[size_t(2 * j + 1)]});
  return pairs;
}

// Works in two passes: the codes are first counted so that the buffer has its full size before
// ExpandLagList writes into it. A count of zero or less gives an empty result and skips the
// expansion.
std::vector<SeriesLagPair> PairsOfList(const ArrayDescriptor* a) {
  const std::vector<int32_t> codes = IntegersOf(a);
  const int32_t n = CountLagListPairs(codes.data(), static_cast<int32_t>(codes.size()));
  std::vector<SeriesLagPair> pairs(static_cast<size_t>(std::max(n, 0)));
  if (n > 0) ExpandLagList(pairs.data(), codes.data(), static_cast<int32_t>(codes.size()));
  return pairs;
}

// Writes each pair on its own, without joining lags of one series or using TO. Lag 0 is written as
// the bare series number, so (3,0), (3,2) becomes 3, 3, kLagOpen, 2, kLagClose.
std::vector<int32_t> ListOfPairs(const std::vector<SeriesLagPair>& pairs) {
  std::vector<int32_t> codes;
  for (const SeriesLagPair& p : pairs) {
    codes.push_back(p.series);
    if (p.lag != 0) codes.insert(codes.end(), {kLagOpen, p.lag, kLagClose});
  }
  return codes;
}

// Series numbers outside braces, each brace group after a series holding at
// least one lag, TO only between two items, no group left open.
bool ListIsWellFormed(const std::vector<int32_t>& codes) {
  // One pass with a few flags: open is true inside braces, after_series means a group may start
  // here, has_lag that the current group has content, after_to that an item must follow, and any
  // that something came before.
  bool open = false, after_series = false, has_lag = false, after_to = false, any = false;
  for (int32_t c : codes) {
    if (c == kLagOpen) {
      // A group needs a series in front of it, cannot nest and cannot follow TO directly.
      if (open || !after_series || after_to) return false;
      open = true;
      has_lag = false;
    } else if (c == kLagClose) {
      if (!open || !has_lag || after_to) return false;
      open = false;
      // Clearing this refuses a second group straight after the first: 3 { 1 } { 2 } fails at the
      // second opening brace.
      after_series = false;
    } else if (c == kLagTo) {
      if (!any || after_to) return false;
      after_to = true;
      // Skips the reset of after_to below, so that the next code still sees the pending TO. In 3 {
      // 1 TO 4 } the 4 clears it, and the closing brace is then accepted.
      continue;
    } else if (open) {
      // Inside braces a number other than the marker codes counts as a lag, negative ones (leads)
      // included.
      has_lag = true;
    } else {
      // Number 0, the constant, is allowed. Of the negative numbers only the moving average code
      // may stand as a series.
      if (c < 0 && c != kSeriesNumberMvgAvge) return false;
      after_series = true;
    }
    any = true;
    after_to = false;
  }
  // An empty list passes this test.
  return !open && !after_to;
}

// Returns the position counted from 1, with 0 for a pair that is not there. When a pair occurs
// more than once, the first one counts.
int32_t Position(const std::vector<SeriesLagPair>& pairs, int32_t series, int32_t lag) {
  for (size_t j = 0; j < pairs.size(); ++j)
    if (pairs[j].series == series && pairs[j].lag == lag) return static_cast<int32_t>(j) + 1;
  return 0;
}

// ---- Equation queries ---------------------------------------------------------------
// The terms, coefficients and dependent variable of E, or of the last regression for a null E.
struct Subject {
  // Stays null when the data come from the last regression.
  EquationRecord* eq = nullptr;
  std::vector<SeriesLagPair> pairs;
  // Borrowed from the equation or the regression, not copied, and may be null. Code that can run
  // without coefficients has to test it.
  const double* coefficients = nullptr;
  SeriesRecord* dependent = nullptr;
  double variance = 0.0;
  bool identity = false;
};

// Brings both sources to one form so that the queries need not tell them apart. need_coefficients
// affects only a given equation, where EquationCheckDefined receives it; the last regression is
// tested for having a regressor list and raises error 1401 otherwise.
Subject SubjectOf(EquationRecord* eq, bool need_coefficients) {
  Subject s;
  s.eq = eq;
  if (eq == nullptr) {
    const LastRegressionView view = ReadLastRegression();
    if ((view.kind & kRegKindRegressors) == 0) RaiseError(1401);
    // The terms are copied, while the coefficients and the dependent variable remain pointers to
    // what the regression holds.
    s.pairs.assign(view.regressors, view.regressors + view.count);
    s.coefficients = view.coefficients;
    s.dependent = view.dependent;
    s.variance = view.variance;
    return s;
  }
  EquationCheckDefined(eq, need_coefficients);
  // Equation terms hold series records, so they are turned into series numbers here to match the
  // form the regression view already has.
  for (int32_t i = 0; i < eq->count; ++i) s.pairs.push_back({SeriesGetNumber(eq->terms[i].series), eq->terms[i].lag});
  s.coefficients = EquationCoefficients(eq);
  s.dependent = EquationGetDependent(eq);
  s.variance = EquationGetVariance(eq);
  s.identity = EquationIsIdentity(eq);
  return s;
}

// Value of one term at entry t, for EQNPRJ. The constant gives 1, and an unknown series or an
// entry outside the data gives a missing value, where XVector would give 0.
double TermValue(const SeriesLagPair& p, int32_t t) {
  if (p.series == 0) return 1.0;
  SeriesRecord* s = SeriesByNumber(p.series);
  if (s == nullptr) return MissingValue;
  // A positive lag looks back and a negative one ahead: at t = 10, lag 2 reads entry 8 and lag -1
  // reads entry 11.
  const int32_t at = t - p.lag;
  int32_t first = 0, last = -1;
  SeriesGetDefinedRange(s, &first, &last);
  if (at < 1 || at < first || at > last) return MissingValue;
  return SeriesValueAt(s, at);
}

// Values of the pairs at t: 0 outside a series' data, a stored NA stays NA.
std::vector<double> XVector(const std::vector<SeriesLagPair>& pairs, int32_t t) {
  std::vector<double> x;
  for (const SeriesLagPair& p : pairs) {
    if (p.series == 0) {
      x.push_back(1.0);
      continue;
    }
    SeriesRecord* s = SeriesByNumber(p.series);
    const int32_t at = t - p.lag;
    // The starting values describe an empty range, since no entry is both at least 0 and at most
    // -1.
    int32_t first = 0, last = -1;
    if (s) SeriesGetDefinedRange(s, &first, &last);
    if (s == nullptr || at < 1 || at < first || at > last)
      x.push_back(0.0);
    else
      x.push_back(SeriesValueAt(s, at));
  }
  return x;
}

void EquationQuery(int32_t code, const int64_t*) {
  // These three take a second argument (an entry or a series number). The count decides where Arg
  // finds the equation and where the result goes, so a new query with two arguments must be added
  // here too.
  const int n = (code == fn::EQNXVECTOR || code == fn::EQNPRJ || code == fn::EQNLAGPOLY) ? 2 : 1;
  auto* eq = static_cast<EquationRecord*>(Arg(0, n).p);
  // Answered before SubjectOf, because a null equation means number 0 here and not the last
  // regression.
  if (code == fn::EQNHANDLE) {
    if (eq) EquationCheckDefined(eq, false);
    ReturnInt(n, eq ? EquationGetNumber(eq) : 0);
    return;
  }
  // Without a last dependent variable this returns 0. SubjectOf would instead raise error 1401
  // when the last regression has no regressor list.
  if (code == fn::EQNDEPVAR && eq == nullptr) {
    const LastRegressionView view = ReadLastRegression();
    ReturnInt(n, view.dependent ? SeriesGetNumber(view.dependent) : 0);
    return;
  }
  // Only EQNCOEFFS insists on coefficients. The other queries also serve equations that have none
  // yet, and the two that calculate with them put in missing values.
  const Subject s = SubjectOf(eq, code == fn::EQNCOEFFS);
  const int32_t count = static_cast<int32_t>(s.pairs.size());
  switch (code) {
    case fn::EQNDEPVAR: ReturnInt(n, s.dependent ? SeriesGetNumber(s.dependent) : 0); break;
    case fn::EQNTABLE: ReturnPointer(n, et::kIntRect, TableOf(s.pairs)); break;
    case fn::EQNCOEFFS:
      // The values are copied into a new vector, so changing the result does not change the
      // equation.
      ReturnPointer(n, et::kVector, RealVector(std::vector<double>(s.coefficients, s.coefficients + count)));
      break;
    case fn::EQNSIZE: ReturnInt(n, count); break;
    case fn::EQNVARIANCE: ReturnReal(n, s.variance); break;
    case fn::EQNGETIDENTITY: ReturnInt(n, s.identity ? 1 : 0); break;
    case fn::EQNREGLABELS: {
      const char* labels = MakeRegressorLabels(s.pairs.data(), count);
      ArrayDescriptor* a = NewArray(0x15, count, 1);
      // The labels lie one after another, each kRegressorLabelSize bytes wide, so label i starts
      // at i times that size. Array elements count from 1, hence i + 1.
      for (int32_t i = 0; i < count; ++i)
        SetStringValue(static_cast<StringRecord*>(GetVectorElement(a, i + 1)), labels + int64_t(i) * kRegressorLabelSize);
      ReturnPointer(n, 0x15, a);
      break;
    }
    case fn::EQNXVECTOR: ReturnPointer(n, et::kVector, RealVector(XVector(s.pairs, Arg(1, 2).i))); break;
    // Fitted value at t, the sum of coefficient times term. With coefficients 2 and 0.5 on the
    // constant and a series worth 10, the result is 2 + 5 = 7. An equation without terms gives 0.
    case fn::EQNPRJ: {
      const int32_t t = Arg(1, 2).i;
      double sum = 0.0;
      for (int32_t i = 0; i < count; ++i) {
        const double x = TermValue(s.pairs[size_t(i)], t);
        const double c = s.coefficients ? s.coefficients[i] : MissingValue;
        // One missing term or coefficient makes the whole result missing; a partial sum is not
        // returned.
        if (!IsValidValue(x) || !IsValidValue(c)) {
          sum = MissingValue;
          break;
        }
        sum += c * x;
      }
      ReturnReal(n, sum);
      break;
    }
    // Polynomial in the lag operator for one series, with element j holding the coefficient on lag
    // j - 1. For y = 0.5 y{1} + 0.3 y{2} and series y the result is 1, -0.5, -0.3. A series that
    // does not occur in the equation gives a single 0, unless one of the special cases below
    // applies.
    case fn::EQNLAGPOLY: {
      const int32_t series = Arg(1, 2).i;
      int32_t largest = 0;
      for (const SeriesLagPair& p : s.pairs)
        if (p.series == series) {
          // The lag is used as an index into poly below, so a lead would fall in front of its
          // first element.
          if (p.lag < 0) RaiseError(1512);
          largest = std::max(largest, p.lag);
        }
      std::vector<double> poly(static_cast<size_t>(largest) + 1, 0.0);
      // Adds instead of assigning, so a term that occurs twice contributes both of its
      // coefficients.
      for (int32_t i = 0; i < count; ++i)
        if (s.pairs[size_t(i)].series == series)
          poly[size_t(s.pairs[size_t(i)].lag)] += s.coefficients ? s.coefficients[i] : MissingValue;
      // Terms in the dependent variable move to the left side of the equation, which turns their
      // signs and puts 1 at lag 0, replacing whatever was there.
      if (s.dependent && SeriesGetNumber(s.dependent) == series) {
        for (double& v : poly) v = -v;
        poly[0] = 1.0;
      } else if (series == kSeriesNumberMvgAvge) {
        // Moving average terms stay on the right side and keep their signs. The 1 stands for the
        // current residual, so a coefficient of 0.4 at lag 1 gives 1, 0.4.
        poly[0] = 1.0;
      }
      ReturnPointer(n, et::kVector, RealVector(poly));
      break;
    }
    default: RaiseError(622, "function");
  }
}

// ---- Equation builders and setters ------------------------------------------------------
void EquationBuilder(int32_t code, const int64_t*) {
  switch (code) {
    case fn::EQNLAG: {
      auto* eq = static_cast<EquationRecord*>(Arg(0, 2).p);
      EquationCheckDefined(eq, false);
      // The LinComb calls work on one shared accumulator that is not passed as an argument. Begin
      // has to come first, then the terms, then the build, and no other combination may start in
      // between. The result goes into a new temporary equation.
      LinCombBegin();
      LinCombAddShifted(eq, Arg(1, 2).i);
      ReturnPointer(2, et::kEquation, LinCombBuildEquation(EquationCreateTemp(), true));
      break;
    }
    case fn::EQNSERIESLAG: {
      SeriesRecord* s = SeriesByNumber(Arg(0, 2).i);
      if (s == nullptr) RaiseError(506);
      LinCombBegin();
      // The new equation has this series at the given lag as its one added term, with coefficient
      // 1.
      LinCombAddTerm(s, Arg(1, 2).i, 1.0);
      ReturnPointer(2, et::kEquation, LinCombBuildEquation(EquationCreateTemp(), true));
      break;
    }
    // This and the setters below change the equation itself and return the same pointer, so the
    // caller's equation is altered, not a copy.
    case fn::EQNSETCOEFFS: {
      auto* eq = static_cast<EquationRecord*>(Arg(0, 2).p);
      EquationCheckDefined(eq, false);
      const auto* v = static_cast<const ArrayDescriptor*>(Arg(1, 2).p);
      // The vector must hold at least one value per term. Extra values are ignored: for three
      // terms only the first three of five are used.
      const auto* data = static_cast<const double*>(ArrayGetDataAtLeast(v, eq->count));
      double* c = EquationCoefficients(eq);
      for (int32_t i = 0; i < eq->count; ++i) c[i] = data[i];
      ReturnPointer(2, et::kEquation, eq);
      break;
    }
    case fn::EQNSETVARIANCE: {
      auto* eq = static_cast<EquationRecord*>(Arg(0, 2).p);
      EquationCheckDefined(eq, false);
      EquationSetVariance(eq, Arg(1, 2).d);
      ReturnPointer(2, et::kEquation, eq);
      break;
    }
    case fn::EQNSETRESIDS: {
      auto* eq = static_cast<EquationRecord*>(Arg(0, 2).p);
      EquationCheckDefined(eq, false);
      EquationSetResiduals(eq, static_cast<SeriesRecord*>(Arg(1, 2).p));
      ReturnPointer(2, et::kEquation, eq);
      break;
    }
    case fn::EQNSETIDENTITY: {
      auto* eq = static_cast<EquationRecord*>(Arg(0, 2).p);
      EquationCheckDefined(eq, false);
      // Any nonzero argument switches the identity flag on.
      EquationSetIdentity(eq, Arg(1, 2).i != 0);
      ReturnPointer(2, et::kEquation, eq);
      break;
    }
    default: RaiseError(622, "function");
  }
}

void EquationOperator(int32_t code, const int64_t*) {
  switch (code) {
    case op::AddEquation: case op::SubEquation: {
      auto* a = static_cast<EquationRecord*>(Arg(0, 2).p);
      auto* b = static_cast<EquationRecord*>(Arg(1, 2).p);
      EquationCheckDefined(a, false);
      EquationCheckDefined(b, false);
      LinCombBegin();
      LinCombAddEquation(a, 1.0);
      // Subtraction is an addition with weight -1, so both operators share this path.
      LinCombAddEquation(b, code == op::AddEquation ? 1.0 : -1.0);
      // The result takes its dependent variable and variance from the left operand; those of the
      // right one are not passed on here.
      LinCombSetDependent(a->dependent, a->variance);
      ReturnPointer(2, et::kEquation, LinCombBuildEquation(EquationCreateTemp(), true));
      break;
    }
    case op::MulRealEquation: case op::MulEquationReal: {
      // The two codes differ only in operand order. This picks the cell that holds the equation
      // and the one that holds the number.
      const bool first = code == op::MulEquationReal;
      auto* eq = static_cast<EquationRecord*>(Arg(first ? 0 : 1, 2).p);
      const double x = Arg(first ? 1 : 0, 2).d;
      EquationCheckDefined(eq, false);
      LinCombBegin();
      LinCombAddEquation(eq, x);
      ReturnPointer(2, et::kEquation, LinCombBuildEquation(EquationCreateTemp(), true));
      break;
    }
    case op::AssignEquation: {
      auto* target = static_cast<EquationRecord*>(Arg(0, 2).p);
      auto* source = static_cast<EquationRecord*>(Arg(1, 2).p);
      if (target == nullptr) RaiseError(803, "equation");
      // Equation number 0 (an INTEGER 0 converted) names no equation.
      if (source == nullptr) RaiseError(803, "0");
      // Assigning an equation to itself needs no copy. The target is returned in either case, as
      // the value of the assignment.
      if (target != source) EquationCopy(target, source);
      ReturnPointer(2, et::kEquation, target);
      break;
    }
    default: RaiseError(622, "operator");
  }
}

// ---- Models ------------------------------------------------------------------------------
ModelRecord* WorkCopy(ModelRecord* model) {
  // A model that is already a work model is returned as it is and extended in place, so a longer
  // grouping does not copy at each step. A permanent model is copied first, because appending to
  // it would change the user's own; null starts an empty model.
  if (!ModelIsPermanentOrNull(model)) return model;
  ModelRecord* copy = NewWorkModel();
  if (model) AppendModel(copy, model);
  return copy;
}

// The old size has to be read before the count grows, because it is the index, counted from 0, of
// the new slot. With 2 equations the count becomes 3 and slot 2 is filled.
void AppendEquation(ModelRecord* model, EquationRecord* eq) {
  const int32_t n = GetModelSize(model);
  SetModelEntryCount(model, n + 1);
  SetModelEquation(model, n, eq, nullptr);
}

void ModelOperator(int32_t code, const int64_t* next) {
  switch (code) {
    case op::GroupEquations: {
      ModelRecord* m = NewWorkModel();
      AppendEquation(m, static_cast<EquationRecord*>(Arg(0, 2).p));
      AppendEquation(m, static_cast<EquationRecord*>(Arg(1, 2).p));
      ReturnPointer(2, et::kModel, m);
      break;
    }
    case op::GroupModelEquation: {
      ModelRecord* m = WorkCopy(static_cast<ModelRecord*>(Arg(0, 2).p));
      AppendEquation(m, static_cast<EquationRecord*>(Arg(1, 2).p));
      ReturnPointer(2, et::kModel, m);
      break;
    }
    case op::AddModel: {
      ModelRecord* m = NewWorkModel();
      // A null operand counts as an empty model. Both operands are appended to a new model, so
      // neither is changed.
      if (auto* a = static_cast<ModelRecord*>(Arg(0, 2).p)) AppendModel(m, a);
      if (auto* b = static_cast<ModelRecord*>(Arg(1, 2).p)) AppendModel(m, b);
      ReturnPointer(2, et::kModel, m);
      break;
    }
    case op::AssignModel: {
      auto* target = static_cast<ModelRecord*>(Arg(0, 2).p);
      auto* source = static_cast<ModelRecord*>(Arg(1, 2).p);
      // The test for self-assignment is essential: clearing the target first would also empty the
      // source. A null source leaves the target empty, and a null target is returned unchanged.
      if (target != nullptr && target != source) {
        SetModelEntryCount(target, 0);
        if (source) AppendModel(target, source);
      }
      ReturnPointer(2, et::kModel, target);
      break;
    }
    case op::EquationToModel: {
      // Converts a cell in place, so no argument count is involved. The word after the operator
      // code says which cell it is, which lets it reach an operand other than the top one.
      EvalCell& c = EvalCellAt(static_cast<int>(*next));
      ModelRecord* m = NewWorkModel();
      // The equation pointer must be read before c.p is overwritten on the next line.
      AppendEquation(m, static_cast<EquationRecord*>(c.p));
      c.p = m;
      c.type = et::kModel;
      break;
    }
    default: RaiseError(622, "operator");
  }
}

// Fetches argument k of n as a model and raises error 803 for null, so the functions below can use
// the result without testing it.
ModelRecord* ModelArg(int k, int n) {
  auto* m = static_cast<ModelRecord*>(Arg(k, n).p);
  if (m == nullptr) RaiseError(803, "model");
  return m;
}

void ModelFunction(int32_t code, const int64_t*) {
  switch (code) {
    case fn::MODELSIZE: ReturnInt(1, GetModelSize(ModelArg(0, 1))); break;
    case fn::MODELDEPVARS: {
      ModelRecord* m = ModelArg(0, 1);
      // The extra element keeps the buffer from being empty for a model without equations. The
      // vector is then cut to the count that GetModelDependents returns.
      std::vector<int32_t> deps(static_cast<size_t>(std::max(GetModelSize(m), 0)) + 1);
      const int32_t count = GetModelDependents(m, deps.data());
      deps.resize(static_cast<size_t>(std::max(count, 0)));
      ReturnPointer(1, et::kIntVector, IntVector(deps));
      break;
    }
    case fn::MODELGETCOEFFS: ReturnPointer(1, et::kRect, GetModelCoefficients(ModelArg(0, 1))); break;
    case fn::MODELGETVCV: ReturnPointer(1, et::kSymmetric, GetModelCovariance(ModelArg(0, 1))); break;
    case fn::MODELSETCOEFFS: {
      ModelRecord* m = ModelArg(0, 2);
      SetModelCoefficients(m, static_cast<const ArrayDescriptor*>(Arg(1, 2).p));
      ReturnPointer(2, et::kModel, m);
      break;
    }
    case fn::MODELSETVCV: {
      ModelRecord* m = ModelArg(0, 2);
      SetModelCovariance(m, static_cast<const ArrayDescriptor*>(Arg(1, 2).p));
      ReturnPointer(2, et::kModel, m);
      break;
    }
    case fn::MODELSUBSTECT: ReturnPointer(1, et::kModel, SubstituteModelECT(ModelArg(0, 1))); break;
    case fn::MODELEQN: {
      ModelRecord* m = ModelArg(0, 2);
      const int32_t k = Arg(1, 2).i;
      // Users count equations from 1, the model code from 0. A k outside the model and a failed
      // copy both end in the same error.
      EquationRecord* eq = k >= 1 && k <= GetModelSize(m) ? CopyModelEquation(m, k - 1) : nullptr;
      if (eq == nullptr) RaiseError(803, "%MODELEQN()");
      ReturnPointer(2, et::kEquation, eq);
      break;
    }
    case fn::MODELLAGSUMS: ReturnPointer(1, et::kRect, GetModelLagSums(ModelArg(0, 1))); break;
    case fn::MODELCOMPANION: ReturnPointer(1, et::kRect, GetModelCompanionMatrix(ModelArg(0, 1))); break;
    case fn::MODELPOKE: {
      ModelRecord* m = ModelArg(0, 3);
      const int32_t k = Arg(1, 3).i;
      const int32_t size = GetModelSize(m);
      // One position past the end is allowed and appends. In a model of 3 equations, k = 1 to 3
      // replaces an entry and k = 4 adds one.
      if (k < 1 || k > size + 1) RaiseError(1501, "entry", k, 1, size + 1);
      // The slot must exist before SetModelEquation can fill it.
      if (k == size + 1) SetModelEntryCount(m, size + 1);
      SetModelEquation(m, k - 1, static_cast<EquationRecord*>(Arg(2, 3).p), nullptr);
      ReturnPointer(3, et::kModel, m);
      break;
    }
    case fn::MODELFIND: {
      ModelRecord* m = ModelArg(0, 2);
      SeriesRecord* s = SeriesByNumber(Arg(1, 2).i);
      // A number that belongs to no series gives 0 instead of an error.
      ReturnInt(2, s ? FindModelEquation(m, s) : 0);
      break;
    }
    case fn::MODELLABEL: {
      ModelRecord* m = ModelArg(0, 2);
      const int32_t k = Arg(1, 2).i;
      const int32_t size = GetModelSize(m);
      if (k < 1 || k > size) RaiseError(1501, "entry", k, 1, size);
      char name[33];
      GetModelDependentName(m, k - 1, name);
      EvalCell& c = Result(2, et::kLabel);
      // A label cell is 16 characters padded with blanks, without a closing NUL. Longer names are
      // cut to 16.
      std::memset(c.label, ' ', 16);
      std::memcpy(c.label, name, std::min<size_t>(std::strlen(name), 16));
      break;
    }
    default: RaiseError(622, "function");
  }
}

// ---- Instruments and regressor lists ----------------------------------------------------
std::vector<SeriesLagPair> Instruments() {
  // Returns a copy of the current instrument list. An empty list raises error 1408, so callers can
  // count on at least one pair.
  int32_t count = 0;
  const SeriesLagPair* p = CurrentInstruments(&count);
  if (count <= 0) RaiseError(1408);
  return std::vector<SeriesLagPair>(p, p + count);
}

void ListFunction(int32_t code, const int64_t*) {
  switch (code) {
    case fn::INSTXVECTOR: ReturnPointer(1, et::kVector, RealVector(XVector(Instruments(), Arg(0, 1).i))); break;
    case fn::INSTTABLE: ReturnPointer(0, et::kIntRect, TableOf(Instruments())); break;
    case fn::INSTLIST: ReturnPointer(0, et::kIntVector, IntVector(ListOfPairs(Instruments()))); break;
    case fn::REGLIST: {
      const LastRegressionView view = ReadLastRegression();
      // Uses the same condition as SubjectOf: the last estimation must have left a regressor list.
      if ((view.kind & kRegKindRegressors) == 0) RaiseError(1401);
      ReturnPointer(0, et::kIntVector,
                    IntVector(ListOfPairs(std::vector<SeriesLagPair>(view.regressors, view.regressors + view.count))));
      break;
    }
    case fn::RLEMPTY: ReturnPointer(0, et::kIntVector, IntVector({})); break;
    case fn::RLCONCAT: {
      std::vector<int32_t> a = IntegersOf(static_cast<const ArrayDescriptor*>(Arg(0, 2).p));
      const std::vector<int32_t> b = IntegersOf(static_cast<const ArrayDescriptor*>(Arg(1, 2).p));
      // Joins the codes as they stand. Repeated regressors are kept, unlike in TABLEMERGE.
      a.insert(a.end(), b.begin(), b.end());
      ReturnPointer(2, et::kIntVector, IntVector(a));
      break;
    }
    case fn::RLADDONE: {
      std::vector<int32_t> a = IntegersOf(static_cast<const ArrayDescriptor*>(Arg(0, 2).p));
      a.push_back(Arg(1, 2).i);
      ReturnPointer(2, et::kIntVector, IntVector(a));
      break;
    }
    case fn::RLADDLAG: {
      std::vector<int32_t> a = IntegersOf(static_cast<const ArrayDescriptor*>(Arg(0, 3).p));
      // Series 3 with lag 2 is appended as 3 { 2 }. The braces are written for lag 0 too, where
      // ListOfPairs would leave them out.
      a.insert(a.end(), {Arg(1, 3).i, kLagOpen, Arg(2, 3).i, kLagClose});
      ReturnPointer(3, et::kIntVector, IntVector(a));
      break;
    }
    case fn::RLADDLAGLIST: {
      std::vector<int32_t> a = IntegersOf(static_cast<const ArrayDescriptor*>(Arg(0, 3).p));
      const std::vector<int32_t> lags = IntegersOf(static_cast<const ArrayDescriptor*>(Arg(2, 3).p));
      a.push_back(Arg(1, 3).i);
      a.push_back(kLagOpen);
      // The lags go in unchanged, so they may contain TO codes. They should hold at least one lag,
      // because ListIsWellFormed refuses an empty group.
      a.insert(a.end(), lags.begin(), lags.end());
      a.push_back(kLagClose);
      ReturnPointer(3, et::kIntVector, IntVector(a));
      break;
    }
    case fn::RLFROMTABLE:
      ReturnPointer(1, et::kIntVector, IntVector(ListOfPairs(PairsOfTable(static_cast<const ArrayDescriptor*>(Arg(0, 1).p)))));
      break;
    case fn::RLCOUNT: {
      const std::vector<int32_t> codes = IntegersOf(static_cast<const ArrayDescriptor*>(Arg(0, 1).p));
      // Counts the pairs the list stands for, not its codes: 3 { 2 } is four codes but one pair.
      ReturnInt(1, CountLagListPairs(codes.data(), static_cast<int32_t>(codes.size())));
      break;
    }
    case fn::RLVERIFY: {
      const std::vector<int32_t> codes = IntegersOf(static_cast<const ArrayDescriptor*>(Arg(0, 1).p));
      ReturnInt(1, ListIsWellFormed(codes) ? 1 : 0);
      break;
    }
    default: RaiseError(622, "function");
  }
}

void TableFunction(int32_t code, const int64_t*) {
  // Reads argument k of n as a table, so a table argument without two rows raises error 1513 in
  // each of these functions.
  const auto table = [](int k, int n) { return PairsOfTable(static_cast<const ArrayDescriptor*>(Arg(k, n).p)); };
  switch (code) {
    case fn::TABLEMERGE: {
      std::vector<SeriesLagPair> a = table(0, 2);
      // Keeps the order of the first table and adds what is new from the second. As a grows during
      // the loop, a pair repeated in the second table is added once: (1,0), (2,1) with (2,1),
      // (3,0), (3,0) gives (1,0), (2,1), (3,0).
      for (const SeriesLagPair& p : table(1, 2))
        if (Position(a, p.series, p.lag) == 0) a.push_back(p);
      ReturnPointer(2, et::kIntRect, TableOf(a));
      break;
    }
    case fn::TABLEFIND: {
      const std::vector<SeriesLagPair> a = table(0, 3);
      ReturnInt(3, Position(a, Arg(1, 3).i, Arg(2, 3).i));
      break;
    }
    case fn::TABLEFINDALL: case fn::TABLEFINDMISS: {
      const std::vector<SeriesLagPair> a = table(0, 2), b = table(1, 2);
      std::vector<int32_t> out;
      // Comparing with the function code lets one loop serve both: it keeps the pairs found in b
      // for TABLEFINDALL and the others for TABLEFINDMISS. With (1,0), (2,1), (3,0) against (2,1),
      // the results are 2 and 1, 3. Positions refer to the first table.
      for (size_t j = 0; j < a.size(); ++j)
        if ((Position(b, a[j].series, a[j].lag) != 0) == (code == fn::TABLEFINDALL))
          out.push_back(static_cast<int32_t>(j) + 1);
      ReturnPointer(2, et::kIntVector, IntVector(out));
      break;
    }
    case fn::TABLEFINDLAGS: {
      const std::vector<SeriesLagPair> a = table(0, 2);
      std::vector<int32_t> out;
      // Returns the lags in table order, repeats included. A series that is not in the table gives
      // an empty vector.
      for (const SeriesLagPair& p : a)
        if (p.series == Arg(1, 2).i) out.push_back(p.lag);
      ReturnPointer(2, et::kIntVector, IntVector(out));
      break;
    }
    case fn::TABLEFROMRL:
      ReturnPointer(1, et::kIntRect, TableOf(PairsOfList(static_cast<const ArrayDescriptor*>(Arg(0, 1).p))));
      break;
    case fn::TABLEEXTRACT: {
      const std::vector<SeriesLagPair> a = table(0, 2);
      std::vector<SeriesLagPair> out;
      // Positions outside the table are skipped without an error, while order and repeats are
      // kept. From a table of 3 columns, positions 2, 2, 9 give column 2 twice.
      for (int32_t k : IntegersOf(static_cast<const ArrayDescriptor*>(Arg(1, 2).p)))
        if (k >= 1 && k <= static_cast<int32_t>(a.size())) out.push_back(a[size_t(k - 1)]);
      ReturnPointer(2, et::kIntRect, TableOf(out));
      break;
    }
    default: RaiseError(622, "function");
  }
}

// ---- Unit file names ----------------------------------------------------------------------
void UnitFunction(int32_t code, const int64_t*) {
  std::string label;
  // The unit name arrives either as a label in the cell or as a C string, where null counts as
  // empty.
  if (EvalCellAt(0).type != et::kLabel) {
    label = EvalCellAt(0).s ? EvalCellAt(0).s : "";
  } else {
    // The label has a fixed width of 16 and need not end in NUL, so its length is given here and
    // the padding is removed afterwards.
    label.assign(EvalCellAt(0).label, 16);
    while (!label.empty() && (label.back() == ' ' || label.back() == '\0')) label.pop_back();
  }
  IOUnit* unit = FindIOUnit(label.c_str(), kFindMustExist);
  if (unit == nullptr) RaiseError(1804, label.c_str());
  const std::string full = GetUnitFileName(unit);
  // Splits the name so that path, root and extension joined together give the full name again.
  // "/data/run.txt" gives "/data/", "run" and ".txt"; the path keeps its slash and the extension
  // its dot.
  const size_t slash = full.find_last_of('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = full.find_last_of('.');
  // A dot in front of the last slash belongs to a directory: "/v1.2/run" has root "run" and an
  // empty extension. A name that begins with its only dot is all extension.
  const size_t ext = dot == std::string::npos || dot < base ? full.size() : dot;
  std::string out;
  switch (code) {
    case fn::UNITFNPATH: out = full.substr(0, base); break;
    case fn::UNITFNROOT: out = full.substr(base, ext - base); break;
    case fn::UNITFNEXT: out = full.substr(ext); break;
    // Handles UNITFN, which returns the whole name.
    default: out = full; break;
  }
  // The local string ends with this call, so the result moves to host memory. Each part is at most
  // as long as the full name, so full.size() + 1 bytes hold it with its closing NUL.
  char* s = static_cast<char*>(HostTempAlloc(full.size() + 1));
  std::memcpy(s, out.c_str(), out.size() + 1);
  Result(1, et::kString).s = s;
}

}  // namespace

// Connects the codes to the handlers above. Functions go through RegisterBuiltinHandler and
// operators through RegisterEvalHandler. A new function needs both a case in its handler and an
// entry here; most handlers raise error 622 for a code they have no case for.
void RegisterEquationFunctions() {
  for (int32_t code : {fn::EQNDEPVAR, fn::EQNTABLE, fn::EQNCOEFFS, fn::EQNSIZE, fn::EQNVARIANCE, fn::EQNREGLABELS,
                       fn::EQNXVECTOR, fn::EQNPRJ, fn::EQNLAGPOLY, fn::EQNHANDLE, fn::EQNGETIDENTITY})
    RegisterBuiltinHandler(code, EquationQuery);
  for (int32_t code : {fn::EQNLAG, fn::EQNSERIESLAG, fn::EQNSETCOEFFS, fn::EQNSETVARIANCE, fn::EQNSETRESIDS,
                       fn::EQNSETIDENTITY})
    RegisterBuiltinHandler(code, EquationBuilder);
  for (int32_t code : {op::AddEquation, op::SubEquation, op::MulRealEquation, op::MulEquationReal, op::AssignEquation})
    RegisterEvalHandler(code, EquationOperator);
  for (int32_t code : {op::GroupEquations, op::GroupModelEquation, op::AddModel, op::AssignModel, op::EquationToModel})
    RegisterEvalHandler(code, ModelOperator);
  // Registers a whole range of codes, so the numbers from MODELSIZE to MODELLABEL must stay
  // together and belong to ModelFunction. The same holds for the TABLE and UNITFN ranges below.
  for (int32_t code = fn::MODELSIZE; code <= fn::MODELLABEL; ++code) RegisterBuiltinHandler(code, ModelFunction);
  for (int32_t code : {fn::INSTXVECTOR, fn::INSTTABLE, fn::INSTLIST, fn::REGLIST, fn::RLEMPTY, fn::RLCONCAT,
                       fn::RLADDONE, fn::RLADDLAG, fn::RLADDLAGLIST, fn::RLFROMTABLE, fn::RLCOUNT, fn::RLVERIFY})
    RegisterBuiltinHandler(code, ListFunction);
  for (int32_t code = fn::TABLEMERGE; code <= fn::TABLEEXTRACT; ++code) RegisterBuiltinHandler(code, TableFunction);
  // UnitFunction has no error case, so a code added inside this range without its own case would
  // return the full file name.
  for (int32_t code = fn::UNITFN; code <= fn::UNITFNEXT; ++code) RegisterBuiltinHandler(code, UnitFunction);
}
