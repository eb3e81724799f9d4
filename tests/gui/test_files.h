// Files of the gui tests: whole files read, programs written, and shell
// commands' output (scratch folders: GuiRunFolder of gui_support.h).
#pragma once
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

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
