// The command line of the programs: its words and what each one is. The
// windowed programs split their one line of text into words; the headless
// program gets its words from the shell. All three read a word by the same
// rule (ReadCommandLineWord).
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct CommandLineArg {
  enum Kind { kPath, kOption, kUnknownOption };
  Kind kind = kPath;
  std::string typed;  // the word as typed, quotes kept
  std::string name;   // an option's name, upper-cased ("RUN", "PROC")
  std::string value;  // an option's value after '=', double quotes removed
  std::string path;   // a path: the word with its double quotes removed
};

// Words are separated by blanks and tabs. A quote (double or single) keeps
// blanks and tabs up to the same quote, which ends the word when the quote
// opened it (PROC="a b" stays one word); quotes stay in the word.
std::vector<std::string> SplitCommandLineWords(std::string_view text);

// One word of a program whose options are `options`: names in upper case, a
// name written with a trailing '=' ("PROC=") taking a value. The word is
//  - that option when, after its '/' or '-' ("--" too), the part before any
//    '=' is one of the names, with a value exactly when the name takes one;
//  - otherwise a path when it names an existing file or folder, holds a
//    further '/' or ends in a file extension (or does not begin with '/' or
//    '-' at all);
//  - otherwise an option the program does not know.
CommandLineArg ReadCommandLineWord(const std::string& word, const std::vector<std::string>& options);

std::vector<CommandLineArg> ReadCommandLineWords(const std::vector<std::string>& words,
                                                 const std::vector<std::string>& options);

// The argument list of a windowed program.
class CommandLineArgs {
 public:
  // At most 255 characters of the text are read.
  void Parse(std::string_view text, const std::vector<std::string>& options) {
    args_ = ReadCommandLineWords(SplitCommandLineWords(text.substr(0, 255)), options);
  }
  const std::vector<CommandLineArg>& All() const { return args_; }

 private:
  std::vector<CommandLineArg> args_;
};

// Whether the option of that name (upper case) was given.
bool CommandLineHasOption(const std::vector<CommandLineArg>& args, const std::string& name);
// The value of the first option of that name; false when none.
bool CommandLineOptionValue(const std::vector<CommandLineArg>& args, const std::string& name, std::string* value);
// The words that are paths, in order (double quotes removed).
std::vector<std::string> CommandLineFiles(const std::vector<CommandLineArg>& args);
// The words that are options the program does not know, as typed.
std::vector<std::string> CommandLineUnknownOptions(const std::vector<CommandLineArg>& args);
std::string WithoutDoubleQuotes(const std::string& s);
