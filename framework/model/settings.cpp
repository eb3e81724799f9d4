/*
 * Converts settings to and from NAME=value lines and keeps the list of recently used files, newest
 * first. One table drives both reading and writing of the settings, so a new setting needs a
 * single row there. Bad or unknown lines are skipped and leave the earlier values in place. Recent
 * files use the same line form with numbered names, and their paths are made absolute both when
 * added and when read.
 */
#include "framework/model/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {
// Exactly one of text and number is set in each row; the readers test text to choose.
struct SettingRow {
  const char* name;
  std::string Settings::*text;
  int16_t Settings::*number;
};

// Lines are written in this order. Reading takes the first row whose name starts the line, so a
// name that begins with another row's name must stand before it.
constexpr SettingRow kRows[] = {
    {"BATCH", &Settings::batch, nullptr},
    {"BUFFEROUT", nullptr, &Settings::buffer_out},
    {"DREV", &Settings::drev, nullptr},
    {"CITIBASE", &Settings::citibase, nullptr},
    {"COMMENTWIDTH", nullptr, &Settings::comment_width},
    {"EDITFACE", &Settings::edit_face, nullptr},
    {"EDITSIZE", nullptr, &Settings::edit_size},
    {"INDENT", nullptr, &Settings::indent},
    {"NEWWIND", nullptr, &Settings::new_window},
    {"ONEGRAPH", nullptr, &Settings::one_graph},
    {"PATH", &Settings::path, nullptr},
    {"PROC", &Settings::proc, nullptr},
    {"SEARCH", &Settings::search, nullptr},
    {"SERIES", nullptr, &Settings::series},
};

// An integer with optional blanks and sign before it; false when the text
// holds none or it does not fit the type.
template <typename Int>
bool ParseInteger(const std::string& text, Int* out) {
  const char* s = text.c_str();
  char* end = nullptr;
  // strtoll sets errno only on failure, so an old error would otherwise reject a good number.
  errno = 0;
  const long long v = std::strtoll(s, &end, 10);
  // Text after the digits is ignored: "12abc" gives 12. For a 16-bit target 40000 is refused, and
  // *out stays untouched.
  if (end == s || errno != 0 || v < std::numeric_limits<Int>::min() || v > std::numeric_limits<Int>::max()) return false;
  *out = static_cast<Int>(v);
  return true;
}

constexpr int kMaxRecentNumber = 9;
}  // namespace

bool SplitSettingLine(const std::string& line, std::string* name, std::string* data) {
  // Only the first sign divides the line, so "PATH=a=b" gives the data "a=b".
  const size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *name = line.substr(0, eq);
  *data = line.substr(eq + 1);
  return true;
}

void ReadSettingLines(const std::vector<std::string>& lines, Settings* settings) {
  for (const std::string& line : lines) {
    std::string name, data;
    if (!SplitSettingLine(line, &name, &data)) continue;
    for (const SettingRow& row : kRows) {
      if (line.rfind(row.name, 0) != 0) continue;
      if (row.text) {
        settings->*row.text = data;
      } else {
        int16_t v;
        const bool is_indent = row.number == &Settings::indent;
        // An INDENT below 1 is dropped like unreadable text, and the setting keeps its value.
        if (ParseInteger(data, &v) && !(is_indent && v < 1)) settings->*row.number = v;
      }
      break;
    }
  }
}

std::vector<std::string> SettingLines(const Settings& settings) {
  std::vector<std::string> lines;
  for (const SettingRow& row : kRows) {
    std::string value = row.text ? settings.*row.text : std::to_string(settings.*row.number);
    lines.push_back(std::string(row.name) + "=" + value);
  }
  return lines;
}

std::string WholePath(const std::string& typed) {
  if (typed.empty()) return typed;
  std::error_code ec;
  const std::filesystem::path whole = std::filesystem::absolute(typed, ec);
  // Normalising works on the text alone: "." and ".." are folded but links are not followed. If
  // the current folder cannot be found, the typed path is kept.
  return ec ? typed : whole.lexically_normal().string();
}

void RecentFiles::Add(const std::string& typed, int32_t kind) {
  // Kept whole: the current folder moves with each program opened, so a
  // relative path would name another file later (or after a restart).
  const std::string path = WholePath(typed);
  // Paths are compared as the file system does: exactly.
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].path == path) {
      // Removed before the capacity check, so opening a listed file again moves it to the front
      // without pushing another one out.
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  if (entries_.size() >= kCapacity) entries_.pop_back();
  entries_.insert(entries_.begin(), RecentFile{path, kind});
}

bool RecentFiles::Get(size_t index, RecentFile* out) const {
  if (index >= entries_.size()) return false;
  *out = entries_[index];
  return true;
}

void RecentFiles::ReadLines(const std::vector<std::string>& lines) {
  // Slots are filled by number, so the order of the lines does not matter.
  std::vector<RecentFile> slots(kMaxRecentNumber);
  std::vector<bool> filled(kMaxRecentNumber, false);
  for (const std::string& line : lines) {
    for (int n = 1; n <= kMaxRecentNumber; ++n) {
      const std::string prefix = "MRU" + std::to_string(n);
      if (line.rfind(prefix, 0) != 0) continue;
      std::string name, data;
      const size_t comma = SplitSettingLine(line, &name, &data) ? data.find(',') : std::string::npos;
      // The first valid line for a number wins. Only the first comma divides, so "MRU2=1,a,b.txt"
      // gives kind 1 and a path ending in "a,b.txt".
      if (comma != std::string::npos && !filled[n - 1]) {
        int32_t kind;
        std::string path = data.substr(comma + 1);
        const size_t newline = path.find('\n');
        if (newline != std::string::npos) path.resize(newline);
        if (ParseInteger(data.substr(0, comma), &kind) && !path.empty()) {
          // A relative path (as older versions wrote it) is taken from the
          // folder the program starts in, before any program moves it.
          slots[n - 1] = RecentFile{WholePath(path), kind};
          filled[n - 1] = true;
        }
      }
      break;
    }
  }
  entries_.clear();
  // Gaps close up: with only MRU1 and MRU3 read, they become entries 0 and 1.
  for (int n = 0; n < kMaxRecentNumber && entries_.size() < kCapacity; ++n)
    if (filled[n]) entries_.push_back(slots[n]);
}

std::vector<std::string> RecentFiles::Lines() const {
  // Numbers start at 1 for the newest file, so ReadLines restores the same order.
  std::vector<std::string> lines;
  for (size_t i = 0; i < entries_.size(); ++i)
    lines.push_back("MRU" + std::to_string(i + 1) + "=" + std::to_string(entries_[i].kind) + "," + entries_[i].path);
  return lines;
}
