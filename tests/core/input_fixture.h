// Shared set-up for the tests of the character input, the input-source stack,
// I/O units and field tokens: a clean unit table and reader, and a scratch
// folder for real files.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/io/charinput.h"
#include "core/base/errors.h"
#include "core/io/fieldtokens.h"
#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "tests/error_of.h"

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Quiet errors: message and unwind, no reset, so a test sees the state
    // at the point of the error.
    saved_mode_ = SetErrorMode(kErrorQuiet);
    ResetAll();
    dir_ = std::filesystem::temp_directory_path() /
           ("molv_input_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    ResetAll();
    SetErrorMode(saved_mode_);
    std::filesystem::remove_all(dir_);
  }
  static void ResetAll() {
    ResetInputStack();
    DeleteAllIOUnits();
    DataReader() = DataReaderState{};
    InputSetUpcase(false);
    InputSetContinuation(false);
    InputSetNewlineHolding(true);
    InputClearEndFlag();
    SetInterpreterMode(kModeTopLevel);
    SetIOBatchMode(false);
    // As the top level installs them: the echo and the error reset.
    SetInputEchoCallback(EchoCallback);
    ErrorEnv().echo_decider = nullptr;  // tests that look at the echo set their own
    RemoveErrorResetCallback(PopToInteractive);
    AddErrorResetCallback(PopToInteractive);
    SetEndOfInputCallback(EndOfInputCallback);
    SetProgramExitHook(nullptr);
    SetStandardStreams(stdin, stdout);
    SetDefaultDataDirectory("");
    SetProcedureDirectory("");
  }
  static void PopToInteractive() {
    ReadingDeviceFlag = 0;
    PopInputSources(false);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string WriteFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Opens a file unit for reading and pushes it as the interactive level, so
  // that INPUT reads it.
  IOUnit* PushFile(const char* unit, const std::string& file, int flags = kInputInteractive) {
    OpenIOUnitFile(unit, file.c_str(), 0);
    IOUnit* u = OpenIOUnit(unit, 0, 0);
    EXPECT_GT(u->status, 0) << file;
    PushInputUnit(u, flags);
    return u;
  }
  // Reads text through the command reader from a memory unit.
  IOUnit* PushText(const std::string& text) {
    WriteFile("text.txt", text);
    return PushFile("TEXT", Path("text.txt"));
  }

  std::filesystem::path dir_;
  ErrorMode saved_mode_ = kErrorNormal;
};
