#include "dataio/formats/textlines.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <new>

#include "core/base/missing.h"
#include "core/base/workers.h"
#include "core/io/charinput.h"
#include "core/io/fieldtokens.h"
#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "dataio/engine/importengine.h"

namespace {

TextTableLines* g_active = nullptr;
bool g_enabled = true;

// Parts of about this many bytes are sorted apart (on the worker threads).
// Their ends depend on the file alone, never on the number of threads.
constexpr int64_t kPartBytes = int64_t{1} << 20;
constexpr int64_t kMaxParts = 4096;
// Files kept whole in memory: up to this size; larger ones are scanned.
constexpr int64_t kMaxMemoryBytes = int64_t{1} << 34;
// A field longer than this is left to the scanner (it cuts fields at 255).
constexpr size_t kMaxPlainField = 200;

bool PlainNumberChar(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E';
}

// One field of plain number characters as the field scanner's classifier
// reads it: a number that from_chars reads whole and in range (so exactly as
// the scanner's parse would), without a leading plus, a digit or point first
// after the sign.
bool ParsePlainField(const char* begin, const char* end, double* value) {
  const size_t n = static_cast<size_t>(end - begin);
  if (n == 0 || n > kMaxPlainField) return false;
  const char* body = begin + (*begin == '-' ? 1 : 0);
  if (body == end || !((*body >= '0' && *body <= '9') || *body == '.')) return false;
  const auto r = std::from_chars(begin, end, *value);
  return r.ec == std::errc() && r.ptr == end;
}

IOUnit* ReadUnit() {
  IOUnit* u = DataReader().unit;
  return u ? ResolvedIOUnit(u) : nullptr;
}

}  // namespace

TextBuffer::TextBuffer(size_t n) {
  void* p = n ? mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0)
              : MAP_FAILED;
  if (p != MAP_FAILED) {
    data_ = static_cast<char*>(p);
    size_ = n;
  }
}

TextBuffer::TextBuffer(int fd, size_t n) {
  void* p = n ? mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0) : MAP_FAILED;
  if (p != MAP_FAILED) madvise(p, n, MADV_SEQUENTIAL);
  if (p != MAP_FAILED) {
    data_ = static_cast<char*>(p);
    size_ = n;
  }
}

TextBuffer::~TextBuffer() { reset(); }

void TextBuffer::reset() {
  if (data_) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
  if (this != &other) {
    reset();
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
  }
  return *this;
}

TextTableLines* ActiveTableLines() { return g_active; }

void EnableTableLines(bool on) { g_enabled = on; }

TableLinesScope::TableLinesScope() : saved_(g_active) {
  g_active = &lines_;
  lines_.Attach();
}

TableLinesScope::~TableLinesScope() {
  lines_.Detach();
  g_active = saved_;
}

void TextTableLines::Attach() {
  if (!g_enabled) return;
  IOUnit* u = ReadUnit();
  if (!u || !u->stream || u->reader != FileCharReader || u->data != u->stream || (u->mode & kUnitWrite)) return;
  if (CurrentInputUnit() == nullptr || ResolvedIOUnit(CurrentInputUnit()) != u) return;
  std::FILE* f = u->stream;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 || st.st_size > kMaxMemoryBytes) return;
  const long here = std::ftell(f);
  if (here < 0) return;
  // Pages made in one step, not met one at a time by the copy.
  // The file's pages as they are in the system's cache (no copy, nothing to
  // clear); else a copy, read past the stream's buffer (the stream is told
  // where it stands again when the unit gets it back).
  const int fd = fileno(f);
  const auto bytes = static_cast<size_t>(st.st_size);
  TextBuffer data(fd, bytes);
  size_t got = data.get() ? bytes : 0;
  if (!data.get()) data = TextBuffer(bytes);
  if (!data.get()) return;
  while (got < data.size()) {
    const ssize_t n = pread(fd, data.get() + got, data.size() - got, static_cast<off_t>(got));
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  std::FILE* memory = got > 0 ? fmemopen(data.get(), got, "r") : nullptr;
  if (!memory || std::fseek(memory, std::min<long>(here, static_cast<long>(got)), SEEK_SET) != 0) {
    if (memory) std::fclose(memory);
    return;
  }
  data_ = std::move(data);
  size_ = static_cast<int64_t>(got);
  file_ = f;
  unit_ = u;
  memory_ = memory;
  u->stream = memory;
  u->data = memory;
  DataReader().stream = memory;
}

void TextTableLines::Detach() {
  if (!memory_) return;
  Sync();
  const long here = std::ftell(memory_);
  if (unit_ && unit_->stream == memory_) {
    unit_->stream = file_;
    unit_->data = file_;
  }
  if (DataReader().stream == memory_) DataReader().stream = file_;
  std::fclose(memory_);
  memory_ = nullptr;
  std::clearerr(file_);
  std::fseek(file_, here < 0 ? 0 : here, SEEK_SET);
  file_ = nullptr;
  unit_ = nullptr;
  parts_.clear();
  prepared_ = ahead_ = taken_ = false;
  data_.reset();
  size_ = 0;
}

namespace {
bool HeadCharIsPlain(char c) {
  return c != ' ' && c != '\t' && c != '\'' && c != '"' && c != '^' && c != '\0' && c != '\r';
}
}  // namespace

// Sorts the lines. A line is split at its first comma into its head (the
// first field: a date, a label or a number) and its tail. A tail of plain
// number characters between single commas gets its values; a head that is a
// plain number too makes the line plain. The field count is kept where it is
// what the scanner counts: a tail as above after a head of one field (no
// blank, tab, quote, NUL or carriage return in it). The values are parsed
// later, a wave of parts at a time, so that they are used while still in the
// cache.
void TextTableLines::ScanPart(int64_t begin, int64_t end, Part* part) const {
  const char* const base = data_.get();
  const char* p = base + begin;
  const char* const stop = base + end;
  part->end = end;
  part->lines.reserve(static_cast<size_t>((end - begin) / 24 + 16));
  int32_t values = 0;
  while (p < stop) {
    Line line{p - base, -1, -1, -1, 0, -1, values};
    const char* q = p;
    bool head_number = true, head_simple = true;
    while (q < stop && *q != ',' && *q != '\n') {
      head_number = head_number && PlainNumberChar(*q);
      head_simple = head_simple && HeadCharIsPlain(*q);
      ++q;
    }
    double v;
    head_number = head_number && ParsePlainField(p, q, &v);
    head_simple = head_simple && q > p;
    // The tail: fields of plain number characters between single commas.
    int32_t tail = 0;
    bool tail_plain = true;
    const char* tail_at = q;
    if (q < stop && *q == ',') {
      tail_at = ++q;
      for (const char* f = q;;) {
        while (q < stop && PlainNumberChar(*q)) ++q;
        if (q == f) {
          tail_plain = false;
          break;
        }
        ++tail;
        if (q == stop || *q == '\n') break;
        // The scanner drops every carriage return; one before the line end
        // is common (files written on Windows), any other is left to it.
        if (*q == '\r' && q + 1 < stop && q[1] == '\n') {
          ++q;
          break;
        }
        if (*q != ',') {
          tail_plain = false;
          break;
        }
        f = ++q;
      }
    }
    if (tail_plain && tail_at - p <= INT32_MAX) {
      line.tail_at = static_cast<int32_t>(tail_at - p);
      if (head_number) {
        line.fields = line.count = 1 + tail;
        line.first = values;
        values += 1 + tail;
      } else {
        line.count = head_simple ? 1 + tail : -1;
        line.tail_first = values;
        values += tail;
      }
      line.tail = tail;
      if (line.fields >= 0) line.tail_first = line.first + 1;
    }
    if (q < stop && *q != '\n') {
      q = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(stop - q)));
      if (!q) q = stop;
    }
    part->lines.push_back(line);
    p = q < stop ? q + 1 : stop;
  }
  part->value_count = values;
}

// A field that is no plain number after all (1e, 1-2, a number out of range)
// leaves its line to the scanner: it counts the line's fields as they were
// counted here.
void TextTableLines::ParsePart(Part* part) const {
  part->values.resize(static_cast<size_t>(part->value_count));
  const char* const base = data_.get();
  const char* const stop = base + part->end;
  for (Line& line : part->lines) {
    if (line.tail < 0) continue;
    const bool whole = line.fields >= 0;
    const char* f = base + line.offset + (whole ? 0 : line.tail_at);
    double* out = part->values.data() + (whole ? line.first : line.tail_first);
    const int32_t n = whole ? line.fields : line.tail;
    for (int32_t k = 0; k < n; ++k) {
      const char* q = f;
      while (q < stop && PlainNumberChar(*q)) ++q;
      if (!ParsePlainField(f, q, out + k)) {
        line.fields = line.tail = -1;
        break;
      }
      f = q + 1;
    }
  }
  part->parsed = true;
}

void TextTableLines::ParseAhead() {
  // Values of parts passed are let go; their room serves the next ones.
  std::vector<std::vector<double>> spare;
  for (size_t k = 0; k < part_ && k < parts_.size(); ++k) {
    if (parts_[k].values.capacity() > 0) spare.push_back(std::move(parts_[k].values));
    parts_[k].values = {};
  }
  const size_t wave = static_cast<size_t>(std::max(1, WorkerThreads())) * 2;
  std::vector<Part*> todo;
  for (size_t k = part_; k < parts_.size() && todo.size() < wave; ++k) {
    if (parts_[k].parsed) continue;
    if (!spare.empty()) {
      parts_[k].values = std::move(spare.back());
      spare.pop_back();
    }
    todo.push_back(&parts_[k]);
  }
  RunParts(static_cast<int>(todo.size()), [&](int k) { ParsePart(todo[static_cast<size_t>(k)]); });
}

void TextTableLines::Prepare() {
  parts_.clear();
  prepared_ = false;
  ahead_ = taken_ = false;
  if (!memory_) return;
  IOUnit* u = ReadUnit();
  if (!u || PushbackTop() != PushbackBase() || !u->at_line_start || u->read_offset != u->line_offset) return;
  const int64_t begin = u->line_offset;
  if (begin < 0 || begin > size_) return;
  first_line_ = u->line;
  // Part ends: the first line end at or after each even share of the bytes.
  const int64_t total = size_ - begin;
  const int64_t n = std::clamp<int64_t>(total / kPartBytes, 1, kMaxParts);
  std::vector<int64_t> ends{begin};
  for (int64_t i = 1; i < n; ++i) {
    int64_t at = begin + total * i / n;
    if (at <= ends.back()) continue;
    const void* nl = std::memchr(data_.get() + at - 1, '\n', static_cast<size_t>(size_ - at + 1));
    if (!nl) break;
    at = static_cast<const char*>(nl) - data_.get() + 1;
    if (at > ends.back() && at < size_) ends.push_back(at);
  }
  ends.push_back(size_);
  try {
    parts_.resize(ends.size() - 1);
    RunParts(static_cast<int>(parts_.size()), [&](int k) { ScanPart(ends[k], ends[k + 1], &parts_[k]); });
  } catch (const std::bad_alloc&) {
    parts_.clear();
    return;
  }
  prepared_ = true;
  part_ = index_ = 0;
  ordinal_ = 0;
  while (part_ < parts_.size() && parts_[part_].lines.empty()) ++part_;
}

// The scanner's unit, read from memory with nothing held back, or null.
IOUnit* TextTableLines::ScannerUnit() const {
  IOUnit* u = ReadUnit();
  const DataReaderState& r = DataReader();
  if (!u || u->stream != memory_ || CurrentInputUnit() == nullptr || ResolvedIOUnit(CurrentInputUnit()) != u ||
      InputEchoState() || PushbackTop() != PushbackBase() || u->at_end || r.redeliver || r.end_of_file)
    return nullptr;
  return u;
}

// The cursor to the line that starts at offset; false when none does or the
// scanner's line number is not its.
bool TextTableLines::FindLine(int64_t offset, int32_t line_number) {
  auto at = [&](size_t p, size_t i) { return parts_[p].lines[i].offset; };
  if (part_ < parts_.size() && at(part_, index_) != offset) {
    // The scanner read the line: the next one.
    size_t p = part_, i = index_ + 1;
    while (p < parts_.size() && i >= parts_[p].lines.size()) ++p, i = 0;
    if (p < parts_.size() && at(p, i) == offset) {
      part_ = p;
      index_ = i;
      ++ordinal_;
    }
  }
  if (!(part_ < parts_.size() && at(part_, index_) == offset)) {
    const auto pit = std::upper_bound(parts_.begin(), parts_.end(), offset, [](int64_t o, const Part& p) {
      return p.lines.empty() || o < p.lines.front().offset;
    });
    if (pit == parts_.begin()) return false;
    const size_t p = static_cast<size_t>(pit - parts_.begin()) - 1;
    const auto& lines = parts_[p].lines;
    const auto lit = std::lower_bound(lines.begin(), lines.end(), offset,
                                      [](const Line& l, int64_t o) { return l.offset < o; });
    if (lit == lines.end() || lit->offset != offset) return false;
    int64_t before = 0;
    for (size_t q = 0; q < p; ++q) before += static_cast<int64_t>(parts_[q].lines.size());
    part_ = p;
    index_ = static_cast<size_t>(lit - lines.begin());
    ordinal_ = before + static_cast<int64_t>(index_);
  }
  // The numbers told must be the scanner's numbers.
  return first_line_ + ordinal_ == line_number;
}

const TextTableLines::Line* TextTableLines::Locate() {
  if (!prepared_) return nullptr;
  if (!ahead_) {
    // The scanner's place must be a line start.
    IOUnit* u = ScannerUnit();
    if (!u || !u->at_line_start || u->read_offset != u->line_offset || !FindLine(u->line_offset, u->line))
      return nullptr;
  }
  if (part_ >= parts_.size()) return nullptr;
  return &parts_[part_].lines[index_];
}

const TextTableLines::Line* TextTableLines::LocateTail() {
  if (!prepared_ || ahead_) return nullptr;
  // The scanner read the head and its comma, and stands at the tail.
  IOUnit* u = ScannerUnit();
  if (!u || u->at_line_start || !FindLine(u->line_offset, u->line) || part_ >= parts_.size()) return nullptr;
  const Line& l = parts_[part_].lines[index_];
  return l.tail >= 0 && u->read_offset == l.offset + l.tail_at ? &l : nullptr;
}

int32_t TextTableLines::LineFields() {
  if (taken_) return -1;
  const Line* l = Locate();
  return l ? l->count : -1;
}

bool TextTableLines::PlainLine() {
  if (taken_) return false;
  const Line* l = Locate();
  return l && l->fields >= 0;
}

void TextTableLines::Advance() {
  ++ordinal_;
  if (++index_ >= parts_[part_].lines.size()) {
    index_ = 0;
    do ++part_;
    while (part_ < parts_.size() && parts_[part_].lines.empty());
  }
  DataReader().line = static_cast<int32_t>(first_line_ + ordinal_);
}

void TextTableLines::Pass() {
  ahead_ = true;
  taken_ = false;
  Advance();
}

void TextTableLines::PassTableLine(bool scanner_next) {
  Pass();
  if (!scanner_next && PlainLine()) return;
  // A line with a field is no empty line: looking for them changes nothing.
  const bool empty = LineFields() < 0;
  Sync();
  if (empty) SkipEmptyLines(2);
}

void TextTableLines::Sync() {
  if (!ahead_) return;
  if (taken_) {
    taken_ = false;
    Advance();
  }
  ahead_ = false;
  const int64_t offset = part_ < parts_.size() ? parts_[part_].lines[index_].offset : size_;
  SeekInputPosition(offset, static_cast<int32_t>(first_line_ + ordinal_));
}

bool TextTableLines::TakeValues(int32_t count, ReadItem* items, bool after_head) {
  const Line* l = taken_ ? nullptr : after_head ? LocateTail() : Locate();
  auto enough = [&] { return l && (after_head ? l->tail : l->fields) >= count; };
  if (enough() && !parts_[part_].parsed) {
    try {
      ParseAhead();
    } catch (const std::bad_alloc&) {
      l = nullptr;
    }
  }
  if (!enough()) {
    Sync();
    return false;
  }
  const double* v = parts_[part_].values.data() + (after_head ? l->tail_first : l->first);
  const double* na = DataReader().na_code;
  for (int32_t k = 0; k < count; ++k) {
    ReadItem& it = items[k];
    if (it.skip) {
      it.value = MissingValue;
    } else {
      const double x = v[k];
      it.value = na && IsValidValue(x) && x == *na ? MissingValue : x;
    }
  }
  ahead_ = true;
  taken_ = true;
  taken_after_head_ = after_head;
  return true;
}

bool TextTableLines::PassTakenLine() {
  if (!taken_) return false;
  PassTableLine(taken_after_head_);
  return true;
}
