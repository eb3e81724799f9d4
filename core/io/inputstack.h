// The stack of input sources: unit levels (keyboard, program files, data read
// by an instruction) and code levels (compiled blocks being run).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/base/errors.h"
#include "core/base/output.h"
#include "core/io/iounits.h"

enum InputPushFlags : int { kInputInteractive = 1, kInputEcho = 2, kInputCloseOnPop = 4 };
enum InputPromptKind : int { kPromptStatement = 1, kPromptContinuation = 2 };
constexpr int kMaxInputLevels = 15;

// Interpreter modes: 1 top level, 2 compiling a block, 3 running compiled code.
enum : uint8_t { kModeTopLevel = 1, kModeCompiling = 2, kModeRunning = 3 };
namespace input_detail {
[[gnu::visibility("hidden")]] extern uint8_t g_mode;
}
// Inline: the run loop reads it after every statement.
inline uint8_t GetInterpreterMode() { return input_detail::g_mode; }
void SetInterpreterMode(uint8_t mode);
// Tells whether a compilation is open (the program compiler installs it).
void SetCompilationOpenTest(bool (*test)());

struct InputSourceEntry {
  uint8_t kind = 1;  // 1 unit level, 0 code level
  bool interactive = false;
  bool echo = false;
  bool close_on_pop = false;
  size_t saved_base = 0;
  IOUnit* unit = nullptr;
  IOUnit* previous_input = nullptr;
  IOUnit* previous_alias = nullptr;  // what INPUT stood for before an interactive push
  // Code levels. The run loop for them belongs to the program compiler; the
  // level only keeps the block, its position and its line table.
  void* code = nullptr;
  int64_t* begin = nullptr;
  int64_t* end = nullptr;
  int64_t* position = nullptr;
  const int32_t* line_table = nullptr;
};

void ResetInputStack();
bool PushInputUnit(IOUnit* unit, int flags);
// Pushes a compiled block whose header starts at begin (word 1 the start
// offset, word 2 the length, word 4 the line-table offset); returns the level.
int PushInputCode(void* code, int64_t* begin);
void PrepareInputPush();
void PopInputSource();
void PopInputSources(bool keep_close_on_pop);
int GetInputDepth();
// Level i (0 the bottom), or null.
InputSourceEntry* InputLevel(int index);
IOUnit* CurrentInputUnit();
void SetCurrentInputUnit(IOUnit* unit);
void StartInputFromUnit(IOUnit* unit, FILE* stream);
// Gives characters read ahead back to the current unit: its next reads, at
// any level, deliver them first (they are not echoed or counted again).
void PutBackSourceChars(const std::string& chars);
void SkipRawLine();
void GetInputPosition(int64_t* offset, int32_t* line);
void SeekInputPosition(int64_t offset, int32_t line);
void SetInputPromptKind(int kind);
int InputPromptKind();
int EndOfInputCallback();
namespace input_detail {
extern bool g_echo_state;
}
// Inline: the echo asks for every character read.
inline bool InputEchoState() { return input_detail::g_echo_state; }

// The code being run: what the run loop reads.
struct CurrentCodeBlock {
  int64_t* begin = nullptr;
  int64_t* end = nullptr;
  int64_t* position = nullptr;
};
// A code level noted instead of pushed, for a FUNCTION body run in place
// that reads nothing of the stack while it runs: the note costs a few stores,
// and the level is pushed, as PushInputCode would have pushed it, at the
// statement reached, only when something looks at the stack (an error's
// location, a user break, another push). EndNotedInputCode ends the body's
// level either way. One at most: nothing is pushed or noted while one stands.
namespace input_detail {
struct NotedCode {
  void* code;
  int64_t* begin;
  int64_t* position;
  uint8_t caller_mode;
};
// Hidden: within the program they are reached directly, not through its
// table of addresses, as the stack's own statics are (every call reads them).
[[gnu::visibility("hidden")]] extern NotedCode g_noted;
// The levels written and those pushed but not yet written (inputstack.cpp).
[[gnu::visibility("hidden")]] extern int g_depth;
[[gnu::visibility("hidden")]] extern int g_ndeferred;
[[gnu::visibility("hidden")]] extern CurrentCodeBlock g_code;
}  // namespace input_detail
// CurrentCode when a noted level stands: it is pushed first.
[[gnu::cold]] CurrentCodeBlock& CurrentCodeOfNoted();
inline CurrentCodeBlock& CurrentCode() {
  if (input_detail::g_noted.code) [[unlikely]] return CurrentCodeOfNoted();
  return input_detail::g_code;
}

// Notes the level PushInputCode(code, begin) would push (error 1021 where it would).
[[noreturn]] void RaiseInputTooDeep();
// NoteCheckedInputCode: the same once the caller has made the depth test;
// first is begin + begin[1].
inline void NoteCheckedInputCode(void* code, int64_t* begin, int64_t* first) {
  using namespace input_detail;
  g_noted = {code, begin, first, g_mode};
  g_mode = kModeRunning;
}
inline void NoteInputCode(void* code, int64_t* begin) {
  using namespace input_detail;
  if (g_depth + g_ndeferred >= kMaxInputLevels) [[unlikely]] RaiseInputTooDeep();
  NoteCheckedInputCode(code, begin, begin + begin[1]);
}

// Drops a level still only noted (true): the level below is the one run or
// read again, as after its pop. For the body's end and an error that ends it.
inline bool DropNotedInputCode() {
  if (!input_detail::g_noted.code) return false;
  input_detail::g_mode = input_detail::g_noted.caller_mode;
  input_detail::g_noted.code = nullptr;
  return true;
}
inline void EndNotedInputCode() {
  if (!DropNotedInputCode()) PopInputSource();
}
// The run of a noted body's statement at: its level's position.
inline void SetNotedOrCurrentPosition(int64_t* at) {
  if (input_detail::g_noted.code) input_detail::g_noted.position = at;
  else CurrentCode().position = at;
}
int64_t** FindEnclosingCodeLevel(bool (*test)(int64_t word));
void RestoreCodeLevels();

// Hooks for the layers around the reader.
// Every character read from a unit, with the line-start mark before it (the
// error layer's EchoCallback, installed at start).
using InputEchoFn = void (*)(int ch, bool was_at_line_start);
InputEchoFn SetInputEchoCallback(InputEchoFn fn);

// What the callback would do with a character inside a line, known ahead so
// that the reader does it itself: copy it to the output line (kEchoOut), or
// keep it for an error's echo of the recent input (kEchoQuiet); kEchoAsk
// calls the callback. A line's first character always reaches the callback.
// The source (the program layer's standard echo) is asked again after any
// change that can alter the answer (InvalidateEchoMode).
constexpr uint8_t kEchoAsk = 0, kEchoOut = 1, kEchoQuiet = 2;
using EchoModeFn = uint8_t (*)();
void SetEchoModeSource(EchoModeFn source);
namespace input_detail {
[[gnu::visibility("hidden")]] extern uint8_t g_echo_mode;
}
inline void InvalidateEchoMode() { input_detail::g_echo_mode = kEchoAsk; }
// The callback for a character, then the mode asked again.
[[gnu::noinline]] void EchoThroughCallback(int ch, bool was_at_line_start);

// The next character of the current source, counted and echoed.
int ReadInputCharSlow();
namespace input_detail {
extern IOUnit* g_current_input;
extern const IOUnit* g_look_ahead_unit;  // the unit characters were given back to
extern InputEchoFn g_echo;
}  // namespace input_detail
// The short way of every character of a program file, inline: one with
// nothing read ahead that ends no line is taken from the stream, counted and
// echoed here. kNeedsLongWay (nothing taken) for anything else: a line end, a
// carriage return, the end, or a source that is not a plain file.
constexpr int kNeedsLongWay = -2;
// The current source is a plain file read straight from its stream: nothing
// read ahead, no alias, not at its end.
inline bool IsPlainFileUnit(const IOUnit* u) {
  using namespace input_detail;
  return u && !u->alias && !u->at_end && g_look_ahead_unit == nullptr && u->reader == FileCharReader && u->data;
}
inline int ReadPlainFileChar() {
  using namespace input_detail;
  IOUnit* u = g_current_input;
  if (IsPlainFileUnit(u)) {
    std::FILE* f = static_cast<std::FILE*>(u->data);
    const int c = getc_unlocked(f);
    if (c != EOF && c != '\r' && c != '\n') [[likely]] {
      ++u->read_offset;
      ClearResetPending();
      if (!u->at_line_start) [[likely]] {
        if (g_echo_mode == kEchoOut) {
          OutputPutCharInline(c);
          return c;
        }
        if (g_echo_mode == kEchoQuiet) {
          RememberUnechoed(c);
          return c;
        }
      }
      const bool was_at_line_start = u->at_line_start;
      u->at_line_start = false;
      EchoThroughCallback(c, was_at_line_start);
      return c;
    }
    // Line ends, carriage returns and the end go the long way.
    if (c != EOF) std::ungetc(c, f);
  }
  return kNeedsLongWay;
}
inline int ReadInputChar() {
  const int c = ReadPlainFileChar();
  return c != kNeedsLongWay ? c : ReadInputCharSlow();
}
// Called when the source is at its end: returns the character to deliver.
using EndOfInputFn = int (*)();
EndOfInputFn SetEndOfInputCallback(EndOfInputFn fn);
// Popping the last level asks the program to end.
void SetProgramExitHook(void (*hook)());
// Asks the program to end through that hook; false when none is installed.
bool RequestExit();
// Frees a finished code block (header word 0 is 0) when its level is popped.
void SetCodeBlockFreer(void (*freer)(void* code));
