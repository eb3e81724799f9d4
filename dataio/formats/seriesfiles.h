// The system's own series files: PORTABLE (readable text, series one after
// another with their calendars and comments) and BINARY (bare little-endian
// doubles, a table without names or dates).
#pragma once
#include <cstdint>

#include "core/report/cellwriters.h"
#include "dataio/engine/exportengine.h"

// BINARY: COPY's cell writer, and DATA over the instruction's range.
void BinaryCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                      const void* value, const char* format);
void ReadBinaryTable(int32_t first, int32_t last);

// PORTABLE: the series writer (its handle is the CellWriterOptions of the
// write, unused) and DATA's series-by-series read.
const SeriesWriter& PortableSeriesWriter();
void ReadPortableFile();
