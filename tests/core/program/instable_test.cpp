#include "core/program/instable.h"

#include <gtest/gtest.h>

namespace {
TEST(InstructionTable, FirstMatchByThreeLetters) {
  struct Case {
    const char* key;
    int32_t code;
  } cases[] = {{"DIS", 108}, {"END", 18}, {"RET", 16}, {"DSG", 2501}, {"DO", 5}, {"QZ", 2102}, {"X11", 2201},
               {"AR1", 1101}, {"CLE", 720}, {"REP", 222}};
  for (const auto& c : cases) {
    const int row = FindInstructionRowByName(c.key);
    ASSERT_GE(row, 0) << c.key;
    EXPECT_EQ(InstructionTable()[row].code, c.code) << c.key;
  }
  EXPECT_EQ(FindInstructionRowByName("DI"), -1);
  EXPECT_EQ(FindInstructionRowByName("FOO"), -1);
  // The closing DSG row is never the result of a lookup by name.
  EXPECT_EQ(FindInstructionRowByName("DSG"), InstructionTableSize() - 2);
}

TEST(InstructionTable, CodesReachTheirRows) {
  EXPECT_EQ(InstructionTable()[FindInstructionRowByCode(1608)].code, 1608);
  EXPECT_EQ(InstructionTable()[FindInstructionRowByCode(307)].name[0], 'R');
  EXPECT_EQ(FindInstructionRowByCode(211), -1);
  EXPECT_EQ(FindInstructionRowByCode(715), -1);
}

TEST(InstructionTable, AliasesAndCompilerStatements) {
  const InstructionAlias* a = FindInstructionAlias("EVA");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(a->replacement, "COM");
  EXPECT_STREQ(a->pushback, " [REA]");
  EXPECT_STREQ(FindInstructionAlias("GOT")->replacement, "BRA");
  EXPECT_STREQ(FindInstructionAlias("@ ")->replacement, "EXE");
  EXPECT_EQ(FindInstructionAlias("COM"), nullptr);
  EXPECT_TRUE(FindCompilerStatement(8)->implicit_block);
  EXPECT_TRUE(FindCompilerStatement(121)->top_level);
  EXPECT_FALSE(FindCompilerStatement(11)->top_level);
  EXPECT_EQ(FindCompilerStatement(17), nullptr);
}

TEST(InstructionTable, OptionAliasesSearchInOrder) {
  const OptionAliasRow* r = FindOptionAlias(201, "WEE");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->new_name, "W");
  EXPECT_STREQ(FindOptionAlias(1904, "STA")->new_name, "FRO");
  EXPECT_EQ(FindOptionAlias(1003, "ROB"), nullptr);
}
}  // namespace
