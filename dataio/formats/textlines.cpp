#include "dataio/formats/textlines.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>

#include "core/base/decimalparse.h"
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
// Files mapped whole: up to this size; larger ones are scanned.
constexpr int64_t kMaxMemoryBytes = int64_t{1} << 34;
// Values parsed ahead of the reader at a time: about this many at most.
constexpr int64_t kWaveValues = int64_t{1} << 20;
// A field longer than this is left to the scanner (it cuts fields at 255).
constexpr size_t kMaxPlainField = 200;

std::function<void(int)> g_read_hook;

void Moment(int moment) {
  if (g_read_hook) g_read_hook(moment);
}

constexpr std::array<bool, 256> kPlainNumberChars = [] {
  std::array<bool, 256> t{};
  for (const char c : std::string_view("0123456789.-+eE")) t[static_cast<unsigned char>(c)] = true;
  return t;
}();

inline bool PlainNumberChar(char c) { return kPlainNumberChars[static_cast<unsigned char>(c)]; }

// One field of plain number characters as the field scanner's classifier
// reads it: a number that from_chars reads whole and in range (so exactly as
// the scanner's parse would), without a leading plus, a digit or point first
// after the sign.
bool ParsePlainField(const char* begin, const char* end, double* value) {
  const char* read_to = nullptr;
  return ParseDecimalField(begin, end, &read_to, value, kMaxPlainField) && read_to == end;
}

// The value of the field of plain number characters at p, as ParsePlainField
// reads it, in one walk; *end past its last character.
inline __attribute__((always_inline)) bool RunFieldValue(const char* p, const char* stop, const char** end, double* value) {
  return ParseDecimalField(p, stop, end, value, kMaxPlainField);
}

IOUnit* ReadUnit() {
  IOUnit* u = DataReader().unit;
  return u ? ResolvedIOUnit(u) : nullptr;
}

// What tells a file from itself changed: a write or truncation moves its
// modification and change times. A file renamed over or removed keeps its
// bytes: only its link count and change time move.
std::array<int64_t, 8> Stamp(const struct stat& st) {
  return {static_cast<int64_t>(st.st_dev),        static_cast<int64_t>(st.st_ino),
          static_cast<int64_t>(st.st_size),       static_cast<int64_t>(st.st_mtim.tv_sec),
          static_cast<int64_t>(st.st_mtim.tv_nsec), static_cast<int64_t>(st.st_nlink),
          static_cast<int64_t>(st.st_ctim.tv_sec), static_cast<int64_t>(st.st_ctim.tv_nsec)};
}

bool SameBytes(const std::array<int64_t, 8>& a, const std::array<int64_t, 8>& b) {
  for (size_t k = 0; k < 5; ++k)
    if (a[k] != b[k]) return false;
  return a[5] != b[5] || (a[6] == b[6] && a[7] == b[7]);
}

// The mapped files being read (one a read: reads may nest, or run on
// several threads). A file that another program truncates loses its pages
// past the new end, and reading one would end the process with a bus error,
// on whichever thread met it: the handler, installed while any file is
// watched, puts zeros in their place and notes the loss (the reader then
// stops with error 1893). Any other bus error goes where it went. The
// handler touches only lock-free atomics and calls mmap and sigaction.
struct Watch {
  std::atomic<char*> base{nullptr};
  std::atomic<size_t> size{0};
  std::atomic<bool> lost{false};
};
static_assert(std::atomic<char*>::is_always_lock_free && std::atomic<size_t>::is_always_lock_free &&
              std::atomic<bool>::is_always_lock_free);
constexpr int kWatches = 8;
Watch g_watches[kWatches];
std::atomic<size_t> g_page_size{4096};
std::mutex g_watch_mutex;  // taking and freeing watches, and the handler's installation
int g_watching = 0;
struct sigaction g_previous_bus;

void OnBusError(int number, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  if (info && info->si_code == BUS_ADRERR) {
    char* const at = static_cast<char*>(info->si_addr);
    for (Watch& w : g_watches) {
      char* const base = w.base.load();
      const size_t size = w.size.load();
      if (!base || at < base || at >= base + size) continue;
      const size_t page_size = g_page_size.load();
      const size_t page = static_cast<size_t>(at - base) / page_size * page_size;
      if (mmap(base + page, size - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
        w.lost.store(true);
        errno = saved_errno;
        return;
      }
    }
  }
  errno = saved_errno;
  if (g_previous_bus.sa_flags & SA_SIGINFO) {
    g_previous_bus.sa_sigaction(number, info, context);
  } else if (g_previous_bus.sa_handler != SIG_DFL && g_previous_bus.sa_handler != SIG_IGN) {
    g_previous_bus.sa_handler(number);
  } else {
    // A fault comes again on return and ends the process as it would have;
    // a bus error sent by another process is sent on (it waits until the
    // handler returns).
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGBUS, &fallback, nullptr);
    if (!info || info->si_code <= 0) raise(number);
  }
}

// The slot watching the mapping, or -1 when every slot is taken.
int WatchMapping(char* base, size_t size) {
  std::lock_guard hold(g_watch_mutex);
  int slot = 0;
  while (slot < kWatches && g_watches[slot].base.load()) ++slot;
  if (slot == kWatches) return -1;
  if (g_watching++ == 0) {
    g_page_size.store(static_cast<size_t>(sysconf(_SC_PAGESIZE)));
    // The handler in place is kept before ours replaces it, so that a bus
    // error meanwhile finds it.
    sigaction(SIGBUS, nullptr, &g_previous_bus);
    struct sigaction handler {};
    handler.sa_sigaction = OnBusError;
    handler.sa_flags = SA_SIGINFO;
    sigemptyset(&handler.sa_mask);
    sigaction(SIGBUS, &handler, nullptr);
  }
  Watch& w = g_watches[slot];
  w.lost.store(false);
  w.size.store(size);
  w.base.store(base);
  return slot;
}

bool WatchLostPages(int slot) { return slot >= 0 && g_watches[slot].lost.load(); }

// Before the mapping goes; the handler that was there before the first
// watch is put back after the last.
void StopWatching(int slot) {
  if (slot < 0) return;
  std::lock_guard hold(g_watch_mutex);
  Watch& w = g_watches[slot];
  w.base.store(nullptr);
  w.size.store(0);
  if (--g_watching == 0) sigaction(SIGBUS, &g_previous_bus, nullptr);
}

}  // namespace

void SetTableReadHook(std::function<void(int moment)> hook) { g_read_hook = std::move(hook); }

TextBuffer::TextBuffer(size_t n) {
  // Pages made in one step, not met one at a time by the copy.
  void* p = n ? mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0)
              : MAP_FAILED;
  if (p != MAP_FAILED) {
    data_ = static_cast<char*>(p);
    size_ = n;
  }
}

TextBuffer::TextBuffer(int fd, size_t n) {
  void* p = n ? mmap(nullptr, n, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  if (p != MAP_FAILED) {
    madvise(p, n, MADV_SEQUENTIAL);
    data_ = static_cast<char*>(p);
    size_ = n;
    mapped_ = true;
  }
}

TextBuffer::~TextBuffer() { reset(); }

void TextBuffer::reset() {
  if (data_) munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

TextBuffer& TextBuffer::operator=(TextBuffer&& other) noexcept {
  if (this != &other) {
    reset();
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(mapped_, other.mapped_);
  }
  return *this;
}

TextTableLines* ActiveTableLines() { return g_active; }

void EnableTableLines(bool on) { g_enabled = on; }

TableLinesScope::TableLinesScope(bool in_memory) : saved_(g_active) {
  g_active = &lines_;
  attached_ = in_memory ? lines_.Attach() : lines_.WatchStream();
}

TableLinesScope::~TableLinesScope() {
  lines_.Detach();
  g_active = saved_;
}

TextTableLines::Attached TextTableLines::Attach() {
  if (!g_enabled) return Attached::kNo;
  IOUnit* u = ReadUnit();
  if (!u || !u->stream || u->reader != FileCharReader || u->data != u->stream || (u->mode & kUnitWrite))
    return Attached::kNo;
  if (CurrentInputUnit() == nullptr || ResolvedIOUnit(CurrentInputUnit()) != u) return Attached::kNo;
  std::FILE* f = u->stream;
  const int fd = fileno(f);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxMemoryBytes) return Attached::kNo;
  const long here = std::ftell(f);
  if (here < 0) return Attached::kNo;
  // The file's pages as they are in the system's cache (no copy); else a
  // copy, read past the stream's buffer. An empty file is an empty copy: it
  // is not read while another program may be filling it.
  const auto bytes = static_cast<size_t>(st.st_size);
  TextBuffer data(fd, bytes);
  int watch = -1;
  if (data.mapped() && (watch = WatchMapping(data.get(), data.size())) < 0) data.reset();
  if (bytes > 0 && !data.get()) {
    data = TextBuffer(bytes);
    if (!data.get()) return Attached::kNo;
    for (size_t got = 0; got < bytes;) {
      const ssize_t n = pread(fd, data.get() + got, bytes - got, static_cast<off_t>(got));
      if (n <= 0) return Attached::kChanged;  // shorter than it was a moment ago
      got += static_cast<size_t>(n);
    }
  }
  static char nothing = 0;
  std::FILE* memory = fmemopen(data.get() ? data.get() : &nothing, bytes, "r");
  if (!memory || std::fseek(memory, std::min<long>(here, static_cast<long>(bytes)), SEEK_SET) != 0) {
    if (memory) std::fclose(memory);
    StopWatching(watch);
    return Attached::kNo;
  }
  size_ = static_cast<int64_t>(bytes);
  data_ = std::move(data);
  watch_ = watch;
  file_ = f;
  unit_ = u;
  memory_ = memory;
  stamp_ = Stamp(st);
  u->stream = memory;
  u->data = memory;
  DataReader().stream = memory;
  Moment(0);
  return Attached::kYes;
}

TextTableLines::Attached TextTableLines::WatchStream() {
  if (!g_enabled) return Attached::kNo;
  IOUnit* u = ReadUnit();
  if (!u || !u->stream || u->reader != FileCharReader || u->data != u->stream || (u->mode & kUnitWrite))
    return Attached::kNo;
  std::FILE* f = u->stream;
  struct stat st;
  if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) return Attached::kNo;
  const long here = std::ftell(f);
  // Bytes the stream holds from before are let go: every byte of the read
  // is read after the stamp.
  if (here < 0 || std::fseek(f, here, SEEK_SET) != 0) return Attached::kNo;
  stamp_ = Stamp(st);
  file_ = f;
  unit_ = u;
  Moment(0);
  return Attached::kYes;
}

bool TextTableLines::ChangeSeen() const { return memory_ && (change_seen_ || WatchLostPages(watch_)); }

TextTableLines::~TextTableLines() { StopWatching(watch_); }

bool TextTableLines::Changed() const {
  if (!file_) return false;
  struct stat st;
  return ChangeSeen() || fstat(fileno(file_), &st) != 0 || !SameBytes(Stamp(st), stamp_);
}

void TextTableLines::Detach() {
  if (!memory_) {
    file_ = nullptr;  // watched alone: the stream is the unit's own
    unit_ = nullptr;
    return;
  }
  Sync();
  const long here = std::ftell(memory_);
  if (unit_ && unit_->stream == memory_) {
    unit_->stream = file_;
    unit_->data = file_;
  }
  if (DataReader().stream == memory_) DataReader().stream = file_;
  std::fclose(memory_);
  memory_ = nullptr;
  StopWatching(watch_);
  watch_ = -1;
  std::clearerr(file_);
  std::fseek(file_, here < 0 ? 0 : here, SEEK_SET);
  file_ = nullptr;
  unit_ = nullptr;
  parts_.clear();
  prepared_ = ahead_ = taken_ = change_seen_ = false;
  data_.reset();
  size_ = 0;
}

namespace {
// Past the digits and points from *at on: the points among them (2 for two
// or more).
int DigitsAndPoints(const char** at, const char* stop) {
  const char* q = *at;
  int points = 0;
#if defined(__SSE2__)
  while (stop - q >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    const __m128i digit = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(static_cast<char>(0x80 - '0'))),
                                         _mm_set1_epi8(static_cast<char>(0x80 + 10)));
    const auto point = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
    const unsigned other = ~(static_cast<unsigned>(_mm_movemask_epi8(digit)) | point) & 0xFFFFu;
    const unsigned p = point & (other ? (other & (0u - other)) - 1 : 0xFFFFu);
    points += (p != 0) + ((p & (p - 1)) != 0);
    if (points > 1) points = 2;
    if (other) {
      *at = q + __builtin_ctz(other);
      return points;
    }
    q += 16;
  }
#endif
  for (; q < stop && ((*q >= '0' && *q <= '9') || *q == '.'); ++q) points += *q == '.';
  *at = q;
  return points > 1 ? 2 : points;
}

// The fields of plain number characters between single commas from q on, up
// to the first other character (*q then there, or at stop): false when a
// field is empty (a comma first, last or after another). *commas counts the
// commas. Sixteen bytes are sorted at a time where they can be.
inline __attribute__((always_inline)) bool PlainTail(const char** at, const char* stop, int64_t* commas) {
  const char* q = *at;
  bool after_comma = true;  // a field begins at q
  int64_t n = 0;
#if defined(__SSE2__)
  const __m128i zero_bias = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
  const __m128i digit_limit = _mm_set1_epi8(static_cast<char>(0x80 + 10));
  while (stop - q >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    // Digits as signed bytes from -128 up: below -118.
    const __m128i digit = _mm_cmplt_epi8(_mm_add_epi8(v, zero_bias), digit_limit);
    const __m128i e = _mm_cmpeq_epi8(_mm_or_si128(v, _mm_set1_epi8(0x20)), _mm_set1_epi8('e'));
    const __m128i signs = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('-')), _mm_cmpeq_epi8(v, _mm_set1_epi8('+')));
    const __m128i plain = _mm_or_si128(_mm_or_si128(digit, e), _mm_or_si128(signs, _mm_cmpeq_epi8(v, _mm_set1_epi8('.'))));
    const auto comma = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(','))));
    const unsigned other = ~(static_cast<unsigned>(_mm_movemask_epi8(plain)) | comma) & 0xFFFFu;
    const unsigned span = other ? (other & (0u - other)) - 1 : 0xFFFFu;
    const unsigned c = comma & span;
    // Bit k: a field begins at byte k (the byte before it a comma).
    const unsigned begins = (c << 1) | (after_comma ? 1u : 0u);
    if (c & begins) return false;
    for (unsigned m = c; m; m &= m - 1) ++n;
    if (other) {
      const int k = __builtin_ctz(other);
      if ((begins >> k) & 1u) return false;
      *at = q + k;
      *commas = n;
      return true;
    }
    after_comma = (comma >> 15) & 1u;
    q += 16;
  }
#endif
  for (; q < stop; ++q) {
    if (*q == ',') {
      if (after_comma) return false;
      after_comma = true;
      ++n;
    } else if (PlainNumberChar(*q)) {
      after_comma = false;
    } else {
      break;
    }
  }
  if (after_comma) return false;
  *at = q;
  *commas = n;
  return true;
}

bool HeadCharIsPlain(char c) {
  return c != ' ' && c != '\t' && c != '\'' && c != '"' && c != '^' && c != '\0' && c != '\r';
}

// A head the scanner reads as one field, as it stands: no blank, tab, quote,
// NUL or carriage return; or a quoted label (row names as R writes them) with
// its closing quote last and none inside, no NUL and no carriage return.
bool HeadIsOneField(const char* p, const char* q) {
  const size_t n = static_cast<size_t>(q - p);
  if (n == 0 || n > kMaxPlainField) return false;
  const char quote = *p;
  if (quote == '\'' || quote == '"' || quote == '^') {
    if (n < 2 || q[-1] != quote) return false;
    for (const char* c = p + 1; c < q - 1; ++c)
      if (*c == quote || *c == '\0' || *c == '\r') return false;
    return true;
  }
  for (const char* c = p; c < q; ++c)
    if (!HeadCharIsPlain(*c)) return false;
  return true;
}
}  // namespace

// Most lines of a table: a head of digits (a leading minus, at most one
// point) and a tail of plain number characters between single commas. They
// sort as ScanLine's general walk below sorts them (line.end made relative
// to p); anything else is left to that walk.
bool TextTableLines::ScanSimpleLine(const char* p, const char* stop, LineScan* line) {
  const char* q = p;
  if (q < stop && *q == '-') ++q;
  const char* const digits = q;
  const int points = DigitsAndPoints(&q, stop);
  if (q - digits <= points || points > 1 || static_cast<size_t>(q - p) > kMaxPlainField) return false;
  int32_t tail = 0;
  const char* tail_at = q;
  if (q < stop && *q == ',') {
    tail_at = ++q;
    int64_t commas = 0;
    if (!PlainTail(&q, stop, &commas) || commas > INT32_MAX - 2) return false;
    tail = static_cast<int32_t>(commas + 1);
    if (q < stop && *q == '\r' && q + 1 < stop && q[1] == '\n') ++q;
    else if (q < stop && *q != '\n') return false;
  } else if (q < stop && *q != '\n') {
    return false;
  }
  if (tail_at - p > INT32_MAX) return false;
  line->tail_at = static_cast<int32_t>(tail_at - p);
  line->tail = tail;
  line->fields = line->count = line->values = 1 + tail;
  line->end = q < stop ? q + 1 - p : stop - p;
  return true;
}

// Sorts one line. A line is split at its first comma into its head (the
// first field: a date, a label or a number) and its tail. A tail of plain
// number characters between single commas holds values; a head that is a
// plain number too makes the line plain. The field count is known where it
// is what the scanner counts: a tail as above after a head of one field (no
// blank, tab, quote, NUL or carriage return in it). The values are parsed
// later, a wave of parts at a time, so that they are used while still in the
// cache.
TextTableLines::LineScan TextTableLines::ScanLine(const char* base, int64_t at, int64_t stop_at) {
  LineScan line;
  const char* const p = base + at;
  const char* const stop = base + stop_at;
  if (ScanSimpleLine(p, stop, &line)) {
    line.end = line.end + at;
    return line;
  }
  const char* q = p;
  // Digits with at most one point and a leading minus always read whole:
  // only other heads of number characters (exponents, signs) are parsed.
  bool head_number = true, simple_number = true;
  int points = 0;
  while (q < stop && *q != ',' && *q != '\n') {
    const char c = *q;
    if (!(c >= '0' && c <= '9')) {
      points += c == '.';
      simple_number = simple_number && (c == '.' || (c == '-' && q == p));
      head_number = head_number && PlainNumberChar(c);
    }
    ++q;
  }
  const size_t head_length = static_cast<size_t>(q - p);
  const bool has_digit = head_length > static_cast<size_t>(points) + (head_length > 0 && *p == '-' ? 1 : 0);
  double v;
  if (simple_number && points <= 1 && has_digit && head_length <= kMaxPlainField)
    head_number = true;
  else
    head_number = head_number && ParsePlainField(p, q, &v);
  const bool head_simple = head_number || HeadIsOneField(p, q);
  // The tail: fields of plain number characters between single commas.
  int32_t tail = 0;
  bool tail_plain = true;
  const char* tail_at = q;
  if (q < stop && *q == ',') {
    tail_at = ++q;
    int64_t commas = 0;
    if (PlainTail(&q, stop, &commas) && commas <= INT32_MAX - 2) {
      tail = static_cast<int32_t>(commas + 1);
      // The scanner drops every carriage return; one before the line end
      // is common (files written on Windows), any other is left to it.
      if (q < stop && *q == '\r' && q + 1 < stop && q[1] == '\n')
        ++q;
      else if (q < stop && *q != '\n')
        tail_plain = false;
    } else {
      tail_plain = false;
    }
  }
  if (tail_plain && tail_at - p <= INT32_MAX) {
    line.tail_at = static_cast<int32_t>(tail_at - p);
    line.tail = tail;
    if (head_number) {
      line.fields = line.count = 1 + tail;
      line.values = 1 + tail;
    } else {
      line.count = head_simple ? 1 + tail : -1;
      line.values = tail;
    }
  }
  if (q < stop && *q != '\n') {
    q = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(stop - q)));
    if (!q) q = stop;
  }
  line.end = q < stop ? q + 1 - base : stop_at;
  return line;
}

void TextTableLines::ScanPart(Part* part) const {
  const char* const base = data_.get();
  part->all_known = part->all_plain = part->uniform = true;
  auto same_shape = [](const LineScan& a, const LineScan& b) {
    return a.fields == b.fields && a.count == b.count && a.tail == b.tail && a.values == b.values;
  };
  for (int64_t at = part->begin; at < part->end;) {
    const LineScan line = ScanLine(base, at, part->end);
    if (part->lines == 0) part->shape = line;
    part->uniform = part->uniform && same_shape(line, part->shape);
    ++part->lines;
    part->value_count += line.values;
    part->all_known = part->all_known && line.count >= 0;
    part->all_plain = part->all_plain && line.fields >= 0;
    part->widest = std::max(part->widest, line.count);
    at = line.end;
    if (line.fields == 1 && line.tail == 0) {
      // Lines of one simple number follow one another in a long column:
      // they sort as this one does, counted here without their shapes.
      const int64_t n = CountSimpleNumberLines(base, &at, part->end);
      part->lines += n;
      part->value_count += n;
    }
  }
  ReleasePages(part->begin, part->end);
}

// Lines of one simple number (ScanSimpleLine's head, no tail) from *at: how
// many follow one another; *at past them.
int64_t TextTableLines::CountSimpleNumberLines(const char* base, int64_t* at, int64_t stop_at) {
  const char* const stop = base + stop_at;
  const char* p = base + *at;
  int64_t n = 0;
  while (p < stop) {
    const char* q = p + (*p == '-' ? 1 : 0);
    const char* const digits = q;
    int points = 0;
    while (q < stop && (static_cast<unsigned>(*q - '0') < 10 || *q == '.')) points += *q++ == '.';
    if (q - digits <= points || points > 1 || static_cast<size_t>(q - p) > kMaxPlainField || (q < stop && *q != '\n'))
      break;
    ++n;
    p = q < stop ? q + 1 : stop;
  }
  *at = p - base;
  return n;
}

// A line of a uniform part differs from the others only in its end and in
// where its tail begins (past its first comma, else at its end), and both
// are found by memchr: the cursor's walk costs little more than the bytes'
// reading.
TextTableLines::LineScan TextTableLines::LineAt(const Part& part, int64_t at) const {
  const char* const base = data_.get();
  if (!part.uniform) return ScanLine(base, at, part.end);
  LineScan line = part.shape;
  const char* const p = base + at;
  const auto rest = static_cast<size_t>(part.end - at);
  const char* nl = static_cast<const char*>(std::memchr(p, '\n', rest));
  const char* const stop = nl ? nl : p + rest;
  // Only a line that another program wrote since the sorting can be this
  // long in a part whose lines sorted alike.
  if (stop - p > INT32_MAX) return ScanLine(base, at, part.end);
  line.end = nl ? nl + 1 - base : part.end;
  if (line.tail >= 0) {
    const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<size_t>(stop - p)));
    line.tail_at = static_cast<int32_t>(comma ? comma + 1 - p : stop - p);
  } else {
    line.tail_at = 0;
  }
  return line;
}

void TextTableLines::ReleasePages(int64_t begin, int64_t end) const {
  if (!data_.mapped()) return;
  const auto page = static_cast<int64_t>(g_page_size.load());
  const int64_t first = (begin + page - 1) / page * page, last = end / page * page;
  if (last > first) madvise(data_.get() + first, static_cast<size_t>(last - first), MADV_DONTNEED);
}

// A field that is no plain number after all (1e, 1-2, a number out of range)
// leaves its line to the scanner: it counts the line's fields as they were
// counted here. The bytes are read again here, and another program may
// have written others since they were counted: the counts bound what is
// written, and lines or values other than counted mark the part changed.
void TextTableLines::ParsePart(Part* part) const {
  part->bad.clear();
  part->values.resize(static_cast<size_t>(part->value_count));
  const char* const base = data_.get();
  const char* const stop = base + part->end;
  double* out = part->values.data();
  const double* const out_end = out + part->value_count;
  int64_t index = 0, at = part->begin;
  bool same = true;
  for (; at < part->end; ++index) {
    const LineScan line = LineAt(*part, at);
    if (index == part->lines || line.values > out_end - out) {
      same = false;
      break;
    }
    const char* f = base + at + (line.fields >= 0 ? 0 : line.tail_at);
    for (int32_t k = 0; k < line.values; ++k) {
      const char* q;
      if (!RunFieldValue(f, stop, &q, out + k)) {
        part->bad.push_back(index);
        break;
      }
      f = q + 1;
    }
    out += line.values;
    at = line.end;
  }
  part->changed = !same || index != part->lines || out != out_end;
  part->parsed = true;
}

bool TextTableLines::ParseAhead() {
  try {
    // Values of parts passed are let go; their room serves the next ones.
    std::vector<std::vector<double>> spare;
    for (size_t k = 0; k < part_ && k < parts_.size(); ++k) {
      Part& p = parts_[k];
      if (p.values.capacity() > 0) spare.push_back(std::move(p.values));
      p.values = {};
      p.bad = {};
      if (p.parsed) ReleasePages(p.begin, p.end);
      p.parsed = false;
    }
    // Two parts a thread, less when they hold many values (short lines).
    const size_t wave = static_cast<size_t>(std::max(1, WorkerThreads())) * 2;
    int64_t wave_values = 0;
    std::vector<Part*> todo;
    for (size_t k = part_; k < parts_.size() && todo.size() < wave && wave_values < kWaveValues; ++k) {
      if (parts_[k].parsed) continue;
      wave_values += parts_[k].value_count;
      if (!spare.empty()) {
        parts_[k].values = std::move(spare.back());
        spare.pop_back();
      }
      todo.push_back(&parts_[k]);
    }
    Moment(2);
    RunParts(static_cast<int>(todo.size()), [&](int k) { ParsePart(todo[static_cast<size_t>(k)]); });
    for (const Part* p : todo) change_seen_ = change_seen_ || p->changed;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool TextTableLines::LineValuesHeld() {
  if (!parts_[part_].parsed && !ParseAhead()) {
    GiveUp();
    return false;
  }
  // The cursor finds its lines in bytes read again too: its count of the
  // values before its line bounds nothing unless it agrees with the part's.
  const Part& p = parts_[part_];
  const auto held = static_cast<int64_t>(p.values.size());
  if (p.changed || value_at_ < 0 || line_.values < 0 || value_at_ + line_.values > held) change_seen_ = true;
  if (change_seen_) {
    GiveUp();
    return false;
  }
  return true;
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
  try {
    std::vector<int64_t> ends{begin};
    // The table's first line (its names, most often) is a part of its own,
    // so that the lines after it can sort alike.
    if (const void* nl = begin < size_ ? std::memchr(data_.get() + begin, '\n', static_cast<size_t>(size_ - begin)) : nullptr) {
      const int64_t at = static_cast<const char*>(nl) - data_.get() + 1;
      if (at < size_) ends.push_back(at);
    }
    for (int64_t i = 1; i < n; ++i) {
      int64_t at = begin + total * i / n;
      if (at <= ends.back()) continue;
      const void* nl = std::memchr(data_.get() + at - 1, '\n', static_cast<size_t>(size_ - at + 1));
      if (!nl) break;
      at = static_cast<const char*>(nl) - data_.get() + 1;
      if (at > ends.back() && at < size_) ends.push_back(at);
    }
    ends.push_back(size_);
    parts_.resize(ends.size() - 1);
    for (size_t k = 0; k < parts_.size(); ++k) {
      parts_[k].begin = ends[k];
      parts_[k].end = ends[k + 1];
    }
    RunParts(static_cast<int>(parts_.size()), [&](int k) { ScanPart(&parts_[static_cast<size_t>(k)]); });
  } catch (const std::bad_alloc&) {
    parts_.clear();
    return;
  }
  int64_t before = 0;
  for (Part& p : parts_) {
    p.before = before;
    before += p.lines;
  }
  prepared_ = true;
  part_ = 0;
  index_ = ordinal_ = value_at_ = 0;
  while (part_ < parts_.size() && parts_[part_].lines == 0) ++part_;
  EnterLine();
  Moment(1);
}

void TextTableLines::GiveUp() {
  Sync();
  prepared_ = ahead_ = taken_ = false;
  parts_.clear();
  part_ = 0;
}

void TextTableLines::EnterLine() {
  if (part_ >= parts_.size()) return;
  if (index_ == 0) at_ = parts_[part_].begin;
  line_ = LineAt(parts_[part_], at_);
}

void TextTableLines::Step() {
  const Part& p = parts_[part_];
  const bool last = index_ + 1 >= p.lines;
  // The part's last counted line ends where the part does, and no other
  // one: else the bytes walked are not those counted.
  if (last != (line_.end >= p.end)) change_seen_ = true;
  if (last) {
    NextPart();
    return;
  }
  ++index_;
  ++ordinal_;
  value_at_ += line_.values;
  at_ = line_.end;
  EnterLine();
}

void TextTableLines::NextPart() {
  ordinal_ = parts_[part_].before + parts_[part_].lines;
  index_ = 0;
  value_at_ = 0;
  do ++part_;
  while (part_ < parts_.size() && parts_[part_].lines == 0);
  EnterLine();
}

void TextTableLines::Advance() {
  Step();
  DataReader().line = static_cast<int32_t>(first_line_ + ordinal_);
}

bool TextTableLines::LineBad() const {
  const Part& p = parts_[part_];
  return p.parsed && !p.bad.empty() && std::binary_search(p.bad.begin(), p.bad.end(), index_);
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
  const bool here = part_ < parts_.size() && at_ == offset;
  if (!here && part_ < parts_.size() && line_.end == offset && offset < size_) {
    // The scanner read the line: the next one.
    Step();
  } else if (!here) {
    const auto pit = std::upper_bound(parts_.begin(), parts_.end(), offset, [](int64_t o, const Part& p) {
      return p.lines == 0 || o < p.begin;
    });
    if (pit == parts_.begin()) return false;
    const size_t p = static_cast<size_t>(pit - parts_.begin()) - 1;
    const Part& part = parts_[p];
    if (offset >= part.end) return false;
    // From the cursor when it stands before the place in the same part,
    // else from the part's start: lines are found by walking them.
    const bool from_cursor = p == part_ && at_ <= offset;
    int64_t index = from_cursor ? index_ : 0;
    int64_t at = from_cursor ? at_ : part.begin;
    int64_t values = from_cursor ? value_at_ : 0;
    LineScan line = from_cursor ? line_ : LineAt(part, at);
    while (at < offset && index < part.lines) {
      values += line.values;
      at = line.end;
      ++index;
      if (at >= part.end) break;
      line = LineAt(part, at);
    }
    if (at != offset || index >= part.lines) {
      // The part's counted lines tile its bytes, and the scanner's line
      // starts are theirs: one that is none of them, or past them, was read
      // from other bytes than were counted (and walking the part again for
      // each such line would take the square of its lines).
      change_seen_ = true;
      GiveUp();
      return false;
    }
    part_ = p;
    index_ = index;
    at_ = at;
    value_at_ = values;
    line_ = line;
    ordinal_ = part.before + index;
  }
  if (part_ >= parts_.size()) return false;
  // The scanner counts the same line ends from the same place: a line whose
  // number is not the cursor's was read from other bytes than were counted.
  if (first_line_ + ordinal_ != line_number) {
    change_seen_ = true;
    GiveUp();
    return false;
  }
  return true;
}

bool TextTableLines::Locate() {
  if (!prepared_) return false;
  if (change_seen_) {
    GiveUp();
    return false;
  }
  if (!ahead_) {
    // The scanner's place must be a line start.
    IOUnit* u = ScannerUnit();
    if (!u || !u->at_line_start || u->read_offset != u->line_offset || !FindLine(u->line_offset, u->line))
      return false;
  }
  return part_ < parts_.size();
}

bool TextTableLines::LocateTail() {
  if (!prepared_ || ahead_) return false;
  if (change_seen_) {
    GiveUp();
    return false;
  }
  // The scanner read the head and its comma, and stands at the tail.
  IOUnit* u = ScannerUnit();
  if (!u || u->at_line_start || !FindLine(u->line_offset, u->line)) return false;
  return Tail() >= 0 && u->read_offset == at_ + line_.tail_at;
}

int32_t TextTableLines::LineFields() {
  if (taken_ || !Locate()) return -1;
  return line_.count;
}

bool TextTableLines::PlainLine() { return !taken_ && Locate() && Fields() >= 0; }

void TextTableLines::Pass() {
  ahead_ = true;
  taken_ = false;
  Advance();
}

void TextTableLines::PassTableLine(bool scanner_next) {
  Pass();
  // A line whose fields are known (plain, or a label before plain numbers) is
  // read from memory next, or the stream made good first.
  if (!scanner_next && LineFields() >= 0) return;
  // A line with a field is no empty line: looking for them changes nothing.
  // In a table of one field an empty line is a row, read next.
  const bool empty = LineFields() < 0;
  Sync();
  if (empty && !DataReader().empty_lines_are_rows) SkipEmptyLines(2);
}

int64_t TextTableLines::PassCountedLines(int64_t max, int32_t* widest, int32_t* first) {
  *widest = 0;
  *first = -1;
  if (taken_ || !Locate()) return 0;
  int64_t n = 0;
  while (n < max && part_ < parts_.size() && line_.count >= 0) {
    if (n == 0) *first = line_.count;
    const Part& p = parts_[part_];
    if (index_ == 0 && p.all_known && p.lines <= max - n) {
      *widest = std::max(*widest, p.widest);
      n += p.lines;
      NextPart();
      continue;
    }
    *widest = std::max(*widest, line_.count);
    ++n;
    Step();
  }
  if (n > 0) {
    ahead_ = true;
    DataReader().line = static_cast<int32_t>(first_line_ + ordinal_);
  }
  return n;
}

int64_t TextTableLines::PassPlainLines(int64_t max) {
  if (taken_ || !Locate()) return 0;
  int64_t n = 0;
  while (n < max && part_ < parts_.size() && Fields() >= 0) {
    const Part& p = parts_[part_];
    // Parsing may have found lines that are no plain numbers after all.
    if (index_ == 0 && p.all_plain && p.bad.empty() && p.lines <= max - n) {
      n += p.lines;
      NextPart();
      continue;
    }
    ++n;
    Step();
  }
  if (n == 0) return 0;
  ahead_ = true;
  DataReader().line = static_cast<int32_t>(first_line_ + ordinal_);
  // Plain lines follow one another without empty lines between them: only
  // the last one passed may have empty lines after it.
  if (LineFields() >= 0) return n;
  Sync();
  if (!DataReader().empty_lines_are_rows) SkipEmptyLines(2);
  return n;
}

void TextTableLines::Sync() {
  if (!ahead_) return;
  if (taken_) {
    taken_ = false;
    Advance();
  }
  ahead_ = false;
  const int64_t offset = part_ < parts_.size() ? at_ : size_;
  SeekInputPosition(offset, static_cast<int32_t>(first_line_ + ordinal_));
}

bool TextTableLines::HeadToken() {
  if (taken_ || !Locate() || line_.count < 0) return false;
  const char* const p = data_.get() + at_;
  // The head ends at the comma before the tail, or at the line's end.
  SetFieldToken(p, static_cast<size_t>(std::max(0, line_.tail_at - (line_.tail > 0 ? 1 : 0))));
  DataReader().token_damaged = false;
  return true;
}

bool TextTableLines::TakeValues(int32_t count, ReadItem* items, bool after_head) {
  const bool found = !taken_ && (after_head ? LocateTail() : Locate());
  // A first column that is not read (row labels) under a head of one field:
  // the values of the tail go to the items after it.
  const bool label = found && !after_head && Fields() < 0 && count > 0 && items[0].skip && line_.count >= 0;
  auto enough = [&] { return found && (label ? Tail() + 1 : after_head ? Tail() : Fields()) >= count; };
  if (enough() && !LineValuesHeld()) return false;
  if (!enough()) {
    Sync();
    return false;
  }
  // The line's values in its part: the head's first when it is a number.
  const double* values = parts_[part_].values.data() + value_at_;
  const double* tail = values + (line_.fields >= 0 ? 1 : 0);
  const double* na = DataReader().na_code;
  for (int32_t k = 0; k < count; ++k) {
    ReadItem& it = items[k];
    if (it.skip) {
      it.value = MissingValue;
    } else {
      // Under row labels item k takes tail value k - 1 (item 0 is skipped).
      const double x = label ? tail[k - 1] : after_head ? tail[k] : values[k];
      it.value = na && IsValidValue(x) && x == *na ? MissingValue : x;
    }
  }
  ahead_ = true;
  taken_ = true;
  taken_after_head_ = after_head;
  row_next_ = -1;
  return true;
}

bool TextTableLines::TakeRowValue(int32_t needed, ReadItem* item) {
  if (!taken_) {
    // The first value of the line: the scanner has read its name.
    if (!LocateTail() || Tail() < needed) return false;
    if (!LineValuesHeld()) return false;
    if (Tail() < needed) return false;  // a field that is no number after all
    ahead_ = true;
    taken_ = true;
    taken_after_head_ = true;
    row_next_ = 0;
  } else if (!taken_after_head_ || row_next_ < 0) {
    return false;
  }
  if (row_next_ >= line_.tail) return false;
  const int64_t first = value_at_ + (line_.fields >= 0 ? 1 : 0);
  const double x = parts_[part_].values[static_cast<size_t>(first + row_next_++)];
  const double* na = DataReader().na_code;
  item->value = item->skip || (na && IsValidValue(x) && x == *na) ? MissingValue : x;
  return true;
}

namespace {
// RunFieldValue as a call: for loops whose common case is read another way.
__attribute__((noinline, cold)) bool CalledFieldValue(const char* p, const char* stop, const char** end, double* value) {
  return RunFieldValue(p, stop, end, value);
}
// One column of a uniform part: the values of up to `lines` lines from
// offset *at into t (when not null), the MIS code missing; their number, or
// -1 when the bytes end before the lines counted. *at past the last line
// read, *last_at its start.
__attribute__((noinline)) int64_t OneColumnValues(const char* base, int64_t end, int64_t lines, const double* na,
                                                  double* t, int64_t* at_io, int64_t* last_at) {
  const char* const stop = base + end;
  int64_t at = *at_io, line_at = *last_at;
  int64_t r = 0;
  for (; r < lines; ++r) {
    if (at >= end) return -1;
    const char* const p = base + at;
    const char* q;
    double v;
    // Digits alone, at most 15, then the line's end: the integer they
    // write (as RunFieldValue makes it, without its general walk).
    const char* const digits = p + (*p == '-' ? 1 : 0);
    uint64_t u = 0;
    q = digits;
    while (q < stop && static_cast<unsigned>(*q - '0') < 10 && q - digits < 16) u = u * 10 + static_cast<unsigned>(*q++ - '0');
    if (q > digits && q - digits <= 15 && q < stop && *q == '\n') {
      v = *p == '-' ? -static_cast<double>(u) : static_cast<double>(u);
    } else {
      // (Their own variables: q and v stay in registers on the common path.)
      const char* read_to;
      double read;
      if (!CalledFieldValue(p, stop, &read_to, &read)) break;
      q = read_to;
      v = read;
    }
    if (t) t[r] = na && v == *na ? MissingValue : v;
    line_at = at;
    // Past the line whose field ends at q.
    const char* nl = q < stop && *q == '\n' ? q : static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(stop - q)));
    at = nl ? nl + 1 - base : end;
  }
  *at_io = at;
  *last_at = line_at;
  return r;
}
}  // namespace

bool TextTableLines::RunLine(const LineScan& line, const RunTargets& run) {
  return run.label ? line.fields < 0 && line.count >= 0 && line.tail >= 0 && line.tail + 1 >= run.count
                   : line.fields >= run.count;
}

// The bytes are read again here: the part's counts bound what is written,
// and a walk that disagrees with them marks the piece changed.
void TextTableLines::ParseRunPiece(RunPiece* piece, const RunTargets& run) const {
  const Part& part = parts_[piece->part];
  const char* const base = data_.get();
  const char* const stop = base + part.end;
  // In a part whose lines sort alike, one line's shape tells them all.
  const bool uniform = part.uniform && RunLine(part.shape, run);
  if (part.uniform && !uniform) return;  // no line of it is the run's
  const double* const na = run.na;
  auto stored = [na](double v) { return na && v == *na ? MissingValue : v; };
  // Past the line whose last field read ends at q.
  auto next_line = [&](const char* q) {
    const char* nl = q < stop && *q == '\n' ? q : static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(stop - q)));
    return nl ? nl + 1 - base : part.end;
  };
  int64_t at = piece->at, values_before = piece->values_before;
  int64_t r = 0;
  if (uniform && !run.label && run.count == 1) {
    // One column (the commonest long table): each line's first field alone.
    double* const t = run.targets[0] ? run.targets[0] + piece->to : nullptr;
    int64_t last_at = at;
    r = OneColumnValues(base, part.end, piece->lines, na, t, &at, &last_at);
    if (r < 0) {
      piece->changed = true;
      return;
    }
    if (r > 0) piece->last_at = last_at;
    piece->last_values_before = values_before + (r > 0 ? r - 1 : 0) * part.shape.values;
  } else {
    const int32_t first_field = run.label ? 1 : 0;
    for (; r < piece->lines; ++r) {
      if (at >= part.end) {
        piece->changed = true;
        return;
      }
      const LineScan line = uniform ? part.shape : ScanLine(base, at, part.end);
      if (!uniform && !RunLine(line, run)) break;
      const char* f = base + at;
      if (run.label) {
        // The tail begins past the head's comma.
        const char* nl = static_cast<const char*>(std::memchr(f, '\n', static_cast<size_t>(stop - f)));
        const char* comma = static_cast<const char*>(std::memchr(f, ',', static_cast<size_t>((nl ? nl : stop) - f)));
        if (!comma) break;
        f = comma + 1;
      }
      const char* q = f;
      bool plain = true;
      for (int32_t k = first_field; k < run.count && plain; ++k) {
        double v;
        plain = RunFieldValue(f, stop, &q, &v);
        if (double* const t = run.targets[k]; plain && t) t[piece->to + r] = stored(v);
        f = q + 1;
      }
      if (!plain) break;  // a field that is no number after all: the line is the scanner's
      piece->last_at = at;
      piece->last_values_before = values_before;
      values_before += line.values;
      at = next_line(q);
    }
  }
  piece->done = r;
  // A part taken whole ends where its last counted line does.
  if (piece->first + r == part.lines) {
    if (at != part.end) piece->changed = true;
    ReleasePages(part.begin, part.end);
  }
}

int64_t TextTableLines::TakeRun(int64_t max, int32_t count, const ReadItem* items, double* const* targets) {
  if (max <= 0 || count <= 0 || taken_ || !Locate()) return 0;
  RunTargets run{count, items[0].skip && Fields() < 0, targets, DataReader().na_code};
  if (LineBad() || !RunLine(line_, run)) return 0;
  int64_t total = 0;
  const RunPiece* last = nullptr;
  std::vector<RunPiece> pieces;
  try {
    // Waves of parts, each part's lines up to the first that is not the
    // run's. A run may stop a few lines on (a field the scanner reads, such
    // as NA, in every tenth line): the first wave is the cursor's part alone,
    // on this thread, and each wave after a whole one takes twice as many
    // parts, up to a few a thread, so that the threads are woken only for
    // long runs and the parts parsed past a run's end never outweigh those
    // it took.
    const size_t most = static_cast<size_t>(std::max(1, WorkerThreads())) * 4;
    size_t wave = 1;
    size_t p = part_;
    int64_t first = index_, at = at_, values_before = value_at_;
    bool more = true;
    while (more && total < max && p < parts_.size()) {
      if (!pieces.empty()) wave = std::min(most, wave * 2);
      pieces.clear();
      int64_t to = total;
      for (; p < parts_.size() && pieces.size() < wave && to < max; ++p) {
        const Part& part = parts_[p];
        // Lines that parsing found no plain numbers after all are the scanner's.
        if (part.lines == 0 || part.changed || (part.parsed && !part.bad.empty())) break;
        RunPiece piece;
        piece.part = p;
        piece.first = first;
        piece.at = at;
        piece.values_before = values_before;
        piece.lines = std::min(part.lines - first, max - to);
        piece.to = to;
        to += piece.lines;
        pieces.push_back(piece);
        first = 0;
        at = p + 1 < parts_.size() ? parts_[p + 1].begin : size_;
        values_before = 0;
      }
      if (pieces.empty()) break;
      Moment(2);
      RunParts(static_cast<int>(pieces.size()), [&](int k) { ParseRunPiece(&pieces[static_cast<size_t>(k)], run); });
      for (const RunPiece& piece : pieces) {
        if (piece.changed) {
          change_seen_ = true;
          GiveUp();
          return 0;
        }
        total += piece.done;
        if (piece.done > 0) last = &piece;
        if (piece.done < piece.lines) {
          more = false;
          break;
        }
      }
      if (last) {
        // The cursor on the run's last line.
        part_ = last->part;
        index_ = last->first + last->done - 1;
        at_ = last->last_at;
        value_at_ = last->last_values_before;
        ordinal_ = parts_[part_].before + index_;
        line_ = LineAt(parts_[part_], at_);
        last = nullptr;
      }
    }
  } catch (const std::bad_alloc&) {
    GiveUp();
    return 0;
  }
  if (total == 0) return 0;
  ahead_ = true;
  taken_ = false;
  PassTableLine();
  return total;
}

bool TextTableLines::HoldsSeparator(int64_t offset, bool tabs, bool* answer) const {
  if (!memory_ || !data_.get() || offset < 0 || offset > size_) return false;
  const char* const p = data_.get() + offset;
  const char* const stop = data_.get() + size_;
  const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(stop - p)));
  *answer = LineBytesHoldSeparator(p, nl ? nl : stop, tabs);
  return true;
}

bool TextTableLines::AnySeparatorFrom(int64_t offset) const {
  if (!memory_ || !data_.get() || offset < 0 || offset > size_) return true;
  const auto n = static_cast<size_t>(size_ - offset);
  return std::memchr(data_.get() + offset, ',', n) || std::memchr(data_.get() + offset, '\t', n);
}

bool TextTableLines::PassTakenLine() {
  if (!taken_) return false;
  PassTableLine(taken_after_head_);
  return true;
}
