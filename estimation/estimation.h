// The estimation subsystem's start-up: its instructions, its built-in
// functions and the last-regression store.
#pragma once

// Run once at start, after the general instructions are registered.
void RegisterEstimationInstructions();
