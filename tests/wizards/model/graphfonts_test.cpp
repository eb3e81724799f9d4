/*
 * Checks that the font list reads its rows from the graph parameter block, ignores a new code of
 * 0, and writes changed rows back through ApplyToGraphParameters. The block and the font table are
 * global, so the test resets both at its start and again at its end.
 */
#include "wizards/model/graphfonts.h"

#include <gtest/gtest.h>

#include "graphics/record/recorder.h"
#include "graphics/style/fonts.h"

TEST(GraphFontList, RowsShowTheCurrentFontsAndApplyToTheParameterBlock) {
  ResetGraphParameters();
  ResetFontTable();
  // Must come before the list is built, which reads the block then.
  GraphParameters()[kGpFooterFont] = PackFontCode(9, true, true, 0);
  GraphFontList list;
  EXPECT_EQ(list.GetCount(), 9);
  EXPECT_EQ(list.RowText(2), "Footer\tHelvetica,9,Bold,Italic");
  EXPECT_EQ(list.RowText(8).substr(0, 19), "SPGRAPH X/Y Labels\t");
  EXPECT_FALSE(list.Changed(0));
  const int face = FontTableFind("Times");
  list.SetCode(0, PackFontCode(18, true, false, face));
  list.SetCode(1, 0);  // a cancelled choice changes nothing
  EXPECT_EQ(list.RowText(0), "Header\tTimes,18,Bold");
  EXPECT_TRUE(list.Changed(0));
  EXPECT_FALSE(list.Changed(1));
  list.ApplyToGraphParameters();
  EXPECT_EQ(GraphParameterFont(kGpHeaderFont), PackFontCode(18, true, false, face));
  EXPECT_EQ(GraphParameterFont(kGpFooterFont), PackFontCode(9, true, true, 0));
  // A list built afterwards starts from the block.
  EXPECT_EQ(GraphFontList().Code(0), PackFontCode(18, true, false, face));
  ResetGraphParameters();
  ResetFontTable();
}
