#include "core/io/inputstack.h"

#include <cerrno>
#include <string>

#include "core/io/charinput.h"
#include "core/base/errors.h"
#include "core/io/fieldtokens.h"
#include "core/base/pump.h"

namespace input_detail {
IOUnit* g_current_input = nullptr;
const IOUnit* g_look_ahead_unit = nullptr;
InputEchoFn g_echo = nullptr;
uint8_t g_echo_mode = kEchoAsk;
uint8_t g_mode = kModeTopLevel;
bool g_echo_state = true;
int g_depth = 0;
int g_ndeferred = 0;
CurrentCodeBlock g_code;
}

namespace {
using input_detail::g_echo_state;
using input_detail::g_mode;
InputSourceEntry g_levels[kMaxInputLevels];
using input_detail::g_depth;
using input_detail::g_current_input;
int g_prompt_kind = kPromptStatement;
int g_search_level = -1;
// Characters of a unit read ahead and given back (PutBackSourceChars): they
// come before the unit's next character, whatever level reads it, and are
// not echoed or counted again.
struct LookAhead {
  IOUnit* unit = nullptr;
  std::string chars;
  size_t next = 0;
} g_look_ahead_chars;

// Every change of the look-ahead goes through here (or sets the unit as
// well): the inline reader sees its unit.
void SetLookAhead(LookAhead&& a) {
  g_look_ahead_chars = std::move(a);
  input_detail::g_look_ahead_unit = g_look_ahead_chars.unit;
}

void DropLookAhead(const IOUnit* unit) {
  if (g_look_ahead_chars.unit == unit) SetLookAhead(LookAhead{});
}

bool (*g_compilation_open)() = nullptr;
using input_detail::g_echo;
EndOfInputFn g_end_of_input = EndOfInputCallback;
void (*g_exit_hook)() = nullptr;
void (*g_code_freer)(void*) = nullptr;
using input_detail::g_code;

// Code levels pushed but not yet written into g_levels. A call pushes its
// code level here, which costs a few stores; the level is written out, as the
// push would have written it, only when something looks at the stack or puts
// another level on it. They always sit above every level in g_levels. The
// pushback base moves at the push itself, so reading is as with the level.
struct DeferredCode {
  void* code;
  int64_t* begin;
  int64_t* caller_position;  // g_code.position at the push: the caller's position
  size_t saved_base;
};
DeferredCode g_deferred[kMaxInputLevels];
using input_detail::g_ndeferred;

[[gnu::noinline, gnu::cold]] void PushNotedCode();

void WriteLevel(InputSourceEntry& level, void* code, int64_t* begin) {
  level.kind = 0;
  level.code = code;
  level.begin = begin;
  level.end = begin + begin[2];
  level.position = begin + begin[1];
  level.line_table = reinterpret_cast<const int32_t*>(begin + begin[4]);
}

void WriteDeferredLevels() {
  for (int k = 0; k < g_ndeferred; ++k) {
    const DeferredCode& d = g_deferred[k];
    if (g_depth > 0 && g_levels[g_depth - 1].kind == 0) g_levels[g_depth - 1].position = d.caller_position;
    InputSourceEntry& level = g_levels[g_depth];
    level = InputSourceEntry{};
    level.saved_base = d.saved_base;
    WriteLevel(level, d.code, d.begin);
    ++g_depth;
  }
  g_ndeferred = 0;
}

// Every reader of g_levels and g_depth goes through this first.
inline void Settle() {
  if (input_detail::g_noted.code) [[unlikely]] PushNotedCode();
  if (g_ndeferred > 0) WriteDeferredLevels();
}

InputSourceEntry* Top() {
  Settle();
  return g_depth > 0 ? &g_levels[g_depth - 1] : nullptr;
}

// INPUT stands for what it stood for before the level was pushed (the keyboard, when
// standard input is read through INPUT).
void RestoreInputAlias(IOUnit* alias) {
  IOUnit* input = FindIOUnit("INPUT", kFindCreate);
  input->alias = alias == input ? nullptr : alias;
  ResolveIOUnitAliases(false);
}

bool LevelEcho(const InputSourceEntry& level) {
  return level.echo && !(level.unit && ResolvedIOUnit(level.unit)->no_echo);
}
}  // namespace

void SetInterpreterMode(uint8_t mode) {
  g_mode = mode;
  InvalidateEchoMode();
}
void SetCompilationOpenTest(bool (*test)()) { g_compilation_open = test; }

EndOfInputFn SetEndOfInputCallback(EndOfInputFn fn) {
  const EndOfInputFn old = g_end_of_input;
  g_end_of_input = fn;
  return old;
}
void SetProgramExitHook(void (*hook)()) { g_exit_hook = hook; }
bool RequestExit() {
  if (!g_exit_hook) return false;
  g_exit_hook();
  return true;
}
void SetCodeBlockFreer(void (*freer)(void*)) { g_code_freer = freer; }

InputEchoFn SetInputEchoCallback(InputEchoFn fn) {
  const InputEchoFn old = g_echo;
  g_echo = fn;
  InvalidateEchoMode();
  return old;
}

namespace {
EchoModeFn g_echo_mode_source = nullptr;
}  // namespace

void SetEchoModeSource(EchoModeFn source) {
  g_echo_mode_source = source;
  InvalidateEchoMode();
}

void EchoThroughCallback(int ch, bool was_at_line_start) {
  if (g_echo) g_echo(ch, was_at_line_start);
  input_detail::g_echo_mode = g_echo_mode_source && g_echo ? g_echo_mode_source() : kEchoAsk;
}

void ResetInputStack() {
  input_detail::g_noted = {};
  g_depth = 0;
  g_ndeferred = 0;
  g_echo_state = true;
  InvalidateEchoMode();
  g_current_input = nullptr;
  g_search_level = -1;
  SetLookAhead(LookAhead{});
  SetPushbackBase(0);
  SetPushbackTop(0);
}

void PrepareInputPush() {
  Settle();
  if (g_depth >= kMaxInputLevels) RaiseError(1021);
  InputSourceEntry* top = Top();
  if (top && top->kind == 0) top->position = g_code.position;
  InputSourceEntry& level = g_levels[g_depth];
  level = InputSourceEntry{};
  level.saved_base = PushbackBase();
  SetPushbackBase(PushbackTop());
  ++g_depth;
}

namespace {
// A program, SOURCE file or standard input that begins with a UTF-8
// byte-order mark (as editors on Windows save UTF-8) runs: the mark is
// passed over when the unit is first read. Any other first bytes are left
// to be read as they are.
void SkipProgramByteOrderMark(IOUnit* unit) {
  IOUnit* u = unit ? ResolvedIOUnit(unit) : nullptr;
  if (!u || u->at_end || u->line != 1 || !u->at_line_start) return;
  const bool file = u->reader == FileCharReader;
  if (!file && u->reader != KeyboardRead) return;
  auto* f = static_cast<std::FILE*>(u->data);
  if (!f || (file && u->read_offset != 0)) return;
  if (!file) {
    // Standard input is looked at once, at its start.
    static std::FILE* looked_at = nullptr;
    if (looked_at == f) return;
    looked_at = f;
    const long at = std::ftell(f);
    if (at > 0) return;
  }
  const int c0 = getc_unlocked(f);
  if (c0 != 0xEF) {
    if (c0 != EOF) std::ungetc(c0, f);
    std::clearerr(f);
    return;
  }
  const int c1 = getc_unlocked(f);
  if (c1 != 0xBB) {
    if (c1 != EOF) std::ungetc(c1, f);
    std::clearerr(f);
    PutBackSourceChars(std::string(1, static_cast<char>(c0)));
    return;
  }
  const int c2 = getc_unlocked(f);
  if (c2 != 0xBF) {
    if (c2 != EOF) std::ungetc(c2, f);
    std::clearerr(f);
    PutBackSourceChars(std::string{static_cast<char>(c0), static_cast<char>(c1)});
    return;
  }
  if (file) u->read_offset = u->line_offset = 3;
}
}  // namespace

bool PushInputUnit(IOUnit* unit, int flags) {
  PrepareInputPush();
  InputSourceEntry& level = *Top();
  level.kind = 1;
  level.interactive = flags & kInputInteractive;
  level.echo = flags & kInputEcho;
  level.close_on_pop = flags & kInputCloseOnPop;
  level.unit = unit;
  if (level.interactive) {
    g_mode = kModeTopLevel;
    level.previous_input = g_current_input;
    IOUnit* input = FindIOUnit("INPUT", kFindCreate);
    level.previous_alias = input->alias;
    // A unit that already reads through INPUT must not become INPUT's target.
    if (unit != input && ResolvedIOUnit(unit) != input) input->alias = unit;
  }
  ResolveIOUnitAliases(false);
  g_current_input = unit;
  g_echo_state = LevelEcho(level);
  InvalidateEchoMode();
  SkipProgramByteOrderMark(unit);
  return g_echo_state;
}

namespace {
[[gnu::noinline, gnu::cold]] int PushInputCodeOverNoted(void* code, int64_t* begin) {
  PushNotedCode();
  return PushInputCode(code, begin);
}
}  // namespace

int PushInputCode(void* code, int64_t* begin) {
  if (input_detail::g_noted.code) [[unlikely]] return PushInputCodeOverNoted(code, begin);
  if (g_depth + g_ndeferred >= kMaxInputLevels) RaiseError(1021);
  if (g_ndeferred == 0 && g_depth > 0 && g_levels[g_depth - 1].kind == 0) g_levels[g_depth - 1].position = g_code.position;
  DeferredCode& d = g_deferred[g_ndeferred++];
  d.code = code;
  d.begin = begin;
  d.caller_position = g_code.position;
  d.saved_base = PushbackBase();
  SetPushbackBase(PushbackTop());
  g_code = {begin, begin + begin[2], begin + begin[1]};
  g_mode = kModeRunning;
  InvalidateEchoMode();
  return g_depth + g_ndeferred - 1;
}

namespace input_detail {
NotedCode g_noted;
}  // namespace input_detail

void RaiseInputTooDeep() { RaiseError(1021); }

namespace {
// The noted level pushed as PushInputCode would have pushed it at the note
// (nothing has read or moved the stack since), at the statement reached.
void PushNotedCode() {
  const input_detail::NotedCode noted = input_detail::g_noted;
  input_detail::g_noted = {};
  g_mode = noted.caller_mode;
  PushInputCode(noted.code, noted.begin);
  g_code.position = noted.position;
}

// The level below a popped one becomes the one read or run.
void ResumeLevel(const InputSourceEntry& top) {
  InvalidateEchoMode();
  if (top.kind == 1) {
    g_current_input = top.unit;
    g_echo_state = LevelEcho(top);
    g_mode = (g_compilation_open && g_compilation_open()) ? kModeCompiling : kModeTopLevel;
  } else {
    g_code = {top.begin, top.end, top.position};
    g_mode = kModeRunning;
    // A level popped above running code (a data unit READ pushed) leaves the
    // reader at the unit the code was run from: the lines after the statement
    // (ENTER's values) come from there.
    for (int i = g_depth - 1; i >= 0; --i) {
      if (g_levels[i].kind == 1) {
        g_current_input = g_levels[i].unit;
        break;
      }
    }
  }
}

// PopInputSource for a deferred code level above at least one written level.
void PopDeferredCode() {
  const DeferredCode& d = g_deferred[--g_ndeferred];
  if (d.begin[0] == 0 && g_code_freer) g_code_freer(d.code);
  SetPushbackTop(PushbackBase());
  SetPushbackBase(d.saved_base);
  if (g_ndeferred > 0) {
    const int64_t* below = g_deferred[g_ndeferred - 1].begin;
    g_code = {const_cast<int64_t*>(below), const_cast<int64_t*>(below) + below[2], d.caller_position};
    g_mode = kModeRunning;
    InvalidateEchoMode();
    return;
  }
  ResumeLevel(g_levels[g_depth - 1]);
}
}  // namespace

namespace {
// Pops a level written into g_levels (kept out of line: a call's return
// takes the short way above).
[[gnu::noinline]] void PopWrittenLevel();
}  // namespace

namespace {
[[gnu::noinline, gnu::cold]] void PopInputSourceOverNoted() {
  PushNotedCode();
  PopInputSource();
}
}  // namespace

void PopInputSource() {
  if (input_detail::g_noted.code) [[unlikely]] return PopInputSourceOverNoted();
  if (g_ndeferred > 0 && g_depth > 0) {
    PopDeferredCode();
    return;
  }
  PopWrittenLevel();
}

namespace {
void PopWrittenLevel() {
  Settle();
  if (g_depth <= 0) {
    RequestExit();
    return;
  }
  if (g_depth == 1) {
    g_depth = 0;
    RequestExit();
    return;
  }
  InputSourceEntry& level = g_levels[g_depth - 1];
  if (level.kind == 1 && !ResolvedIOUnit(level.unit)->at_line_start) {
    // Dropped while the level is still on the stack, so that an end of input
    // met here cannot pop the level below. A user break waits until the level
    // is gone: raised here, it would leave the stack half-popped, and a pop
    // runs in error resets and in the end of data reading scopes.
    UserBreakHold hold;
    IOUnit* saved = g_current_input;
    g_current_input = level.unit;
    const EndOfInputFn saved_end = g_end_of_input;
    g_end_of_input = nullptr;
    SkipRawLine();
    g_end_of_input = saved_end;
    g_current_input = saved;
  }
  --g_depth;
  if (level.kind == 1) {
    IOUnit* u = ResolvedIOUnit(level.unit);
    if (level.close_on_pop && !(u->mode & kUnitFixed)) {
      DropLookAhead(u);
      CloseIOUnit(u);
    }
  } else if (level.begin && level.begin[0] == 0 && g_code_freer) {
    g_code_freer(level.code);
  }
  SetPushbackTop(PushbackBase());
  SetPushbackBase(level.saved_base);
  if (level.kind == 1 && level.interactive) {
    g_current_input = level.previous_input;
    RestoreInputAlias(level.previous_alias);
  }
  ResumeLevel(*Top());
}

}  // namespace

void PopInputSources(bool keep_close_on_pop) {
  Settle();
  if (g_depth == 0) {
    RequestExit();
    return;
  }
  while (g_depth > 0) {
    const InputSourceEntry& top = *Top();
    if (top.kind == 1 && top.interactive && (!top.close_on_pop || keep_close_on_pop)) return;
    PopInputSource();
  }
}

int GetInputDepth() { return g_depth + g_ndeferred + (input_detail::g_noted.code ? 1 : 0); }
InputSourceEntry* InputLevel(int index) {
  Settle();
  return index >= 0 && index < g_depth ? &g_levels[index] : nullptr;
}
IOUnit* CurrentInputUnit() { return g_current_input; }

void SetCurrentInputUnit(IOUnit* unit) {
  InputSourceEntry* top = Top();
  if (!top || top->kind != 1 || unit == g_current_input) return;
  // Characters given back belong to the file being read. When the unit is
  // another name for that file (INPUT for the file of a SOURCE level, after
  // any OPEN, CLOSE or CHANGE) they stay: among them is the end of the line
  // just run, and without it the next line would be taken for its rest.
  const bool same_file = g_current_input && ResolvedIOUnit(unit) == ResolvedIOUnit(g_current_input);
  if (!same_file) InputClearPushback();
  g_current_input = unit;
  top->unit = unit;
  g_echo_state = LevelEcho(*top);
  InvalidateEchoMode();
  // Another file starts on a fresh line, as a file run by SOURCE does.
  if (!same_file) InputUnreadChar('\n');
}

void StartInputFromUnit(IOUnit* unit, FILE* stream) {
  ResetInputStack();
  InputSourceEntry& level = g_levels[0];
  level = InputSourceEntry{};
  level.kind = 1;
  level.unit = unit;
  g_depth = 1;
  g_current_input = unit;
  g_echo_state = false;
  InvalidateEchoMode();
  unit->stream = stream;
  unit->data = stream;
  const long pos = stream ? std::ftell(stream) : -1;
  unit->read_offset = pos > 0 ? pos : 0;
}

namespace {
// FileCharReader's work, done here so that the bytes taken are counted: a
// carriage return is read and dropped.
int ReadCountedFileChar(IOUnit* u) {
  std::FILE* f = static_cast<std::FILE*>(u->data);
  if (!f) return kEndOfInput;
  for (;;) {
    const int c = getc_unlocked(f);
    if (c == EOF) return kEndOfInput;
    ++u->read_offset;
    if (c != '\r') return c;
  }
}
}  // namespace

void PutBackSourceChars(const std::string& chars) {
  IOUnit* u = g_current_input;
  if (!u || chars.empty()) return;
  if (u->alias) u = ResolvedIOUnit(u);
  LookAhead& a = g_look_ahead_chars;
  if (a.unit != u) a = LookAhead{u, {}, 0};
  a.chars = chars + a.chars.substr(a.next);
  a.next = 0;
  input_detail::g_look_ahead_unit = u;
}

int ReadInputCharSlow() {
  for (;;) {
    IOUnit* u = g_current_input;
    if (!u) return kEndOfInput;
    if (u->alias) u = ResolvedIOUnit(u);
    LookAhead& a = g_look_ahead_chars;
    if (a.unit == u && a.next < a.chars.size()) {
      const int ch = static_cast<unsigned char>(a.chars[a.next++]);
      if (a.next == a.chars.size()) SetLookAhead(LookAhead{});
      return ch;
    }
    if (u->at_end) return g_end_of_input ? g_end_of_input() : kEndOfInput;
    const bool was_at_line_start = u->at_line_start;
    const bool counted = u->reader == FileCharReader;
    int ch = counted      ? ReadCountedFileChar(u)
             : u->reader ? u->reader(u->data, was_at_line_start ? g_prompt_kind : 0)
                         : kEndOfInput;
    ClearResetPending();
    if (ch < 0 || ch > 0xFFFF) ch = kEndOfInput;
    if (ch == kEndOfInput) {
      u->at_end = true;
      if (was_at_line_start) continue;
      // The last line had no newline: deliver one.
      ch = '\n';
    }
    if (ch == '\n') {
      PumpMessagesPeriodically(1);
      u->at_line_start = true;
      ++u->line;
      if (counted) {
        u->line_offset = u->read_offset;
      } else if (u->stream) {
        const long pos = std::ftell(u->stream);
        if (pos >= 0) u->line_offset = pos;
      }
    } else {
      u->at_line_start = false;
    }
    EchoThroughCallback(ch, was_at_line_start);
    return ch;
  }
}

void SkipRawLine() {
  for (;;) {
    const int ch = ReadInputChar();
    if (ch == '\n' || ch == kEndOfInput || ch == 0) return;
  }
}

void GetInputPosition(int64_t* offset, int32_t* line) {
  IOUnit* u = g_current_input ? ResolvedIOUnit(g_current_input) : nullptr;
  *offset = u ? u->line_offset : 0;
  *line = u ? u->line : 0;
}

void SeekInputPosition(int64_t offset, int32_t line) {
  if (!g_current_input) return;
  IOUnit* u = ResolvedIOUnit(g_current_input);
  if (u->stream) {
    std::clearerr(u->stream);
    if (std::fseek(u->stream, static_cast<long>(offset), SEEK_SET) != 0) RaiseError(1811, "SEEK", errno);
  }
  DropLookAhead(u);
  u->line_offset = offset;
  u->read_offset = offset;
  u->line = line;
  DataReader().line = line;
  u->at_end = false;
  u->at_line_start = true;
  InputClearPushback();
}

void SetInputPromptKind(int kind) { g_prompt_kind = kind; }
int InputPromptKind() { return g_prompt_kind; }

int EndOfInputCallback() {
  InputSourceEntry* top = Top();
  if (top && top->kind == 1 && top->close_on_pop) {
    PopInputSource();
    return 0;
  }
  return kEndOfInput;
}


CurrentCodeBlock& CurrentCodeOfNoted() {
  PushNotedCode();
  return g_code;
}

int64_t** FindEnclosingCodeLevel(bool (*test)(int64_t word)) {
  InputSourceEntry* top = Top();
  if (top && top->kind == 0) top->position = g_code.position;
  for (int i = g_depth - 1; i >= 0; --i) {
    InputSourceEntry& level = g_levels[i];
    g_search_level = i;
    if (level.kind == 1) return nullptr;
    if (test(*level.position)) {
      g_code = {level.begin, level.end, level.position};
      return &level.position;
    }
    SetPushbackTop(PushbackBase());
    SetPushbackBase(level.saved_base);
  }
  g_search_level = -1;
  return nullptr;
}

void RestoreCodeLevels() {
  Settle();
  for (int i = g_search_level + 1; i < g_depth; ++i) {
    g_levels[i].saved_base = PushbackBase();
    SetPushbackBase(PushbackTop());
  }
  InputSourceEntry* top = Top();
  if (top && top->kind == 0) g_code = {top->begin, top->end, top->position};
}
