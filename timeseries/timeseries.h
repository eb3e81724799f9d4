// The time-series subsystem's start-up: its instructions and the module
// state they keep between instructions.
#pragma once

// Run once at start, after the estimation instructions are registered.
void RegisterTimeSeriesInstructions();
