/*
 * Checks the style tables for lines, fills and symbols, the parser that changes them from text
 * lines, the font codes and face table, and the text widths. The style and font tables are shared
 * by the whole process and changed by the calls under test, so the fixture resets them around each
 * test. The width test needs no fixture, as it passes the face and flags with every call.
 */
#include <string>

#include "graphics/style/fonts.h"
#include "graphics/style/styles.h"
#include "graphics/style/textwidths.h"
#include "tests/graphics/graph_fixture.h"

namespace {
class StyleTest : public GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    ResetGraphStyles();
    ResetFontTable();
  }
  // Resets again after the test, so that changed styles or added faces do not reach tests that run
  // later in the same process. The base class is torn down last, the reverse of SetUp.
  void TearDown() override {
    ResetGraphStyles();
    ResetFontTable();
    GraphTest::TearDown();
  }
};
}  // namespace

TEST_F(StyleTest, DefaultTablesSpotChecks) {
  // The numbering differs by kind: lines start at -1, fills at 0 and symbols at 1. A number
  // outside its table gives a null pointer, as the last three checks show.
  EXPECT_EQ(GetLineStyle(-1)->colour_pattern, 7);
  EXPECT_EQ(GetLineStyle(-1)->bw_width, 0.0);
  // Colours hold red in the low byte and blue in the high one, so 0xFF0000 is blue.
  EXPECT_EQ(GetLineStyle(2)->colour, 0xFF0000u);
  EXPECT_EQ(GetLineStyle(2)->bw_pattern, 1);
  EXPECT_EQ(GetLineStyle(14)->bw_pattern, 4);
  EXPECT_EQ(GetLineStyle(19)->grey, 0.5);
  EXPECT_EQ(GetLineStyle(24)->grey, 0.7);
  EXPECT_EQ(GetLineStyle(30)->colour_pattern, 3);
  EXPECT_EQ(GetLineStyle(30)->colour, 0x004080u);
  EXPECT_EQ(GetLineStyle(30)->grey, 0.9);
  EXPECT_EQ(GetFillStyle(0)->colour, 0xF8F8F8u);
  EXPECT_EQ(GetFillStyle(4)->grey, 0.8);
  EXPECT_EQ(GetFillStyle(18)->bw_pattern, 2);
  EXPECT_EQ(GetFillStyle(29)->grey, 1.0);
  EXPECT_EQ(GetSymbolStyle(8)->colour, 0x0080FFu);  // orange: the nine colours skip grey
  EXPECT_EQ(GetSymbolStyle(26)->bw_shape, 9);
  EXPECT_TRUE(GetSymbolStyle(29)->colour_filled);
  EXPECT_EQ(GetSymbolStyle(30)->grey, 0.9);
  EXPECT_EQ(GetLineStyle(-2), nullptr);
  EXPECT_EQ(GetFillStyle(31), nullptr);
  EXPECT_EQ(GetSymbolStyle(0), nullptr);
}

TEST_F(StyleTest, StyleLines) {
  struct Case {
    const char* line;
    bool accepted;
  };
  const Case cases[] = {
      {"LINE_COLOR_3=1,FF,2", true},
      {"fill_bw_3=2,0.25", true},
      {"SYMBOL_BW_4=12,0.5,1", true},
      {"FILL_BW_31=0,0.5", false},        // number out of range
      {"LINE_BW_5=9,0.5,1", false},       // pattern outside 0-7
      {"SYMBOL_COLOR_2=13,FF00,1", false},  // shape outside 0-12
      {"FILL_COLOR_4=7,FF", false},       // fill pattern outside 0-6
      {"LINE_COLOR_4=1,1000000,1", false},  // colour above FFFFFF
      {"LINE_BW_4=1,1.5,1", false},       // grey above 1
      {"LINE_BW_4=1,0.5,101", false},     // width above 100
      {"LINE_COLOR_4=1,FF", false},       // LINE needs its width
      {"SYMBOL_BW_4=1,0.5", false},       // SYMBOL needs its filled flag
      {"FILL_COLOR_4=1", false},          // VALUE missing
      {"FILL_COLOR_0=1,FF", false},
      {"PEN_COLOR_4=1,FF,1", false},
      {"LINE_GREY_4=1,FF,1", false},
      {"LINE_COLOR_x=1,FF,1", false},
      {"LINE_COLOR_4=1,FF,1,2", false},
      {"LINE_COLOR_4", false},
  };
  for (const Case& c : cases) {
    ResetGraphStyles();
    // A copy, not a reference: GetLineStyle points into the live table, and the old values are
    // needed after the parse. Most of the rejected LINE entries name style 4, so a value stored
    // before the line was refused would show up here.
    const GraphLineStyle line4 = *GetLineStyle(4);
    EXPECT_EQ(ParseStyleLine(c.line), c.accepted) << c.line;
    if (!c.accepted) {
      EXPECT_EQ(GetLineStyle(4)->colour, line4.colour) << c.line;
      EXPECT_EQ(GetLineStyle(4)->grey, line4.grey) << c.line;
    }
  }
  ResetGraphStyles();
  const GraphLineStyle before = *GetLineStyle(3);
  ASSERT_TRUE(ParseStyleLine("LINE_COLOR_3=1,FF,2"));
  // A reference this time, so it shows what the parser stored, while before keeps the defaults. A
  // COLOR line must leave the black and white fields alone, and a BW line the colour ones.
  const GraphLineStyle& l3 = *GetLineStyle(3);
  EXPECT_EQ(l3.colour_pattern, 1);
  EXPECT_EQ(l3.colour, 0x0000FFu);  // red
  EXPECT_EQ(l3.colour_width, 2.0);
  EXPECT_EQ(l3.bw_pattern, before.bw_pattern);
  EXPECT_EQ(l3.bw_width, before.bw_width);
  EXPECT_EQ(l3.grey, before.grey);
  ASSERT_TRUE(ParseStyleLine("fill_bw_3=2,0.25"));
  EXPECT_EQ(GetFillStyle(3)->bw_pattern, 2);
  EXPECT_EQ(GetFillStyle(3)->grey, 0.25);
  EXPECT_EQ(GetFillStyle(3)->colour_pattern, 0);
}

TEST_F(StyleTest, FontCodesAndTable) {
  // The low byte 0x12 is the size, 18; the high byte 0x22 carries the italic flag and face 2.
  // PackFontCode takes bold before italic.
  const FontFields f = UnpackFontCode(0x2212);
  EXPECT_EQ(f.size, 18);
  EXPECT_TRUE(f.italic);
  EXPECT_FALSE(f.bold);
  EXPECT_EQ(f.face, 2);
  EXPECT_EQ(PackFontCode(18, false, true, 2), 0x2212);
  uint8_t bytes[2];
  // The code is stored low byte first, whatever the byte order of the machine.
  WriteFontCode(bytes, 0x2212);
  EXPECT_EQ(bytes[0], 0x12);
  EXPECT_EQ(bytes[1], 0x22);
  EXPECT_EQ(ReadFontCode(bytes), 0x2212);

  EXPECT_EQ(FontTableFind(nullptr), 0);
  EXPECT_EQ(FontTableFind("Helvetica"), 0);
  // Looking up an unknown name adds it at the next free index, so the numbers below depend on the
  // order of these calls. Repeating Times-Roman returns 1 and adds nothing.
  EXPECT_EQ(FontTableFind("Times-Roman"), 1);
  EXPECT_EQ(FontTableFind("Courier"), 2);
  EXPECT_EQ(FontTableFind("Times-Roman"), 1);
  EXPECT_EQ(FontTableFind("times-roman"), 3);  // names are compared case-sensitively
  EXPECT_STREQ(FontTableGetName(UnpackFontCode(0x2212).face), "Courier");
  // An index with no entry falls back to the name of face 0.
  EXPECT_STREQ(FontTableGetName(99), "Helvetica");

  // Names may have up to 31 characters. The refused one takes no slot, so the next new name gets
  // index 4.
  EXPECT_EQ(ErrorOf([] { FontTableFind(std::string(32, 'F').c_str()); }), 2002);
  EXPECT_EQ(FontTableFind(std::string(31, 'F').c_str()), 4);
  // Five faces exist by now, so this adds Face5 to Face15, each at the index in its name, and
  // fills the table.
  for (int i = FontTableCount(); i < kFontFacesMax; ++i) FontTableFind(("Face" + std::to_string(i)).c_str());
  EXPECT_EQ(FontTableCount(), 16);
  // A full table refuses new names only.
  EXPECT_EQ(ErrorOf([] { FontTableFind("Palatino"); }), 2001);
  EXPECT_EQ(FontTableCount(), 16);
  EXPECT_EQ(FontTableFind("Face15"), 15);  // a face already there is still found
}

TEST(TextWidths, FromTheFaceMetrics) {
  // H e l l o in Helvetica: 722 556 222 222 556.
  EXPECT_DOUBLE_EQ(TextWidthInEms("Hello", "Helvetica", false, false), 2.278);
  EXPECT_DOUBLE_EQ(TextWidthInEms("Hello", "Courier-Bold", true, false), 3.0);  // 5 x 600
  EXPECT_DOUBLE_EQ(TextWidthInEms("0", "Times-Roman", false, false), 0.5);
  EXPECT_DOUBLE_EQ(TextWidthInEms("0", "Palatino", false, false), 0.556);  // other faces as Helvetica
  // Bold has its own widths, so the flag and face must select the bold metrics.
  EXPECT_DOUBLE_EQ(TextWidthInEms("t", "Helvetica-Bold", true, false), 0.333);  // 0.278 regular
}
