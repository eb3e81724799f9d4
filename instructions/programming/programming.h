// Declarations, dimensioning, computing, DISPLAY and ENV.
#pragma once

// Attaches templates, options and handlers to the rows of these instructions.
void RegisterProgrammingInstructions();
// Every instruction module of this build; called once at start.
void RegisterAllInstructions();
