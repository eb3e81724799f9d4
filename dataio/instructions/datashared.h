// What the data instructions share: their option texts, opening their units,
// and reading a data unit for the length of an instruction.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/program/params.h"
#include "dataio/native/fileops.h"

struct IOUnit;

namespace datainstr {

// Template words of the data instructions.
constexpr ParamTemplateWord kWordText = TemplateWord(kParamWord, 5);
constexpr int32_t kWordOption = (kParamWord << 12) | 5;

// The text of a STRING or word option; none when not given.
std::optional<std::string> OptionText(int index);
// The text of a word or STRING parameter slot; empty when omitted.
std::string SlotText(int n);

// The unit opened in the mode (read, or write a new file), or null when it
// could not be opened. A unit without a file prompts for one with the file
// types of the data format code (FORMAT=).
IOUnit* OpenUnit(const std::string& name, int32_t mode, int format = 1);
// Whether the unit (after its aliases) is INPUT or a fixed device unit.
bool IsInputOrDevice(IOUnit* unit);
// The unit an instruction writes a new file through, opened with the mode
// bits given besides writing (binary, single use). A unit open before is
// written as it stands (and left open). Otherwise its file is written to a
// temporary in the file's folder that takes the file's place only at Commit:
// an instruction that unwinds leaves the file as it was. Null unit when it
// could not be opened (warning 1803). The file being edited with DEDIT is
// refused (1802); so is appending to a native data file (1873).
class UnitWriteScope {
 public:
  UnitWriteScope(const std::string& name, int32_t extra_mode, int format = 1);
  ~UnitWriteScope();
  UnitWriteScope(const UnitWriteScope&) = delete;
  UnitWriteScope& operator=(const UnitWriteScope&) = delete;
  IOUnit* unit() const { return unit_; }
  bool was_open() const { return was_open_; }
  // Whether what is written leaves the unit open: it was open before, or
  // OPEN named its file (then all written until CLOSE stays in the file).
  bool keep_open() const { return keep_open_; }
  // The new file's stream until the commit; null when the unit is written
  // in place.
  std::FILE* new_file() const { return stream_; }
  // After the writing: the new file takes the old one's place (error 1808
  // when that fails, the old file kept). A unit left open writes on to it.
  void Commit();

 private:
  IOUnit* unit_ = nullptr;
  IOUnit* file_unit_ = nullptr;  // the end of its aliases, holding the stream
  bool was_open_ = false;
  bool keep_open_ = false;
  std::FILE* stream_ = nullptr;  // the new file's stream, while ours
  FileReplacement replacement_;
};
// The extra mode of a series format's unit: the native data file is binary
// and single use.
int32_t SeriesFormatMode(int code);
// A number picture as a printf format (error 1204 for one that is not);
// empty without one.
std::string PictureFormat(const std::optional<std::string>& picture);
// How a table of series is written.
struct SeriesTableChoices {
  std::string picture;  // a printf format, or empty
  // Free format: the width of a missing value and the values a line.
  int32_t free_width = 13, free_block = 5;
  // Free and FORTRAN-style formats: a line written ahead, when given.
  const std::string* header_line = nullptr;
  // The FORTRAN-style format and its values a block (-1: no blocks).
  std::string format_text;
  int32_t format_block = -1;
};
// Writes the series the export engine's write hooks give (count of them) to
// the scope's unit in the format, and commits the file: the native data file
// and PORTABLE series by series, the tables through their cell writers. A
// failed write is error 1808.
void WriteSeriesToUnit(UnitWriteScope& scope, int code, int32_t count, const SeriesTableChoices& choices);
// Whether WriteSeriesToUnit writes the format.
bool CanWriteSeries(int code);

// The FORMAT key of a code, for messages ("DIF", "TSD" ...).
std::string FormatKeyName(int code, const std::optional<std::string>& text);

// Moves to the start of the line after the statement, whether or not the
// statement's own newline has been read.
void StartSupplementaryLines();
// After the last supplementary line: the statement's end is found there.
void EndSupplementaryLines();

// The unit is the readers' current unit from construction until the end of
// the scope: its line number then takes the readers' line counter.
class ReadingUnitScope {
 public:
  explicit ReadingUnitScope(IOUnit* unit, bool binary);
  ~ReadingUnitScope();
  ReadingUnitScope(const ReadingUnitScope&) = delete;
  ReadingUnitScope& operator=(const ReadingUnitScope&) = delete;

 private:
  IOUnit* unit_;
  bool upcase_;
};

}  // namespace datainstr
