// Models: systems of equations and formulas with the covariance of their
// residuals and the range they were estimated over; numbered in a registry
// like equations. Also the matrices derived from a linear model.
#pragma once
#include <cstdint>

#include "core/workspace/equations.h"
#include "core/lang/formulas.h"
#include "core/base/mem.h"

struct ArrayDescriptor;
struct EntryRange;

struct ModelEntry {
  void* object;           // EquationRecord or FormulaRecord
  SeriesRecord* series;   // receives the entry's results, or null
  uint8_t formula;        // 0 equation, 1 formula
};

struct ModelRecord {
  char name[33];
  int32_t count;
  uint8_t registered;
  int32_t number;
  ModelEntry* entries;
  ArrayDescriptor* covariance;  // SYMMETRIC[REAL] "Model CV", or null
  PoolCode pool;
  int32_t ect_count;            // error-correction terms
  EquationRecord** ect;         // their equations
  int32_t range_first, range_last;  // estimation range; kRangeUnset when not set
};

void ForgetModelRegistry();
void ResetModelRegistry();
int32_t GetModelId(ModelRecord* model);
void ModelIterBegin();
ModelRecord* ModelIterNext();

void InitModelRecord(ModelRecord* model, PoolCode pool);
ModelRecord* NewWorkModel();
bool ModelIsPermanentOrNull(const ModelRecord* model);
int32_t GetModelSize(const ModelRecord* model);
void GetModelName(const ModelRecord* model, char* out);  // 33 bytes
void SetModelEntryCount(ModelRecord* model, int32_t n);
void SetModelEquation(ModelRecord* model, int32_t index, EquationRecord* eq, SeriesRecord* series);
void SetModelFormula(ModelRecord* model, int32_t index, FormulaRecord* formula, SeriesRecord* series);
// Entry i from 0; null out of range.
SeriesRecord* GetModelDependent(const ModelRecord* model, int32_t i);
int32_t GetModelDependents(const ModelRecord* model, int32_t* out);
void GetModelDependentName(const ModelRecord* model, int32_t i, char* out);  // 33 bytes
// 1-based index of the entry whose dependent is the series; 0 when none.
int32_t FindModelEquation(const ModelRecord* model, const SeriesRecord* series);
// A temporary copy of entry i's equation; null for a formula entry.
EquationRecord* CopyModelEquation(ModelRecord* model, int32_t i);
void AppendModel(ModelRecord* target, ModelRecord* source);
// Temporary RECTANGULAR[REAL]: rows = most terms, one column per entry.
ArrayDescriptor* GetModelCoefficients(ModelRecord* model);
// Column by column (M x entries) or one run of all T values; error 605 otherwise.
void SetModelCoefficients(ModelRecord* model, const ArrayDescriptor* array);
ArrayDescriptor* GetModelCovariance(ModelRecord* model);
void SetModelCovariance(ModelRecord* model, const ArrayDescriptor* array);
void SetModelCovarianceValues(ModelRecord* model, const double* packed, int32_t n);
void SetModelSampleRange(ModelRecord* model, const EntryRange* range);
bool GetModelSampleRange(const ModelRecord* model, EntryRange* out);
// %MODELLAGSUMS: I minus the lag-summed coefficients on the dependents (error 1112 with ECTs).
ArrayDescriptor* GetModelLagSums(ModelRecord* model);
ArrayDescriptor* GetModelCompanionMatrix(ModelRecord* model);
int32_t CollectModelRegressors(ModelRecord* model, bool with_dependents);
// A temporary model in levels without error-correction terms.
ModelRecord* SubstituteModelECT(ModelRecord* model);

void InstallModelObjects();
