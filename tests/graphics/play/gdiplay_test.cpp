// The GDI player's arithmetic: pens, shades, the device's colour, text
// placement, turned extents, target mappings and font heights.
#include "graphics/play/gdiplay.h"

#include <gtest/gtest.h>

#include "graphics/play/player.h"
#include "graphics/style/styles.h"

namespace {
uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r | (g << 8) | (b << 16)); }

TEST(GdiPlay, PenWidthsAndDashes) {
  const struct {
    double scale, width;
    int pen;
  } kWidths[] = {{1.5, 1, 3}, {1, 1, 1}, {1, 2, 3}, {2, 1, 3}, {0.3, 1, 1}, {0, 0, 1}, {3, 1, 4}};
  for (const auto& c : kWidths) EXPECT_EQ(GdiPenWidth(c.scale, c.width), c.pen) << c.scale << " x " << c.width;

  // Scale 1.5: pen 3, unit max(3, round(3)) = 3; pattern 2 1 gives 7 and 4.
  EXPECT_EQ(GdiDashUnit(1.5, 3), 3);
  EXPECT_EQ(GdiDashUnit(4, 3), 8);
  EXPECT_EQ(GdiDashLengths(DashPattern{2, {2, 1}}, 3), (std::vector<uint32_t>{7, 4}));
  EXPECT_EQ(GdiDashLengths(GetDashPattern(4), 3), (std::vector<uint32_t>{19, 7, 4, 7}));  // 6 2 1 2
  EXPECT_TRUE(GdiDashLengths(GetDashPattern(0), 3).empty());
  EXPECT_TRUE(GdiDashLengths(GetDashPattern(99), 3).empty());

  // A style's pen: colour or black and white, kind 1 at least 1.5 wide, kind 2 dotted.
  ResetGraphStyles();
  const GdiPen blue = GdiLinePen(2, true, 0, 1.0);
  EXPECT_EQ(blue.colour, Rgb(0, 0, 255));
  EXPECT_EQ(blue.width, 1);
  EXPECT_TRUE(blue.dashes.empty());
  const GdiPen dashed = GdiLinePen(2, false, 0, 1.0);
  EXPECT_EQ(dashed.colour, Rgb(0, 0, 0));
  EXPECT_EQ(dashed.dashes, (std::vector<uint32_t>{3, 3}));
  EXPECT_EQ(GdiLinePen(2, true, 1, 1.0).width, 3);  // 1.5 x 4/3 = 2, which becomes 3
  EXPECT_EQ(GdiLinePen(1, true, 2, 1.0).dashes, (std::vector<uint32_t>{3, 19}));  // 1 9 by a unit of 2
  EXPECT_EQ(GdiLinePen(8, false, 0, 1.0).colour, Rgb(127, 127, 127));  // grey 0.5
  EXPECT_EQ(GdiLinePen(99, true, 0, 1.0), GdiLinePen(0, true, 0, 1.0));
  EXPECT_EQ(GdiWeightPen(1, 1.5).width, 3);
  EXPECT_EQ(GdiWeightPen(0, 1.5).width, 3);
}

TEST(GdiPlay, ShadesBrushesAndSymbols) {
  EXPECT_EQ(GdiShade(Rgb(0, 100, 255), 0, 4), Rgb(51, 131, 255));
  EXPECT_EQ(GdiShade(Rgb(0, 100, 255), 3, 4), Rgb(204, 224, 255));
  EXPECT_EQ(GdiShade(Rgb(0, 0, 0), 0, -1), Rgb(255, 255, 255));

  ResetGraphStyles();
  EXPECT_EQ(GdiFillBrush(2, true), (GdiBrush{Rgb(0, 0, 255), gdihatch::kSolid}));
  // Style 12: pattern 1 (diagonal cross) in colour, 2 (rising) in black and white.
  EXPECT_EQ(GdiFillBrush(12, true), (GdiBrush{Rgb(0, 0, 255), gdihatch::kDiagonalCross}));
  EXPECT_EQ(GdiFillBrush(12, false), (GdiBrush{GdiGrey(0.7), gdihatch::kRisingDiagonal}));
  EXPECT_EQ(GdiShadeBrush(2, true, 0, 4).colour, GdiShade(Rgb(0, 0, 255), 0, 4));

  EXPECT_EQ(GdiSymbolLook(2, true, false), (GdiSymbol{1, Rgb(0, 0, 255), false}));
  EXPECT_EQ(GdiSymbolLook(2, false, false), (GdiSymbol{2, Rgb(0, 0, 0), false}));
  EXPECT_EQ(GdiSymbolLook(3, true, true), (GdiSymbol{0, Rgb(0, 255, 0), true}));

  // A monochrome device takes the black-and-white styles of colour records.
  const struct {
    int target, planes, bits, colours;
    bool colour;
  } kDevices[] = {{kGdiDevice, 1, 1, 2, false}, {kGdiDevice, 1, 24, -1, true}, {kGdiDevice, 1, 1, 16, true},
                  {kGdiDevice, 4, 1, 16, true}, {kGdiMetafileHundredths, 1, 1, 2, true}};
  for (const auto& d : kDevices)
    EXPECT_EQ(GdiDeviceHasColour(d.target, d.planes, d.bits, d.colours), d.colour) << d.planes << " " << d.bits;
}

TEST(GdiPlay, TextPlacementAndTurnedExtents) {
  const struct {
    int vertical, escapement;
    GdiShift shift;
  } kShifts[] = {{1, 0, {0, -10}},  {1, 900, {-10, 0}}, {1, 1800, {0, 10}}, {3, 2700, {20, 0}},
                 {2, 0, {0, 0}},    {3, 0, {0, -20}},   {1, 2700, {10, 0}}};
  for (const auto& c : kShifts)
    EXPECT_EQ(GdiTextShift(c.vertical, c.escapement, 20), c.shift) << c.vertical << " at " << c.escapement;
  // Top alignment takes off the internal leading: the em square hangs from the point.
  EXPECT_EQ(GdiTextShift(2, 0, 20, 3), (GdiShift{0, -3}));
  EXPECT_EQ(GdiTextShift(2, 900, 20, 3), (GdiShift{-3, 0}));
  EXPECT_EQ(GdiTextShift(1, 0, 20, 3), (GdiShift{0, -10}));
  EXPECT_EQ(GdiHorizontalAlign(2), GdiAlign::kRight);
  EXPECT_EQ(GdiHorizontalAlign(3), GdiAlign::kLeft);
  EXPECT_EQ(GdiHorizontalAlign(1), GdiAlign::kCentre);

  int64_t x = 0, y = 0;
  GdiQuarterTurnExtent(100, 20, 96, 120, &x, &y);
  EXPECT_EQ(x, 17);
  EXPECT_EQ(y, 126);
  GdiQuarterTurnExtent(100, 20, 1, 1, &x, &y);
  EXPECT_EQ(x, 21);
  EXPECT_EQ(y, 101);

  EXPECT_EQ(GdiFaceName("Helvetica"), "Arial");
  EXPECT_EQ(GdiFaceName("Times-Roman"), "Times New Roman");
  EXPECT_EQ(GdiFaceName("Courier"), "Courier New");
  EXPECT_EQ(GdiFaceName("Liberation Serif"), "Liberation Serif");
}

TEST(GdiPlay, TargetsAndFontHeights) {
  GdiMapping screen = GdiTargetMapping(kGdiDevice, 10, 20, 1010, 820, 1024, 768, 270, 203);
  EXPECT_FALSE(screen.anisotropic);
  EXPECT_EQ(screen.origin_x, 10);
  EXPECT_EQ(screen.origin_y, 20);
  EXPECT_EQ(screen.width, 1000);
  EXPECT_EQ(screen.height, 800);
  // 15875 x 12700 hundredths on a screen of 1024 x 768 pixels, 270 x 203 mm.
  GdiMapping metafile = GdiTargetMapping(kGdiMetafileHundredths, 0, 0, 15875, 12700, 1024, 768, 270, 203);
  EXPECT_TRUE(metafile.anisotropic);
  EXPECT_EQ(metafile.window_width, 15875);
  EXPECT_EQ(metafile.window_height, 12700);
  EXPECT_EQ(metafile.viewport_width, 15875 * 1024 / 27000);
  EXPECT_EQ(metafile.viewport_height, 12700 * 768 / 20300);
  EXPECT_EQ(metafile.width, 15875);

  // A point is W / 720 across: 24 points on 1000 x 800 are 33 pixels; on a
  // wide device the height limits (4/3 of 24 x 400 / 576 = 22).
  EXPECT_EQ(GdiFontHeight(24, 1000, 800, 720, 576, kVerticalFlip), 33);
  EXPECT_EQ(GdiFontHeight(24, 2000, 400, 720, 576, kVerticalFlip), 22);
  EXPECT_EQ(GdiFontHeight(24, 1000, 800, 720, 576, ComposeTransforms(kQuarterTurn, kVerticalFlip)), 33);
  EXPECT_EQ(GdiFontHeight(0, 1000, 800, 720, 576, kVerticalFlip), 1);
}

TEST(GdiPlay, FixedAspectOnTheDevice) {
  // 640 x 480 on 1000 x 1000: 1000 x 750 from y = 125; on 1000 x 600: 800
  // wide from x = 100; pixels of 96 x 192 per inch (twice as many down)
  // narrow it, of 192 x 96 flatten it.
  const struct {
    int32_t w, h;
    int dx, dy;
    int32_t left, top, width, height;
  } kCases[] = {{1000, 1000, 1, 1, 0, 125, 1000, 750}, {1000, 600, 1, 1, 100, 0, 800, 600},
                {1000, 1000, 96, 192, 166, 0, 666, 1000}, {1000, 1000, 192, 96, 0, 312, 1000, 375}};
  for (const auto& c : kCases) {
    const GraphTransform t = FixedAspectTransform(c.w, c.h, 640, 480, c.dx, c.dy);
    const auto to = [](int32_t v, int32_t size) { return static_cast<int32_t>(int64_t{v} * size / 65536); };
    EXPECT_NEAR(to(t.c, c.w), c.left, 1) << c.w << " x " << c.h;
    EXPECT_NEAR(to(t.f, c.h), c.top, 1) << c.w << " x " << c.h;
    EXPECT_NEAR(to(t.a, c.w), c.width, 1) << c.w << " x " << c.h;
    EXPECT_NEAR(to(t.e, c.h), c.height, 1) << c.w << " x " << c.h;
  }
  EXPECT_EQ(FixedAspectTransform(1000, 1000, 0, 480), kIdentityTransform);
  EXPECT_EQ(FixedAspectTransform(1000, 1000, -640, 480), kIdentityTransform);
}
}  // namespace
