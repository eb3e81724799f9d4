// molvw32 without windows: "/RUN file ..." (or "-RUN file ...") runs each
// program in batch mode into file.OUT; with no file, statements are read from
// standard input.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/session.h"
#include "framework/model/cmdline.h"

namespace {
const char kUsage[] =
    "Usage: molvw32 [/PROC=directory] [/ANSWERS=file] [/RUN program ...]. With /RUN (or -RUN) each program file is run in batch "
    "mode: its output goes to a file of the same name with the extension OUT, and the exit status is 1 when a run "
    "stopped on an error or could not start. Without arguments statements are read from standard input and the "
    "output goes to standard output. /PROC=directory names the directory searched for procedure files; "
    "/ANSWERS=file answers the message boxes and menus of the run, one line each (YES, NO, OK, CANCEL or a "
    "number; past its end a box takes its default button); --help prints this text.\n";

int Usage(FILE* to, int status) {
  std::fputs(kUsage, to);
  return status;
}
}  // namespace

namespace {
int Main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  const std::vector<CommandLineArg> args =
      ReadCommandLineWords(words, {"RUN", "PROC=", "ANSWERS=", "HELP", "H", "?"});
  for (const CommandLineArg& arg : args) {
    if (arg.kind == CommandLineArg::kUnknownOption) {
      std::fprintf(stderr, "molvw32: unknown option %s\n", arg.typed.c_str());
      return Usage(stderr, 1);
    }
    if (arg.kind == CommandLineArg::kOption && (arg.name == "HELP" || arg.name == "H" || arg.name == "?"))
      return Usage(stdout, 0);
  }
  const bool run = CommandLineHasOption(args, "RUN");
  std::string proc_dir, answers;
  CommandLineOptionValue(args, "PROC", &proc_dir);
  CommandLineOptionValue(args, "ANSWERS", &answers);
  // File names keep their case: the file system here tells case apart.
  const std::vector<std::string> files = CommandLineFiles(args);
  if (run && files.empty()) {
    std::fputs("molvw32: /RUN needs a program file\n", stderr);
    return Usage(stderr, 1);
  }
  if (!run && !files.empty()) {
    // Without windows a program can only be run, not opened.
    std::fprintf(stderr, "molvw32: %s is run with /RUN\n", files.front().c_str());
    return Usage(stderr, 1);
  }
  // Each program runs in its own folder: a procedure folder named on the
  // command line is the one seen from here.
  if (!proc_dir.empty()) proc_dir = AbsoluteProgramPath(proc_dir);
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
}  // namespace

int main(int argc, char** argv) {
  // Memory the pools do not serve (the message catalogue, the tables made
  // at start) can run out too: say so and fail rather than abort.
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("molvw32: not enough memory\n", stderr);
    return 1;
  }
}
