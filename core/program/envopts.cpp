/*
 * Reads the options of an ENV statement from the interpreter's input and applies each one as soon
 * as it is read, so the later of two conflicting settings holds. ReadOptions takes a three-letter
 * key, finds in kRows what kind of value follows, and hands key, negation and value to Apply,
 * which sets a global or calls another module. Loading a procedure library and opening a MOL file
 * are only noted in flags and done after the whole statement is read. A text given by a caller is
 * pushed back onto the input and takes the same path.
 */
#include "core/program/envopts.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/io/charinput.h"
#include "core/base/errors.h"
#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "core/program/toplevel.h"

bool EchoFlag = true;
int32_t OutputColumns = 135;
bool ShowGraphsFlag = false;
bool PrintGraphsFlag = false;
std::string GraphFilePattern = "*.kpx";
int32_t GraphFileFormat = 0;

namespace {
bool g_load_library = false;  // PRO was given: load the library after the statement
EnvMolHandler g_env_mol = nullptr;
bool g_open_mol = false;  // MOL was given: open the file after the statement
std::string g_mol_file;
enum EnvKind { kSwitch = 0, kNumber = 1, kText = 2, kWord = 3 };
struct EnvOptionRow {
  const char* name;
  EnvKind kind;
};
// The kind decides what ReadOptions reads after the key; a new option needs a row here and a
// branch in Apply.
const EnvOptionRow kRows[] = {
    {"DAT", kText}, {"COP", kText},   {"PLO", kText},   {"MOL", kText},   {"PAT", kText},
    {"SHO", kSwitch}, {"PRI", kSwitch}, {"COL", kNumber}, {"TRA", kSwitch}, {"ECH", kSwitch},
    {"GSA", kText}, {"GFO", kWord},   {"GSH", kSwitch}, {"GPR", kSwitch}, {"PRO", kText},
};

bool IsEnvTextChar(int ch) {
  // A slash is allowed, so a path such as a/b is read whole although a slash also separates
  // options; a comma ends the text.
  if (ch == kEndOfInput || ch < 0) return false;
  if (ch <= ' ' || ch == 127) return false;
  return std::strchr("\"[]|<>+=;,", ch) == nullptr;
}

bool AtStatementEnd(int ch) { return ch == '\n' || ch == kEndOfInput; }

// A value in apostrophes or double quotes runs to the matching quote (or the
// line's end); otherwise to the first character that cannot stand in a text.
std::string ReadEnvText() {
  std::string text;
  int ch = InputSkipBlanks();
  if (ch == '\'' || ch == '"') {
    const int quote = InputGetChar();
    for (;;) {
      ch = InputGetChar();
      if (ch == quote) break;
      if (AtStatementEnd(ch)) {
        // The line end goes back so that ReadOptions still sees where the statement stops.
        InputUnreadChar(ch);
        break;
      }
      text += static_cast<char>(ch);
    }
    return text;
  }
  for (;;) {
    ch = InputGetChar();
    if (!IsEnvTextChar(ch)) {
      InputPushbackTerminator(ch);
      return text;
    }
    text += static_cast<char>(ch);
  }
}

// Consumes the whole word but keeps only its first length characters in capitals: echo gives ECH,
// and the final o is not left behind to be read as another option.
std::string ReadKey(int length) {
  std::string key;
  for (;;) {
    const int ch = InputGetChar();
    if (ch == kEndOfInput || ch > 255 || !std::isalnum(ch)) {
      InputUnreadChar(ch);
      return key;
    }
    if (static_cast<int>(key.size()) < length) key += static_cast<char>(std::toupper(ch));
  }
}

void Apply(const std::string& key, bool negated, int64_t number, const std::string& text) {
  if (key == "DAT") {
    OpenIOUnitFile("DATA", text.c_str(), 0);
  } else if (key == "COP") {
    OpenIOUnitFile("COPY", text.c_str(), kUnitWrite | kUnitCreate);
  } else if (key == "PLO") {
    OpenIOUnitFile("PLOT", text.c_str(), kUnitWrite | kUnitCreate | kUnitBinary);
  } else if (key == "MOL") {
    // The handler is checked here, while the statement is read; the later call does not test it
    // again.
    if (!g_env_mol) RaiseError(9001, "ENV MOL");
    g_mol_file = text;
    g_open_mol = true;
  } else if (key == "PAT") {
    SetDefaultDataDirectory(text);
  } else if (key == "SHO" || key == "GSH") {
    ShowGraphsFlag = !negated;
  } else if (key == "PRI" || key == "GPR") {
    PrintGraphsFlag = !negated;
  } else if (key == "COL") {
    // COL=200 gives 135 and COL=60 gives 80; a value without digits counts as 0 and also gives 80.
    OutputColumns = static_cast<int32_t>(std::clamp<int64_t>(number, 80, 135));
  } else if (key == "TRA") {
    SetErrorMode(negated ? kErrorNormal : kErrorSilent);
  } else if (key == "ECH") {
    EchoFlag = !negated;
    InvalidateEchoMode();
  } else if (key == "GSA") {
    GraphFilePattern = text;
  } else if (key == "GFO") {
    static const struct {
      const char* word;
      int32_t code;
    } kFormats[] = {{"NON", 0}, {"KPX", 201}, {"LAN", 202}, {"POR", 203}, {"HPG", 205}, {"WMF", 206}, {"PIC", 208}};
    for (const auto& f : kFormats) {
      if (text == f.word) {
        GraphFileFormat = f.code;
        return;
      }
    }
    // Reached when no word matched; GraphFileFormat still has its former value.
    RaiseError(404, text, "KPX,LAN(PS Landscape),POR(PS Portrait),HPGL,WMF,PIC");
  } else if (key == "PRO") {
    SetProcedureLibrary(text.c_str());
    g_load_library = true;
  }
}

void ReadOptions() {
  for (;;) {
    int ch = InputSkipBlanks();
    if (AtStatementEnd(ch)) return;
    // Separators between options.
    while (ch == '/' || ch == ',' || ch == ' ' || ch == '\t') {
      InputGetChar();
      ch = InputPeekChar();
    }
    if (AtStatementEnd(ch)) return;
    if (ch > 255 || !std::isalnum(ch)) {
      InputGetChar();
      continue;
    }
    bool negated = false;
    char prefix[3] = {};
    PeekWordPrefix(2, prefix);
    // NOECHO becomes a negated ECH. No key in kRows starts with NO, so the prefix cannot hide an
    // option.
    if (std::toupper(prefix[0]) == 'N' && std::toupper(prefix[1]) == 'O') {
      InputGetChar();
      InputGetChar();
      negated = true;
    }
    const std::string key = ReadKey(3);
    const EnvOptionRow* row = nullptr;
    for (const auto& r : kRows)
      if (key == r.name) row = &r;
    if (!row) continue;  // unknown options are ignored
    int64_t number = 0;
    std::string text;
    if (row->kind != kSwitch) {
      if (InputSkipBlanks() != '=') RaiseError(105);
      InputGetChar();
      if (row->kind == kNumber) {
        InputSkipBlanks();
        for (;;) {
          const int d = InputGetChar();
          if (d < '0' || d > '9') {
            InputUnreadChar(d);
            break;
          }
          // Stopping at 1000000000 keeps a long run of digits from overflowing.
          number = std::min<int64_t>(number * 10 + (d - '0'), 1000000000);
        }
      } else if (row->kind == kText) {
        text = ReadEnvText();
      } else {
        InputSkipBlanks();
        text = ReadKey(3);
      }
    }
    Apply(key, negated, number, text);
  }
}
}  // namespace

void SetEnvMolHandler(EnvMolHandler handler) { g_env_mol = handler; }

void ReadEnvironmentOptionsFromInput() {
  // Both flags start clear so that a request left by a statement that ended early is not carried
  // out now.
  g_load_library = false;
  g_open_mol = false;
  ReadOptions();
  // The library is read once the statement is done: the rest of it is no library text.
  if (g_load_library) LoadProcedureLibrary();
  g_load_library = false;
  // What opening the file prints follows the statement's line.
  if (g_open_mol) {
    g_open_mol = false;
    g_env_mol(g_mol_file.c_str());
  }
}

void ParseEnvironmentOptions(const char* text) {
  if (!text) return;
  // Pushed-back input is read last in, first out: the newline goes in first so that it comes after
  // the text and ends the statement.
  InputUnreadChar('\n');
  InputUnreadString(text);
  ReadEnvironmentOptionsFromInput();
}

// The values repeat the initializers at the top, so a changed default must be changed in both
// places. The data directory, the error mode and opened units are not touched.
void ResetEnvironmentOptions() {
  EchoFlag = true;
  InvalidateEchoMode();
  OutputColumns = 135;
  ShowGraphsFlag = false;
  PrintGraphsFlag = false;
  GraphFilePattern = "*.kpx";
  GraphFileFormat = 0;
}
