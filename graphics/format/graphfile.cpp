/*
 * Reads, writes and prints the byte format of graph files, in which numbers are stored low byte
 * first and texts end with a zero byte. GraphFileReader::Next takes an opcode and lets
 * ReadOperands pull its operands through a Cursor into a GraphRecord. EncodeGraphRecord and
 * FormatGraphRecord then work from the operand kinds alone, without knowing the grammar of each
 * opcode. The reader's position moves only after a successful read.
 */
#include "graphics/format/graphfile.h"

#include <algorithm>
#include <cstdio>

namespace {
// Indexed by opcode, so the order must follow the opcode numbers; a null entry is printed as "?".
const char* const kNames[49] = {
    "RecordStart", "RecordEnd", "PushTransform", "PopTransform", "ConcatTransform", "Orientation",
    "MoveTo", "LineTo", "Point", "GridMark", "ShadeMark", nullptr, nullptr, "Rectangle", "Quad",
    "FontSize", "FontStyle", "TextDirection", nullptr, "Text", "Symbol", "SymbolSize", nullptr,
    nullptr, "LineWeight", "GraphEnd", "AxisLabelSpace", "VerticalAxis", "HorizontalAxis", "DateAxis",
    "EnterPlotArea", "EnterFreeArea", "Header", "Subheader", "HorizontalLabel", "VerticalLabels",
    "ScatterData", "SeriesData", "GroupedData", "FrameBox", "Key", "PlacedText", "LabelAxis",
    "GridLabels", "Shading", "Footer", nullptr, nullptr, "StrokePath"};

// Reads operands into a record; any read past the end sets the cut flag, and
// the record's grammar stops at the first one.
class Cursor {
 public:
  // Works on its own copy of the position, which the reader takes back through pos() once the read
  // has succeeded. The start must not lie beyond size, because the room left is computed as an
  // unsigned difference.
  Cursor(const uint8_t* data, size_t size, size_t pos, GraphRecord* record)
      : data_(data), size_(size), pos_(pos), record_(record) {}
  bool cut() const { return cut_; }
  size_t pos() const { return pos_; }
  // Room for the operands a data record can still hold (each takes two bytes
  // at least), so a long series is not copied as its vector grows.
  void ReserveForData() {
    // The cap keeps a very large file from reserving memory in proportion to its size for a single
    // record.
    constexpr size_t kMostReserved = size_t{1} << 20;
    record_->operands.reserve(std::min((size_ - pos_) / 2, kMostReserved));
  }

  bool Raw(size_t n, uint32_t* value) {
    // Comparing the room left, instead of adding n to the position, can't overflow. Once cut is
    // set, later reads fail as well, so a grammar may go on for a few operands without checking.
    if (cut_ || size_ - pos_ < n) {
      cut_ = true;
      return false;
    }
    uint32_t v = 0;
    // The lowest byte comes first: 34 12 in hexadecimal gives 0x1234.
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint32_t>(data_[pos_ + i]) << (8 * i);
    pos_ += n;
    *value = v;
    return true;
  }
  // The operand's value, 0 once cut.
  int32_t Int16(OperandKind kind = OperandKind::kInt16) {
    uint32_t v = 0;
    if (!Raw(2, &v)) return 0;
    // Only kInt16 is signed: the bytes FF FF give -1 for it but 65535 for a position or a font
    // code.
    const int32_t value = kind == OperandKind::kInt16 ? static_cast<int16_t>(v) : static_cast<int32_t>(v);
    Push(kind, value);
    return value;
  }
  int32_t Int32(OperandKind kind = OperandKind::kInt32) {
    uint32_t v = 0;
    if (!Raw(4, &v)) return 0;
    Push(kind, static_cast<int32_t>(v));
    return static_cast<int32_t>(v);
  }
  void Point() {
    Int16(OperandKind::kPosition);
    Int16(OperandKind::kPosition);
  }
  void Text() {
    if (cut_) return;
    // The closing zero must lie within the data; a text that runs to the end without one counts as
    // cut.
    const uint8_t* end = std::find(data_ + pos_, data_ + size_, 0);
    if (end == data_ + size_) {
      cut_ = true;
      return;
    }
    GraphOperand op;
    op.kind = OperandKind::kText;
    op.text.assign(reinterpret_cast<const char*>(data_ + pos_), end - (data_ + pos_));
    // Steps over the closing zero, which is not part of the stored text.
    pos_ = end - data_ + 1;
    record_->operands.push_back(std::move(op));
  }
  void Font() {
    Int16(OperandKind::kFontCode);
    Text();
  }
  void Texts(int64_t n) {
    // A zero or negative count reads nothing, and a count larger than the data stops at the first
    // cut.
    for (int64_t i = 0; i < n && !cut_; ++i) Text();
  }

 private:
  void Push(OperandKind kind, int32_t value) {
    GraphOperand op;
    op.kind = kind;
    op.value = value;
    record_->operands.push_back(std::move(op));
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_;
  GraphRecord* record_;
  bool cut_ = false;
};

// Small signed codes are written from a byte: readers look at the low byte.
int LowByteCode(int32_t value) { return static_cast<int8_t>(value & 0xFF); }

// The two numeric axes share this layout, but just the horizontal one has the axis kind. The side
// and the count read here decide which operands follow, so they must be taken in this order.
void ReadNumericAxis(Cursor& c, bool vertical) {
  c.Font();
  if (!vertical) c.Int16();  // axis kind
  const int32_t n = c.Int16();
  const int side = LowByteCode(c.Int16());
  c.Int16();  // tick style
  c.Texts(2);
  // Two more fixed values follow only for a vertical axis that covers part of the side.
  if (vertical && (side == kAxisSidePartLeft || side == kAxisSidePartRight)) {
    c.Int32(OperandKind::kFixed);
    c.Int32(OperandKind::kFixed);
  }
  c.Texts(static_cast<int64_t>(n) + 1);
  const int32_t zero = c.Int16();
  // A low byte of 0xFF means that no position follows; for other values one must be read, or the
  // next record would start two bytes early.
  if ((zero & 0xFF) != 0xFF) c.Int16(OperandKind::kPosition);
}

// Records carry no length, so each case must consume exactly the bytes its writer produced; the
// next opcode is expected right after them. An opcode without a case is taken to have no operands.
void ReadOperands(Cursor& c, int opcode) {
  switch (opcode) {
    case gop::ConcatTransform:
      for (int i = 0; i < 6; ++i) c.Int32(OperandKind::kFixed);
      break;
    case gop::Orientation:
    case gop::GridMark:
    case gop::ShadeMark:
    case gop::FontSize:
    case gop::TextDirection:
    case gop::LineWeight:
    case gop::FrameBox:
      c.Int16();
      break;
    case gop::MoveTo:
    case gop::LineTo:
    case gop::Point:
    case gop::Symbol:
      c.Point();
      break;
    case gop::Rectangle:
      c.Point();
      c.Point();
      break;
    case gop::Quad:
      for (int i = 0; i < 4; ++i) c.Point();
      break;
    case gop::FontStyle:
      c.Int16();
      c.Int16();
      break;
    case gop::Text:
      c.Int16();
      c.Int16();
      c.Point();
      c.Text();
      break;
    case gop::SymbolSize:
      c.Int16(OperandKind::kPosition);
      break;
    case gop::AxisLabelSpace:
      c.Font();
      c.Int16();
      c.Int16();
      c.Int16();
      c.Texts(2);
      break;
    case gop::VerticalAxis:
      ReadNumericAxis(c, true);
      break;
    case gop::HorizontalAxis:
      ReadNumericAxis(c, false);
      break;
    case gop::DateAxis:
      c.Font();
      c.Int16();  // draw flag
      c.Int32();  // first entry
      c.Int32();  // last entry
      // The calendar scheme, field by field.
      c.Int32();
      c.Int16();
      c.Int32();
      c.Int16();
      c.Int32();
      for (int i = 0; i < 4; ++i) c.Int16();
      break;
    case gop::Header:
    case gop::Subheader:
    case gop::HorizontalLabel:
    case gop::Footer:
      c.Font();
      c.Text();
      break;
    case gop::VerticalLabels:
      c.Font();
      c.Int16();
      c.Texts(2);
      break;
    case gop::ScatterData: {
      c.ReserveForData();
      const int32_t style = c.Int16();
      c.Int16();  // colour flag
      c.Int32();  // points per series
      const int32_t series = c.Int16();
      // The baseline is present for styles 4 to 7 alone, so the style has to be known before the
      // series are read.
      if (style >= 4 && style <= 7) c.Int32();  // baseline
      for (int32_t s = 0; s < series && !c.cut(); ++s) {
        c.Int16();  // style number
        for (;;) {
          const int32_t flag = c.Int16();
          // Zero ends the series. A positive flag brings a point, while a negative one stands
          // alone and the loop goes on.
          if (c.cut() || flag == 0) break;
          if (flag > 0) c.Point();
        }
      }
      break;
    }
    case gop::SeriesData:
    case gop::GroupedData: {
      c.ReserveForData();
      const int32_t series = c.Int16();
      const int32_t first = c.Int32();
      const int32_t last = c.Int32();
      for (int i = 0; i < 3; ++i) c.Int16();  // style, colour flag, bar spacing
      c.Int32();                              // baseline
      if (opcode == gop::SeriesData) {
        for (int32_t s = 0; s < series && !c.cut(); ++s) {
          c.Int16();  // style number
          for (;;) {
            const int32_t entry = c.Int32();
            // After a cut, Int32 returns 0, which is not negative, so without the cut test this
            // loop would never end.
            if (c.cut() || entry < 0) break;
            c.Int16(OperandKind::kPosition);
          }
        }
      } else {
        // Grouped data list the style numbers of the series first; then each entry has its own
        // list of series index and position, closed by a negative index.
        for (int32_t s = 0; s < series && !c.cut(); ++s) c.Int16();
        // Each entry takes two bytes at least, so a damaged count meets the
        // end of the data soon.
        for (int64_t e = first; e <= last && !c.cut(); ++e) {
          for (;;) {
            const int32_t index = c.Int16();
            if (c.cut() || index < 0) break;
            c.Int16(OperandKind::kPosition);
          }
        }
      }
      break;
    }
    case gop::Key: {
      c.Font();
      const int32_t n = c.Int16();
      for (int i = 0; i < 3; ++i) c.Int16();  // position, colour flag, box flag
      c.Int32(OperandKind::kFixed);
      c.Int32(OperandKind::kFixed);
      // The entry count comes from the data, so a damaged one is stopped by the cut test.
      for (int32_t i = 0; i < n && !c.cut(); ++i) {
        c.Int16();
        c.Int16();
        c.Text();
      }
      break;
    }
    case gop::PlacedText:
      c.Font();
      c.Int16();
      c.Point();
      c.Text();
      break;
    case gop::LabelAxis: {
      c.Font();
      for (int i = 0; i < 5; ++i) c.Int16();  // kind, side, tick style, cell flag, cell count
      // The sixth number is the count of the label texts that follow.
      c.Texts(c.Int16());
      break;
    }
    case gop::GridLabels: {
      c.Font();
      // Both label counts are kept until the end, because the texts come after the remaining
      // numbers, rows before columns.
      const int32_t row_labels = c.Int16();
      c.Int16();
      c.Int16();
      const int32_t column_labels = c.Int16();
      c.Int16();
      c.Int16();
      c.Texts(row_labels);
      c.Texts(column_labels);
      break;
    }
    case gop::Shading:
      for (;;) {
        const int32_t start = c.Int32();
        // A negative start closes the list of runs and has no end value after it; single entries
        // follow up to the next negative number.
        if (c.cut() || start < 0) break;
        c.Int32();
      }
      for (;;) {
        const int32_t entry = c.Int32();
        if (c.cut() || entry < 0) break;
      }
      break;
    default:
      break;
  }
}

void AppendEscaped(std::string* out, const std::string& text) {
  out->push_back('"');
  // Unsigned characters keep bytes above 127 positive, so the octal form stays at three digits and
  // fits the buffer.
  for (const unsigned char ch : text) {
    if (ch == '"' || ch == '\\') {
      out->push_back('\\');
      out->push_back(static_cast<char>(ch));
    } else if (ch < 32 || ch > 126) {
      char buf[8];
      // Always three digits, so a digit that follows in the text can't be read as part of the
      // code: a line feed before "1" becomes \0121.
      std::snprintf(buf, sizeof buf, "\\%03o", ch);
      *out += buf;
    } else {
      out->push_back(static_cast<char>(ch));
    }
  }
  out->push_back('"');
}
}  // namespace

const char* GraphRecordName(int opcode) {
  if (opcode >= 0 && opcode < 49 && kNames[opcode] != nullptr) return kNames[opcode];
  return opcode == gop::NextHeader ? "NextHeader" : "?";
}

// Limits a value to what 16 bits hold either signed or unsigned, and returns the bit pattern as
// 0..65535: 70000 gives 65535, -1 gives 65535 and -40000 gives 32768.
int32_t ClampToInt16Field(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, -32768, 65535) & 0xFFFF);
}

void GraphByteWriter::Int16(int32_t value) {
  const int32_t v = ClampToInt16Field(value);
  const uint8_t bytes[2] = {static_cast<uint8_t>(v & 0xFF), static_cast<uint8_t>(v >> 8)};
  out_->insert(out_->end(), bytes, bytes + 2);
}

void GraphByteWriter::Int32(int32_t value) {
  // Shifted as unsigned, so that negative values yield their plain bytes.
  const uint32_t v = static_cast<uint32_t>(value);
  const uint8_t bytes[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                            static_cast<uint8_t>(v >> 24)};
  out_->insert(out_->end(), bytes, bytes + 4);
}

void GraphByteWriter::Text(std::string_view text, bool trim, size_t limit) {
  // Text after an embedded zero is dropped, since a reader would stop there and take the rest as
  // further operands.
  text = text.substr(0, text.find('\0'));
  if (trim) {
    const size_t first = text.find_first_not_of(' ');
    text = first == std::string_view::npos ? std::string_view() : text.substr(first, text.find_last_not_of(' ') - first + 1);
  }
  // The limit applies after trimming, so outer spaces don't use it up: "  ab cd " with limit 4
  // gives "ab c".
  text = text.substr(0, limit);
  out_->insert(out_->end(), text.begin(), text.end());
  Byte(0);
}

void GraphByteWriter::Header(int32_t width, int32_t height) {
  Int32(static_cast<int32_t>(kGraphMagic));
  Int32(width);
  Int32(height);
}

bool GraphFileReader::ReadHeader(int32_t* width, int32_t* height) {
  GraphRecord scratch;
  Cursor c(data_, size_, pos_, &scratch);
  uint32_t magic = 0, w = 0, h = 0;
  // On failure the position and both outputs stay unchanged, whether the magic is wrong or the
  // data too short.
  if (!c.Raw(4, &magic) || magic != kGraphMagic || !c.Raw(4, &w) || !c.Raw(4, &h)) return false;
  pos_ = c.pos();
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}

// For the headers after the first: call it once Next has returned NextHeader, which leaves the
// position just behind the magic.
bool GraphFileReader::ReadHeaderSizes(int32_t* width, int32_t* height) {
  GraphRecord scratch;
  Cursor c(data_, size_, pos_, &scratch);
  uint32_t w = 0, h = 0;
  if (!c.Raw(4, &w) || !c.Raw(4, &h)) return false;
  pos_ = c.pos();
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}

// Returns the record at the current position and moves past it only when it is whole. At the end
// of the data the opcode and offset keep their former values.
GraphReadStatus GraphFileReader::Next(GraphRecord* record) {
  record->operands.clear();
  record->magic_complete = false;
  if (pos_ >= size_) return GraphReadStatus::kEnd;
  record->offset = pos_;
  record->opcode = data_[pos_];
  Cursor c(data_, size_, pos_ + 1, record);
  if (record->opcode == gop::NextHeader) {
    uint32_t rest = 0;
    if (!c.Raw(3, &rest)) return GraphReadStatus::kCut;
    // The opcode byte stands for the lowest byte of the magic, so the three bytes here are
    // compared with the upper ones. A mismatch still returns a record, and the caller must check
    // magic_complete.
    record->magic_complete = rest == (kGraphMagic >> 8);
  } else {
    ReadOperands(c, record->opcode);
    if (c.cut()) {
      // Operands read before the cut are dropped, so a caller never sees half a record.
      record->operands.clear();
      return GraphReadStatus::kCut;
    }
  }
  pos_ = c.pos();
  return GraphReadStatus::kRecord;
}

void EncodeGraphRecord(const GraphRecord& record, std::vector<uint8_t>* out) {
  GraphByteWriter w(out);
  w.Byte(record.opcode);
  if (record.opcode == gop::NextHeader) {
    // Writes just the rest of the magic; the width and height are not part of the record and must
    // be written separately.
    for (int i = 1; i < 4; ++i) w.Byte((kGraphMagic >> (8 * i)) & 0xFF);
    return;
  }
  for (const GraphOperand& op : record.operands) {
    switch (op.kind) {
      case OperandKind::kInt16:
      case OperandKind::kPosition:
      case OperandKind::kFontCode:
        w.Int16(op.value);
        break;
      case OperandKind::kInt32:
      case OperandKind::kFixed:
        w.Int32(op.value);
        break;
      case OperandKind::kText:
        // Neither trimmed nor limited, so a text that was read is written back unchanged.
        w.Text(op.text, false, std::string::npos);
        break;
    }
  }
}

// Gives the opcode number, its name and the operands, separated by spaces, as in "7 LineTo 100
// 200". Fixed values appear as their raw integers.
std::string FormatGraphRecord(const GraphRecord& record) {
  std::string line = std::to_string(record.opcode) + " " + GraphRecordName(record.opcode);
  for (const GraphOperand& op : record.operands) {
    line.push_back(' ');
    if (op.kind == OperandKind::kText)
      AppendEscaped(&line, op.text);
    else
      line += std::to_string(op.value);
  }
  return line;
}
