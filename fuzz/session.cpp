/*
 * Runs fuzz input as an interpreter program inside this process, under a write guard, a time limit
 * and a memory cap. StartFuzzSession comes first, since it starts the interpreter and installs the
 * guard and the deadline check. RunFuzzProgramFiles then lays out the files and sets the limits,
 * and RunProgram opens the program as an input unit and drives the interpreter loop. Runs share
 * g_output and g_deadline, so they must not overlap.
 */
#include "fuzz/session.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "app/session.h"
#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/output.h"
#include "core/base/paths.h"
#include "core/base/pump.h"
#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "core/program/toplevel.h"
#include "dataio/editing/dedit.h"
#include "fuzz/harness.h"

namespace {
using Clock = std::chrono::steady_clock;
Clock::time_point g_deadline;
std::string g_output;
constexpr size_t kOutputKept = 1 << 20;

// Components between slashes are compared whole: "a/../b" is refused at its second one, while
// "..a/b" passes. An empty path, a leading slash or a colon anywhere is refused at once.
bool InScratchFolder(const std::string& path) {
  if (path.empty() || path[0] == '/' || path.find(':') != std::string::npos) return false;
  size_t start = 0;
  for (;;) {
    const size_t end = path.find('/', start);
    if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return false;
    if (end == std::string::npos) return true;
    start = end + 1;
  }
}

// The memory unit: lines are kept up to 1 MB, the rest is dropped.
bool MemoryOutput(int message, void*, const char* text, size_t length) {
  // Message 5 brings a null-terminated text, so its length is measured and the argument ignored.
  if (message == 5) length = std::char_traits<char>::length(text);
  if (g_output.size() < kOutputKept) g_output.append(text, length);
  return true;
}

// Past the deadline each call raises the break again, so clearing the flag during a run gains no
// more time.
void BreakAtDeadline() {
  if (Clock::now() > g_deadline) SetPendingBreak();
}

void RunProgram(const std::string& path) {
  g_output.clear();
  IOUnit* memory = AssignIOUnitFile("MEMORY", "MEMORY", 0xC3);
  SetIOUnitCallbacks(memory, MemoryOutput, nullptr, nullptr);
  IOUnit* input = nullptr;
  {
    ErrorTrapScope trap;
    try {
      OpenIOUnitFile("INPUT", path.c_str(), 0);
      input = OpenIOUnit("INPUT", 0, 0);
    } catch (const InterpreterUnwind&) {
      return;
    }
  }
  if (!input || input->status <= 0) return;
  SetOutputUnit(memory);
  InteractiveFlag = 0;
  SetIOBatchMode(true);
  ResetInputStack();
  PushInputUnit(input, kInputInteractive | kInputEcho);
  if (PrepareInterpreterLoop()) RunInterpreterLoop();
  OfferDeditSave();
  {
    ErrorTrapScope trap;
    try {
      FlushOutputLine();
    } catch (const InterpreterUnwind&) {
    }
  }
  // Later output must not land in g_output, which holds this run's text.
  SetOutputUnit(FindIOUnit("SCREEN", kFindMustExist));
  CloseIOUnit(input);
}
}  // namespace

void StartFuzzSession() {
  StartFuzzCore();
  std::FILE* in = std::fopen("/dev/null", "r");
  std::FILE* out = std::fopen("/dev/null", "w");
  SetStandardStreams(in, out);
  StartInterpreter();
  SetWriteGuard(InScratchFolder);
  SetMessageDispatcher(BreakAtDeadline);
}

void RunFuzzProgram(const uint8_t* program, size_t program_size, const char* companion, const uint8_t* data,
                    size_t data_size) {
  std::vector<std::pair<std::string, std::string>> files;
  if (companion) files.emplace_back(companion, std::string(reinterpret_cast<const char*>(data), data_size));
  RunFuzzProgramFiles(program, program_size, files);
}

void RunFuzzProgramFiles(const uint8_t* program, size_t program_size,
                         const std::vector<std::pair<std::string, std::string>>& files) {
  EnterFuzzScratchFolder();
  ClearFuzzScratchFolder();
  for (const auto& [name, bytes] : files)
    WriteFuzzFile(name.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  const std::string path = WriteFuzzFile("fuzz.prg", program, program_size);
  MemSetLimit(256LL << 20);
  // A break left from an earlier run would stop this one. The second is counted from here, after
  // the files are written.
  ClearPendingBreak();
  g_deadline = Clock::now() + std::chrono::seconds(1);
  RunProgram(path);
  ClearPendingBreak();
  LeaveFuzzScratchFolder();
}
