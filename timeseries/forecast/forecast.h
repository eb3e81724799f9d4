// Forecasts of linear systems solved entry by entry: FORECAST.
#pragma once

void RegisterForecastInstructions();
