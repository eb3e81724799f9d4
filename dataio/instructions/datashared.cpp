/*
 * Opens, writes and reads the units that the data instructions work on. A write starts with a
 * UnitWriteScope, which either uses the unit as it stands or lends it the stream of a replacement
 * file; WriteSeriesToUnit then sends the series through the unit and commits. Until that commit
 * the unit's record and the scope share one stream, and a scope that ends early closes it and
 * discards the replacement. Reading goes through ReadingUnitScope, which makes a unit current and
 * puts the shared DataReader fields back when it ends.
 */
#include "dataio/instructions/datashared.h"

#include <cctype>
#include <cstdio>

#include "core/base/names.h"
#include "core/io/charinput.h"
#include "core/io/dataformats.h"
#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "core/base/errors.h"
#include "core/base/output.h"
#include "core/program/options.h"
#include "core/report/cellwriters.h"
#include "dataio/editing/datasession.h"
#include "dataio/editing/dedit.h"
#include "dataio/engine/exportengine.h"
#include "dataio/formats/difdbf.h"
#include "dataio/formats/excel.h"
#include "dataio/formats/fixedformat.h"
#include "dataio/formats/lotus.h"
#include "dataio/formats/seriesfiles.h"
#include "dataio/formats/textwriters.h"
#include "dataio/native/datafile.h"
#include "dataio/native/fileops.h"
#include "dataio/native/nativeio.h"

namespace datainstr {

// An option given without a value pointer counts as not given, so callers test only the optional.
// The text is copied.
std::optional<std::string> OptionText(int index) {
  if (!OptionGiven(index) || !OptionPointer(index)) return std::nullopt;
  return std::string(static_cast<const char*>(OptionPointer(index)));
}

// The count is tested before the slot is touched, so SlotText(2) on a statement with one parameter
// is simply empty.
std::string SlotText(int n) {
  if (n > ParameterCount() || Slot(n).type == 0 || !Slot(n).value.p) return {};
  return static_cast<const char*>(Slot(n).value.p);
}

// Status -1 is accepted along with the positive ones; 0 and the other negative values give null.
IOUnit* OpenUnit(const std::string& name, int32_t mode, int format) {
  IOUnit* u = OpenIOUnit(name.c_str(), mode, format);
  return (u && (u->status > 0 || u->status == -1)) ? u : nullptr;
}

// INPUT is looked for both in the name asked for and at the end of its aliases, so a unit reached
// through either counts.
bool IsInputOrDevice(IOUnit* unit) {
  IOUnit* u = ResolvedIOUnit(unit);
  return (u->mode & kUnitFixed) || NameEqual(unit->name, "INPUT") || NameEqual(u->name, "INPUT");
}

UnitWriteScope::UnitWriteScope(const std::string& name, int32_t extra_mode, int format) {
  // This lookup comes before the one with kFindCreate below, and what matters is whether the end
  // of the aliases already holds a stream.
  IOUnit* before = FindIOUnit(name.c_str(), kFindIfHasFile);
  was_open_ = before && ResolvedIOUnit(before)->stream;
  const int32_t mode = kUnitWrite | kUnitCreate | extra_mode;
  IOUnit* u = ResolvedIOUnit(FindIOUnit(name.c_str(), kFindCreate));
  // Both bits together mark the native data file; SeriesFormatMode gives that pair for code 8
  // only.
  const bool native = (extra_mode & kUnitExclusive) && (extra_mode & kUnitBinary);
  keep_open_ = was_open_ || u->held_open;
  // The refusals come before anything is opened or begun, so a refused instruction has not touched
  // the file.
  if (!(u->mode & kUnitFixed) && !u->file.empty()) {
    const std::string path = DataDirectoryPath(u->file);
    if (native && (u->mode & kUnitAppend)) RaiseError(1873, path);
    if (DeditIsEditing(path)) RaiseError(1802, "DEDIT", "editing " + path);
    RefuseHeldDataFile(name, path);
  }
  // With an open stream, a device or no file name there is nothing to replace. stream_ stays null,
  // which turns Commit and the destructor into no-ops.
  if (was_open_ || (u->mode & kUnitFixed) || u->file.empty()) {
    unit_ = OpenUnit(name, mode, format);
    return;
  }
  const std::string path = DataDirectoryPath(u->file);
  if (!replacement_.Begin(path, (mode & kUnitBinary) != 0, (u->mode & kUnitAppend) != 0)) {
    // A file that could be written in place but not replaced: its folder
    // takes no new file. Otherwise the file cannot be written at all.
    if (replacement_.TargetWritable()) RaiseError(1871, FolderOf(replacement_.target()), path);
    // unit_ stays null here, so callers must test unit() before writing.
    if (IOBatchMode()) ReportWarning(1803, path);
    return;
  }
  replacement_.ReleaseStream();
  stream_ = replacement_.stream();
  // Only the access bits are taken from this write; the unit's other mode bits are kept.
  u->mode = (mode & kUnitAccessBits) | (u->mode & ~kUnitAccessBits);
  // The unit borrows the stream. Commit and the destructor compare it with stream_ to learn
  // whether the unit still holds it.
  u->stream = stream_;
  u->data = stream_;
  u->read_offset = 0;
  u->status = 3;
  if (!(mode & kUnitBinary)) FlushOutputLine();
  // unit_ is the unit as named by the caller, file_unit_ the end of its aliases where the stream
  // sits.
  unit_ = FindIOUnit(name.c_str(), kFindCreate);
  file_unit_ = u;
}

UnitWriteScope::~UnitWriteScope() {
  // Null after a commit and for writes in place, where there is nothing to undo.
  if (!stream_) return;
  // Unwound before the commit: the temporary goes, the file stays.
  if (file_unit_->stream == stream_) CloseIOUnitStream(file_unit_);
  replacement_.Discard();
}

void UnitWriteScope::Commit() {
  if (!stream_) return;
  IOUnit* u = file_unit_;
  const bool open = u->stream == stream_;
  // Tested before the swap: the error unwinds with stream_ still set, so the destructor discards
  // the new file and the old one stays.
  if (open && std::ferror(stream_)) RaiseError(1808);
  // Null tells the replacement that the unit no longer holds the stream, as after a writer has
  // closed it.
  const bool durable = replacement_.Commit(open ? stream_ : nullptr);
  // From here on the destructor does nothing, even when an error below is raised.
  stream_ = nullptr;
  if (open && !replacement_.stream_writes_target()) {
    // The file was rewritten in place: what is written next goes to it.
    CloseIOUnitStream(u);
    // Append mode makes later writes follow what has just been written instead of truncating it.
    u->stream = std::fopen(replacement_.target().c_str(), (u->mode & kUnitBinary) ? "ab" : "a");
    u->data = u->stream;
    if (!u->stream) RaiseError(1808);
  }
  // Raised last, when the unit's stream has already been put in order.
  if (!durable) RaiseError(1808);
}

int32_t SeriesFormatMode(int code) {
  if (code == 8) return kUnitBinary | kUnitExclusive;
  return IsBinaryDataFormat(code) ? kUnitBinary : 0;
}

// The conversion rewrites a copy, so the error message can still quote the picture as it was
// typed.
std::string PictureFormat(const std::optional<std::string>& picture) {
  if (!picture) return {};
  std::string format = *picture;
  int width = 0, decimals = 0;
  if (!PictureToFormat(format, &width, &decimals)) RaiseError(1204, *picture);
  return format;
}

namespace {
// Writes through the unit and, every few megabytes, starts the new file's
// writing to the disk: the sync at the commit then waits for little more
// than the last piece.
class WritebackOutputTarget : public UnitOutputTarget {
 public:
  WritebackOutputTarget(IOUnit* unit, bool binary, bool keep_open, std::FILE* new_file)
      : UnitOutputTarget(unit, binary, keep_open), new_file_(new_file) {}

 protected:
  bool WriteBytes(std::string_view bytes) override { return Written(UnitOutputTarget::WriteBytes(bytes), bytes.size()); }
  bool WriteTerminated(const char* bytes, size_t size) override {
    return Written(UnitOutputTarget::WriteTerminated(bytes, size), size);
  }

 private:
  static constexpr size_t kPiece = size_t{16} << 20;
  // Passes the result through and counts the bytes. The limit is 16 MiB: after two writes of 10
  // MiB the count is 20, so writeback starts and the count returns to 0. The stream is compared
  // first because the unit may have closed or changed it since.
  bool Written(bool ok, size_t size) {
    pending_ += size;
    if (new_file_ && pending_ >= kPiece && ResolvedIOUnit(unit())->stream == new_file_) {
      DataFileStartWriteback(new_file_);
      pending_ = 0;
    }
    return ok;
  }
  std::FILE* new_file_;
  size_t pending_ = 0;
};

// Null means no cell writer of this kind; codes 2, 7, 8 and 9 have their own branches in
// WriteSeriesToUnit.
CellWriter TextTableWriter(int code) {
  switch (code) {
    case 1: return FreeCellWriter;
    case 3: return PrnCellWriter;
    case 4: return DifCellWriter;
    case 5: return LotusCellWriter;
    case 6: return DbfCellWriter;
    case 12: return ExcelCellWriter;
    case 14: return CdfCellWriter;
    case 15: return HtmlCellWriter;
    case 17: return TabCellWriter;
    case 18: return TexCellWriter;
    default: return nullptr;
  }
}
}  // namespace

// Must agree with the branches of WriteSeriesToUnit: a code let through here without one would
// reach WriteSeriesTable with a null writer.
bool CanWriteSeries(int code) {
  return code == 2 || code == 7 || code == 8 || code == 9 || TextTableWriter(code) != nullptr;
}

void WriteSeriesToUnit(UnitWriteScope& scope, int code, int32_t count, const SeriesTableChoices& choices) {
  IOUnit* unit = scope.unit();
  if (code == 8) {
    DataFileHandle handle;
    handle.stream = ResolvedIOUnit(unit)->stream;
    handle.version = 4;
    WriteSeriesBySeries(count, NativeSeriesWriter(), &handle);
    // Committed while the unit still holds the stream, so that Commit can check its error flag.
    scope.Commit();
    // The unit keeps its file name: a second COPY writes the file again.
    CloseIOUnitStream(ResolvedIOUnit(unit));
    return;
  }
  if (code == 7) {
    UnitOutputTarget out(unit, false, scope.keep_open());
    WriteSeriesBySeries(count, PortableSeriesWriter(), &out);
    if (!scope.keep_open()) out.Close();
    if (out.failed()) RaiseError(1808);
    // Only a unit kept open still has a stream to flush at this point.
    if (ResolvedIOUnit(unit)->stream && !FlushIOUnitStream(unit)) RaiseError(1808);
    scope.Commit();
    return;
  }
  CellWriterOptions options;
  // A picture longer than the buffer is cut, but stays terminated.
  std::snprintf(options.format, sizeof options.format, "%s", choices.picture.c_str());
  WritebackOutputTarget out(unit, IsBinaryDataFormat(code), scope.keep_open(), scope.new_file());
  if (code == 1) {
    options.width = choices.free_width;
    options.per_block = choices.free_block;
  }
  if ((code == 1 || code == 9) && choices.header_line) out.Write(*choices.header_line + "\n");
  if (code == 9) {
    options.per_block = choices.format_block;
    BeginFixedFormatWrite(choices.format_text, &out);
    // A local destructor ends the fixed format even when the table writer raises an error.
    struct End {
      ~End() { EndFixedFormatWrite(); }
    } end;
    WriteSeriesTable(count, FixedFormatCellWriter, out, &options);
  } else if (code == 2) {
    WriteSeriesTable(count, BinaryCellWriter, out, nullptr);
  } else {
    WriteSeriesTable(count, TextTableWriter(code), out, &options);
  }
  if (out.failed()) RaiseError(1808);
  // Free format leaves the unit open: what it holds must have reached the file.
  if (ResolvedIOUnit(unit)->stream && !FlushIOUnitStream(unit)) RaiseError(1808);
  scope.Commit();
}

std::string FormatKeyName(int code, const std::optional<std::string>& text) {
  // Text that does not begin with a parenthesis is a keyword, cut to three capitals: "dbase" gives
  // "DBA". A FORTRAN-style format goes to the table by its code instead.
  if (text && !text->empty() && (*text)[0] != '(') {
    std::string key = text->substr(0, 3);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
  }
  for (const DataFormatRow& row : DataFormatTable)
    if (row.code == code) return row.key;
  return "FOR";
}

void StartSupplementaryLines() {
  // A newline pushed onto a pending one is dropped, so exactly one is skipped.
  InputUnreadChar('\n');
  InputSkipLine(false);
}

void EndSupplementaryLines() { InputUnreadChar('\n'); }

ReadingUnitScope::ReadingUnitScope(IOUnit* unit, bool binary) : unit_(unit) {
  DataReader().unit = unit;
  DataReader().delimited_fields = false;  // the PRN reader's own, set when it opens
  if (binary)
    BindReadUnitStream();
  else
    BeginReadingIOUnit();
  // Letters keep their case while data is read; the previous setting is held for the destructor.
  upcase_ = InputSetUpcase(false);
}

ReadingUnitScope::~ReadingUnitScope() {
  InputSetUpcase(upcase_);
  EndReadingIOUnit();

  // These fields are global and would otherwise carry over into the next instruction that reads
  // data.
  DataReader().na_code = nullptr;
  DataReader().tab_separates = false;
  DataReader().empty_lines_are_rows = false;
  DataReader().joined_blanks_line = 0;
  DataReader().delimited_fields = false;
  DataReader().redeliver = false;
  DataReader().end_of_file = false;
  DataReader().end_of_line = false;
}

}  // namespace datainstr
