// Interim error layer: message to standard error, then unwind.
#include "core/errors.h"

#include <cstdio>
#include <cstdlib>

#include "core/output.h"

namespace {
// Number of the last message sent, or the value last stored through SetLastErrorNumber.
int32_t g_last_error = 0;
ErrorMode g_mode = kErrorNormal;
MessageSink g_sink = nullptr;
int g_trap_depth = 0;
}  // namespace

void SendErrorMessage(int32_t number, FmtArgList args) {
  const std::string text = FormatToStringV(LookupMessageText(number).c_str(), args);
  // The number is stored before the silent test, so a warning that prints nothing still updates
  // LastErrorNumber.
  g_last_error = number;
  if (g_mode == kErrorSilent) return;
  if (g_sink)
    g_sink(text.c_str());
  else
    std::fprintf(stderr, "## %s\n", text.c_str());
}
std::string LookupMessageText(int32_t number) { return FormatToString("Unassigned %d", number); }
void RaiseErrorV(int32_t number, FmtArgList args) {
  // In silent mode the unwind carries code 1 instead of the error number, and the last error
  // number stays unchanged because SendErrorMessage is skipped.
  if (g_mode == kErrorSilent) throw InterpreterUnwind{1};
  SendErrorMessage(number, args);
  throw InterpreterUnwind{number};
}
void RaiseSyntaxErrorV(int32_t number, FmtArgList args) { RaiseErrorV(number, args); }
namespace {
RunningCodeQuery g_running_code = nullptr;
}
RunningCodeQuery SetRunningCodeQuery(RunningCodeQuery query) {
  // The previous query is returned so that a caller can put it back afterwards.
  RunningCodeQuery old = g_running_code;
  g_running_code = query;
  return old;
}
void RaiseCompileOrRunErrorV(int32_t number, FmtArgList args) {
  if (g_running_code && g_running_code())
    RaiseErrorV(number, args);
  else
    RaiseSyntaxErrorV(number, args);
}
void ReportWarningV(int32_t number, FmtArgList args) { SendErrorMessage(number, args); }
void UnwindWithCode(int32_t code) { throw InterpreterUnwind{code}; }
void AbortInstruction() { throw InterpreterUnwind{1}; }
void UnwindToTrap() { throw InterpreterUnwind{1}; }
void RaiseOutOfMemory(int64_t size) { RaiseError(1504, size); }
// Ends the process through std::exit instead of throwing, so no error trap can intercept it and
// destructors of local objects do not run.
void ProgramBug(const char* source, int line) {
  std::fprintf(stderr, "Program Bug:%s Line %d\n", source, line);
  std::exit(2);
}
bool OpenMessageFile(const char*) { return false; }
void CloseMessageFile() {}
// A null sink sends messages to standard error again. The old sink is returned for restoring.
MessageSink SetMessageSink(MessageSink sink) {
  MessageSink old = g_sink;
  g_sink = sink;
  return old;
}
ErrorMode SetErrorMode(ErrorMode mode) {
  ErrorMode old = g_mode;
  g_mode = mode;
  return old;
}
ErrorMode CurrentErrorMode() { return g_mode; }
int32_t LastErrorNumber() { return g_last_error; }
void SetLastErrorNumber(int32_t number) { g_last_error = number; }
void ResetAfterError() {}
// Only counts; the catching is done by the owner's try block. Because the destructor also runs
// during an unwind, the depth is right again when the handler starts.
ErrorTrapScope::ErrorTrapScope() { ++g_trap_depth; }
ErrorTrapScope::~ErrorTrapScope() { --g_trap_depth; }
int ErrorTrapDepth() { return g_trap_depth; }
