#include "timeseries/timeseries.h"

#include "timeseries/decomposition/eigenqz.h"
#include "timeseries/garch/garch.h"
#include "timeseries/neural/neural.h"
#include "timeseries/spectral/complexseries.h"

void RegisterTimeSeriesInstructions() {
  RegisterComplexSeriesInstructions();
  RegisterEigenInstructions();
  RegisterGarchInstruction();
  RegisterNeuralNetInstructions();
}
