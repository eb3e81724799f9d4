// How the panel instructions read their block length and their range.
#pragma once
#include <cstdint>

#include "core/workspace/ranges.h"

struct SeriesRecord;

// The block length: the BLO option (error 1502 below 1), else the panel
// calendar's entries per individual (organised by individual whatever the
// ORG option says), else error 210 naming the instruction. byIndividual
// gets the organisation (orgByTime: the ORG option chose periods).
int32_t PanelBlockLength(const char* instruction, int bloOption, bool orgByTime, bool* byIndividual);
// The range of slots 2 and 3 over the series: trimmed to it, the SMP mask
// and its missing entries masked out, usable entries required.
EntryRange PanelSeriesRange(SeriesRecord* series, const int64_t* sample);
