#include <gtest/gtest.h>

#include <filesystem>

#include "framework/model/settings.h"

namespace {
TEST(Settings, ReadsByPrefixAndKeepsDefaults) {
  const std::vector<std::string> lines = {"MRU1=2,/d/a.prg", "MRU12=2,/x/c.prg", "MRU3=101,/d/b.mol",
                                          "PATHOLD=/t", "INDENT=0", "BATCH=LST"};
  Settings s;
  ReadSettingLines(lines, &s);
  EXPECT_EQ(s.path, "/t");
  EXPECT_EQ(s.indent, 3);
  EXPECT_EQ(s.batch, "LST");
  EXPECT_EQ(s.comment_width, 80);
  EXPECT_EQ(s.new_window, 1);

  RecentFiles recent;
  recent.ReadLines(lines);
  ASSERT_EQ(recent.Entries().size(), 2u);
  EXPECT_EQ(recent.Entries()[0], (RecentFile{"/d/a.prg", 2}));
  EXPECT_EQ(recent.Entries()[1], (RecentFile{"/d/b.mol", 101}));
  EXPECT_EQ(recent.Lines(), (std::vector<std::string>{"MRU1=2,/d/a.prg", "MRU2=101,/d/b.mol"}));
}

TEST(Settings, IntegerValues) {
  struct Case {
    const char* line;
    int16_t want;
  } cases[] = {
      {"COMMENTWIDTH=72", 72}, {"COMMENTWIDTH= -5", -5}, {"COMMENTWIDTH=abc", 80},
      {"COMMENTWIDTH=70000", 80}, {"COMMENTWIDTH=", 80}, {"COMMENTWIDTH=12x", 12},
  };
  for (const Case& c : cases) {
    Settings s;
    ReadSettingLines({c.line}, &s);
    EXPECT_EQ(s.comment_width, c.want) << c.line;
  }
  Settings s;
  ReadSettingLines({"INDENT=5", "INDENT=-1"}, &s);
  EXPECT_EQ(s.indent, 5);
}

TEST(Settings, RoundTripKeepsEqualsSignsAndLongValues) {
  Settings s;
  s.path = "/home/me/a=b";
  s.search = std::string(600, 'x');
  s.series = 1;
  Settings back;
  ReadSettingLines(SettingLines(s), &back);
  EXPECT_EQ(back.path, s.path);
  EXPECT_EQ(back.search, s.search);
  EXPECT_EQ(back.series, 1);
  const std::vector<std::string> lines = SettingLines(s);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines.front(), "BATCH=OUT");
  std::string name, data;
  ASSERT_TRUE(SplitSettingLine(lines[10], &name, &data));
  EXPECT_EQ(name, "PATH");
  EXPECT_EQ(data, "/home/me/a=b");
}

TEST(RecentFiles, AddMovesToFrontAndDropsTheNinth) {
  RecentFiles r;
  for (int i = 1; i <= 9; ++i) r.Add("/f" + std::to_string(i), 2);
  ASSERT_EQ(r.Entries().size(), 8u);
  EXPECT_EQ(r.Entries().front().path, "/f9");
  EXPECT_EQ(r.Entries().back().path, "/f2");
  r.Add("/f5", 101);
  EXPECT_EQ(r.Entries().front(), (RecentFile{"/f5", 101}));
  EXPECT_EQ(r.Entries().size(), 8u);
  EXPECT_EQ(r.Entries()[1].path, "/f9");
  RecentFile e;
  EXPECT_FALSE(r.Get(8, &e));
  // Nine stored entries read back as eight; a value without a comma or path is skipped.
  std::vector<std::string> lines;
  for (int i = 9; i >= 1; --i) lines.push_back("MRU" + std::to_string(i) + "=2,/p" + std::to_string(i));
  lines.insert(lines.begin(), "MRU4=nonsense");
  RecentFiles back;
  back.ReadLines(lines);
  ASSERT_EQ(back.Entries().size(), 8u);
  EXPECT_EQ(back.Entries()[0].path, "/p1");
  EXPECT_EQ(back.Entries()[7].path, "/p8");
  // A path holding a comma keeps it.
  back.ReadLines({"MRU1=201,/g/a,b.kpx"});
  EXPECT_EQ(back.Entries()[0], (RecentFile{"/g/a,b.kpx", 201}));
}
// A file opened by a relative name is listed by its whole path: the current
// folder moves with each program opened, and the list outlives the run.
TEST(RecentFiles, RelativePathsAreKeptWhole) {
  const std::string here = std::filesystem::current_path().string();
  RecentFiles r;
  r.Add("sub/prog.prg", 2);
  r.Add("./other/../b.prg", 2);
  EXPECT_EQ(r.Entries()[1].path, here + "/sub/prog.prg");
  EXPECT_EQ(r.Entries()[0].path, here + "/b.prg");
  // Listed again by its whole path, it moves to the front.
  r.Add(here + "/sub/prog.prg", 2);
  EXPECT_EQ(r.Entries().size(), 2u);
  EXPECT_EQ(r.Entries()[0].path, here + "/sub/prog.prg");
  // Read from the registry as an older version wrote it: whole against the
  // folder the list is read in, blanks and "=" in its folder kept.
  RecentFiles back;
  back.ReadLines({"MRU1=2,again.prg", "MRU2=2,a b=c/again.prg", "MRU3=101,/d/x.mol"});
  EXPECT_EQ(back.Lines(), (std::vector<std::string>{"MRU1=2," + here + "/again.prg",
                                                    "MRU2=2," + here + "/a b=c/again.prg", "MRU3=101,/d/x.mol"}));
}
}  // namespace
