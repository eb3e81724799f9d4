#include "core/lang/functable.h"

#include <gtest/gtest.h>

namespace {
// The rows written out by hand in the table (the others spell their name from
// the code's name) and both ends of the table: name, named code, number.
TEST(FunctionTable, HandWrittenRowsKeepNameAndNumber) {
  struct Case {
    const char* name;
    int32_t code;
    int32_t number;
  } cases[] = {
      {"FLOAT", fn::FLOAT, 25},      {"LOG", fn::LOG, 30},        {"%", fn::PCT, 83},
      {"%LOG", fn::PCT_LOG, 196},    {"%EXP", fn::PCT_EXP, 197},  {"%ABS", fn::PCT_ABS, 198},
      {"%SQRT", fn::PCT_SQRT, 199},  {"%SIGMACMOM", fn::SIGMACMOM, 365},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.code, c.number) << c.name;
    const BuiltinFunction* f = FindBuiltinFunction(c.name);
    ASSERT_NE(f, nullptr) << c.name;
    EXPECT_EQ(f->code, c.number) << c.name;
  }
}

TEST(FunctionTable, EveryNameFindsItsOwnRow) {
  for (const BuiltinFunction& f : FunctionTable()) EXPECT_EQ(FindBuiltinFunction(f.name), &f) << f.name;
}
}  // namespace
