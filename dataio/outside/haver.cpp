/*
 * Reads series from a Haver data base into the import engine, either the ones the user listed or
 * those met in a walk through the base. A read starts with fresh state in g_haver and hands
 * ReadSeriesBySeries an opener, a step that picks the next name, and SeriesHead. Prepare fetches a
 * variable's calendar and values into g_haver, SeriesHead passes the calendar on, and the engine
 * draws the values through the outside value reader. The library calls must be installed first, or
 * opening raises error 1865.
 */
#include "dataio/outside/haver.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/calendar/calendar.h"
#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "dataio/engine/datahooks.h"
#include "dataio/engine/importengine.h"
#include "dataio/outside/outsideread.h"

namespace {

// Borrowed, not copied: the table must stay alive as long as reads can happen.
const HaverCalls* g_calls = nullptr;

struct HaverState {
  bool open = false;
  bool walk = false;
  std::vector<std::string> names;
  size_t position = 0;
  std::string current;  // the variable of the walk, or the requested name
  OutsideValues series;
  // True only from a successful Prepare until SeriesHead uses the result, so a walk does not fetch
  // the same variable twice.
  bool prepared = false;
  CalendarScheme calendar;
  unsigned char info[kHaverInformationSize] = {};
};
HaverState g_haver;

int32_t Le32(const unsigned char* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                              (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

bool Open() {
  IOUnit* unit = FindIOUnit("HAVER", kFindMustExist);
  if (!g_calls) RaiseError(1865, "Haver DLX (DLXAPI32)", "HAVER data bases");
  const std::string path = DataDirectoryPath(GetUnitFileName(unit));
  CloseIOUnitStream(ResolvedIOUnit(unit));
  if (g_calls->open_database(path.c_str()) != 0) RaiseError(1803, GetUnitFileName(unit));
  // Set only after success, so that Close does not close a base that was never opened.
  g_haver.open = true;
  // The value reader keeps this address, which stays good because resetting g_haver replaces its
  // contents, not the object.
  InstallOutsideValueReader(&g_haver.series);
  Import().series_count = static_cast<int32_t>(g_haver.names.size());
  Import().progress_position = 0;
  g_haver.current.clear();
  return true;
}

bool NextRequested(SeriesHeader*) {
  if (g_haver.position >= g_haver.names.size()) return false;
  const std::string& listed = g_haver.names[g_haver.position++];
  // The lookup uses at most the first ten characters, trimmed, while the token keeps the listed
  // name in full for the series header.
  g_haver.current = TrimRight(listed.substr(0, 10));
  SetFieldToken(listed.c_str(), listed.size());
  return true;
}

bool Prepare();

bool NextVariable(SeriesHeader*) {
  for (;;) {
    unsigned char record[kHaverVariableRecordSize] = {};
    if (g_calls->get_next_var(0, g_haver.current.c_str(), record) != 0) return false;
    const auto* text = reinterpret_cast<const char*>(record);
    const std::string next(text, strnlen(text, kHaverVariableRecordSize));
    // A walk that does not move on would never end.
    if (next.empty() || next == g_haver.current) return false;
    // Moved on before the calls that may fail, so that a variable passed over is not asked for
    // again.
    g_haver.current = next;
    SetFieldToken(next.c_str(), next.size());
    char description[81] = {};
    if (g_calls->get_desc(0, next.c_str(), description, 80) != 0) continue;
    // A variable that cannot be read is passed over before it is stored.
    if (Prepare()) return true;
  }
}

bool Skip(const char* why) {
  ReportWarning(1864, g_haver.current, why);
  return false;
}

// The current variable's calendar and values; false (with its warning) when
// it cannot be read.
bool Prepare() {
  g_haver.prepared = false;
  g_haver.series.Clear();
  unsigned char info[kHaverInformationSize] = {};
  if (g_calls->get_info(0, g_haver.current.c_str(), info) != 0) {
    ReportWarning(1830, g_haver.current);
    return false;
  }
  const int32_t start = Le32(info + 12), count = Le32(info + 20), frequency = Le32(info + 24);
  CalendarScheme c;
  c.base = 0;
  if (frequency == 10) {
    c.kind = kFreqPerYear, c.param = 1;
    // A start of 95 in the low 16 bits gives 1995.
    c.start_year = (start & 0xFFFF) + 1900, c.start_period = 1;
  } else if (frequency == 30) {
    c.kind = kFreqPerYear, c.param = 4;
    // 953 gives year 95 + 1900 = 1995 and quarter 3.
    c.start_year = start / 10 + 1900, c.start_period = start % 10;
  } else if (frequency == 40) {
    c.kind = kFreqPerYear, c.param = 12;
    // 9511 gives 1995 and month 11.
    c.start_year = start / 100 + 1900, c.start_period = start % 100;
  } else if ((frequency >= 51 && frequency <= 57) || frequency == 60) {
    if (frequency == 60)
      c.kind = kFreqDaysPerWeek, c.param = 5;
    else
      c.kind = kFreqEveryNDays, c.param = 7;
    // 950317 gives 1995, month 9503 % 100 = 3 and day 17; 1000229 gives 29 February 2000.
    c.start_year = start / 10000 + 1900, c.start_period = start / 100 % 100, c.start_day = start % 100;
    // The month is tested first, so MonthLength sees only 1 to 12.
    if (c.start_period < 1 || c.start_period > 12 || c.start_day < 1 ||
        c.start_day > MonthLength(c.start_year, c.start_period))
      return Skip("its start date is no date");
    c.base = static_cast<int32_t>(DayNumberFromDate(c.start_year, c.start_period, c.start_day));
  } else {
    return Skip("unknown frequency code");
  }
  // A quarterly start of 955 would give period 5 of 4 and is refused here.
  if (c.kind == kFreqPerYear && (c.start_period < 1 || c.start_period > c.param))
    return Skip("its start period is outside the year");
  if (count < 0 || count > (1 << 26)) return Skip("its number of observations is out of range");
  // The library writes straight into this buffer, so it must be sized first; the check above keeps
  // the allocation within 2^26 values.
  g_haver.series.values.assign(static_cast<size_t>(count), MissingValue);
  int32_t word1 = 0, word2 = 0;
  if (g_calls->get_all_data(0, g_haver.current.c_str(), &word1, &word2, g_haver.series.values.data()) != 0) {
    g_haver.series.Clear();
    return Skip("its data could not be read");
  }
  // 1.0e9 marks a missing observation.
  for (double& v : g_haver.series.values)
    if (v == 1.0e9) v = MissingValue;
  SetLabelDigits(&c);
  g_haver.calendar = c;
  std::memcpy(g_haver.info, info, sizeof info);
  g_haver.prepared = true;
  return true;
}

bool SeriesHead(SeriesHeader* header) {
  // A walk has prepared the variable already; a listed name is prepared here.
  if (!g_haver.prepared && !Prepare()) return false;
  g_haver.prepared = false;
  const unsigned char* info = g_haver.info;
  Import().source = g_haver.calendar;
  Import().source_offset = 0;
  Import().observations = static_cast<int32_t>(g_haver.series.values.size());
  StrCopyTrimRight(header->name, TrimFieldToken(), kImportNameLength);
  const auto* description = reinterpret_cast<const char*>(info + 66);
  const std::string line = TrimRight(std::string(description, strnlen(description, kHaverInformationSize - 66)));
  header->comment_count = 0;
  if (!line.empty()) header->SetSingleComment(line);
  return true;
}

void Close() {
  if (g_haver.open && g_calls) g_calls->close_database();
  g_haver = HaverState{};
}

void Read(bool walk) {
  // Closes the base and clears the state however the read ends, by return or by exception.
  struct CloseAtEnd {
    ~CloseAtEnd() { Close(); }
  } closer;
  g_haver = HaverState{};
  g_haver.walk = walk;
  if (!walk) g_haver.names = ListedSeriesNames();
  ReadSeriesBySeries(Open, walk ? NextVariable : NextRequested, nullptr, SeriesHead,
                     walk ? nullptr : ReportUnreadSeries, nullptr);
}

}  // namespace

void SetHaverCalls(const HaverCalls* calls) { g_calls = calls; }

void ReadHaverData() { Read(false); }

void ReadAllHaverVariables() { Read(true); }
