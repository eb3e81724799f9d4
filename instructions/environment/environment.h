// Calendar, allocation, sample and label instructions (codes 201 to 210).
#pragma once
#include <cstdint>

// Attaches templates, options and handlers to the rows of these instructions,
// and installs the reset of the calendar and the frequency-domain block.
void RegisterEnvironmentInstructions();

// Frees the block of the complex series (FRE) and makes a new empty complex
// series table; series and arrays that showed the block let go of it.
void ReleaseFrequencyBlock();

// Values of ALL's REG and CMO options, kept for the regression code.
extern int32_t AllocationRegSetting;
extern int32_t AllocationCmoSetting;

// INQUIRE(DSERIES=name): the range of a series of the data file open for
// editing, as entries of the workspace calendar. The data-file editing
// code, which sits above this library, installs it.
using DataFileSeriesRange = void (*)(const char* name, int32_t* start, int32_t* end);
void SetDataFileSeriesRange(DataFileSeriesRange range);
