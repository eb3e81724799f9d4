#include "core/program/instable.h"

#include <gtest/gtest.h>

#include "core/program/options.h"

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

namespace {
// Two instructions whose lists one builder fills, as a module registers them.
int g_builds = 0;
OptionList g_first_list, g_second_list;
void BuildBothLists() {
  ++g_builds;
  g_first_list = {OptSwitch("PRI", 1), OptTyped("TOL", 2)};
  g_second_list = {OptChoice("MET", {"ONE", "TWO"}, 2)};
}
void NoOp() {}

TEST(InstructionTable, OptionListsAreBuiltOnceAtTheFirstUse) {
  constexpr int32_t kFirst = 1608, kSecond = 307;
  g_builds = 0;
  RegisterInstruction(kFirst, nullptr, &g_first_list, NoOp, BuildBothLists);
  RegisterInstruction(kSecond, nullptr, &g_second_list, NoOp, BuildBothLists);
  InstructionRecord& first = InstructionTable()[FindInstructionRowByCode(kFirst)];
  InstructionRecord& second = InstructionTable()[FindInstructionRowByCode(kSecond)];
  EXPECT_EQ(g_builds, 0);
  ASSERT_EQ(InstructionOptions(first), &g_first_list);
  EXPECT_EQ(g_builds, 1);
  ASSERT_EQ(g_first_list.size(), 2u);
  // A default changed (as DEF does) survives the sibling's first use: the builder does not run again.
  g_first_list[0].default_value = 0;
  ASSERT_EQ(InstructionOptions(second), &g_second_list);
  ASSERT_EQ(InstructionOptions(first), &g_first_list);
  EXPECT_EQ(g_builds, 1);
  EXPECT_EQ(g_first_list[0].default_value, 0);
  EXPECT_EQ(g_second_list[0].kind, -2);
  // Registering again (a fresh module set-up) builds afresh at the next use.
  RegisterInstruction(kFirst, nullptr, &g_first_list, NoOp, BuildBothLists);
  EXPECT_EQ(InstructionOptions(first)->at(0).default_value, 1);
  EXPECT_EQ(g_builds, 2);
  // Without a builder the list is taken as it stands; without a list there is none.
  RegisterInstruction(kFirst, nullptr, &g_second_list, NoOp);
  EXPECT_EQ(InstructionOptions(first), &g_second_list);
  RegisterInstruction(kFirst, nullptr, nullptr, nullptr, BuildBothLists);
  RegisterInstruction(kSecond, nullptr, nullptr, nullptr);
  EXPECT_EQ(InstructionOptions(first), nullptr);
  EXPECT_EQ(g_builds, 2);
}
}  // namespace
