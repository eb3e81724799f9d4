#include "timeseries/timeseries.h"

#include "timeseries/decomposition/eigenqz.h"
#include "timeseries/spectral/complexseries.h"

void RegisterTimeSeriesInstructions() {
  RegisterComplexSeriesInstructions();
  RegisterEigenInstructions();
}
