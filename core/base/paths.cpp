/*
 * Handles file paths as text and finds and opens files by them. The splitting and joining
 * functions work on the string alone, take both '/' and '\' as separators, and rest on SplitPath;
 * the functions that reach the file system turn '\' into '/' first. Three pieces of state outlive
 * a call, with no locking here: the program directory, the text for the last failed open, and one
 * folder search that successive FindMatchingFile calls advance.
 */
#include "core/base/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
std::string g_program_directory;
bool g_program_directory_set = false;
// A successful open leaves this as it was, so it has meaning only right after OpenFileShared
// returned null.
const char* g_open_failure = "";

// The one folder search of FindMatchingFile: the folder is read as the
// search goes.
struct SearchState {
  DIR* folder = nullptr;
  std::string pattern;
  bool every = false;
};
SearchState g_search;

void CloseSearch() {
  if (g_search.folder) closedir(g_search.folder);
  g_search = SearchState{};
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }
// A colon counts as an end too, so joining "C:" and "x" gives "C:x" with no slash put between.
bool EndsInSeparator(const std::string& s) {
  return !s.empty() && (IsSeparator(s.back()) || s.back() == ':');
}
int Upper(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// '*' any run, '?' any one character, others without regard to case; the
// last star backtracks, so a pattern costs at most name x pattern steps.
bool WildMatch(const char* pattern, const char* text) {
  // star is the pattern just after the last '*', resume the text where that star's run currently
  // ends. On a mismatch the run grows by one character and matching restarts. For "a*b" on "aXbb":
  // X fails against b, the run takes X, b matches but text is left over, so the run takes that b
  // too and the last b matches.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*text) {
    if (*pattern == '*') {
      star = ++pattern;
      resume = text;
    } else if (*pattern && (*pattern == '?' || Upper(static_cast<unsigned char>(*pattern)) ==
                                                    Upper(static_cast<unsigned char>(*text)))) {
      ++pattern;
      ++text;
    } else if (star) {
      pattern = star;
      text = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == 0;
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}
}  // namespace

void SetProgramDirectory(const std::string& directory) {
  g_program_directory = directory;
  if (!g_program_directory.empty() && !EndsInSeparator(g_program_directory)) g_program_directory += '/';
  g_program_directory_set = true;
}

// The flag is set even when the link can't be read, so the lookup happens once and later calls
// return the empty string. An earlier SetProgramDirectory prevents it altogether.
std::string ProgramDirectory() {
  if (!g_program_directory_set) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) SetProgramDirectory(exe.parent_path().string());
    g_program_directory_set = true;
  }
  return g_program_directory;
}

std::string NormalizePath(const std::string& path) {
  std::string out = path;
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

// Mode 2 cuts off the extension, mode 0 splits after the first colon if there is one, and other
// modes split after the last separator, or after the colon when there is no separator.
// "C:/a/b.txt" gives "C:/a/b" and "txt" in mode 2, "C:" and "/a/b.txt" in mode 0, "C:/a/" and
// "b.txt" in mode 1. Either output may be null.
void SplitPath(const std::string& path, std::string* first, std::string* second, int mode) {
  size_t split = std::string::npos;  // index of the split character
  if (mode == 2) {
    size_t last_sep = std::string::npos;
    for (size_t i = 0; i < path.size(); ++i)
      if (IsSeparator(path[i]) || path[i] == ':') last_sep = i;
    // The dot must come after the last separator, so "a.b/c" has no extension. The dot itself goes
    // to neither part.
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos && (last_sep == std::string::npos || dot > last_sep)) {
      if (first) *first = path.substr(0, dot);
      if (second) *second = path.substr(dot + 1);
    } else {
      if (first) *first = path;
      if (second) second->clear();
    }
    return;
  }
  const size_t colon = path.find(':');
  if (mode == 0 && colon != std::string::npos) {
    split = colon;
  } else {
    for (size_t i = 0; i < path.size(); ++i)
      if (IsSeparator(path[i])) split = i;
    if (split == std::string::npos) split = colon;
  }
  // A split character at index 0 yields no directory: "/name" comes back whole as the second part.
  if (split == std::string::npos || split == 0) {
    if (first) first->clear();
    if (second) *second = path;
    return;
  }
  const std::string head = path.substr(0, split + 1), tail = path.substr(split + 1);
  if (first) *first = head;
  if (second) *second = tail;
}

std::string SplitDirectoryFromPath(const std::string& path, std::string* directory) {
  std::string dir, name;
  SplitPath(path, &dir, &name, 1);
  if (directory) *directory = dir;
  return name;
}

std::string BaseNameOfPath(const std::string& path) {
  std::string stem, name;
  SplitPath(path, &stem, nullptr, 2);
  SplitPath(stem, nullptr, &name, 1);
  return name;
}

// A null extension just removes the old one. "log" and ".log" both turn "a/b.txt" into "a/b.log",
// while an empty extension leaves "a/b." with its dot.
std::string ReplaceExtension(const std::string& path, const char* extension) {
  std::string out;
  SplitPath(path, &out, nullptr, 2);
  if (extension) {
    if (extension[0] != '.') out += '.';
    out += extension;
  }
  return out;
}

std::string JoinDirectoryAndName(const std::string& name, const std::string& directory, bool keep_own_path) {
  std::string dir, file;
  SplitPath(name, &dir, &file, 1);
  // The test of the first character is needed because SplitPath reports an empty directory for
  // "/name".
  const bool own = !dir.empty() || (!name.empty() && IsSeparator(name[0]));
  if (keep_own_path && own) return name;
  std::string out = directory;
  const std::string part = keep_own_path ? name : file;
  if (!out.empty() && !EndsInSeparator(out)) out += '/';
  return out + part;
}

std::string JoinPath(const char* directory, const char* name, const char* extension) {
  std::string out = directory ? directory : "";
  if (name) {
    if (!out.empty() && !EndsInSeparator(out)) out += '/';
    out += name;
  }
  if (extension) {
    if (extension[0] != '.') out += '.';
    out += extension;
  }
  return out;
}

// Tries the name as given, then beside the program, then each PATH folder; the first regular file
// wins. found is written only on success.
bool FindFileOnPath(const char* name, std::string* found) {
  if (!name || !*name) return false;
  const std::string n = NormalizePath(name);
  if (FileExists(n)) {
    *found = n;
    return true;
  }
  const std::string beside = NormalizePath(JoinDirectoryAndName(n, ProgramDirectory(), true));
  // The two are equal when the name has its own path or the program directory is empty, and that
  // file was already tried.
  if (beside != n && FileExists(beside)) {
    *found = beside;
    return true;
  }
  if (n.find('/') != std::string::npos) return false;
  const char* path = std::getenv("PATH");
  if (!path) return false;
  for (const char* p = path;;) {
    const char* end = std::strchr(p, ':');
    const std::string dir(p, end ? end - p : std::strlen(p));
    // Empty PATH entries are skipped: "/a::/b" searches /a and /b only.
    if (!dir.empty()) {
      const std::string candidate = JoinDirectoryAndName(n, dir, false);
      if (FileExists(candidate)) {
        *found = candidate;
        return true;
      }
    }
    if (!end) break;
    p = end + 1;
  }
  return false;
}

std::FILE* OpenFileShared(const char* name, int mode) {
  char how[4] = {};
  int k = 0;
  // The first bit that matches decides: 0x10 appends, 0x2 truncates or creates, 0x1 updates an
  // existing file. So 0x6 gives "w+b" and 0x5 gives "r+b"; three letters at most leave room for
  // the ending zero in how.
  if (mode & 0x10) {
    how[k++] = 'a';
    how[k++] = '+';
  } else if (mode & 0x2) {
    how[k++] = 'w';
    how[k++] = '+';
  } else {
    how[k++] = 'r';
    if (mode & 0x1) how[k++] = '+';
  }
  if (mode & 0x4) how[k++] = 'b';
  const std::string path = NormalizePath(name ? name : "");
  const bool writes = (mode & (0x1 | 0x2 | 0x10)) != 0;
  // This must come before fopen, since a "w" mode would already have emptied the file.
  if (writes && !WriteAllowed(path)) {
    g_open_failure = "File can't be opened";
    return nullptr;
  }
  std::FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), how);
  // A folder opens for reading and then reads as an empty file.
  std::error_code ec;
  if (f && fs::is_directory(path, ec)) {
    std::fclose(f);
    f = nullptr;
    // Set after fclose, which may change errno, so that the choice of text below sees the folder
    // case.
    errno = EISDIR;
  }
  if (f) return f;
  const int err = errno;
  if (err == EACCES || err == EBUSY || err == ETXTBSY || err == EROFS)
    g_open_failure = "File is already in use by this or another process";
  else if (err == ENOENT || err == ENOTDIR || path.empty())
    g_open_failure = "Directory/Folder doesn't exist";
  else
    g_open_failure = "File can't be opened";
  return nullptr;
}

const char* LastOpenFailureText() { return g_open_failure; }

#ifdef MOLV_FUZZ
namespace {
WriteGuard g_write_guard = nullptr;
}
void SetWriteGuard(WriteGuard guard) { g_write_guard = guard; }
// With no guard set every write is allowed.
bool WriteAllowed(const std::string& path) { return !g_write_guard || g_write_guard(NormalizePath(path)); }
#endif

// A pattern starts a new search, dropping any in progress, and returns the first match; null then
// asks for the next. The result is 2 for a folder, 1 for anything else, 0 at the end. name
// receives the bare entry without its directory, in the order readdir gives.
int FindMatchingFile(const char* pattern, std::string* name) {
  if (pattern) {
    CloseSearch();
    std::string dir;
    SplitPath(NormalizePath(pattern), &dir, &g_search.pattern, 1);
    g_search.every = g_search.pattern.empty() || g_search.pattern == "*";
    g_search.folder = opendir(dir.empty() ? "." : dir.c_str());
  }
  if (!g_search.folder) return 0;
  while (const dirent* e = readdir(g_search.folder)) {
    const char* entry = e->d_name;
    if (entry[0] == '.' && (entry[1] == 0 || (entry[1] == '.' && entry[2] == 0))) continue;
    if (!g_search.every && !WildMatch(g_search.pattern.c_str(), entry)) continue;
    bool folder = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      // The file system does not say, or a link: what it leads to counts.
      struct stat st {};
      // Flag 0 follows links; one that leads nowhere fails here and counts as a file.
      folder = fstatat(dirfd(g_search.folder), entry, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (name) *name = entry;
    return folder ? 2 : 1;
  }
  // Closing at the end makes further null calls return 0 until a new pattern is given.
  CloseSearch();
  return 0;
}
