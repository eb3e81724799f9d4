// Shocks driven through a system: IMPULSE, ERRORS, HISTORY and SIMULATE.
#pragma once

void RegisterShockInstructions();
