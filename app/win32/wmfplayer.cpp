/*
 * Paints a graph's lines, areas, symbols and text with GDI on the context given to AttachDC, until
 * DetachDC hands that context back as it was. Consecutive line segments collect in an open GDI
 * path. Drawing anything else, or changing the line style or weight, strokes that path first
 * through EndOpenPath, which keeps the painting order and the old pen. Pens, brushes and the font
 * are made when set or first needed and kept; stale flags tell when the font or the symbol outline
 * must be rebuilt. The screen and printer forms differ only in what PageBackground does at the
 * start and end of a graph.
 */
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "app/win32/wmfplayer.h"
#include "core/base/hooks.h"
#include "framework/model/printer.h"
#include "graphics/play/picture.h"
#include "graphics/record/recorder.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// A long line is stroked in pieces: paths of many thousand points make the
// stroke slow without changing what is drawn.
constexpr int kSegmentsPerPath = 1500;
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Without an installed alert hook the message is dropped.
void Alert(const char* text) {
  if (Hooks().show_alert) Hooks().show_alert(text);
}

// Clamps to half the int range, so that the small sums made later (the + 1 of a rectangle, a
// symbol's offsets, a text shift) cannot overflow. 5,000,000,000 becomes 1,073,741,823.
LONG ToLong(int64_t v) { return static_cast<LONG>(std::clamp<int64_t>(v, INT_MIN / 2, INT_MAX / 2)); }

HPEN CreatePenOf(const GdiPen& pen) {
  LOGBRUSH brush{BS_SOLID, pen.colour, 0};
  // ExtCreatePen takes a dash array only with PS_USERSTYLE; a solid pen must pass a count of 0 and
  // a null array, as below.
  const DWORD style = PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER | (pen.dashes.empty() ? PS_SOLID : PS_USERSTYLE);
  std::vector<DWORD> dashes(pen.dashes.begin(), pen.dashes.end());
  return ExtCreatePen(style, static_cast<DWORD>(pen.width), &brush, static_cast<DWORD>(dashes.size()),
                      dashes.empty() ? nullptr : dashes.data());
}

// Selects objects for one drawing operation and puts the previous ones back.
class Selected {
 public:
  Selected(HDC dc, HGDIOBJ pen, HGDIOBJ brush)
      : dc_(dc), pen_(SelectObject(dc, pen)), brush_(SelectObject(dc, brush)) {}
  // Puts back the objects found at construction, even when the scope selected others in between,
  // as DrawSymbol does.
  ~Selected() {
    SelectObject(dc_, pen_);
    SelectObject(dc_, brush_);
  }
  Selected(const Selected&) = delete;
  Selected& operator=(const Selected&) = delete;

 private:
  HDC dc_;
  HGDIOBJ pen_, brush_;
};

void Replace(HGDIOBJ* slot, HGDIOBJ object) {
  // GDI does not delete a pen or brush still selected into a context, so the old object must be
  // out of it before this call. A null object just empties the slot.
  if (*slot) DeleteObject(*slot);
  *slot = object;
}
}  // namespace

WMFPlayer::WMFPlayer() : GraphPlayer(1, 1, 720, 576, true, 1) {}

WMFPlayer::~WMFPlayer() {
  // Detaching comes first, since it takes our objects out of the context. DeleteObjects still has
  // to follow: DetachDC returns at once when nothing is attached, yet the style setters make pens
  // and brushes without a context too.
  DetachDC();
  DeleteObjects();
  // The picture is not owned and is used here, so it must outlive the player or be unbound with
  // SetPicture(nullptr).
  if (bound_picture_) bound_picture_->Seek(bound_position_);
}

bool WMFPlayer::SetPicture(KPXPicture* picture) {
  bound_picture_ = picture;
  // Read before the base class gets the picture, so that the destructor can put the position back
  // where the caller had it.
  bound_position_ = picture ? picture->position() : 0;
  return picture && GraphPlayer::SetPicture(picture);
}

void WMFPlayer::AttachDC(HDC dc, int left, int top, int right, int bottom, int target) {
  // An earlier context is finished first: its open path is stroked and state_ goes back, so the
  // copy taken next is not the one altered by the last playing.
  DetachDC();
  saved_state_ = state_;
  dc_ = dc;
  attached_ = dc != nullptr;
  if (!dc_) return;
  // Must precede every change to the context, as DetachDC returns to exactly this level.
  saved_dc_state_ = SaveDC(dc_);
  target_ = target == kGdiMetafileHundredths || target == kGdiMetafileSpace ? target : kGdiDevice;
  left_ = left;
  top_ = top;
  device_colour_ = GdiDeviceHasColour(target_, GetDeviceCaps(dc_, PLANES), GetDeviceCaps(dc_, BITSPIXEL),
                                      GetDeviceCaps(dc_, NUMCOLORS));
  // The resolution and millimetre size come from the screen, not from dc_, whatever the target.
  HDC screen = GetDC(nullptr);
  mapping_ =
      GdiTargetMapping(target_, left, top, right, bottom, GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES),
                       GetDeviceCaps(screen, HORZSIZE), GetDeviceCaps(screen, VERTSIZE));
  ReleaseDC(nullptr, screen);
  const GdiMapping& m = mapping_;
  ApplyMapping();
  if (m.anisotropic) {
    // Equal densities make the units square for ComputeAspect; the device's own dots per inch
    // count only in the pixel mapping below.
    density_x_ = density_y_ = 1;
  } else {
    density_x_ = std::max(1, GetDeviceCaps(dc_, LOGPIXELSX));
    density_y_ = std::max(1, GetDeviceCaps(dc_, LOGPIXELSY));
  }
  width_ = std::max(1, m.width);
  height_ = std::max(1, m.height);
  font_stale_ = true;
  symbol_stale_ = true;
}

void WMFPlayer::ApplyMapping() {
  const GdiMapping& m = mapping_;
  if (m.anisotropic) {
    // The mode is set before the extents, because GDI ignores extent calls while the context is in
    // MM_TEXT.
    SetMapMode(dc_, MM_ANISOTROPIC);
    SetWindowOrgEx(dc_, 0, 0, nullptr);
    SetWindowExtEx(dc_, m.window_width, m.window_height, nullptr);
    SetViewportOrgEx(dc_, 0, 0, nullptr);
    SetViewportExtEx(dc_, m.viewport_width, m.viewport_height, nullptr);
  } else {
    SetMapMode(dc_, MM_TEXT);
    // The drawing rectangle's corner is where the picture's corner goes.
    SetWindowOrgEx(dc_, 0, 0, nullptr);
    SetViewportOrgEx(dc_, m.origin_x, m.origin_y, nullptr);
  }
  // The gaps of hatches and the background of text leave what lies beneath them visible.
  SetBkMode(dc_, TRANSPARENT);
  SetTextColor(dc_, kBlack);
}

void WMFPlayer::DetachDC() {
  if (!attached_) return;
  // Stroked while dc_ and the line pen still exist; after the restore the open path would be lost.
  EndOpenPath();
  // The context gets back its objects and mapping: ours can then go.
  RestoreDC(dc_, saved_dc_state_);
  DeleteObjects();
  state_ = saved_state_;
  dc_ = nullptr;
  attached_ = false;
}

void WMFPlayer::DeleteObjects() {
  // An empty handle is also the sign by which SelectLinePen, DrawRectangle, FillQuad and
  // DrawSymbol know to make a default object, so the next context starts with fresh ones.
  Replace(reinterpret_cast<HGDIOBJ*>(&line_pen_handle_), nullptr);
  Replace(reinterpret_cast<HGDIOBJ*>(&fill_pen_handle_), nullptr);
  Replace(reinterpret_cast<HGDIOBJ*>(&fill_brush_), nullptr);
  Replace(reinterpret_cast<HGDIOBJ*>(&symbol_pen_), nullptr);
  Replace(reinterpret_cast<HGDIOBJ*>(&symbol_brush_), nullptr);
  if (font_ && !DeleteObject(font_)) Alert("Delete font fails");
  font_ = nullptr;
  line_pen_ = GdiPen{};
  font_stale_ = true;
}

POINT WMFPlayer::Device(PlayPoint p) {
  const DevicePoint d = MapPoint(p);
  return POINT{ToLong(d.x), ToLong(d.y)};
}

bool WMFPlayer::BeginGraph() {
  ComputeAspect(density_x_, density_y_);
  // RealiseFont selects a font only when it makes one, so the flag also brings the font back into
  // a context that a new page has reset.
  font_stale_ = true;
  symbol_stale_ = true;
  PageBackground(true);
  // A printer's new page may have reset the context.
  if (dc_) ApplyMapping();
  return true;
}

bool WMFPlayer::EndGraph() {
  // The last lines must be stroked before PageBackground ends a printer's page.
  EndOpenPath();
  PageBackground(false);
  return true;
}

// ---- Lines ------------------------------------------------------------------------

void WMFPlayer::UsePen(const GdiPen& pen) {
  // The handle is tested too: after DeleteObjects line_pen_ holds default values, and a pen equal
  // to them must still be made.
  if (line_pen_handle_ && pen == line_pen_) return;
  line_pen_ = pen;
  HPEN made = CreatePenOf(pen);
  // If the geometric pen cannot be made, a plain solid one keeps the width and colour but loses
  // the dashes.
  if (!made) made = CreatePen(PS_SOLID, pen.width, pen.colour);
  // Takes the old pen out of the context so that Replace can delete it. The new one is not
  // selected here; SelectLinePen does that before a path is begun or stroked.
  if (dc_) SelectObject(dc_, GetStockObject(BLACK_PEN));
  Replace(reinterpret_cast<HGDIOBJ*>(&line_pen_handle_), made);
}

void WMFPlayer::SelectLinePen() {
  if (!line_pen_handle_) UsePen(GdiLinePen(0, false, 0, line_scale_));
  if (dc_) SelectObject(dc_, line_pen_handle_);
}

void WMFPlayer::EndOpenPath() {
  if (!path_open_) return;
  // The flags are cleared even without a context, so that no later call takes the path for open.
  path_open_ = false;
  segments_ = 0;
  if (!dc_) return;
  ::EndPath(dc_);
  // StrokePath uses the pen selected at that moment, not the one at BeginPath. Callers that change
  // the pen must therefore end the path first.
  SelectLinePen();
  ::StrokePath(dc_);
}

void WMFPlayer::MoveTo(PlayPoint p) {
  if (!dc_) return;
  // A move within an open path only starts a new figure in it, so separate lines share one stroke.
  if (!path_open_) {
    SelectLinePen();
    ::BeginPath(dc_);
    path_open_ = true;
  }
  const POINT d = Device(p);
  MoveToEx(dc_, d.x, d.y, nullptr);
}

void WMFPlayer::LineTo(PlayPoint p) {
  if (!dc_) return;
  if (!path_open_) {
    POINT at{};
    // The path was stroked since the last point, so the line resumes from the context's current
    // position. It is read before BeginPath and set again inside the path, where it starts the
    // figure.
    GetCurrentPositionEx(dc_, &at);
    SelectLinePen();
    ::BeginPath(dc_);
    path_open_ = true;
    MoveToEx(dc_, at.x, at.y, nullptr);
  }
  const POINT d = Device(p);
  ::LineTo(dc_, d.x, d.y);
  // Stroke and reopen at the same point, so the line goes on unbroken: 4,000 segments make two
  // paths of 1,500 and leave 1,000 in a third. Moves are not counted.
  if (++segments_ >= kSegmentsPerPath) {
    EndOpenPath();
    MoveTo(p);
  }
}

void WMFPlayer::StrokePath() { EndOpenPath(); }

void WMFPlayer::SetLineStyle(int style, int colour, int kind) {
  EndOpenPath();
  // The pen is built anew, width included, so a weight must be set after the style to last. Colour
  // is used only where the device has it.
  UsePen(GdiLinePen(style, colour != 0 && device_colour_, kind, line_scale_));
}

void WMFPlayer::SetLineWeight(int weight) {
  EndOpenPath();
  // Colour and dashes stay as they are; only the width is taken from the weight.
  GdiPen pen = line_pen_;
  pen.width = GdiWeightPen(weight, line_scale_).width;
  UsePen(pen);
}

void WMFPlayer::UpdateLineScale() {
  GraphPlayer::UpdateLineScale();
  // The line pen in use is not rebuilt here; the new scale reaches it with the next style or
  // weight.
  symbol_stale_ = true;
}

// ---- Points and areas -------------------------------------------------------------

void WMFPlayer::UseFill(const GdiBrush& brush) {
  fill_ = brush;
  HBRUSH made = brush.hatch == gdihatch::kSolid ? CreateSolidBrush(brush.colour)
                                                : CreateHatchBrush(brush.hatch, brush.colour);
  // No open path needs ending here: fill objects are selected only within a Selected scope, so
  // they are out of the context now and play no part in stroking lines.
  Replace(reinterpret_cast<HGDIOBJ*>(&fill_brush_), made);
  Replace(reinterpret_cast<HGDIOBJ*>(&fill_pen_handle_), CreatePen(PS_SOLID, 1, brush.colour));
}

void WMFPlayer::SetFillStyle(int style, int colour) { UseFill(GdiFillBrush(style, colour != 0 && device_colour_)); }

void WMFPlayer::SetFillShade(int style, int colour, int index, int count) {
  UseFill(GdiShadeBrush(style, colour != 0 && device_colour_, index, count));
}

void WMFPlayer::DrawPoint(PlayPoint p) {
  if (!dc_) return;
  EndOpenPath();
  const POINT d = Device(p);
  SetPixel(dc_, d.x, d.y, kBlack);
}

void WMFPlayer::DrawRectangle(PlayPoint a, PlayPoint b, bool outlined) {
  if (!dc_) return;
  // Needed before any shape: inside an open path GDI would add a rectangle or polygon to the path
  // instead of painting it.
  EndOpenPath();
  if (!fill_brush_) UseFill(GdiFillBrush(0, false));
  const POINT p = Device(a), q = Device(b);
  if (outlined) {
    // Rectangle leaves out its right and bottom edges, hence the + 1: corners at 10 and 20 are
    // passed as 10 and 21 and cover pixel 20. The corners may come in any order.
    Selected s(dc_, fill_pen_handle_, fill_brush_);
    ::Rectangle(dc_, std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x) + 1, std::max(p.y, q.y) + 1);
    return;
  }
  // Without an outline the fill stops short of the right and bottom edges, so neighbouring areas
  // that share an edge do not overlap.
  const POINT corners[4] = {{p.x, p.y}, {q.x, p.y}, {q.x, q.y}, {p.x, q.y}};
  Selected s(dc_, GetStockObject(NULL_PEN), fill_brush_);
  SetPolyFillMode(dc_, ALTERNATE);
  Polygon(dc_, corners, 4);
}

void WMFPlayer::FillQuad(const PlayPoint q[4]) {
  if (!dc_) return;
  EndOpenPath();
  if (!fill_brush_) UseFill(GdiFillBrush(0, false));
  POINT corners[4];
  for (int k = 0; k < 4; ++k) corners[k] = Device(q[k]);
  Selected s(dc_, GetStockObject(NULL_PEN), fill_brush_);
  SetPolyFillMode(dc_, ALTERNATE);
  Polygon(dc_, corners, 4);
}

void WMFPlayer::DrawTextBox(PlayPoint low, PlayPoint high, bool flag) {
  if (!dc_) return;
  EndOpenPath();
  const POINT p = Device(low), q = Device(high);
  // The white pen clears the same area as the black one frames, so the box has one size with or
  // without a visible border.
  Selected s(dc_, GetStockObject(flag ? BLACK_PEN : WHITE_PEN), GetStockObject(WHITE_BRUSH));
  ::Rectangle(dc_, std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x) + 1, std::max(p.y, q.y) + 1);
}

// ---- Symbols ----------------------------------------------------------------------

void WMFPlayer::SetSymbolStyle(int style, int colour, bool dot) {
  symbol_ = GdiSymbolLook(style, colour != 0 && device_colour_, dot);
  Replace(reinterpret_cast<HGDIOBJ*>(&symbol_brush_), CreateSolidBrush(symbol_.colour));
  Replace(reinterpret_cast<HGDIOBJ*>(&symbol_pen_), CreatePen(PS_SOLID, 1, symbol_.colour));
  symbol_stale_ = true;
}

void WMFPlayer::SetSymbolSize(int32_t size) {
  GraphPlayer::SetSymbolSize(size);
  symbol_stale_ = true;
}

void WMFPlayer::RebuildSymbolOutline() {
  outline_.clear();
  // The smaller of the two extents keeps the symbol round and within its size in both directions.
  const double radius = std::min(DeviceExtentX(symbol_size_), DeviceExtentY(symbol_size_));
  // Stays true when every offset rounds to zero, as with a radius of 0.4, or when the shape has no
  // items; DrawSymbol then sets a single pixel.
  outline_is_dot_ = true;
  for (const SymbolItem& item : SymbolShape(symbol_.shape)) {
    // Angles count in 64ths of a turn: item angle 16 with radius 10 gives the offset (0, -10),
    // straight above the centre.
    const double angle = item.angle * 2 * kPi / 64;
    // Device y grows downward.
    const OutlineItem o{item.command, static_cast<int>(std::lround(radius * std::cos(angle))),
                        static_cast<int>(-std::lround(radius * std::sin(angle)))};
    if (o.dx != 0 || o.dy != 0) outline_is_dot_ = false;
    outline_.push_back(o);
  }
  symbol_stale_ = false;
}

void WMFPlayer::DrawSymbol(PlayPoint p) {
  if (!dc_) return;
  EndOpenPath();
  if (!symbol_pen_) SetSymbolStyle(1, 0, false);
  if (symbol_stale_) RebuildSymbolOutline();
  const POINT c = Device(p);
  if (outline_is_dot_) {
    SetPixel(dc_, c.x, c.y, symbol_.colour);
    return;
  }
  bool filled = symbol_.filled;
  std::vector<POINT> vertices;
  std::vector<INT> counts;
  POINT corner{};
  bool have_corner = false;
  Selected s(dc_, symbol_pen_, GetStockObject(NULL_BRUSH));
  for (size_t i = 0; i < outline_.size(); ++i) {
    const OutlineItem& o = outline_[i];
    const POINT v{c.x + o.dx, c.y + o.dy};
    // An ellipse takes two items: 0x41 keeps one corner of its box, 0x42 gives the opposite one
    // and draws it. Neither adds a vertex to the figures below.
    if (o.command == 0x41) {
      corner = v;
      have_corner = true;
      continue;
    }
    if (o.command == 0x42) {
      if (have_corner) {
        SelectObject(dc_, filled ? symbol_brush_ : GetStockObject(NULL_BRUSH));
        ::Ellipse(dc_, std::min(corner.x, v.x), std::min(corner.y, v.y), std::max(corner.x, v.x) + 1,
                  std::max(corner.y, v.y) + 1);
      }
      continue;
    }
    if (o.command == 0x44) filled = false;
    // The first item is a move whatever its command, there being no earlier vertex to draw from.
    // Each move opens a new count: two triangles give counts {3, 3} over six vertices.
    const bool move = i == 0 || o.command == 0x40 || o.command == 0x44;
    if (move) {
      counts.push_back(0);
      if (!filled) MoveToEx(dc_, v.x, v.y, nullptr);
    } else if (!filled) {
      ::LineTo(dc_, v.x, v.y);
    }
    // When ellipse items came first, a line item may arrive before any move has opened a count.
    if (counts.empty()) counts.push_back(0);
    vertices.push_back(v);
    ++counts.back();
  }
  // Unfilled figures were drawn line by line in the loop; filled ones are painted here in one
  // call, without an outline.
  if (filled && !vertices.empty()) {
    counts.erase(std::remove_if(counts.begin(), counts.end(), [](INT n) { return n == 0; }), counts.end());
    SelectObject(dc_, GetStockObject(NULL_PEN));
    SelectObject(dc_, symbol_brush_);
    SetPolyFillMode(dc_, WINDING);
    PolyPolygon(dc_, vertices.data(), counts.data(), static_cast<int>(counts.size()));
  }
}

// ---- Text -------------------------------------------------------------------------

void WMFPlayer::SetTextDirection(int code) {
  GraphPlayer::SetTextDirection(code);
  // Only marked here, as in the setters below: several changes in a row cost one new font, made at
  // the next text drawn or measured.
  font_stale_ = true;
}
void WMFPlayer::SetOrientation(int orientation) {
  GraphPlayer::SetOrientation(orientation);
  font_stale_ = true;
}
void WMFPlayer::SetFontSize(int points) {
  GraphPlayer::SetFontSize(points);
  font_stale_ = true;
}
void WMFPlayer::SetFontStyle(bool bold, bool italic) {
  GraphPlayer::SetFontStyle(bold, italic);
  font_stale_ = true;
}
void WMFPlayer::SetFontFace(const std::string& name) {
  GraphPlayer::SetFontFace(name);
  font_stale_ = true;
}

void WMFPlayer::RealiseFont() {
  if (!dc_ || (!font_stale_ && font_)) return;
  LOGFONTA lf{};
  // A negative height asks GDI for the character height (the em) rather than the cell height with
  // its internal leading.
  lf.lfHeight = -GdiFontHeight(state_.font_size, width_, height_, reference_width_, reference_height_, state_.page);
  // Both are in tenths of a degree, 900 being a quarter turn.
  lf.lfEscapement = lf.lfOrientation = state_.escapement;
  lf.lfWeight = state_.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = state_.italic ? TRUE : FALSE;
  lf.lfCharSet = DEFAULT_CHARSET;
  const std::string face = GdiFaceName(state_.face);
  // The structure starts zeroed and the last byte is never written, so a name cut at 31 characters
  // is still terminated.
  std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  // Cleared before the attempt: if it fails while an older font exists, that font stays in use and
  // the alert is not repeated for each text.
  font_stale_ = false;
  HFONT made = CreateFontIndirectA(&lf);
  if (!made) {
    Alert("Couldn't Create Font");
    return;
  }
  // The new font is selected first, which frees the old one for deletion.
  SelectObject(dc_, made);
  if (font_ && !DeleteObject(font_)) Alert("Delete font fails");
  font_ = made;
}

void WMFPlayer::DrawText(const std::string& text, int horizontal, int vertical, PlayPoint p) {
  if (!dc_ || text.empty()) return;
  EndOpenPath();
  RealiseFont();
  POINT d = Device(p);
  SIZE first{};
  // Only the height is used, so one character is enough.
  GetTextExtentPoint32A(dc_, text.data(), 1, &first);
  TEXTMETRICA tm{};
  GetTextMetricsA(dc_, &tm);
  const GdiShift shift = GdiTextShift(vertical, state_.escapement, first.cy, tm.tmInternalLeading);
  d.x += shift.dx;
  d.y += shift.dy;
  const GdiAlign align = GdiHorizontalAlign(horizontal);
  // GDI aligns at the top throughout, since the shift above has dealt with the vertical position.
  // TA_NOUPDATECP leaves the current position alone, from which LineTo may resume.
  SetTextAlign(dc_, TA_TOP | TA_NOUPDATECP |
                        (align == GdiAlign::kRight ? TA_RIGHT : align == GdiAlign::kLeft ? TA_LEFT : TA_CENTER));
  TextOutA(dc_, d.x, d.y, text.data(), static_cast<int>(text.size()));
}

void WMFPlayer::MeasureText(const std::string& text, int32_t* width, int32_t* height) {
  if (!dc_) {
    GraphPlayer::MeasureText(text, width, height);
    return;
  }
  RealiseFont();
  SIZE s{};
  // An empty text has width 0 but still gets the font's height.
  if (!text.empty()) GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &s);
  // The height is the font's character height (its em), as the recorder
  // and the exports take it: layouts then come out the same on every device.
  TEXTMETRICA tm{};
  GetTextMetricsA(dc_, &tm);
  // With a cell height of 20 and an internal leading of 4 the height is 16.
  int64_t x = s.cx, y = tm.tmHeight - tm.tmInternalLeading;
  // GDI measures along the baseline whatever the escapement, so for a quarter turn either way the
  // extents are converted with both densities. Other angles are measured as if unturned.
  if (state_.escapement == 900 || state_.escapement == 2700) {
    const int64_t along = x, across = y;
    GdiQuarterTurnExtent(along, across, density_x_, density_y_, &x, &y);
  }
  ExtentToFrameUnits(x, y, state_, width_, height_, width, height);
}

// ---- Pages ------------------------------------------------------------------------

void WMFScreen::PageBackground(bool begin) {
  // Only the start of a graph paints; the end must leave the finished picture alone.
  if (!begin || !dc()) return;
  // The drawing rectangle, in the context's logical units.
  RECT r{0, 0, width_, height_};
  FillRect(dc(), &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

void WMFPrinter::PageBackground(bool begin) {
  // BeginGraph sets the mapping again after StartPage, and EndGraph strokes the open path before
  // EndPage.
  if (!printer_) return;
  if (begin)
    printer_->StartPage();
  else
    printer_->EndPage();
}
