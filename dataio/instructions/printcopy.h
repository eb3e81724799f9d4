// PRINT, COPY and the window instructions.
#pragma once

#include <string>
#include <vector>

void RegisterPrintInstructions();

// EDIT: the series names given (as typed, any number) and the option MOD.
// The windowed program installs the handler that opens the windows; without
// one EDIT is not available (error 9001).
using EditSeriesHandler = void (*)(const std::vector<std::string>& names, bool modal);
EditSeriesHandler SetEditSeriesHandler(EditSeriesHandler handler);
