// Instruction group 8: CORRELATE and CROSS here; the differencing and
// filtering and the resampling and density instructions beside them.
#pragma once

// The group's dispatcher: runs the instruction of the current code.
void RunSeriesStatisticsInstruction();
// Attaches templates, options and the dispatcher to every instruction of the group.
void RegisterCorrelationInstructions();
