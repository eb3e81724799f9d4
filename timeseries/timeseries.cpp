/*
 * Calls the registration functions of the time-series instruction groups one after another, among
 * them the one declared in dlm.h. It keeps no state, passes no arguments and checks no result, so
 * a new group has to have its call added here.
 */
#include "timeseries/timeseries.h"

#include "timeseries/arima/boxjenk.h"
#include "timeseries/decomposition/eigenqz.h"
#include "timeseries/forecast/forecast.h"
#include "timeseries/forecast/shocks.h"
#include "timeseries/garch/garch.h"
#include "timeseries/neural/neural.h"
#include "timeseries/smoothing/esmooth.h"
#include "timeseries/spectral/complexseries.h"
#include "timeseries/statespace/dlm.h"
#include "timeseries/var/var.h"
#include "timeseries/x11/x11.h"

void RegisterTimeSeriesInstructions() {
  RegisterComplexSeriesInstructions();
  RegisterEigenInstructions();
  RegisterBoxJenkInstruction();
  RegisterEsmoothInstruction();
  RegisterDlmInstruction();
  RegisterVarInstructions();
  RegisterGarchInstruction();
  RegisterNeuralNetInstructions();
  RegisterForecastInstructions();
  RegisterShockInstructions();
  RegisterX11Instruction();
}
