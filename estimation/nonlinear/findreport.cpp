#include "estimation/nonlinear/findreport.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/base/output.h"
#include "estimation/nonlinear/constrained.h"
#include "estimation/results/adaptors.h"
#include "estimation/results/resultsblock.h"
#include "estimation/results/stdoutput.h"
#include "instructions/programming/optimise.h"
#include "instructions/shared/regressors.h"
#include "numerics/linalg/dense.h"
#include "numerics/optim/optim.h"
#include "numerics/optim/optim_hill.h"

namespace {

void ReportFind(const FindReport& report) {
  ResultsBlock block;
  block.kind = kRegKindCoefficients | kRegKindCovariance;
  block.nreg = report.n;
  block.nfree = report.n;
  AllocateResultsArrays(&block, 0);
  VecCopy(report.coefficients, block.coefficients, report.n);
  std::memcpy(block.labels, report.labels, static_cast<size_t>(report.n) * kRegressorLabelSize);
  if (report.covariance != nullptr) {
    VecCopy(report.covariance, block.covariance, static_cast<int32_t>(PackedSize(report.n)));
    block.hasCovariance = 1;
    block.statisticForm = kFormAsymptotic;
    // Named, and its failure said, where the standard errors or the
    // covariance are shown.
    if (report.standard_errors || report.print_covariance)
      NoteHessianCovariance(&block, !report.covariance_missing, report.context);
  }
  block.functionValue = report.function_value;

  PrintMethodHeader(&block, report.print, report.title, report.method);
  if (!block.noOutput) {
    if (report.root_not_found)
      OutputPrintf("****Root Not Found****\n");
    else if (report.show_convergence)
      PrintConvergenceStatus(&block, report.context);
    OutputPrintf("Function Value%32t%15.8lg\n", report.function_value);
  }
  CoefficientTableRequest request;
  FillCoefficientTableRequest(&block, &request);
  request.withStatistics = report.standard_errors && block.hasCovariance ? 1 : 0;
  PrintCoefficientTable(request);
  PublishResultsBlock(&block, report.print_covariance, kPublishArrays | kPublishStdErrors | kPublishSave);
  SetConvergenceVariables(report.context, report.multipliers, report.m);
}

bool RunRestrictedFind(NonlinOptContext* context, ParmsetExpansion* expansion, bool maximise, void* user,
                       double* multipliers, double* covariance) {
  ConstraintWork work;
  ConstraintWorkInit(&work, ParmsetConstraintSource(expansion), context->n, maximise);
  RunRestrictedHillClimb(context, &work, user);
  // A convergence found on forward differences may be where their error of
  // order h makes the step look done: central ones confirm it, or go on.
  if (context->status == kOptConverged && !context->central_differences &&
      context->iterations < context->settings.iteration_limit) {
    const int32_t n = context->n;
    const std::vector<double> x(context->x, context->x + n), H(context->H, context->H + PackedSize(n));
    const std::vector<double> lagrange(work.multipliers, work.multipliers + work.m);
    const int32_t iterations = context->iterations;
    const double criterion = context->criterion;
    context->central_differences = 1;
    // The gradient before the last step taken again by the central rule, so
    // that the next update does not take the forward error for curvature.
    std::swap(context->x, context->s);
    std::swap(context->gradient, context->y);
    CentralDifferenceGradient(context, user);
    std::swap(context->x, context->s);
    std::swap(context->gradient, context->y);
    context->status = kOptRunning;
    RunRestrictedHillClimb(context, &work, user, context->iterations + 1);
    if (context->status == kOptRunning) {
      // The limit cut the check short: the converged result stands.
      VecCopy(x.data(), context->x, n);
      VecCopy(H.data(), context->H, static_cast<int32_t>(H.size()));
      VecCopy(lagrange.data(), work.multipliers, work.m);
      context->iterations = iterations;
      context->criterion = criterion;
      context->status = kOptConverged;
    }
  }
  VecCopy(work.multipliers, multipliers, work.m);
  return RestrictedHessianCovariance(covariance, context->objective, user, &work, context->x, context->H);
}

}  // namespace

void InstallFindReporter() {
  SetFindReporter(ReportFind);
  SetFindRestrictedRunner(RunRestrictedFind);
}
