// The hook set of the DATA instruction: which series are read and where their
// values go. Other reading instructions refer to it as the series list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/workspace/ranges.h"
#include "dataio/engine/importengine.h"

struct SeriesRecord;

// Installs the hooks with the listed series (none: every series of the source,
// by its name) and the target range with its entry mask; the number of series
// wanted becomes the list's length.
void InstallDataHooks(SeriesRecord* const* listed, int32_t count, const EntryRange& range);

// Select-series hook: the trimmed token names the series. A listed name is
// struck from the list once found; without a list any valid name gives the
// series of that name (created when absent), an invalid one warning 113.
bool SelectListedSeries(ReadItem* item);
// Before-series hook of series-by-series reading: prepares the target once
// the series' calendar and length are known.
void PrepareListedTarget(ReadItem* item);
// Select-item callback of tables without names: the token becomes the
// index-th (from 0) listed name; false past the list's end.
bool SelectListedItem(int32_t index);
// Finish callback of formats with names: warning 1830 for every listed series
// never found.
void ReportUnreadSeries();
// The names of the listed series, in the order given.
std::vector<std::string> ListedSeriesNames();
