#include "app/session.h"
#include "app/windowinstr.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/io/charinput.h"
#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "core/base/mem.h"
#include "core/base/output.h"
#include "core/base/paths.h"
#include "core/base/pump.h"
#include "core/program/envopts.h"
#include "core/program/toplevel.h"
#include "dataio/editing/dedit.h"
#include "dataio/native/fileops.h"
#include "dataio/register.h"
#include "estimation/estimation.h"
#include "graphics/graphics.h"
#include "graphics/instructions/graphsave.h"
#include "instructions/programming/programming.h"
#include "timeseries/timeseries.h"

namespace {
// The buffer of a batch run's program stream. One run at a time uses it, and
// its stream is closed before the next run opens its own. (The listing keeps
// the default buffer: where a failed write shows depends on it.)
constexpr size_t kStreamBufferBytes = 1 << 16;
char g_input_buffer[kStreamBufferBytes];

// Before the stream's first read or write only.
void SetLargeStreamBuffer(std::FILE* stream, char* buffer) {
  if (stream) std::setvbuf(stream, buffer, _IOFBF, kStreamBufferBytes);
}

// The batch-output extension (setting BATCH).
std::string g_batch_extension = "OUT";
}  // namespace

void SetBatchExtension(const std::string& extension) { g_batch_extension = extension.empty() ? "OUT" : extension; }

std::string BatchOutputName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  const std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? path.substr(0, dot) : path;
  return stem + (g_batch_extension.front() == '.' ? "" : ".") + g_batch_extension;
}

bool OutputIsProgramFile(const std::string& path) {
  std::error_code ec;
  return std::filesystem::equivalent(path, BatchOutputName(path), ec) && !ec;
}

namespace {

// Ends the last line and pushes the unit's text out; false when the unit's
// writes failed (error 1808, reported on standard error).
bool FlushRunOutput(IOUnit* unit) {
  ErrorTrapScope trap;
  try {
    if (OutputColumn() > 0) OutputPutChar('\n');
    FlushOutputLine();
    return FlushIOUnitStream(unit);
  } catch (const InterpreterUnwind&) {
    return false;
  }
}

IOUnit* Screen() { return FindIOUnit("SCREEN", kFindMustExist); }

// The program file's folder as the current folder for the length of a run:
// the names it gives without a folder (data it opens, files it writes,
// sources) are those beside it. The folder the run started from comes back.
class ProgramFolderScope {
 public:
  explicit ProgramFolderScope(const std::string& program) {
    std::error_code ec;
    home_ = std::filesystem::current_path(ec);
    if (ec) home_.clear();
    const std::filesystem::path folder = std::filesystem::path(program).parent_path();
    if (folder.empty()) return;
    std::filesystem::current_path(folder, ec);
    entered_ = !ec;
  }
  // The program's folder is the current one.
  bool Entered() const { return entered_; }
  ~ProgramFolderScope() {
    std::error_code ec;
    if (!home_.empty()) std::filesystem::current_path(home_, ec);
  }
  ProgramFolderScope(const ProgramFolderScope&) = delete;
  ProgramFolderScope& operator=(const ProgramFolderScope&) = delete;

 private:
  std::filesystem::path home_;
  bool entered_ = false;
};

// The units still open for writing push out what they hold; false when one
// could not (error 1808 reported).
bool FlushUnitsAtEnd() {
  ErrorTrapScope trap;
  try {
    FlushWrittenUnits();
    return true;
  } catch (const InterpreterUnwind&) {
    return false;
  }
}

// A graph page left open at the end is finished; false when keeping it failed.
bool FinishOpenGraph() {
  ErrorTrapScope trap;
  try {
    FinishGraphAtRunEnd();
    return true;
  } catch (const InterpreterUnwind&) {
    return false;
  }
}
}  // namespace

void StartInterpreter() {
  InstallLargeBlocks();
  MemInitialize(32768);
  OpenMessageFile("molverrs.msg");
  RegisterStandardUnits();
  SetOutputUnit(FindIOUnit("SCREEN", kFindMustExist));
  InstallInputCallbacks();
  SetProgramExitHook([] { QuitFlag = 1; });
  RegisterAllInstructions();
  RegisterDataInstructions();
  RegisterEstimationInstructions();
  RegisterTimeSeriesInstructions();
  RegisterGraphics();
  RegisterWindowInstructions();
}

void StartSession(const char* program_path, const std::string& procedure_directory, bool break_signal) {
  StartInterpreter();
  // A saved data file reaches the disk before it replaces the old one.
  InstallFilePlatformHooks();
  GuiHooks().run_shell_command = RunShellCommand;
  InstallOdbcService();
  InstallFameBinding();
  if (break_signal) InstallBreakSignalHandler();
#ifdef SIGXFSZ
  // Past the file-size limit a write fails (error 1808) instead of killing us.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  if (!procedure_directory.empty()) SetProcedureDirectory(procedure_directory);
}

std::string AbsoluteProgramPath(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

int RunProgramFile(const std::string& typed_path) {
  std::error_code ec;
  if (std::filesystem::is_directory(typed_path, ec)) {
    std::fprintf(stderr, "molvw32: %s is a directory\n", typed_path.c_str());
    return 1;
  }
  // Taken whole before the folder changes: the output goes beside the program.
  const std::string path = AbsoluteProgramPath(typed_path);
  const std::string out_name = BatchOutputName(path);
  if (OutputIsProgramFile(path)) {
    std::fprintf(stderr, "molvw32: %s is the program file itself: %s is not run\n",
                 BatchOutputName(typed_path).c_str(), typed_path.c_str());
    return 1;
  }
  // Every file starts as a fresh run does: no ENV option or graph-save count
  // of the file before it holds.
  ResetEnvironmentOptions();
  ResetGraphSaves();
  ProgramFolderScope folder(path);
  // Inside its folder the program is read by its own name: what it names
  // by a bare name (SOURCE files among them) is looked for there once.
  const std::string input_name = folder.Entered() ? std::filesystem::path(path).filename().string() : path;
  IOUnit* input = nullptr;
  IOUnit* output = nullptr;
  {
    ErrorTrapScope trap;
    try {
      OpenIOUnitFile("INPUT", input_name.c_str(), 0);
      // A run nobody watches asks for no other file.
      input = OpenIOUnit("INPUT", kUnitQuietFail, 0);
      if (!input || input->status <= 0) {
        std::fprintf(stderr, "molvw32: cannot open %s\n", typed_path.c_str());
        return 1;
      }
      // The program is read in large pieces: fewer system calls.
      SetLargeStreamBuffer(input->stream, g_input_buffer);
      // The banner goes to the session's output before output goes to the
      // file; when it cannot be written the run does not start.
      PrintStartBanner();
      if (!FlushRunOutput(Screen())) {
        CloseIOUnit(input);
        return 1;
      }
      OpenIOUnitFile("OUTPUT", out_name.c_str(), kUnitWrite | kUnitCreate);
      output = OpenIOUnit("OUTPUT", kUnitWrite | kUnitCreate, 0);
      if (!output || output->status <= 0) {
        std::fprintf(stderr, "molvw32: cannot create %s\n", BatchOutputName(typed_path).c_str());
        CloseIOUnit(input);
        return 1;
      }
    } catch (const InterpreterUnwind& u) {
      std::fprintf(stderr, "molvw32: cannot run %s (error %d)\n", typed_path.c_str(), u.code);
      return 1;
    }
  }
  SetOutputUnit(output);
  InteractiveFlag = 0;
  SetIOBatchMode(true);
  ResetInputStack();
  PushInputUnit(input, kInputInteractive | kInputEcho);
  const bool started = PrepareInterpreterLoop();
  if (started) RunInterpreterLoop();
  const bool graphs_kept = FinishOpenGraph();
  // A run whose closing save failed has not done its work.
  const bool saved = OfferDeditSave() && graphs_kept;
  const bool units_written = FlushUnitsAtEnd();
  const bool failed = !FlushRunOutput(output) || !started || BatchStoppedOnError || !saved || !units_written;
  SetOutputUnit(Screen());
  CloseIOUnit(output);
  CloseIOUnit(input);
  return failed ? 1 : 0;
}

int RunStandardInput() {
  AliasIOUnit("INPUT", "KEYBOARD", false);
  AliasIOUnit("OUTPUT", "SCREEN", false);
  InteractiveFlag = 1;
  ResetInputStack();
  PushInputUnit(FindIOUnit("INPUT", kFindMustExist), kInputInteractive);
  ResolveIOUnitAliases(true);
  SetOutputUnit(FindIOUnit("OUTPUT", kFindMustExist));
  const bool started = PrepareInterpreterLoop();
  if (started) RunInterpreterLoop();
  FinishOpenGraph();
  OfferDeditSave();
  const bool units_written = FlushUnitsAtEnd();
  const bool written = FlushRunOutput(FindIOUnit("OUTPUT", kFindMustExist));
  return started && written && units_written && !SessionOutputFailed() ? 0 : 1;
}

bool LoadScriptedAnswers(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (in.bad()) return false;
  SetScriptedAnswers(std::move(lines));
  return true;
}

int EndSession() { return FlushRunOutput(Screen()) ? 0 : 1; }
