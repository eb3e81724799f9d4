// Instruction group 8: CORRELATE and CROSS (the group's other instructions
// are not part of this build).
#pragma once

// The group's dispatcher: runs the instruction of the current code.
void RunSeriesStatisticsInstruction();
// Attaches templates, options and the dispatcher to CORRELATE and CROSS.
void RegisterCorrelationInstructions();
