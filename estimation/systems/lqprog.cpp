/*
 * Minimises a linear or quadratic cost under linear constraints and publishes the minimum, the
 * multipliers and a convergence flag. The handler gathers the arrays from parameters or options,
 * checks their sizes against each other, and copies them into dense work storage. A quadratic term
 * sends the problem to QuadraticProgram; without one, or when only a feasible point is wanted,
 * LinearProgram solves it. The rows of A are expected in order of kind: equalities first, then
 * upper bounds, with the lower bounds last.
 */
#include "estimation/systems/lqprog.h"

#include <algorithm>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/reserved.h"
#include "estimation/linear/support.h"
#include "estimation/results/handlerargs.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/optim/lpqp.h"

namespace {

OptionList g_options;
// Positions in the list BuildLqprogOptions fills; the two orders must stay identical.
enum { kIte, kCvc, kTra, kPri, kEqu, kFea, kIni, kGe, kNne, kA, kB, kC, kQ };

constexpr double kDefaultTolerance = 1e-8;

// Parameter slot n when given, else the option of the same role.
const ArrayDescriptor* ArrayArgument(int slot, int option) {
  // A parameter wins over the option when both are given. The result may be null, and the caller
  // decides whether that is allowed.
  if (ArgGiven(slot)) return static_cast<const ArrayDescriptor*>(Slot(slot).value.p);
  return ArgObject<const ArrayDescriptor>(option);
}

void LqprogInstruction() {
  const ArrayDescriptor* A = ArrayArgument(3, kA);
  const ArrayDescriptor* c = ArrayArgument(2, kC);
  const ArrayDescriptor* b = ArrayArgument(4, kB);
  const ArrayDescriptor* Q = ArrayArgument(5, kQ);
  if (A == nullptr && Q == nullptr) RaiseError(210, "LQPROG", "A (or A parameter)");

  int32_t m = 0, n = 0;
  const double* a_data = nullptr;
  if (A != nullptr) a_data = static_cast<const double*>(ArrayGetData(A, &m, &n));
  std::vector<double> q_full;
  if (Q != nullptr) {
    int32_t rows = 0, columns = 0;
    const auto* packed = static_cast<const double*>(ArrayGetData(Q, &rows, &columns));
    if (rows != columns || (A != nullptr && n > 0 && rows != n)) RaiseError(603, rows, columns, "LQPROG", "NxN");
    n = rows;  // an A without columns (0 x 0) constrains nothing
    // The spare element, here and in the vectors below, keeps the storage non-empty when a
    // dimension is zero.
    q_full.assign(static_cast<size_t>(n) * n + 1, 0.0);
    // A symmetric array is stored packed and has to be expanded to n x n; other shapes already
    // hold the full square.
    if (Q->shape == kShapeSymmetric)
      PackedToFullSymmetric(packed, q_full.data(), n);
    else
      std::copy(packed, packed + static_cast<int64_t>(n) * n, q_full.begin());
  }
  const bool quadratic = Q != nullptr;

  // Stands in for the solution vector when the statement names none, so the solvers can write to x
  // either way.
  std::vector<double> scratch(static_cast<size_t>(n) + 1, 0.0);
  double* x = scratch.data();
  if (ArgGiven(1)) {
    auto* out = static_cast<ArrayDescriptor*>(Slot(1).value.p);
    x = static_cast<double*>(DimensionArray(out, n, 1, nullptr));
    std::fill(x, x + n, 0.0);
  }
  std::vector<double> cost(static_cast<size_t>(n) + 1, 0.0), rhs(static_cast<size_t>(m) + 1, 0.0);
  // An omitted cost or right-hand side stays at zero.
  if (c != nullptr) VecCopy(VectorValues(c, n), cost.data(), n);
  if (b != nullptr) VecCopy(VectorValues(b, m), rhs.data(), m);

  // A linear program takes all n variables as non-negative. A quadratic one does so too unless NNE
  // gives a count, where -1 means not given.
  const int32_t nonnegative = quadratic && OptionInt(kNne) != -1 ? OptionInt(kNne) : n;
  // The default grows with the problem but is at least 20: 3 rows and 5 variables give 20, 30 rows
  // and 10 variables give 40. QuadraticProgram gets the address and hands back the iterations
  // used.
  int32_t limit = OptionInt(kIte) > 0 ? OptionInt(kIte) : std::max(m + nonnegative, 20);
  const double given = OptionGiven(kCvc) ? OptionReal(kCvc, MissingValue) : MissingValue;
  // A missing, zero or negative CVC falls back to the default.
  const double tolerance = IsValidValue(given) && given > 0 ? given : kDefaultTolerance;
  const int32_t equalities = OptionInt(kEqu);
  if (equalities < 0 || equalities > m) RaiseError(1501, "EQUALITIES", equalities, 0, m);
  const int32_t at_least = OptionInt(kGe);
  // Equalities and lower bounds share the m rows: with 6 rows and 2 equalities, GE may be at most
  // 4.
  if (at_least < 0 || at_least > m - equalities) RaiseError(1501, "GE", at_least, 0, m - equalities);
  if (nonnegative < 0 || nonnegative > n) RaiseError(1501, "NNEG", nonnegative, 0, n);
  // Inequality rows need a right-hand side of zero or more; equalities are exempt. The message
  // counts rows from one.
  for (int32_t i = equalities; i < m; ++i)
    if (rhs[static_cast<size_t>(i)] < 0) RaiseError(1606, i + 1);

  const bool feasible_only = ArgSwitch(kFea);
  std::vector<double> multipliers(static_cast<size_t>(m) + 1, 0.0);
  double minimum = 0;
  int32_t status;
  if (quadratic && !feasible_only) {
    status = QuadraticProgram(x, q_full.data(), cost.data(), a_data, rhs.data(), n, m, equalities, at_least,
                              nonnegative, &limit, ArgSwitch(kTra), tolerance, &minimum, multipliers.data());
    // The solver's multipliers belong to rows written a'x <= b; published is
    // the change of the minimum per unit of b.
    for (int32_t i = 0; i < m - at_least; ++i) multipliers[static_cast<size_t>(i)] = -multipliers[static_cast<size_t>(i)];
  } else {
    status = LinearProgram(x, cost.data(), a_data, rhs.data(), n, m, equalities, at_least, n, limit, feasible_only,
                           tolerance, &minimum, multipliers.data());
  }
  if (feasible_only) {
    // The feasible point's own cost c'x + x'Qx/2 is reported: for c = 2, Q = 4 and x = 3 that is 6
    // + 18 = 24. The point is not an optimum, so the multipliers are cleared.
    minimum = VecDot(cost.data(), x, n);
    if (quadratic)
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j) minimum += 0.5 * x[i] * q_full[static_cast<size_t>(j) * n + i] * x[j];
    std::fill(multipliers.begin(), multipliers.end(), 0.0);
  }

  // The reserved variables are set before the print switch is tested, so a silent run publishes
  // them too.
  SetReservedValue("%FUNCVAL", minimum);
  SetReservedMatrix("%LAGRANGE", m, 1, multipliers.data());
  SetReservedValue("%CONVERGED", status == kLqSolved ? 1 : 0);
  if (status != kLqSolved) ReportWarning(status);
  if (!ArgSwitch(kPri)) return;
  if (!feasible_only) {
    if (quadratic) OutputPrintf("QPROG converges at %d iterations\n", limit);
    OutputPrintf(quadratic ? "minimum = %14.8lf\n" : "In LPROG, minimum = %14.8lf\n", minimum);
  }
  OutputPrintf(feasible_only ? "Initial feasible solution x=\n" : "Solution x =\n");
  PrintVectorValues(x, n);
  OutputPrintf("Lagrange Multipliers\n");
  PrintVectorValues(multipliers.data(), m);
}

}  // namespace

static void BuildLqprogOptions() {
  const int32_t vector = TemplateWord(kParamValue, tc::VectorReal);
  const int32_t rectangular = TemplateWord(kParamValue, tc::RectangularReal);
  const int32_t symmetric = TemplateWord(kParamValue, tc::SymmetricReal);
  g_options = {OptTyped("ITE", kTypeInteger, -1),
               OptTyped("CVC", kTypeReal),
               OptSwitch("TRA"),
               OptSwitch("PRI", 1),
               OptTyped("EQU", kTypeInteger, 0),
               OptSwitch("FEA"),
               OptTyped("INI", vector),
               OptTyped("GE", kTypeInteger, 0),
               OptTyped("NNE", kTypeInteger, -1),
               OptTyped("A", rectangular),
               OptTyped("B", vector),
               OptTyped("C", vector),
               OptTyped("Q", symmetric)};
}

void RegisterLqprogInstruction() {
  const int32_t vector = TemplateWord(kParamValue, tc::VectorReal);
  const int32_t rectangular = TemplateWord(kParamValue, tc::RectangularReal);
  const int32_t symmetric = TemplateWord(kParamValue, tc::SymmetricReal);
  // The order fixes the slot numbers the handler uses: solution, cost, A, right-hand side, Q.
  static const ParamTemplateWord kTemplate[] = {TemplateWord(kParamSetVariable, tc::VectorReal),
                                                static_cast<ParamTemplateWord>(vector),
                                                static_cast<ParamTemplateWord>(rectangular),
                                                static_cast<ParamTemplateWord>(vector),
                                                static_cast<ParamTemplateWord>(symmetric), 0};
  RegisterInstruction(ins::LQP, kTemplate, &g_options, LqprogInstruction, BuildLqprogOptions);
}
