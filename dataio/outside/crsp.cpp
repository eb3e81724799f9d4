/*
 * Reads listed CRSP series through an installed table of library calls and hands them to the
 * import engine. ReadCrspData passes Open, NextName and SeriesHead as callbacks: the first opens
 * the file set and loads a calendar, the second parses a name and fetches its series, the third
 * turns the fetched bytes into doubles for the installed value reader. They share g_crsp, and
 * SetCrspCalls must have supplied a table before a read.
 */
#include "dataio/outside/crsp.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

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

const CrspCalls* g_calls = nullptr;

struct CrspState {
  int32_t handle = -1;
  std::vector<std::string> names;
  size_t position = 0;
  CrspSeries series;
  OutsideValues values;
  bool read_ok = false;
};
CrspState g_crsp;

// The elements lie packed in a byte buffer, so each is copied out with memcpy, which needs no
// alignment. Element 3 starts at byte 24 for type 4 and at byte 12 for the others.
double Element(int32_t i) {
  const CrspSeries& s = g_crsp.series;
  const unsigned char* p = s.bytes.data() + static_cast<size_t>(i) * (s.data_type == 4 ? 8 : 4);
  switch (s.data_type) {
    case 1: {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    case 2: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    case 4: {
      double d;
      std::memcpy(&d, p, 8);
      return d;
    }
    default:
      return MissingValue;
  }
}

bool Open() {
  IOUnit* unit = FindIOUnit("CRSP", kFindIfHasFile);
  if (!g_calls) RaiseError(1865, "CRSP access (CRSP_DLL)", "CRSP stock files");
  const std::string path = unit ? DataDirectoryPath(GetUnitFileName(unit)) : std::string();
  if (unit) CloseIOUnitStream(ResolvedIOUnit(unit));
  // The handle goes into g_crsp before the calendar steps can raise an error, so the closer in
  // ReadCrspData finds it and closes the file set.
  g_crsp.handle = g_calls->open(unit ? path.c_str() : nullptr);
  if (g_crsp.handle == -1) RaiseError(1803, unit ? GetUnitFileName(unit) : std::string("CRSP"));
  const CalendarScheme& target = Import().target;
  const int32_t calendar = target.structure == kCalendarPlain ? CrspCalendarOf(target.kind, target.param) : 0;
  if (calendar == 0) RaiseError(1838);
  if (!g_calls->load_calendar(g_crsp.handle, calendar)) RaiseError(1803, "CRSP calendar " + std::to_string(calendar));
  InstallOutsideValueReader(&g_crsp.values);
  Import().series_count = static_cast<int32_t>(g_crsp.names.size());
  Import().progress_position = 0;
  return true;
}

bool NextName(SeriesHeader*) {
  while (g_crsp.position < g_crsp.names.size()) {
    const std::string& listed = g_crsp.names[g_crsp.position++];
    SetFieldToken(listed.c_str(), listed.size());
    char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(listed[0])));
    if (kind != 'P' && kind != 'R' && kind != 'V' && kind != 'B' && kind != 'A') kind = 'P';
    char* end = nullptr;
    const long permno = std::strtol(listed.c_str() + 1, &end, 10);
    g_crsp.series = CrspSeries{};
    // All that follows the letter must be a positive 32-bit number before the library is asked:
    // "r12345" reads kind R of 12345, while "IBM" fails without a call. The function still returns
    // true so that SeriesHead can warn about the name; false means the end of the list.
    g_crsp.read_ok = end != listed.c_str() + 1 && *end == '\0' && permno > 0 && permno <= INT32_MAX &&
                     g_calls->read_series(g_crsp.handle, static_cast<int32_t>(permno), kind, &g_crsp.series);
    return true;
  }
  return false;
}

bool SeriesHead(SeriesHeader* header) {
  char name[kFieldTokenMax + 1];
  StrCopyN(name, TrimFieldToken(), kFieldTokenMax);
  CrspSeries& s = g_crsp.series;
  g_crsp.values.Clear();
  if (!g_crsp.read_ok) {
    ReportWarning(1830, name);
    return false;
  }
  const size_t width = s.data_type == 4 ? 8 : 4;
  if (s.count < 0 || s.bytes.size() < static_cast<size_t>(s.count) * width) {
    ReportWarning(1864, name, "the library gave fewer values than it counted");
    return false;
  }
  // A data type the reader does not know reads as missing values.
  for (int32_t i = 0; i < s.count; ++i) g_crsp.values.values.push_back(Element(i));
  CalendarScheme c = Import().target;
  // The library has already converted the series to the target's frequency, so the source calendar
  // is the target's with its start moved to the date of the first element.
  const int32_t entry = DateToEntryYMD(c, s.year, s.month, s.day);
  MoveCalendarStart(&c, entry);
  Import().source = c;
  Import().source_offset = 0;
  Import().observations = s.count;
  StrCopyTrimRight(header->name, name, kImportNameLength);
  header->comment_count = 0;
  return true;
}

}  // namespace

void SetCrspCalls(const CrspCalls* calls) { g_calls = calls; }

int32_t CrspCalendarOf(int16_t kind, int32_t param) {
  if (kind == kFreqPerYear) return param == 1 ? 300 : param == 4 ? 310 : param == 12 ? 101 : 0;
  if (kind == kFreqDaysPerWeek) return param == 5 ? 100 : param == 1 ? 500 : 0;
  if (kind == kFreqEveryNDays) return param == 7 ? 500 : 0;
  return 0;
}

void ReadCrspData() {
  struct CloseAtEnd {
    ~CloseAtEnd() {
      if (g_crsp.handle != -1 && g_calls) g_calls->close(g_crsp.handle);
      g_crsp = CrspState{};
    }
  } closer;
  g_crsp = CrspState{};
  g_crsp.names = ListedSeriesNames();
  ReadSeriesBySeries(Open, NextName, nullptr, SeriesHead, ReportUnreadSeries, nullptr);
}
