// The GDI player's arithmetic, kept apart from device contexts so that it
// runs without a window system: pens, brushes and symbols from the style
// tables, shades, whether a device shows colour, where text goes for its
// alignment and direction, extents of turned text, the mapping of each
// drawing target and the height of a font. The Win32 player
// (app/win32/wmfplayer) applies them to a device context.
//
// Colours are COLORREF values, 0x00BBGGRR, as the style tables keep them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/format/transform.h"
#include "graphics/style/styles.h"

// Drawing targets of the GDI player.
enum GdiTarget : int {
  kGdiDevice = 0,          // a screen, printer or bitmap: device pixels
  kGdiMetafileSpace = 1,   // a metafile in a 6400 x 4800 space (no caller uses it)
  kGdiMetafileHundredths = 2,  // a metafile in hundredths of a millimetre
};

// Hatch styles of GDI brushes (the values of Win32's HS_ constants); a solid
// brush has none.
namespace gdihatch {
constexpr int kSolid = -1;
constexpr int kHorizontal = 0;
constexpr int kVertical = 1;
constexpr int kFallingDiagonal = 2;  // HS_FDIAGONAL: \\\ .
constexpr int kRisingDiagonal = 3;   // HS_BDIAGONAL: ///
constexpr int kCross = 4;
constexpr int kDiagonalCross = 5;
}  // namespace gdihatch

// round(line scale x width x 4/3), where 2 becomes 3 and 0 becomes 1.
int GdiPenWidth(double line_scale, double width);
// The larger of the pen width and round(2 x line scale).
int GdiDashUnit(double line_scale, int pen_width);
// Each entry of the dash pattern times the unit, plus 1; none for a solid pattern.
std::vector<uint32_t> GdiDashLengths(const DashPattern& pattern, int unit);

// The grey level g (0 black, 1 white) as g x 255 in each channel.
uint32_t GdiGrey(double grey);
// Each channel blended toward 255 by f = (index + 1) / (count + 1).
uint32_t GdiShade(uint32_t colour, int index, int count);

struct GdiPen {
  uint32_t colour = 0;
  int width = 1;
  std::vector<uint32_t> dashes;  // empty: solid
  bool operator==(const GdiPen&) const = default;
};
// The pen of a line style (style 0 for a number outside the table): its
// colour variant when colour is set, else its black-and-white variant with
// its grey. Kind 1 raises the width to at least 1.5, kind 2 forces the
// dotted pattern 7.
GdiPen GdiLinePen(int style, bool colour, int kind, double line_scale);
// The pen of SetLineWeight: width 1.5 (weight non-zero) or 1, solid, black.
GdiPen GdiWeightPen(int weight, double line_scale);

struct GdiBrush {
  uint32_t colour = 0;
  int hatch = gdihatch::kSolid;
  bool operator==(const GdiBrush&) const = default;
};
// The brush of a fill style (style 0 for a number outside the table): its
// pattern as a hatch (pattern 0 solid) in its colour or grey.
GdiBrush GdiFillBrush(int style, bool colour);
// A solid brush of the fill style's colour (or grey) shaded for the band.
GdiBrush GdiShadeBrush(int style, bool colour, int index, int count);

struct GdiSymbol {
  int shape = 1;
  uint32_t colour = 0;
  bool filled = false;
  bool operator==(const GdiSymbol&) const = default;
};
// The symbol of a symbol style (style 1 outside the table); with the dot
// flag a filled circle in the colour (or grey) of the fill style of that
// number.
GdiSymbol GdiSymbolLook(int style, bool colour, bool dot);

// Whether the device shows colour: metafiles always; a device (target 0)
// not when it has one plane of one bit and at most 2 colours (colours
// below 0 count as many).
bool GdiDeviceHasColour(int target, int planes, int bits_per_pixel, int colours);

// Where the point of a text moves for its vertical alignment (1 centre: half
// the height, 2 top: the font's internal leading, so that its em square hangs
// from the point, as the exports place text; 3 bottom: the whole height):
// escapement 0 moves y up, 900 x left, 1800 y down and 2700 x right (device
// y grows downward).
struct GdiShift {
  int dx = 0, dy = 0;
  bool operator==(const GdiShift&) const = default;
};
GdiShift GdiTextShift(int vertical, int escapement, int height, int leading = 0);
// The text alignment of the device: horizontal 2 right, 3 left, else centre.
enum class GdiAlign { kCentre, kRight, kLeft };
GdiAlign GdiHorizontalAlign(int horizontal);

// The extent (x along the text, y its height) of text turned a quarter:
// exchanged and corrected by the device's pixel densities, x' = y dx / dy + 1
// and y' = x dy / dx + 1.
void GdiQuarterTurnExtent(int64_t x, int64_t y, int dx, int dy, int64_t* turned_x, int64_t* turned_y);

// How a target maps the drawing rectangle (left, top, right, bottom) onto
// the device context.
struct GdiMapping {
  bool anisotropic = false;  // else MM_TEXT
  int32_t origin_x = 0, origin_y = 0;       // where the picture's corner goes (viewport origin)
  int32_t window_width = 0, window_height = 0;      // window extent (anisotropic)
  int32_t viewport_width = 0, viewport_height = 0;  // viewport extent (anisotropic)
  int32_t width = 0, height = 0;            // drawing width and height W and H
  bool operator==(const GdiMapping&) const = default;
};
// Target 0: MM_TEXT with the picture's corner at (left, top), W = right - left,
// H = bottom - top. Target 1: 6400 x 4800 onto W x H. Target 2: the window
// extent (right, bottom) in hundredths of a millimetre, the viewport in the
// screen's pixels (0.01 mm x resolution / (size in mm x 100)), W = right and
// H = bottom. screen_*: HORZRES, VERTRES, HORZSIZE, VERTSIZE of the screen.
GdiMapping GdiTargetMapping(int target, int32_t left, int32_t top, int32_t right, int32_t bottom,
                            int32_t screen_pixels_x, int32_t screen_pixels_y, int32_t screen_mm_x,
                            int32_t screen_mm_y);

// The character height of a font of the point size on a W x H device whose
// reference page is reference_width x reference_height points: a point is
// W / reference_width units across and H / reference_height up, scaled by
// the page transform (orientation and fixed aspect); the height is the
// smaller of 4/3 of the vertical extent and the horizontal extent, at least 1.
int GdiFontHeight(int points, int32_t w, int32_t h, int32_t reference_width, int32_t reference_height,
                  const GraphTransform& page);

// The face the system is asked for: the PostScript names Helvetica,
// Times-Roman and Courier as Arial, Times New Roman and Courier New; any
// other face as it is ("Arial" for none).
std::string GdiFaceName(const std::string& face);
