// EQUATION, ASSOCIATE, MAKE, ENC and INI.
#pragma once

// Attaches the handlers to their rows and installs the reset of the series
// that ENC created.
void RegisterEquationDefinitionInstructions();
