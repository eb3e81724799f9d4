// molvw32 without windows: "/RUN file" (or "-RUN file") runs a program in batch
// mode into file.OUT; with no file, statements are read from standard input.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/session.h"

namespace {
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string WithoutQuotes(std::string s) {
  std::string out;
  for (char c : s)
    if (c != '"') out += c;
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  bool run = false;
  std::string proc_dir;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (!word.empty() && (word[0] == '/' || word[0] == '-')) {
      const std::string sw = word.substr(1);
      const std::string up = Upper(sw);
      if (up == "RUN") {
        run = true;
      } else if (up.rfind("PROC=", 0) == 0 && proc_dir.empty()) {
        proc_dir = WithoutQuotes(sw.substr(5));
      }
      continue;
    }
    // File names keep their case: the file system here tells case apart.
    files.push_back(WithoutQuotes(word));
  }
  StartSession(argv[0], proc_dir);
  int status = 0;
  if (run) {
    if (!files.empty()) status = RunProgramFile(files.front());
  } else {
    status = RunStandardInput();
  }
  EndSession();
  return status;
}
