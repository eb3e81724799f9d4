#include "framework/model/cmdline.h"

#include <cctype>

namespace {
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
}  // namespace

std::string WithoutDoubleQuotes(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '"') out += c;
  return out;
}

namespace {
bool IsQuote(char c) { return c == '"' || c == '\''; }

// A word that begins with '/' and holds another '/' in its name part (before
// any '=' and outside quotes) is an absolute path, not a switch.
bool StartsAbsolutePath(std::string_view text, size_t i) {
  char quote = 0;
  for (size_t j = i + 1; j < text.size(); ++j) {
    const char c = text[j];
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '=') return false;
    if (IsQuote(c)) quote = c;
    if (c == '/') return j > i + 1;
  }
  return false;
}
}  // namespace

std::vector<CommandLineArg> ParseCommandLineText(std::string_view text) {
  std::vector<CommandLineArg> args;
  size_t i = 0;
  for (;;) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    CommandLineArg arg;
    bool path = false;
    if (i < text.size() && text[i] == '/') {
      path = StartsAbsolutePath(text, i);
      if (!path) {
        arg.is_switch = true;
        ++i;
      }
    }
    // A quote that opens the word ends it when it closes; one inside a word
    // (PROC="a b") only keeps blanks, tabs and '/' within it.
    char quote = 0;
    bool opened_word = false;
    bool in_value = false;
    if (i < text.size() && IsQuote(text[i])) {
      quote = text[i];
      opened_word = true;
      arg.text += text[i++];
    }
    while (i < text.size()) {
      const char c = text[i];
      if (!quote && (c == ' ' || c == '\t' || (c == '/' && !path && !in_value))) break;
      ++i;
      if (quote && c == quote) {
        arg.text += c;
        quote = 0;
        if (opened_word) break;
        continue;
      }
      if (!quote && IsQuote(c)) quote = c;
      if (arg.is_switch && c == '=') in_value = true;
      arg.text += (arg.is_switch && !in_value) ? Upper(c) : c;
    }
    if (arg.text.empty()) break;
    args.push_back(std::move(arg));
  }
  return args;
}

int CommandLineArgs::Next(std::string* out) {
  if (next_ >= args_.size()) return 0;
  const CommandLineArg& arg = args_[next_++];
  *out = arg.text;
  return arg.is_switch ? 2 : 1;
}

bool CommandLineHasRun(const std::vector<CommandLineArg>& args) {
  for (const CommandLineArg& arg : args)
    if (arg.is_switch && arg.text == "RUN") return true;
  return false;
}

bool CommandLineProcOption(const std::vector<CommandLineArg>& args, std::string* value) {
  for (const CommandLineArg& arg : args) {
    if (arg.is_switch && arg.text.rfind("PROC=", 0) == 0) {
      *value = WithoutDoubleQuotes(arg.text.substr(5));
      return true;
    }
  }
  return false;
}

std::vector<std::string> CommandLineFiles(const std::vector<CommandLineArg>& args) {
  std::vector<std::string> files;
  for (const CommandLineArg& arg : args)
    if (!arg.is_switch) files.push_back(WithoutDoubleQuotes(arg.text));
  return files;
}
