#include <gtest/gtest.h>

#include "framework/model/cmdline.h"
#include "framework/model/layout.h"

namespace {
struct SplitCase {
  const char* text;
  std::vector<CommandLineArg> want;
};

TEST(CommandLine, SplitsWordsSwitchesAndQuotes) {
  const SplitCase cases[] = {
      {"ab /x \"c d\"/e", {{"ab", false}, {"X", true}, {"\"c d\"", false}, {"E", true}}},
      {"  \tprog.prg", {{"prog.prg", false}}},
      {"a/b\tc", {{"a", false}, {"B", true}, {"c", false}}},
      // Quoted and absolute paths stay whole.
      {"'x y/z' \"/a b/c\"", {{"'x y/z'", false}, {"\"/a b/c\"", false}}},
      {"/home/me/a.prg /run", {{"/home/me/a.prg", false}, {"RUN", true}}},
      {"/proc=\"/My Dir\" f", {{"PROC=\"/My Dir\"", true}, {"f", false}}},
      {"/PROC=/x/y", {{"PROC=/x/y", true}}},
      {"/Proc=Lib run", {{"PROC=Lib", true}, {"run", false}}},
      // A lone '/' (an empty word) ends the splitting.
      {"a / b", {{"a", false}}},
      {"", {}},
  };
  for (const SplitCase& c : cases) {
    const std::vector<CommandLineArg> got = ParseCommandLineText(c.text);
    ASSERT_EQ(got.size(), c.want.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.want[i].text) << c.text << " word " << i;
      EXPECT_EQ(got[i].is_switch, c.want[i].is_switch) << c.text << " word " << i;
    }
  }
}

TEST(CommandLine, RunProcAndFiles) {
  CommandLineArgs args;
  args.Parse("/run \"My File.prg\" /PROC=\"lib\" second.prg");
  EXPECT_TRUE(CommandLineHasRun(args.All()));
  std::string proc;
  ASSERT_TRUE(CommandLineProcOption(args.All(), &proc));
  EXPECT_EQ(proc, "lib");
  EXPECT_EQ(CommandLineFiles(args.All()), (std::vector<std::string>{"My File.prg", "second.prg"}));
  std::string word;
  EXPECT_EQ(args.Next(&word), 2);
  EXPECT_EQ(args.Next(&word), 1);
  EXPECT_EQ(word, "\"My File.prg\"");
  args.Rewind();
  EXPECT_EQ(args.Next(&word), 2);
  EXPECT_EQ(word, "RUN");
  args.Parse("file.prg");
  EXPECT_FALSE(CommandLineHasRun(args.All()));
  EXPECT_FALSE(CommandLineProcOption(args.All(), &proc));
}

TEST(FrameLayout, ChildrenOfTheClientArea) {
  const FrameLayout f = LayoutFrame(1024, 730, 24);
  EXPECT_EQ(f.toolbar, (PixelRect{-1, 0, 1026, 28}));
  EXPECT_EQ(f.status, (PixelRect{0, 702, 1024, 28}));
  EXPECT_EQ(f.client, (PixelRect{0, 28, 1024, 674}));
  int w, h;
  ToolbarButtonSize(1024, 768, &w, &h);
  EXPECT_EQ(w * 100 + h, 3024);
  ToolbarButtonSize(640, 480, &w, &h);
  EXPECT_EQ(w * 100 + h, 2822);
  ToolbarButtonSize(640, 481, &w, &h);
  EXPECT_EQ(w * 100 + h, 3024);
}

TEST(FrameLayout, DialogOrigin) {
  struct Case {
    int sw, sh, w, h, x, y;
  } cases[] = {
      {1024, 768, 300, 200, 360, 207},
      {1024, 768, 300, 700, 360, 34},
      // Wider than the screen: x rounds down (not towards zero) to a multiple of 8.
      {640, 480, 700, 100, -32, 142},
      {1024, 768, 1, 1, 512, 306},
  };
  for (const Case& c : cases) {
    int x, y;
    CentredDialogOrigin(c.sw, c.sh, c.w, c.h, &x, &y);
    EXPECT_EQ(x, c.x) << c.w << "x" << c.h;
    EXPECT_EQ(y, c.y) << c.w << "x" << c.h;
  }
}
}  // namespace
