// molvw32 without windows: "/RUN file ..." (or "-RUN file ...") runs each
// program in batch mode into file.OUT; with no file, statements are read from
// standard input.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/session.h"

namespace {
const char kUsage[] =
    "Usage: molvw32 [/PROC=directory] [/ANSWERS=file] [/RUN program ...]. With /RUN (or -RUN) each program file is run in batch "
    "mode: its output goes to a file of the same name with the extension OUT, and the exit status is 1 when a run "
    "stopped on an error or could not start. Without arguments statements are read from standard input and the "
    "output goes to standard output. /PROC=directory names the directory searched for procedure files; "
    "/ANSWERS=file answers the message boxes and menus of the run, one line each (YES, NO, OK, CANCEL or a "
    "number; past its end a box takes its default button); --help prints this text.\n";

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

int Usage(FILE* to, int status) {
  std::fputs(kUsage, to);
  return status;
}

// A word after '/' that is no option of ours but a path: an absolute file
// name ("/home/me/prog.prg", or one that exists).
bool IsAbsolutePath(const std::string& word) {
  if (word.size() < 2 || word[0] != '/') return false;
  std::error_code ec;
  return word.find('/', 1) != std::string::npos || std::filesystem::exists(word, ec);
}
}  // namespace

int main(int argc, char** argv) {
  bool run = false;
  std::string proc_dir;
  std::string answers;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string word = WithoutQuotes(argv[i]);
    if (!word.empty() && (word[0] == '/' || word[0] == '-')) {
      const std::string sw = word.substr(word.rfind("--", 0) == 0 ? 2 : 1);
      const std::string up = Upper(sw);
      if (up == "RUN") {
        run = true;
        continue;
      }
      if (up.rfind("PROC=", 0) == 0) {
        if (proc_dir.empty()) proc_dir = sw.substr(5);
        continue;
      }
      if (up.rfind("ANSWERS=", 0) == 0) {
        if (answers.empty()) answers = sw.substr(8);
        continue;
      }
      if (up == "HELP" || up == "H" || up == "?") return Usage(stdout, 0);
      if (!IsAbsolutePath(word)) {
        std::fprintf(stderr, "molvw32: unknown option %s\n", word.c_str());
        return Usage(stderr, 1);
      }
    }
    // File names keep their case: the file system here tells case apart.
    files.push_back(word);
  }
  if (run && files.empty()) {
    std::fputs("molvw32: /RUN needs a program file\n", stderr);
    return Usage(stderr, 1);
  }
  if (!run && !files.empty()) {
    // Without windows a program can only be run, not opened.
    std::fprintf(stderr, "molvw32: %s is run with /RUN\n", files.front().c_str());
    return Usage(stderr, 1);
  }
  StartSession(argv[0], proc_dir);
  if (!answers.empty() && !LoadScriptedAnswers(answers)) {
    std::fprintf(stderr, "molvw32: cannot read the answers file %s\n", answers.c_str());
    EndSession();
    return 1;
  }
  int status = 0;
  if (run) {
    for (const std::string& file : files)
      if (RunProgramFile(file) != 0) status = 1;
  } else {
    status = RunStandardInput();
  }
  if (EndSession() != 0) status = 1;
  return status;
}
