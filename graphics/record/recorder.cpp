/*
 * Builds the graph file in memory and keeps the drawing state in step with it. StartRecording
 * resets the state, opens the buffer and writes the opening records; the emitters then append
 * opcodes and operands, and FinishRecording closes the buffer and passes it to PLOT. Emitters that
 * change font, direction or orientation also update the shared state, even with no recording open,
 * so MeasureText follows the latest settings. The bytes outlive the closing and stay readable
 * until the next start or a discard.
 */
#include "graphics/record/recorder.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "core/io/iounits.h"
#include "graphics/style/fonts.h"
#include "graphics/style/textwidths.h"

namespace {
// Font codes unpack as in fonts.h: 0x0118 is 24 points bold, 0x0212 is 18 points italic and 0x000E
// is 14 points plain, all with face 0. The last entry switches colour styles on.
constexpr int32_t kDefaultParameters[kGraphParameterCount] = {0x0118, 0x0212, 0x0114, 0x0114, 0x0012, 0x000E, 0x000E,
                                                              0x0112, 0x0012, 0,      0,      0,      1};
// Repeats the defaults so that the block is usable before any reset.
int32_t g_parameters[kGraphParameterCount] = {0x0118, 0x0212, 0x0114, 0x0114, 0x0012, 0x000E, 0x000E,
                                              0x0112, 0x0012, 0,      0,      0,      1};

DrawingState g_state;

struct Recording {
  std::vector<uint8_t> bytes;
  bool open = false;
} g_recording;

// Measures with the built-in face metrics: the em is the point size, and a
// point is 6400 / 720 units across and 4800 / 576 up.
class MetricsMeasurer : public TextMeasurer {
 public:
  // At the default device size, 12 points give a height of 12 * 4800 / 576 = 100 units and a width
  // of about 106.7 units per em. Adding 0.5 rounds to the nearest unit.
  void Extent(std::string_view text, const DrawingState& s, int64_t* x, int64_t* y) const override {
    const double ems = TextWidthInEms(text, s.face, s.bold, s.italic);
    *x = static_cast<int64_t>(ems * s.font_size * s.device_width / s.reference_width + 0.5);
    *y = static_cast<int64_t>(static_cast<double>(s.font_size) * s.device_height / s.reference_height + 0.5);
  }
};
const MetricsMeasurer g_metrics_measurer;
// Stays non-null: SetTextMeasurer puts the metrics measurer back when given null.
const TextMeasurer* g_measurer = &g_metrics_measurer;

GraphByteWriter Writer() { return GraphByteWriter(&g_recording.bytes); }

// Opcode and operands of a simple record, only while a recording is open.
template <class... A>
void Record(int opcode, A... operands) {
  if (!g_recording.open) return;
  GraphByteWriter w = Writer();
  // The fold over the comma operator runs left to right, so operands land in the file in argument
  // order, each through Int16.
  w.Byte(opcode);
  (w.Int16(operands), ...);
}
}  // namespace

// ---- Graph parameters ---------------------------------------------------------

int32_t* GraphParameters() { return g_parameters; }
uint16_t GraphParameterFont(GraphParameterIndex index) { return static_cast<uint16_t>(g_parameters[index]); }
void ResetGraphParameters() {
  for (int i = 0; i < kGraphParameterCount; ++i) g_parameters[i] = kDefaultParameters[i];
}
void SaveGraphParameters(int32_t out[kGraphParameterCount]) {
  for (int i = 0; i < kGraphParameterCount; ++i) out[i] = g_parameters[i];
}

// ---- Drawing state ------------------------------------------------------------

DrawingState& SharedDrawingState() { return g_state; }

// The composite is a cached product; whoever changes current or page must call this before text is
// measured.
void RecomputeComposite(DrawingState& s) { s.composite = ComposeTransforms(s.current, s.page); }

// Font size, style, face and the device dimensions are not touched, so they carry over from one
// recording to the next.
void ResetDrawingState(DrawingState& s) {
  s.current = kIdentityTransform;
  s.stack.clear();
  s.base_page = kVerticalFlip;
  s.page = s.base_page;
  s.orientation = 0;
  s.text_direction = 0;
  s.escapement = 0;
  RecomputeComposite(s);
}

void ApplyTextDirection(DrawingState& s, int code) {
  s.text_direction = code;
  const bool portrait = s.orientation != 0;
  // Portrait adds a quarter turn to each direction: 0 becomes 900, code 12 goes from 900 to 1800,
  // and code 13 from 2700 to 3600, which is 0.
  s.escapement = code == 12 ? (portrait ? 1800 : 900) : code == 13 ? (portrait ? 0 : 2700) : (portrait ? 900 : 0);
}

void ApplyOrientation(DrawingState& s, int orientation) {
  s.orientation = orientation;
  // Built from base_page and not from the previous page, so setting portrait twice does not turn
  // the page twice.
  s.page = orientation != 0 ? ComposeTransforms(kQuarterTurn, s.base_page) : s.base_page;
  RecomputeComposite(s);
  // The escapement depends on the orientation, so the unchanged direction has to be applied again.
  ApplyTextDirection(s, s.text_direction);
}

// ---- Text measurement ---------------------------------------------------------

void SetTextMeasurer(const TextMeasurer* measurer) { g_measurer = measurer ? measurer : &g_metrics_measurer; }

void MeasureText(std::string_view text, int32_t* width, int32_t* height) {
  int64_t x = 0, y = 0;
  g_measurer->Extent(text, g_state, &x, &y);
  // The measurer reports x along the text; for text turned a quarter, that length lies along the
  // device's vertical axis.
  if (g_state.escapement == 900 || g_state.escapement == 2700) std::swap(x, y);
  ExtentToFrameUnits(x, y, g_state, g_state.device_width, g_state.device_height, width, height);
}

void ExtentToFrameUnits(int64_t x, int64_t y, const DrawingState& s, int32_t device_width, int32_t device_height,
                        int32_t* width, int32_t* height) {
  // With no turn b is 0 and with a quarter turn a is 0, so the difference of the two gives the
  // scale either way; the same holds for d and e.
  const GraphTransform& t = s.composite;
  // The frame's size in device units, at least 1.
  const int64_t fw = std::max<int64_t>(1, (std::llabs(int64_t{t.b} - t.a) * device_width + 0x8000) >> 16);
  // The lower bound of 1 keeps the divisions below defined for a collapsed frame.
  const int64_t fh = std::max<int64_t>(1, (std::llabs(int64_t{t.e} - t.d) * device_height + 0x8000) >> 16);
  int64_t w, h;
  // A frame with a = 32768 on 6400 units is 3200 wide, so an x of 320 becomes 320 * 65536 / 3200 =
  // 6553, cut down from 6553.6. In portrait the axes trade places, which also undoes the swap
  // MeasureText makes for upright text.
  if (s.orientation == 0) {
    w = x * 65536 / fw;
    h = y * 65536 / fh;
  } else {
    w = y * 65536 / fh;
    h = x * 65536 / fw;
  }
  *width = static_cast<int32_t>(std::clamp<int64_t>(w, 0, INT32_MAX));
  *height = static_cast<int32_t>(std::clamp<int64_t>(h, 0, INT32_MAX));
}

// ---- Recording ------------------------------------------------------------------

void StartRecording(int32_t width, int32_t height) {
  ResetDrawingState(g_state);
  g_recording.bytes.clear();
  // Must come before the header, because the writers do nothing while the recording is closed.
  g_recording.open = true;
  VgrWriteHeader(width, height);
  VgrWriteRecordStart();
}

void FinishRecording() {
  if (!g_recording.open) return;
  VgrWriteGraphEnd();
  VgrWriteRecordEnd();
  // Closed after the last records but before the append, so a failing append leaves no open
  // recording behind.
  g_recording.open = false;
  AppendPlotRecording(g_recording.bytes.data(), g_recording.bytes.size());
}

void DiscardRecording() {
  g_recording.open = false;
  g_recording.bytes.clear();
  // clear alone keeps the capacity; this asks for the memory back after what may have been a large
  // graph.
  g_recording.bytes.shrink_to_fit();
}

bool RecordingOpen() { return g_recording.open; }
void ReserveRecording(size_t bytes) {
  if (g_recording.open) g_recording.bytes.reserve(g_recording.bytes.size() + bytes);
}
const std::vector<uint8_t>& RecordingBytes() { return g_recording.bytes; }

void VgrWriteByte(int value) {
  if (g_recording.open) Writer().Byte(value);
}
void VgrWriteOpcode(int opcode) { VgrWriteByte(opcode); }
void VgrWriteInt16(int32_t value) {
  if (g_recording.open) Writer().Int16(value);
}
void VgrWriteInt32(int32_t value) {
  if (g_recording.open) Writer().Int32(value);
}
void VgrWriteText(std::string_view text, size_t limit) {
  if (g_recording.open) Writer().Text(text, true, limit);
}
// The top four bits select the name: code 0x1012 is written as it is, followed by the name of face
// 1.
void VgrWriteFont(uint16_t code) {
  VgrWriteInt16(code);
  VgrWriteText(FontTableGetName(code >> 12));
}
void VgrWriteBytes(const void* bytes, size_t length) {
  if (!g_recording.open) return;
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  g_recording.bytes.insert(g_recording.bytes.end(), p, p + length);
}
void VgrWriteHeader(int32_t width, int32_t height) {
  if (g_recording.open) Writer().Header(width, height);
}

void VgrWriteRecordStart() { Record(gop::RecordStart); }
void VgrWriteRecordEnd() { Record(gop::RecordEnd); }
void VgrWritePushTransform() { Record(gop::PushTransform); }
void VgrWritePopTransform() { Record(gop::PopTransform); }
void VgrWriteFrameTransform(const GraphTransform* transform) {
  const GraphTransform& t = transform ? *transform : kIdentityTransform;
  // Written by hand because Record emits 16-bit operands, and a scale of 65536 needs 32 bits.
  VgrWriteOpcode(gop::ConcatTransform);
  for (const int32_t v : {t.a, t.b, t.c, t.d, t.e, t.f}) VgrWriteInt32(v);
}
void VgrWriteOrientation(int orientation) {
  // Changes the state before the record is attempted, so measurement turns with the page even when
  // nothing is being recorded.
  ApplyOrientation(g_state, orientation);
  Record(gop::Orientation, orientation);
}
void VgrWriteMoveTo(int32_t x, int32_t y) { Record(gop::MoveTo, x, y); }
void VgrWriteLineTo(int32_t x, int32_t y) { Record(gop::LineTo, x, y); }
void VgrWritePoint(int32_t x, int32_t y) { Record(gop::Point, x, y); }
void VgrWriteGridMark() { Record(gop::GridMark, 0); }
void VgrWriteShadeMark() { Record(gop::ShadeMark, 0); }
void VgrWriteRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1) { Record(gop::Rectangle, x0, y0, x1, y1); }
void VgrWriteQuad(const int32_t xy[8]) {
  Record(gop::Quad, xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], xy[6], xy[7]);
}
void VgrWriteFontSize(int points) {
  g_state.font_size = points;
  Record(gop::FontSize, points);
}
void VgrWriteFontStyle(bool bold, bool italic) {
  g_state.bold = bold;
  g_state.italic = italic;
  Record(gop::FontStyle, bold ? 1 : 0, italic ? 1 : 0);
}
void VgrWriteTextDirection(int code) {
  ApplyTextDirection(g_state, code);
  Record(gop::TextDirection, code);
}
void VgrWriteTextRecord(int horizontal, int vertical, int32_t x, int32_t y, std::string_view text) {
  Record(gop::Text, horizontal, vertical, x, y);
  // Blanks at the ends would shift centred text; for other alignments they are kept as part of the
  // text.
  if (g_recording.open) Writer().Text(text, horizontal == 1);
}
void VgrWriteSymbol(int32_t x, int32_t y) { Record(gop::Symbol, x, y); }
void VgrWriteSymbolSize(int32_t size) { Record(gop::SymbolSize, size); }
void VgrWriteLineWeight(int32_t weight) { Record(gop::LineWeight, weight); }
void VgrWriteGraphEnd() { Record(gop::GraphEnd); }
void VgrWriteFrame(int style) { Record(gop::FrameBox, style); }
void VgrWriteEnterPlotArea() { Record(gop::EnterPlotArea); }
void VgrWriteEnterFreeArea() { Record(gop::EnterFreeArea); }
void VgrWriteStrokePath() { Record(gop::StrokePath); }

void VgrWriteDefaultFrame() {
  // In 65536ths: 1638 is 2.5 % and 3276 is 5 %. The sizes are 38 * 1638 = 62244 and 18 * 3276 =
  // 58968, leaving an equal margin on the opposite side.
  const GraphTransform frame{62244, 0, 1638, 0, 58968, 3276};
  VgrWriteFrameTransform(&frame);
}
