/*
 * Turns the drawing primitives of the base player into HP-GL text or PIC bytes, appended to a
 * string that must outlive the player. Points are mapped and clamped to the device before a
 * mnemonic or opcode and its coordinates are written. BeginGraph goes through StartFirstGraph,
 * which lets one graph pass and refuses the next. Both formats draw symbols through Outline, which
 * hands pen-up and pen-down vertices to a small writer lambda. SetSymbolStyle has to come before
 * DrawSymbol for a shape to appear, because symbol_shape_ starts at -1.
 */
#include "graphics/play/plotters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/style/styles.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

// The counter rises before the test: the first call leaves it at 1 and computes the aspect, the
// second makes it 2, sets more_graphs_ and returns false before BeginGraph has written anything.
bool FirstGraphPlayer::StartFirstGraph() {
  if (++graph_count_ > 1) {
    more_graphs_ = true;
    return false;
  }
  ComputeAspect();
  return true;
}

// Coordinates end at size minus 1, so on the 10365-wide HP-GL device an x of 10365 becomes 10364.
// Negatives become 0, which the unsigned casts in Command depend on.
DevicePoint FirstGraphPlayer::Clamped(PlayPoint p) {
  DevicePoint d = MapPoint(p);
  d.x = std::clamp<int64_t>(d.x, 0, width_ - 1);
  d.y = std::clamp<int64_t>(d.y, 0, height_ - 1);
  return d;
}

template <class Emit>
void FirstGraphPlayer::Outline(PlayPoint p, Emit emit) {
  const DevicePoint centre = Clamped(p);
  // The smaller of the two extents keeps the symbol round when the frame is stretched more one way
  // than the other.
  const double r = std::min(DeviceExtentX(symbol_size_), DeviceExtentY(symbol_size_));
  const auto at = [&](double turns) {
    DevicePoint v;
    v.x = std::clamp<int64_t>(std::llround(centre.x + r * std::cos(turns * 2 * kPi)), 0, width_ - 1);
    v.y = std::clamp<int64_t>(std::llround(centre.y + r * std::sin(turns * 2 * kPi)), 0, height_ - 1);
    return v;
  };
  // Without a shape, or with a radius under half a unit, the symbol shrinks to a move and a line
  // to the same spot, which leaves a dot.
  if (symbol_shape_ < 0 || r < 0.5) {
    emit(true, centre);
    emit(false, centre);
    return;
  }
  bool first = true;
  for (const SymbolItem& item : SymbolShape(symbol_shape_)) {
    if (item.command == 0x41) continue;
    // Seventeen vertices are emitted for sixteen sides, since the last falls on the first and
    // closes the ring.
    if (item.command == 0x42) {
      // A circle: sixteen sides.
      for (int k = 0; k <= 16; ++k) emit(k == 0, at(k / 16.0));
      first = false;
      continue;
    }
    // The first vertex is a move whatever its command, or the pen would drag a line in from its
    // last position.
    emit(first || item.command == 0x40 || item.command == 0x44, at(item.angle / 64.0));
    first = false;
  }
}

// ---- HP-GL ------------------------------------------------------------------------------------

HpglPlayer::HpglPlayer(bool label_origin, std::string* out)
    : FirstGraphPlayer(10365, 7962, 756, 576, false, 6), label_origin_(label_origin), out_(out) {}

void HpglPlayer::Command(const char* word, PlayPoint p) {
  const DevicePoint d = Clamped(p);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%u,%u", word, static_cast<unsigned>(d.x), static_cast<unsigned>(d.y));
  *out_ += buf;
}

bool HpglPlayer::BeginGraph() {
  if (!StartFirstGraph()) return false;
  *out_ += "INSP1;";
  return true;
}
bool HpglPlayer::EndGraph() {
  *out_ += "SP0";
  return true;
}
void HpglPlayer::MoveTo(PlayPoint p) { Command("PAPU", p); }
void HpglPlayer::LineTo(PlayPoint p) { Command("PAPD", p); }
void HpglPlayer::DrawPoint(PlayPoint p) {
  Command("PU", p);
  *out_ += "PD";
}
void HpglPlayer::SelectPen(int pen) {
  char buf[16];
  // Pens wrap into 1 to 6; adding 6 before the second remainder handles low numbers. Pen 7 gives
  // 1, and pen 0 gives -1, then 5, then pen 6.
  std::snprintf(buf, sizeof buf, "SP%u", static_cast<unsigned>(((pen - 1) % 6 + 6) % 6 + 1));
  *out_ += buf;
}
void HpglPlayer::DrawRectangle(PlayPoint a, PlayPoint b, bool outlined) {
  Command("PU", a);
  Command("RA", b);
  if (outlined) Command("EA", b);
}
void HpglPlayer::FillQuad(const PlayPoint q[4]) {
  *out_ += "PM";
  Command("PU", q[0]);
  for (int k : {1, 2, 3, 0}) Command("PD", q[k]);
  *out_ += "PM2FP";
}
void HpglPlayer::SetFontStyle(bool bold, bool italic) {
  GraphPlayer::SetFontStyle(bold, italic);
  *out_ += italic ? "SL1" : "SL0";
}
void HpglPlayer::DrawText(const std::string& text, int horizontal, int vertical, PlayPoint p) {
  SelectPen(1);
  const int e = state_.escapement;
  *out_ += e == 900 ? "DI0,1" : e == 2700 ? "DI0,-1" : e == 1800 ? "DI-1,0" : "DI";
  MoveTo(p);
  // The terminator byte cannot be part of a label.
  std::string label;
  for (const char c : text)
    if (c != '\x03') label += c;
  char buf[64];
  if (label_origin_) {
    // The origin number is a column base plus a row: horizontal 2 adds 6 and vertical 2 adds 3,
    // giving LO9.
    const int h = horizontal == 1 ? 3 : horizontal == 2 ? 6 : 0;
    const int v = vertical == 3 ? 1 : vertical == 2 ? 3 : 2;
    std::snprintf(buf, sizeof buf, "LO%1d", h + v);
  } else {
    // Offsets count character cells. A four-character label with horizontal 2 moves back 3.6667
    // cells, written as -3.7, and with horizontal 1 half of that.
    const double length = static_cast<double>(label.size());
    const double dx = horizontal == 2 ? -(length - 0.3333) : horizontal == 1 ? -(length - 0.3333) / 2 : 0.0;
    const double dy = vertical == 2 ? -0.5 : vertical == 3 ? 0.0 : -0.25;
    std::snprintf(buf, sizeof buf, "CP%4.1lf,%4.1lf;", dx, dy);
  }
  *out_ += buf;
  *out_ += "LB" + label + '\x03' + ";";
}
void HpglPlayer::SetSymbolStyle(int style, int colour, bool dot) {
  const GraphSymbolStyle* s = GetSymbolStyle(style);
  symbol_shape_ = dot || !s ? -1 : (colour ? s->colour_shape : s->bw_shape);
}
void HpglPlayer::DrawSymbol(PlayPoint p) {
  Outline(p, [&](bool move, DevicePoint v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%u,%u", move ? "PU" : "PD", static_cast<unsigned>(v.x),
                  static_cast<unsigned>(v.y));
    *out_ += buf;
  });
}

// ---- PIC --------------------------------------------------------------------------------------

PicPlayer::PicPlayer(std::string* out) : FirstGraphPlayer(3200, 2311, 720, 576, false, 1), out_(out) {}

// Word puts the high byte first, so a coordinate of 300 goes out as 0x01 0x2C.
void PicPlayer::Vertex(int op, PlayPoint p) {
  const DevicePoint d = Clamped(p);
  Byte(op);
  Word(d.x);
  Word(d.y);
}

bool PicPlayer::BeginGraph() {
  if (!StartFirstGraph()) return false;
  static const uint8_t kHeader[17] = {0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x08, 0x00, 0x44,
                                      0x00, 0x00, 0x00, 0x00, 0x0C, 0x7F, 0x09, 0x06};
  for (const uint8_t b : kHeader) Byte(b);
  return true;
}
bool PicPlayer::EndGraph() {
  Byte(0x60);
  return true;
}
void PicPlayer::MoveTo(PlayPoint p) { Vertex(0xA0, p); }
void PicPlayer::LineTo(PlayPoint p) { Vertex(0xA2, p); }
void PicPlayer::DrawPoint(PlayPoint p) {
  MoveTo(p);
  LineTo(p);
}
// The mask keeps the opcode within 0xB0 to 0xBF: pen 17 wraps to 0xB0 instead of running into
// 0xC0.
void PicPlayer::SelectPen(int pen) { Byte(0xB0 + ((pen - 1) & 0x0F)); }
void PicPlayer::DrawRectangle(PlayPoint a, PlayPoint b, bool outlined) {
  Byte(outlined ? 0xD0 : 0x30);
  Byte(0x03);
  // The corners go round the edge; listing a and b next to each other would cross the sides.
  for (const PlayPoint c : {a, PlayPoint{a.x, b.y}, b, PlayPoint{b.x, a.y}}) {
    const DevicePoint d = Clamped(c);
    Word(d.x);
    Word(d.y);
  }
}
void PicPlayer::FillQuad(const PlayPoint q[4]) {
  Byte(0x30);
  Byte(0x03);
  for (int k = 0; k < 4; ++k) {
    const DevicePoint d = Clamped(q[k]);
    Word(d.x);
    Word(d.y);
  }
}
void PicPlayer::SetFontSize(int points) {
  GraphPlayer::SetFontSize(points);
  // A point of the reference page in device units, through the frame.
  const double x = points * static_cast<double>(width_) / reference_width_;
  const double y = points * static_cast<double>(height_) / reference_height_;
  Byte(0xAC);
  // Width is three fifths of the height, and adding 1 after truncation keeps small sizes above
  // zero. Ten points give 27 by 41.
  Word(static_cast<int64_t>(x * 3 / 5) + 1);
  Word(static_cast<int64_t>(y) + 1);
}
void PicPlayer::SetFontStyle(bool bold, bool italic) {
  GraphPlayer::SetFontStyle(bold, italic);
  Byte(0xA7);
  Byte(italic ? 1 : 0);
}
void PicPlayer::DrawText(const std::string& text, int horizontal, int vertical, PlayPoint p) {
  SelectPen(1);
  MoveTo(p);
  const int e = state_.escapement;
  const int direction = e == 900 ? 16 : e == 2700 ? 48 : e == 1800 ? 32 : 0;
  static const int kPlace[3][3] = {{0, 2, 4}, {3, 6, 8}, {1, 5, 7}};  // [horizontal][vertical]
  const int h = horizontal == 2 ? 1 : horizontal == 3 ? 2 : 0;
  const int v = vertical == 2 ? 1 : vertical == 3 ? 2 : 0;
  Byte(0xA8);
  // The direction is added to the table entry: escapement 900 with horizontal 2 and vertical 3
  // gives 16 + 8 = 24.
  Byte(direction + kPlace[h][v]);
  // A zero byte ends the string, so zeros inside the text are dropped.
  for (const char c : text)
    if (c != '\0') Byte(c);
  Byte(0);
}
void PicPlayer::SetSymbolStyle(int style, int colour, bool dot) {
  const GraphSymbolStyle* s = GetSymbolStyle(style);
  symbol_shape_ = dot || !s ? -1 : (colour ? s->colour_shape : s->bw_shape);
}
void PicPlayer::DrawSymbol(PlayPoint p) {
  // These vertices are already device units, so they bypass Vertex, which would map them again.
  Outline(p, [&](bool move, DevicePoint v) {
    Byte(move ? 0xA0 : 0xA2);
    Word(v.x);
    Word(v.y);
  });
}
