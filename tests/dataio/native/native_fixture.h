// Scratch files, fixture paths and message capture for the data-file tests.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/calendar/calendar.h"
#include "core/base/errors.h"
#include "dataio/native/datafile.h"
#include "tests/core/calendar/calendar_schemes.h"
#include "tests/core/workspace_fixture.h"

// Messages and warnings as (number, text).
inline std::vector<std::pair<int32_t, std::string>> g_messages;

// A scratch folder per test, fixture paths, and the messages given.
template <class Base>
class ScratchTest : public Base {
 protected:
  // The base's set-up runs first and its tear-down last, so whatever the base provides is there
  // for the whole life of the folder, the message file and the sink.
  void SetUp() override {
    Base::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name together keep test processes running side by side out of
    // each other's folders. Clearing the folder first drops what an earlier run with the same id
    // may have left.
    dir_ = std::filesystem::temp_directory_path() /
           ("molvnative_" + std::to_string(getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ASSERT_TRUE(OpenMessageFile(MOLV_SOURCE_DIR "/resources/molverrs.msg"));
    g_messages.clear();
    // The lambda captures nothing, so it writes to the global list. It takes the error number at
    // the moment the message is given, because a later error could replace it.
    old_sink_ = SetMessageSink([](const char* text) { g_messages.emplace_back(LastErrorNumber(), text); });
  }
  void TearDown() override {
    // Streams are closed here, before their folder is removed; a test must not close one itself,
    // or it would be closed twice.
    for (std::FILE* f : streams_) std::fclose(f);
    SetMessageSink(old_sink_);
    CloseMessageFile();
    std::filesystem::remove_all(dir_);
    Base::TearDown();
  }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::string Fixture(const std::string& name) { return std::string(MOLV_TEST_DATA_DIR) + "/native/" + name; }

  // A stream for binary update: a new empty file, or a copy of a fixture.
  std::FILE* NewFile(const std::string& name) { return Track(std::fopen(Path(name).c_str(), "w+b")); }
  std::FILE* CopyOf(const std::string& fixture, const std::string& name) {
    // Overwriting lets a test take a fresh copy under a name it has used already. The "r+b" mode
    // below keeps the copied bytes, where "w+b" would empty the file.
    std::filesystem::copy_file(Fixture(fixture), Path(name), std::filesystem::copy_options::overwrite_existing);
    return Track(std::fopen(Path(name).c_str(), "r+b"));
  }

  // Reads through a stream of its own, so bytes still buffered in an open FILE* are not seen until
  // that is flushed. A file that can't be opened gives an empty vector.
  static std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static int Warnings(int32_t number) {
    int n = 0;
    for (const auto& m : g_messages) n += m.first == number;
    return n;
  }

  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  // A replacement's temporary ("NAME.$$$" and six characters) left in the folder.
  bool HasTemporaries() const {
    for (const auto& entry : std::filesystem::directory_iterator(Path("")))
      if (entry.path().filename().string().find("$$$") != std::string::npos) return true;
    return false;
  }

 private:
  // A failed open fails the test without stopping it, and the null is handed back but not kept, so
  // tear-down never closes a null stream.
  std::FILE* Track(std::FILE* f) {
    EXPECT_NE(f, nullptr);
    if (f) streams_.push_back(f);
    return f;
  }
  std::filesystem::path dir_;
  std::vector<std::FILE*> streams_;
  MessageSink old_sink_ = nullptr;
};

inline CalendarScheme Annual(int32_t year) { return PerYear(1, year, 1); }

// Helpers over a handle.
// Appends a series with the values seed, seed + 0.25, ...
inline void AppendSeries(DataFileHandle* h, const char* name, const CalendarScheme& calendar, int n, double seed) {
  std::vector<double> v(static_cast<size_t>(n));
  // Steps of a quarter are exact in binary for ordinary seeds: n = 3 and seed 2 give 2, 2.25 and
  // 2.5.
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = seed + 0.25 * i;
  SelectDataFileEntry(h, 0);
  SetDataFileEntryName(h, name);
  SetDataFileEntryCalendar(h, calendar);
  WriteDataFileValues(h, n, v.data());
}

inline std::vector<double> ReadAll(DataFileHandle* h) {
  // The buffer is sized from the current entry, so an entry must be selected before the call.
  std::vector<double> v(static_cast<size_t>(GetDataFileEntryObsCount(h)));
  ReadDataFileValues(h, static_cast<int32_t>(v.size()), v.data());
  return v;
}

inline std::string EntryName(const DataFileHandle* h) {
  // Sixteen bytes for the name and a zero to end it. The blank padding stays in the result: "GDP"
  // comes back followed by 13 blanks.
  char name[17] = {};
  GetDataFileEntryName(h, name);
  return name;
}

// The names of the directory, in order.
inline std::vector<std::string> Directory(DataFileHandle* h) {
  std::vector<std::string> names;
  // Rewinding makes the list start at the first entry wherever the handle stood; the walk then
  // moves the handle past the entry it was on.
  RewindDataFileDirectory(h);
  while (NextDataFileEntry(h)) names.push_back(EntryName(h));
  return names;
}

using NativeFileTest = ScratchTest<::testing::Test>;
