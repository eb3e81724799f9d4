/*
 * Sorts the words of a command line into options, file paths and unknown options.
 * SplitCommandLineWords cuts a single string into words with their quotes kept,
 * ReadCommandLineWord classifies each word against the option list, and the remaining functions
 * filter the classified words. The file system is consulted on the way, so the class of a word
 * such as "/abc" can depend on whether that file exists.
 */
#include "framework/model/cmdline.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {
// The cast matters: toupper is undefined for negative char values.
char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool IsQuote(char c) { return c == '"' || c == '\''; }

// A name's last part has a dot after its first character and only letters,
// digits and '_' after that dot: "zz.prg", not ".profile" or "a.b/c".
bool EndsInExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = last.find_last_of('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) return false;
  return std::all_of(last.begin() + static_cast<std::ptrdiff_t>(dot) + 1, last.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

bool Exists(const std::string& path) {
  std::error_code ec;
  // With the error_code overload a path that cannot be examined counts as absent instead of
  // throwing.
  return !path.empty() && std::filesystem::exists(path, ec);
}
}  // namespace

std::string WithoutDoubleQuotes(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '"') out += c;
  return out;
}

// Blanks inside quotes do not split. The text "a b"c gives two words, "a b" and c, because the
// quote opened the word, while x="a b"c stays one. The other kind of quote is an ordinary
// character inside a quoted part, and an unclosed quote runs to the end of the text.
std::vector<std::string> SplitCommandLineWords(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  for (;;) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    std::string word;
    char quote = 0;
    const bool opened_word = IsQuote(text[i]);
    while (i < text.size()) {
      const char c = text[i];
      if (!quote && (c == ' ' || c == '\t')) break;
      ++i;
      word += c;
      if (quote) {
        if (c != quote) continue;
        quote = 0;
        // A quote that opened the word ends it when it closes.
        if (opened_word) break;
      } else if (IsQuote(c)) {
        quote = c;
      }
    }
    words.push_back(std::move(word));
  }
  return words;
}

CommandLineArg ReadCommandLineWord(const std::string& word, const std::vector<std::string>& options) {
  CommandLineArg arg;
  arg.typed = word;
  arg.path = WithoutDoubleQuotes(word);
  const std::string& t = arg.path;
  size_t prefix = 0;
  // The longer prefix is tested first, or "--out" would yield the name "-OUT".
  if (t.rfind("--", 0) == 0) prefix = 2;
  else if (!t.empty() && (t[0] == '/' || t[0] == '-')) prefix = 1;
  if (prefix == 0) return arg;

  const size_t eq = t.find('=', prefix);
  std::string name = t.substr(prefix, eq == std::string::npos ? std::string::npos : eq - prefix);
  // Only the typed name is folded, so the entries in options must be in upper case to match.
  std::transform(name.begin(), name.end(), name.begin(), Upper);
  for (const std::string& option : options) {
    const bool takes_value = !option.empty() && option.back() == '=';
    const std::string option_name = takes_value ? option.substr(0, option.size() - 1) : option;
    // An option listed as "OUT=" matches "--out=a.txt" but not "--out", and one listed without '='
    // refuses a value.
    if (option_name != name || takes_value != (eq != std::string::npos)) continue;
    arg.kind = CommandLineArg::kOption;
    arg.name = name;
    // Everything after the first '=' is the value, further '=' signs included; it may be empty.
    if (takes_value) arg.value = t.substr(eq + 1);
    return arg;
  }
  // A word that matches no option is still taken as a file if it exists, has a second slash like
  // "/tmp/x", or ends in an extension like "/zz.prg".
  if (Exists(t) || t.find('/', 1) != std::string::npos || EndsInExtension(t)) return arg;
  arg.kind = CommandLineArg::kUnknownOption;
  return arg;
}

std::vector<CommandLineArg> ReadCommandLineWords(const std::vector<std::string>& words,
                                                 const std::vector<std::string>& options) {
  std::vector<CommandLineArg> args;
  for (const std::string& word : words) args.push_back(ReadCommandLineWord(word, options));
  return args;
}

bool CommandLineHasOption(const std::vector<CommandLineArg>& args, const std::string& name) {
  return std::any_of(args.begin(), args.end(),
                     [&](const CommandLineArg& a) { return a.kind == CommandLineArg::kOption && a.name == name; });
}

// The first occurrence wins; value is untouched when the option is absent.
bool CommandLineOptionValue(const std::vector<CommandLineArg>& args, const std::string& name, std::string* value) {
  for (const CommandLineArg& arg : args) {
    if (arg.kind == CommandLineArg::kOption && arg.name == name) {
      *value = arg.value;
      return true;
    }
  }
  return false;
}

// A word that was just a pair of double quotes has an empty path and is skipped.
std::vector<std::string> CommandLineFiles(const std::vector<CommandLineArg>& args) {
  std::vector<std::string> files;
  for (const CommandLineArg& arg : args)
    if (arg.kind == CommandLineArg::kPath && !arg.path.empty()) files.push_back(arg.path);
  return files;
}

// Gives the words as typed, quotes and prefix included, rather than the stripped form.
std::vector<std::string> CommandLineUnknownOptions(const std::vector<CommandLineArg>& args) {
  std::vector<std::string> words;
  for (const CommandLineArg& arg : args)
    if (arg.kind == CommandLineArg::kUnknownOption) words.push_back(arg.typed);
  return words;
}
