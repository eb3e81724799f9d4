// The graph recorder: one recording at a time, written into memory, with one
// emitter per record of the graph file; the graph parameter block; and the
// drawing state that the recorder shares with the players so that text is
// measured as they will draw it.
//
// A recording is the header (0, 0), RecordStart, the records of the graph,
// GraphEnd and RecordEnd. Finishing it appends it to the file of the unit
// PLOT when that unit has one. Emitters write nothing while no recording is
// open.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/format/graphfile.h"
#include "graphics/format/transform.h"

// ---- The graph parameter block ---------------------------------------------
enum GraphParameterIndex {
  kGpHeaderFont = 0,
  kGpSubheaderFont = 1,
  kGpHorizontalLabelFont = 2,
  kGpVerticalLabelFont = 3,
  kGpAxisFont = 4,
  kGpMonFont = 5,
  kGpKeyFont = 6,
  kGpMatrixFont = 7,
  kGpFooterFont = 8,
  kGpReservedA = 9,  // 9 and 10 are exchanged whenever the orientation changes
  kGpReservedB = 10,
  kGpOrientation = 11,  // 0 landscape, 1 portrait
  kGpColour = 12,       // 1 colour styles, 0 black and white
  kGraphParameterCount = 13,
};
// The program's block (fonts are packed font codes).
int32_t* GraphParameters();
uint16_t GraphParameterFont(GraphParameterIndex index);
void ResetGraphParameters();
void SaveGraphParameters(int32_t out[kGraphParameterCount]);

// ---- Drawing state ---------------------------------------------------------
struct DrawingState {
  GraphTransform current;
  std::vector<GraphTransform> stack;
  GraphTransform base_page = kVerticalFlip;  // the aspect transform, then the flip
  GraphTransform page = kVerticalFlip;
  GraphTransform composite = kVerticalFlip;  // current, then page
  int32_t device_width = 6400;
  int32_t device_height = 4800;
  int32_t reference_width = 720;  // points
  int32_t reference_height = 576;
  int orientation = 0;     // 0 landscape
  int text_direction = 0;  // 0, 12 or 13
  int escapement = 0;      // tenths of a degree
  int font_size = 12;
  bool bold = false;
  bool italic = false;
  std::string face = "Helvetica";
};
DrawingState& SharedDrawingState();
// Identity transform, empty stack, landscape, direction 0, the flip on.
void ResetDrawingState(DrawingState& state);
void RecomputeComposite(DrawingState& state);
void ApplyOrientation(DrawingState& state, int orientation);
void ApplyTextDirection(DrawingState& state, int code);

// ---- Text measurement ------------------------------------------------------
// Gives the extent of one line of text in the current font of the state, in
// the logical units of the 6400 x 4800 measuring space: x along the text, y
// its height. The players install theirs; the default uses the built-in
// face metrics (height = the em).
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual void Extent(std::string_view text, const DrawingState& state, int64_t* x, int64_t* y) const = 0;
};
// Null restores the default.
void SetTextMeasurer(const TextMeasurer* measurer);
// Width and height of the text in picture units of the current frame.
void MeasureText(std::string_view text, int32_t* width, int32_t* height);
// An extent (x along the text, y across; already exchanged for text turned a
// quarter) of a device whose drawing is device_width x device_height units
// in picture units of the state's current frame.
void ExtentToFrameUnits(int64_t x, int64_t y, const DrawingState& state, int32_t device_width, int32_t device_height,
                        int32_t* width, int32_t* height);

// ---- Recording -------------------------------------------------------------
// Replaces any open recording: resets the drawing state and writes the
// header and RecordStart.
void StartRecording(int32_t width, int32_t height);
// GraphEnd, RecordEnd, then the append to PLOT (error 1808 when it fails).
// The recording stays readable through RecordingBytes until the next start.
void FinishRecording();
// Forgets an open recording (after an error).
void DiscardRecording();
bool RecordingOpen();
const std::vector<uint8_t>& RecordingBytes();
// Room for that many more bytes, so that a long data record grows the
// recording once.
void ReserveRecording(size_t bytes);

// Operand writers.
void VgrWriteByte(int value);
void VgrWriteOpcode(int opcode);
void VgrWriteInt16(int32_t value);
void VgrWriteInt32(int32_t value);
// Less leading and trailing blanks, cut to the limit, with its NUL.
void VgrWriteText(std::string_view text, size_t limit = kGraphTextMax);
// The packed code, then the name of its face.
void VgrWriteFont(uint16_t code);
void VgrWriteBytes(const void* bytes, size_t length);
void VgrWriteHeader(int32_t width, int32_t height);

// Simple emitters: the record's operands in file order.
void VgrWriteRecordStart();
void VgrWriteRecordEnd();
void VgrWritePushTransform();
void VgrWritePopTransform();
void VgrWriteFrameTransform(const GraphTransform* transform);  // null: the identity
void VgrWriteOrientation(int orientation);
void VgrWriteMoveTo(int32_t x, int32_t y);
void VgrWriteLineTo(int32_t x, int32_t y);
void VgrWritePoint(int32_t x, int32_t y);
void VgrWriteGridMark();
void VgrWriteShadeMark();
void VgrWriteRectangle(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
void VgrWriteQuad(const int32_t xy[8]);
void VgrWriteFontSize(int points);
void VgrWriteFontStyle(bool bold, bool italic);
void VgrWriteTextDirection(int code);
// Trims the text only when the horizontal alignment is 1 (centred).
void VgrWriteTextRecord(int horizontal, int vertical, int32_t x, int32_t y, std::string_view text);
void VgrWriteSymbol(int32_t x, int32_t y);
void VgrWriteSymbolSize(int32_t size);
void VgrWriteLineWeight(int32_t weight);
void VgrWriteGraphEnd();
void VgrWriteFrame(int style);
void VgrWriteEnterPlotArea();
void VgrWriteEnterFreeArea();
void VgrWriteStrokePath();

// The plot inside margins of 2.5 % left and right and 5 % top and bottom.
void VgrWriteDefaultFrame();
