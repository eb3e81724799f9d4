/*
 * Checks the shortening of paths and the fitting of titles to a character limit.
 */
#include <gtest/gtest.h>

#include "framework/model/titles.h"

namespace {
TEST(Titles, ShortenPath) {
  const std::string name12 = "regressn.prg";
  // The folder part is 45 characters, so 45 + 3 + 12 makes the 60 asserted below.
  const std::string long60 = "/home/analyst/projects/quarterly/models/2024/" + std::string(3, 'x') + name12;
  ASSERT_EQ(long60.size(), 60u);
  struct Case {
    std::string path;
    size_t max;
    std::string want;
  } cases[] = {
      {long60, 45, "/.../xxxregressn.prg"},
      {"/a/b.prg", 45, "/a/b.prg"},                // short enough: unchanged
      {"/dir/" + name12, 16, name12},              // no room for "/.../": the name
      {"/dir/abcdefghijklmnop.prg", 11, "abcd....prg"},  // a name longer than max
      {"plainname.prg", 5, "p...g"},
  };
  // Results keep within max: "abcd....prg" is 4 + 3 + 4 = 11 characters, the dots replacing the
  // middle.
  for (const Case& c : cases) EXPECT_EQ(ShortenPath(c.path, c.max), c.want) << c.path;
}

TEST(Titles, TagAndFit) {
  EXPECT_EQ(TitleWithTag("Program", "run"), "Program{run}");
  EXPECT_EQ(TitleWithTag("Program", ""), "Program");
  EXPECT_EQ(FitText(std::string(100, 'a'), 79).size(), 79u);
  EXPECT_EQ(FitText("abc", 79), "abc");
}
}  // namespace
