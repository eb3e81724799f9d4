// Numbered errors, error traps, the message file and the hook table.
#pragma once
#include <cstdint>
#include <string>

#include "core/fmtarg.h"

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
// Warning: message, then execution goes on.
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
// A compile error, or a run-time error while compiled code runs (as told by
// the query set with SetRunningCodeQuery; none set: compile error).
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

[[noreturn]] void UnwindWithCode(int32_t code);
[[noreturn]] void AbortInstruction();
[[noreturn]] void UnwindToTrap();
[[noreturn]] void RaiseOutOfMemory(int64_t size);
// Internal consistency failure: prints "Program Bug:%s Line %d" and exits 2.
[[noreturn]] void ProgramBug(const char* source, int line);
#define MOLV_PROGRAM_BUG() ProgramBug(__FILE__, __LINE__)

void SendErrorMessage(int32_t number, FmtArgList args);
std::string LookupMessageText(int32_t number);
bool OpenMessageFile(const char* name);
void CloseMessageFile();
MessageSink SetMessageSink(MessageSink sink);
ErrorMode SetErrorMode(ErrorMode mode);
ErrorMode CurrentErrorMode();
int32_t LastErrorNumber();
void SetLastErrorNumber(int32_t number);
void ResetAfterError();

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
