// Series of the MicroTSP and native imports stored into a data file, and a
// series' comment lines read from one.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dataeditor/formats/microtsp.h"

class DataFileSession;

// The entry's comment lines (at most two).
std::vector<std::string> SeriesComments(DataFileSession& file, int32_t record);
// Stores each series under its name, replacing the first series of that
// name, else appended; with its own calendar and comment lines.
void StoreImportedSeries(DataFileSession& file, const std::vector<ImportedSeries>& list);
