// The graph window's print rectangle, metafile frame, fixed proportions and titles.
#include "app/model/graphwindow.h"

#include <gtest/gtest.h>

namespace {
// The box keeps a 5 to 4 shape. A height of 5100 allows a width of 6375, and the 225 left over
// from 6600 is halved to 112; a width of 4800 allows 3840 and starts at the top.
TEST(GraphWindowModel, PrintRectangle) {
  const struct {
    int32_t width, height;
    GraphBox box;
  } kPages[] = {{6600, 5100, {112, 0, 6375, 5100}},
                {4800, 6000, {0, 0, 4800, 3840}},
                {720, 576, {0, 0, 720, 576}},
                {0, 5100, {0, 0, 0, 0}}};
  for (const auto& p : kPages) EXPECT_EQ(GraphPrintBox(p.width, p.height), p.box) << p.width << " x " << p.height;
}

// Frames are in hundredths of a millimetre: 600 / 96 * 2540 = 15875. A zero width gives a fixed 6
// by 4 inches. The proportions multiply each side by the other direction's resolution, as 600 *
// 120 = 72000.
TEST(GraphWindowModel, MetafileFrameAndFixedProportions) {
  EXPECT_EQ(GraphMetafileFrame(600, 480, 96, 96), (GraphSize{15875, 12700}));
  EXPECT_EQ(GraphMetafileFrame(0, 480, 96, 96), (GraphSize{15240, 10160}));
  EXPECT_EQ(GraphMetafileFrame(600, 480, 120, 96), (GraphSize{12700, 12700}));
  EXPECT_EQ(GraphFixedProportions(600, 480, 96, 96), (GraphSize{57600, 46080}));
  EXPECT_EQ(GraphFixedProportions(600, 480, 96, 120), (GraphSize{72000, 46080}));
}

// The number runs on when the name changes, an empty name is ignored, and two digits are a
// minimum.
TEST(GraphWindowModel, Titles) {
  GraphWindowTitles titles;
  EXPECT_EQ(titles.Next(), "Graph.01");
  EXPECT_EQ(titles.Next(), "Graph.02");
  titles.SetName("");
  EXPECT_EQ(titles.Next(), "Graph.03");
  EXPECT_EQ(titles.Name(), "Graph");
  titles.SetName("Sales");
  EXPECT_EQ(titles.Next(), "Sales.04");
  for (int i = 5; i < 100; ++i) titles.Next();
  EXPECT_EQ(titles.Next(), "Sales.100");
}
}  // namespace
