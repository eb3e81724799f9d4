/*
 * Checks that an output name keeps the program's path and swaps its last extension for the current
 * batch setting.
 */
#include <gtest/gtest.h>

#include "app/session.h"

namespace {
TEST(BatchOutputName, FollowsTheBatchSetting) {
  EXPECT_EQ(BatchOutputName("/d/run.me/prog.prg"), "/d/run.me/prog.OUT");
  // The dot in the directory name is not taken for an extension.
  EXPECT_EQ(BatchOutputName("/d/run.me/prog"), "/d/run.me/prog.OUT");
  SetBatchExtension("LST");
  EXPECT_EQ(BatchOutputName("/d/drop me.prg"), "/d/drop me.LST");
  SetBatchExtension(".txt");
  EXPECT_EQ(BatchOutputName("a.b.prg"), "a.b.txt");
  SetBatchExtension("");
  EXPECT_EQ(BatchOutputName("a.prg"), "a.OUT");
}
}  // namespace
