#include "timeseries/timeseries.h"
#include "timeseries/var/var.h"

void RegisterTimeSeriesInstructions() {
  RegisterVarInstructions();
}
