#include "app/session.h"

#include <cstdio>

#include "core/charinput.h"
#include "core/errors.h"
#include "core/inputstack.h"
#include "core/iounits.h"
#include "core/mem.h"
#include "core/output.h"
#include "core/paths.h"
#include "core/pump.h"
#include "core/toplevel.h"
#include "instructions/programming.h"

namespace {
// The batch-output extension (setting BATCH).
const char* const kBatchExtension = "OUT";

std::string BatchOutputName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  const std::string stem = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? path.substr(0, dot) : path;
  return stem + "." + kBatchExtension;
}
}  // namespace

void StartSession(const char* program_path, const std::string& procedure_directory) {
  MemInitialize(32768);
  OpenMessageFile("molverrs.msg");
  RegisterStandardUnits();
  SetOutputUnit(FindIOUnit("SCREEN", kFindMustExist));
  InstallInputCallbacks();
  SetProgramExitHook([] { QuitFlag = 1; });
  RegisterAllInstructions();
  InstallBreakSignalHandler();
  if (!procedure_directory.empty()) SetProcedureDirectory(procedure_directory);
}

int RunProgramFile(const std::string& path) {
  const std::string out_name = BatchOutputName(path);
  IOUnit* input = nullptr;
  IOUnit* output = nullptr;
  {
    ErrorTrapScope trap;
    try {
      OpenIOUnitFile("INPUT", path.c_str(), 0);
      input = OpenIOUnit("INPUT", 0, 0);
      if (!input || input->status <= 0) {
        std::fprintf(stderr, "molvw32: cannot open %s\n", path.c_str());
        return 1;
      }
      OpenIOUnitFile("OUTPUT", out_name.c_str(), kUnitWrite | kUnitCreate);
      output = OpenIOUnit("OUTPUT", kUnitWrite | kUnitCreate, 0);
      if (!output || output->status <= 0) {
        std::fprintf(stderr, "molvw32: cannot create %s\n", out_name.c_str());
        return 1;
      }
    } catch (const InterpreterUnwind& u) {
      std::fprintf(stderr, "molvw32: cannot run %s (error %d)\n", path.c_str(), u.code);
      return 1;
    }
  }
  PrintStartBanner();  // to the session's output, before output goes to the file
  SetOutputUnit(output);
  InteractiveFlag = 0;
  SetIOBatchMode(true);
  ResetInputStack();
  PushInputUnit(input, kInputInteractive | kInputEcho);
  PrepareInterpreterLoop();
  RunInterpreterLoop();
  if (OutputColumn() > 0) OutputPutChar('\n');
  FlushOutputLine();
  const bool failed = BatchStoppedOnError;
  SetOutputUnit(FindIOUnit("SCREEN", kFindMustExist));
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
  PrepareInterpreterLoop();
  RunInterpreterLoop();
  FlushOutputLine();
  return 0;
}

void EndSession() {
  FlushOutputLine();
  std::fflush(stdout);
}
