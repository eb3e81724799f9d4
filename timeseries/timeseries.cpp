#include "timeseries/timeseries.h"

#include "timeseries/decomposition/eigenqz.h"
#include "timeseries/forecast/forecast.h"
#include "timeseries/spectral/complexseries.h"
#include "timeseries/var/var.h"

void RegisterTimeSeriesInstructions() {
  RegisterComplexSeriesInstructions();
  RegisterEigenInstructions();
  RegisterVarInstructions();
  RegisterForecastInstructions();
}
