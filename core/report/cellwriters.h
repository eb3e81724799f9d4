// Tabular cell writers and the output targets they write to.
// A writer receives numbered messages in order (begin table, rows, cells, end)
// and writes its format's text to an OutputTarget; the target is bound to an
// I/O unit, a file or a string by the caller.
#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

// Where exported text or bytes go. A failed write or close is remembered so
// that the caller can report it once at the end.
class OutputTarget {
 public:
  virtual ~OutputTarget() = default;
  void Write(std::string_view bytes) {
    if (!WriteBytes(bytes)) failed_ = true;
  }
  // The same for bytes the caller holds with a terminating zero behind them.
  void Write(const std::string& bytes) {
    if (!WriteTerminated(bytes.c_str(), bytes.size())) failed_ = true;
  }
  void Write(const char* bytes) { Write(std::string_view(bytes)); }
  // bytes[size] is a zero (a target that needs one need not copy them).
  void WriteZeroEnded(const char* bytes, size_t size) {
    if (!WriteTerminated(bytes, size)) failed_ = true;
  }
  void Close() {
    if (!closed_ && !CloseTarget()) failed_ = true;
    closed_ = true;
  }
  bool failed() const { return failed_; }
  bool closed() const { return closed_; }

 protected:
  virtual bool WriteBytes(std::string_view bytes) = 0;
  // bytes[size] is a zero: a target that needs one need not copy them.
  virtual bool WriteTerminated(const char* bytes, size_t size) { return WriteBytes({bytes, size}); }
  virtual bool CloseTarget() { return true; }

 private:
  bool failed_ = false;
  bool closed_ = false;
};

// Gathers small writes and passes them on to another target in pieces of
// about 64 KB: at Flush, at Close (which then closes the other target) and
// when the gathered text grows past that. Whatever is still gathered when an
// error unwinds is dropped.
class BufferedOutputTarget : public OutputTarget {
 public:
  explicit BufferedOutputTarget(OutputTarget& inner) : inner_(inner) {}
  void Flush();

 protected:
  bool WriteBytes(std::string_view bytes) override;
  bool CloseTarget() override;

 private:
  OutputTarget& inner_;
  std::string pending_;
};

// Collects everything written: in its own string, or in one of the
// caller's, emptied first (a buffer kept between uses keeps its memory).
class StringOutputTarget : public OutputTarget {
 public:
  StringOutputTarget() : text_(own_) {}
  explicit StringOutputTarget(std::string* buffer) : text_(*buffer) { text_.clear(); }
  const std::string& text() const { return text_; }

 protected:
  bool WriteBytes(std::string_view bytes) override {
    text_.append(bytes);
    return true;
  }

 private:
  std::string own_;
  std::string& text_;
};

// Writes to a stdio stream; closes it at the end when it owns it.
class FileOutputTarget : public OutputTarget {
 public:
  FileOutputTarget(std::FILE* stream, bool owns) : stream_(stream), owns_(owns) {}
  // Opens a file for writing; check is_open().
  explicit FileOutputTarget(const std::string& path, bool binary = false);
  ~FileOutputTarget() override;
  bool is_open() const { return stream_ != nullptr; }

 protected:
  bool WriteBytes(std::string_view bytes) override;
  bool CloseTarget() override;

 private:
  std::FILE* stream_ = nullptr;
  bool owns_ = false;
};

// Forwards to callbacks, e.g. an I/O unit's writer; a false answer is a failure.
class CallbackOutputTarget : public OutputTarget {
 public:
  using WriteFn = std::function<bool(std::string_view)>;
  using CloseFn = std::function<bool()>;
  explicit CallbackOutputTarget(WriteFn write, CloseFn close = nullptr)
      : write_(std::move(write)), close_(std::move(close)) {}

 protected:
  bool WriteBytes(std::string_view bytes) override { return write_ ? write_(bytes) : true; }
  bool CloseTarget() override { return close_ ? close_() : true; }

 private:
  WriteFn write_;
  CloseFn close_;
};

struct IOUnit;

// Writes through an I/O unit (after its alias): text as lines, bytes raw.
// Closing closes the unit's file, except for a fixed device unit and a unit
// that was open before the writing began (the batch output, say), which only
// is flushed. A false answer of the unit's writer is a user interrupt (error
// 1506).
class UnitOutputTarget : public OutputTarget {
 public:
  UnitOutputTarget(IOUnit* unit, bool binary, bool keep_open = false)
      : unit_(unit), binary_(binary), keep_open_(keep_open) {}
  IOUnit* unit() const { return unit_; }

 protected:
  bool WriteBytes(std::string_view bytes) override;
  bool WriteTerminated(const char* bytes, size_t size) override;
  bool CloseTarget() override;

 private:
  IOUnit* unit_;
  bool binary_;
  bool keep_open_;
};

// Writer messages.
enum : int {
  kCellBeginTable = 1,  // row = rows including the header row, column = columns
  kCellBeginRow = 2,
  kCellEndRow = 3,
  kCellHeader = 4,      // value points at a CellHeaderRecord
  kCellBlockBreak = 5,  // column = the values written so far (by variable) or the column
  kCellText = 6,        // also a series name
  kCellDateLabel = 7,   // text = the label; value points at the table's CalendarScheme (or is null)
  kCellReal = 8,        // text when given, else the double behind value in the format
  kCellInteger = 9,
  kCellEmpty = 10,
  kCellMissing = 11,
  kCellEndTable = 12,
  kCellEndOutput = 13,  // closes the target
};

struct CalendarScheme;

// Kinds: 6 a report column, 7 the date column of a series table, 8 a series column.
struct CellHeaderRecord {
  uint8_t kind = 6;
  int32_t width = 0;
  int32_t extra = 0;
  const CalendarScheme* calendar = nullptr;  // the date column's calendar
};

// writer(out, message, row, column, text or null, value pointer or null, default format)
using CellWriter = void (*)(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                            const void* value, const char* format);

void TabCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                   const void* value, const char* format);
void HtmlCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                    const void* value, const char* format);
// Comma-delimited: texts quoted, numbers bare, missing values NA. This and
// the tab writer write a number shown in parentheses as the number itself,
// so that a spreadsheet does not read it as negative.
void CdfCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                   const void* value, const char* format);
// Blank-separated, texts quoted, a missing value NA centred in 13 characters.
void PrnCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                   const void* value, const char* format);
// A complete LaTeX document holding one tabular, texts escaped.
void TexCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                   const void* value, const char* format);

// A value as the text writers put it: in the printf format when one is given,
// else the shortest text that reads back as the same double.
std::string CellValueText(double value, const char* format);

// Writes one line of a table by observation as the writer would write it
// without a number format, into text of its own (so lines can be made on
// several threads): the date label when given, then the values, NaN standing
// for a missing one; the line's end included. `out` has room for
// RowTextRoom(the label's length, count) characters and kRowTextSlack more
// behind the last line; returns the line's end.
using RowAppender = char* (*)(char* out, const std::string* label, const double* values, int32_t count);
// The writer's row appender for that number format; null when it has none
// (its lines go cell by cell).
RowAppender RowAppenderFor(CellWriter writer, const char* format);
// Most characters a line of a row appender takes.
constexpr size_t RowTextRoom(size_t label_length, int32_t count) {
  return label_length + 3 + static_cast<size_t>(count > 0 ? count : 0) * 25;
}
// Room a row appender writes beyond the end of its text.
constexpr size_t kRowTextSlack = 48;

// Text as the writers put it: trailing blanks and tabs dropped (never cut).
std::string CellWriterText(const char* text);
// Text made safe for HTML content and attribute values.
std::string HtmlEscape(std::string_view text);
// Text made safe for LaTeX's text mode.
std::string TexEscape(std::string_view text);
