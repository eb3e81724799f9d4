// Calendar, allocation, sample and label instructions (codes 201 to 210) and
// the date operators year:period, year:month:day and individual//period.
#pragma once
#include <cstdint>

// Attaches templates, options and handlers to the rows of these instructions,
// installs the date operators and the reset of the calendar and the blocks.
void RegisterEnvironmentInstructions();

// Values of ALL's REG and CMO options, kept for the regression code.
extern int32_t AllocationRegSetting;
extern int32_t AllocationCmoSetting;
