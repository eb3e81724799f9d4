#include "core/base/asciichars.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

namespace {

// The readers rely on the table agreeing with the C library in the C locale,
// which the interpreter never leaves; values past a byte are in no class.
TEST(AsciiChars, AgreeWithTheCLibraryForEveryByteAndEof) {
  for (int c = EOF; c < 256; ++c) {
    EXPECT_EQ(AsciiIsAlpha(c), std::isalpha(c) != 0) << c;
    EXPECT_EQ(AsciiIsDigit(c), std::isdigit(c) != 0) << c;
    EXPECT_EQ(AsciiIsAlnum(c), std::isalnum(c) != 0) << c;
    EXPECT_EQ(AsciiToUpper(c), std::toupper(c)) << c;
  }
  for (int c : {-2, 256, 0x141, 0xFFFF, 0x10041}) {
    EXPECT_FALSE(AsciiIsAlpha(c)) << c;
    EXPECT_FALSE(AsciiIsAlnum(c)) << c;
    EXPECT_FALSE(AsciiIsDigit(c)) << c;
    EXPECT_EQ(AsciiToUpper(c), c) << c;
  }
}

}  // namespace
