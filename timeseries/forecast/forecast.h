// Forecasts of systems solved entry by entry: FORECAST, STEPS, THEIL, UFORECAST.
#pragma once

void RegisterForecastInstructions();
