#include <gtest/gtest.h>

#include <filesystem>

#include "framework/model/cmdline.h"
#include "framework/model/layout.h"

namespace {
TEST(CommandLine, SplitsAtBlanksAndTabsQuotesKeepThem) {
  const struct {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"ab /x \"c d\"/e", {"ab", "/x", "\"c d\"", "/e"}},
      {"  \tprog.prg\t", {"prog.prg"}},
      // A '/' inside a word no longer splits it.
      {"sub/prog.prg ../w/p.prg", {"sub/prog.prg", "../w/p.prg"}},
      {"'x y/z' \"/a b/c\"", {"'x y/z'", "\"/a b/c\""}},
      {"/proc=\"/My Dir\" f", {"/proc=\"/My Dir\"", "f"}},
      {"a / b", {"a", "/", "b"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLineWords(c.text), c.words) << c.text;
}

// One rule for every program: its options first, then what looks like a
// path, then options it does not know.
TEST(CommandLine, ReadsEachWordByOneRule) {
  const std::string dir = ::testing::TempDir() + "molv_cmdline_word";
  std::filesystem::create_directories(dir + "/noext");
  const std::string existing = dir + "/noext";
  using K = CommandLineArg::Kind;
  const std::vector<std::string> windowed{"RUN", "PROC="};
  const std::vector<std::string> none;
  const struct {
    std::string word;
    const std::vector<std::string>* options;
    K kind;
    const char* name;   // an option's name
    const char* value;  // an option's value, or a path
  } cases[] = {
      {"/RUN", &windowed, K::kOption, "RUN", ""},
      {"/run", &windowed, K::kOption, "RUN", ""},
      {"-Run", &windowed, K::kOption, "RUN", ""},
      {"/PROC=lib", &windowed, K::kOption, "PROC", "lib"},
      {"/proc=\"/My Dir\"", &windowed, K::kOption, "PROC", "/My Dir"},
      {"/Proc=Lib/x", &windowed, K::kOption, "PROC", "Lib/x"},
      // An option's value is given exactly when the option takes one.
      {"/PROC", &windowed, K::kUnknownOption, "", ""},
      {"/RUN=1", &windowed, K::kUnknownOption, "", ""},
      // Paths: a further '/', a file extension, an existing file or folder,
      // or any word that does not begin with '/' or '-'.
      {"/zz.prg", &windowed, K::kPath, "", "/zz.prg"},
      {"/home/me/a.prg", &windowed, K::kPath, "", "/home/me/a.prg"},
      {"sub/prog.prg", &windowed, K::kPath, "", "sub/prog.prg"},
      {"../w/prog.prg", &windowed, K::kPath, "", "../w/prog.prg"},
      {existing, &windowed, K::kPath, "", existing.c_str()},
      {"\"My File.prg\"", &windowed, K::kPath, "", "My File.prg"},
      {"run", &windowed, K::kPath, "", "run"},
      {"/", &windowed, K::kPath, "", "/"},
      {"/RUN.prg", &windowed, K::kPath, "", "/RUN.prg"},
      // The rest is an option the program does not know, kept as typed.
      {"/X", &none, K::kUnknownOption, "", ""},
      {"/RUN", &none, K::kUnknownOption, "", ""},
      {"-x", &windowed, K::kUnknownOption, "", ""},
      {"/.molv_no_such", &windowed, K::kUnknownOption, "", ""},
      {"/a.", &windowed, K::kUnknownOption, "", ""},
  };
  for (const auto& c : cases) {
    const CommandLineArg arg = ReadCommandLineWord(c.word, *c.options);
    EXPECT_EQ(arg.kind, c.kind) << c.word;
    EXPECT_EQ(arg.typed, c.word);
    if (c.kind == K::kOption) {
      EXPECT_EQ(arg.name, c.name) << c.word;
      EXPECT_EQ(arg.value, c.value) << c.word;
    }
    if (c.kind == K::kPath) EXPECT_EQ(arg.path, c.value) << c.word;
  }
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, OptionsFilesAndUnknownWordsOfALine) {
  CommandLineArgs args;
  args.Parse("/run \"My File.prg\" /PROC=\"lib\" /X sub/second.prg /PROC=other", {"RUN", "PROC="});
  EXPECT_TRUE(CommandLineHasOption(args.All(), "RUN"));
  std::string proc;
  ASSERT_TRUE(CommandLineOptionValue(args.All(), "PROC", &proc));
  EXPECT_EQ(proc, "lib");
  EXPECT_EQ(CommandLineFiles(args.All()), (std::vector<std::string>{"My File.prg", "sub/second.prg"}));
  EXPECT_EQ(CommandLineUnknownOptions(args.All()), std::vector<std::string>{"/X"});
  args.Parse("file.prg /RUN", {});
  EXPECT_FALSE(CommandLineHasOption(args.All(), "RUN"));
  EXPECT_FALSE(CommandLineOptionValue(args.All(), "PROC", &proc));
  EXPECT_EQ(CommandLineUnknownOptions(args.All()), std::vector<std::string>{"/RUN"});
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
