// A text table held in memory, read from its file once. While a PRN or CDF
// table is read, the data unit's stream is swapped for one over the file's
// bytes in memory (the sizing passes and the values then cost no further
// reads), and the
// lines of the table are sorted beforehand, on several threads for a large
// file: a line of plain numbers between single commas (most lines of a CSV
// file) is parsed there, into its values, and the readers pass over it
// without the field scanner. Any other line (names, dates, quotes, blanks,
// NA words, D exponents, a leading plus, an empty cell, a long field) is left
// to the field scanner, from its first character, so that what is read and
// every message and line number are as the scanner alone would give them.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstddef>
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
  void reset();

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
};

class TextTableLines {
 public:
  // Swaps the data unit's stream for one over its file's bytes in memory
  // (mapped, or read once); nothing is done (and the scanner reads the file) for a unit
  // that is no plain file read from disk, or an empty or huge one.
  void Attach();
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
  // Past the line LineFields answered, its line end included (the reader
  // then stands at the next line).
  void Pass();
  // Pass, and the empty lines a table passes over with it (at most two);
  // the stream is made good unless the next line is plain numbers and
  // scanner_next is false.
  void PassTableLine(bool scanner_next = false);
  // The stream back at the place the lines reached.
  void Sync();
  // The values of the line at the reader's place into items[0..count) (a
  // skipped item missing; a value equal to the MIS code missing): of a
  // plain line at its start, or (after_head) of the tail of a line whose
  // first field the scanner has just read. False, the scanner's place made
  // good, when the values are not known or too few. Afterwards the reader
  // stands inside the line, and PassTakenLine moves past it.
  bool TakeValues(int32_t count, ReadItem* items, bool after_head = false);
  // After TakeValues: past the line and the empty lines after it; false when
  // no line was taken.
  bool PassTakenLine();

  // Bytes of the file read into memory (tests).
  int64_t bytes() const { return size_; }

 private:
  struct Line {
    int64_t offset;      // of its first character in the file
    int32_t fields;      // a plain line's fields; -1: not plain
    int32_t first;       // a plain line's first value in the part's values
    int32_t count;       // the scanner's field count when known, else -1
    int32_t tail_at;     // bytes from the line start to its tail
    int32_t tail;        // fields of a plain tail; -1: none
    int32_t tail_first;  // the tail's first value
  };
  struct Part {
    std::vector<Line> lines;
    int64_t end = 0;  // of its last line, its line end included
    int32_t value_count = 0;
    bool parsed = false;
    std::vector<double> values;
  };
  void ScanPart(int64_t begin, int64_t end, Part* part) const;
  void ParsePart(Part* part) const;
  // The values of the cursor's part and the few after it, on the worker
  // threads; those of the parts before it are let go.
  void ParseAhead();
  IOUnit* ScannerUnit() const;
  bool FindLine(int64_t offset, int32_t line_number);
  const Line* Locate();
  const Line* LocateTail();
  void Advance();

  TextBuffer data_;
  int64_t size_ = 0;
  std::FILE* memory_ = nullptr;
  std::FILE* file_ = nullptr;  // the unit's own stream while swapped
  IOUnit* unit_ = nullptr;
  std::vector<Part> parts_;
  bool prepared_ = false;
  int32_t first_line_ = 0;  // the number of the first line sorted
  // The cursor: part, line of the part, lines before it.
  size_t part_ = 0, index_ = 0;
  int64_t ordinal_ = 0;
  bool ahead_ = false;  // the cursor, not the stream, holds the reader's place
  bool taken_ = false;  // the values of the cursor's line were taken
  bool taken_after_head_ = false;
};

// Off: every line goes through the field scanner (tests compare the two).
void EnableTableLines(bool on);

// The table being read by PRN or CDF (or none).
TextTableLines* ActiveTableLines();
// Makes the lines of a PRN read for the life of the scope.
class TableLinesScope {
 public:
  TableLinesScope();
  ~TableLinesScope();
  TableLinesScope(const TableLinesScope&) = delete;
  TableLinesScope& operator=(const TableLinesScope&) = delete;

 private:
  TextTableLines lines_;
  TextTableLines* saved_;
};
