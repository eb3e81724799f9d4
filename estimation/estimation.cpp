#include "estimation/estimation.h"

#include "estimation/linear/linreg.h"
#include "estimation/results/laststore.h"
#include "estimation/tests/cdf.h"

void RegisterEstimationInstructions() {
  InstallLastRegressionStore();
  RegisterLinregInstruction();
  RegisterCdfInstruction();
}
