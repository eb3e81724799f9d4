// Numbered errors, error traps and the message file.
//
// A raise looks the number's text up in the message file, formats it with the
// typed arguments, collapses runs of blanks, sends the line to the message
// sink, adds context (recent input for a compile error, the location in
// compiled code for a run-time error), resets the interpreter and throws
// InterpreterUnwind to the innermost trap. The error mode changes this:
//   normal: message, context, reset, unwind with the number;
//   quiet:  message, unwind with the number (no context, no reset);
//   silent: unwind with 1 at once (no message; the last error number stays).
//
// Registration points for subsystems built above this layer (none is
// required; an unset point does nothing):
//   - ErrorEnv().running_compiled_code: true while compiled code runs. Picks
//     run-time or compile error in RaiseCompileOrRunError and enables the
//     location lines. (SetRunningCodeQuery sets the same field.)
//   - ErrorEnv().show_error_location: prints "The Error Occurred At Location
//     %04ld of %s" and the "Line %d of %s" lines of the code levels. Called
//     for run-time errors in normal mode and for warnings, only while
//     running_compiled_code answers true.
//   - ErrorEnv().input_echoed: true while the current input is being echoed
//     (decides the ">>>>"/"<<<<" lines around a compile error).
//   - ErrorEnv().echo_decider: whether a character read from a unit is echoed
//     (ENV ECHO and the input level, or the compile listing). The character
//     reader calls EchoCallback for a line's first character and its end, and
//     for those inside a line does what the decider would answer (the echo
//     mode of the input layer); whoever replaces the decider or input_echoed
//     has the reader's mode asked again (InvalidateEchoMode).
//   - AddErrorResetCallback: work of the error reset owned elsewhere (clear
//     ReadingDeviceFlag, clear the series-assignment flag, pop the input
//     sources to the interactive level, discard a graph under composition).
//     Callbacks run in registration order, before the progress reset; they
//     must not raise (a raise from one is swallowed).
#pragma once
#include <cstdint>
#include <string>

#include "core/base/fmtarg.h"

// Thrown by every raise after its message, location lines and reset are done.
// Not derived from std::exception, so no generic handler swallows it; only the
// owners of error traps catch it (see ErrorTrapScope).
struct InterpreterUnwind {
  int32_t code;
};

enum ErrorMode : uint8_t { kErrorNormal = 0, kErrorQuiet = 1, kErrorSilent = 2 };
using MessageSink = void (*)(const char* text);

// Run-time error: message, location lines, reset, unwind.
[[noreturn]] void RaiseErrorV(int32_t number, FmtArgList args);
// Compile error: message, recent-input echo, reset, unwind.
[[noreturn]] void RaiseSyntaxErrorV(int32_t number, FmtArgList args);
// Warning: location lines (while compiled code runs), message; returns.
void ReportWarningV(int32_t number, FmtArgList args);

template <class... A>
[[noreturn]] void RaiseError(int32_t number, const A&... args) {
  MOLV_FMT_ARGS(args);
  RaiseErrorV(number, molv_fmt_list_);
}
template <class... A>
[[noreturn]] void RaiseSyntaxError(int32_t number, const A&... args) {
  MOLV_FMT_ARGS(args);
  RaiseSyntaxErrorV(number, molv_fmt_list_);
}
// A compile error, or a run-time error while compiled code runs.
[[noreturn]] void RaiseCompileOrRunErrorV(int32_t number, FmtArgList args);
template <class... A>
[[noreturn]] void RaiseCompileOrRunError(int32_t number, const A&... args) {
  MOLV_FMT_ARGS(args);
  RaiseCompileOrRunErrorV(number, molv_fmt_list_);
}
using RunningCodeQuery = bool (*)();
RunningCodeQuery SetRunningCodeQuery(RunningCodeQuery query);
template <class... A>
void ReportWarning(int32_t number, const A&... args) {
  MOLV_FMT_ARGS(args);
  ReportWarningV(number, molv_fmt_list_);
}

// Unwinds to the innermost trap with the code, nothing else.
[[noreturn]] void UnwindWithCode(int32_t code);
// Reset, then unwind with 1, without a message (a cancelled dialog...).
[[noreturn]] void AbortInstruction();
// Unwind with 1 without a message or reset.
[[noreturn]] void UnwindToTrap();
// Run-time error 1504 with the byte count.
[[noreturn]] void RaiseOutOfMemory(int64_t size);
// For a trap owner that caught std::bad_alloc: error 1504 for the request the
// system refused last, raised as any other (message, location lines, reset)
// with the memory reserve given back; returns the code it unwound with. When
// even that finds no memory, the number is recorded and "Out of memory" goes
// to standard error.
int32_t RaiseCaughtOutOfMemory();
// Internal consistency failure: "Program Bug:%s Line %d" through the alert
// hook, then the process exits with status 2.
[[noreturn]] void ProgramBug(const char* source, int line);
#define MOLV_PROGRAM_BUG() ProgramBug(__FILE__, __LINE__)

// Looks up, formats, collapses blanks, records the last error number and
// (unless silent) passes the line to the sink.
void SendErrorMessage(int32_t number, FmtArgList args);
// The message file's text for the number, or "Unassigned <number>".
std::string LookupMessageText(int32_t number);
// Finds the file (as named, beside the program, on the search path), reads
// its entries, and installs the default sink. False when not found: every
// number then reads "Unassigned <number>".
bool OpenMessageFile(const char* name);
void CloseMessageFile();
// The default sink prints "## <text>\n" through OutputPrintf.
void DefaultMessageSink(const char* text);
MessageSink SetMessageSink(MessageSink sink);
MessageSink CurrentMessageSink();
ErrorMode SetErrorMode(ErrorMode mode);
ErrorMode CurrentErrorMode();
int32_t LastErrorNumber();
void SetLastErrorNumber(int32_t number);
// The last error number's own storage (the reserved variable %ERRCODE is bound to it).
int32_t* LastErrorNumberAddress();
// True while an error or warning message (with its context lines) is being
// printed; a user interrupt then only sets the pending-break flag.
bool ErrorOutputActive();

// The interpreter reset after an error: the registered callbacks, the
// reset-pending flag and the progress reset (hook table).
void ResetAfterError();
using ErrorResetCallback = void (*)();
void AddErrorResetCallback(ErrorResetCallback callback);
void RemoveErrorResetCallback(ErrorResetCallback callback);
// Set by the error reset; the character reader clears it at its next read.
bool ResetPending();
namespace errors_detail {
extern bool g_reset_pending;
}
// Inline: the reader calls it for every character.
inline void ClearResetPending() { errors_detail::g_reset_pending = false; }
// The input characters that were not echoed, newest last: a compile error
// shows the last few when the input is not echoed (ShowRecentInput).
namespace errors_detail {
constexpr uint32_t kUnechoedRing = 32;  // a power of two; the error shows the newest 19
[[gnu::visibility("hidden")]] extern char g_unechoed[kUnechoedRing];
[[gnu::visibility("hidden")]] extern uint32_t g_unechoed_count;
}  // namespace errors_detail
inline void RememberUnechoed(int ch) {
  using namespace errors_detail;
  g_unechoed[g_unechoed_count++ & (kUnechoedRing - 1)] = static_cast<char>(ch);
}
// The ring as it stands, to be put back when characters read are given back
// to the reader (they are remembered again as they are read again).
struct UnechoedRing {
  char chars[errors_detail::kUnechoedRing];
  uint32_t count;
};
inline void SaveUnechoed(UnechoedRing& r) {
  for (uint32_t k = 0; k < errors_detail::kUnechoedRing; ++k) r.chars[k] = errors_detail::g_unechoed[k];
  r.count = errors_detail::g_unechoed_count;
}
inline void RestoreUnechoed(const UnechoedRing& r) {
  for (uint32_t k = 0; k < errors_detail::kUnechoedRing; ++k) errors_detail::g_unechoed[k] = r.chars[k];
  errors_detail::g_unechoed_count = r.count;
}
inline uint32_t UnechoedCount() { return errors_detail::g_unechoed_count; }
void SetResetPending(bool on);

struct ErrorEnvironment {
  bool (*running_compiled_code)() = nullptr;
  void (*show_error_location)() = nullptr;
  bool (*input_echoed)() = nullptr;
  bool (*echo_decider)(int ch, bool at_line_start) = nullptr;
};
ErrorEnvironment& ErrorEnv();

// Called by the character reader for every character read from a unit: an
// echoed character goes to the output, another one into the ring of the last
// 20 characters shown around a compile error.
void EchoCallback(int ch, bool at_line_start);
// When the input is being echoed: "<<<<\n" (the echoed line ends at the error).
void CloseEchoLine();
// ">>>>", then (input not echoed) the ring's characters since the last
// newline, then "<<<<\n".
void ShowRecentInput();
// The location lines, when compiled code is running.
void ShowErrorLocation();

// Depth of armed error traps; the owner of a trap holds one of these around
// its try block and catches InterpreterUnwind.
class ErrorTrapScope {
 public:
  ErrorTrapScope();
  ~ErrorTrapScope();
  ErrorTrapScope(const ErrorTrapScope&) = delete;
  ErrorTrapScope& operator=(const ErrorTrapScope&) = delete;
};
int ErrorTrapDepth();
