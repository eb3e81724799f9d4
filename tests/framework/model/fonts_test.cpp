/*
 * Checks how point sizes and packed font codes become log-font values, and how a chosen font is
 * packed back into a code. Both directions use one shared font table in which a face's number
 * depends on the order of adding, so each test resets the table before use and again at its end.
 */
#include <gtest/gtest.h>

#include "framework/model/fonts.h"
#include "graphics/style/fonts.h"

namespace {
TEST(Fonts, LogFontValuesAt96PixelsPerInch) {
  const LogFontValues fixed = MakeLogFont("Courier New", 10, 96);
  // Points become pixels as 10 * 96 / 72 = 13.3, cut to 13.
  EXPECT_EQ(fixed.height, 13);
  EXPECT_EQ(fixed.weight, 400);
  EXPECT_EQ(fixed.pitch_and_family, 0x31);
  EXPECT_EQ(fixed.charset, 1);
  EXPECT_EQ(fixed.face, "Courier New");
  EXPECT_EQ(MakeLogFont(nullptr, 12, 300).height, 50);
  EXPECT_EQ(MakeLogFont(nullptr, 12, 300).face, "");

  const LogFontValues dialog = DialogFontValues(96);
  EXPECT_EQ(dialog.face, "MS Sans Serif");
  EXPECT_EQ(dialog.height, -10);
  EXPECT_EQ(dialog.weight, 700);
  EXPECT_EQ(dialog.pitch_and_family, 0x22);

  ResetFontTable();
  FontTableFind("Times-Roman");
  FontTableFind("Courier");
  // 0x2212 holds face 2, style digit 2 for italic and size 0x12 = 18 points, so the height is 18 *
  // 96 / 72 = 24.
  const LogFontValues italic = FontCodeToLogFont(0x2212, 96);
  EXPECT_EQ(italic.height, 24);
  EXPECT_TRUE(italic.italic);
  EXPECT_EQ(italic.weight, 400);
  EXPECT_EQ(italic.face, "Courier");
  const LogFontValues bold = FontCodeToLogFont(0x1114, 96);
  // 0x14 is 20 points, or 26.67 pixels; the fraction is dropped, not rounded.
  EXPECT_EQ(bold.height, 26);
  EXPECT_EQ(bold.weight, 700);
  EXPECT_FALSE(bold.italic);
  EXPECT_EQ(bold.face, "Times-Roman");
  ResetFontTable();
}

TEST(Fonts, CodeOfAChosenFont) {
  ResetFontTable();
  // Starts true so that the first EXPECT_FALSE proves the call writes the flag.
  bool refused = true;
  // Liberation Serif italic 14 points, normal weight, chosen over 0x010C.
  EXPECT_EQ(FontCodeOfChoice(0x010C, 14, 400, true, "Liberation Serif", &refused), 0x120E);
  EXPECT_FALSE(refused);
  EXPECT_STREQ(FontTableGetName(1), "Liberation Serif");
  EXPECT_EQ(FontCodeOfChoice(0, 12, 700, false, "Helvetica", &refused), 0x010C);
  // Fills the table to 16 faces, which gives Face15 index 15, the largest that the code's top hex
  // digit can hold.
  for (int i = FontTableCount(); i < 16; ++i) FontTableFind(("Face" + std::to_string(i)).c_str());
  // A seventeenth face keeps the code's face.
  EXPECT_EQ(FontCodeOfChoice(0x3108, 9, 400, false, "One Too Many", &refused), 0x3009);
  EXPECT_TRUE(refused);
  EXPECT_EQ(FontTableCount(), 16);
  EXPECT_EQ(FontCodeOfChoice(0x3108, 9, 400, false, "Face15", &refused), 0xF009);
  EXPECT_FALSE(refused);
  ResetFontTable();
}
}  // namespace
