/*
 * Plays a graph recording by turning each record into moves, lines, rectangles, symbols and texts
 * in a frame that runs from 0 to 65535 both ways, with y upward. SetPicture loads the bytes and
 * must succeed before Play, which decodes them graph by graph and hands each record to Record.
 * Title, axis and label records take room by moving left_, right_, bottom_ and top_ inward;
 * EnterPlot then makes that box the new full frame, so the order of records matters. DateAxis
 * leaves the entry positions that Shading needs.
 */
#include "graphics/play/player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "graphics/compose/axismap.h"
#include "graphics/play/picture.h"
#include "graphics/style/fonts.h"
#include "numerics/format/axis.h"

namespace {
constexpr size_t kMaxPushes = 1000;
// Above this many entries a date axis shows entry numbers instead of dates.
constexpr int64_t kMaxDatedEntries = 10000000;
// A dated axis spanning more years than this shows entry numbers.
constexpr int64_t kMaxDatedYears = 3000;
// Least width and height of an axis label, in graph units (a 4-point
// character is some 400).
constexpr int32_t kMinMarkSize = 64;

// Entries [start, end) sharing one key.
struct KeyRun {
  int64_t start, end, key;
};

// The runs of the entries 0 .. n-1 with equal key(e), key being
// non-decreasing in e. Each run is first assumed `guess` long, then widened or
// narrowed, so a run costs a few key calls.
template <class Key>
std::vector<KeyRun> KeyRuns(int64_t n, double guess, const Key& key) {
  std::vector<KeyRun> out;
  // A guess below 1 still has to move forward, hence the floor of 1. The first probe lands on the
  // last entry of a run exactly as long as the guess.
  const int64_t jump = std::max<int64_t>(1, static_cast<int64_t>(guess));
  for (int64_t a = 0; a < n;) {
    const auto k = key(a);
    int64_t lo = a, hi = n;  // key(lo) == k; hi == n or key(hi) != k
    int64_t probe = std::min(n - 1, a + jump - 1);
    if (probe > lo) {
      if (key(probe) == k) lo = probe;
      else hi = probe;
    }
    // Doubling steps look for the end when the probe was still inside the run. With a guess of 12
    // and a run of 14 from entry 0, the probe at 11 matches, 12 matches, 14 does not, and the
    // bisection below tests 13 and closes the run as [0, 14).
    for (int64_t step = 1; hi == n && lo + step < n; step *= 2) {
      if (key(lo + step) == k) lo += step;
      else hi = lo + step;
    }
    // hi may still be n here, which is never passed to key: mid stays below hi.
    while (hi - lo > 1) {
      const int64_t mid = lo + (hi - lo) / 2;
      if (key(mid) == k) lo = mid;
      else hi = mid;
    }
    out.push_back({a, hi, k});
    a = hi;
  }
  return out;
}

const char* const kMonthNames[3][12] = {
    {"January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November",
     "December"},
    {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
    {"J", "F", "M", "A", "M", "J", "J", "A", "S", "O", "N", "D"}};

// Walks the operands of one record; past the end every read gives 0 or "".
class Operands {
 public:
  explicit Operands(const GraphRecord& r) : ops_(r.operands) {}
  int32_t Int() { return k_ < ops_.size() ? ops_[k_++].value : 0; }
  PlayPoint Point() {
    PlayPoint p;
    p.x = Int();
    p.y = Int();
    return p;
  }
  std::string Text() { return k_ < ops_.size() ? ops_[k_++].text : std::string(); }
  bool more() const { return k_ < ops_.size(); }
  // Lends the cursor to FontOperand, which advances it in place, so reading goes on after the
  // font's two operands.
  size_t* position() { return &k_; }
  const std::vector<GraphOperand>& all() const { return ops_; }

 private:
  // A reference: the record must outlive the walker and keep its operands unchanged meanwhile.
  const std::vector<GraphOperand>& ops_;
  size_t k_ = 0;
};

int32_t Clamp16(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 65535)); }
}  // namespace

// The tables are static, so the reference stays valid after the call; a shape outside the table
// gives an empty list, not an error.
const std::vector<SymbolItem>& SymbolShape(int shape) {
  static const std::vector<SymbolItem> kShapes[kSymbolShapeCount] = {
      {{0x41, 56}, {0x42, 24}},
      {{0, 8}, {0, 24}, {0, 40}, {0, 56}, {0, 8}},
      {{0, 0}, {0, 16}, {0, 32}, {0, 48}, {0, 0}},
      {{0, 16}, {0, 37}, {0, 59}, {0, 16}},
      {{0, 5}, {0, 27}, {0, 48}, {0, 5}},
      {{0, 11}, {0, 32}, {0, 53}, {0, 11}},
      {{0, 0}, {0, 21}, {0, 43}, {0, 0}},
      {{0x44, 0}, {0, 32}, {0x40, 8}, {0, 40}, {0x40, 16}, {0, 48}, {0x40, 24}, {0, 56}},
      {{0, 16}, {0, 42}, {0, 3}, {0, 29}, {0, 54}, {0, 16}},
      {{0x44, 16}, {0, 48}, {0x40, 0}, {0, 32}},
      {{0x44, 8}, {0, 40}, {0x40, 24}, {0, 56}},
      {{0, 16}, {0, 29}, {0, 42}, {0, 54}, {0, 3}, {0, 16}},
      {{0, 0}, {0, 8}, {0, 16}, {0, 24}, {0, 32}, {0, 40}, {0, 48}, {0, 56}, {0, 0}}};
  static const std::vector<SymbolItem> kNone;
  return shape >= 0 && shape < kSymbolShapeCount ? kShapes[shape] : kNone;
}

// The size shrinks with the square root of the count and is capped at 768. For 1000 points q is
// 65536 / 16000 = 4 and the size 511; for 100 points q is 40 and the result of 1619 is cut to 768.
// Above 4096 points q is 0 and so is the size, a case ScatterData tests for.
int32_t SymbolSizeForCount(int64_t count) {
  if (count <= 0) return 768;
  const int64_t q = 65536 / (16 * count);
  const int64_t size = static_cast<int64_t>(65535.0 * std::sqrt(static_cast<double>(q) / 65535.0));
  return static_cast<int32_t>(std::min<int64_t>(size, 768));
}

GraphPlayer::GraphPlayer(int32_t width, int32_t height, int32_t reference_width, int32_t reference_height, bool flip,
                         int pens)
    : state_(SharedDrawingState()),
      width_(width),
      height_(height),
      reference_width_(reference_width),
      reference_height_(reference_height),
      flip_(flip),
      pens_(pens) {
  saved_state_ = state_;
}

// The recorder measures with the shared state: it gets back what it had.
GraphPlayer::~GraphPlayer() { state_ = saved_state_; }

// The picture is kept by pointer, since UseColor and ComputeAspect ask it again later; it must
// stay alive while they may be called. ReadHeader leaves the position after the first header, so
// data_ starts at the first record.
bool GraphPlayer::SetPicture(KPXPicture* picture) {
  picture_ = picture;
  if (!picture_->ReadHeader()) return false;
  // The rest of the picture, read once: the records are decoded from it.
  data_.clear();
  uint8_t block[4096];
  for (;;) {
    const int64_t n = picture_->Read(sizeof block, block);
    data_.insert(data_.end(), block, block + n);
    // A block that is not filled is the end. A picture that fills its last block exactly costs one
    // more read, which returns 0.
    if (n < static_cast<int64_t>(sizeof block)) break;
  }
  return true;
}

// Colour needs both the record's own flag and the picture's colour setting; without a picture
// everything is black and white.
bool GraphPlayer::UseColor(int flag) { return flag != 0 && picture_ != nullptr && picture_->PictureColor(flag) != 0; }

// Fits a width x height picture into a w x h device with dx and dy pixels per unit of length,
// centred on the axis that has room to spare. For an 800 x 400 device with equal densities and a
// square picture r is 2: a becomes 32767 and c 16384, so the picture takes the middle half of the
// width.
GraphTransform FixedAspectTransform(int32_t w, int32_t h, int32_t width, int32_t height, int dx, int dy) {
  GraphTransform aspect = kIdentityTransform;
  // Sizes from a damaged header (negative) give no aspect.
  if (w <= 0 || h <= 0 || width <= 0 || height <= 0 || dx <= 0 || dy <= 0) return aspect;
  // The clamp keeps extreme proportions from shrinking the scale to nothing: at r = 65535 it is
  // still 1.
  const double r = std::clamp((static_cast<double>(w) * dy * height) / (static_cast<double>(h) * dx * width),
                              1.0 / 65535, 65535.0);
  if (r > 1) {
    const int32_t scale = static_cast<int32_t>(65535 / r);
    aspect.a = scale;
    aspect.c = (65536 - scale) / 2;
  } else {
    const int32_t scale = static_cast<int32_t>(r * 65535);
    aspect.e = scale;
    aspect.f = (65536 - scale) / 2;
  }
  return aspect;
}

void GraphPlayer::ComputeAspect(int dx, int dy) {
  aspect_ = kIdentityTransform;
  if (!picture_ || !picture_->fixed_aspect()) return;
  aspect_ = FixedAspectTransform(width_, height_, picture_->width(), picture_->height(), dx, dy);
}

// Each call starts a new reader over data_, so a picture can be played more than once. aspect_ is
// reset before BeginDocument and read after BeginGraph, so a ComputeAspect made in either of them
// takes effect.
void GraphPlayer::Play() {
  aspect_ = kIdentityTransform;
  graph_count_ = 0;
  reader_ = GraphFileReader(data_.data(), data_.size());
  if (!picture_ || !BeginDocument()) return;
  // The work is in the condition: PlayGraph returns true only when another header follows and
  // EndGraph agrees to go on.
  while (PlayGraph()) {
  }
  EndDocument();
}

// Plays the records up to the next header or the end of the data. All frame state is set anew
// first, so nothing carries over from the graph before. An aborted graph skips EndGraph; one that
// ends on unreadable data still gets it.
bool GraphPlayer::PlayGraph() {
  if (!BeginGraph()) return false;
  abort_ = false;
  state_.current = kIdentityTransform;
  state_.base_page = flip_ ? ComposeTransforms(aspect_, kVerticalFlip) : aspect_;
  state_.page = state_.base_page;
  state_.orientation = 0;
  state_.stack.clear();
  // The composite is derived from current and page, so this must follow the assignments above, and
  // UpdateLineScale, which reads the composite, must follow this.
  RecomputeComposite(state_);
  ApplyTextDirection(state_, 0);
  pushes_ = 0;
  left_ = bottom_ = 0;
  right_ = top_ = 65535;
  have_entries_ = false;
  UpdateLineScale();
  // Shade bands (ShadeMark, then rectangles) fill with the shading style.
  SetFillStyle(0, UseColor(1) ? 1 : 0);
  GraphRecord& r = record_;
  while (!abort_) {
    if (reader_.Next(&r) != GraphReadStatus::kRecord) break;
    if (r.opcode == gop::NextHeader) {
      int32_t w = 0, h = 0;
      // Reading the sizes moves the reader past the next header; the aspect in use is not worked
      // out from them. An incomplete header ends the playing after this graph.
      if (!r.magic_complete || !reader_.ReadHeaderSizes(&w, &h)) break;
      return EndGraph();
    }
    Record(r);
  }
  if (!abort_) EndGraph();
  return false;
}

// Puts t inside the current frame and makes the plot box the whole of the new frame, since the old
// edges were measured in the old one. The line scale is left alone: a caller that wants it to
// follow calls UpdateLineScale.
void GraphPlayer::ConcatTransform(const GraphTransform& t) {
  state_.current = ComposeTransforms(t, state_.current);
  RecomputeComposite(state_);
  left_ = bottom_ = 0;
  right_ = top_ = 65535;
}

// The box's size becomes the scale and its lower left corner the offset. With left_ 6553 and
// right_ 65535, a is 58982, so x = 32768 in the new frame lies at 29491 + 6553 = 36044 in the old
// one. ConcatTransform resets the edges after the argument has been built from them.
void GraphPlayer::EnterPlot() {
  ConcatTransform(GraphTransform{right_ - left_, 0, left_, 0, top_ - bottom_, bottom_});
}

void GraphPlayer::SetTextDirection(int code) { ApplyTextDirection(state_, code); }
void GraphPlayer::SetOrientation(int orientation) { ApplyOrientation(state_, orientation); }
// Sets the frame to a part of a pw x ph page, as 16-bit fractions. With pw 800, x 200 and w 400, a
// is 32768 and c 16384: the middle half of the width. The transform replaces the current one
// instead of nesting in it. A page size of 0 changes nothing, which also avoids dividing by it.
void GraphPlayer::SetPageGeometry(int32_t ph, int32_t pw, int32_t x, int32_t w, int32_t y, int32_t h) {
  if (ph == 0 || pw == 0) return;
  state_.current = GraphTransform{static_cast<int32_t>(int64_t{w} * 65536 / pw), 0,
                                  static_cast<int32_t>(int64_t{x} * 65536 / pw), 0,
                                  static_cast<int32_t>(int64_t{h} * 65536 / ph),
                                  static_cast<int32_t>(int64_t{y} * 65536 / ph)};
  RecomputeComposite(state_);
}
void GraphPlayer::SetFontSize(int points) { state_.font_size = points; }
void GraphPlayer::SetFontStyle(bool bold, bool italic) {
  state_.bold = bold;
  state_.italic = italic;
}
void GraphPlayer::SetFontFace(const std::string& name) { state_.face = name.empty() ? "Helvetica" : name; }

void GraphPlayer::MeasureText(const std::string& text, int32_t* width, int32_t* height) {
  ::MeasureText(text, width, height);
}

void GraphPlayer::DrawTextBox(PlayPoint low, PlayPoint high, bool flag) {
  if (!flag) return;
  SetLineStyle(0, 0, 0);
  MoveTo(low);
  LineTo({high.x, low.y});
  LineTo(high);
  LineTo({low.x, high.y});
  LineTo(low);
  StrokePath();
}

// The scale is 1 when the frame's width and height on the device add up to 1200, as on a 600 x 600
// device with a and e at 65535. Taking b - a and e - d gives the size under a quarter turn too,
// where a and e are 0.
void GraphPlayer::UpdateLineScale() {
  const GraphTransform& t = state_.composite;
  line_scale_ = (std::fabs(static_cast<double>(t.b) - t.a) / 65535.0 * width_ + std::fabs(static_cast<double>(t.e) - t.d) / 65535.0 * height_) /
                1200.0;
}

// Applies the composite and then scales to the device, rounding down and adding 1. With a width of
// 101, X = 0 gives 1, 32768 gives 51 and 65535 gives 100. The 64-bit sums keep large operands from
// overflowing.
DevicePoint GraphPlayer::MapPoint(PlayPoint p) {
  const GraphTransform& t = state_.composite;
  const int64_t X = int64_t{FixedMul16(t.a, p.x)} + FixedMul16(t.b, p.y) + t.c;
  const int64_t Y = int64_t{FixedMul16(t.d, p.x)} + FixedMul16(t.e, p.y) + t.f;
  return DevicePoint{(X * (width_ - 1) + 0x10000) >> 16, (Y * (height_ - 1) + 0x10000) >> 16};
}

// Scales a length, not a position, so the offsets c and f stay out. Adding the sizes of both
// coefficients makes it work for upright and for turned frames.
double GraphPlayer::DeviceExtentX(double units) const {
  const GraphTransform& t = state_.composite;
  return units * (std::fabs(static_cast<double>(t.a)) + std::fabs(static_cast<double>(t.b))) / 65536.0 * (width_ - 1) / 65536.0;
}
double GraphPlayer::DeviceExtentY(double units) const {
  const GraphTransform& t = state_.composite;
  return units * (std::fabs(static_cast<double>(t.d)) + std::fabs(static_cast<double>(t.e))) / 65536.0 * (height_ - 1) / 65536.0;
}

// Takes two operands, the packed font code and the face, and moves k by two even past the end, so
// the caller's next read stays in step. The direction is set each time because vertical labels
// leave a turned one behind; most callers pass 0 to undo that.
void GraphPlayer::FontOperand(const std::vector<GraphOperand>& ops, size_t* k, int direction) {
  const uint16_t code = *k < ops.size() ? static_cast<uint16_t>(ops[*k].value) : 0;
  ++*k;
  const std::string face = *k < ops.size() ? ops[*k].text : std::string();
  ++*k;
  const FontFields f = UnpackFontCode(code);
  SetFontFace(face);
  SetFontStyle(f.bold, f.italic);
  SetFontSize(f.size);
  SetTextDirection(direction);
  font_code_ = code;
}

// Splits at each pair of backslashes, so a text with one pair gives two lines. Neighbouring pairs
// give empty lines, and an empty text gives one empty line, so the result is never empty.
std::vector<std::string> GraphPlayer::Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find("\\\\", start);
    lines.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) break;
    start = at + 2;
  }
  return lines;
}

// line_height is the tallest line and total the sum of each line's own height. Callers place the
// block by total and step by line_height.
void GraphPlayer::MeasureLines(const std::string& text, int32_t* widest, int32_t* line_height, int32_t* total) {
  *widest = *line_height = *total = 0;
  for (const std::string& line : Lines(text)) {
    int32_t w = 0, h = 0;
    MeasureText(line, &w, &h);
    *widest = std::max(*widest, w);
    *line_height = std::max(*line_height, h);
    *total += h;
  }
}

void GraphPlayer::Line(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  MoveTo({x0, y0});
  LineTo({x1, y1});
}

// Operands are positional: each case must read them in the order they were recorded, including
// those it doesn't use when others follow.
void GraphPlayer::Record(const GraphRecord& r) {
  Operands o(r);
  switch (r.opcode) {
    case gop::RecordStart: OnRecordStart(); break;
    case gop::RecordEnd: OnRecordEnd(); break;
    case gop::PushTransform:
      // Counts pushes over the whole graph, not the current depth: pops give nothing back.
      // PlacedText adds to the same count.
      if (++pushes_ > kMaxPushes) {
        Abort();
        break;
      }
      state_.stack.push_back(state_.current);
      break;
    case gop::PopTransform:
      // A pop without a push is ignored. A pop brings back the transform alone; left_, right_,
      // bottom_ and top_ keep the values the last record gave them.
      if (state_.stack.empty()) break;
      state_.current = state_.stack.back();
      state_.stack.pop_back();
      RecomputeComposite(state_);
      UpdateLineScale();
      break;
    case gop::ConcatTransform: {
      GraphTransform t;
      t.a = o.Int();
      t.b = o.Int();
      t.c = o.Int();
      t.d = o.Int();
      t.e = o.Int();
      t.f = o.Int();
      ConcatTransform(t);
      UpdateLineScale();
      break;
    }
    case gop::Orientation: SetOrientation(o.Int()); break;
    case gop::MoveTo: MoveTo(o.Point()); break;
    case gop::LineTo: LineTo(o.Point()); break;
    case gop::Point: DrawPoint(o.Point()); break;
    case gop::Rectangle: {
      const PlayPoint a = o.Point(), b = o.Point();
      DrawRectangle(a, b, false);
      break;
    }
    case gop::Quad: {
      PlayPoint q[4];
      for (PlayPoint& p : q) p = o.Point();
      FillQuad(q);
      break;
    }
    case gop::FontSize: SetFontSize(o.Int()); break;
    case gop::FontStyle: {
      // Read into a variable first: the order in which function arguments are evaluated is not
      // fixed, and the two flags would otherwise be open to a swap.
      const int bold = o.Int();
      SetFontStyle(bold != 0, o.Int() != 0);
      break;
    }
    case gop::TextDirection: SetTextDirection(o.Int()); break;
    case gop::Text: {
      const int h = o.Int(), v = o.Int();
      // The point precedes the text in the record, so it is taken before the call is put together.
      const PlayPoint p = o.Point();
      DrawText(o.Text(), h, v, p);
      break;
    }
    case gop::Symbol: DrawSymbol(o.Point()); break;
    case gop::SymbolSize: SetSymbolSize(std::min(o.Int(), 768)); break;
    case gop::LineWeight: SetLineWeight(o.Int()); break;
    // The line scale stays that of the outer frame here, so lines in the plot are as heavy as
    // those of its axes; EnterFreeArea below lets them follow the smaller frame.
    case gop::EnterPlotArea: EnterPlot(); break;
    case gop::EnterFreeArea:
      EnterPlot();
      UpdateLineScale();
      break;
    case gop::Header:
    case gop::Subheader:
    case gop::HorizontalLabel:
    case gop::VerticalLabels:
    case gop::Footer: TextRecord(r); break;
    case gop::FrameBox: FrameBox(o.Int()); break;
    case gop::AxisLabelSpace: AxisLabelSpace(r); break;
    case gop::VerticalAxis: NumericAxis(r, true); break;
    case gop::HorizontalAxis: NumericAxis(r, false); break;
    case gop::DateAxis: DateAxis(r); break;
    case gop::ScatterData: ScatterData(r); break;
    case gop::SeriesData: SeriesData(r); break;
    case gop::GroupedData: GroupedData(r); break;
    case gop::Key: Key(r); break;
    case gop::PlacedText: PlacedText(r); break;
    case gop::LabelAxis: LabelAxis(r); break;
    case gop::GridLabels: GridLabels(r); break;
    case gop::Shading: Shading(r); break;
    case gop::StrokePath: StrokePath(); break;
    // The bands that follow fill with the shading style, not with whatever
    // fill the data before them left.
    case gop::ShadeMark: SetFillStyle(0, UseColor(1) ? 1 : 0); break;
    default: break;
  }
}

// ---- Texts and frame ---------------------------------------------------------------------

void GraphPlayer::TextRecord(const GraphRecord& r) {
  Operands o(r);
  const bool vertical = r.opcode == gop::VerticalLabels;
  FontOperand(o.all(), o.position(), vertical ? 12 : 0);
  if (vertical) {
    const int side = o.Int();
    const std::string left_text = o.Text();
    std::string right_text = o.Text();
    // One text serves both sides when the right one is empty.
    if (right_text.empty()) right_text = left_text;
    int32_t w = 0, h = 0;
    if (side == 1 || side == 3 || side == 4) {
      MeasureText(left_text, &w, &h);
      DrawText(left_text, 1, 2, {0, 32768});
    }
    if (side == 2 || side == 3) {
      SetTextDirection(13);
      MeasureText(right_text, &w, &h);
      DrawText(right_text, 1, 2, {65535, 32768});
    }
    // Both edges move in by the same amount, from the width measured last, even when one side
    // alone is labelled. With no side chosen w is 0 and the box is the full frame.
    left_ = Clamp16(int64_t{w} * 5 / 4);
    right_ = Clamp16(65535 - int64_t{w} * 5 / 4);
    bottom_ = 0;
    top_ = 65535;
    return;
  }
  const std::string text = o.Text();
  int32_t widest = 0, line_height = 0, total = 0;
  MeasureLines(text, &widest, &line_height, &total);
  switch (r.opcode) {
    case gop::Header:
    case gop::Subheader:
      DrawText(text, 1, 2, {32768, 65535});
      left_ = bottom_ = 0;
      right_ = 65535;
      top_ = Clamp16(65535 - int64_t{total} * 5 / 4);
      break;
    case gop::HorizontalLabel:
      DrawText(text, 1, 3, {32768, 0});
      left_ = 0;
      right_ = top_ = 65535;
      bottom_ = Clamp16(int64_t{total} * 5 / 4);
      break;
    default: {  // Footer
      // Lines hang from their point, so the first starts at the block's full height: two lines of
      // 1000 start at 2000 and 1000 and fill the space down to 0.
      int32_t y = total;
      for (const std::string& line : Lines(text)) {
        DrawText(line, 3, 2, {0, y});
        y -= line_height;
      }
      left_ = 0;
      right_ = top_ = 65535;
      bottom_ = Clamp16(int64_t{total} * 5 / 4);
      break;
    }
  }
}

// The path starts at the lower right so that every smaller frame is the beginning of the full one:
// style 4 stops after the bottom line, style 3 after the left side, and others close the box.
// Style 2 draws nothing.
void GraphPlayer::FrameBox(int style) {
  if (style == 2) return;
  SetLineStyle(0, 0, 0);
  MoveTo({65535, 0});
  LineTo({0, 0});
  if (style != 4) LineTo({0, 65535});
  if (style != 3 && style != 4) {
    LineTo({65535, 65535});
    LineTo({65535, 0});
  }
  StrokePath();
}

// ---- Numeric axes -------------------------------------------------------------------------

void GraphPlayer::AxisLabelSpace(const GraphRecord& r) {
  Operands o(r);
  FontOperand(o.all(), o.position(), 0);
  const int side = o.Int(), tick_style = o.Int(), wide = o.Int();
  int32_t w0 = 0, h = 0, w1 = 0, ww = 0;
  MeasureText(o.Text(), &w0, &h);
  MeasureText(o.Text(), &w1, &h);
  // A wide axis keeps room for at least this text, however short its own labels are.
  if (wide) MeasureText("-10000.0", &ww, &h);
  MeasureText("0", &char_width_, &h);
  tick_ = h / 2;
  const int64_t L = std::max({w0, w1, ww});
  const int64_t extra = tick_style == 1 ? char_width_ : 0;
  // Side 101 leaves left_ as it was and side 102 leaves right_, so two records can each reserve
  // one side without undoing the other.
  if (side != 101) left_ = (side == 1 || side == 102 || side == 3) ? Clamp16(L + char_width_ + extra) : 0;
  if (side != 102) right_ = (side == 2 || side == 101 || side == 3) ? Clamp16(65535 - L - char_width_ - extra) : 65535;
}

// Draws labels, ticks or grid lines for n equal steps, then perhaps a zero line. The record holds
// two sample texts for measuring, then for a part axis its offset and length, then n + 1 labels
// and the zero line's operands. A vertical axis uses the box as it stands, while a horizontal one
// first sets bottom_ or top_ to make room for itself.
void GraphPlayer::NumericAxis(const GraphRecord& r, bool vertical) {
  Operands o(r);
  FontOperand(o.all(), o.position(), 0);
  const int kind = vertical ? 0 : o.Int();
  // n divides the axis below, so it is held to at least 1.
  const int32_t n = std::max(o.Int(), 1);
  const int side = static_cast<int16_t>(o.Int());
  const int tick_style = o.Int();
  int32_t w = 0, h = 0, L = 0, hh = 0;
  MeasureText(o.Text(), &w, &h);
  L = w;
  MeasureText(o.Text(), &w, &hh);
  L = std::max(L, w);
  h = std::max(h, hh);
  int32_t zh = 0;
  MeasureText("0", &char_width_, &zh);
  tick_ = zh / 2;
  const int32_t c = char_width_;
  SetLineStyle(0, 0, 0);
  if (vertical) {
    int64_t y0 = bottom_, E = int64_t{top_} - bottom_;
    if (side == kAxisSidePartLeft || side == kAxisSidePartRight) {
      const int32_t offset = o.Int(), length = o.Int();
      // The start must move before E shrinks, because the offset is a fraction of the full height:
      // an offset and length of 32768 each give the upper half.
      y0 += FixedMul16(E, offset);
      E = FixedMul16(E, length);
    }
    const int64_t extra = tick_style == 1 ? c : 0;
    const int64_t step = E / n;
    // Labels every m-th step when they would touch. With n = 10 a step is 6553; labels 8000 high
    // need 10000, so m is 10000 / 6553 + 1 = 2. Ticks are still drawn at each step.
    const int64_t m = (int64_t{h} * 5 / 4 < step || step <= 0) ? 1 : (int64_t{h} * 5 / 4) / step + 1;
    const bool on_left = side == 1 || side == kAxisSidePartLeft || side == 3;
    const bool on_right = side == 2 || side == kAxisSidePartRight || side == 3;
    for (int32_t i = 0; i <= n && o.more(); ++i) {
      const std::string label = o.Text();
      // The label has already been read, which keeps the cursor in step for the zero line's
      // operands after the loop.
      if (side == 4) continue;
      const int32_t y = Clamp16(y0 + int64_t{i} * E / n);
      if (i % m == 0) {
        if (on_left) DrawText(label, 2, 1, {Clamp16(left_ - c - extra), y});
        // These texts are right-aligned, so the point lies one full label width outside the axis
        // and the numbers line up on their last digit.
        if (on_right) DrawText(label, 2, 1, {Clamp16(int64_t{right_} + c + extra + L), y});
      }
      // Inward ticks and grid lines at the two ends would fall on the frame itself.
      if ((tick_style == 2 || tick_style == 3) && (i == 0 || i == n)) continue;
      // The grid line has a style of its own, so it is stroked alone before the axis style comes
      // back.
      if (tick_style == 3) {
        SetLineStyle(-1, 0, 0);
        Line(left_, y, right_, y);
        StrokePath();
        SetLineStyle(0, 0, 0);
      } else if (tick_style == 1 || tick_style == 2) {
        // The sign turns with the tick style: -c points away from the plot on both sides, because
        // the right side subtracts it.
        const int32_t out = tick_style == 1 ? -c : c;
        if (on_left) Line(left_, y, Clamp16(int64_t{left_} + out), y);
        if (on_right) Line(right_, y, Clamp16(int64_t{right_} - out), y);
        StrokePath();
      }
    }
  } else {
    const int64_t W = int64_t{right_} - left_;
    // Kind 2 leaves a twentieth of the width free at each end, the same inset DateAxis uses.
    const int64_t inset = kind == 2 ? W / 20 : 0;
    const int64_t usable = W - 2 * inset;
    const int64_t band = kind == 2 ? h : int64_t{h} * 3 / 2;
    const int64_t extra = tick_style == 1 ? tick_ : 0;
    const bool below = side == 1 || side == 3, above = side == 2 || side == 3;
    // Set before the loop, because ticks and grid lines start from these edges.
    if (below) bottom_ = Clamp16(band + extra);
    if (above) top_ = Clamp16(65535 - band - extra);
    const int64_t step = usable / n;
    // A label gets twice the widest label's width. With steps of 6553 and labels 4000 wide, m is
    // 8000 / 6553 + 1 = 2. Unlike on the vertical axis, a skipped label takes its tick with it.
    const int64_t m = (2 * int64_t{L} < step || step <= 0) ? 1 : 2 * int64_t{L} / step + 1;
    for (int32_t i = 0; i <= n && o.more(); ++i) {
      const std::string label = o.Text();
      if (side == 4 || i % m != 0) continue;
      const int32_t x = Clamp16(left_ + inset + int64_t{i} * usable / n);
      if (below) DrawText(label, 1, 3, {x, 0});
      if (above) DrawText(label, 1, 2, {x, 65535});
      // With the inset of kind 2 the end positions lie inside the frame, so they keep their ticks.
      const bool end = (i == 0 || i == n) && kind != 2;
      if ((tick_style == 2 || tick_style == 3) && end) continue;
      if (tick_style == 3) {
        SetLineStyle(-1, 0, 0);
        Line(x, bottom_, x, top_);
        StrokePath();
        SetLineStyle(0, 0, 0);
      } else if (tick_style == 1 || tick_style == 2) {
        const int32_t out = tick_style == 1 ? -tick_ : tick_;
        if (below) Line(x, bottom_, x, Clamp16(int64_t{bottom_} + out));
        if (above) Line(x, top_, x, Clamp16(int64_t{top_} - out));
        StrokePath();
      }
    }
  }
  const int32_t zero = o.Int();
  if ((zero & 0xFF) == 0xFF) return;
  // The zero line's place as a fraction of the box in 65535ths; it is drawn only when the flag is
  // exactly 1.
  const int64_t p = o.Int();
  if (zero != 1) return;
  SetLineStyle(0, 0, 0);
  if (vertical) {
    const int32_t y = Clamp16(bottom_ + p * (int64_t{top_} - bottom_) / 65535);
    Line(left_, y, right_, y);
  } else {
    const int32_t x = Clamp16(left_ + p * (int64_t{right_} - left_) / 65535);
    Line(x, bottom_, x, top_);
  }
  StrokePath();
}

// ---- Entry geometry and the date axis ----------------------------------------------------

// In the frame of the date axis (the plot rectangle before EnterPlotArea).
int32_t GraphPlayer::EntryStart(int64_t e) const {
  const EntryAxisMap map = MakeEntryAxisMap(static_cast<int32_t>(first_entry_),
                                            static_cast<int32_t>(first_entry_ + entries_ - 1));
  const int64_t p = EntrySlotStart(map, first_entry_ + e);
  return Clamp16(x0_ - 3276 * int64_t{axis_width_} / 58984 + p * int64_t{axis_width_} / 58984);
}
int32_t GraphPlayer::EntryCentre(int64_t e) const { return (EntryStart(e) + EntryStart(e + 1)) / 2; }

// Sets the entry geometry, then picks numbers or dates for the labels. Dated axes build up rows of
// text from the bottom edge: month names if they have room, then day numbers or years. row_y
// counts the height used and ends as the height of the axis line, which becomes bottom_.
void GraphPlayer::DateAxis(const GraphRecord& r) {
  Operands o(r);
  FontOperand(o.all(), o.position(), 0);
  const bool draw = o.Int() != 0;
  const int32_t first = o.Int(), last = o.Int();
  CalendarScheme s;
  s.base = o.Int();
  s.structure = static_cast<int16_t>(o.Int());
  s.per = o.Int();
  s.kind = static_cast<int16_t>(o.Int());
  s.param = o.Int();
  s.label_digits = static_cast<int16_t>(o.Int());
  s.start_year = static_cast<int16_t>(o.Int());
  s.start_period = static_cast<int16_t>(o.Int());
  s.start_day = static_cast<int16_t>(o.Int());
  top_ = 65535;
  bottom_ = 0;
  const int64_t width = int64_t{right_} - left_;
  x0_ = Clamp16(left_ + width / 20);
  axis_width_ = static_cast<int32_t>(width - 2 * (width / 20));
  first_entry_ = first;
  // A reversed range counts as one entry, so the division by entries_ below is never by zero.
  entries_ = std::max<int64_t>(1, int64_t{last} - first + 1);
  have_entries_ = true;
  // The geometry above is set even for an axis that isn't drawn, since Shading depends on it.
  if (!draw || axis_width_ <= 0) return;

  // Entry numbers are the workspace's own, but for an undated scheme, whose
  // base says what its first entry shows.
  const int64_t numbered_first = !IsDatedScheme(s) ? int64_t{s.base} + first - 1 : first;
  // A panel's range within one individual is dated by the calendar each
  // individual repeats; any other panel range is numbered.
  int32_t dated_first = first;
  // With 12 entries per individual, entries 25 to 36 give 2 on both sides, one individual, and
  // dated_first becomes 24 % 12 + 1 = 1. Entries 25 to 37 give 2 and 3, so the scheme stays a
  // panel and is numbered.
  if (s.structure == kCalendarPanel && s.per >= 1 && first >= 1 && last >= first &&
      (first - 1) / s.per == (last - 1) / s.per) {
    s.structure = kCalendarPlain;
    dated_first = (first - 1) % s.per + 1;
  }
  // A scheme that cannot be read as dates, a reversed range or a huge one is numbered.
  bool dated = IsDatedScheme(s) && s.structure == kCalendarPlain && last >= first &&
               entries_ <= kMaxDatedEntries && s.kind >= kFreqPerYear && s.kind <= kFreqEveryNYears &&
               s.param >= 1;
  // Moved to start at the first entry, the calendar numbers the axis's
  // entries from 1: entry e of the axis is entry 1 + e of the moved scheme.
  if (dated) MoveCalendarStart(&s, dated_first);
  // The month a dated entry falls in (0 where the calendar has no months).
  const auto date_of = [&](int64_t e, int32_t* month) {
    DateRecord d;
    int32_t sub = 0;
    EntryToDate(static_cast<int32_t>(1 + e), s, &d, &sub);
    *month = 0;
    // Several periods may share a month: with 24 a year, periods 3 and 4 give (3 - 1) / 2 + 1 = 2
    // and the same for 4.
    if (s.kind == kFreqPerYear && s.param % 12 == 0) *month = (d.period - 1) / (s.param / 12) + 1;
    else if (s.kind == kFreqDaysPerWeek || s.kind == kFreqEveryNDays) *month = d.period;
    return d.year;
  };
  if (dated) {
    // More years than any axis can mark: entry numbers instead.
    int32_t m = 0;
    // The two ends are enough to find the span, since dates don't run backwards along the axis.
    const int64_t y0 = date_of(0, &m), y1 = date_of(entries_ - 1, &m);
    if (y1 - y0 > kMaxDatedYears) dated = false;
  }
  // Text too small to see still takes room: marks closer than kMinMarkSize
  // would print on top of each other, and a damaged font size of 0 would
  // otherwise put a mark on every entry.
  const auto measure = [this](const std::string& text, int32_t* w, int32_t* h) {
    MeasureText(text, w, h);
    *w = std::max(*w, kMinMarkSize);
    *h = std::max(*h, kMinMarkSize);
  };
  int32_t zw = 0, text_h = 0;
  measure("0", &zw, &text_h);
  tick_ = text_h / 2;
  // Axis units per entry; the tests for room below compare it with text widths and tick lengths.
  const double unit = static_cast<double>(axis_width_) / static_cast<double>(entries_);
  const auto fits = [&](const std::string& label, int64_t x) {
    int32_t w = 0, h = 0;
    measure(label, &w, &h);
    // A label centred on x must lie wholly within the box. One that doesn't is left out, though
    // its tick may still be drawn.
    return x - w / 2 >= left_ && x + w / 2 <= right_;
  };
  int rows = 0;
  SetLineStyle(0, 0, 0);
  if (!dated) {
    const int64_t lo = numbered_first, hi = lo + entries_ - 1;
    int32_t ww = 0, lw = 0, h = 0;
    measure("__", &ww, &h);
    measure(std::to_string(hi), &lw, &h);
    // The most labels that fit, taking the last number's width plus a gap for each; held to 1 to
    // 100.
    const int most = static_cast<int>(std::clamp<int64_t>(axis_width_ / std::max<int32_t>(ww + lw, 1), 1, 100));
    AxisScale scale;
    PickAxisScale(static_cast<double>(lo), static_cast<double>(hi), 1, most, scale, true);
    const double interval = scale.step * scale.steps_per_label;
    rows = 1;
    for (int j = 0; j <= scale.labels + 1 && interval > 0; ++j) {
      const double v = scale.step * scale.first_tick + j * interval;
      if (v < lo) continue;
      if (v > hi) break;
      // Back from the number shown to the offset of its entry, which is what EntryCentre expects.
      const int64_t e = static_cast<int64_t>(std::llround(v)) - lo;
      const int32_t x = EntryCentre(e);
      char buf[32];
      std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(std::llround(v)));
      if (fits(buf, x)) DrawText(buf, 1, 3, {x, 0});
      Line(x, text_h, x, Clamp16(int64_t{text_h} - tick_));
    }
    // A tick an entry only while entries have room: never more than the
    // axis has positions.
    if (tick_ > 0 && 3 * unit > tick_ && entries_ <= 65536)
      for (int64_t e = 0; e < entries_; ++e) {
        const int32_t x = EntryCentre(e);
        Line(x, text_h, x, Clamp16(int64_t{text_h} - tick_ / 2));
      }
    StrokePath();
    bottom_ = Clamp16(text_h);
    return;
  }

  // Dated: runs of entries in one year (or one month), found by probing
  // where the next run should start, so the work follows the runs, not the
  // entries.
  double per_year = 1, per_month = 0;
  if (s.kind == kFreqPerYear) {
    per_year = s.param;
    if (s.param % 12 == 0) per_month = s.param / 12.0;
  } else if (s.kind == kFreqDaysPerWeek) {
    // As the calendar reads it: a damaged count of days is held to 1..7.
    per_year = 52.0 * DaysPerWeek(s);
    per_month = 4.0 * DaysPerWeek(s);
  } else if (s.kind == kFreqEveryNDays) {
    // Whole-number division: daily data gives 365 and 28, data every 7 days gives 53 and 4.
    per_year = 364 / s.param + 1;
    per_month = 27 / s.param + 1;
  }
  // Month names, when a month has room for them.
  int table = -1;
  if (per_month > 0) {
    int32_t gap = 0, h = 0;
    measure("__", &gap, &h);
    // Tries full names, then short ones, then single letters, and takes the first set whose widest
    // name fits a month with a gap. table stays -1 when none does.
    for (int t = 0; t < 3 && table < 0; ++t) {
      int32_t widest = 0;
      for (const char* name : kMonthNames[t]) {
        int32_t w = 0;
        measure(name, &w, &h);
        widest = std::max(widest, w);
      }
      if (widest + gap <= unit * per_month) table = t;
    }
  }
  const auto year_key = [&](int64_t e) {
    int32_t m = 0;
    return int64_t{date_of(e, &m)};
  };
  const auto month_key = [&](int64_t e) {
    int32_t m = 0;
    const int64_t y = date_of(e, &m);
    // Packs year and month into one key that grows with time; months stay below 16. March 1980 is
    // 1980 * 16 + 3 = 31683, and a shift by 4 gives the year back.
    return y * 16 + m;
  };
  const auto month_of_key = [](int64_t key) { return static_cast<int>(key - (key >> 4) * 16); };
  // Month starts are marked when a month is wider than a third of a tick.
  const bool month_ticks = per_month > 0 && 3 * unit * per_month > tick_;
  const std::vector<KeyRun> month_runs =
      table >= 0 || month_ticks ? KeyRuns(entries_, per_month, month_key) : std::vector<KeyRun>();
  int32_t row_y = 0;
  if (table >= 0) {
    for (const KeyRun& run : month_runs) {
      const int m = month_of_key(run.key);
      if (m < 1 || m > 12) continue;
      // The name is centred over its run; run.end is one past the last entry, so its start is the
      // run's right edge.
      const int32_t x = (EntryStart(run.start) + EntryStart(run.end)) / 2;
      if (fits(kMonthNames[table][m - 1], x)) DrawText(kMonthNames[table][m - 1], 1, 3, {x, row_y});
    }
    row_y += text_h;
  }
  // Under full month names, daily and weekly data get a row of day numbers:
  // every entry's when an entry has room for "_11"; else, for daily data, the
  // first day of each week from the first Monday, when a week has room.
  bool day_row = false;
  std::vector<int64_t> day_marks;
  if (table == 0 && (s.kind == kFreqDaysPerWeek || s.kind == kFreqEveryNDays)) {
    int32_t dw = 0, dh = 0;
    measure("_11", &dw, &dh);
    // 0 means there is no weekly pattern: data every N days with N other than 1 gets day numbers
    // for every entry or not at all.
    const int64_t per_week = s.kind == kFreqDaysPerWeek ? DaysPerWeek(s) : s.param == 1 ? 7 : 0;
    const auto day_of = [&](int64_t e) {
      DateRecord d;
      int32_t sub = 0;
      EntryToDate(static_cast<int32_t>(1 + e), s, &d, &sub);
      return d;
    };
    int64_t every = 0, from = 0;
    if (unit >= dw) {
      every = 1;
    } else if (per_week > 1 && unit * static_cast<double>(per_week) >= dw) {
      every = per_week;
      // Looks through the first seven entries at most. If no Monday is among them, from stays 0
      // and the marks count from the first entry.
      for (int64_t e = 0; e < std::min<int64_t>(entries_, 7); ++e) {
        const DateRecord d = day_of(e);
        if (DayOfWeek(d.year, d.period, d.day) == 1) {
          from = e;
          break;
        }
      }
    }
    if (every > 0) {
      day_row = true;
      for (int64_t e = from; e < entries_; e += every) {
        const int32_t x = EntryCentre(e);
        const std::string label = std::to_string(day_of(e).day);
        day_marks.push_back(e);
        if (fits(label, x)) DrawText(label, 1, 3, {x, row_y});
      }
      row_y += text_h;
    }
  }
  int32_t yw = 0, h = 0;
  measure("_1980", &yw, &h);
  // Years between labels, from the width of a label against the average width of a year. For 60
  // yearly entries on an axis 58982 wide and labels of 3000, it is 3 + 1 = 4, which becomes 5.
  // Gaps above 5 go up to a multiple of 10: 7 gives 10 and 12 gives 20.
  int64_t G = static_cast<int64_t>(yw * static_cast<double>(entries_) / (axis_width_ * per_year)) + 1;
  if (G == 4) G = 5;
  if (G > 5) G = (G + 9) / 10 * 10;
  // G counted entries up to here; with an entry every 5 years a gap of 2 entries is 10 years.
  if (s.kind == kFreqEveryNYears) G *= s.param;
  const auto year_runs = KeyRuns(entries_, per_year, year_key);
  int64_t first_labelled = -1;
  // Day numbers under month names date the entries: no row of years.
  for (const KeyRun& run : day_row ? std::vector<KeyRun>() : year_runs) {
    const auto year = static_cast<int32_t>(run.key);
    // Small gaps count on from the first label drawn; gaps of 5 and more fall on years that divide
    // evenly, such as 1980 and 1990.
    const bool take = G < 5 ? (first_labelled < 0 || (year - first_labelled) % G == 0) : year % G == 0;
    if (!take) continue;
    const int32_t x = (EntryStart(run.start) + EntryStart(run.end)) / 2;
    const std::string label = std::to_string(year);
    if (!fits(label, x)) continue;
    // Set after the fit test, so that small gaps count from a label that is really there.
    if (first_labelled < 0) first_labelled = year;
    DrawText(label, 1, 3, {x, row_y});
  }
  if (!day_row) row_y += text_h;
  const int32_t axis_y = row_y;
  // Under a row of days: a half tick at every entry when entries have room,
  // else at the numbered days.
  if (day_row) {
    if (3 * unit > tick_) {
      for (int64_t e = 0; e < entries_; ++e) {
        const int32_t x = EntryCentre(e);
        Line(x, axis_y, x, Clamp16(int64_t{axis_y} - tick_ / 2));
      }
    } else {
      for (const int64_t e : day_marks) {
        const int32_t x = EntryCentre(e);
        Line(x, axis_y, x, Clamp16(int64_t{axis_y} - tick_ / 2));
      }
    }
  }
  // Ticks: full length at labelled years, half at other year (or month) starts with room.
  for (const KeyRun& run : year_runs) {
    const auto year = static_cast<int32_t>(run.key);
    // Under a row of days no year was labelled, so first_labelled is -1 and no tick is full
    // length.
    const bool full = first_labelled >= 0 && (year - first_labelled) % G == 0 && year >= first_labelled;
    const int32_t x = EntryCentre(run.start);
    if (full) Line(x, axis_y, x, Clamp16(int64_t{axis_y} - tick_));
    else if (3 * unit * per_year > tick_) Line(x, axis_y, x, Clamp16(int64_t{axis_y} - tick_ / 2));
  }
  // Month starts within a year (a year's first month has its year tick).
  if (G == 1 && month_ticks)
    for (size_t i = 1; i < month_runs.size(); ++i) {
      // A change of year between two runs already has its tick from the loop over the years.
      if ((month_runs[i].key >> 4) != (month_runs[i - 1].key >> 4)) continue;
      const int32_t x = EntryCentre(month_runs[i].start);
      Line(x, axis_y, x, Clamp16(int64_t{axis_y} - tick_ / 2));
    }
  StrokePath();
  bottom_ = Clamp16(axis_y);
  (void)rows;
}

// ---- Data -------------------------------------------------------------------------------------

void GraphPlayer::ScatterData(const GraphRecord& r) {
  Operands o(r);
  int style = o.Int();
  const int colour = UseColor(o.Int()) ? 1 : 0;
  const int64_t points = o.Int();
  const int32_t series = o.Int();
  int32_t base = 0;
  // The baseline is in the record for these styles alone; reading it for another would shift all
  // operands after it.
  if (style >= 4 && style <= 7) base = std::max(o.Int(), 0);
  if (style == 1 || style == 2) {
    const int32_t size = SymbolSizeForCount(points);
    // So many points that the symbol size is 0: they are drawn in style 1 instead.
    if (size == 0) style = 1;
    SetSymbolSize(size);
  }
  for (int32_t s = 0; s < series && o.more(); ++s) {
    const int number = o.Int();
    if (style == 1 || style == 2) SetSymbolStyle(number, colour, style == 1);
    else if (style >= 4 && style <= 6) SetFillStyle(number, colour);
    else SetLineStyle(number, colour, style == 7 ? 1 : 0);
    std::vector<PlayPoint> pts;
    while (o.more()) {
      const int32_t flag = static_cast<int16_t>(o.Int());
      if (flag == 0) break;
      if (flag < 0) continue;
      pts.push_back(o.Point());
    }
    for (size_t i = 0; i < pts.size(); ++i) {
      const PlayPoint p = pts[i];
      switch (style) {
        case 1:
        case 2: DrawSymbol(p); break;
        case 3:
          if (i == 0) MoveTo(p);
          else LineTo(p);
          break;
        case 8:
          if (i == 0) {
            MoveTo(p);
          } else {
            // A step: across at the old height to the new x, then up or down to the point.
            LineTo({p.x, pts[i - 1].y});
            LineTo(p);
          }
          break;
        case 7:
          Line(p.x, base, p.x, p.y);
          StrokePath();
          break;
        case 4: {
          // Bars meet halfway between neighbouring points, and an end bar mirrors the half gap on
          // its inner side. Points at 1000, 2000 and 4000 give edges 500, 1500, 3000 and 5000. A
          // lone point gets 1024 on each side.
          const int32_t lo = i > 0 ? (pts[i - 1].x + p.x) / 2
                                   : (pts.size() > 1 ? p.x - (pts[1].x - p.x) / 2 : p.x - 1024);
          const int32_t hi = i + 1 < pts.size() ? (pts[i + 1].x + p.x) / 2
                                                : (i > 0 ? p.x + (p.x - pts[i - 1].x) / 2 : p.x + 1024);
          DrawRectangle({Clamp16(lo), base}, {Clamp16(hi), p.y}, true);
          break;
        }
        default:  // 5, 6: areas down to the baseline
          if (i > 0) {
            const PlayPoint q[4] = {pts[i - 1], p, {p.x, base}, {pts[i - 1].x, base}};
            FillQuad(q);
          }
          break;
      }
    }
    // Ends the series' path before the next one changes the style.
    StrokePath();
  }
}

namespace {
// The head that SeriesData and GroupedData share, and the width of an
// entry's slot and whether bars leave gaps in it.
struct DataHead {
  int32_t series = 0, first = 0, last = -1;
  int style = 0, colour = 0, spacing = 0;
  int32_t base = 0;  // a negative baseline counts as 0
  EntryAxisMap map;
  int64_t slot = 0;
  bool gaps = true;
};
// Reads the operands in recorded order. It fills the map even for a reversed range, by treating it
// as the single entry first; the callers then return without drawing.
DataHead ReadDataHead(Operands& o, GraphPlayer& player) {
  DataHead h;
  h.series = o.Int();
  h.first = o.Int();
  h.last = o.Int();
  h.style = o.Int();
  h.colour = player.UseColor(o.Int()) ? 1 : 0;
  h.spacing = o.Int();
  h.base = std::max(o.Int(), 0);
  h.map = MakeEntryAxisMap(h.first, std::max(h.first, h.last));
  h.slot = h.map.span / std::max<int64_t>(h.map.count, 1);
  // Up to 20 entries have gaps whatever the record says; longer ranges have them unless spacing is
  // 0 or 2.
  h.gaps = h.map.count < 21 || (h.spacing != 0 && h.spacing != 2);
  return h;
}
}  // namespace

// Draws each series in turn from pairs of entry and value, ended by a negative entry. Positions
// come from the map in the plot's own frame, unlike those of the member EntryCentre, which belong
// to the frame around it.
void GraphPlayer::SeriesData(const GraphRecord& r) {
  Operands o(r);
  const DataHead head = ReadDataHead(o, *this);
  const int32_t series = head.series;
  const int style = head.style, colour = head.colour;
  const int32_t base = head.base;
  if (head.last < head.first) return;
  const EntryAxisMap& map = head.map;
  const int64_t count = map.count;
  // Style 8 puts a symbol on every k-th point so that long series aren't covered: 100 entries give
  // 100 / 42 + 1 = 3.
  const int32_t k = static_cast<int32_t>(count / 42 + 1);
  if (style == 8) SetSymbolSize(768);
  if (style == 11) SetSymbolSize(SymbolSizeForCount(count));
  const int64_t slot = head.slot;
  const bool gaps = head.gaps;
  // In a slot 1000 wide with gaps the bars take the 800 in the middle, from 100 to 900.
  const int64_t offset = gaps ? slot / 10 : 0, group = gaps ? slot * 4 / 5 : slot;
  // Style 5 overlaps its bars. With a group of 800 and 3 series g is 200, and bars 400 wide start
  // at 0, 200 and 400, each covering half of the one before and together filling the group. Other
  // styles share the group out side by side.
  const int64_t g = style == 5 ? group / (series + 1) : group / std::max(series, 1);
  for (int32_t s = 0; s < series && o.more(); ++s) {
    const int number = o.Int();
    if (style == 11 || style == 8) SetSymbolStyle(number, colour, style == 11);
    else if (style == 2 || style == 3 || style == 5) SetFillStyle(number, colour);
    else SetLineStyle(number, colour, style == 12 ? 1 : 0);
    int64_t prev_entry = -1;
    PlayPoint prev;
    int64_t index = 0;
    while (o.more()) {
      const int64_t entry = o.Int();
      if (entry < 0) break;
      const int32_t y = o.Int();
      const int32_t start = EntrySlotStart(map, entry);
      const int32_t centre = ::EntryCentre(map, entry);
      const PlayPoint p{centre, y};
      // True when entries were left out since the last value; lines, steps and areas must not run
      // on as if the two were neighbours.
      const bool gap = prev_entry >= 0 && entry != prev_entry + 1;
      switch (style) {
        case 3:
        case 5:
        case 12: {
          int64_t x0 = start + offset, width = group;
          if (series > 1) {
            width = style == 5 ? 2 * g : g;
            x0 += s * g;
          }
          if (style == 12) {
            const int32_t x = Clamp16(x0 + width / 2);
            Line(x, base, x, y);
            StrokePath();
          } else {
            int64_t x1 = x0 + width;
            // Division leaves remainders, so without gaps the last bar is stretched to the next
            // slot to leave no sliver between entries.
            if (!gaps && s == series - 1) x1 = EntrySlotStart(map, entry + 1);
            DrawRectangle({Clamp16(x0), base}, {Clamp16(x1), y}, true);
          }
          break;
        }
        case 7: {
          const int32_t end = EntrySlotStart(map, entry + 1);
          // A new stretch starts its own path; otherwise the line to start draws the rise between
          // two slots.
          if (prev_entry < 0 || gap) {
            StrokePath();
            MoveTo({start, y});
          } else {
            LineTo({start, y});
          }
          LineTo({end, y});
          break;
        }
        case 2:
          if (prev_entry >= 0 && !gap) {
            const PlayPoint q[4] = {prev, p, {p.x, base}, {prev.x, base}};
            FillQuad(q);
          }
          break;
        case 11: DrawSymbol(p); break;
        default:  // 1, 8, 9 and the rest: a line through the centres
          if (prev_entry < 0) {
            MoveTo(p);
          } else if (gap && (style == 1 || style == 8)) {
            // The solid path is stroked before the style changes, the missing stretch is bridged
            // in line kind 2, and the move afterwards starts a new solid path at p.
            StrokePath();
            SetLineStyle(number, colour, 2);
            Line(prev.x, prev.y, p.x, p.y);
            StrokePath();
            SetLineStyle(number, colour, 0);
            MoveTo(p);
          } else if (gap) {
            StrokePath();
            MoveTo(p);
          } else {
            LineTo(p);
          }
          if (style == 8 && index % k == 0) {
            // The symbol is drawn outside any open path, so the line is stroked first and taken up
            // again at the same point.
            StrokePath();
            DrawSymbol(p);
            MoveTo(p);
          }
          break;
      }
      prev_entry = entry;
      prev = p;
      ++index;
    }
    StrokePath();
  }
}

// Draws entry by entry, not series by series: the style numbers come first, then for each entry
// from first on a list of series index and value, ended by a negative index.
void GraphPlayer::GroupedData(const GraphRecord& r) {
  Operands o(r);
  const DataHead head = ReadDataHead(o, *this);
  const int32_t first = head.first, last = head.last;
  const int style = head.style, colour = head.colour;
  const int32_t base = head.base;
  std::vector<int> numbers;
  for (int32_t s = 0; s < head.series && o.more(); ++s) numbers.push_back(o.Int());
  if (last < first) return;
  const EntryAxisMap& map = head.map;
  SetLineStyle(0, 0, 0);
  if (style == 6) {
    SetSymbolStyle(1, colour, true);
    SetSymbolSize(SymbolSizeForCount(std::max<int64_t>(map.count, 25)));
  }
  const int64_t slot = head.slot;
  const bool gaps = head.gaps;
  std::vector<PlayPoint> prev_centres;
  for (int64_t e = first; e <= last && o.more(); ++e) {
    std::vector<std::pair<int, int32_t>> values;
    while (o.more()) {
      const int32_t index = static_cast<int16_t>(o.Int());
      if (index < 0) break;
      values.emplace_back(index, o.Int());
    }
    const int32_t start = EntrySlotStart(map, e);
    const int32_t centre = ::EntryCentre(map, e);
    const auto number = [&](int index) {
      // A series index without a style number falls back to style 1.
      return index >= 0 && static_cast<size_t>(index) < numbers.size() ? numbers[static_cast<size_t>(index)] : 1;
    };
    if (style == 4) {
      // Stacked values are running totals, so each is the top of its box and the bottom of the
      // next: base 0 with 10000 and 25000 gives boxes 0 to 10000 and 10000 to 25000.
      int32_t below = base;
      const int64_t x0 = start + (gaps ? slot / 10 : 0), x1 = gaps ? x0 + slot * 4 / 5 : EntrySlotStart(map, e + 1);
      for (const auto& [index, y] : values) {
        SetFillStyle(number(index), colour);
        DrawRectangle({Clamp16(x0), below}, {Clamp16(x1), y}, true);
        below = y;
      }
    } else if (style == 6) {
      if (values.empty()) continue;
      const int32_t x0 = Clamp16(start + slot / 10), x1 = Clamp16(start + slot / 10 + slot * 4 / 5);
      int32_t lo = values[0].second, hi = values[0].second;
      for (const auto& v : values) {
        lo = std::min(lo, v.second);
        hi = std::max(hi, v.second);
      }
      // A line spans the lowest to the highest value. With exactly two values both get a crossbar;
      // otherwise the first value gets a symbol and the rest get crossbars.
      if (values.size() >= 2 && lo != hi) Line(centre, lo, centre, hi);
      for (size_t i = 1; i < values.size(); ++i) Line(x0, values[i].second, x1, values[i].second);
      if (values.size() == 2) Line(x0, values[0].second, x1, values[0].second);
      StrokePath();
      if (values.size() != 2) DrawSymbol({centre, values[0].second});
    } else if (style == 10) {
      std::vector<PlayPoint> centres;
      for (const auto& v : values) centres.push_back({centre, v.second});
      const int c = static_cast<int>(centres.size());
      // Bands join this entry to the one before, so both need the same number of values. An entry
      // without values breaks the bands, as prev_centres is replaced either way.
      if (!prev_centres.empty() && static_cast<int>(prev_centres.size()) == c) {
        for (int j = 0; j + 1 < c; ++j) {
          // Bands pair up around the middle: 5 values make 4 bands with shade numbers 1, 0, 0, 1,
          // and 4 values make 3 with 1, 0, 1.
          SetFillShade(numbers.empty() ? 1 : numbers[0], colour, std::abs((c - 2 * (j + 1)) / 2), c / 2);
          const PlayPoint q[4] = {prev_centres[j], centres[j], centres[j + 1], prev_centres[j + 1]};
          FillQuad(q);
        }
      }
      prev_centres = centres;
    }
  }
  StrokePath();
}

// ---- Key, placed text, label axes, grid labels, shading --------------------------------------

void GraphPlayer::Key(const GraphRecord& r) {
  Operands o(r);
  FontOperand(o.all(), o.position(), 0);
  const int32_t n = std::clamp(o.Int(), 0, 1000);
  const int position = o.Int();
  const int colour = UseColor(o.Int()) ? 1 : 0;
  const bool box = o.Int() != 0;
  double rh = o.Int() / 65536.0, qw = o.Int() / 65536.0;
  struct Entry {
    int style, kind;
    std::vector<std::string> lines;
  };
  std::vector<Entry> entries;
  int sample_kind = 4;
  bool any_line = false;
  for (int32_t i = 0; i < n && o.more(); ++i) {
    Entry e;
    e.style = o.Int();
    e.kind = o.Int();
    e.lines = Lines(o.Text());
    if (e.kind == 2) any_line = true;
    // All samples take one width: that of lines if there is any line, else that of the last entry
    // with a sample. Kind 4 has no sample, so a key of such entries alone leaves no room for one.
    if (e.kind != 4 && e.kind >= 1 && e.kind <= 3) sample_kind = e.kind;
    entries.push_back(e);
  }
  if (any_line) sample_kind = 2;
  if (position == 1 || entries.empty()) return;
  // Without given limits a key may take a third of the frame each way, or the full length of the
  // side it lies along.
  if (rh == 0 && qw == 0) {
    if (position == 6 || position == 7) rh = 1.0 / 3, qw = 1.0;
    else if (position == 8 || position == 9) rh = 1.0, qw = 1.0 / 3;
    else rh = qw = 1.0 / 3;
  }
  rh = std::min(rh, 1.0);
  // Metrics at 60 points, scaled to the font's size.
  const int size = std::max<int>(state_.font_size, 1);
  SetFontSize(60);
  int32_t line_h = 0, sample_w = 0, gap = 0, h = 0;
  MeasureText(sample_kind == 2 ? "MMMMM" : sample_kind == 3 ? "MMM" : "MM", &sample_w, &line_h);
  if (sample_kind > 3) sample_w = 0;
  MeasureText("MM", &gap, &h);
  if (sample_kind > 3) gap = 0;
  std::vector<int32_t> label_w(entries.size());
  for (size_t i = 0; i < entries.size(); ++i)
    for (const std::string& l : entries[i].lines) {
      int32_t w = 0;
      MeasureText(l, &w, &h);
      label_w[i] = std::max(label_w[i], w);
    }
  const int64_t N = static_cast<int64_t>(entries.size());
  double best_score = 0, best_factor = 1;
  int best_columns = 0;
  double best_w = 0, best_h = 0;
  for (int64_t columns = 1; columns <= std::min<int64_t>(9, N); ++columns) {
    // Rows per column, rounded up: 7 entries in 3 columns give 6 / 3 + 1 = 3, filled as 3, 3 and
    // 1. Drawing uses the same formula and must keep to it.
    const int64_t R = (N - 1) / columns + 1;
    double height = 0, width = gap;
    for (int64_t c = 0; c < columns; ++c) {
      // Each column has 3/4 of a line spare and each entry 1/4 after it, so two one-line entries
      // take 3.25 lines.
      double ch = 0.75 * line_h, cw = 0;
      for (int64_t i = c * R; i < std::min(N, (c + 1) * R); ++i) {
        ch += entries[static_cast<size_t>(i)].lines.size() * static_cast<double>(line_h) + 0.25 * line_h;
        cw = std::max<double>(cw, label_w[static_cast<size_t>(i)]);
      }
      height = std::max(height, ch);
      width += sample_w + gap + cw + gap;
    }
    height = height * size / 60.0;
    width = width * size / 60.0;
    // Sizes as shares of the room allowed; above 1 is too large. A limit of 0 in one direction
    // doesn't count.
    const double hs = rh > 0 ? height / (rh * 65535.0) : 0, ws = qw > 0 ? width / (qw * 65535.0) : 0;
    const double score = hs < 1 && ws < 1 ? std::min(hs, ws) : std::max(hs, ws);
    const double factor = std::max(hs, ws);
    // A layout that fits beats one that doesn't, and among equals the lower score wins. The first
    // column count is taken in any case, so best_columns is never 0 below.
    const bool better = best_columns == 0 || (score <= 1 && (best_score > 1 || score < best_score)) ||
                        (score > 1 && best_score > 1 && score < best_score);
    if (better) {
      best_columns = static_cast<int>(columns);
      best_score = score;
      best_factor = factor;
      best_w = width;
      best_h = height;
    }
  }
  double scale = size / 60.0;
  int font = size;
  if (best_factor > 1) {
    // A layout 1.5 times too large turns a 12-point font into 8 points; the measured sizes are
    // divided by the same factor.
    font = std::max(1, static_cast<int>(size / best_factor));
    scale /= best_factor;
    best_w /= best_factor;
    best_h /= best_factor;
  }
  SetFontSize(font);
  const int64_t w = static_cast<int64_t>(best_w), hgt = static_cast<int64_t>(best_h);
  int64_t x = (position == 2 || position == 4 || position == 8) ? 0
              : (position == 3 || position == 5 || position == 9) ? 65535 - w
                                                                  : (65535 - w) / 2;
  int64_t y = (position == 2 || position == 3 || position == 6) ? 65535 - hgt
              : (position == 4 || position == 5 || position == 7) ? 0
                                                                  : (65535 - hgt) / 2;
  DrawTextBox({Clamp16(x), Clamp16(y)}, {Clamp16(x + w), Clamp16(y + hgt)}, box);
  const double lh = line_h * scale, sw = sample_w * scale, gp = gap * scale;
  const int64_t R = (N - 1) / best_columns + 1;
  double cx = x + gp;
  for (int c = 0; c < best_columns; ++c) {
    double cy = y + hgt - lh;
    double widest = 0;
    for (int64_t i = c * R; i < std::min(N, (c + 1) * R); ++i) {
      const Entry& e = entries[static_cast<size_t>(i)];
      // Worked out before the label loop lowers cy, so the sample stands beside the first line of
      // a label with several.
      const int32_t mid = Clamp16(static_cast<int64_t>(cy + lh / 2));
      if (e.kind == 2) {
        SetLineStyle(e.style, colour, 0);
        Line(Clamp16(static_cast<int64_t>(cx)), mid, Clamp16(static_cast<int64_t>(cx + sw)), mid);
        StrokePath();
      } else if (e.kind == 1) {
        SetFillStyle(e.style, colour);
        DrawRectangle({Clamp16(static_cast<int64_t>(cx)), Clamp16(static_cast<int64_t>(cy))},
                      {Clamp16(static_cast<int64_t>(cx + sw)), Clamp16(static_cast<int64_t>(cy + lh))}, true);
      } else if (e.kind == 3) {
        SetSymbolStyle(e.style, colour, false);
        SetSymbolSize(static_cast<int32_t>(std::min(sw / 3, 768.0)));
        DrawSymbol({Clamp16(static_cast<int64_t>(cx + sw / 2)), mid});
      }
      for (const std::string& l : e.lines) {
        DrawText(l, 3, 1, {Clamp16(static_cast<int64_t>(cx + sw + gp)), Clamp16(static_cast<int64_t>(cy + lh / 2))});
        cy -= lh;
      }
      cy -= lh / 4;
      widest = std::max<double>(widest, label_w[static_cast<size_t>(i)] * scale);
    }
    cx += sw + gp + widest + gp;
  }
  // Outside keys take their room from the frame.
  if (position == 6 || position == 7) {
    // The frame keeps what the key leaves, less 1024 as a gap. A key 4512 high at the top gives a
    // scale of 60000 of 65536; at the bottom the frame is also raised by 5536. Nothing is pushed,
    // so this holds until an enclosing transform is popped.
    GraphTransform t{0x10000, 0, 0, 0, static_cast<int32_t>((64512 - hgt) * 65536 / 65536), 0};
    if (position == 7) t.f = static_cast<int32_t>(hgt + 1024);
    ConcatTransform(t);
    UpdateLineScale();
  } else if (position == 8 || position == 9) {
    GraphTransform t{static_cast<int32_t>(64512 - w), 0, 0, 0, 0x10000, 0};
    if (position == 8) t.c = static_cast<int32_t>(w + 1024);
    ConcatTransform(t);
    UpdateLineScale();
  }
}

// Places a block of lines by the decimal digits of code: units for the horizontal side, tens for
// the vertical, then box, narrow the width and narrow the height. Code 10132 ends the text at p.x,
// stands it on p.y, boxes it and takes its height from the frame.
void GraphPlayer::PlacedText(const GraphRecord& r) {
  Operands o(r);
  FontOperand(o.all(), o.position(), 0);
  const int code = o.Int();
  const PlayPoint p = o.Point();
  const std::string text = o.Text();
  int32_t w = 0, lh = 0, H = 0;
  MeasureLines(text, &w, &lh, &H);
  const int units = code % 10, tens = (code / 10) % 10;
  const int64_t xs = units == 1 ? p.x - w / 2 : units == 3 ? p.x : p.x - int64_t{w};
  // top is the upper edge of the block: at p.y it hangs down, H higher it stands on the point, and
  // half of H higher it is centred.
  const int64_t top = tens == 2 ? p.y : tens == 3 ? p.y + int64_t{H} : p.y + int64_t{H} / 2;
  if ((code / 100) % 10)
    DrawTextBox({Clamp16(xs - lh / 2), Clamp16(top - H - lh / 2)}, {Clamp16(xs + w + lh / 2), Clamp16(top + lh / 2)},
                true);
  int64_t y = top;
  for (const std::string& line : Lines(text)) {
    DrawText(line, 3, 2, {Clamp16(xs), Clamp16(y)});
    y -= lh;
  }
  const bool narrow_x = (code / 1000) % 10 != 0, narrow_y = (code / 10000) % 10 != 0;
  if (!narrow_x && !narrow_y) return;
  // The narrowed frame goes on the stack, so it counts against the same limit as a PushTransform.
  if (++pushes_ > kMaxPushes) {
    Abort();
    return;
  }
  GraphTransform t = kIdentityTransform;
  if (narrow_x) {
    // What the text and a gap of 1024 leave: a text 9000 wide leaves 55512. For a text in the left
    // half, c moves the frame 10024 to the right, clear of it.
    const int64_t room = std::clamp<int64_t>(65536 - (int64_t{w} + 1024), 0, 65536);
    t.a = static_cast<int32_t>(room);
    if (p.x < 32768) t.c = static_cast<int32_t>(65536 - room);
  }
  if (narrow_y) {
    const int64_t room = std::clamp<int64_t>(65536 - (int64_t{H} + 1024), 0, 65536);
    t.e = static_cast<int32_t>(room);
    if (p.y < 32768) t.f = static_cast<int32_t>(65536 - room);
  }
  // The narrowed frame is what the next PopTransform returns to: the graphs
  // that follow on a page take what is left.
  ConcatTransform(t);
  state_.stack.push_back(state_.current);
  UpdateLineScale();
}

// Draws text labels at the centres of equal cells, in as many rows as it takes to keep neighbours
// apart. The widths are all measured first, because the number of rows decides how far the plot's
// edge moves.
void GraphPlayer::LabelAxis(const GraphRecord& r) {
  Operands o(r);
  FontOperand(o.all(), o.position(), 0);
  const int kind = o.Int();
  const int side = o.Int();
  const int tick_style = o.Int();
  o.Int();  // cell flag
  const int64_t cells = std::max(o.Int(), 1);
  const int32_t n = std::max(o.Int(), 0);
  std::vector<std::string> labels;
  for (int32_t i = 0; i < n && o.more(); ++i) labels.push_back(o.Text());
  int32_t zw = 0, zh = 0;
  MeasureText("0", &zw, &zh);
  tick_ = zh / 2;
  const int64_t L = int64_t{right_} - left_;
  const int64_t inset = kind == 2 ? L / 20 : 0;
  const int64_t usable = L - 2 * inset;
  const int64_t count = static_cast<int64_t>(labels.size());
  // Label i at the centre of its cell.
  const auto at = [&](int64_t i) {
    // More labels than cells narrow the cells, so the last label still lands on the axis. Four
    // cells on a width of 65535 put label 0 at 65535 / 8 = 8191.
    const int64_t span = std::max<int64_t>(cells, count);
    return Clamp16(left_ + inset + (2 * i + 1) * usable / (2 * span));
  };
  std::vector<int32_t> widths(labels.size());
  int32_t tallest = 0;
  int rows = 1;
  for (int64_t i = 0; i < count; ++i) {
    int32_t w = 0, h = 0;
    MeasureText(labels[static_cast<size_t>(i)], &w, &h);
    widths[static_cast<size_t>(i)] = w;
    tallest = std::max(tallest, h);
    // Compares a label with up to four before it. Touching the one just before needs 2 rows,
    // touching the one before that needs 3, and so on up to 5, because labels take their rows in
    // turn.
    for (int64_t k = 0; k <= 3 && k < i; ++k) {
      const int64_t j = i - 1 - k;
      if (at(i) - widths[static_cast<size_t>(i)] / 2 < at(j) + widths[static_cast<size_t>(j)] / 2)
        rows = std::max(rows, static_cast<int>(k) + 2);
    }
  }
  const bool below = side != 2;
  const int64_t band = int64_t{rows} * tallest + (tick_style == 1 ? tick_ : 0);
  if (below) bottom_ = Clamp16(band);
  else top_ = Clamp16(65535 - band);
  top_ = below ? 65535 : top_;
  SetLineStyle(0, 0, 0);
  for (int64_t i = 0; i < count; ++i) {
    const int32_t x = at(i);
    const int row = static_cast<int>(i % rows);
    // Row 0 lies next to the ticks and later rows lie farther from the plot.
    if (below) DrawText(labels[static_cast<size_t>(i)], 1, 2, {x, Clamp16(int64_t{bottom_} - (tick_style == 1 ? tick_ : 0) - int64_t{row} * tallest)});
    else DrawText(labels[static_cast<size_t>(i)], 1, 3, {x, Clamp16(int64_t{top_} + (tick_style == 1 ? tick_ : 0) + int64_t{row} * tallest)});
    if (tick_style == 1) {
      if (below) Line(x, bottom_, x, Clamp16(int64_t{bottom_} - tick_));
      else Line(x, top_, x, Clamp16(int64_t{top_} + tick_));
    } else if (tick_style == 3) {
      SetLineStyle(-1, 0, 0);
      Line(x, bottom_, x, top_);
      StrokePath();
      SetLineStyle(0, 0, 0);
    }
  }
  StrokePath();
}

// Labels the rows and columns of a grid at the chosen sides, then enters the box that is left, so
// records after it draw inside the grid without an EnterPlotArea of their own.
void GraphPlayer::GridLabels(const GraphRecord& r) {
  Operands o(r);
  FontOperand(o.all(), o.position(), 0);
  const int32_t nrow_labels = std::max(o.Int(), 0);
  const int64_t rows = std::max(o.Int(), 1);
  const int row_side = o.Int();
  const int32_t ncol_labels = std::max(o.Int(), 0);
  const int64_t columns = std::max(o.Int(), 1);
  const int col_side = o.Int();
  std::vector<std::string> row_labels, col_labels;
  for (int32_t i = 0; i < nrow_labels && o.more(); ++i) row_labels.push_back(o.Text());
  for (int32_t i = 0; i < ncol_labels && o.more(); ++i) col_labels.push_back(o.Text());
  int32_t W = 0, H = 0, w = 0, h = 0;
  for (const std::string& t : row_labels) {
    MeasureText(t, &w, &h);
    W = std::max(W, w);
  }
  for (const std::string& t : col_labels) {
    MeasureText(t, &w, &h);
    H = std::max(H, h);
  }
  const int32_t left = (row_side == 1 || row_side == 3) ? W : 0;
  const int32_t right = (row_side == 2 || row_side == 3) ? 65535 - W : 65535;
  const int32_t bottom = (col_side == 1 || col_side == 3) ? H : 0;
  const int32_t top = (col_side == 2 || col_side == 3) ? 65535 - H : 65535;
  for (size_t i = 0; i < row_labels.size(); ++i) {
    // Rows count from the top while y grows upward, hence the subtraction: two rows over the full
    // height are centred at 49152 and 16384.
    const int32_t y = Clamp16(top - (2 * static_cast<int64_t>(i) + 1) * (int64_t{top} - bottom) / (2 * rows));
    if (row_side == 1 || row_side == 3) DrawText(row_labels[i], 2, 1, {left, y});
    if (row_side == 2 || row_side == 3) DrawText(row_labels[i], 3, 1, {right, y});
  }
  for (size_t i = 0; i < col_labels.size(); ++i) {
    const int32_t x = Clamp16(left + (2 * static_cast<int64_t>(i) + 1) * (int64_t{right} - left) / (2 * columns));
    if (col_side == 1 || col_side == 3) DrawText(col_labels[i], 1, 2, {x, bottom});
    if (col_side == 2 || col_side == 3) DrawText(col_labels[i], 1, 3, {x, top});
  }
  left_ = left;
  right_ = right;
  bottom_ = bottom;
  top_ = top;
  EnterPlot();
}

// Reads two lists, each ended by a negative number: runs as start and end entries, then single
// entries. Both count from 0 at the axis's first entry. It must come after DateAxis and before
// EnterPlotArea, whose new frame these positions don't fit.
void GraphPlayer::Shading(const GraphRecord& r) {
  Operands o(r);
  std::vector<std::pair<int64_t, int64_t>> runs;
  while (o.more()) {
    const int64_t a = o.Int();
    if (a < 0) break;
    runs.emplace_back(a, o.Int());
  }
  std::vector<int64_t> singles;
  while (o.more()) {
    const int64_t e = o.Int();
    if (e < 0) break;
    singles.push_back(e);
  }
  // Without a date axis there are no entry positions: nothing is drawn.
  if (!have_entries_) return;
  if (!runs.empty()) {
    SetFillStyle(0, 0);
    // The end of a run is exclusive and cut to the axis, so a run that goes past the last entry
    // stops at the end of its slot.
    for (const auto& [a, b] : runs)
      if (a >= 0 && a < entries_ && b > a) DrawRectangle({EntryStart(a), bottom_}, {EntryStart(std::min(b, entries_)), top_}, false);
  }
  if (!singles.empty()) {
    SetLineStyle(0, 0, 0);
    for (const int64_t e : singles) {
      if (e < 0 || e >= entries_) continue;
      const int32_t x = EntryCentre(e);
      Line(x, top_, x, bottom_);
    }
    StrokePath();
  }
}
