/*
 * Works out the values needed to draw a graph with GDI: pens, brushes, symbols, text offsets,
 * mappings and font sizes. It makes no drawing calls and keeps no state; results depend on the
 * arguments and the shared style tables. Styles are looked up with a fallback for unknown numbers,
 * then reduced to a colour or a grey. Pens are built in order, since the dash lengths depend on
 * the final device width.
 */
#include "graphics/play/gdiplay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>


namespace {
constexpr int kDottedPattern = 7;

// Red goes in the lowest byte, as in a GDI COLORREF: Rgb(255, 0, 0) is 0x0000FF.
uint32_t Rgb(int r, int g, int b) {
  return static_cast<uint32_t>(r) | (static_cast<uint32_t>(g) << 8) | (static_cast<uint32_t>(b) << 16);
}

// Fill patterns 1-6 as hatches: diagonal cross, rising, falling, cross,
// vertical, horizontal.
int HatchOfPattern(int pattern) {
  static constexpr int kHatches[kFillPatterns] = {gdihatch::kSolid,           gdihatch::kDiagonalCross,
                                                  gdihatch::kRisingDiagonal,  gdihatch::kFallingDiagonal,
                                                  gdihatch::kCross,           gdihatch::kVertical,
                                                  gdihatch::kHorizontal};
  return pattern >= 0 && pattern < kFillPatterns ? kHatches[pattern] : gdihatch::kSolid;
}

// An unknown style falls back to style 0, which must therefore exist in the table.
const GraphFillStyle& FillStyle(int style) {
  const GraphFillStyle* s = GetFillStyle(style);
  return s ? *s : *GetFillStyle(0);
}
}  // namespace

int GdiPenWidth(double line_scale, double width) {
  const long w = std::lround(line_scale * width * 4.0 / 3.0);
  if (w <= 0) return 1;
  if (w == 2) return 3;
  return static_cast<int>(std::min<long>(w, 1 << 20));
}

// The unit is never smaller than the pen width, so dashes grow with thick lines. At scale 1 a pen
// of 1 gives unit 2, and a pen of 3 gives unit 3.
int GdiDashUnit(double line_scale, int pen_width) {
  return static_cast<int>(std::max<long>(pen_width, std::lround(2.0 * line_scale)));
}

std::vector<uint32_t> GdiDashLengths(const DashPattern& dashes, int unit) {
  std::vector<uint32_t> lengths;
  for (int k = 0; k < dashes.count; ++k) lengths.push_back(static_cast<uint32_t>(dashes.lengths[k] * unit + 1));
  return lengths;
}

// The level is cut off, not rounded: 0.5 gives 127. Values outside 0 to 1 are clamped first.
uint32_t GdiGrey(double grey) {
  const int level = static_cast<int>(std::clamp(grey, 0.0, 1.0) * 255);
  return Rgb(level, level, level);
}

// Blends each channel towards white by (index + 1) / (count + 1). With index 0 and count 3 the
// share is 0.25, so a channel of 100 becomes 139. An index equal to count gives pure white, and a
// count of -1 does too, avoiding a division by zero.
uint32_t GdiShade(uint32_t colour, int index, int count) {
  const double f = count + 1 != 0 ? static_cast<double>(index + 1) / (count + 1) : 1.0;
  const double share = std::clamp(f, 0.0, 1.0);
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    const double c = (colour >> (8 * k)) & 0xFF;
    out |= static_cast<uint32_t>(std::lround((1 - share) * c + 255 * share)) << (8 * k);
  }
  return out;
}

GdiPen GdiLinePen(int style, bool colour, int kind, double line_scale) {
  const GraphLineStyle* s = GetLineStyle(style);
  if (!s) s = GetLineStyle(0);
  double width = colour ? s->colour_width : s->bw_width;
  int pattern = colour ? s->colour_pattern : s->bw_pattern;
  // Kind 1 only widens: a style already wider than 1.5 keeps its width. Kind 2 replaces the
  // style's dash pattern but keeps its width and colour.
  if (kind == 1) width = std::max(width, 1.5);
  if (kind == 2) pattern = kDottedPattern;
  GdiPen pen;
  pen.colour = colour ? s->colour : GdiGrey(s->grey);
  pen.width = GdiPenWidth(line_scale, width);
  pen.dashes = GdiDashLengths(GetDashPattern(pattern), GdiDashUnit(line_scale, pen.width));
  return pen;
}

GdiPen GdiWeightPen(int weight, double line_scale) {
  GdiPen pen;
  pen.width = GdiPenWidth(line_scale, weight != 0 ? 1.5 : 1.0);
  return pen;
}

GdiBrush GdiFillBrush(int style, bool colour) {
  const GraphFillStyle& s = FillStyle(style);
  return GdiBrush{colour ? s.colour : GdiGrey(s.grey), HatchOfPattern(colour ? s.colour_pattern : s.bw_pattern)};
}

// The brush is solid whatever the style's pattern, because the steps are told apart by lightness
// alone.
GdiBrush GdiShadeBrush(int style, bool colour, int index, int count) {
  const GraphFillStyle& s = FillStyle(style);
  return GdiBrush{GdiShade(colour ? s.colour : GdiGrey(s.grey), index, count), gdihatch::kSolid};
}

// A dot takes its colour from the fill styles, a symbol from the symbol styles, where the fallback
// is style 1 rather than 0.
GdiSymbol GdiSymbolLook(int style, bool colour, bool dot) {
  if (dot) {
    const GraphFillStyle& f = FillStyle(style);
    return GdiSymbol{0, colour ? f.colour : GdiGrey(f.grey), true};
  }
  const GraphSymbolStyle* s = GetSymbolStyle(style);
  if (!s) s = GetSymbolStyle(1);
  if (colour) return GdiSymbol{s->colour_shape, s->colour, s->colour_filled != 0};
  return GdiSymbol{s->bw_shape, GdiGrey(s->grey), s->bw_filled != 0};
}

// Only a device with one plane, one bit per pixel and 0 to 2 colours counts as monochrome. A
// negative colour count therefore means colour, as do all other targets.
bool GdiDeviceHasColour(int target, int planes, int bits_per_pixel, int colours) {
  if (target != kGdiDevice) return true;
  return !(planes == 1 && bits_per_pixel == 1 && colours >= 0 && colours <= 2);
}

// Moves text towards its own top, whichever way it is turned. Escapement is in tenths of a degree,
// so at 900 the top faces left: vertical 1 with height 20 gives {-10, 0}. Angles other than the
// three quarter turns are handled as unturned.
GdiShift GdiTextShift(int vertical, int escapement, int height, int leading) {
  const int shift = vertical == 1 ? height / 2 : vertical == 3 ? height : leading;
  switch (escapement) {
    case 900: return GdiShift{-shift, 0};
    case 1800: return GdiShift{0, shift};
    case 2700: return GdiShift{shift, 0};
    default: return GdiShift{0, -shift};
  }
}

GdiAlign GdiHorizontalAlign(int horizontal) {
  return horizontal == 2 ? GdiAlign::kRight : horizontal == 3 ? GdiAlign::kLeft : GdiAlign::kCentre;
}

// Swaps the two extents and rescales them by dx and dy. With x 100, y 20, dx 100 and dy 200 the
// result is 11 by 201. If either factor is not positive, both become 1 and the extents are just
// swapped.
void GdiQuarterTurnExtent(int64_t x, int64_t y, int dx, int dy, int64_t* turned_x, int64_t* turned_y) {
  if (dx <= 0 || dy <= 0) dx = dy = 1;
  *turned_x = y * dx / dy + 1;
  *turned_y = x * dy / dx + 1;
}

GdiMapping GdiTargetMapping(int target, int32_t left, int32_t top, int32_t right, int32_t bottom,
                            int32_t screen_pixels_x, int32_t screen_pixels_y, int32_t screen_mm_x,
                            int32_t screen_mm_y) {
  GdiMapping m;
  switch (target) {
    case kGdiMetafileSpace:
      m.anisotropic = true;
      m.window_width = 6400;
      m.window_height = 4800;
      m.width = m.viewport_width = right - left;
      m.height = m.viewport_height = bottom - top;
      break;
    case kGdiMetafileHundredths: {
      m.anisotropic = true;
      m.width = m.window_width = right;
      m.height = m.window_height = bottom;
      // The product is formed in 64 bits before dividing, to avoid overflow and early rounding.
      // For example, 10000 hundredths on a screen of 1920 pixels and 500 mm give 384 pixels.
      // Without a usable screen size the value passes through unscaled.
      const auto pixels = [](int32_t hundredths, int32_t resolution, int32_t mm) {
        return mm > 0 ? static_cast<int32_t>(int64_t{hundredths} * resolution / (int64_t{mm} * 100)) : hundredths;
      };
      m.viewport_width = pixels(right, screen_pixels_x, screen_mm_x);
      m.viewport_height = pixels(bottom, screen_pixels_y, screen_mm_y);
      break;
    }
    default:
      m.origin_x = left;
      m.origin_y = top;
      m.width = right - left;
      m.height = bottom - top;
      break;
  }
  return m;
}

// The page factors are fixed point, with 65536 standing for 1.0. Adding the absolute values of
// each pair keeps the scale under a quarter turn, when one of the two is zero. The smaller of the
// two directions wins: 12 points at reference size give 12 across and 16 up, so the height is 12.
int GdiFontHeight(int points, int32_t w, int32_t h, int32_t reference_width, int32_t reference_height,
                  const GraphTransform& page) {
  if (reference_width <= 0 || reference_height <= 0) return 1;
  const double across = points * static_cast<double>(w) / reference_width *
                        (std::fabs(static_cast<double>(page.a)) + std::fabs(static_cast<double>(page.b))) / 65536.0;
  const double up = points * static_cast<double>(h) / reference_height *
                    (std::fabs(static_cast<double>(page.d)) + std::fabs(static_cast<double>(page.e))) / 65536.0;
  const double height = std::min(up * 4.0 / 3.0, across);
  return static_cast<int>(std::clamp(std::lround(height), 1L, 1L << 20));
}

// Maps PostScript font names to Windows faces. The match is exact, and other names pass through
// unchanged.
std::string GdiFaceName(const std::string& face) {
  if (face.empty() || face == "Helvetica") return "Arial";
  if (face == "Times-Roman") return "Times New Roman";
  if (face == "Courier") return "Courier New";
  return face;
}
