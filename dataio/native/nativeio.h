// The native data file as a format of DATA and COPY: a reader driven by the
// import engine series by series, and a series writer for the export engine.
#pragma once
#include "dataio/engine/exportengine.h"

// Reads the series of the data file on the readers' stream (DataReader()),
// each through the engine's conversion from its own calendar into the target
// calendar. A stream that holds no data file reads nothing, quietly; a
// damaged one is error 1827 or 1828.
void ReadNativeDataFile();

// The writer of a new data file; the handle is a DataFileHandle whose stream
// and version the caller set. Each series stores exactly its entries first to
// last under its calendar moved to start at the first; a failed write is
// error 1808.
const SeriesWriter& NativeSeriesWriter();
