#include "core/base/errors.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/base/hooks.h"
#include "core/base/mem.h"
#include "core/base/output.h"
#include "core/base/paths.h"

namespace errors_detail {
bool g_reset_pending = false;
char g_unechoed[kUnechoedRing] = {};
uint32_t g_unechoed_count = 0;
}  // namespace errors_detail

namespace {
using errors_detail::g_reset_pending;

int32_t g_last_error = 0;
ErrorMode g_mode = kErrorNormal;
MessageSink g_sink = nullptr;
int g_trap_depth = 0;
int g_output_depth = 0;  // error messages being printed
int g_reset_depth = 0;
ErrorEnvironment g_env;
std::vector<ErrorResetCallback> g_reset_callbacks;

// The message catalogue: read at the first lookup, kept outside the
// pools so no reset frees it. Loading stops at the first line that is not
// "number.text" (blank lines are skipped); the first entry of a number wins.
bool g_catalogue_open = false;
std::unordered_map<int32_t, std::string> g_catalogue;

constexpr int kRecentShown = 19;  // characters ShowRecentInput looks at

struct OutputScope {
  OutputScope() { ++g_output_depth; }
  ~OutputScope() { --g_output_depth; }
};

bool RunningCode() { return g_env.running_compiled_code && g_env.running_compiled_code(); }
bool InputEchoed() { return g_env.input_echoed && g_env.input_echoed(); }

// The message file is opened at start and read whole when the first message
// is looked up (most runs raise none, and then never read it); its lines are
// taken apart then.
std::FILE* g_catalogue_file = nullptr;
bool g_catalogue_indexed = false;

std::string ReadCatalogue(std::FILE* f) {
  std::string text;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    if (size > 0) text.reserve(static_cast<size_t>(size));
    std::rewind(f);
  }
  char block[16384];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) text.append(block, n);
  return text;
}

// One "number.text" line after another; a blank line is passed over, and a
// line of any other form ends the catalogue. The first text of a number wins.
// Memory that runs out on the way (the first message may be the out-of-memory
// error itself) leaves the file to be read again at the next message.
void IndexCatalogue() {
  std::unordered_map<int32_t, std::string> catalogue;
  try {
    const std::string text = ReadCatalogue(g_catalogue_file);
    size_t from = 0;
    while (from < text.size()) {
      size_t to = text.find('\n', from);
      if (to == std::string::npos) to = text.size();
      std::string line = text.substr(from, to - from);
      from = to + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      size_t i = 0;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
      if (i == line.size()) continue;  // blank line
      const char* start = line.c_str() + i;
      char* end = nullptr;
      const long number = std::strtol(start, &end, 10);
      if (end == start || *end != '.') break;
      catalogue.emplace(static_cast<int32_t>(number), std::string(end + 1));
    }
  } catch (const std::bad_alloc&) {
    std::rewind(g_catalogue_file);
    throw;
  }
  g_catalogue.swap(catalogue);
  g_catalogue_indexed = true;
  std::fclose(g_catalogue_file);
  g_catalogue_file = nullptr;
}

std::string CollapseBlanks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    if (ch == ' ' && !out.empty() && out.back() == ' ') continue;
    out.push_back(ch);
  }
  return out;
}

}  // namespace

ErrorEnvironment& ErrorEnv() { return g_env; }

RunningCodeQuery SetRunningCodeQuery(RunningCodeQuery query) {
  RunningCodeQuery old = g_env.running_compiled_code;
  g_env.running_compiled_code = query;
  return old;
}

std::string LookupMessageText(int32_t number) {
  if (g_catalogue_open) {
    try {
      if (!g_catalogue_indexed) IndexCatalogue();
      auto it = g_catalogue.find(number);
      if (it != g_catalogue.end()) return it->second;
    } catch (const std::bad_alloc&) {
    }
  }
  // Without its text (no memory to read the catalogue) running out of
  // memory still says what happened.
  if (number == 1504 && !g_catalogue_indexed) return "Out of memory";
  char buf[32];
  std::snprintf(buf, sizeof buf, "Unassigned %d", number);
  return buf;
}

bool OpenMessageFile(const char* name) {
  CloseMessageFile();
  std::string path;
  bool found = false;
  if (FindFileOnPath(name, &path)) {
    // Kept open until the first message: not handed to programs the run starts.
    if (std::FILE* f = std::fopen(path.c_str(), "rbe")) {
      g_catalogue_file = f;
      g_catalogue_open = found = true;
    }
  }
  g_sink = DefaultMessageSink;
  return found;
}

void CloseMessageFile() {
  g_catalogue.clear();
  if (g_catalogue_file != nullptr) std::fclose(g_catalogue_file);
  g_catalogue_file = nullptr;
  g_catalogue_indexed = false;
  g_catalogue_open = false;
}

void DefaultMessageSink(const char* text) {
  // A message raised before the statement's line was ended (its echo, or
  // output it had begun) starts a line of its own.
  if (OutputColumn() > 0) OutputPrintf("\n");
  OutputPrintf("## %s\n", text);
}

void SendErrorMessage(int32_t number, FmtArgList args) {
  const std::string text = CollapseBlanks(FormatToStringV(LookupMessageText(number).c_str(), args));
  g_last_error = number;
  if (g_mode == kErrorSilent) return;
  OutputScope scope;
  (g_sink ? g_sink : DefaultMessageSink)(text.c_str());
}

void ShowErrorLocation() {
  if (RunningCode() && g_env.show_error_location) g_env.show_error_location();
}

void CloseEchoLine() {
  if (InputEchoed()) OutputPrintf("<<<<\n");
}

void ShowRecentInput() {
  if (InputEchoed()) {
    OutputPrintf(">>>>");
    return;
  }
  // The 19 newest characters, oldest first; the shown text starts after the
  // last newline before the newest one.
  using errors_detail::g_unechoed;
  using errors_detail::g_unechoed_count;
  using errors_detail::kUnechoedRing;
  char recent[kRecentShown];
  int n = 0;
  for (int k = kRecentShown; k > 0; --k) recent[n++] = g_unechoed[(g_unechoed_count - k) & (kUnechoedRing - 1)];
  int from = 0;
  for (int k = 0; k < n - 1; ++k)
    if (recent[k] == '\n') from = k + 1;
  char text[kRecentShown + 1];
  int len = 0;
  for (int k = from; k < n; ++k)
    if (recent[k] && recent[k] != '\n') text[len++] = recent[k];
  text[len] = 0;
  OutputPrintf(">>>>%s<<<<\n", text);
}

void EchoCallback(int ch, bool at_line_start) {
  if (g_env.echo_decider && g_env.echo_decider(ch, at_line_start)) {
    OutputPutChar(ch);
    return;
  }
  RememberUnechoed(ch);
}

void RaiseErrorV(int32_t number, FmtArgList args) {
  if (g_mode == kErrorSilent) throw InterpreterUnwind{1};
  {
    OutputScope scope;
    SendErrorMessage(number, args);
    if (g_mode == kErrorNormal) ShowErrorLocation();
  }
  if (g_mode == kErrorNormal) ResetAfterError();
  throw InterpreterUnwind{number};
}

void RaiseSyntaxErrorV(int32_t number, FmtArgList args) {
  if (g_mode == kErrorSilent) throw InterpreterUnwind{1};
  {
    OutputScope scope;
    if (g_mode == kErrorNormal) CloseEchoLine();
    SendErrorMessage(number, args);
    if (g_mode == kErrorNormal) ShowRecentInput();
  }
  if (g_mode == kErrorNormal) ResetAfterError();
  throw InterpreterUnwind{number};
}

void RaiseCompileOrRunErrorV(int32_t number, FmtArgList args) {
  if (RunningCode()) RaiseErrorV(number, args);
  RaiseSyntaxErrorV(number, args);
}

void ReportWarningV(int32_t number, FmtArgList args) {
  OutputScope scope;
  ShowErrorLocation();
  SendErrorMessage(number, args);
}

void UnwindWithCode(int32_t code) { throw InterpreterUnwind{code}; }

void AbortInstruction() {
  ResetAfterError();
  throw InterpreterUnwind{1};
}

void UnwindToTrap() { throw InterpreterUnwind{1}; }

void RaiseOutOfMemory(int64_t size) { RaiseError(1504, size); }

int32_t RaiseCaughtOutOfMemory() {
  MemReleaseReserve();
  try {
    RaiseOutOfMemory(MemLastRefusedRequest());
  } catch (const InterpreterUnwind& unwind) {
    return unwind.code;
  } catch (const std::bad_alloc&) {
    g_last_error = 1504;
    std::fputs("Out of memory\n", stderr);
  }
  return 1504;
}

void ProgramBug(const char* source, int line) {
  char text[101];
  std::snprintf(text, sizeof text, "Program Bug:%s Line %d", source ? source : "", line);
  try {
    FlushOutputLine();
  } catch (const InterpreterUnwind&) {
  }
  std::fflush(stdout);
  // Standard error always gets the text: the alert box of a headless run
  // writes to the output, which may be what failed.
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
  try {
    Hooks().show_alert(text);
    FlushOutputLine();
  } catch (const InterpreterUnwind&) {
  }
  std::exit(2);
}

MessageSink SetMessageSink(MessageSink sink) {
  MessageSink old = g_sink;
  g_sink = sink;
  return old;
}
MessageSink CurrentMessageSink() { return g_sink; }
ErrorMode SetErrorMode(ErrorMode mode) {
  ErrorMode old = g_mode;
  g_mode = mode;
  return old;
}
ErrorMode CurrentErrorMode() { return g_mode; }
int32_t LastErrorNumber() { return g_last_error; }
void SetLastErrorNumber(int32_t number) { g_last_error = number; }
int32_t* LastErrorNumberAddress() { return &g_last_error; }
bool ErrorOutputActive() { return g_output_depth > 0; }

void ResetAfterError() {
  // A raise inside a reset callback must not start the reset over.
  if (g_reset_depth > 0) return;
  ++g_reset_depth;
  for (ErrorResetCallback cb : std::vector<ErrorResetCallback>(g_reset_callbacks)) {
    try {
      cb();
    } catch (const InterpreterUnwind&) {
    }
  }
  g_reset_pending = true;
  try {
    Hooks().progress_reset();
  } catch (const InterpreterUnwind&) {
  }
  --g_reset_depth;
}

void AddErrorResetCallback(ErrorResetCallback callback) {
  if (std::find(g_reset_callbacks.begin(), g_reset_callbacks.end(), callback) == g_reset_callbacks.end())
    g_reset_callbacks.push_back(callback);
}
void RemoveErrorResetCallback(ErrorResetCallback callback) {
  g_reset_callbacks.erase(std::remove(g_reset_callbacks.begin(), g_reset_callbacks.end(), callback),
                          g_reset_callbacks.end());
}
bool ResetPending() { return g_reset_pending; }
void SetResetPending(bool on) { g_reset_pending = on; }

ErrorTrapScope::ErrorTrapScope() { ++g_trap_depth; }
ErrorTrapScope::~ErrorTrapScope() { --g_trap_depth; }
int ErrorTrapDepth() { return g_trap_depth; }
