/*
 * Holds the single system state and the operations that empty it, fill it from a model and record
 * its sample. VarSystem() hands out a reference to that one object, so a change made through it is
 * seen by all its users at once.
 */
#include "timeseries/var/varstate.h"

#include <algorithm>

#include "core/base/errors.h"
#include "core/lang/models.h"
#include "core/workspace/equations.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"

namespace {
VarSystemState g_state;
}  // namespace

VarSystemState& VarSystem() { return g_state; }

int32_t VarVariableCount() { return static_cast<int32_t>(g_state.variables.size()); }
int32_t VarEquationCount() { return static_cast<int32_t>(g_state.equations.size()); }
int32_t VarSystemSize() { return std::max(VarVariableCount(), VarEquationCount()); }

void SystemStateClear() {
  VarSystemState& s = g_state;
  s.stage = kVarBegun;
  s.estimated = kVarNotEstimated;
  s.defaultVariances = 1;
  s.priorType = kPriorNone;
  s.isVar = 0;
  s.variables.clear();
  s.lags.clear();
  s.deterministic.clear();
  s.deterministicPairs = 0;
  s.kfArrays.clear();
  s.kfArraysMade = 0;
  s.tvArrays.clear();
  s.ectEquations.clear();
  s.likelihoodArray = nullptr;
  s.variances.clear();
  s.varianceSeries.clear();
  s.sampleFirst = 0;
  // A last entry below the first marks an empty sample.
  s.sampleLast = -1;
  s.sampleBase = 0;
  s.sampleMask.clear();
}

void SystemFromModel(ModelRecord* model) {
  SystemStateClear();
  VarSystemState& s = g_state;
  s.model = model;
  s.equations.clear();
  for (int32_t i = 0; i < model->count; ++i) {
    if (model->entries[i].formula) RaiseError(1116, i + 1, model->name);
    // Entries without an object are skipped, so an equation's index here can be lower than its
    // place in the model.
    if (model->entries[i].object != nullptr)
      s.equations.push_back(static_cast<EquationRecord*>(model->entries[i].object));
  }
  // Set at the end because SystemStateClear has put the stage back to kVarBegun.
  s.stage = kVarComplete;
}

// Also restores what SystemStateClear leaves alone, such as the tightness, the decay and the full
// prior.
void ResetSystemState() { g_state = VarSystemState{}; }

void SetSystemSampleRange(const EntryRange& range) {
  g_state.sampleFirst = range.first;
  g_state.sampleLast = range.last;
  g_state.sampleBase = range.first;
  // A range 5 to 8 that skips 6 gives 1, 0, 1, 1; an empty range gives an empty mask.
  g_state.sampleMask.assign(static_cast<size_t>(std::max(range.last - range.first + 1, 0)), 1);
  for (int64_t t = range.first; t <= range.last; ++t)
    g_state.sampleMask[static_cast<size_t>(t - range.first)] = RangeUsesEntry(&range, t) ? 1 : 0;
}

void RequireOrdinaryTerms(const char* instruction) {
  // A VAR's equations hold series until the error-correction form replaces them.
  if (g_state.isVar && g_state.ectEquations.empty() && g_state.model == nullptr) return;
  // Null counts as a reference because EstimateCointegrated stores identity 0 as a null pointer.
  for (const EquationRecord* eq : g_state.equations)
    for (int32_t k = 0; k < eq->count; ++k)
      if (eq->terms[k].series == nullptr || IsSeriesReference(eq->terms[k].series))
        RaiseError(1112, instruction);
}
