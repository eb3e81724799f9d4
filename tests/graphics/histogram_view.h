// A frequency plot as its reader sees it, played at a device size: the
// value axis read off the labels it prints, the bars as the player fills
// them, and the bin edges the axis's recording names. Shared by the model
// test of the view and the gui tests of the windows that show it.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/play/picture.h"
#include "graphics/play/player.h"
#include "tests/graphics/graph_bytes.h"

struct HistogramView {
  struct Mark {
    double value = 0, at = 0;  // a printed label and its device position
  };
  struct Bar {
    double x0 = 0, x1 = 0, top = 0, base = 0;
  };
  std::vector<Mark> x_labels, y_labels;
  std::vector<Bar> bars;       // in the order drawn: left to right
  std::vector<double> edges;   // the horizontal axis's labels: the bins' edges

  // Device x of a value, straight through the first and last printed labels.
  double XOf(double value) const { return Along(x_labels, value); }
  // The count a device height stands for on the vertical axis.
  double CountAt(double y) const {
    const Mark& a = y_labels.front();
    const Mark& b = y_labels.back();
    return a.value + (y - a.at) * (b.value - a.value) / (b.at - a.at);
  }

 private:
  static double Along(const std::vector<Mark>& marks, double value) {
    const Mark& a = marks.front();
    const Mark& b = marks.back();
    return a.at + (value - a.value) * (b.at - a.at) / (b.value - a.value);
  }
};

class HistogramPlayer : public GraphPlayer {
 public:
  HistogramPlayer(int32_t width, int32_t height, HistogramView* view)
      : GraphPlayer(width, height, 720, 576, false, 1), view_(view) {}
  bool BeginGraph() override {
    ComputeAspect();
    return true;
  }
  // The horizontal axis prints below its ticks (centred, standing on the
  // point), the vertical one beside them (ending at the point, centred).
  void DrawText(const std::string& text, int horizontal, int vertical, PlayPoint p) override {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return;
    const DevicePoint d = MapPoint(p);
    if (horizontal == 1 && vertical == 3) view_->x_labels.push_back({value, static_cast<double>(d.x)});
    if (horizontal == 2 && vertical == 1) view_->y_labels.push_back({value, static_cast<double>(d.y)});
  }
  void DrawRectangle(PlayPoint base, PlayPoint top, bool) override {
    const DevicePoint a = MapPoint(base), b = MapPoint(top);
    view_->bars.push_back({static_cast<double>(std::min(a.x, b.x)), static_cast<double>(std::max(a.x, b.x)),
                           static_cast<double>(b.y), static_cast<double>(a.y)});
  }

 private:
  HistogramView* view_;
};

inline HistogramView ViewHistogram(const std::vector<uint8_t>& bytes, int32_t width, int32_t height) {
  HistogramView view;
  for (const GraphRecord& r : DecodeRecords(bytes)) {
    if (r.opcode != gop::HorizontalAxis) continue;
    const std::vector<std::string> texts = Texts(r);
    // The lowest and highest label, then every label.
    for (size_t i = 2; i < texts.size(); ++i) view.edges.push_back(std::stod(texts[i]));
  }
  PictureMem picture(bytes.data(), bytes.size());
  HistogramPlayer player(width, height, &view);
  EXPECT_TRUE(player.SetPicture(&picture));
  player.Play();
  return view;
}

// Each bar spans its bin on the printed axis, within the tolerance (device
// units); the counts read off the vertical axis (to the nearest whole
// count), when given, are these.
inline void ExpectBarsOnTheirBins(const HistogramView& v, const std::string& what, double tolerance = 1.0,
                                  const std::vector<int>& counts = {}) {
  ASSERT_GE(v.x_labels.size(), 2u) << what;
  ASSERT_GE(v.y_labels.size(), 2u) << what;
  ASSERT_GE(v.edges.size(), 3u) << what;
  ASSERT_EQ(v.bars.size(), v.edges.size() - 1) << what << ": a bar a bin";
  for (size_t i = 0; i < v.bars.size(); ++i) {
    EXPECT_NEAR(v.bars[i].x0, v.XOf(v.edges[i]), tolerance) << what << ": bar " << i << " from " << v.edges[i];
    EXPECT_NEAR(v.bars[i].x1, v.XOf(v.edges[i + 1]), tolerance) << what << ": bar " << i << " to " << v.edges[i + 1];
    if (!counts.empty() && i < counts.size())
      EXPECT_EQ(std::lround(v.CountAt(v.bars[i].top)), counts[i]) << what << ": bar " << i;
  }
  if (!counts.empty()) EXPECT_EQ(v.bars.size(), counts.size()) << what;
}
