// MOD, VREPLACE, VAD and SMODIFY.
#pragma once

// Attaches the handlers to their rows and installs the reset of the working equation.
void RegisterEquationModificationInstructions();
