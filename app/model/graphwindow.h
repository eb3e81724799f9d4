// The graph window's sizes and titles, kept apart from the window system:
// the rectangle a graph takes on a printed page, the frame of its metafile,
// the two values that fix its proportions, and the titles of new graphs.
#pragma once
#include <cstdint>
#include <string>

struct GraphBox {
  int32_t left = 0, top = 0, width = 0, height = 0;
  bool operator==(const GraphBox&) const = default;
};
// The largest rectangle of proportions 720 : 576 (width : height) inside the
// printable area, centred across and starting at the top.
GraphBox GraphPrintBox(int32_t printable_width, int32_t printable_height);

struct GraphSize {
  int32_t width = 0, height = 0;
  bool operator==(const GraphSize&) const = default;
};
// The frame of a metafile of the view, in hundredths of a millimetre: each
// side in pixels x 2540 / the screen's pixels per inch along it; 15240 x
// 10160 (6 x 4 inches) when the view is 0 pixels wide.
GraphSize GraphMetafileFrame(int32_t view_width, int32_t view_height, int pixels_per_inch_x, int pixels_per_inch_y);
// The picture's sizes when its proportions are fixed on the view: the width
// times the vertical pixels per inch and the height times the horizontal
// ones, which stand in the proportion of the view's physical sides.
GraphSize GraphFixedProportions(int32_t view_width, int32_t view_height, int pixels_per_inch_x,
                                int pixels_per_inch_y);

// Titles of new graph windows: "<name>.<nn>" with the graph name and a
// counter from 1 that counts up with each title.
class GraphWindowTitles {
 public:
  std::string Next();
  // An empty name becomes "Graph" when the next title is made.
  void SetName(const std::string& name) { name_ = name; }
  const std::string& Name() const { return name_; }
  int Counter() const { return counter_; }
  void Reset() {
    name_ = "Graph";
    counter_ = 1;
  }

 private:
  std::string name_ = "Graph";
  int counter_ = 1;
};
