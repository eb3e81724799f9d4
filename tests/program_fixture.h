// Programs run in-process through the headless program, each test in a
// scratch folder of its own; the workspace stays as the run left it.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/session.h"
#include "core/workspace/symbols.h"

class ProgramRunTest : public ::testing::Test {
 protected:
  // A fresh session for every suite: one suite's changes to the workspace or
  // the instruction table do not reach the next.
  static void SetUpTestSuite() { StartSession("molvw32", ""); }
  // prefix names the scratch folder (molv_PREFIX_pid_test).
  explicit ProgramRunTest(const char* prefix) : prefix_(prefix) {}
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("molv_" + prefix_ + "_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Runs the text as a program; returns what it wrote, its status in *status.
  std::string Run(const std::string& text, int* status = nullptr) {
    const std::string prg = (dir_ / "run.prg").string();
    std::ofstream(prg) << text;
    const int rc = RunProgramFile(prg);
    if (status) *status = rc;
    std::ifstream in(dir_ / "run.OUT");
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // The data of a global variable, or null.
  template <class T>
  static T* Variable(const char* name) {
    SymbolEntry* e = SymFind(name, nullptr, GlobalSymbolTable());
    return e != nullptr ? static_cast<T*>(e->data) : nullptr;
  }
  std::filesystem::path dir_;

 private:
  std::string prefix_;
};

// The same with the scratch folder as the current directory, so that programs
// name their files relative to it.
class ScratchFolderRunTest : public ProgramRunTest {
 protected:
  using ProgramRunTest::ProgramRunTest;
  void SetUp() override {
    ProgramRunTest::SetUp();
    home_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(home_);
    ProgramRunTest::TearDown();
  }

 private:
  std::filesystem::path home_;
};
