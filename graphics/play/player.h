// The graph player: plays the records of a picture through drawing
// primitives that each output device overrides. The compound records (axes,
// the date axis, data, key, placed text, label axes, grid labels, shading)
// are laid out here in terms of those primitives, so every device draws the
// same layout.
//
// Positions handed to the primitives are picture units of the current frame
// (0..65535 each way); MapPoint takes them to device units. A recording read
// from a file is input: counts are never trusted, an unmatched PopTransform
// is ignored and over 1,000 pushes end the graph.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/calendar/calendar.h"
#include "graphics/format/graphfile.h"
#include "graphics/format/transform.h"
#include "graphics/record/recorder.h"

class KPXPicture;

struct PlayPoint {
  int32_t x = 0, y = 0;
};
struct DevicePoint {
  int64_t x = 0, y = 0;
};

// One item of a symbol outline: a command (0 plain, 0x40 move, 0x41 corner,
// 0x42 ellipse, 0x44 open figure) and an angle in 64ths of a turn.
struct SymbolItem {
  int command = 0;
  int angle = 0;
};
inline constexpr int kSymbolShapeCount = 13;
const std::vector<SymbolItem>& SymbolShape(int shape);

// Symbol sizes of the data records.
int32_t SymbolSizeForCount(int64_t count);

// The aspect transform of a picture with a fixed aspect (width x height) on a
// device of w x h units with pixel densities dx and dy (1 and 1 for files and
// metafiles): the picture keeps its proportions, centred across the longer
// side. The identity for sizes that are not positive.
GraphTransform FixedAspectTransform(int32_t w, int32_t h, int32_t width, int32_t height, int dx = 1, int dy = 1);

class GraphPlayer {
 public:
  GraphPlayer(int32_t width, int32_t height, int32_t reference_width, int32_t reference_height, bool flip, int pens);
  virtual ~GraphPlayer();
  GraphPlayer(const GraphPlayer&) = delete;
  GraphPlayer& operator=(const GraphPlayer&) = delete;

  // Slots 0-34 of the output devices.
  virtual bool SetPicture(KPXPicture* picture);
  virtual bool UseColor(int flag);
  virtual void Play();
  virtual bool BeginDocument() { return true; }
  virtual bool EndDocument() { return true; }
  virtual bool BeginGraph() { return true; }
  virtual bool EndGraph() { return true; }
  virtual void OnRecordStart() {}
  virtual void OnRecordEnd() {}
  virtual void MoveTo(PlayPoint) {}
  virtual void LineTo(PlayPoint) {}
  virtual void DrawPoint(PlayPoint) {}
  virtual void DrawRectangle(PlayPoint, PlayPoint, bool /*outlined*/) {}
  virtual void FillQuad(const PlayPoint[4]) {}
  virtual void SetTextDirection(int code);
  virtual void DrawText(const std::string&, int /*horizontal*/, int /*vertical*/, PlayPoint) {}
  virtual void SetOrientation(int orientation);
  virtual void SetPageGeometry(int32_t ph, int32_t pw, int32_t x, int32_t w, int32_t y, int32_t h);
  virtual void SetLineWeight(int) {}
  virtual void DrawSymbol(PlayPoint) {}
  virtual void SetSymbolSize(int32_t size) { symbol_size_ = size; }
  virtual void Reserved21() {}
  virtual void SetLineStyle(int /*style*/, int /*colour*/, int /*kind*/) {}
  virtual void SetFillStyle(int /*style*/, int /*colour*/) {}
  virtual void SetFillShade(int /*style*/, int /*colour*/, int /*index*/, int /*count*/) {}
  virtual void SetSymbolStyle(int /*style*/, int /*colour*/, bool /*dot*/) {}
  virtual void SelectPen(int) {}
  virtual void MeasureText(const std::string& text, int32_t* width, int32_t* height);
  virtual void StrokePath() {}
  virtual void SetFontSize(int points);
  virtual void SetFontStyle(bool bold, bool italic);
  virtual void SetFontFace(const std::string& name);
  virtual void DrawTextBox(PlayPoint low, PlayPoint high, bool flag);
  virtual void UpdateLineScale();
  virtual DevicePoint MapPoint(PlayPoint p);

  int graph_count() const { return graph_count_; }

 protected:
  // The aspect transform from the picture's fixed aspect and the device's
  // pixel densities.
  void ComputeAspect(int dx = 1, int dy = 1);
  // Device extent of a length along x and y of the current frame.
  double DeviceExtentX(double units) const;
  double DeviceExtentY(double units) const;
  void Abort() { abort_ = true; }

  KPXPicture* picture_ = nullptr;
  DrawingState& state_;
  int32_t width_, height_;  // device units
  int32_t reference_width_, reference_height_;
  bool flip_;
  int pens_;
  GraphTransform aspect_ = kIdentityTransform;
  double line_scale_ = 1.0;
  int32_t symbol_size_ = 0;
  int graph_count_ = 0;

 private:
  bool PlayGraph();
  void Record(const GraphRecord& r);
  void ConcatTransform(const GraphTransform& t);
  void EnterPlot();
  void FontOperand(const std::vector<GraphOperand>& ops, size_t* k, int direction);
  std::vector<std::string> Lines(const std::string& text);
  void MeasureLines(const std::string& text, int32_t* widest, int32_t* line_height, int32_t* total);
  void TextRecord(const GraphRecord& r);
  void FrameBox(int style);
  void AxisLabelSpace(const GraphRecord& r);
  void NumericAxis(const GraphRecord& r, bool vertical);
  void DateAxis(const GraphRecord& r);
  void ScatterData(const GraphRecord& r);
  void SeriesData(const GraphRecord& r);
  void GroupedData(const GraphRecord& r);
  void Key(const GraphRecord& r);
  void PlacedText(const GraphRecord& r);
  void LabelAxis(const GraphRecord& r);
  void GridLabels(const GraphRecord& r);
  void Shading(const GraphRecord& r);
  void Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
  int32_t EntryStart(int64_t e) const;
  int32_t EntryCentre(int64_t e) const;

  DrawingState saved_state_;
  std::vector<uint8_t> data_;
  GraphFileReader reader_{nullptr, 0};
  // Kept between records and plays: a long data record's operands are
  // allocated once.
  GraphRecord record_;
  bool abort_ = false;
  int32_t left_ = 0, bottom_ = 0, right_ = 65535, top_ = 65535;
  uint16_t font_code_ = 0;
  int32_t tick_ = 0, char_width_ = 0;
  // Entry geometry of the last date axis.
  int32_t x0_ = 3276, axis_width_ = 58983;
  int64_t entries_ = 1;
  int64_t first_entry_ = 1;
  bool have_entries_ = false;
  size_t pushes_ = 0;
};
