// The interpreter's main loop, instruction recognition and dispatch.
#pragma once
#include <cstdint>

#include "core/program/instable.h"
#include "core/base/resethooks.h"  // AddInterpreterResetHook, run by ResetInterpreter

// Hidden: every statement and call of the run loop reads it.
[[gnu::visibility("hidden")]] extern uint8_t QuitFlag;
extern int32_t PauseCount;
extern uint8_t InteractiveFlag;
// Set when a batch run ended at an error.
extern bool BatchStoppedOnError;

// Reads the instruction word and sets the recognition state; returns the row's
// option list and template through the out arguments.
bool LookupInstruction(OptionList** options, const ParamTemplateWord** param_template);
// The same with upper-case folding on for the instruction word only.
bool RecognizeInstruction(OptionList** options, const ParamTemplateWord** param_template);

// Resets the interpreter for a run; false when the reset failed (out of
// memory, its message given): the run cannot start.
bool PrepareInterpreterLoop();
void RunInterpreterLoop();
void DispatchInstruction();
void InteractiveStep();
// SOURCE while compiled code runs: the input level just pushed is read and
// run to its end (its statements, the blocks it compiles and runs) before
// the code goes on after the instruction. Temporary memory of the code in
// progress is left alone.
void RunPushedInputLevel();
void ResetInterpreter(bool keep_close_on_pop);
// Whether the input now read is echoed (ENV ECHO and the input level): the
// error layer's input_echoed, installed by InstallInputCallbacks.
bool InputIsEchoed();
// The echo decision outside compilations (the error layer's echo_decider,
// installed by InstallInputCallbacks) and its answer for a character inside
// a line, as the reader's echo mode (kEchoOut or kEchoQuiet).
bool TopLevelEchoDecider(int ch, bool at_line_start);
uint8_t TopLevelEchoMode();
// While PauseCount is at least 1 the loop runs this instead of reading; it
// returns when the pause may have ended. Headless (null): a pause ends at once.
void SetPausedLoop(void (*loop)());
// END(RESET) while compiled code runs: the unwind code that carries the request up
// to the loop, which resets once the running procedures and functions are left.
constexpr int32_t kUnwindForReset = -2;
// A user interface's request to drop what runs or is read and empty the
// workspace (Clear Program, the other mode): the loop resets and reads on.
constexpr int32_t kUnwindForAbandon = -3;
void PrintStartBanner();
// The program's title and version text, as the banner and printed footers show them.
inline constexpr const char kProgramTitle[] = "MOLV for Windows";
inline constexpr const char kProgramVersion[] = "1.0";
void InstallInputCallbacks();

// The program compiler plugs in here: a compiler statement typed at top level
// opens a compilation (StartCompileIfStatement), the compile loop runs one turn
// in mode 2 and the run loop in mode 3; the reset closes compile levels.
struct ProgramCompilerHooks {
  void (*start_compile)(int32_t code) = nullptr;
  void (*compile_step)() = nullptr;
  void (*run_compiled_code)() = nullptr;
  // Returns true when the compilation stays open (interactive rollback).
  bool (*abandon_compilation)() = nullptr;
  void (*reset_compile_levels)() = nullptr;
};
void SetProgramCompilerHooks(const ProgramCompilerHooks& hooks);

// The procedure library file loaded after each reset (empty: none).
void SetProcedureLibrary(const char* file);
// Pushes the procedure library as the next input, so that its procedures are compiled
// before the next statement; while compiled code runs, the load waits for the next
// interactive step.
void LoadProcedureLibrary();
