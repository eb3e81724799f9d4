#include "core/program/toplevel.h"

#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "core/base/hooks.h"
#include "core/base/asciichars.h"
#include "core/io/charinput.h"
#include "core/program/envopts.h"
#include "core/program/lagcards.h"
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprhost.h"
#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "core/base/mem.h"
#include "core/program/options.h"
#include "core/base/output.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/base/pump.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"

uint8_t QuitFlag = 0;
int32_t PauseCount = 0;
namespace {
// What the loop runs while paused (a window system's message loop).
void (*g_paused_loop)() = nullptr;
}  // namespace
uint8_t InteractiveFlag = 1;
bool BatchStoppedOnError = false;

namespace {
ProgramCompilerHooks g_compiler;
std::string g_procedure_library;
bool g_library_pending = false;

bool IsWordChar(int ch) { return ch != kEndOfInput && ch >= 0 && ch < 256 && AsciiIsAlnum(ch); }

// An instruction word's alias and table row, looked up once: a program names
// the same few instructions line after line, so each word seen is kept
// (direct-mapped by its three letters; the tables never change).
struct KnownWord {
  uint32_t key = 0;  // the three letters, 0 for an empty slot
  const InstructionAlias* alias = nullptr;
  int row = -1;
};

const KnownWord& KnownInstructionWord(const char* key) {
  static KnownWord known[64];
  uint32_t k = 0;
  std::memcpy(&k, key, 3);
  KnownWord& slot = known[((k * 2654435761u) >> 26) & 63];
  if (slot.key != k || k == 0) {
    slot.key = k;
    slot.alias = FindInstructionAlias(key);
    slot.row = FindInstructionRowByName(slot.alias ? slot.alias->replacement : key);
  }
  return slot;
}

void SetRecognition(int row) {
  CurrentInstructionIndex = row;
  CurrentInstructionCode = InstructionTable()[row].code;
}

void ResolveReturnOrEnd() {
  const bool compiling = GetInterpreterMode() == kModeCompiling;
  if (CurrentInstructionCode == ins::RET) {
    if (!compiling) CurrentInstructionCode = ins::RET_IO;
  } else if (CurrentInstructionCode == ins::END) {
    if (InputPeekChar() == '(') {
      InputGetChar();
      const int ch = InputSkipBlanks();
      if (!IsWordChar(ch)) RaiseSyntaxError(206);
      char word[4];
      ReadThreeLetterWord(word);
      if (std::strcmp(word, "SYS") == 0) {
        CurrentInstructionCode = ins::END_SYS;
      } else if (std::strcmp(word, "RES") == 0) {
        CurrentInstructionCode = ins::END_RES;
      } else {
        RaiseSyntaxError(203, word, "END");
      }
      SkipRestOfStatement();
      InputUnreadChar('\n');
    } else if (!compiling) {
      RaiseError(121, "END or }");
    }
  }
  const int row = FindInstructionRowByCode(CurrentInstructionCode);
  if (row >= 0) CurrentInstructionIndex = row;
}

void DefaultResets() {
  SeriesStateReset();
  SeriesTableInit();
}
}  // namespace

void SetProgramCompilerHooks(const ProgramCompilerHooks& hooks) { g_compiler = hooks; }
void SetProcedureLibrary(const char* file) { g_procedure_library = file ? file : ""; }

bool LookupInstruction(OptionList** options, const ParamTemplateWord** param_template) {
  int ch = InputSkipBlanks();
  char key[4] = {0, 0, 0, 0};
  if (ch == '@' || ch == '{' || ch == '}') {
    InputGetChar();
    key[0] = static_cast<char>(ch);
    key[1] = ' ';
  } else if (IsWordChar(ch)) {
    ReadThreeLetterWord(key);
  } else {
    RaiseSyntaxError(302);
  }
  const KnownWord& known = KnownInstructionWord(key);
  if (const InstructionAlias* alias = known.alias) {
    std::memcpy(key, alias->replacement, 4);
    if (alias->pushback) InputUnreadString(alias->pushback);
  }
  if (known.row < 0) RaiseSyntaxError(301, key);
  SetRecognition(known.row);
  std::memcpy(CurrentInstructionName, key, 4);
  if (CurrentInstructionCode == ins::RET || CurrentInstructionCode == ins::END) ResolveReturnOrEnd();
  InstructionRecord& r = InstructionTable()[CurrentInstructionIndex];
  *options = InstructionOptions(r);
  *param_template = r.param_template;
  return true;
}

bool RecognizeInstruction(OptionList** options, const ParamTemplateWord** param_template) {
  const bool old = InputSetUpcase(true);
  try {
    LookupInstruction(options, param_template);
  } catch (...) {
    InputSetUpcase(old);
    throw;
  }
  InputSetUpcase(old);
  return true;
}

void DispatchInstruction() {
  PumpTick();
  BeginInstructionCards(CurrentInstructionCode);
  const InstructionRecord& r = InstructionTable()[CurrentInstructionIndex];
  // A statement a block compiles is counted when it runs, not as it compiles.
  if (GetInterpreterMode() != kModeCompiling) CountInstructionUse(CurrentInstructionIndex);
  if (r.handler) {
    r.handler();
    return;
  }
  // Compiler statements that reach the dispatcher do nothing; every other
  // instruction without a handler is not part of this build.
  if (CurrentInstructionCode > ins::kLastCompilerStatement) RaiseError(9001, CurrentInstructionName);
}

void PrintStartBanner() {
  const std::time_t now = std::time(nullptr);
  char stamp[32] = {};
  std::strftime(stamp, sizeof stamp, "%a %b %d %H:%M:%S %Y", std::localtime(&now));
  // Characters 4-10 (month, day, blank) then 20-23 (year) of the standard text.
  const std::string text(stamp);
  const std::string date = text.substr(4, 7) + text.substr(20, 4);
  OutputPrintf("%s Version %s. Run on %s\n", kProgramTitle, kProgramVersion, date);
}

bool InputIsEchoed() { return EchoFlag && InputEchoState(); }

bool TopLevelEchoDecider(int, bool) {
  // While a block is compiled the compile listing decides.
  if (GetInterpreterMode() == kModeCompiling) return false;
  return InputIsEchoed();
}

uint8_t TopLevelEchoMode() {
  return GetInterpreterMode() != kModeCompiling && InputIsEchoed() ? kEchoOut : kEchoQuiet;
}

namespace {
// The reader's echo mode while the standard decider stands.
uint8_t StandardEchoMode() {
  const ErrorEnvironment& env = ErrorEnv();
  if (env.echo_decider != TopLevelEchoDecider || env.input_echoed != InputIsEchoed) return kEchoAsk;
  return TopLevelEchoMode();
}
void ErrorResetOfInput() {
  ReadingDeviceFlag = 0;
  PopInputSources(false);
}
}  // namespace

void InstallInputCallbacks() {
  SetInputFilter(ContinuationFilter);
  SetStatementEndTest(IsStatementEnd);
  SetInputEchoCallback(EchoCallback);
  SetEndOfInputCallback(EndOfInputCallback);
  ErrorEnv().echo_decider = TopLevelEchoDecider;
  ErrorEnv().input_echoed = InputIsEchoed;
  SetEchoModeSource(StandardEchoMode);
  AddErrorResetCallback(ErrorResetOfInput);
}

namespace {
// The reset needs memory (the tables it rebuilds): when the pools refuse it
// the error is reported and the caller goes on without a reset workspace.
bool TrappedReset(bool keep_close_on_pop) {
  ErrorTrapScope trap;
  try {
    ResetInterpreter(keep_close_on_pop);
    return true;
  } catch (const InterpreterUnwind&) {
    return false;
  }
}

// Drops the rest of the failed line. A user break while it is read (its
// error is reported) leaves nothing more to drop: it must not unwind past
// the loop.
void SkipLineAfterError() {
  ErrorTrapScope trap;
  try {
    InputSkipLine(true);
  } catch (const InterpreterUnwind&) {
  }
}
}  // namespace

bool PrepareInterpreterLoop() {
  if (!TrappedReset(false)) return false;
  InputSetContinuation(true);
  InputClearPushback();
  InputUnreadChar('\n');
  return true;
}

void SetPausedLoop(void (*loop)()) { g_paused_loop = loop; }

void ResetInterpreter(bool keep_close_on_pop) {
  GuiHooks().discard_choice_menu();
  PopInputSources(keep_close_on_pop);
  MemFreePermAll(false);
  PauseCount = 0;
  SetInterpreterMode(kModeTopLevel);
  if (g_compiler.reset_compile_levels) g_compiler.reset_compile_levels();
  DefaultResets();
  RunInterpreterResetHooks();
  CreateParameterSlots();
  ResetExpressionCompiler();
  ResetEvalStack();
  DefineReservedNames();
  g_library_pending = true;
}

void LoadProcedureLibrary() {
  g_library_pending = false;
  if (g_procedure_library.empty()) return;
  char unit_name[32];
  FormatToBuffer(unit_name, sizeof unit_name, "SOURCE(%ld)", GetInputDepth());
  IOUnit* unit = OpenSourceIOUnit(unit_name, g_procedure_library.c_str(), nullptr);
  if (unit && unit->stream && StreamHasData(unit->stream)) {
    const bool from_code = GetInterpreterMode() == kModeRunning;
    PushInputUnit(unit, kInputInteractive | kInputCloseOnPop);
    InputUnreadChar('\n');
    // From a procedure or a loop (ENV PRO=) the library is read now, as a
    // SOURCE there is, and the code goes on after it.
    if (from_code) RunPushedInputLevel();
  }
}

namespace {
void ReadAndRunStatement();

// One turn by the interpreter's mode: a statement at top level, the compiled
// code run, or one step of the compilation.
void StepByMode(void (*top_level_step)()) {
  switch (GetInterpreterMode()) {
    case kModeTopLevel: top_level_step(); break;
    case kModeRunning:
      if (g_compiler.run_compiled_code) g_compiler.run_compiled_code();
      break;
    case kModeCompiling:
      if (g_compiler.compile_step) g_compiler.compile_step();
      break;
    default: break;
  }
}
}  // namespace

void InteractiveStep() {
  if (g_library_pending) LoadProcedureLibrary();
  MemFreeTemp();
  // A refusal that a fallback took in its stride gave the reserve back.
  MemHoldReserve();
  if (GetInterpreterMode() == kModeRunning) {
    PumpMessagesPeriodically(1);
    return;
  }
  ReadAndRunStatement();
}

void RunPushedInputLevel() {
  const int depth = GetInputDepth();
  MemPushTemp();
  const int level = MemCurrentLevel();
  while (!QuitFlag && GetInputDepth() >= depth) {
    MemPopTempTo(level);
    StepByMode(ReadAndRunStatement);
  }
  MemPopTempTo(level);
  MemPopTemp();
}

namespace {
void ReadAndRunStatement() {
  SetInputPromptKind(kPromptStatement);
  const int ch = SkipToNextStatement();
  if (ch == 0) return;
  if (ch == kEndOfInput) {
    QuitFlag = 1;
    return;
  }
  InputSetContinuation(true);
  OptionList* options = nullptr;
  const ParamTemplateWord* tmpl = nullptr;
  RecognizeInstruction(&options, &tmpl);
  if (const CompilerStatementRow* cs = FindCompilerStatement(CurrentInstructionCode)) {
    if (!cs->top_level) RaiseSyntaxError(1003);
    if (!g_compiler.start_compile) RaiseError(9001, CurrentInstructionName);
    g_compiler.start_compile(CurrentInstructionCode);
    return;
  }
  const int32_t error_before = LastErrorNumber();
  const InstructionRecord& r = InstructionTable()[CurrentInstructionIndex];
  if (!r.handler && CurrentInstructionCode > ins::kLastCompilerStatement) {
    // Recognised but not part of this build: skip its text, then say so.
    SkipRestOfStatement();
    DispatchInstruction();
  }
  ParseOptions(options, kOptionsRun);
  bool reads_rest = false;
  ParseInstructionParameters(tmpl, &reads_rest);
  if (!reads_rest) SkipRestOfStatement();
  DispatchInstruction();
  if (LastErrorNumber() == error_before) SetLastErrorNumber(0);
}
}  // namespace

void RunInterpreterLoop() {
  OptionBlock* own_block = CurrentOptionBlock();
  SetCurrentOptionBlock(nullptr);
  SetInterpreterMode(kModeTopLevel);
  QuitFlag = 0;
  BatchStoppedOnError = false;
  ErrorTrapScope trap;
  const int stack_top = EvalStackTop();
  MemHoldReserve();
  while (!QuitFlag) {
    int32_t code = 0;
    try {
      if (PauseCount > 0) {
        if (g_paused_loop)
          g_paused_loop();
        else
          PauseCount = 0;  // headless: nothing to wait for
        continue;
      }
      StepByMode(InteractiveStep);
      continue;
    } catch (const InterpreterUnwind& unwind) {
      code = unwind.code;
    } catch (const std::bad_alloc&) {
      // Memory ran out outside the pools (a container of the interpreter's
      // own): the same error as when a pool is refused.
      code = RaiseCaughtOutOfMemory();
    }
    SetEvalStackTop(stack_top);
    SetCurrentOptionBlock(nullptr);
    // The calls the unwinding ended put their callers' frames back after
    // the reset had dropped them: the blocks that held them are gone.
    HostSetLocalFrame(nullptr);
    // A reset that fails is handled as the error it gave.
    if (code == kUnwindForReset && TrappedReset(true)) continue;
    if (code == kUnwindForAbandon) {
      // The next read starts on a fresh line.
      if (TrappedReset(true)) InputUnreadChar('\n');
      continue;
    }
    // Under ENV TRACE an error unwinds at once, without the reset a normal
    // one makes before it unwinds: the code levels it left (a block's, a
    // procedure's) would stay on the input stack, and the next line be read
    // from them. It reaches the loop here, so the reset is made here.
    if (CurrentErrorMode() == kErrorSilent) ResetAfterError();
    // Interactive compilation rolls the failed statement back and goes on.
    bool keep_compiling = false;
    if (GetInterpreterMode() == kModeCompiling && g_compiler.abandon_compilation)
      keep_compiling = g_compiler.abandon_compilation();
    SetInterpreterMode(keep_compiling ? kModeCompiling : kModeTopLevel);
    if (!QuitFlag) SkipLineAfterError();
    InputUnreadChar('\n');
    if (!InteractiveFlag) {
      QuitFlag = 1;
      BatchStoppedOnError = true;
    }
    // What the error gave back of the reserve is taken again for the next one.
    MemHoldReserve();
  }
  // A statement that stopped the run keeps its temporaries: the next step
  // would release them, but there is none.
  MemFreeTemp();
  SetCurrentOptionBlock(own_block);
}
