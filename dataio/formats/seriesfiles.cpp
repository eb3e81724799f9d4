#include "dataio/formats/seriesfiles.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/calendar/calendar.h"
#include "core/io/fieldtokens.h"
#include "dataio/engine/datahooks.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/importengine.h"
#include "dataio/formats/textreaders.h"

// ---- BINARY -------------------------------------------------------------------
namespace {

void PutLittleEndian(double v, char* out) {
  uint64_t bits = std::bit_cast<uint64_t>(v);
  for (int k = 0; k < 8; ++k) out[k] = static_cast<char>((bits >> (8 * k)) & 0xff);
}

double GetLittleEndian(const unsigned char* in) {
  uint64_t bits = 0;
  for (int k = 7; k >= 0; --k) bits = (bits << 8) | in[k];
  return std::bit_cast<double>(bits);
}

int32_t g_binary_observations = 0;
double g_binary_value = 0;

bool BinaryNextItem() {
  unsigned char bytes[8];
  DataReaderState& r = DataReader();
  if (r.end_of_file || !r.stream || std::fread(bytes, 1, 8, r.stream) != 8) {
    r.end_of_file = true;
    return false;
  }
  g_binary_value = GetLittleEndian(bytes);
  return true;
}

void BinarySkipLine() { ++DataReader().line; }

int BinaryClassify() { return kTokenReal; }

double BinaryValue() {
  const double v = g_binary_value;
  // Any NaN or infinity is missing: no other NaN may pass for data.
  if (!std::isfinite(v)) return MissingValue;
  const double* code = DataReader().na_code;
  return code && v == *code ? MissingValue : v;
}

bool BinaryReadOpen() {
  SizeListedTable(g_binary_observations);
  SetReaderCallbacks(BinaryNextItem, BinarySkipLine, BinaryClassify, BinaryValue, nullptr, nullptr);
  DataEngine().dates = false;
  // No series can have more values than the file holds.
  const int64_t left = BytesLeftInStream(DataReader().stream);
  if (left >= 0) Import().observation_bound = static_cast<int32_t>(std::min<int64_t>(left / 8, INT32_MAX));
  return true;
}

}  // namespace

void BinaryCellWriter(OutputTarget& out, int message, int32_t, int32_t, const char*, const void* value,
                      const char*) {
  char bytes[8];
  switch (message) {
    case kCellReal:
    case kCellInteger: PutLittleEndian(*static_cast<const double*>(value), bytes); break;
    case kCellMissing: PutLittleEndian(MissingValue, bytes); break;
    default: return;  // the unit is not closed here
  }
  out.Write(std::string_view(bytes, 8));
}

void ReadBinaryTable(int32_t first, int32_t last) {
  g_binary_observations = last >= first ? last - first + 1 : 0;
  ReadTableData(BinaryReadOpen, nullptr, SelectListedItem, nullptr, nullptr, false);
}

// ---- PORTABLE -----------------------------------------------------------------
namespace {

// The writer's place in the current series.
struct PortableWriting {
  OutputTarget* out = nullptr;
  CalendarScheme calendar;
  int32_t first = 0;
  int64_t written = 0;
  int32_t per_row = 5, offset = 0;
  std::string buffer;  // rows not yet written
};
PortableWriting g_pw;

void PortableBeginSeries(void* handle, WriteItem* item, const SeriesHeader* header) {
  PortableWriting& w = g_pw;
  w.out = static_cast<OutputTarget*>(handle);
  w.calendar = item->calendar;
  w.first = item->first;
  w.written = 0;
  w.buffer.clear();
  w.per_row = 5;
  w.offset = 0;
  std::string head = FormatToString("\n\n\n %s\n", item->name);
  head += ' ';
  head += FormatCalendarRange(item->calendar, item->first, item->last, false);
  head += '\n';
  const int comments = header ? std::clamp<int>(header->comment_count, 0, 2) : 0;
  for (int c = 0; c < comments; ++c) {
    const char* text = header->comments[c];
    const void* end = std::memchr(text, '\0', kHeaderCommentLength);
    const size_t length = end ? static_cast<size_t>(static_cast<const char*>(end) - text) : kHeaderCommentLength;
    head += ' ';
    head.append(text, length);
    head += '\n';
  }
  head += "\n" + std::string(79, '=');
  w.buffer = head;
  const CalendarScheme& cal = item->calendar;
  if (cal.structure != kCalendarPlain) return;
  DateRecord date;
  int32_t sub = 1;
  EntryToDate(item->first, cal, &date, &sub);
  if (cal.kind == kFreqPerYear) {
    w.per_row = 4;
    w.offset = static_cast<int32_t>(((date.period - 1) % 4 + 4) % 4);
  } else if (cal.kind == kFreqDaysPerWeek && cal.param > 1) {
    w.offset = (DayOfWeek(date.year, date.period, date.day) - 1) % 5;
  }
}

// The value in the row's fixed layout when that text reads back to the same
// double, else the shortest text that does, right-aligned in the same width.
void AppendPortableValue(std::string* out, double v, int width, int decimals) {
  out->push_back(' ');
  char text[48];
  size_t n = 0;
  if (!IsValidValue(v) || std::isnan(v)) {
    text[0] = 'N';
    text[1] = 'A';
    n = 2;
  } else {
    // A fixed text longer than a field can be, or one that loses digits,
    // gives way to the shortest text that reads back.
    const auto fixed = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals);
    double back = 0;
    if (fixed.ec == std::errc() && std::from_chars(text, fixed.ptr, back).ec == std::errc() && back == v &&
        std::signbit(back) == std::signbit(v)) {
      n = static_cast<size_t>(fixed.ptr - text);
    } else {
      n = static_cast<size_t>(std::to_chars(text, text + sizeof text, v).ptr - text);
    }
  }
  if (n < static_cast<size_t>(width)) out->append(static_cast<size_t>(width) - n, ' ');
  out->append(text, n);
}

void FlushPortable(bool all) {
  PortableWriting& w = g_pw;
  if (!w.buffer.empty() && (all || w.buffer.size() >= 60000)) {
    w.out->Write(w.buffer);
    w.buffer.clear();
  }
}

void PortableWriteValue(void*, WriteItem* item) {
  PortableWriting& w = g_pw;
  const bool first = w.written == 0;
  if ((w.written + w.offset) % w.per_row == 0 || (first && w.offset != 0)) {
    const int32_t entry = static_cast<int32_t>(w.first + w.written - (first ? w.offset : 0));
    // "%10.10s": right-aligned in ten characters, cut to ten.
    const std::string label = FormatDateLabel(entry, w.calendar, true).substr(0, 10);
    w.buffer += '\n';
    w.buffer.append(10 - label.size(), ' ');
    w.buffer += label;
    if (first) w.buffer.append(static_cast<size_t>(w.offset) * (w.per_row == 4 ? 16 : 13), ' ');
    FlushPortable(false);
  }
  if (w.per_row == 4)
    AppendPortableValue(&w.buffer, item->value, 15, 8);
  else
    AppendPortableValue(&w.buffer, item->value, 12, 5);
  ++w.written;
}

void PortableEndSeries(void*, WriteItem*) {
  g_pw.buffer += "\n";
  FlushPortable(true);
}

const SeriesWriter kPortableWriter{nullptr, PortableBeginSeries, PortableWriteValue, PortableEndSeries, nullptr};

// The reader walks the file line by line; a series' values are kept until
// the engine takes them.
struct PortableReading {
  std::FILE* stream = nullptr;
  std::string line;
  bool first_line = true;
  std::string values_text;                        // the current series' values
  std::vector<std::pair<size_t, size_t>> values;  // offset and length of each
  size_t next = 0;
};
PortableReading g_pr;

// The next line without its end (a CR before the newline dropped); valid up
// to the next call.
bool NextLine(std::string_view* out) {
  PortableReading& r = g_pr;
  if (!r.stream) return false;
  r.line.clear();
  char chunk[4096];
  while (std::fgets(chunk, sizeof chunk, r.stream)) {
    const size_t n = std::strlen(chunk);  // a NUL ends what is kept of the chunk
    r.line.append(chunk, n);
    if (n > 0 && chunk[n - 1] == '\n') break;
  }
  if (r.line.empty()) return false;
  size_t len = r.line.size();
  if (len > 0 && r.line[len - 1] == '\n') --len;
  if (len > 0 && r.line[len - 1] == '\r') --len;
  std::string_view line(r.line.data(), len);
  if (r.first_line && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  r.first_line = false;
  *out = line;
  ++DataReader().line;
  return true;
}

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Splits a line into its blank-separated fields.
template <class F>
void ForEachField(std::string_view line, F&& f) {
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlankChar(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !IsBlankChar(line[i])) ++i;
    if (i > start) f(line.substr(start, i - start), start);
  }
}

std::string_view FirstField(std::string_view line) {
  std::string_view first;
  ForEachField(line, [&](std::string_view f, size_t) {
    if (first.empty()) first = f;
  });
  return first;
}

bool IsSeparator(std::string_view line) { return line.size() >= 10 && line.substr(0, 10) == "=========="; }

bool PortableOpen() {
  PortableReading& r = g_pr;
  r.stream = DataReader().stream;
  r.first_line = true;
  r.values_text.clear();
  r.values.clear();
  r.next = 0;
  if (!r.stream) return false;
  SetReaderCallbacks(
      [] {
        PortableReading& p = g_pr;
        if (p.next >= p.values.size()) {
          DataReader().end_of_file = true;
          return false;
        }
        const auto [at, len] = p.values[p.next++];
        SetFieldToken(p.values_text.data() + at, len);
        return true;
      },
      nullptr, ClassifyFieldToken, ParseFieldNumber, nullptr, nullptr);
  Import().series_count = 0;
  return true;
}

bool PortableNextName(SeriesHeader* header) {
  std::string_view line;
  while (NextLine(&line)) {
    const std::string_view first = FirstField(line);
    if (first.empty() || !std::isalpha(static_cast<unsigned char>(first[0]))) continue;
    std::string name(first.substr(0, kImportNameLength));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    SetFieldToken(name.c_str(), name.size());
    std::snprintf(header->name, sizeof header->name, "%s", name.c_str());
    return true;
  }
  return false;
}

bool IsEmptyLine(std::string_view line) { return FirstField(line).empty(); }

void PortableSkipSeries() {
  std::string_view line;
  while (NextLine(&line) && !IsSeparator(line)) {
  }
  while (NextLine(&line) && !IsEmptyLine(line)) {
  }
}

// A whole number of at most 9 digits at the start of the text.
bool TakeNumber(std::string_view* text, int64_t* value) {
  size_t i = 0;
  int64_t v = 0;
  while (i < text->size() && std::isdigit(static_cast<unsigned char>((*text)[i])) && i < 9) v = v * 10 + ((*text)[i++] - '0');
  if (i == 0 || (i < text->size() && std::isdigit(static_cast<unsigned char>((*text)[i])))) return false;
  *value = v;
  text->remove_prefix(i);
  return true;
}

// "<prefix><n><suffix>", the number whole.
bool NumberedWord(std::string_view word, std::string_view prefix, std::string_view suffix, int64_t* n) {
  if (word.size() <= prefix.size() + suffix.size() || word.substr(0, prefix.size()) != prefix ||
      word.substr(word.size() - suffix.size()) != suffix)
    return false;
  std::string_view middle = word.substr(prefix.size(), word.size() - prefix.size() - suffix.size());
  return TakeNumber(&middle, n) && middle.empty();
}

// "Panel(n) of" or "n/Day of" before the frequency word: the structure and
// its n entries (an individual's or a period's) set on the calendar; the
// index of the frequency word.
size_t ParseStructureWords(const std::vector<std::string_view>& fields, CalendarScheme* s) {
  s->structure = kCalendarPlain;
  s->per = 0;
  if (fields.size() < 3 || fields[1] != "of") return 0;
  int64_t n = 0;
  if (NumberedWord(fields[0], "Panel(", ")", &n))
    s->structure = kCalendarPanel;
  else if (NumberedWord(fields[0], "", "/Day", &n))
    s->structure = kCalendarIntraday;
  if (s->structure == kCalendarPlain || n < 1) {
    s->structure = kCalendarPlain;
    return 0;
  }
  s->per = static_cast<int32_t>(n);
  return 2;
}

// The words the writer puts for each calendar; false for an unknown word.
bool ParseFrequencyWord(std::string_view word, CalendarScheme* s) {
  *s = UndatedCalendar();
  auto set = [&](int16_t kind, int64_t param) {
    if (param < 1 || param > 100000) return false;
    s->kind = kind;
    s->param = static_cast<int32_t>(param);
    return true;
  };
  auto numbered = [&](std::string_view prefix, std::string_view suffix, int64_t* n) {
    return NumberedWord(word, prefix, suffix, n);
  };
  int64_t n = 0;
  if (word == "Undated") return set(kFreqUndated0, 1);
  if (word == "Annual") return set(kFreqPerYear, 1);
  if (word == "Semi-Annual") return set(kFreqPerYear, 2);
  if (word == "Quarterly") return set(kFreqPerYear, 4);
  if (word == "Monthly") return set(kFreqPerYear, 12);
  if (numbered("", "/Year", &n)) return set(kFreqPerYear, n);
  // Every day, not seven business days a week.
  if (word == "Daily(7)") return set(kFreqEveryNDays, 1);
  if (numbered("Daily(", ")", &n)) return n <= 7 && set(kFreqDaysPerWeek, n);
  if (word == "Weekly") return set(kFreqEveryNDays, 7);
  if (word == "BiWeekly") return set(kFreqEveryNDays, 14);
  if (numbered("", "-Day", &n)) return set(kFreqEveryNDays, n);
  if (numbered("", "-Year", &n)) return set(kFreqEveryNYears, n);
  if (word == "Irregular") return set(kFreqUndated, 1);
  switch (word.empty() ? '\0' : word[0]) {
    case 'U': return set(kFreqUndated0, 1);
    case 'A': return set(kFreqPerYear, 1);
    case 'S': return set(kFreqPerYear, 2);
    case 'Q': return set(kFreqPerYear, 4);
    case 'M': return set(kFreqPerYear, 12);
    case 'D': return set(kFreqDaysPerWeek, 5);
    case '7': return set(kFreqEveryNDays, 1);
    case 'W': return set(kFreqEveryNDays, 7);
    default: return false;
  }
}

// The start label: digit runs, whatever separates them.
bool ParseStartLabel(std::string_view text, CalendarScheme* s, int32_t* before) {
  *before = 0;
  const int parts = s->kind == kFreqPerYear || s->kind == kFreqEveryNYears ? 2 : IsDayKind(s->kind) ? 3 : 1;
  int64_t v[3] = {0, 0, 0};
  while (!text.empty() && !std::isdigit(static_cast<unsigned char>(text[0]))) text.remove_prefix(1);
  for (int k = 0; k < parts; ++k) {
    if (k > 0) {
      if (text.empty()) return false;
      text.remove_prefix(1);
    }
    if (!TakeNumber(&text, &v[k])) return false;
  }
  // Years the date labels can show.
  if (parts > 1 && (v[0] < 1 || v[0] > 9999)) return false;
  if (parts == 1) {
    // Entries from 1 on, the series starting at the entry numbered.
    s->base = 1;
    *before = static_cast<int32_t>(std::max<int64_t>(v[0] - 1, 0));
  } else if (parts == 2) {
    if (s->kind == kFreqPerYear && (v[1] < 1 || v[1] > s->param)) return false;
    s->base = 0;
    s->start_year = static_cast<int32_t>(v[0]);
    s->start_period = s->kind == kFreqPerYear ? static_cast<int32_t>(v[1]) : 1;
  } else {
    if (v[1] < 1 || v[1] > 12 || v[2] < 1 || v[2] > MonthLength(v[0], static_cast<int>(v[1])))
      return false;
    const int64_t base = DayNumberFromDate(v[0], v[1], v[2]);
    s->base = static_cast<int32_t>(base);
    s->start_year = static_cast<int32_t>(v[0]);
    s->start_period = static_cast<int32_t>(v[1]);
    s->start_day = static_cast<int32_t>(v[2]);
  }
  SetLabelDigits(s);
  return true;
}

[[noreturn]] void UnknownFrequency(std::string_view word) {
  CloseReadUnit();
  RaiseError(1844, std::string(word));
}

// The label of a structured calendar's first entry, split at "//": a panel
// puts the individual first, an intraday calendar the position last.
bool SplitStructuredLabel(std::string_view text, std::string_view* date, int64_t* number, bool number_first) {
  const size_t split = text.find("//");
  if (split == std::string_view::npos) return false;
  std::string_view digits = number_first ? text.substr(0, split) : text.substr(split + 2);
  *date = number_first ? text.substr(split + 2) : text.substr(0, split);
  return TakeNumber(&digits, number) && digits.empty() && *number >= 1;
}

// The start of an intraday calendar is the first entry's period, with the
// positions before it in the period; an undated panel counts its entries
// from 1 in each individual. Both follow from the file alone.
bool ParseStructuredStart(std::string_view text, CalendarScheme* s, int32_t* before) {
  const bool panel = s->structure == kCalendarPanel;
  std::string_view date;
  int64_t number = 0;
  if (!SplitStructuredLabel(text, &date, &number, panel)) return false;
  int32_t periods = 0;
  if (!ParseStartLabel(date, s, &periods)) return false;
  int64_t entries = 0;
  if (panel) {
    // periods is the position less one; it must lie inside the individual.
    if (periods >= s->per) return false;
    entries = (number - 1) * s->per + periods;
  } else {
    if (number > s->per) return false;
    entries = int64_t{periods} * s->per + number - 1;
  }
  if (entries > INT32_MAX - 1) return false;
  *before = static_cast<int32_t>(entries);
  return true;
}

// The entry of a label written for the calendar: false unless the calendar
// writes that very label there.
bool PlaceLabel(std::string_view text, const CalendarScheme& s, int32_t* entry) {
  return DateLabelToEntry(text, s, entry) && *entry >= 1 && FormatDateLabel(*entry, s, true) == text;
}

// A dated panel's file names the individual and the date of each row but not
// the date each individual starts at: that comes from the calendar in
// effect, which must be a panel of the same frequency and hold the labels.
[[noreturn]] void UnplacedPanel(const SeriesHeader& header, std::string_view start, std::string_view end,
                                const CalendarScheme& file) {
  CloseReadUnit();
  RaiseError(1877, header.name, std::string(start), std::string(end), FormatFrequencyName(file, false));
}

bool SameFrequency(const CalendarScheme& a, const CalendarScheme& b) {
  return a.structure == b.structure && a.per == b.per && a.kind == b.kind && a.param == b.param;
}

bool PortableSeriesHead(SeriesHeader* header) {
  PortableReading& r = g_pr;
  std::string_view line;
  if (!NextLine(&line)) UnknownFrequency("");
  std::vector<std::string_view> fields;
  ForEachField(line, [&](std::string_view f, size_t) { fields.push_back(f); });
  CalendarScheme calendar;
  CalendarScheme structure;
  const size_t at = ParseStructureWords(fields, &structure);
  const std::string_view word = at < fields.size() ? fields[at] : std::string_view();
  if (!ParseFrequencyWord(word, &calendar)) UnknownFrequency(word);
  calendar.structure = structure.structure;
  calendar.per = structure.per;
  // After the word, "Data" and "From" comes the start label, then "To" and
  // the end label.
  size_t label = at + 1;
  if (word[0] == '7' && word != "Daily(7)") ++label;
  label += 2;
  const std::string start = label < fields.size() ? std::string(fields[label]) : std::string();
  const std::string end = label + 2 < fields.size() ? std::string(fields[label + 2]) : std::string();
  int32_t before = 0;
  // Rows of a panel placed by the calendar in effect are checked against it.
  bool check_rows = false;
  bool started = false;
  if (start.empty()) {
    // nothing to start from
  } else if (calendar.structure == kCalendarPanel && IsDatedScheme(calendar)) {
    const CalendarScheme file = calendar;
    int32_t first = 0, last = 0;
    if (!SameFrequency(CurrentCalendar, file) || !PlaceLabel(start, CurrentCalendar, &first) ||
        (!end.empty() && !PlaceLabel(end, CurrentCalendar, &last)))
      UnplacedPanel(*header, start, end, file);
    calendar = CurrentCalendar;
    before = first - 1;
    check_rows = true;
    started = true;
  } else if (calendar.structure == kCalendarPlain) {
    started = ParseStartLabel(start, &calendar, &before);
  } else {
    started = ParseStructuredStart(start, &calendar, &before);
  }
  if (!started) {
    CloseReadUnit();
    RaiseError(1859, "PORTABLE", "start date \"" + start + "\" of " + FormatFrequencyName(calendar, false));
  }

  // Up to two comment lines, without the blank the writer puts before each.
  header->comment_count = 0;
  bool separator = false;
  while (NextLine(&line)) {
    if (IsSeparator(line)) {
      separator = true;
      break;
    }
    // A comment the writer put as a lone blank is still a comment.
    if (line.empty()) break;
    if (header->comment_count < 2) {
      if (!line.empty() && line[0] == ' ') line.remove_prefix(1);
      char* c = header->comments[header->comment_count++];
      std::memset(c, 0, kHeaderCommentLength);
      std::memcpy(c, line.data(), std::min<size_t>(line.size(), kHeaderCommentLength - 1));
    }
  }
  while (!separator && NextLine(&line)) separator = IsSeparator(line);

  // Rows: a date label, then values, up to a line without fields.
  r.values.clear();
  r.values_text.clear();
  r.next = 0;
  while (NextLine(&line)) {
    bool label_seen = false;
    bool any = false;
    ForEachField(line, [&](std::string_view f, size_t) {
      any = true;
      if (!label_seen) {
        label_seen = true;
        // Each row is labelled with its first value's entry, cut to ten.
        if (check_rows) {
          const int64_t entry = int64_t{before} + 1 + static_cast<int64_t>(r.values.size());
          if (entry > INT32_MAX ||
              FormatDateLabel(static_cast<int32_t>(entry), calendar, true).substr(0, 10) != f)
            UnplacedPanel(*header, start, end, calendar);
        }
        return;
      }
      r.values.emplace_back(r.values_text.size(), f.size());
      r.values_text.append(f);
    });
    if (!any) break;
  }
  ImportState& s = Import();
  s.source = calendar;
  s.source_offset = before;
  s.observations = static_cast<int32_t>(std::min<size_t>(r.values.size(), INT32_MAX));
  return true;
}

}  // namespace

const SeriesWriter& PortableSeriesWriter() { return kPortableWriter; }

void ReadPortableFile() {
  struct Done {
    ~Done() {
      g_pr.stream = nullptr;
      g_pr.values_text = std::string();
      g_pr.values = {};
    }
  } done;
  ReadSeriesBySeries(PortableOpen, PortableNextName, PortableSkipSeries, PortableSeriesHead, ReportUnreadSeries,
                     nullptr);
}
