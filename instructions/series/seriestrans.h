// Instruction group 7: series transformations and statistics.
#pragma once

// The group's dispatcher: runs the instruction of the current code.
void RunSeriesInstruction();
// Attaches templates, options and the dispatcher to the group's rows.
void RegisterSeriesInstructions();
