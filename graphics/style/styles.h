// The three style tables that turn a style number of a graph record into
// drawing attributes, each with a colour and a black-and-white variant, and
// the style-definition lines that redefine them.
//
// Colours are BBGGRR (blue in the high byte). Dash patterns 0-7 (0 solid, 7
// the dotted grid line), fill patterns 0-6 (0 solid), symbol shapes 0-12.
#pragma once
#include <cstdint>
#include <string_view>

struct GraphLineStyle {
  int32_t colour_pattern = 0;
  double colour_width = 1.0;
  uint32_t colour = 0;
  int32_t bw_pattern = 0;
  double bw_width = 1.0;
  double grey = 0.0;
};

struct GraphFillStyle {
  int32_t colour_pattern = 0;
  uint32_t colour = 0;
  int32_t bw_pattern = 0;
  double grey = 0.0;
};

struct GraphSymbolStyle {
  int32_t colour_shape = 1;
  uint32_t colour = 0;
  int32_t colour_filled = 0;
  int32_t bw_shape = 1;
  double grey = 0.0;
  int32_t bw_filled = 0;
};

inline constexpr int kLineStyleFirst = -1;  // -1 grid lines, 0 axes and frames
inline constexpr int kFillStyleFirst = 0;   // 0 shading
inline constexpr int kSymbolStyleFirst = 1;
inline constexpr int kStyleLast = 30;

inline constexpr int kDashPatterns = 8;
inline constexpr int kFillPatterns = 7;
inline constexpr int kSymbolShapes = 13;

// The dash lengths of a dash pattern, in dash units (a dash, a gap, ...);
// no lengths for pattern 0 (solid) and for a number outside the table.
struct DashPattern {
  int count = 0;
  int lengths[6] = {};
};
const DashPattern& GetDashPattern(int pattern);

// Null for a number outside the table.
const GraphLineStyle* GetLineStyle(int number);
const GraphFillStyle* GetFillStyle(int number);
const GraphSymbolStyle* GetSymbolStyle(int number);

// Applies one line KIND_MODE_N=PATTERN,VALUE[,EXTRA] (KIND LINE, FILL or
// SYMBOL; MODE COLOR or BW; case ignored; N 1-30). LINE lines carry a width
// and SYMBOL lines a filled flag in EXTRA; colours are hexadecimal, greys
// reals from 0 to 1. Only the named variant changes. False, with nothing
// changed, for a line that is not one or whose values lie outside their
// tables.
bool ParseStyleLine(std::string_view line);

// The built-in tables.
void ResetGraphStyles();
