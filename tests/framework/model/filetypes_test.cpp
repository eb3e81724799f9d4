/*
 * Checks how numeric file types become a file dialog filter, how formats map to types and which
 * types are binary, and how an output file is opened depending on a mode, a possible question and
 * what is on disk. The first tests compare plain results. The opening tests work in a real
 * temporary folder: the fixture replaces the alert and question hooks with lambdas that report
 * through global variables, then sets the hooks back to headless and removes the folder after each
 * test.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/hooks.h"
#include "framework/model/filetypes.h"

namespace {
TEST(FileTypes, FilterOfAListWithAPreferredType) {
  // The 0 ends the list, so the 5 after it does not reach the filter. Type 2 comes third, and the
  // index counts from 1, hence 3.
  const int32_t list[] = {3, 4, 2, 0, 5};
  const FileFilter f = BuildFileFilter(FileTypeList(list), 2);
  EXPECT_EQ(f.items, (std::vector<std::string>{"Program Files(*.PRG)", "*.PRG", "Source Files(*.SRC)", "*.SRC",
                                               "Text Files (*.*)", "*.*"}));
  EXPECT_EQ(f.index, 3);
  EXPECT_EQ(f.default_extension, "PRG");
  static const char kJoined[] = "Program Files(*.PRG)\0*.PRG\0Source Files(*.SRC)\0*.SRC\0Text Files (*.*)\0*.*\0";
  // sizeof counts the terminator the compiler adds, so the expected string ends in two zeros: one
  // ends the last pattern, the other the whole list.
  EXPECT_EQ(f.Joined(), std::string(kJoined, sizeof kJoined));  // with the final zero
  // An unlisted preferred type starts on the first; unknown codes are left out.
  const FileFilter g = BuildFileFilter({999, 102, 1}, 4);
  EXPECT_EQ(g.index, 1);
  EXPECT_EQ(g.items, (std::vector<std::string>{"Lotus Files(*.W?\?)", "*.W??", "Any Files(*.*)", "*.*"}));
  EXPECT_EQ(g.default_extension, "WKS");
  EXPECT_EQ(BuildFileFilter({1}, 0).default_extension, "");
}

TEST(FileTypes, FormatsAndBinaryTypes) {
  const std::pair<int32_t, int32_t> formats[] = {{1, 2},    {7, 2},    {9, 2},    {2, 109},  {3, 110}, {4, 107},
                                                 {5, 102},  {6, 106},  {8, 101},  {12, 105}, {14, 103}, {15, 108},
                                                 {18, 111}, {99, 1},   {0, 1},    {10, 1}};
  for (const auto& [format, type] : formats) EXPECT_EQ(FileTypesForFormat(format), std::vector<int32_t>{type}) << format;
  for (int32_t text : {2, 3, 4, 103, 104, 107, 108, 110, 111, 202, 203, 204, 205})
    EXPECT_FALSE(IsBinaryFileType(text)) << text;
  for (int32_t binary : {1, 101, 102, 105, 106, 109, 201, 206, 207, 401, 12345})
    EXPECT_TRUE(IsBinaryFileType(binary)) << binary;
  // The separator added here is a forward slash, and one that is already there is not doubled.
  EXPECT_EQ(EnsureTrailingBackslash("/home/me"), "/home/me/");
  EXPECT_EQ(EnsureTrailingBackslash("/home/me/"), "/home/me/");
}

std::vector<std::string> g_alerts;
// SetUp does not reset it, so a test that expects a question sets it first.
int g_answer = 0;
int g_asked = 0;

class OpenOutputFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("molv_openask_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    Hooks().show_alert = [](const char* text) { g_alerts.push_back(text); };
    Hooks().ask_yes_no = [](const char* q, bool yes_default) {
      ++g_asked;
      EXPECT_STREQ(q, "Replace Existing File?");
      EXPECT_FALSE(yes_default);
      return g_answer;
    };
    g_alerts.clear();
    g_asked = 0;
  }
  void TearDown() override {
    if (f_) std::fclose(f_);
    ResetHooksToHeadless();
    // Gives the owner full rights again on the file that one test locks. Where no such file
    // exists, the error goes to ec_ instead of being thrown.
    std::filesystem::permissions(dir_ / "locked", std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec_);
    std::filesystem::remove_all(dir_, ec_);
  }
  std::string Existing(const char* name) {
    std::ofstream((dir_ / name).string()) << "old text";
    return name;
  }
  std::string Content(const char* name) {
    std::ifstream in((dir_ / name).string());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir_;
  std::error_code ec_;
  std::FILE* f_ = nullptr;
};

TEST_F(OpenOutputFile, ResultsByModeAndExistence) {
  const std::string dir = dir_.string();
  g_answer = 0;
  EXPECT_EQ(OpenOutputFileAsk(&f_, Existing("a.txt"), dir, 3, true), -1);
  EXPECT_EQ(f_, nullptr);
  EXPECT_EQ(g_asked, 1);
  EXPECT_EQ(Content("a.txt"), "old text");
  // The full path is recorded even though the answer was no and nothing was opened.
  EXPECT_EQ(CurrentFileName(), dir + "/a.txt");
  g_answer = 1;
  EXPECT_EQ(OpenOutputFileAsk(&f_, "a.txt", dir, 3, true), 3);
  EXPECT_EQ(OpenOutputFileAsk(&f_, Existing("b.txt"), dir, 3, false), 3);
  ASSERT_NE(f_, nullptr);
  EXPECT_EQ(Content("b.txt"), "");
  // Mode 1 opens an existing file for update and mode 0 for reading, with results 2 and 1; neither
  // truncates it or asks, although the last argument allows a question.
  EXPECT_EQ(OpenOutputFileAsk(&f_, Existing("c.txt"), dir, 1, true), 2);
  EXPECT_EQ(OpenOutputFileAsk(&f_, "c.txt", dir, 0, true), 1);
  EXPECT_EQ(Content("c.txt"), "old text");
  EXPECT_EQ(g_asked, 2);
  // A name with its own folder is used whole.
  EXPECT_EQ(OpenOutputFileAsk(&f_, dir + "/c.txt", "/nowhere", 0, false), 1);
  // Without a slot an existing file is checked, not truncated.
  std::fclose(f_);
  // Cleared after the close, or TearDown would close the same file twice.
  f_ = nullptr;
  EXPECT_EQ(OpenOutputFileAsk(nullptr, "c.txt", dir, 3, false), 3);
  EXPECT_EQ(Content("c.txt"), "old text");
  EXPECT_EQ(OpenOutputFileAsk(nullptr, "new.txt", dir, 3, false), 3);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "new.txt"));
  EXPECT_TRUE(g_alerts.empty());

  EXPECT_EQ(OpenOutputFileAsk(&f_, "t.txt", dir + "/missing", 3, false), 0);
  EXPECT_EQ(OpenOutputFileAsk(&f_, "gone.txt", dir, 0, false), -1);
  EXPECT_EQ(OpenOutputFileAsk(&f_, "gone.txt", dir, 1, false), -1);
  EXPECT_EQ(OpenOutputFileAsk(&f_, "", dir, 3, false), 0);  // the folder itself
  EXPECT_EQ(f_, nullptr);
  EXPECT_EQ(g_alerts, (std::vector<std::string>{"Directory/Folder doesn't exist", "Directory/Folder doesn't exist",
                                                "Directory/Folder doesn't exist", "File can't be opened"}));
}

TEST_F(OpenOutputFile, WriteProtectedFileOpensForReading) {
  if (::geteuid() == 0) GTEST_SKIP() << "root opens a write-protected file for update";
  const std::string name = Existing("locked");
  ::chmod((dir_ / name).c_str(), 0444);
  // The file cannot be opened for update, so mode 1 falls back to reading and gives 1 instead of
  // 2, without an alert; mode 3 has no such fallback and gives 0.
  EXPECT_EQ(OpenOutputFileAsk(&f_, name, dir_.string(), 1, false), 1);
  EXPECT_NE(f_, nullptr);
  EXPECT_EQ(OpenOutputFileAsk(&f_, name, dir_.string(), 3, false), 0);
  EXPECT_EQ(g_alerts, std::vector<std::string>{"File is already in use by this or another process"});
}
}  // namespace
