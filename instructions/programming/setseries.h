// SET, CSET, GSET, SST and FRML: series computed entry by entry, sums over a
// range, and formula definitions.
#pragma once

void RegisterSeriesSettingInstructions();

#include <cstdint>

struct EntryRange;
struct SeriesRecord;

// SET's loop: the REAL series receives the code's value at every entry of the range
// the mask keeps (first_code, when given, at the first entry); scratch computes into
// a zeroed work vector that then replaces the whole range.
void SetRealSeriesOverRange(SeriesRecord* series, EntryRange& range, bool scratch, int64_t* first_code, int64_t* code);
