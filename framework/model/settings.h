// The user settings and the recent-files list as the registry keeps them:
// one value per setting, "NAME=data" as a line, recent files as
// "MRU<n>=<kind>,<path>".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Settings {
  std::string batch = "OUT";  // extension of batch output files
  int16_t buffer_out = 1;
  std::string drev;
  std::string citibase;
  int16_t comment_width = 80;
  std::string edit_face;
  int16_t edit_size = 0;
  int16_t indent = 3;
  int16_t new_window = 1;
  int16_t one_graph = 0;
  std::string path;  // default directory
  std::string proc;  // procedure directory
  std::string search;
  int16_t series = 0;
};

// Each line goes to the first setting whose name is a prefix of it, in table
// order; the text after the line's first '=' is the value. Lines no setting
// matches (the recent files among them) are skipped; an integer that does not
// parse, and an indent below 1, leave the setting as it was.
void ReadSettingLines(const std::vector<std::string>& lines, Settings* settings);
// One "NAME=value" line per setting, in table order.
std::vector<std::string> SettingLines(const Settings& settings);

// Splits a line at its first '=' into the value name and the data; false when
// it has none.
bool SplitSettingLine(const std::string& line, std::string* name, std::string* data);

struct RecentFile {
  std::string path;
  int32_t kind = 0;
  bool operator==(const RecentFile&) const = default;
};

// Most recent first, at most eight entries.
// A path made whole against the current folder (as typed when that fails).
std::string WholePath(const std::string& typed);

class RecentFiles {
 public:
  static constexpr size_t kCapacity = 8;
  // To the front, made absolute against the current folder; a path already
  // listed moves there with its new kind.
  void Add(const std::string& path, int32_t kind);
  bool Get(size_t index, RecentFile* out) const;
  const std::vector<RecentFile>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }

  // From the registry's lines: "MRU<n>" for n = 1..9, the first n whose name
  // begins the value name wins ("MRU12" is entry 1), the first line for an
  // entry wins; missing entries close up and a ninth is dropped. Paths are
  // made whole against the current folder.
  void ReadLines(const std::vector<std::string>& lines);
  std::vector<std::string> Lines() const;

 private:
  std::vector<RecentFile> entries_;
};
