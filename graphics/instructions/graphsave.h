// What becomes of a finished graph without a window: it goes to PLOT (the
// recorder's work) and, when ENV GFO names a type, to a file of its own named
// by ENV GSA ('*' the save counter, from 1). Once a run, a warning tells that
// a graph was kept nowhere, or that there is no printer for ENV PRI.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The headless program's work on a finished graph (the graph recorder's
// finished hook): the automatic save and the once-a-run warnings.
void RegisterGraphSaves();

// Writes a metafile of the recording into bytes; false when it cannot.
using GraphMetafileExporter = bool (*)(const std::vector<uint8_t>& recording, std::string* bytes);
// The automatic save of ENV GFO (nothing for NON) to the next name of ENV
// GSA. A metafile (GFO=WMF) needs the exporter: without one, warning 2008.
void SaveGraphAutomatically(const std::vector<uint8_t>& recording, GraphMetafileExporter metafile);
// Writes the bytes as the file's whole new content (text mode for the
// PostScript types): false, after warning 2007, when the file cannot be
// created; error 1808 when the writing fails.
bool WriteGraphFile(const std::string& name, const std::string& bytes, bool text);
// The counter back to 1 and the once-a-run warnings armed again.
void ResetGraphSaves();
// At the end of a run: a page still open is finished, with a warning.
void FinishGraphAtRunEnd();
