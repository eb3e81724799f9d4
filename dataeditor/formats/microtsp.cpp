/*
 * Reads and writes folders of .DB text files, one time series to a file. On import, sorted files
 * pass one at a time through ParseMicroTspFile, and reader callbacks hand the values on out of one
 * shared state object. On export, callbacks gather series into a batch, which Settle formats on
 * workers, writes, syncs and puts in place in order. The last two sections join both directions to
 * lists in memory: one installs import hooks that collect series, the other export hooks that
 * supply them. Hooks and sources are process-wide state, so they have to be installed before the
 * run that uses them.
 */
#include "dataeditor/formats/microtsp.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>
#include <string_view>

#include "core/base/errors.h"
#include "core/base/workers.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/base/output.h"
#include "core/io/fieldtokens.h"
#include "dataio/native/fileops.h"

// ---- Folders ----------------------------------------------------------------

namespace {

// Compares just the last three bytes, in either case, so "gdp.db" and "GDP.DB" both pass.
bool IsSeriesFileName(const std::string& name) {
  if (name.size() < 3) return false;
  const std::string_view tail = std::string_view(name).substr(name.size() - 3);
  return tail[0] == '.' && (tail[1] == 'D' || tail[1] == 'd') && (tail[2] == 'B' || tail[2] == 'b');
}

}  // namespace

// An empty folder gives the bare name, which the system resolves against the current directory,
// the same place ListSeriesFiles then lists.
std::string MicroTspDiskFolder::PathOf(const std::string& name) const {
  if (folder_.empty()) return name;
  return (std::filesystem::path(folder_) / name).string();
}

// Sorting makes the result independent of the directory's own order. That matters to NextSeries,
// which keeps the first of two files that give the same series name.
std::vector<std::string> MicroTspDiskFolder::ListSeriesFiles() {
  std::vector<std::string> names;
  std::error_code ec;
  const std::filesystem::path dir = folder_.empty() ? std::filesystem::path(".") : std::filesystem::path(folder_);
  // The error code forms do not throw for a folder that cannot be opened or read further; the loop
  // just ends. An unreadable folder thus looks like an empty one.
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    std::string name = it->path().filename().string();
    if (IsSeriesFileName(name)) names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Sets the reason only on failure. After a read error the bytes hold what arrived before it, so
// the result must be checked before they are used.
bool MicroTspDiskFolder::ReadFile(const std::string& name, std::string* bytes, std::string* reason) {
  bytes->clear();
  std::FILE* f = std::fopen(PathOf(name).c_str(), "rb");
  if (!f) {
    *reason = std::strerror(errno);
    return false;
  }
  // Read in place at the size the file has (it may still grow or shrink):
  // no copies of a buffer that doubles.
  std::error_code size_ec;
  const uintmax_t size = std::filesystem::file_size(PathOf(name), size_ec);
  size_t have = 0;
  // The extra byte lets the first read come up short and end the loop without doubling: a file of
  // 1000 bytes gets a buffer of 1001, and 1000 < 1001 stops it. With no known size, or one above
  // 2^30 bytes, the buffer starts at 65536 and doubles.
  bytes->resize(size_ec || size > (uintmax_t{1} << 30) ? 65536 : static_cast<size_t>(size) + 1);
  for (;;) {
    have += std::fread(bytes->data() + have, 1, bytes->size() - have, f);
    if (have < bytes->size()) break;
    bytes->resize(bytes->size() * 2);
  }
  bytes->resize(have);
  // A short read means either the end of the file or an error, and the stream can tell which only
  // until it is closed.
  const bool ok = !std::ferror(f);
  if (!ok) *reason = std::strerror(errno);
  std::fclose(f);
  return ok;
}

// ---- One file ---------------------------------------------------------------

namespace {

// One less than the header's field, so that a comment of full length still leaves a zero byte at
// its end.
constexpr int kCommentText = kHeaderCommentLength - 1;

// Fields separated by blanks, tabs, commas and line ends, with their lines.
class FieldScanner {
 public:
  // The line number must be that of the character at the starting position. Fields are views into
  // the text, which therefore has to outlive them.
  FieldScanner(std::string_view text, size_t at, int32_t line) : text_(text), at_(at), line_(line) {}
  bool Next(std::string_view* field, int32_t* line) {
    while (at_ < text_.size() && IsSeparator(text_[at_])) {
      // A line end is a separator, so lines need counting only here and not inside a field.
      if (text_[at_] == '\n') ++line_;
      ++at_;
    }
    if (at_ >= text_.size()) return false;
    const size_t start = at_;
    while (at_ < text_.size() && !IsSeparator(text_[at_])) ++at_;
    *field = text_.substr(start, at_ - start);
    *line = last_ = line_;
    return true;
  }
  // The line of the last field read (where a missing field was due).
  int32_t line() const { return last_; }

 private:
  static bool IsSeparator(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '\f' || c == '\v';
  }
  std::string_view text_;
  size_t at_;
  int32_t line_;
  // Stays 0 until a field is read. It is kept apart from line_ because the search for a missing
  // field runs on over blank lines to the end of the text.
  int32_t last_ = 0;
};

// from_chars takes no leading plus, so one is removed first. The number must fill the field: "12a"
// and "12.5" fail, as do an empty field and a number beyond 64 bits.
bool WholeNumber(std::string_view field, int64_t* out) {
  if (!field.empty() && field[0] == '+') field.remove_prefix(1);
  const auto r = std::from_chars(field.data(), field.data() + field.size(), *out);
  return r.ec == std::errc() && r.ptr == field.data() + field.size();
}

bool RealNumber(std::string_view field, double* out) {
  if (!field.empty() && field[0] == '+') field.remove_prefix(1);
  // One plus has been removed by now, so a second one is refused here.
  if (field.empty() || field[0] == '+') return false;
  // Words such as "inf" and "nan" are no numbers of this format.
  const char c = field[0] == '-' && field.size() > 1 ? field[1] : field[0];
  if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.')) return false;
  const auto r = std::from_chars(field.data(), field.data() + field.size(), *out);
  // A field such as 1e999 comes here. ValueRead then turns the infinity into a missing value, so
  // the file is not refused for it.
  if (r.ec == std::errc::result_out_of_range) {
    // Past the doubles: as large as the missing code, so missing.
    *out = std::numeric_limits<double>::infinity();
    return r.ptr == field.data() + field.size();
  }
  return r.ec == std::errc() && r.ptr == field.data() + field.size();
}

// 1e+39 is what the writer puts for missing; anything as large reads as
// missing too, and so does the old code 1e-37.
double ValueRead(double v) {
  // The sign is ignored, so -1e39 is missing too. Fields must pass through here before they are
  // stored, since RealNumber itself returns the codes as plain numbers.
  if (!std::isfinite(v) || std::fabs(v) >= 1e39 || v == 1e-37) return MissingValue;
  return v;
}

// "year.period" with the period's digits as the writer puts them: one digit
// up to 9 periods a year, two above.
bool DottedDate(std::string_view field, int32_t per_year, int64_t* year, int64_t* period) {
  // Checks the form alone. The caller still has to test that the period lies in 1 to per_year and
  // the year in 1 to 9999.
  const size_t dot = field.find('.');
  if (dot == std::string_view::npos) return false;
  if (!WholeNumber(field.substr(0, dot), year)) return false;
  std::string_view digits = field.substr(dot + 1);
  if (digits.empty() || digits.size() > 2) return false;
  for (char c : digits)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  // A single digit counts as the tens, as if a trailing zero had been dropped. With 12 periods
  // "1990.01" gives 1, "1990.1" gives 10, and "1990.3" gives 30, which the caller refuses. With 4
  // periods "1990.3" gives 30 / 10 = 3.
  int64_t two = (digits[0] - '0') * 10 + (digits.size() > 1 ? digits[1] - '0' : 0);
  *period = per_year > 9 ? two : two / 10;
  // A one-digit period written with a second digit is no date of this head.
  if (per_year <= 9 && digits.size() > 1) return false;
  return true;
}

}  // namespace

// Takes what precedes the first dot, at most 8 characters, in capitals: "gdpdeflator.db" becomes
// "GDPDEFLA". Different files can therefore give the same name, which NextSeries checks for.
std::string MicroTspSeriesName(const std::string& file_name) {
  std::string name = file_name.substr(0, std::min(file_name.find('.'), size_t{8}));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

bool ParseMicroTspFile(std::string_view text, MicroTspSeries* out, int32_t* line, std::string* fault) {
  // The value block is kept for the next file: freeing and growing it again
  // for each file costs more than reading the values.
  out->comments.clear();
  out->calendar = CalendarScheme{};
  out->offset = 0;
  out->values.clear();
  *line = 0;
  // A UTF-8 byte order mark would otherwise hide a comment sign in the first column, or become
  // part of the frequency field.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // Comment lines first; the third and later are skipped.
  size_t at = 0;
  int32_t number = 1;
  // Comments are recognized only ahead of the first line that starts with another character.
  // Further down, such a line is read as fields and fails as a number.
  while (at < text.size() && (text[at] == 'C' || text[at] == 'c' || text[at] == '"')) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view comment = text.substr(at + 1, end - at - 1);
    if (!comment.empty() && comment.back() == '\r') comment.remove_suffix(1);
    if (out->comments.size() < 2) {
      // The cut keeps the text within the header's comment field, which ReadSeries relies on when
      // it copies without a check of its own.
      std::string c(comment.substr(0, kCommentText));
      // Later code measures comments with strnlen, so text after a zero byte would be lost there
      // anyway; cutting here keeps the stored length honest.
      c.erase(std::find(c.begin(), c.end(), '\0'), c.end());
      out->comments.push_back(std::move(c));
    }
    at = end < text.size() ? end + 1 : end;
    ++number;
  }
  FieldScanner fields(text, at, number);
  std::string_view field;
  auto fail = [&](int32_t where, std::string what) {
    *line = where;
    *fault = std::move(what);
    return false;
  };
  auto quoted = [](std::string_view f) {
    std::string q(1, '"');
    // The cut at 40 characters keeps a long run of bytes without separators from filling the
    // message.
    q.append(f.substr(0, 40));
    q += '"';
    return q;
  };
  int32_t where = 0;
  if (!fields.Next(&field, &where)) return fail(0, "the file holds no series");
  int64_t head = 0;
  if (!WholeNumber(field, &head)) return fail(where, "the frequency line " + quoted(field) + " is no whole number");
  // The head decides what follows: 1 a count, 0 a range of observation numbers, -1 a range of
  // years, and -2 to -99 a range of year.period dates with that many periods a year.
  if (head != 1 && head != 0 && (head > -1 || head < -99))
    return fail(where, "the frequency " + std::to_string(head) + " is none of 1, 0 or -1 to -99");

  int64_t count = 0;
  CalendarScheme& cal = out->calendar;
  // Heads 1 and 0 keep this undated calendar; the dated heads overwrite its fields below.
  cal = UndatedCalendar();
  std::string_view a, b;
  int32_t line_a = 0, line_b = 0;
  if (head == 1) {
    if (!fields.Next(&a, &line_a)) return fail(fields.line(), "the number of observations is missing");
    if (!WholeNumber(a, &count)) return fail(line_a, "the number of observations " + quoted(a) + " is no whole number");
    if (count < 1) return fail(line_a, "the number of observations " + std::to_string(count) + " is below 1");
  } else {
    // If either field is missing, the fault names the line of the last field that was read.
    if (!fields.Next(&a, &line_a) || !fields.Next(&b, &line_b)) return fail(fields.line(), "the range line is incomplete");
    if (head == 0 || head == -1) {
      int64_t first = 0, last = 0;
      const char* what = head == 0 ? "observation number" : "year";
      if (!WholeNumber(a, &first)) return fail(line_a, std::string("the first ") + what + " " + quoted(a) + " is no whole number");
      if (!WholeNumber(b, &last)) return fail(line_b, std::string("the last ") + what + " " + quoted(b) + " is no whole number");
      // The last year needs no lower test: the first is at least 1 here, and the next check
      // refuses a last year before it.
      if (head == -1 && (first < 1 || first > 9999 || last > 9999))
        return fail(line_a, "the years " + std::string(a) + " to " + std::string(b) + " lie outside 1 to 9999");
      if (last < first) return fail(line_b, "the range ends before it starts");
      // Must come before the subtraction: with both ends inside 32 bits, the 64-bit count cannot
      // overflow.
      if (last > INT32_MAX || first < INT32_MIN) return fail(line_b, "the range is too long");
      count = last - first + 1;
      if (head == -1) {
        cal.kind = kFreqPerYear;
        cal.param = 1;
        cal.base = 0;
        cal.start_year = static_cast<int32_t>(first);
        cal.start_period = 1;
      } else if (first > 1) {
        // The offset is the number of entries ahead of the first value. A range of 5 to 10 gives 6
        // values and offset 4, so the values start at entry 5. A range that starts at 1 or below
        // keeps offset 0.
        out->offset = static_cast<int32_t>(first - 1);
      }
    } else {
      const int32_t per = static_cast<int32_t>(-head);
      int64_t y1 = 0, p1 = 0, y2 = 0, p2 = 0;
      if (!DottedDate(a, per, &y1, &p1)) return fail(line_a, "the first date " + quoted(a) + " is no year.period");
      if (!DottedDate(b, per, &y2, &p2)) return fail(line_b, "the last date " + quoted(b) + " is no year.period");
      if (p1 < 1 || p1 > per) return fail(line_a, "the first date " + std::string(a) + " has no period 1 to " + std::to_string(per));
      if (p2 < 1 || p2 > per) return fail(line_b, "the last date " + std::string(b) + " has no period 1 to " + std::to_string(per));
      if (y1 < 1 || y1 > 9999 || y2 < 1 || y2 > 9999)
        return fail(line_a, "the years " + std::string(a) + " to " + std::string(b) + " lie outside 1 to 9999");
      // Both ends count. For 1990.3 to 1991.2 with 4 periods this is 1 * 4 + 2 - 3 + 1 = 4.
      // Reversed ends come out below 1, as 1991.1 to 1990.4 gives 0, and are refused next.
      count = (y2 - y1) * per + p2 - p1 + 1;
      if (count < 1) return fail(line_b, "the range ends before it starts");
      cal.kind = kFreqPerYear;
      cal.param = per;
      cal.base = 0;
      cal.start_year = static_cast<int32_t>(y1);
      cal.start_period = static_cast<int32_t>(p1);
    }
  }
  SetLabelDigits(&cal);
  // The last entry is offset plus count and has to fit 32 bits. ReadSeries and FetchKept narrow to
  // 32 bits on the strength of this.
  if (count > INT32_MAX - int64_t{out->offset}) return fail(line_a, "the range is too long");
  // The values grow as they are read: the count only says when to stop, and
  // sizes the block no further than the text could fill (two characters a
  // value at least).
  out->values.reserve(static_cast<size_t>(std::min<int64_t>(count, static_cast<int64_t>(text.size() / 2 + 1))));
  // Stops at the count, so fields after the last value due are left unread and raise no fault.
  while (static_cast<int64_t>(out->values.size()) < count) {
    if (!fields.Next(&field, &where))
      return fail(fields.line(), std::to_string(out->values.size()) + " values for " + std::to_string(count) +
                                     " observations");
    double v = 0;
    if (!RealNumber(field, &v)) return fail(where, "the value " + quoted(field) + " is no number");
    out->values.push_back(ValueRead(v));
  }
  return true;
}

// ---- Writer -----------------------------------------------------------------

void AppendMicroTspValue(std::string* out, double v) {
  // Missing and infinite values share the code that ValueRead turns back into missing.
  if (!IsValidValue(v) || !std::isfinite(v)) {
    out->append(" 1.e+39\n");
    return;
  }
  // Large enough for the largest double in fixed form, which has 309 digits before the point, plus
  // sign, point and six decimals. The conversions stop one byte short to leave room for the line
  // end.
  char text[400];
  text[0] = ' ';
  // Six decimals would make a value below 1e-3 lose its digits, or become 0.
  const bool small = v != 0 && std::fabs(v) < 1e-3;
  // For example 0.00012345678 is written as 1.234568e-04, where six decimals would leave 0.000123.
  auto r = small ? std::to_chars(text + 1, text + sizeof text - 1, v, std::chars_format::scientific, 6)
                 : std::to_chars(text + 1, text + sizeof text - 1, v, std::chars_format::fixed, 6);
  // A value that six digits would turn into the old missing code 1e-37 is
  // written with the digits that keep it apart.
  double back = 0;
  // 1.00000001e-37 rounds to 1.000000e-37 and would be read back as missing, so it gets the
  // shortest form that reads back exactly. The value 1e-37 itself has no further digits to add.
  if (small && v != 1e-37 && std::from_chars(text + 1, r.ptr, back).ec == std::errc() && back == 1e-37)
    r = std::to_chars(text + 1, text + sizeof text - 1, v);
  *r.ptr = '\n';
  out->append(text, static_cast<size_t>(r.ptr + 1 - text));
}

namespace {

// A series on its way to its file. The files of a batch are formatted on
// worker threads, made and written in order, synced together (one journal
// commit serves several) and then each takes its name, in order, so that an
// export that stops leaves the files before the failing one in place.
struct PendingFile {
  std::string path;
  std::string text;  // the head, then the values once formatted
  std::vector<double> values;
  FileReplacement replacement;
  // Set by a worker and looked at afterwards on the calling thread, so that a failed sync is
  // raised in file order.
  bool synced = false;
};
struct Batch {
  std::vector<std::unique_ptr<PendingFile>> files;
  // Counts finished series only; EndSeries adds to it.
  size_t values = 0;
};
// Settled at this many files or values (the values held in memory meanwhile).
constexpr size_t kBatchFiles = 16, kBatchValues = size_t{1} << 20;

MicroTspExport* ExportOf(void* handle) { return static_cast<MicroTspExport*>(handle); }

// The batch hangs on the export handle, since the callbacks share nothing else. It is made on
// first use, so Finish works for an export without series too.
Batch& BatchOf(void* handle) {
  MicroTspExport* e = ExportOf(handle);
  if (!e->pending) e->pending = std::make_shared<Batch>();
  return *static_cast<Batch*>(e->pending.get());
}

// Builds the head of the file in memory and adds it to the batch; nothing touches the disk before
// Settle.
void BeginSeries(void* handle, WriteItem* item, const SeriesHeader* header) {
  MicroTspExport* e = ExportOf(handle);
  char name[kImportNameLength + 1];
  StrCopyTrimRight(name, item->name, kImportNameLength);
  const std::string file = std::string(name) + ".DB";
  auto pending = std::make_unique<PendingFile>();
  pending->path = e->folder.empty() ? file : (std::filesystem::path(e->folder) / file).string();
  std::string& t = pending->text;
  const int comments = header ? std::clamp<int>(header->comment_count, 0, 2) : 0;
  for (int c = 0; c < comments; ++c) {
    const char* line = header->comments[c];
    // Bounded by the field's size, as a comment that fills the field need not end in a zero byte.
    const size_t n = strnlen(line, kHeaderCommentLength);
    t += 'c';
    // A line end inside a comment would make the rest of it a field.
    for (size_t k = 0; k < n; ++k) t += line[k] == '\n' || line[k] == '\r' ? ' ' : line[k];
    t += '\n';
  }
  const CalendarScheme& cal = item->calendar;
  const int64_t count = int64_t{item->last} - item->first + 1;
  // Other calendars cannot be expressed in this format. They take the branch with head 1, which
  // keeps the number of values but not their dates.
  if (cal.structure == kCalendarPlain && cal.kind == kFreqPerYear && cal.param >= 1 && cal.param <= 99) {
    DateRecord d1, d2;
    EntryToDate(item->first, cal, &d1, nullptr);
    EntryToDate(item->last, cal, &d2, nullptr);
    t += FormatToString("%ld\n", -cal.param);
    // The period's width must match what DottedDate expects: with 12 periods January is written
    // 1990.01, because 1990.1 would be read as October.
    if (cal.param == 1)
      t += FormatToString("%ld %ld\n", d1.year, d2.year);
    else if (cal.param > 9)
      t += FormatToString("%ld.%02ld %ld.%02ld\n", d1.year, d1.period, d2.year, d2.period);
    else
      t += FormatToString("%ld.%ld %ld.%ld\n", d1.year, d1.period, d2.year, d2.period);
  } else {
    t += " 1\n" + std::to_string(count) + "\n";
  }
  // The count may be zero or negative for an empty range, hence the lower bound. A series above
  // the upper bound grows as its values arrive.
  pending->values.reserve(static_cast<size_t>(std::clamp<int64_t>(count, 0, kBatchValues)));
  BatchOf(handle).files.push_back(std::move(pending));
}

// The series being written is the last in the batch, so BeginSeries must have run before the first
// value.
void WriteValue(void* handle, WriteItem* item) { BatchOf(handle).files.back()->values.push_back(item->value); }

// Writes the batch's files and puts them in place; the batch is empty
// afterwards (files not in place after an error are removed).
void Settle(void* handle) {
  MicroTspExport* e = ExportOf(handle);
  Batch& batch = BatchOf(handle);
  // Empties the batch on each way out, thrown errors included, so that a later call cannot meet
  // files of a failed one.
  struct Clear {
    Batch& batch;
    ~Clear() {
      batch.files.clear();
      batch.values = 0;
    }
  } clear{batch};
  std::vector<std::unique_ptr<PendingFile>>& files = batch.files;
  const int n = static_cast<int>(files.size());
  // The text of a file that cannot be had is told once every file's part
  // has finished; nothing is written then.
  try {
    RunParts(n, [&files](int k) {
      PendingFile& p = *files[static_cast<size_t>(k)];
      // Sixteen bytes a value is an estimate that spares most regrowth; longer values still fit,
      // as the string grows.
      p.text.reserve(p.text.size() + p.values.size() * 16);
      for (double v : p.values) AppendMicroTspValue(&p.text, v);
      // Assigning a new vector gives the memory back, which clear() would not, so values and text
      // are not both held for the whole batch.
      p.values = std::vector<double>();
    });
  } catch (const std::bad_alloc&) {
    int64_t bytes = 0;
    // Files already formatted have given up their values and count as 0, so this is the estimate
    // for the largest text not finished.
    for (const auto& f : files) bytes = std::max<int64_t>(bytes, static_cast<int64_t>(f->values.size()) * 16);
    RaiseOutOfMemory(bytes);
  }
  // Made and written in order up to the first that fails.
  int made = 0, failure = 0, failure_errno = 0;
  for (; made < n; ++made) {
    PendingFile& p = *files[static_cast<size_t>(made)];
    // Cleared so that a code found after a failed Begin belongs to that call; 0 then selects the
    // general wording below.
    errno = 0;
    if (!p.replacement.Begin(p.path, false, false)) {
      failure = 4103;
      failure_errno = errno;
      // Leaves made at the failing file, whose path the error below needs.
      break;
    }
    if (!DataFileWrite(p.replacement.stream(), p.text.data(), p.text.size())) {
      failure = 1808;
      ++made;  // its temporary goes with the batch
      break;
    }
    p.text = std::string();
  }
  // Number of files written in full. If the third of five fails in writing, made is 3 and this is
  // 2; if it fails in Begin, made is already 2. Either way the first two are still put in place
  // before the error is raised.
  const int synced = failure == 1808 ? made - 1 : made;
  RunParts(synced, [&files](int k) {
    PendingFile& p = *files[static_cast<size_t>(k)];
    p.synced = p.replacement.direct() || DataFileSyncAhead(p.replacement.stream());
  });
  // Runs in order on the calling thread. A path joins the written list only after its Commit, so
  // the list names files that are in place.
  for (int k = 0; k < synced; ++k) {
    PendingFile& p = *files[static_cast<size_t>(k)];
    if (!p.synced) RaiseError(1808);
    p.replacement.ContentSynced();
    // The folder is synced once, after the last file.
    if (!p.replacement.Commit(nullptr, false)) RaiseError(1808);
    e->written.push_back(p.path);
  }
  // Raised last, so that the files ahead of the failing one have their names by then.
  if (failure == 4103)
    RaiseError(4103, files[static_cast<size_t>(made)]->path,
               failure_errno ? std::strerror(failure_errno) : "the folder takes no new file");
  if (failure) RaiseError(failure);
}

void EndSeries(void* handle, WriteItem*) {
  Batch& batch = BatchOf(handle);
  batch.values += batch.files.back()->values.size();
  // Tested only at the end of a series, so one long series can take the batch past the value limit
  // before it is settled.
  if (batch.files.size() >= kBatchFiles || batch.values >= kBatchValues) Settle(handle);
}

// Settles the remainder first, since the folder sync has to follow the last file put in place. The
// test for an empty list also guards back().
void Finish(void* handle) {
  Settle(handle);
  MicroTspExport* e = ExportOf(handle);
  if (!e->written.empty() && !SyncReplacementFolder(FolderOf(e->written.back()))) RaiseError(1808);
}

const SeriesWriter kWriter{nullptr, BeginSeries, WriteValue, EndSeries, Finish};

}  // namespace

const SeriesWriter& MicroTspSeriesWriter() { return kWriter; }

// ---- Reader -----------------------------------------------------------------

namespace {

// State of the running import. The callbacks NextValue, Classify and Value take no context
// argument, so it has to be reachable globally.
struct Reading {
  MicroTspFolder* folder = nullptr;
  std::vector<std::string> files;
  size_t next_file = 0;
  std::string bytes;
  // Reused from file to file, which is what lets the parser keep its block of values.
  MicroTspSeries series;
  std::string name;
  size_t next_value = 0;
  double value = 0;
  // Series names this import gave, and the files they came from.
  std::vector<std::pair<std::string, std::string>> taken;
};
// There is one instance, so imports through this reader cannot overlap or nest.
Reading g_reading;

// Steps to the next value, which Classify and Value then look at; they are meaningful only after
// this has returned true.
bool NextValue() {
  Reading& r = g_reading;
  if (r.next_value >= r.series.values.size()) {
    DataReader().end_of_file = true;
    return false;
  }
  r.value = r.series.values[r.next_value++];
  return true;
}

int Classify() { return IsValidValue(g_reading.value) ? kTokenReal : kTokenNA; }
double Value() { return g_reading.value; }

bool Open() {
  Reading& r = g_reading;
  r.files = r.folder->ListSeriesFiles();
  r.next_file = 0;
  r.taken.clear();
  SetReaderCallbacks(NextValue, [] {}, Classify, Value, nullptr, nullptr);
  // Counts the files listed, including those NextSeries may skip later, so it is an upper bound on
  // the series delivered.
  Import().series_count = static_cast<int32_t>(std::min<size_t>(r.files.size(), INT32_MAX));
  Import().progress_position = 0;
  return true;
}

// Moves on to the next usable file. A file that cannot be read raises an error, while one that
// does not parse, or repeats a series name, costs a warning and is skipped.
bool NextSeries(SeriesHeader* header) {
  Reading& r = g_reading;
  while (r.next_file < r.files.size()) {
    const std::string& file = r.files[r.next_file++];
    std::string reason;
    if (!r.folder->ReadFile(file, &r.bytes, &reason)) RaiseError(4104, file, reason);
    int32_t line = 0;
    std::string fault;
    const bool ok = ParseMicroTspFile(r.bytes, &r.series, &line, &fault);
    if (!ok) {
      ReportWarning(4101, file, line, fault);
      continue;
    }
    r.name = MicroTspSeriesName(file);
    const auto seen = std::find_if(r.taken.begin(), r.taken.end(), [&](const auto& t) { return t.first == r.name; });
    if (seen != r.taken.end()) {
      ReportWarning(4102, seen->second, file, r.name);
      continue;
    }
    // Entered only after a successful parse, so a faulty file does not block a later one with the
    // same name.
    r.taken.emplace_back(r.name, file);
    // SelectSeries takes the name from this token, not from the header.
    SetFieldToken(r.name.data(), r.name.size());
    StrCopyN(header->name, r.name.c_str(), kImportNameLength);
    return true;
  }
  return false;
}

// Hands over what NextSeries has already parsed, so it must follow a successful call of that.
bool ReadSeries(SeriesHeader* header) {
  Reading& r = g_reading;
  StrCopyN(header->name, r.name.c_str(), kImportNameLength);
  header->comment_count = static_cast<int16_t>(r.series.comments.size());
  for (size_t c = 0; c < r.series.comments.size(); ++c) {
    std::memset(header->comments[c], 0, kHeaderCommentLength);
    // Fits without a check: the parser keeps at most two comments, each cut to leave the zero byte
    // set above.
    std::memcpy(header->comments[c], r.series.comments[c].data(), r.series.comments[c].size());
  }
  ImportState& s = Import();
  s.source = r.series.calendar;
  s.source_offset = r.series.offset;
  s.observations = static_cast<int32_t>(r.series.values.size());
  // Both resets are needed, or the end reached by the previous series would end this one at once.
  r.next_value = 0;
  DataReader().end_of_file = false;
  return true;
}

}  // namespace

void ReadMicroTspFolder(MicroTspFolder& folder) {
  struct Done {
    // Runs on exceptions too, so the pointer to the caller's folder does not outlive the call and
    // the memory for values is released.
    ~Done() { g_reading = Reading{}; }
  } done;
  g_reading.folder = &folder;
  ReadSeriesBySeries(Open, NextSeries, nullptr, ReadSeries, nullptr, nullptr);
}

// ---- Keeping sink -------------------------------------------------------------

namespace {

std::function<void(ImportedSeries&&)> g_store;
// The series being collected, from BeforeSeries through TakeObservation to FinishSeries.
ImportedSeries g_current;

// Returning false turns the series down after a warning; a valid name is copied to the item, from
// where BeforeSeries takes it.
bool SelectSeries(ReadItem* item) {
  char name[kImportNameLength + 1];
  StrCopyTrim(name, FieldToken, kImportNameLength);
  if (!IsValidSeriesName(name)) {
    ReportWarning(113, name);
    return false;
  }
  StrCopyN(item->name, name, kImportNameLength);
  return true;
}

void BeforeSeries(ReadItem* item) {
  ImportState& s = Import();
  // Target equals source and the range covers 1 to the number of observations, so the series is
  // asked for in its own calendar and at full length.
  s.target = s.source;
  s.range = EntryRange{};
  s.range.first = 1;
  s.range.last = s.observations;
  g_current = ImportedSeries{};
  g_current.name = item->name;
  g_current.values.reserve(static_cast<size_t>(std::min<int32_t>(s.observations, 1 << 20)));
}

bool TakeObservation(int32_t, int32_t, ReadItem* items) {
  // Values are appended in the order of the calls; the entry numbers passed in are not used.
  g_current.values.push_back(items[0].value);
  return true;
}

void FinishSeries(ReadItem*, const CalendarScheme& calendar, const SeriesHeader* header) {
  g_current.calendar = calendar;
  g_current.offset = Import().source_offset;
  if (header)
    for (int c = 0; c < std::clamp<int>(header->comment_count, 0, 2); ++c)
      g_current.comments.emplace_back(header->comments[c], strnlen(header->comments[c], kHeaderCommentLength));
  // An empty std::function would throw when called, so without a store the series is dropped.
  if (g_store) g_store(std::move(g_current));
  g_current = ImportedSeries{};
}

}  // namespace

// Replaces the whole set of hooks, so none from an earlier import stays active. They remain
// installed after the import, together with whatever the store refers to.
void InstallImportedSeriesHooks(std::function<void(ImportedSeries&&)> store) {
  g_store = std::move(store);
  ImportHooks& h = Import().hooks;
  h = ImportHooks{};
  h.select_series = SelectSeries;
  h.before_series = BeforeSeries;
  h.observation = TakeObservation;
  h.target_in_range = [](int32_t) { return true; };
  // Nothing to do here, as TakeObservation has already kept the value.
  h.store_value = [](int32_t, ReadItem*) {};
  h.finish_series = FinishSeries;
}

// ---- A source of kept series --------------------------------------------------

namespace {

// Not owned: the caller's list must stay alive and unchanged while the export runs.
const std::vector<ImportedSeries>* g_source = nullptr;
size_t g_source_next = 0;

// Delivers the next series of the list at each call, so it may be called at most once for each
// series there.
void FetchKept(WriteItem* item, SeriesHeader* header) {
  const ImportedSeries& s = (*g_source)[g_source_next++];
  *item = WriteItem{};
  item->calendar = s.calendar;
  StrCopyN(item->name, s.name.c_str(), kImportNameLength);
  // Added up in 64 bits so that the test against INT32_MAX works. Offset 4 with 6 values gives
  // entries 5 to 10, the reverse of what the parser does with such a range.
  const int64_t last = int64_t{s.offset} + static_cast<int64_t>(s.values.size());
  item->defined = !s.values.empty() && last <= INT32_MAX;
  if (!item->defined) return;
  item->first = item->data_first = s.offset + 1;
  item->last = item->data_last = static_cast<int32_t>(last);
  item->data = EntryValues{const_cast<double*>(s.values.data()), item->first, item->last};
  if (!header) return;
  header->comment_count = static_cast<int16_t>(std::min<size_t>(s.comments.size(), 2));
  for (int c = 0; c < header->comment_count; ++c) {
    std::memset(header->comments[c], 0, kHeaderCommentLength);
    // The cut leaves the last byte of the cleared field zero even for a comment that is too long.
    std::memcpy(header->comments[c], s.comments[c].data(), std::min<size_t>(s.comments[c].size(), kCommentText));
  }
}

}  // namespace

void InstallImportedSeriesSource(const std::vector<ImportedSeries>* list) {
  g_source = list;
  // Starts over at the first series, so the source has to be installed again before the same list
  // is exported a second time.
  g_source_next = 0;
  ExportHooks& h = Export().hooks;
  h = ExportHooks{};
  h.fetch_series = FetchKept;
  h.fetch_value = [](int32_t entry, WriteItem* item) { item->value = item->data[entry]; };
}
