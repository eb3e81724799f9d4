// A text table held in memory, read from its file once. While a PRN or CDF
// table is read, the data unit's stream is swapped for one over the file's
// bytes in memory (the sizing passes and the values then cost no further
// reads), and the lines of the table are sorted beforehand, on several
// threads for a large file: a line of plain numbers between single commas
// (most lines of a CSV file) is parsed there, into its values, and the
// readers pass over it without the field scanner. Any other line (names,
// dates, quotes, blanks, NA words, D exponents, a leading plus, an empty
// cell, a long field) is left to the field scanner, from its first
// character, so that what is read and every message and line number are as
// the scanner alone would give them. Nothing is kept a line: sorting counts
// each part's lines, the cursor sorts its own line again (in a part whose
// lines all sort alike, most parts of a table, it needs only the line's end
// and first comma), and values are made a few parts ahead of the cursor;
// copied without dates, a run of such lines is parsed on the worker threads
// straight into the series (TakeRun).
// Free-format and fixed-column reads go on through the unit's own stream:
// its file is only watched (WatchStream), as an attached one is.
// A file that another program truncates or rewrites meanwhile is told
// (Changed), never a crash or a hang: what sorting counted on the bytes only
// bounds what is made of them when they are read again (parsed, walked by
// the cursor), and bytes that no longer agree with the counts end the read.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

struct IOUnit;
struct ReadItem;

// A file's bytes in memory: the file mapped (read-only), or a block of
// memory whose pages are made at once, for a copy.
class TextBuffer {
 public:
  TextBuffer() = default;
  explicit TextBuffer(size_t n);
  // The first n bytes of the open file fd, mapped; empty when that fails.
  TextBuffer(int fd, size_t n);
  TextBuffer(TextBuffer&& o) noexcept { *this = std::move(o); }
  ~TextBuffer();
  TextBuffer(const TextBuffer&) = delete;
  TextBuffer& operator=(const TextBuffer&) = delete;
  TextBuffer& operator=(TextBuffer&& other) noexcept;
  char* get() const { return data_; }
  size_t size() const { return size_; }
  bool mapped() const { return mapped_; }
  void reset();

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
  bool mapped_ = false;
};

class TextTableLines {
 public:
  enum class Attached { kNo, kYes, kChanged };
  TextTableLines() = default;
  ~TextTableLines();
  TextTableLines(const TextTableLines&) = delete;
  TextTableLines& operator=(const TextTableLines&) = delete;
  // Swaps the data unit's stream for one over its file's bytes in memory:
  // the file mapped (its pages in the system's cache, nothing copied), or a
  // copy when it cannot be mapped. kNo (the scanner reads the file) for a
  // unit that is no plain file read from disk, a huge one, or when the
  // memory cannot be had; kChanged for a file that shrank while copied.
  Attached Attach();
  // Watches the data unit's file as Attach does, while the reader goes on
  // with the unit's own stream (whose buffered bytes are let go first): a
  // write or a truncation from then on is Changed. kNo as for Attach.
  Attached WatchStream();
  // The file changed since Attach or WatchStream: written, truncated or
  // emptied by another program (a file renamed over it is another file, and
  // this one stays as it was). Pages of the mapping that a truncation took
  // read as zeros, and bytes read again that no longer hold what was counted
  // on them, are told at once by ChangeSeen.
  bool Changed() const;
  bool ChangeSeen() const;
  // Back to the unit's own stream, at the place reached.
  void Detach();
  bool attached() const { return memory_ != nullptr; }

  // Sorts the lines from the scanner's place (a line start) to the end.
  void Prepare();

  // The fields of the line at the reader's place, as the scanner counts
  // them, when the line is known, or -1 (the caller then calls Sync and
  // reads it with the scanner).
  int32_t LineFields();
  // The line at the reader's place is plain numbers.
  bool PlainLine();
  // The first field of the line at the reader's place into the field token,
  // as the scanner would read it, when the line's fields are known; the
  // reader stays at the line's start (PassTableLine moves past it).
  bool HeadToken();
  // Past the line LineFields answered, its line end included (the reader
  // then stands at the next line).
  void Pass();
  // Pass, and the empty lines a table passes over with it (at most two);
  // the stream is made good unless the next line's fields are known and
  // scanner_next is false.
  void PassTableLine(bool scanner_next = false);
  // Passes (as Pass does each) the lines from the reader's place on whose
  // fields are known, at most max: their number; the widest count in
  // *widest and the first line's in *first. Whole parts go at once.
  int64_t PassCountedLines(int64_t max, int32_t* widest, int32_t* first);
  // Passes (as PassTableLine does each) the lines of plain numbers from the
  // reader's place on, at most max: their number.
  int64_t PassPlainLines(int64_t max);
  // The stream back at the place the lines reached.
  void Sync();
  // The values of the line at the reader's place into items[0..count) (a
  // skipped item missing; a value equal to the MIS code missing): of a
  // plain line at its start, or (after_head) of the tail of a line whose
  // first field the scanner has just read. False, the scanner's place made
  // good, when the values are not known or too few. Afterwards the reader
  // stands inside the line, and PassTakenLine moves past it. With items[0]
  // not read (a column of row labels), a line whose first field is one
  // field of any text gives its tail to the items after it.
  bool TakeValues(int32_t count, ReadItem* items, bool after_head = false);
  // By variable: the next value of the line whose name the scanner has just
  // read, when the line holds at least needed plain numbers after it (asked
  // at its first value); false otherwise, the scanner's place kept. The
  // reader stands inside the line, and PassTakenLine moves past it.
  bool TakeRowValue(int32_t needed, ReadItem* item);
  // After TakeValues or TakeRowValue: past the line and the empty lines
  // after it; false when no line was taken.
  bool PassTakenLine();
  // By observation, a run of lines from the reader's place (a line start)
  // whose values TakeValues would give (a line an observation, at most max
  // lines), parsed on the worker threads straight into targets[k] (item k's
  // value of the run's first line; null: not stored), the MIS code missing.
  // Their number; 0 when the line at the reader's place is no such line, or
  // the bytes were found changed (ChangeSeen). The reader then stands past
  // the run as PassTakenLine leaves it.
  int64_t TakeRun(int64_t max, int32_t count, const ReadItem* items, double* const* targets);

  // Whether the line that starts at offset holds a separator outside
  // quotes (LineBytesHoldSeparator), from the bytes in memory; false when
  // they are not there.
  bool HoldsSeparator(int64_t offset, bool tabs, bool* answer) const;
  // Whether any byte from offset on is a comma or a tab (true when the
  // bytes are not in memory).
  bool AnySeparatorFrom(int64_t offset) const;

  // Bytes of the file read into memory (tests).
  int64_t bytes() const { return size_; }

 private:
  // What sorting found in one line: kept only for the line at the cursor.
  struct LineScan {
    int64_t end = 0;     // the next line's offset
    int32_t fields = -1;  // a plain line's fields; -1: not plain
    int32_t count = -1;   // the scanner's field count when known, else -1
    int32_t tail_at = 0;  // bytes from the line start to its tail
    int32_t tail = -1;    // fields of a plain tail; -1: none
    int32_t values = 0;   // values it keeps in its part: fields, else tail
  };
  // About a megabyte of lines, sorted on a worker thread; a line's values
  // are made (a few parts at a time) only when they are read.
  struct Part {
    int64_t begin = 0, end = 0;  // offsets of its first line and past its last
    int64_t lines = 0;
    int64_t before = 0;  // lines of the parts before it
    int64_t value_count = 0;
    int32_t widest = 0;      // the largest known field count
    bool all_known = false;  // every line's fields are known
    bool all_plain = false;  // every line is plain numbers
    // Every line sorts alike but for its end and where its tail begins
    // (most parts of a table): a line is then found by its line end and its
    // first comma alone.
    bool uniform = false;
    LineScan shape;
    bool parsed = false;
    // Parsing read other bytes than sorting counted (another program
    // rewrote them): its values are not used.
    bool changed = false;
    std::vector<double> values;
    std::vector<int64_t> bad;  // its lines with a field that is no number after all
  };
  static LineScan ScanLine(const char* base, int64_t at, int64_t stop);
  static bool ScanSimpleLine(const char* p, const char* stop, LineScan* line);
  static int64_t CountSimpleNumberLines(const char* base, int64_t* at, int64_t stop_at);
  // The line at offset at of the part, as ScanLine sorts it.
  LineScan LineAt(const Part& part, int64_t at) const;
  void ScanPart(Part* part) const;
  void ParsePart(Part* part) const;
  // One part's share of a run: lines from `first` (at offset `at`, after
  // `values_before` values of the part) into the targets from line `to` of
  // the run, at most `lines`; what was done.
  struct RunPiece {
    size_t part = 0;
    int64_t first = 0, at = 0, values_before = 0, lines = 0, to = 0;
    int64_t done = 0, last_at = 0, last_values_before = 0;
    bool changed = false;
  };
  struct RunTargets {
    int32_t count;
    bool label;  // the first item is a column of row labels: values from the tail
    double* const* targets;
    const double* na;
  };
  void ParseRunPiece(RunPiece* piece, const RunTargets& run) const;
  // A line (sorted as line) whose values the run can take.
  static bool RunLine(const LineScan& line, const RunTargets& run);
  // The pages of a mapped file's bytes [begin, end) leave the process's
  // memory (they stay in the system's cache, and come back when read
  // again): a part sorted, or passed by the reader.
  void ReleasePages(int64_t begin, int64_t end) const;
  // The values of the cursor's part and the few after it, on the worker
  // threads; those of the parts before it are let go. False when the
  // memory for them cannot be had.
  bool ParseAhead();
  IOUnit* ScannerUnit() const;
  bool FindLine(int64_t offset, int32_t line_number);
  bool Locate();
  bool LocateTail();
  // The cursor's line as parsing left it: a line with a field that is no
  // number after all is no plain line and has no plain tail.
  bool LineBad() const;
  int32_t Fields() const { return LineBad() ? -1 : line_.fields; }
  int32_t Tail() const { return LineBad() ? -1 : line_.tail; }
  // The cursor to the next line (Advance also tells the reader its number).
  void Step();
  void Advance();
  // The cursor to the first line of the part after the cursor's.
  void NextPart();
  void EnterLine();
  // After a failed allocation every further line is the scanner's.
  void GiveUp();
  // The cursor's part parsed, and the values of its line inside the part's:
  // false (every further line the scanner's, the change noted) when parsing
  // or the cursor met bytes that differ from those counted.
  bool LineValuesHeld();

  TextBuffer data_;
  int64_t size_ = 0;
  std::array<int64_t, 8> stamp_{};  // of the file when attached
  int watch_ = -1;  // the bus-error handler's slot of a mapped file
  std::FILE* memory_ = nullptr;
  std::FILE* file_ = nullptr;  // the unit's own stream while swapped or watched
  IOUnit* unit_ = nullptr;
  std::vector<Part> parts_;
  bool prepared_ = false;
  int32_t first_line_ = 0;  // the number of the first line sorted
  // The cursor: part, line of the part, lines before it, its offset, the
  // first of its values in the part's values, and what it holds.
  size_t part_ = 0;
  int64_t index_ = 0;
  int64_t ordinal_ = 0;
  int64_t at_ = 0;
  int64_t value_at_ = 0;
  LineScan line_;
  bool change_seen_ = false;  // bytes read again differed from those counted
  bool ahead_ = false;  // the cursor, not the stream, holds the reader's place
  bool taken_ = false;  // the values of the cursor's line were taken
  bool taken_after_head_ = false;
  int32_t row_next_ = -1;  // TakeRowValue: the next value of the line's tail
};

// For tests: hook(moment) runs when the file is attached (0), when its
// lines are sorted (1) and each time values are parsed ahead (2); an empty
// hook takes it away.
void SetTableReadHook(std::function<void(int moment)> hook);

// Off: every line goes through the field scanner (tests compare the two).
void EnableTableLines(bool on);

// The table being read by PRN or CDF (or none).
TextTableLines* ActiveTableLines();
// Makes the lines of a PRN read for the life of the scope; with in_memory
// false the file is only watched (WatchStream).
class TableLinesScope {
 public:
  explicit TableLinesScope(bool in_memory = true);
  // The file changed while it was attached.
  bool changed() const { return attached_ == TextTableLines::Attached::kChanged || lines_.Changed(); }
  ~TableLinesScope();
  TableLinesScope(const TableLinesScope&) = delete;
  TableLinesScope& operator=(const TableLinesScope&) = delete;

 private:
  TextTableLines lines_;
  TextTableLines* saved_;
  TextTableLines::Attached attached_;
};
