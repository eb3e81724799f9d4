// Files of the gui tests: scratch folders under gui-runs/ of the folder the
// tests run in, whole files read, and shell commands' output.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// <filesystem> must not be used here: with _WIN32 defined its paths take the
// Windows layout, which the Linux library does not have.
inline std::string TestFolder(const std::string& name) {
  char cwd[PATH_MAX];
  const std::string base = std::string(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/gui-runs";
  mkdir(base.c_str(), 0755);
  const std::string dir = base + "/" + name;
  mkdir(dir.c_str(), 0755);
  return dir;
}

inline bool Exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Command(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

// Writes NAME.prg into the folder and removes its old output.
inline std::string WriteProgram(const std::string& dir, const std::string& name, const std::string& text) {
  const std::string path = dir + "/" + name + ".prg";
  std::ofstream(path) << text;
  unlink((dir + "/" + name + ".OUT").c_str());
  return path;
}
