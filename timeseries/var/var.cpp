/*
 * Registers the VAR instructions by group: system definition first, then estimation and Kalman
 * updating.
 */
#include "timeseries/var/var.h"

#include "timeseries/var/estimate.h"
#include "timeseries/var/kalman.h"
#include "timeseries/var/vardefine.h"

void RegisterVarInstructions() {
  RegisterSystemDefinitionInstructions();
  RegisterEstimateInstruction();
  RegisterKalmanInstruction();
}
