/*
 * Reads the listed series out of Citibase files by handing a set of callbacks to
 * ReadSeriesBySeries. The callbacks pass data through the single global g_citi: Open loads the
 * directory and sorts the requested names, NextName picks the key file and leaves a record number,
 * and SeriesHead turns that record into a calendar, values and a comment. SeriesHead therefore
 * relies on a NextName call before it, and NextName on Open. The key file last opened stays open
 * between series until another is needed or Close runs.
 */
#include "dataio/outside/citibase.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/io/fieldtokens.h"
#include "dataio/engine/datahooks.h"
#include "dataio/engine/importengine.h"
#include "dataio/outside/outsideread.h"
#include "core/base/hooks.h"

namespace {

// Key names and requested names are both cut to this length, so a longer listed name still finds
// its key.
constexpr size_t kKeyNameLength = 13;
constexpr int64_t kIndexRecordSize = 84;
constexpr size_t kDirectoryLineLength = 79;

struct KeyEntry {
  std::string name;
  int32_t record = 0;
};

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Outlives a run, so Open has to reset what an earlier read left behind.
struct CitiState {
  std::string directory;
  std::vector<std::string> key_files;  // highest name of each key file, upper case
  std::vector<std::string> requested;  // sorted
  size_t position = 0;
  int open_key = 0;  // 0: none
  FilePtr index, data;
  std::vector<KeyEntry> keys;
  // From the key file, counted from 1; -1 when the key file does not hold the name.
  int32_t record = 0;
  OutsideValues series;
};
CitiState g_citi;

std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Up to 14 characters, any case, a blank ending a name like its end.
int NameCompare(const std::string& a, const std::string& b) {
  // A blank counts as 0, the same as the end, so "GNP " equals "GNP" and whatever follows the
  // blank is ignored.
  for (size_t i = 0; i < 14; ++i) {
    int ca = i < a.size() && a[i] != ' ' ? std::toupper(static_cast<unsigned char>(a[i])) : 0;
    int cb = i < b.size() && b[i] != ' ' ? std::toupper(static_cast<unsigned char>(b[i])) : 0;
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
  }
  return 0;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.pop_back();
  return s;
}

// The file of the folder whose name matches in any case; empty when none.
std::string FindFile(const std::string& name) {
  // An exact match wins; the folder is scanned only when there is none.
  const std::filesystem::path folder = g_citi.directory.empty() ? "." : g_citi.directory;
  std::error_code ec;
  const std::filesystem::path exact = folder / name;
  if (std::filesystem::is_regular_file(exact, ec)) return exact.string();
  const std::string wanted = Upper(name);
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (Upper(it->path().filename().string()) == wanted && it->is_regular_file(ec)) return it->path().string();
  }
  return {};
}

FilePtr OpenFile(const std::string& name, const char* mode) {
  const std::string path = FindFile(name);
  return FilePtr(path.empty() ? nullptr : std::fopen(path.c_str(), mode));
}

// Sets the folder before looking for citi.dir, because FindFile searches there and Open names it
// in its error. A key file's number is its line's position counted from 1, so a blank line uses up
// a number too.
bool LoadDirectory() {
  const char* dir = std::getenv("MOLV_CITIBASE");
  g_citi.directory = dir ? dir : "";
  g_citi.key_files.clear();
  FilePtr f = OpenFile("citi.dir", "rb");
  if (!f) return false;
  char line[kDirectoryLineLength + 1];
  while (std::fgets(line, sizeof line, f.get())) {
    const size_t n = std::strlen(line);
    // The rest of a longer line is not a line of its own.
    if (n == kDirectoryLineLength && line[n - 1] != '\n') {
      int c;
      while ((c = std::fgetc(f.get())) != EOF && c != '\n') {
      }
    }
    g_citi.key_files.push_back(Upper(TrimRight(line)));
  }
  return true;
}

// A lone key file has no number in its name; with two or more they are CITI1, CITI2 and so on.
std::string KeyBaseName(int key) {
  return g_citi.key_files.size() < 2 ? std::string("CITI") : "CITI" + std::to_string(key);
}

bool OpenKeyFile(int key) {
  if (key == g_citi.open_key) return true;
  // The old files are dropped and open_key cleared first, so a failed open leaves no key marked as
  // open and the next call tries again.
  g_citi.index.reset();
  g_citi.data.reset();
  g_citi.open_key = 0;
  const std::string base = KeyBaseName(key);
  FilePtr keys = OpenFile(base + ".KEY", "rb");
  FilePtr index = OpenFile(base + ".IND", "rb");
  FilePtr data = OpenFile(base + ".DB", "rb");
  if (!keys || !index || !data) {
    Hooks().show_alert("Couldn't Open Data Files");
    return false;
  }
  g_citi.keys.clear();
  std::string line;
  // The second condition lets a last line without a newline through once more, to be parsed before
  // the break.
  for (int c; (c = std::fgetc(keys.get())) != EOF || !line.empty();) {
    if (c != EOF && c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    char name[64] = {};
    unsigned record = 0;
    // A line without both fields, or with a record above 65535, is passed over.
    if (std::sscanf(line.c_str(), "%63s %u", name, &record) == 2 && record <= 65535) {
      std::string n(name);
      if (n.size() > kKeyNameLength) n.resize(kKeyNameLength);
      g_citi.keys.push_back({n, static_cast<int32_t>(record)});
    }
    line.clear();
    if (c == EOF) break;
  }
  g_citi.index = std::move(index);
  g_citi.data = std::move(data);
  g_citi.open_key = key;
  return true;
}

bool Open() {
  g_citi.open_key = 0;
  g_citi.index.reset();
  g_citi.data.reset();
  g_citi.keys.clear();
  if (!LoadDirectory()) RaiseError(1803, (g_citi.directory.empty() ? std::string(".") : g_citi.directory) + "/citi.dir");
  g_citi.requested = ListedSeriesNames();
  // In name order, requests for the same key file tend to follow each other, which saves reopening
  // files.
  std::sort(g_citi.requested.begin(), g_citi.requested.end(),
            [](const std::string& a, const std::string& b) { return NameCompare(a, b) < 0; });
  g_citi.position = 0;
  // The address stays good because g_citi is global; SeriesHead refills the same object for each
  // series.
  InstallOutsideValueReader(&g_citi.series);
  Import().series_count = static_cast<int32_t>(g_citi.requested.size());
  Import().progress_position = 0;
  return true;
}

bool NextName(SeriesHeader*) {
  if (g_citi.position >= g_citi.requested.size()) return false;
  const std::string& listed = g_citi.requested[g_citi.position++];
  std::string name = TrimRight(listed.substr(0, kKeyNameLength));
  const std::string upper = Upper(name);
  int key = 0;
  // Takes the first key file whose highest name is not below the wanted one, which relies on
  // citi.dir being in ascending order. With highest names GDP and PZU, IP goes to key 2. Both
  // sides are upper case because this comparison minds case.
  for (size_t i = 0; i < g_citi.key_files.size(); ++i)
    if (g_citi.key_files[i] >= upper) {
      key = static_cast<int>(i + 1);
      break;
    }
  if (key == 0 || !OpenKeyFile(key)) return false;
  g_citi.record = -1;
  for (const KeyEntry& e : g_citi.keys)
    if (NameCompare(e.name, name) == 0) {
      g_citi.record = e.record;
      break;
    }
  // The series keeps its listed name; the key knows 13 characters of it.
  SetFieldToken(listed.c_str(), listed.size());
  return true;
}

uint16_t Le16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// Returns false so that a check can warn and leave SeriesHead in one statement.
bool Skip(const char* name, const char* why) {
  ReportWarning(1864, name, why);
  return false;
}

bool SeriesHead(SeriesHeader* header) {
  char name[kFieldTokenMax + 1];
  StrCopyN(name, TrimFieldToken(), kFieldTokenMax);
  g_citi.series.Clear();
  if (g_citi.record < 0) {
    ReportWarning(1830, name);
    return false;
  }
  // Records count from 1, so 0 would seek before the start of the index.
  if (g_citi.record == 0) return Skip(name, "record 0 in the key file");
  unsigned char rec[kIndexRecordSize];
  if (std::fseek(g_citi.index.get(), (g_citi.record - 1) * kIndexRecordSize, SEEK_SET) != 0 ||
      std::fread(rec, 1, sizeof rec, g_citi.index.get()) != sizeof rec)
    return Skip(name, "record past the end of the index");
  int periods = 0;
  switch (rec[0]) {
    case 3: periods = 12; break;
    case 4: periods = 4; break;
    case 5: periods = 1; break;
    default: return Skip(name, "unknown frequency code");
  }
  // Dates are year times 100 plus period: bytes 4F 1D give 7503, which is 1975, period 3.
  const int start = Le16(rec + 2), end = Le16(rec + 4);
  const int first_year = start / 100 + 1900, last_year = end / 100 + 1900;
  int first_period = start % 100, last_period = end % 100;
  // Annual ranges name the year alone.
  if (periods == 1 && first_period == 0 && last_period == 0) first_period = last_period = 1;
  if (first_period < 1 || first_period > periods || last_period < 1 || last_period > periods)
    return Skip(name, "period outside the year");
  // Both ends are included: monthly 4701 to 8812 gives 41 * 12 + 12 - 1 + 1 = 504. Two 16-bit
  // dates span at most 656 years, so the count stays within 7872 and the buffer small.
  const int64_t count =
      int64_t(last_year - first_year) * periods + last_period - first_period + 1;
  if (count < 1) return Skip(name, "end before the start");
  // Counted from 1 in 4-byte values, not bytes: position 505 starts at byte 2016.
  const uint32_t position = Le32(rec + 8);
  if (position < 1) return Skip(name, "values past the end of the data file");
  std::vector<unsigned char> bytes(static_cast<size_t>(count) * 4);
  if (std::fseek(g_citi.data.get(), static_cast<long>((int64_t(position) - 1) * 4), SEEK_SET) != 0 ||
      std::fread(bytes.data(), 1, bytes.size(), g_citi.data.get()) != bytes.size())
    return Skip(name, "values past the end of the data file");
  g_citi.series.values.resize(static_cast<size_t>(count));
  for (size_t i = 0; i < g_citi.series.values.size(); ++i) {
    const uint32_t bits = Le32(bytes.data() + 4 * i);
    float f;
    // The bits were put together from little-endian bytes, so the copy gives the same float on any
    // host byte order.
    std::memcpy(&f, &bits, 4);
    // A float that is no number (NaN, infinity) reads as NA.
    g_citi.series.values[i] = std::isfinite(f) ? static_cast<double>(f) : MissingValue;
  }
  // Every check that can refuse the series is above, so a skipped one leaves the import calendar
  // and the header untouched.
  CalendarScheme& c = Import().source;
  c = CalendarScheme{};
  c.kind = kFreqPerYear;
  c.param = periods;
  c.base = 0;
  c.start_year = first_year;
  c.start_period = first_period;
  SetLabelDigits(&c);
  Import().source_offset = 0;
  Import().observations = static_cast<int32_t>(count);
  StrCopyTrimRight(header->name, name, kImportNameLength);
  // The text fills the remaining 72 of the 84 bytes and may lack a NUL; find then gives npos and
  // substr keeps it all.
  std::string description(reinterpret_cast<const char*>(rec + 12), 72);
  description = TrimRight(description.substr(0, description.find('\0')));
  header->comment_count = 0;
  if (!description.empty()) header->SetSingleComment(description);
  return true;
}

// The key list stays in memory, but with open_key at 0 OpenKeyFile reloads it before it is used
// again.
void Close() {
  g_citi.index.reset();
  g_citi.data.reset();
  g_citi.open_key = 0;
  g_citi.series.Clear();
}

}  // namespace

void ReadCitibaseData() {
  // The destructor closes the files on a normal return and also when an exception unwinds through
  // here.
  struct CloseAtEnd {
    ~CloseAtEnd() { Close(); }
  } closer;
  ReadSeriesBySeries(Open, NextName, nullptr, SeriesHead, ReportUnreadSeries, nullptr);
}
