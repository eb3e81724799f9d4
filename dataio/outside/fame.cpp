/*
 * Moves time series between FAME data bases and the import and export engines through a table of C
 * calls. Reading opens the base, maps each listed name to a FAME object, derives a calendar from
 * its frequency and loads the whole series into memory. Writing collects a series value by value
 * and stores it when the series ends. Both directions load the aliases and run Init before opening
 * a base, and keep their progress in g_read or g_write. Nearly every call reports through a status
 * that Check turns into error 1901.
 */
#include "dataio/outside/fame.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/calendar/calendar.h"
#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "dataio/engine/datahooks.h"
#include "dataio/engine/exportengine.h"
#include "dataio/engine/importengine.h"
#include "dataio/outside/outsideread.h"

namespace {

// ---- The library ------------------------------------------------------------

void StubStatus(int32_t* status) { *status = kFameLibraryMissing; }

// Init calls cfmini before any other FAME function, so with the stub in place the alert appears
// first and Check then raises the error for status 513.
void StubIni(int32_t* status) {
  Hooks().show_alert("FAME CHLI.DLL missing");
  *status = kFameLibraryMissing;
}

// The entries are matched to the FameCalls fields by position alone, so a call added to or moved
// in the struct must be added or moved here too.
const FameCalls kStub = {
    StubIni,
    [](int32_t* s, int32_t*) { StubStatus(s); },
    [](int32_t* s, char*) { StubStatus(s); },
    StubStatus,
    [](int32_t* s, int32_t*, char*, int32_t) { StubStatus(s); },
    [](int32_t* s, int32_t) { StubStatus(s); },
    [](int32_t* s, int32_t, char*, int32_t*, int32_t*) { StubStatus(s); },
    [](int32_t* s, int32_t, char*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
       int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, char*, char*) { StubStatus(s); },
    [](int32_t* s, int32_t, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*) { StubStatus(s); },
    [](int32_t* s, int32_t, char*, int32_t*, void*, int32_t, void*) { StubStatus(s); },
    [](int32_t* s, int32_t, char*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*) {
      StubStatus(s);
    },
    [](int32_t* s, int32_t, char*) { StubStatus(s); },
    [](int32_t* s, int32_t, char*, int32_t, int32_t, int32_t, int32_t, int32_t) { StubStatus(s); },
    [](int32_t* s, int32_t, char*, int32_t*, void*, int32_t, void*) { StubStatus(s); },
    [](int32_t* s, int32_t, char*, char*) { StubStatus(s); },
    [](int32_t* s, int32_t, char*, char*) { StubStatus(s); },
    [](int32_t* s, int32_t*, int32_t, int32_t, int32_t, int32_t) { StubStatus(s); },
    [](int32_t* s, int32_t, int32_t*, int32_t, int32_t, int32_t) { StubStatus(s); },
    [](int32_t* s, int32_t, int32_t, int32_t*, int32_t*) { StubStatus(s); },
    [](int32_t* s, int32_t, int32_t*, int32_t, int32_t) { StubStatus(s); },
    [](int32_t* s, int32_t, int32_t, int32_t*, int32_t*, int32_t*) { StubStatus(s); },
};

const FameCalls* g_calls = nullptr;
const FameCalls* (*g_loader)() = nullptr;
bool g_initialised = false;
int32_t g_work_key = 0;

// The table is chosen at the first use and then kept, even when it is the stub. A loader is
// therefore asked again only after SetFameCalls has set the table back to null.
const FameCalls& Fame() {
  if (!g_calls && g_loader) g_calls = g_loader();
  if (!g_calls) g_calls = &kStub;
  return *g_calls;
}

void Check(const char* function, int32_t status) {
  if (status == 0) return;
  char text[512];
  // snprintf cuts a long message to the buffer, so the text stays terminated whatever the length
  // of the status text. Status 513 is not in the table of FameStatusText and shows its fallback
  // wording.
  std::snprintf(text, sizeof text, "\n##\t Function: %s \n##\t   Status: %d \n##\t  Message: %s\n", function,
                static_cast<int>(status), FameStatusText(status));
  RaiseError(1901, text);
}

void Init() {
  if (g_initialised) return;
  const FameCalls& f = Fame();
  int32_t status = 0;
  f.cfmini(&status);
  Check("cfmini", status);
  f.cfmopwk(&status, &g_work_key);
  Check("cfmopwk", status);
  // A writable array is needed here because the call takes a non-const char pointer, which a
  // string literal cannot supply.
  char command[] = "overwrite on";
  f.cfmfame(&status, command);
  Check("cfmfame", status);
  // The flag is set only after all three calls succeed; a failure in any of them leaves it false,
  // and the next use starts again from cfmini.
  g_initialised = true;
}

// ---- Aliases ----------------------------------------------------------------

std::map<std::string, std::string> g_aliases;  // program name (16, upper case) -> FAME name

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Fields of a line: separated by blanks, tabs and commas; "..." holds any.
std::vector<std::string> LineFields(const std::string& line) {
  std::vector<std::string> fields;
  size_t i = 0;
  // Each pass consumes at least one character, so the loop ends. An empty field between commas is
  // kept: "gdp,,x" gives "gdp", "" and "x", but a comma at the end of the line adds no field.
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size()) break;
    std::string field;
    if (line[i] == '"') {
      // A quoted field may hold blanks and commas. Without a closing quote it runs to the end of
      // the line.
      const size_t end = line.find('"', i + 1);
      field = line.substr(i + 1, (end == std::string::npos ? line.size() : end) - i - 1);
      i = end == std::string::npos ? line.size() : end + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != ',' && line[i] != '\r')
        field.push_back(line[i++]);
    }
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i < line.size() && line[i] == ',') ++i;
    fields.push_back(field);
  }
  return fields;
}

void LoadAliases() {
  // The old aliases go first, even if no alias file is found below, so that one read or write does
  // not inherit the names of an earlier one.
  g_aliases.clear();
  IOUnit* unit = FindIOUnit("FAME", kFindIfHasFile);
  if (!unit) return;
  const std::string file = GetUnitFileName(unit);
  if (file.empty()) return;
  CloseIOUnitStream(ResolvedIOUnit(unit));
  std::ifstream in(DataDirectoryPath(file), std::ios::binary);
  std::string line;
  while (in && std::getline(in, line)) {
    const std::vector<std::string> fields = LineFields(line);
    // The first blank line, or one whose first field is empty, ends the list; lines after it are
    // not read.
    if (fields.empty() || fields[0].empty()) break;
    std::string program = Upper(fields[0]).substr(0, 16);
    // A line with a program name only maps that name to itself in upper case.
    std::string fame = Upper(fields.size() > 1 && !fields[1].empty() ? fields[1] : fields[0]).substr(0, 64);
    // emplace does not replace an existing key, so the first of two lines for the same program
    // name wins. Names that agree in their first 16 characters count as the same.
    g_aliases.emplace(program, fame);
  }
}

// The name is cut to 16 characters for the lookup only, to match the keys of LoadAliases. A name
// without an alias goes to FAME at full length in upper case.
std::string FameName(const char* program) {
  const auto it = g_aliases.find(Upper(std::string(program).substr(0, 16)));
  return it == g_aliases.end() ? Upper(program) : it->second;
}

std::string DataBaseName(const char* unit_name) {
  IOUnit* unit = FindIOUnit(unit_name, kFindMustExist);
  // The unit names the data base; it is not read or written as a file.
  CloseIOUnitStream(ResolvedIOUnit(unit));
  const std::string file = GetUnitFileName(unit);
  return file.empty() ? file : DataDirectoryPath(file);
}

// ---- Reading ----------------------------------------------------------------

struct Reader {
  int32_t key = 0;
  bool open = false;
  std::string unit;
  std::vector<std::string> names;
  size_t position = 0;
  std::string object;
  OutsideValues series;
};
Reader g_read;

// The three patterns are ordinary finite floats near 1.7e38, not NaNs, so neither isnan nor a
// range check would single them out. Comparing the bits matches exactly these values.
bool IsFameMissingFloat(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return bits == 0x7F000008u || bits == 0x7F000010u || bits == 0x7F000018u;
}

// Widening a float to double is exact, so each missing float has one double counterpart and plain
// equality finds it. The value that WriteValue stores for missing data is among them and reads
// back as missing.
bool IsFameMissingDouble(double d) {
  static const uint32_t kBits[] = {0x7F000008u, 0x7F000010u, 0x7F000018u};
  for (uint32_t b : kBits) {
    float f;
    std::memcpy(&f, &b, 4);
    if (d == static_cast<double>(f)) return true;
  }
  return false;
}

bool ReadOpen() {
  g_read.names = ListedSeriesNames();
  InstallOutsideValueReader(&g_read.series);
  LoadAliases();
  Init();
  const std::string name = DataBaseName(g_read.unit.c_str());
  const FameCalls& f = Fame();
  std::vector<char> text(name.begin(), name.end());
  text.push_back('\0');
  int32_t status = 0;
  f.cfmopdb(&status, &g_read.key, text.data(), 1);
  // Status 5 covers a base that is not open for the requested access. The key is closed and the
  // open tried once more; the status of the close is overwritten, so only the second open decides.
  if (status == 5) {
    f.cfmcldb(&status, g_read.key);
    f.cfmopdb(&status, &g_read.key, text.data(), 1);
  }
  Check("cfmopdb", status);
  // Set after Check has passed, so the cleanup does not close a key that was never opened.
  g_read.open = true;
  Import().series_count = 100000;
  Import().progress_position = 0;
  return true;
}

bool ReadNextName(SeriesHeader*) {
  if (g_read.position >= g_read.names.size()) return false;
  const std::string& name = g_read.names[g_read.position++];
  // Two names travel on from here: the object name is used for the FAME calls and warnings, while
  // the field token keeps the listed name, which ReadSeriesHead puts into the header.
  g_read.object = FameName(name.c_str());
  SetFieldToken(name.c_str(), name.size());
  return true;
}

// The text must hold a terminating zero, since strlen finds its end; ReadSeriesHead writes one
// into the last byte. Blank text gives an empty string, and longer text is cut to 79 characters.
std::string Trimmed(const std::vector<char>& text) {
  std::string s(text.data(), std::strlen(text.data()));
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, std::min<size_t>(b - a + 1, 79));
}

// Several FAME frequencies share one count because they differ in more than the number of periods,
// so that difference is lost here: 192 to 203 all become one period a year. Zero tells
// SourceCalendar that the frequency is not of this kind.
int PeriodsAYear(int32_t frequency) {
  if (frequency == 32) return 36;
  if (frequency == 128) return 24;
  if (frequency == 129) return 12;
  if (frequency == 144 || frequency == 145) return 6;
  if (frequency >= 160 && frequency <= 162) return 4;
  if (frequency >= 192 && frequency <= 203) return 1;
  if (frequency >= 204 && frequency <= 209) return 2;
  return 0;
}

// The calendar of a FAME frequency starting at the year and period.
void SourceCalendar(int32_t frequency, int32_t year, int32_t period) {
  CalendarScheme c;
  ImportState& s = Import();
  s.source_offset = 0;
  const bool day_based = frequency == 8 || frequency == 9 || (frequency >= 16 && frequency <= 22) ||
                         (frequency >= 64 && frequency <= 77);
  if (day_based) {
    const FameCalls& f = Fame();
    int32_t status = 0, date = 0, y = 0, m = 0, d = 0;
    // Year and period alone do not give a day, so they are converted to a FAME date and from there
    // to year, month and day.
    f.cfmpdat(&status, frequency, &date, year, period);
    Check("cfmpdat", status);
    f.cfmdatd(&status, frequency, date, &y, &m, &d);
    Check("cfmdatd", status);
    if (frequency == 9) {
      c.kind = kFreqDaysPerWeek;
      c.param = 5;
    } else {
      c.kind = kFreqEveryNDays;
      // Frequency 8 steps by one day, 16 to 22 by seven and 64 to 77 by fourteen. The weekday that
      // the code carries is not stored; the start date already fixes it.
      c.param = frequency == 8 ? 1 : frequency <= 22 ? 7 : 14;
    }
    c.start_year = y;
    // On a calendar counted in days, start_period holds the month, not a period of the year.
    c.start_period = m;
    c.start_day = d;
    c.base = static_cast<int32_t>(DayNumberFromDate(y, m, d));
  } else if (const int periods = PeriodsAYear(frequency); periods > 0) {
    c.kind = kFreqPerYear;
    c.param = periods;
    c.base = 0;
    c.start_year = year;
    c.start_period = period;
  } else {
    // Irregular: observations from the period given, on an undated calendar.
    c = UndatedCalendar();
    // Offsets count from zero and periods from one, so a series that begins at period 5 gets
    // offset 4.
    s.source_offset = period > 1 ? period - 1 : 0;
  }
  SetLabelDigits(&c);
  s.source = c;
}

bool ReadSeriesHead(SeriesHeader* header) {
  const FameCalls& f = Fame();
  g_read.series.Clear();
  std::vector<char> object(g_read.object.begin(), g_read.object.end());
  object.push_back('\0');
  int32_t status = 0, description_length = 0, documentation_length = 0;
  f.cfmdlen(&status, g_read.key, object.data(), &description_length, &documentation_length);
  // An object that does not exist costs a warning and only this series, whereas other failures of
  // the call raise an error.
  if (status == 13) {
    ReportWarning(1830, g_read.object);
    return false;
  }
  Check("cfmdlen", status);
  // The reported lengths are held between 0 and 1048576, so a negative or huge length cannot upset
  // the allocation. One byte more is kept for the terminating zero.
  std::vector<char> description(static_cast<size_t>(std::clamp(description_length, 0, 1 << 20)) + 1, ' ');
  std::vector<char> documentation(static_cast<size_t>(std::clamp(documentation_length, 0, 1 << 20)) + 1, ' ');
  description.back() = documentation.back() = '\0';
  int32_t cls = 0, type = 0, frequency = 0, basis = 0, observed = 0, fy = 0, fp = 0, ly = 0, lp = 0;
  int32_t cy = 0, cm = 0, cd = 0, my = 0, mm = 0, md = 0;
  f.cfmwhat(&status, g_read.key, object.data(), &cls, &type, &frequency, &basis, &observed, &fy, &fp, &ly, &lp,
            &cy, &cm, &cd, &my, &mm, &md, description.data(), documentation.data());
  Check("cfmwhat", status);
  // The terminators are written again because the call may have filled the buffers to the last
  // byte.
  description.back() = documentation.back() = '\0';
  header->comment_count = 0;
  for (const std::string& line : {Trimmed(description), Trimmed(documentation)})
    if (!line.empty()) StrCopyN(header->comments[header->comment_count++], line.c_str(), kHeaderCommentLength - 1);
  if (cls != 1 || (type != 1 && type != 3 && type != 5) || frequency == 0) {
    char text[128];
    std::snprintf(text, sizeof text, "object with class = %d,  type = %d,  frequency = %d", static_cast<int>(cls),
                  static_cast<int>(type), static_cast<int>(frequency));
    RaiseError(1840, "legal MOLV time series from FAME data base", text);
  }
  if (fy == -1 || fp == -1) {
    ReportWarning(1864, g_read.object, "it holds no observations");
    return false;
  }
  // Starting at period 1 makes the range cover the object from its beginning, and SourceCalendar
  // then returns offset 0.
  if (frequency == 232) fp = 1;
  int32_t range[3] = {};
  // For reading, both ends of the range are given and the count is the result. It starts at -1, so
  // a call that leaves it untouched is caught by the test below.
  int32_t count = -1;
  f.cfmsrng(&status, frequency, &fy, &fp, &ly, &lp, range, &count);
  if (count < 0 || count > (1 << 28)) {
    ReportWarning(1864, g_read.object, "its range has no length");
    return false;
  }
  SourceCalendar(frequency, fy, fp);
  const size_t n = static_cast<size_t>(count);
  std::vector<double>& values = g_read.series.values;
  values.resize(n);
  // The call takes an untyped pointer, so the element type of the buffer must fit the object:
  // double for type 5, 32-bit integer for type 3 and float for type 1. A wrong match would misread
  // the values or overrun the buffer.
  if (type == 5) {
    std::vector<double> buffer(n);
    f.cfmrrng_f(&status, g_read.key, object.data(), range, buffer.data(), 0, nullptr);
    Check("cfmrrng", status);
    for (size_t i = 0; i < n; ++i) values[i] = IsFameMissingDouble(buffer[i]) ? MissingValue : buffer[i];
  } else if (type == 3) {
    std::vector<int32_t> buffer(n);
    f.cfmrrng_f(&status, g_read.key, object.data(), range, buffer.data(), 0, nullptr);
    Check("cfmrrng", status);
    for (size_t i = 0; i < n; ++i)
      values[i] = buffer[i] >= 253 && buffer[i] <= 255 ? MissingValue : static_cast<double>(buffer[i]);
  } else {
    std::vector<float> buffer(n);
    f.cfmrrng_f(&status, g_read.key, object.data(), range, buffer.data(), 0, nullptr);
    Check("cfmrrng", status);
    for (size_t i = 0; i < n; ++i)
      values[i] = IsFameMissingFloat(buffer[i]) ? MissingValue : static_cast<double>(buffer[i]);
  }
  Import().observations = count;
  StrCopyTrimRight(header->name, TrimFieldToken(), kImportNameLength);
  return true;
}

void ReadClose() {
  if (!g_read.open) return;
  // Cleared before the call, so that an error raised by Check does not lead the cleanup in
  // ReadFameData to close the same key again.
  g_read.open = false;
  int32_t status = 0;
  Fame().cfmcldb(&status, g_read.key);
  Check("cfmcldb", status);
}

// ---- Writing ----------------------------------------------------------------

struct Writer {
  int32_t key = 0;
  bool open = false;
  std::string object;
  int32_t frequency = 232, first_year = -1, first_period = 1;
  std::vector<double> values;
  bool no_data = false;
};
Writer g_write;

// FAME's missing value for doubles: the second missing float, widened.
constexpr uint64_t kFameMissingDoubleBits = 0x47E0000200000000ull;

void OpenWriteBase(const std::string& name, bool append) {
  const FameCalls& f = Fame();
  std::vector<char> text(name.begin(), name.end());
  text.push_back('\0');
  int32_t status = 0;
  if (append) {
    // Update an existing data base; create it when there is none.
    f.cfmopdb(&status, &g_write.key, text.data(), 4);
    // Only statuses 22 and 23 lead on to the open with mode 3; any other failure of the update is
    // raised as an error.
    if (status != 22 && status != 23) {
      Check("cfmopdb", status);
      g_write.open = true;
      return;
    }
  }
  f.cfmopdb(&status, &g_write.key, text.data(), 3);
  Check("cfmopdb", status);
  g_write.open = true;
}

void WriteBeginSeries(void*, WriteItem* item, const SeriesHeader* header) {
  const FameCalls& f = Fame();
  g_write.object = FameName(item->name);
  std::vector<char> object(g_write.object.begin(), g_write.object.end());
  object.push_back('\0');
  g_write.values.clear();
  g_write.no_data = item->first > item->last;
  int32_t status = 0;
  if (header && header->comment_count >= 1) {
    std::string line = header->comments[0];
    f.cfmsdes(&status, g_write.key, object.data(), line.data());
    Check("cfmsdes", status);
  }
  if (header && header->comment_count >= 2) {
    std::string line = header->comments[1];
    f.cfmsdoc(&status, g_write.key, object.data(), line.data());
    Check("cfmsdoc", status);
  }
  CalendarScheme c;
  CalendarStartingAt(item->first, item->calendar, &c);
  // These defaults describe a series without dates, numbered by its entry. They stand for undated
  // calendars and for steps the branches below find no code for, such as every 10 days.
  g_write.frequency = 232;
  g_write.first_year = -1;
  g_write.first_period = item->first;
  if (c.structure == kCalendarIntraday) {
    const int32_t n = c.per;
    int32_t base = 0, units = 0;
    // The largest unit that divides the day evenly is taken. With 8 observations a day the step is
    // 3 on base 228; 48 do not divide 24, so they give 30 on base 227; 2880 give 30 on base 226.
    if (n > 0 && 24 % n == 0) base = 228, units = 24 / n;
    else if (n > 0 && 1440 % n == 0) base = 227, units = 1440 / n;
    else if (n > 0 && 86400 % n == 0) base = 226, units = 86400 / n;
    if (base != 0) {
      f.cfmpfrq(&status, &g_write.frequency, base, units, 0, 0);
      Check("cfmpfrq", status);
    }
    g_write.first_year = c.start_year;
  } else if (c.kind == kFreqEveryNDays || c.kind == kFreqDaysPerWeek) {
    int32_t code = 232;
    const int weekday = DayOfWeek(c.start_year, c.start_period, c.start_day);  // 1 Monday .. 7 Sunday
    if (c.kind == kFreqDaysPerWeek)
      code = 9;
    else if (c.param == 1)
      code = 8;
    else if (c.param == 7)
      code = 16 + weekday % 7;
    else if (c.param == 14)
      code = 64 + weekday % 7;
    if (code != 232) {
      int32_t date = 0;
      f.cfmddat(&status, code, &date, c.start_year, c.start_period, c.start_day);
      // A two-week step has two possible phases for each weekday, seven codes apart. If the start
      // date does not fall in the first, the second is tried: a Monday start tries 65 and then 72.
      // Check sees only the last status.
      if (status != 0 && c.param == 14 && c.kind == kFreqEveryNDays) {
        code += 7;
        f.cfmddat(&status, code, &date, c.start_year, c.start_period, c.start_day);
      }
      Check("cfmddat", status);
      f.cfmdatp(&status, code, date, &g_write.first_year, &g_write.first_period);
      Check("cfmdatp", status);
    }
    g_write.frequency = code;
  } else if (c.kind == kFreqPerYear) {
    // Where several FAME codes share a count, one is picked for writing; PeriodsAYear maps each of
    // these seven codes back to the same count.
    switch (c.param) {
      case 36: g_write.frequency = 32; break;
      case 24: g_write.frequency = 128; break;
      case 12: g_write.frequency = 129; break;
      case 6: g_write.frequency = 145; break;
      case 4: g_write.frequency = 162; break;
      case 2: g_write.frequency = 209; break;
      case 1: g_write.frequency = 203; break;
      default:
        f.cfmpfrq(&status, &g_write.frequency, 225, c.param, 0, 0);
        Check("cfmpfrq", status);
    }
    // A two-digit year is taken as one of the 1900s, so 85 becomes 1985.
    g_write.first_year = c.start_year < 100 ? c.start_year + 1900 : c.start_year;
    g_write.first_period = c.start_period;
  } else if (!IsUndatedKind(c.kind)) {
    RaiseError(1853, item->name);
  }
  // Widening to 64 bits before subtracting keeps the length from overflowing. Entries 3 to 10
  // reserve 8 values; an empty range is skipped because its length could turn into a huge unsigned
  // size.
  if (!g_write.no_data) g_write.values.reserve(static_cast<size_t>(int64_t(item->last) - item->first + 1));
}

void WriteValue(void*, WriteItem* item) {
  if (IsValidValue(item->value)) {
    g_write.values.push_back(item->value);
  } else {
    // A missing entry still takes its place in the vector. Values are stored by position from the
    // first period, so leaving one out would shift all later ones.
    double missing;
    std::memcpy(&missing, &kFameMissingDoubleBits, 8);
    g_write.values.push_back(missing);
  }
}

void WriteEndSeries(void*, WriteItem*) {
  const FameCalls& f = Fame();
  std::vector<char> object(g_write.object.begin(), g_write.object.end());
  object.push_back('\0');
  int32_t status = 0, cls = 0, type = 0, freq = 0, fy = 0, fp = 0, ly = 0, lp = 0;
  f.cfmosiz(&status, g_write.key, object.data(), &cls, &type, &freq, &fy, &fp, &ly, &lp);
  // Success here means that the object exists. It is deleted so that it can be created anew with
  // this series' frequency and type; otherwise the status is simply overwritten by the next call.
  if (status == 0) {
    f.cfmdlob(&status, g_write.key, object.data());
    Check("cfmdlob", status);
  }
  // Type 5 matches the vector of doubles written below and is the type that ReadSeriesHead reads
  // into doubles. A series without data still gets its object, only without values.
  f.cfmnwob(&status, g_write.key, object.data(), 1, g_write.frequency, 5, 1, 4);
  Check("cfmnwob", status);
  if (!g_write.no_data) {
    int32_t first_year = g_write.first_year, first_period = g_write.first_period, last_year = -1, last_period = -1;
    int32_t range[3] = {};
    int32_t count = static_cast<int32_t>(g_write.values.size());
    // Here the count and the start are given and the end is left at -1, the reverse of the use in
    // ReadSeriesHead.
    f.cfmsrng(&status, g_write.frequency, &first_year, &first_period, &last_year, &last_period, range, &count);
    Check("cfmsrng", status);
    f.cfmwrng_f(&status, g_write.key, object.data(), range, g_write.values.data(), 0, nullptr);
    Check("cfmwrng", status);
  }
  g_write.values.clear();
}

void WriteClose() {
  if (!g_write.open) return;
  g_write.open = false;
  int32_t status = 0;
  Fame().cfmcldb(&status, g_write.key);
  Check("cfmcldb", status);
}

// A data base left open by an error is closed without a second error.
void CloseQuietly(bool* open, int32_t key) {
  if (!*open) return;
  *open = false;
  int32_t status = 0;
  // The status is dropped because this runs from destructors, and an exception leaving a
  // destructor would end the program.
  Fame().cfmcldb(&status, key);
}

}  // namespace

const FameCalls& BuiltinFameStub() { return kStub; }

// Keys and the initialised state belong to the old table, so Init has to run again on the new one.
void SetFameCalls(const FameCalls* calls) {
  g_calls = calls;
  g_initialised = false;
}

void SetFameCallsLoader(const FameCalls* (*loader)()) { g_loader = loader; }

void ReadFameData(const char* unit_name) {
  // Tested before anything is opened, so an empty list does not even start FAME.
  if (ListedSeriesNames().empty())
    RaiseError(1840, "non-empty list of series for DATA(FORMAT=FAME)", "empty list of series");
  struct CloseAtEnd {
    ~CloseAtEnd() {
      CloseQuietly(&g_read.open, g_read.key);
      g_read = Reader{};
    }
  } closer;
  g_read = Reader{};
  // The unit name is stored after the reset, which would otherwise wipe it, and ReadOpen picks it
  // up from there.
  g_read.unit = unit_name;
  ReadSeriesBySeries(ReadOpen, ReadNextName, nullptr, ReadSeriesHead, ReportUnreadSeries, ReadClose);
}

void WriteFameData(const char* unit_name, int32_t count) {
  IOUnit* unit = FindIOUnit(unit_name, kFindMustExist);
  // The append flag is taken from the unit before DataBaseName closes its stream.
  const bool append = (ResolvedIOUnit(unit)->mode & kUnitAppend) != 0;
  const std::string base = DataBaseName(unit_name);
  LoadAliases();
  Init();
  struct CloseAtEnd {
    ~CloseAtEnd() {
      CloseQuietly(&g_write.open, g_write.key);
      g_write = Writer{};
    }
  } closer;
  OpenWriteBase(base, append);
  const SeriesWriter writer{nullptr, WriteBeginSeries, WriteValue, WriteEndSeries, nullptr};
  WriteSeriesBySeries(count, writer, nullptr);
  // Closing here lets a failure be reported as an error. The guard above then finds open already
  // false and only resets g_write; it closes the base itself when an error cuts the run short.
  WriteClose();
}

const char* FameStatusText(int32_t status) {
  // The table is built at the first call and holds string literals, so the returned pointer stays
  // valid for the whole program.
  static const std::map<int32_t, const char*> kTexts = {
      {0, "Success."},
      {1, "HLI has already been initialized."},
      {2, "HLI has not been initialized."},
      {3, "HLI has already been finished and cannot be reinitialized in the same session."},
      {4, "A bad file name was given."},
      {5, "A bad or unauthorized file access mode was given or the given data base is not open for the requested "
          "access."},
      {6, "A bad data base key was given."},
      {8, "A bad starting year or period was given for a range."},
      {9, "A bad ending year or period was given for a range."},
      {10, "A bad number of observations was given for a range."},
      {13, "The given object does not exist."},
      {14, "A bad range was given."},
      {15, "The target object already exists."},
      {16, "A bad object type was given or the given object has the wrong type."},
      {17, "A bad frequency was given or the given object has the wrong frequency."},
      {18, "The oldest data has been truncated."},
      {20, "The data base has not been posted or closed."},
      {21, "The file is already in use."},
      {22, "The file is not a FAME data base."},
      {23, "Trying to read or update a file that does not exist."},
      {24, "Trying to create a file that already exists."},
      {25, "The name given is not a legal FAME name or is a FAME reserved word."},
      {26, "A bad object class was given or the given object has the wrong class."},
      {27, "A bad OBSERVED attribute was given."},
      {28, "A bad BASIS attribute was given."},
      {29, "The data object already exists."},
      {30, "A bad month was given."},
      {31, "A bad fiscal year label was given."},
      {32, "A bad missing value type was given."},
      {33, "A bad value index was given."},
      {34, "Wildcarding has not been initialized for the data base or has since been invalidated."},
      {35, "A bad number of characters was given."},
      {36, "A bad growth factor was given."},
      {37, "Maximum # of files already open or no disk space is available."},
      {38, "Can't update or share an old data base."},
      {39, "The data base must be posted."},
      {40, "Can't write to a special data base."},
      {41, "A bad flag was given."},
      {42, "Can't perform operation on packed data base"},
      {43, "The data base is not empty"},
      {44, "A bad attribute name was given."},
      {45, "A duplicate was ignored."},
      {46, "A bad year was given."},
      {47, "A bad period was given."},
      {48, "A bad day was given."},
      {49, "A bad date was given."},
      {50, "A bad date selector was given."},
      {51, "A bad date relation value was given."},
      {52, "A bad hour, minute or second was given."},
      {56, "A bad # of units was given"},
      {57, "This operation not allowed in current contex"},
      {58, "This object is locked by the FAME session"},
      {59, "Could not connect to another machine to open the data base.  Possible reasons include: Bad user or "
           "password, server not running on other machine.  Also used for lost connection."},
      {60, "FAME process has terminated"},
      {61, "Data base server process on other machine terminated unexpectedly."},
      {62, "Access to a remote data base has been temporarily suspended.  Try again later."},
      {63, "Remote host does not support current intermachine protocol version"},
      {64, "Remote host client limit exceeded."},
      {65, "Bad user name or password in file spec for remote host"},
      {66, "Could not start server process on remote host."},
      {67, "Bad option"},
      {68, "Bad value for this option"},
      {69, "Operation not supported on this data base"},
      {70, "A bad length was given."},
      {71, "A NULL ptr was given."},
      {72, "Invalid for read only hli"},
      {73, "Data base contains new features unknown to this older HLI release.  Link with a newer version of the "
           "HLI."},
      {74, "An invalid name was specified for a GLNAME or GLFORMULA.  Check the %k prefix of the name and the "
           "dimension of the data base.  For %1 names, the rest of the name must also be a valid name.  Also used "
           "for invalid aliases of a GLNAME or GLFORMULA."},
      {511, "HLI internal failure."},
  };
  const auto it = kTexts.find(status);
  return it == kTexts.end() ? "Unrecognized HLI status indicator." : it->second;
}
