// PRINT, COPY and the window instructions.
#pragma once

void RegisterPrintInstructions();
