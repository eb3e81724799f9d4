// The graph file: a 12-byte header (magic, width, height) and a stream of
// drawing records, one opcode byte each followed by the operands that the
// opcode fixes; several graphs lie end to end, each with its own header.
// All operands are little-endian.
//
// GraphByteWriter appends operands to a byte buffer; GraphFileReader walks a
// buffer record by record and never reads past its end: a record cut short is
// reported, not guessed at.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint32_t kGraphMagic = 0x12125656;
inline constexpr int kGraphHeaderBytes = 12;
// Text operands are cut to this many bytes when written (a reader keeps 256).
inline constexpr size_t kGraphTextMax = 255;

// The record opcodes. Unlisted values (11, 12, 18, 22, 23 reserved; 46, 47,
// 49-85 and above 86 unassigned) carry no operands for a reader.
namespace gop {
enum : uint8_t {
  RecordStart = 0,
  RecordEnd = 1,
  PushTransform = 2,
  PopTransform = 3,
  ConcatTransform = 4,
  Orientation = 5,
  MoveTo = 6,
  LineTo = 7,
  Point = 8,
  GridMark = 9,
  ShadeMark = 10,
  Rectangle = 13,
  Quad = 14,
  FontSize = 15,
  FontStyle = 16,
  TextDirection = 17,
  Text = 19,
  Symbol = 20,
  SymbolSize = 21,
  LineWeight = 24,
  GraphEnd = 25,
  AxisLabelSpace = 26,
  VerticalAxis = 27,
  HorizontalAxis = 28,
  DateAxis = 29,
  EnterPlotArea = 30,
  EnterFreeArea = 31,
  Header = 32,
  Subheader = 33,
  HorizontalLabel = 34,
  VerticalLabels = 35,
  ScatterData = 36,
  SeriesData = 37,
  GroupedData = 38,
  FrameBox = 39,
  Key = 40,
  PlacedText = 41,
  LabelAxis = 42,
  GridLabels = 43,
  Shading = 44,
  Footer = 45,
  StrokePath = 48,
  NextHeader = 86,  // the first magic byte of the next graph's header
};
}  // namespace gop

// Side codes of a vertical axis placed on part of the plot height: these two
// carry the part's offset and length.
inline constexpr int kAxisSidePartLeft = -54;
inline constexpr int kAxisSidePartRight = -55;

// The record's name, "?" for a reserved or unassigned opcode.
const char* GraphRecordName(int opcode);

// Appends operands. Texts stop at a NUL, lose leading and trailing blanks when
// trimmed and are cut to their limit; each is stored with its NUL.
class GraphByteWriter {
 public:
  explicit GraphByteWriter(std::vector<uint8_t>* out) : out_(out) {}
  void Byte(int value) { out_->push_back(static_cast<uint8_t>(value)); }
  void Int16(int32_t value);
  void Int32(int32_t value);
  void Text(std::string_view text, bool trim = true, size_t limit = kGraphTextMax);
  void Header(int32_t width, int32_t height);

 private:
  std::vector<uint8_t>* out_;
};

// A value of an i16 operand as the writer stores it: the low 16 bits of a
// value clamped to what 16 bits hold, signed or unsigned.
int32_t ClampToInt16Field(int64_t value);

enum class OperandKind : uint8_t {
  kInt16,     // signed
  kPosition,  // i16 read unsigned: a coordinate or position, 0..65535
  kInt32,
  kFixed,     // 16.16
  kText,
  kFontCode,  // the i16 of a font operand; its face name follows as a text
};

struct GraphOperand {
  OperandKind kind = OperandKind::kInt16;
  int32_t value = 0;
  std::string text;
};

struct GraphRecord {
  int opcode = 0;
  size_t offset = 0;  // of the opcode byte
  std::vector<GraphOperand> operands;
  // For NextHeader: its three further bytes completed the magic.
  bool magic_complete = false;
};

enum class GraphReadStatus {
  kRecord,  // a whole record was read
  kEnd,     // the data ended between records
  kCut,     // the data ended inside a record (nothing consumed)
};

class GraphFileReader {
 public:
  GraphFileReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // At the current position: false (position unchanged) unless the magic
  // and both sizes are there.
  bool ReadHeader(int32_t* width, int32_t* height);
  // After a NextHeader whose magic was complete: the next header's sizes.
  bool ReadHeaderSizes(int32_t* width, int32_t* height);
  GraphReadStatus Next(GraphRecord* record);
  size_t position() const { return pos_; }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Writes the record's opcode and operands (tests and tools).
void EncodeGraphRecord(const GraphRecord& record, std::vector<uint8_t>* out);
// One line: the opcode in decimal, its name, the operands in file order
// (texts in double quotes, '"' and '\' escaped, other bytes outside 32-126
// as \ooo).
std::string FormatGraphRecord(const GraphRecord& record);
