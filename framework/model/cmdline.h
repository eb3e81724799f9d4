// Splitting the windowed program's command line into words and switches.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct CommandLineArg {
  std::string text;
  bool is_switch = false;
};

// Words are separated by blanks, tabs and '/'; a word after '/' is a switch,
// unless its name holds another '/' (an absolute path such as /home/a.prg).
// A quote (double or single) keeps blanks, tabs and '/' up to the same quote,
// which ends the word when the quote opened it; quotes stay in the text.
// Switches are upper-cased up to a '=' (a value such as a directory keeps its
// case, and '/' does not end it); plain words are file names and keep their
// case. A lone '/' ends the splitting.
std::vector<CommandLineArg> ParseCommandLineText(std::string_view text);

// The argument list with its iteration cursor.
class CommandLineArgs {
 public:
  void Parse(std::string_view text) {
    args_ = ParseCommandLineText(text.substr(0, 255));
    next_ = 0;
  }
  void Rewind() { next_ = 0; }
  // 0 at the end, 1 for a plain argument, 2 for a switch.
  int Next(std::string* out);
  const std::vector<CommandLineArg>& All() const { return args_; }

 private:
  std::vector<CommandLineArg> args_;
  size_t next_ = 0;
};

// Whether any switch is RUN (without regard to case).
bool CommandLineHasRun(const std::vector<CommandLineArg>& args);
// The value of the first PROC=value switch with double quotes removed; false when none.
bool CommandLineProcOption(const std::vector<CommandLineArg>& args, std::string* value);
std::string WithoutDoubleQuotes(const std::string& s);
// The plain words, double quotes removed.
std::vector<std::string> CommandLineFiles(const std::vector<CommandLineArg>& args);
