/*
 * Estimates a model of an n x n covariance matrix from a given sigma, either through matrices A
 * and B or through a covariance V written directly in the parameters. CvmodelInstruction reads the
 * options, pairs an objective with its gradient, runs an optional preliminary pass and the main
 * pass, then prints and publishes. The objectives return minus the log likelihood. They store the
 * trial point in the parameter set and rerun the matrix expressions, so the parameter values are
 * shared state that has to be put back after trial steps. CvmodelWork carries the data and scratch
 * space through the optimiser's user pointer.
 */
#include "estimation/systems/cvmodel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "core/lang/evaluator.h"
#include "core/lang/formulas.h"
#include "core/lang/parmsets.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/reserved.h"
#include "estimation/linear/support.h"
#include "estimation/nonlinear/constrained.h"
#include "estimation/nonlinear/formulaeval.h"
#include "estimation/results/adaptors.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/laststore.h"
#include "estimation/results/stdoutput.h"
#include "estimation/systems/systemsupport.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/optim/optim.h"
#include "numerics/optim/optim_hill.h"
#include "numerics/special/distributions.h"

namespace {

OptionList g_options;
// Positions in the option list that BuildCvmodelOptions builds; the two orders have to agree, or
// the handler reads the wrong option.
enum { kPri, kVcv, kTra, kObs, kIte, kMet, kPme, kPit, kPar, kCvc, kSub, kFac, kHes, kDfc, kPdf, kDma, kTit, kA, kB, kV, kRej };
// The values follow the order of the MET choices counted from 1, and PME uses the first three.
// Form does the same for DMA.
enum Method { kBfgs = 1, kSimplex = 2, kGenetic = 3, kEvaluate = 4 };
enum Form { kConcentrated = 1, kIdentity = 2, kMarginal = 3 };

constexpr double kHalfLog2Pi = 0.9189385332046728;
// Step of the forward differences in both gradients. It is absolute and does not grow with the
// size of the parameter.
constexpr double kStep = 1e-6;

// Full matrices are stored by columns, element (i, j) at j * n + i. The code pointers are null for
// options not given. The expansion belongs to the instruction's stack frame, so this object must
// not outlive the call.
struct CvmodelWork {
  int64_t* a = nullptr;
  int64_t* b = nullptr;
  int64_t* v = nullptr;
  int32_t n = 0, k = 0;
  std::vector<double> sigma;  // full n x n
  std::vector<double> sigmaPacked;
  double T = 0, c = 0, pdf = 0;
  int form = kConcentrated;
  ParmsetExpansion* expansion = nullptr;
  std::vector<double> F, work, D, trial;
  std::vector<int32_t> perm;
};

// The n x n value of a matrix expression, column by column (a SYMMETRIC one
// expanded); false when it is not n x n.
const ArrayDescriptor* RunMatrixCode(int64_t* code) {
  // The low 12 bits of the result are the type code. A FRML is unwrapped once by running its own
  // code, after which the result cell is read again; a value that is neither rectangular nor
  // symmetric gives null.
  const int type = RunExpression(code) & 0xFFF;
  void* object = EvalResultCell()->p;
  if (TypeAggregate(static_cast<TypeCode>(type)) == kAggFrml) {
    int64_t* own = FormulaGetCode(static_cast<FormulaRecord*>(object));
    const int value_type = RunExpression(own) & 0xFFF;
    object = EvalResultCell()->p;
    return TypeAggregate(static_cast<TypeCode>(value_type)) == kAggRectangular ||
                   TypeAggregate(static_cast<TypeCode>(value_type)) == kAggSymmetric
               ? static_cast<const ArrayDescriptor*>(object)
               : nullptr;
  }
  return TypeAggregate(static_cast<TypeCode>(type)) == kAggRectangular ||
                 TypeAggregate(static_cast<TypeCode>(type)) == kAggSymmetric
             ? static_cast<const ArrayDescriptor*>(object)
             : nullptr;
}

// Copies the value out, so that a later expression cannot disturb it: Factor needs A and B at the
// same time. A symmetric array is expanded from its packed triangle, a rectangular one is already
// stored by columns.
bool RunMatrix(int64_t* code, int32_t n, double* out) {
  const ArrayDescriptor* array = RunMatrixCode(code);
  if (array == nullptr || array->rows != n || array->columns != n) return false;
  int32_t rows = 0, columns = 0;
  const auto* data = static_cast<const double*>(ArrayGetData(array, &rows, &columns));
  if (array->shape == kShapeSymmetric) {
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) out[j * n + i] = data[PackedIndex(i, j)];
  } else {
    for (int32_t e = 0; e < n * n; ++e) out[e] = data[e];
  }
  return true;
}

// Runs the expression once at the starting values, so a wrong shape stops the instruction with an
// error instead of making the objective missing at each point. A value that is no matrix is
// reported as 0 x 0.
void CheckMatrix(int64_t* code, int32_t n) {
  if (code == nullptr) return;
  const ArrayDescriptor* array = RunMatrixCode(code);
  const int32_t rows = array != nullptr ? array->rows : 0, columns = array != nullptr ? array->columns : 0;
  if (rows != n || columns != n) RaiseError(605, n, n, rows, columns);
}

// F = B^-1 A at x; false when B cannot be inverted.
bool Factor(const double* x, CvmodelWork* w, double* F) {
  const int32_t n = w->n;
  // The expressions read their parameters from here, so x is stored before they run. It stays in
  // place on return, which is why the gradients put their base point back.
  SetParameterValues(x, w->expansion);
  std::vector<double> A(static_cast<size_t>(n) * n, 0.0);
  if (w->a != nullptr) {
    if (!RunMatrix(w->a, n, A.data())) return false;
  } else {
    // Without A the identity stands in for it, so a model with B alone has F = B^-1.
    for (int32_t i = 0; i < n; ++i) A[size_t(i) * n + i] = 1;
  }
  if (w->b == nullptr) {
    VecCopy(A.data(), F, n * n);
  } else {
    std::vector<double> B(static_cast<size_t>(n) * n);
    if (!RunMatrix(w->b, n, B.data())) return false;
    double det = 0;
    // Inverts B in place. With B = diag(2, 4) and A the identity, F becomes diag(0.5, 0.25).
    if (GaussJordanInvert(B.data(), n, w->perm.data(), nullptr, &det) != 0) return false;
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) {
        double s = 0;
        for (int32_t l = 0; l < n; ++l) s += B[size_t(l) * n + i] * A[size_t(j) * n + l];
        F[j * n + i] = s;
      }
  }
  // An infinite or undefined element counts as failure, which keeps it out of the objective and
  // the differences.
  for (int32_t e = 0; e < n * n; ++e)
    if (!std::isfinite(F[e])) return false;
  return true;
}

// d_i = f_i Sigma f_i' for the rows f_i of F.
void FactorDiagonal(const CvmodelWork* w, const double* F, double* d) {
  // Only the diagonal of F Sigma F' is formed. With F = [1 0; -0.5 1] and Sigma = [4 2; 2 3], d is
  // (4, 2), the second from 0.25 x 4 - 2 + 3.
  const int32_t n = w->n;
  for (int32_t i = 0; i < n; ++i) {
    double s = 0;
    for (int32_t j = 0; j < n; ++j)
      for (int32_t l = 0; l < n; ++l) s += F[j * n + i] * w->sigma[size_t(l) * n + j] * F[l * n + i];
    d[i] = s;
  }
}

double Kc(const CvmodelWork* w) {
  // The weight on the sum S in FactorObjective. With T = 100, c = 4 and pdf = 2 the identity form
  // gives 50, the marginal 51 and the concentrated 48. FactorGradient uses twice these values, so
  // the two have to change together.
  if (w->form == kIdentity) return w->T / 2;
  if (w->form == kMarginal) return (w->T - w->c) / 2 + w->pdf + 1;
  return (w->T - w->c) / 2;
}

double FactorObjective(const double* x, void* user) {
  auto* w = static_cast<CvmodelWork*>(user);
  const int32_t n = w->n;
  double* F = w->F.data();
  if (!Factor(x, w, F)) return MissingValue;
  std::vector<double> d(static_cast<size_t>(n));
  FactorDiagonal(w, F, d.data());
  double S = 0;
  for (double v : d) {
    // The forms that take logarithms need positive variances; the identity form adds them as they
    // are.
    if (w->form != kIdentity && !(v > 0)) return MissingValue;
    S += w->form == kIdentity ? v : std::log(v);
  }
  // The inversion works in place, so F is copied first. Just the determinant is wanted here; the
  // inverse is discarded.
  VecCopy(F, w->work.data(), n * n);
  double det = 0;
  if (GaussJordanInvert(w->work.data(), n, w->perm.data(), nullptr, &det) != 0 || det == 0) return MissingValue;
  // Squaring the determinant removes its sign. For the F and Sigma above with T = 100 and c = 0, S
  // is ln 8, the determinant is 1 and the value is 103.97 + 183.79 = 287.76.
  const double value = Kc(w) * S - (w->T - w->c) / 2 * std::log(det * det) + w->T * n * kHalfLog2Pi;
  return std::isfinite(value) ? value : MissingValue;
}

// The derivative of F is taken numerically and the rest by the chain rule, so a call costs one
// Factor run per parameter plus one at the base point. If F or its inverse cannot be had at the
// base point, the whole gradient is missing.
void FactorGradient(NonlinOptContext* context, void* user) {
  auto* w = static_cast<CvmodelWork*>(user);
  const int32_t n = w->n, k = w->k;
  double* g = context->gradient;
  std::vector<double> F(static_cast<size_t>(n) * n), Fi(static_cast<size_t>(n) * n), G(static_cast<size_t>(n) * n),
      Dk(static_cast<size_t>(n) * n), d(static_cast<size_t>(n));
  if (!Factor(context->x, w, F.data())) {
    VecFill(g, k, MissingValue);
    return;
  }
  // G = F Sigma, d_j = (G F')_jj.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      double s = 0;
      for (int32_t l = 0; l < n; ++l) s += F[l * n + i] * w->sigma[size_t(j) * n + l];
      G[j * n + i] = s;
    }
  for (int32_t i = 0; i < n; ++i) {
    double s = 0;
    for (int32_t l = 0; l < n; ++l) s += G[l * n + i] * F[l * n + i];
    d[size_t(i)] = s;
  }
  VecCopy(F.data(), Fi.data(), n * n);
  double det = 0;
  if (GaussJordanInvert(Fi.data(), n, w->perm.data(), nullptr, &det) != 0) {
    VecFill(g, k, MissingValue);
    return;
  }
  // Twice Kc, because the derivative of f Sigma f' is twice the product formed in q.
  const double scale = w->form == kIdentity ? w->T : w->form == kMarginal ? w->T - w->c + 2 * w->pdf + 2 : w->T - w->c;
  for (int32_t p = 0; p < k; ++p) {
    // Starts again from the base point for each parameter, so that one parameter at a time is
    // moved.
    VecCopy(context->x, w->trial.data(), k);
    w->trial[size_t(p)] += kStep;
    if (!Factor(w->trial.data(), w, Dk.data())) {
      g[p] = MissingValue;
      continue;
    }
    double t = 0, q = 0;
    for (int32_t e = 0; e < n * n; ++e) Dk[size_t(e)] = (Dk[size_t(e)] - F[size_t(e)]) / kStep;
    // The trace of F^-1 dF, which is the derivative of ln|det F|.
    for (int32_t i = 0; i < n; ++i)
      for (int32_t l = 0; l < n; ++l) t += Fi[l * n + i] * Dk[size_t(i) * n + l];
    for (int32_t j = 0; j < n; ++j)
      for (int32_t l = 0; l < n; ++l) {
        // Half the derivative of d_j, divided by d_j where the objective takes its logarithm.
        const double v = Dk[size_t(l) * n + j] * G[l * n + j];
        q += w->form == kIdentity ? v : v / d[size_t(j)];
      }
    g[p] = scale * q - (w->T - w->c) * t;
  }
  // The last Factor run left a shifted point in the parameter set.
  SetParameterValues(context->x, w->expansion);
}

// - log density of T observations with covariance V(x) and moments Sigma.
double CovObjective(const double* x, void* user) {
  auto* w = static_cast<CvmodelWork*>(user);
  const int32_t n = w->n;
  SetParameterValues(x, w->expansion);
  std::vector<double> V(static_cast<size_t>(n) * n), packed(PackedSize(n));
  if (!RunMatrix(w->v, n, V.data())) return MissingValue;
  // Takes the lower triangle, so the upper one of a rectangular V has no influence.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j) packed[PackedIndex(i, j)] = V[size_t(j) * n + i];
  const double value = MvNormalLogDensityCrossProduct(packed.data(), w->sigmaPacked.data(), n, w->T);
  return IsValidValue(value) && std::isfinite(value) ? -value : MissingValue;
}

// V can be an arbitrary function of the parameters, so the whole objective is differenced, at a
// cost of k + 1 evaluations. An element is missing when either of its two values is.
void CovGradient(NonlinOptContext* context, void* user) {
  auto* w = static_cast<CvmodelWork*>(user);
  const double f = CovObjective(context->x, user);
  for (int32_t p = 0; p < w->k; ++p) {
    VecCopy(context->x, w->trial.data(), w->k);
    w->trial[size_t(p)] += kStep;
    const double fp = CovObjective(w->trial.data(), user);
    context->gradient[p] = IsValidValue(f) && IsValidValue(fp) ? (fp - f) / kStep : MissingValue;
  }
  SetParameterValues(context->x, w->expansion);
}

void CvmodelInstruction() {
  const auto* sigma_array = ArgGiven(1) ? static_cast<const ArrayDescriptor*>(Slot(1).value.p) : nullptr;
  if (sigma_array == nullptr) RaiseError(403, "CVMODEL", "sigma");
  CvmodelWork w;
  const int32_t n = sigma_array->rows;
  w.n = n;
  if (sigma_array->columns != n || n < 1) RaiseError(605, n, n, sigma_array->rows, sigma_array->columns);
  {
    // Sigma is kept in two layouts: packed for CovObjective, full for the products with F.
    const double* data = SymmetricValues(sigma_array, n);
    w.sigmaPacked.assign(data, data + PackedSize(n));
    w.sigma.assign(static_cast<size_t>(n) * n, 0.0);
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) w.sigma[size_t(j) * n + i] = data[PackedIndex(i, j)];
  }
  // Factors a copy, because sigma itself is needed later. A singular sigma stops the instruction
  // here, and its log determinant is kept for the unrestricted likelihood.
  std::vector<double> chol = w.sigmaPacked;
  double log_det_sigma = 0;
  if (PackedCholeskyInvert(chol.data(), n, 0, &log_det_sigma, nullptr) < n || !IsValidValue(log_det_sigma))
    RaiseError(1321, GetFirstZeroPivot());

  // T: the option, else the last regression's count (at least 2 of them).
  int32_t T = OptionInt(kObs);
  if (T < 1) {
    const ResultsBlock& last = LastRegression();
    if (last.kind == 0 || last.nobs < 2) RaiseError(210, "CVMODEL", "OBSERVATIONS (no regression gives the count)");
    T = last.nobs;
  }
  w.T = T;
  w.c = OptionInt(kDfc);
  w.pdf = OptionReal(kPdf, 0.0);
  w.form = OptionGiven(kDma) ? OptionInt(kDma) : kConcentrated;
  w.a = const_cast<int64_t*>(ArgCode(kA));
  w.b = const_cast<int64_t*>(ArgCode(kB));
  w.v = const_cast<int64_t*>(ArgCode(kV));
  // V overrides DMA: it is the complete covariance, with no separate variances to concentrate out.
  if (w.v != nullptr) w.form = kIdentity;
  if (w.a == nullptr && w.b == nullptr && w.v == nullptr) RaiseError(403, "CVMODEL", "matrix A, B or V");
  for (int64_t* code : {w.a, w.b, w.v})
    if (code != nullptr) PrepareCodeBlock(code);

  ParmsetExpansion expansion;
  ResultsBlock block;
  const int32_t k = ReadParmsetIntoBlock(&block, ArgObject<Parmset>(kPar), &expansion);
  w.k = k;
  w.expansion = &expansion;
  w.F.assign(static_cast<size_t>(n) * n, 0.0);
  w.work.assign(static_cast<size_t>(n) * n, 0.0);
  w.perm.assign(static_cast<size_t>(n), 0);
  w.trial.assign(static_cast<size_t>(k), 0.0);
  // The starting values have to be in place before CheckMatrix runs the expressions.
  SetParameterValues(block.coefficients, &expansion);
  CheckMatrix(w.a, n);
  CheckMatrix(w.b, n);
  CheckMatrix(w.v, n);
  const bool constrained = expansion.m > 0;

  NonlinOptContext context;
  InitOptimiserFromOptions(&context, k, kTra, kSub, kCvc);
  context.settings.maximise = 1;
  HillClimbWorkInit(&context, k, false);
  // The objective and the gradient are chosen by the same test and must stay a matching pair.
  const OptObjectiveFn objective = w.v != nullptr ? CovObjective : FactorObjective;
  context.objective = objective;
  context.gradient_fn = w.v != nullptr ? CovGradient : FactorGradient;
  context.update_hessian = BfgsUpdateInverseHessian;
  context.initial_hessian = nullptr;
  context.user = &w;
  const auto* hes = ArgObject<const ArrayDescriptor>(kHes);
  // Each BFGS pass starts from the HES matrix or the identity, so the main pass does not inherit
  // the metric of the preliminary one.
  auto reset_metric = [&] {
    VecZero(context.H, static_cast<int32_t>(PackedSize(k)));
    if (hes != nullptr) {
      VecCopy(SymmetricValues(hes, k), context.H, static_cast<int32_t>(PackedSize(k)));
    } else {
      for (int32_t i = 0; i < k; ++i) context.H[PackedIndex(i, i)] = 1;
    }
  };
  ConstraintWork constraints;
  if (constrained) ConstraintWorkInit(&constraints, ParmsetConstraintSource(&expansion), k, false);

  const int32_t method = OptionInt(kMet);
  // PIT above 0 adds pass 0 with the PME method and PIT iterations; otherwise the loop starts at
  // pass 1. Covariances are computed in pass 1 alone. EVA matches no branch, so the coefficients
  // stay as they are and are just evaluated below.
  for (int32_t pass = OptionInt(kPit) > 0 ? 0 : 1; pass <= 1; ++pass) {
    const int32_t how = pass == 0 ? OptionInt(kPme) : method;
    StartOptimiserPass(&context, block.coefficients, pass == 0 ? OptionInt(kPit) : OptionInt(kIte), false, nullptr);
    if (how == kSimplex) {
      RunSimplexOnResults(&block, &context, &w);
    } else if (how == kGenetic) {
      RunGeneticOnResults(&block, &context, &w);
    } else if (how == kBfgs && !constrained) {
      reset_metric();
      RunBfgsOnResults(&block, &context, &w);
      if (pass == 1) HessianCovarianceOnResults(&block, objective, &w, block.coefficients, &context);
    } else if (how == kBfgs) {
      reset_metric();
      for (int32_t j = 1; j <= context.settings.iteration_limit; ++j) {
        context.gradient_fn(&context, &w);
        // The update compares the present point and gradient with those saved in s and y by the
        // previous iteration, so the first iteration skips it and the copies come after it.
        if (j > 1) UpdateRestrictedMetric(&context, &constraints);
        VecCopy(context.x, context.s, k);
        VecCopy(context.gradient, context.y, k);
        RestrictedOptimizeStep(objective, &context, &constraints, &w);
        context.iterations = j;
        if (context.settings.trace) PrintRestrictedIteration(&constraints, &context, j);
        if (context.status != kOptRunning) break;
      }
      VecCopy(context.x, block.coefficients, k);
      if (pass == 1)
        RestrictedHessianCovarianceOnResults(&block, objective, &w, &constraints, &context);
    }
  }
  SetParameterValues(block.coefficients, &expansion);
  const double value = objective(block.coefficients, &w);
  const double L = IsValidValue(value) ? -value : MissingValue;

  // The unrestricted likelihood and the test of the overidentifying restrictions.
  double Lu = IsValidValue(log_det_sigma) ? -T * n * kHalfLog2Pi - (T - w.c) / 2 * log_det_sigma : MissingValue;
  // The concentrated forms leave out the constant T n / 2, while the identity form includes it in
  // its objective, so it is taken off here to make the two comparable.
  if (w.form == kIdentity && IsValidValue(Lu)) Lu -= T * n / 2.0;
  // The n variances count as estimated unless the form fixes them. With n = 3 and k = 2, 6 - 5
  // leaves one degree; k = 3 leaves none, and no test is made.
  const int32_t free_count = k + (w.form == kIdentity ? 0 : n);
  const int32_t degrees = std::max(n * (n + 1) / 2 - free_count, 0);
  double statistic = 0, significance = 0;
  if (degrees > 0) {
    statistic = IsValidValue(Lu) && IsValidValue(L) ? 2 * (Lu - L) : MissingValue;
    significance = IsValidValue(statistic) ? ChiSquaredSignificance(statistic, degrees) : MissingValue;
  }

  block.kind = kRegKindCoefficients | kRegKindCovariance;
  // Only BFGS delivers a covariance. For the other methods the table shows coefficients alone and
  // the publish step computes no standard errors.
  block.hasCovariance = method == kBfgs ? 1 : 0;
  if (method != kBfgs) block.covarianceSource = kCovarianceUnnamed;
  block.hasFitStatistics = 0;
  block.statisticForm = kFormAsymptotic;
  block.nobs = T;
  block.nfree = k;
  block.logLikelihood = L;
  const char* title = ArgObject<const char>(kTit);
  const char* form_name = w.form == kIdentity ? "Likelihood" : w.form == kMarginal ? "Marginal Posterior"
                                                                                  : "Concentrated Likelihood";
  char default_title[64];
  FormatToBuffer(default_title, sizeof default_title, "Covariance Model-%s", form_name);
  // Comes before the other output because it sets noOutput, tested next. EVA prints nothing even
  // with PRI on.
  PrintMethodHeader(&block, ArgSwitch(kPri) && method != kEvaluate, title != nullptr ? title : default_title,
                    method == kBfgs ? "BFGS" : method == kGenetic ? "Genetic" : "Simplex");
  if (!block.noOutput) {
    if (method == kBfgs || method == kGenetic) PrintConvergenceStatus(&block, &context);
    OutputPrintf("Observations%32t%d\n", T);
    // The marginal form's value is a posterior and not a likelihood, so it is printed without the
    // unrestricted comparison.
    if (w.form == kMarginal) {
      OutputPrintf("Function Value%32t%15.8lg\n", L);
      OutputPrintf("Prior DF%32t%9.4lg\n", w.pdf);
    } else {
      OutputPrintf("Log Likelihood%32t%15.8lg\n", L);
      OutputPrintf("Log Likelihood Unrestricted%32t%15.8lg\n", Lu);
      if (degrees > 0) {
        OutputPrintf("Chi-Squared(%ld)%32t%15.8lg\n", degrees, statistic);
        OutputPrintf("Significance Level%32t%10.8lg\n", significance);
      }
    }
  }
  CoefficientTableRequest request;
  FillCoefficientTableRequest(&block, &request);
  PrintCoefficientTable(request);
  // The variance group is left out, since there are no residuals to give an rss or seesq.
  PublishResultsBlock(&block, ArgSwitch(kVcv), kPublishArrays | kPublishCounts | kPublishStdErrors | kPublishSave);
  SetConvergenceVariables(&context, constrained ? constraints.multipliers : nullptr, expansion.m);
  SetTestStatistic(statistic, significance);
  SetReservedValue("%NDFTEST", degrees);
  SetReservedValue("%FUNCVAL", L);
  SetReservedValue("%LOGL", L);
  SetReservedValue("%NVAR", n);

  if (auto* fac = ArgObject<ArrayDescriptor>(kFac)) {
    auto* out = static_cast<double*>(DimensionArray(fac, n, n, nullptr));
    // Zeroed first, so the upper triangle of a Cholesky factor is 0 and a failed factorisation
    // leaves a zero matrix.
    VecZero(out, n * n);
    std::vector<double> M(static_cast<size_t>(n) * n);
    if (w.v != nullptr) {
      // The Cholesky factor of V, lower triangle.
      SetParameterValues(block.coefficients, &expansion);
      RunMatrix(w.v, n, M.data());
      std::vector<double> packed(PackedSize(n));
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j <= i; ++j) packed[PackedIndex(i, j)] = M[size_t(j) * n + i];
      PackedCholeskyInvert(packed.data(), n, 0, nullptr, nullptr);
      for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j <= i; ++j) out[j * n + i] = packed[PackedIndex(i, j)];
    } else if (Factor(block.coefficients, &w, M.data())) {
      // F^-1 with column i scaled by sqrt(d_i): FAC FAC' = F^-1 diag(d) F'^-1.
      std::vector<double> d(static_cast<size_t>(n));
      // Has to come before the inversion, which replaces F in M by its inverse.
      FactorDiagonal(&w, M.data(), d.data());
      double det = 0;
      if (GaussJordanInvert(M.data(), n, w.perm.data(), nullptr, &det) == 0)
        for (int32_t j = 0; j < n; ++j) {
          // The identity form has unit variances and needs no scaling. In the example above F^-1 =
          // [1 0; 0.5 1] and d = (4, 2) give [2 0; 1 1.414], whose product with its transpose is
          // sigma again.
          const double s = w.form == kIdentity ? 1.0 : std::sqrt(d[size_t(j)]);
          for (int32_t i = 0; i < n; ++i) out[j * n + i] = M[size_t(j) * n + i] * s;
        }
    }
  }
}

}  // namespace

static void BuildCvmodelOptions() {
  // A matrix expression, or a FRML whose value is one.
  const int32_t rect = TemplateWord(kParamPerEntry, kTypeAny);
  // PIT is 0 by default, so there is no preliminary pass unless asked for. DMA has no default
  // choice, which is why the handler tests whether it was given.
  g_options = {
      OptSwitch("PRI", 1),
      OptSwitch("VCV"),
      OptSwitch("TRA"),
      OptTyped("OBS", kTypeInteger),
      OptTyped("ITE", kTypeInteger, 100),
      OptChoice("MET", {"BFG", "SIM", "GEN", "EVA"}, kBfgs),
      OptChoice("PME", {"BFG", "SIM", "GEN"}, kSimplex),
      OptTyped("PIT", kTypeInteger, 0),
      OptTyped("PAR", TemplateWord(kParamValue, kTypeParmset)),
      OptTyped("CVC", kTypeReal),
      OptTyped("SUB", kTypeInteger, 30),
      OptTyped("FAC", TemplateWord(kParamSetVariable, tc::RectangularReal)),
      OptTyped("HES", tc::SymmetricReal),
      OptTyped("DFC", kTypeInteger),
      OptTyped("PDF", kTypeReal),
      OptChoice("DMA", {"CON", "IDE", "MAR"}, 0),
      OptTyped("TIT", kTypeString),
      OptTyped("A", rect),
      OptTyped("B", rect),
      OptTyped("V", rect),
      OptTyped("REJ", TemplateWord(kParamPerEntry, kTypeReal)),
  };
}

// Ties the handler to its single symmetric matrix argument and to the option list, which
// BuildCvmodelOptions fills.
void RegisterCvmodelInstruction() {
  static const ParamTemplateWord kTemplate[] = {TemplateWord(kParamValue, tc::SymmetricReal), 0};
  RegisterInstruction(ins::CVM, kTemplate, &g_options, CvmodelInstruction, BuildCvmodelOptions);
}
