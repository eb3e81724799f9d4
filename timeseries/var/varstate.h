// The one VAR system (or system of equations) a program has defined: filled
// by SYSTEM ... END(SYSTEM), read by ESTIMATE, KALMAN and the cointegrated
// estimation. Program-wide; the interpreter reset empties it.
//
// The lists point at ordinary workspace objects (series, equations, arrays,
// the model); they outlive the state, not the other way round.
#pragma once
#include <cstdint>
#include <vector>

struct ArrayDescriptor;
struct EntryRange;
struct EquationRecord;
struct ModelRecord;
struct SeriesRecord;

enum VarStage : uint8_t {
  kVarNoSystem = 0,
  kVarBegun = 1,      // SYSTEM ran
  kVarVariables = 2,  // VARIABLES ran (also after END(SYSTEM))
  kVarComplete = 3,   // END(SYSTEM) ran, or the system was taken from a model
};
enum VarEstimated : uint8_t { kVarNotEstimated = 1, kVarWasEstimated = 2 };
enum VarLagDecay : uint8_t { kDecayHarmonic = 1, kDecayGeometric = 2 };
enum VarPriorType : uint8_t {
  kPriorNone = 0,
  kPriorSymmetric = 1,
  kPriorGeneral = 2,
  kPriorCircular = 3,
  kPriorFull = 4,
};

struct VarSystemState {
  uint8_t stage = kVarNoSystem;
  uint8_t estimated = 0;
  double tightness = 0.0;
  double decay = 0.0;
  uint8_t lagDecayType = kDecayHarmonic;
  uint8_t priorType = kPriorNone;
  uint8_t crossMomentsOnce = 0;
  uint8_t isVar = 0;  // the equations are built by END(SYSTEM) from the variables and lags
  std::vector<EquationRecord*> equations;
  std::vector<SeriesRecord*> variables;
  std::vector<int32_t> lags;
  std::vector<int32_t> deterministic;  // the compiled regressor-list codes of DET
  int32_t deterministicPairs = 0;      // (series, lag) terms they expand to, set by END(SYSTEM)
  std::vector<ArrayDescriptor*> kfArrays;  // SYMMETRIC coefficient covariances
  uint8_t kfArraysMade = 0;                // made by END(SYSTEM), not given by KFSET
  std::vector<ArrayDescriptor*> tvArrays;  // SYMMETRIC time variations
  std::vector<EquationRecord*> ectEquations;
  ModelRecord* model = nullptr;
  ArrayDescriptor* likelihoodArray = nullptr;  // 2 x n, from KFSET(LIK=)
  ArrayDescriptor* fullPrior = nullptr;        // RECTANGULAR (K + 1) x n, from SPECIFY(FULL=)
  uint8_t defaultVariances = 1;
  uint8_t constantVariances = 0;
  // (nvar + 1) x nvar by columns: column i is the equation of variable i,
  // rows 0..nvar-1 the weights of each variable's lags, row nvar the prior
  // mean of the own first lag.
  std::vector<double> priorMatrix;
  std::vector<double> variances;                // constant equation variances
  std::vector<SeriesRecord*> varianceSeries;    // series of equation variances
  uint8_t scaleFull = 1;
  uint8_t printPrior = 1;
  // The last estimation range, kept by ESTIMATE and KALMAN: its ends and,
  // for each entry from sampleBase, whether the entry is in the sample (none
  // past the mask's ends).
  int32_t sampleFirst = 0;
  int32_t sampleLast = -1;
  int32_t sampleBase = 0;
  std::vector<uint8_t> sampleMask;
};

VarSystemState& VarSystem();

// n of the Parts: the larger of the variable and equation counts.
int32_t VarSystemSize();
int32_t VarVariableCount();
int32_t VarEquationCount();

// Stage 1, not estimated, default variances, no prior, not a VAR, every list
// empty, no likelihood array; the equations and the model stay to the caller.
void SystemStateClear();
// The system becomes the model's equations as they stand (stage 3).
void SystemFromModel(ModelRecord* model);
// The interpreter reset: no system, nothing listed.
void ResetSystemState();

// Keeps the range's ends and mask as the last estimation range.
void SetSystemSampleRange(const EntryRange& range);

// Error 1112 with the instruction's name when an equation of the system
// holds an error-correction model's references in place of series.
void RequireOrdinaryTerms(const char* instruction);
