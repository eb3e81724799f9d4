// The VAR system instructions: definition, ESTIMATE, KALMAN.
#pragma once

void RegisterVarInstructions();
