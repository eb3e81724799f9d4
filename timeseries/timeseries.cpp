#include "timeseries/timeseries.h"

void RegisterTimeSeriesInstructions() {}
