// MicroTSP series files: one series per text file NAME.DB, with up to two
// comment lines ("c..."), a frequency line (1 undated, -N dated with N
// periods a year), a range line and one value a line (1e+39 missing).
//
// The writer is a series writer of the export engine (one file per series,
// in a folder); the reader walks the *.DB files of a folder as a
// series-by-series source of the import engine. Folders are reached through
// MicroTspFolder so that tests and the fuzzer read from memory.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/calendar/calendar.h"
#include "dataio/engine/exportengine.h"
#include "dataio/engine/importengine.h"
#include "dataio/engine/seriesimport.h"

// The series files of one folder.
class MicroTspFolder {
 public:
  virtual ~MicroTspFolder() = default;
  // The names (without folder) of the files whose extension is ".DB" in any
  // case, in name order.
  virtual std::vector<std::string> ListSeriesFiles() = 0;
  // The file's bytes; false with the reason when it cannot be read.
  virtual bool ReadFile(const std::string& name, std::string* bytes, std::string* reason) = 0;
};

// A folder on disk ("" is the current folder).
class MicroTspDiskFolder : public MicroTspFolder {
 public:
  explicit MicroTspDiskFolder(std::string folder) : folder_(std::move(folder)) {}
  std::vector<std::string> ListSeriesFiles() override;
  bool ReadFile(const std::string& name, std::string* bytes, std::string* reason) override;
  std::string PathOf(const std::string& name) const;

 private:
  std::string folder_;
};

// ---- One file -------------------------------------------------------------

// What a file holds once read.
struct MicroTspSeries {
  std::vector<std::string> comments;  // at most two, each at most 79 characters
  CalendarScheme calendar;            // dated: starts at the first observation
  int32_t offset = 0;                 // undated: entries before the first observation
  std::vector<double> values;         // missing as MissingValue
};

// Reads one file. False for a damaged file, with the line (from 1) where
// the fault lies (0: the whole file) and its description. Values past the
// count the head gives are ignored; no count is trusted before the values
// are there.
bool ParseMicroTspFile(std::string_view text, MicroTspSeries* out, int32_t* line, std::string* fault);

// The series name a file gives: its name up to the first '.', at most 8
// characters, upper-cased.
std::string MicroTspSeriesName(const std::string& file_name);

// The text of one value as the writer puts it (with its line end).
void AppendMicroTspValue(std::string* out, double value);

// ---- Engine callbacks -----------------------------------------------------

// The writer: handle is a MicroTspExport. Each series goes to the file of its
// name with ".DB" in the folder, replacing a file there whole. A file that
// cannot be made is error 4103 (the export stops, files written stay); a
// failed write 1808.
struct MicroTspExport {
  std::string folder;                // "" the current folder
  std::vector<std::string> written;  // the files written, in order
  // The writer's own: series kept until a batch of them is written and
  // synced together; a batch not yet in place goes with the handle.
  std::shared_ptr<void> pending;
};
const SeriesWriter& MicroTspSeriesWriter();

// Reads every series file of the folder through ReadSeriesBySeries with the
// import hooks installed. A damaged file is warning 4101 (file and line) and
// is skipped; a file whose series name an earlier file of this import gave
// is warning 4102 and is skipped; a file that cannot be read is error 4104,
// which ends the import (series read so far stay).
void ReadMicroTspFolder(MicroTspFolder& folder);

// ---- A sink that keeps each series as read --------------------------------

// ImportedSeries: dataio/engine/seriesimport.h.
// Installs export hooks that hand out the listed series in order, each with
// its own calendar and comments (the list must outlive the export).
void InstallImportedSeriesSource(const std::vector<ImportedSeries>* list);
// Installs import hooks that take every series whose name is a valid series
// name (else warning 113) with its own calendar and hand it to `store`.
void InstallImportedSeriesHooks(std::function<void(ImportedSeries&&)> store);
