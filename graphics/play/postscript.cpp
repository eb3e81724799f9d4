/*
 * Writes a picture as PostScript by playing it twice. In the measuring pass Emit and Xy produce no
 * text while MapPoint gathers the extent of the points; in the writing pass BeginDocument turns
 * that extent into the bounding box and the primitives append their operators. LoadSupportFiles
 * has to succeed before Export, because the prolog and postlog are copied from the strings it
 * fills. Flags for the open path, the font, the colour and the line style record what the page's
 * graphics state no longer matches, so each is written again when the next primitive needs it.
 */
#include "graphics/play/postscript.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "core/base/hooks.h"
#include "core/base/paths.h"
#include "graphics/style/styles.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// LineTo strokes and restarts a path at this many segments, so a long curve does not pile up in
// the interpreter as one path.
constexpr int kSegmentsPerPath = 1500;

// Output is cut at 511 characters without notice, so strings of open length, such as label text,
// are joined by concatenation instead.
std::string Format(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

const char* const kFillProcedures[kFillPatterns] = {"fill",      "HATCHCROSS", "HATCHUP",   "HATCHDOWN",
                                                    "HATCHCHECK", "HATCHVERT",  "HATCHHORIZ"};

// Red is the low byte of rgb: 0x0000FF gives 1 0 0. Grey is clamped and rounded down to a step of
// 1/255, so 0.5 is written as 0.4980.
std::string ColourOperator(bool colour, uint32_t rgb, double grey) {
  if (colour)
    return Format("%6.4lf %6.4lf %6.4lf setrgbcolor", (rgb & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                  ((rgb >> 16) & 0xFF) / 255.0);
  return Format("%6.4lf setgray", std::floor(std::clamp(grey, 0.0, 1.0) * 255.0) / 255.0);
}

// The lines of a text file found beside the program (or in the current
// folder): false when it is missing or cannot be read whole.
bool ReadSupportFile(const char* name, std::string* text, bool* missing) {
  std::string path;
  *missing = !FindFileOnPath(name, &path);
  if (*missing) return false;
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) {
    *missing = true;
    return false;
  }
  // A line longer than the buffer arrives in pieces and is joined again by the appends.
  char line[512];
  while (std::fgets(line, sizeof line, f)) *text += line;
  const bool ok = !std::ferror(f);
  std::fclose(f);
  // A closing newline lets whatever is emitted next, such as the Pages comment after the postlog,
  // start on its own line.
  if (!text->empty() && text->back() != '\n') *text += '\n';
  return ok;
}
}  // namespace

std::string PostScriptCreationDate() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // SOURCE_DATE_EPOCH, when set, replaces the clock and is read as UTC, so repeated builds get the
  // same header whatever the time zone.
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch && *epoch) {
    now = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
    gmtime_r(&now, &tm);
  } else {
    localtime_r(&now, &tm);
  }
  // The half of the day is taken before the hour is reduced: 13 becomes 1 PM and 0 becomes 12 AM.
  const bool pm = tm.tm_hour >= 12;
  tm.tm_hour %= 12;
  if (tm.tm_hour == 0) tm.tm_hour = 12;
  char text[64];
  std::strftime(text, sizeof text, "%a %b %e %H:%M:%S", &tm);
  return Format("%%%%CreationDate: %.19s %s\n", text, pm ? "PM" : "AM");
}

// Escapes have three octal digits, so a digit that follows is not absorbed: byte 0xE9 and then 1
// become \3511.
std::string PostScriptText(const std::string& text) {
  std::string out = "(";
  for (const unsigned char c : text) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 32 || c > 126) {
      out += Format("\\%03o", c);
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + ")";
}

// Delimiters are dropped because they would end the PostScript name early, and spaces become
// hyphens: Times Roman gives Times-Roman. Only the first 40 bytes count, and an empty result falls
// back to Helvetica.
std::string PostScriptFaceName(const std::string& face) {
  std::string name;
  for (size_t i = 0; i < face.size() && i < 40; ++i) {
    const unsigned char c = static_cast<unsigned char>(face[i]);
    if (c == ' ') name += '-';
    else if (c > 32 && c < 127 && std::strchr("()<>[]{}/%", c) == nullptr) name += static_cast<char>(c);
  }
  return name.empty() ? "Helvetica" : name;
}

// The scale takes device units to points: 3000 by 2400 units become 720 by 576 points at 0.24, or
// 576 by 460.8 at 0.192.
PostScriptPlayer::PostScriptPlayer(bool unturned, std::string* out)
    : GraphPlayer(3000, 2400, 720, 576, false, 1), unturned_(unturned), scale_(unturned ? 0.192 : 0.24), out_(out) {}

void PostScriptPlayer::Emit(const std::string& text) {
  if (mode_ == kWrite) *out_ += text;
}

std::string PostScriptPlayer::Xy(PlayPoint p) {
  // The mapping comes before the mode test because the measuring pass relies on its side effect.
  const DevicePoint d = MapPoint(p);
  // The measuring pass only needs the extent.
  if (mode_ != kWrite) return std::string();
  return Format("%.2lf %.2lf ", static_cast<double>(d.x) * scale_, static_cast<double>(d.y) * scale_);
}

DevicePoint PostScriptPlayer::MapPoint(PlayPoint p) {
  const DevicePoint d = GraphPlayer::MapPoint(p);
  if (mode_ == kMeasure) {
    // The first point seeds both corners, so nothing left from an earlier extent can widen the new
    // one.
    if (!reached_) {
      min_ = max_ = d;
      reached_ = true;
    }
    min_.x = std::min(min_.x, d.x);
    min_.y = std::min(min_.y, d.y);
    max_.x = std::max(max_.x, d.x);
    max_.y = std::max(max_.y, d.y);
  }
  return d;
}

void PostScriptPlayer::UpdateLineScale() {
  GraphPlayer::UpdateLineScale();
  if (mode_ != kMeasure) return;
  // Mapping the four corners makes the box cover the whole frame, even where nothing is drawn.
  for (const PlayPoint corner : {PlayPoint{0, 0}, PlayPoint{65535, 0}, PlayPoint{0, 65535}, PlayPoint{65535, 65535}})
    MapPoint(corner);
}

// Called before operators that change the pen or paint something else; otherwise the pending lines
// would be stroked with the new settings.
void PostScriptPlayer::EndPath() {
  if (!path_open_) return;
  Emit("stroke\n");
  path_open_ = false;
  segments_ = 0;
}

bool PostScriptPlayer::BeginDocument() {
  Emit("%!PS-Adobe-1.0\n");
  Emit("%%Creator: DodOZOD\n");
  Emit(PostScriptCreationDate());
  if (mode_ == kWrite) {
    const double xs = static_cast<double>(max_.x - min_.x) * scale_, ys = static_cast<double>(max_.y - min_.y) * scale_;
    // The box gets a 3% margin on each side, hence 1.06 for the size. An extent of 3000 units at
    // 0.24 is 720 points, written as 763.
    const double left = min_.x * scale_ - 0.03 * xs, right = max_.x * scale_ + 0.03 * xs;
    const double bottom = min_.y * scale_ - 0.03 * ys;
    const double width = 1.06 * xs, height = 1.06 * ys;
    if (unturned_) {
      Emit(Format("%%%%BoundingBox: 0 0 %.lf %.lf\n", width, height));
      Emit(Format("/KPXHORZ %.lf def/KPXVERT %.lf def/ROTATE 0 def\n", -left, -bottom));
    } else {
      // The turned page swaps width and height, and its horizontal shift starts from the right
      // edge.
      Emit(Format("%%%%BoundingBox: 0 0 %.lf %.lf\n", height, width));
      Emit(Format("/KPXHORZ %.lf def/KPXVERT %.lf def\n", -right, -bottom));
    }
  }
  Emit(prolog_);
  return true;
}

bool PostScriptPlayer::EndDocument() {
  Emit(postlog_);
  Emit(Format("%%%%Pages: %d\n", graph_count_));
  return true;
}

bool PostScriptPlayer::BeginGraph() {
  ++graph_count_;
  Emit(Format("%%%%Page: ? %d\nsave\nnewpath\n", graph_count_));
  path_open_ = false;
  segments_ = 0;
  // The restore that ended the previous page undid its setfont, so the first text of this page
  // must select the font again.
  font_changed_ = true;
  colour_set_ = false;
  return true;
}

bool PostScriptPlayer::EndGraph() {
  EndPath();
  Emit("showpage\nrestore\n");
  return true;
}

void PostScriptPlayer::MoveTo(PlayPoint p) {
  // A fill set the colour since the line style was chosen: choose it again.
  if (line_stale_) {
    // Lines already in the path are stroked in the old style before the style text is repeated.
    EndPath();
    Emit(line_text_);
    line_stale_ = false;
  }
  Emit(Xy(p) + "moveto\n");
  path_open_ = true;
}

void PostScriptPlayer::LineTo(PlayPoint p) {
  // PostScript lineto needs a current point, so without an open path the call becomes a move.
  if (!path_open_) {
    MoveTo(p);
    return;
  }
  Emit(Xy(p) + "lineto\n");
  if (++segments_ >= kSegmentsPerPath) {
    // The point waits on the operand stack while stroke clears the path, so the next segment
    // continues from the same place.
    Emit("currentpoint stroke moveto\n");
    segments_ = 0;
  }
}

void PostScriptPlayer::StrokePath() {
  if (!path_open_) return;
  Emit("currentpoint stroke moveto\n");
  segments_ = 0;
}

void PostScriptPlayer::DrawPoint(PlayPoint p) {
  MoveTo(p);
  Emit(Xy(p) + "DOT\n");
}

void PostScriptPlayer::DrawRectangle(PlayPoint a, PlayPoint b, bool outlined) {
  EndPath();
  Emit(Xy(a) + Xy(b) + "BOX " + fill_ + (outlined ? " THIN OUTLINE" : "") + " newpath\n");
  // The fill has changed the colour, so the next MoveTo must repeat the line style, if one was
  // ever set.
  line_stale_ = !line_text_.empty();
}

void PostScriptPlayer::FillQuad(const PlayPoint q[4]) {
  EndPath();
  Emit(Xy(q[0]) + Xy(q[1]) + Xy(q[2]) + Xy(q[3]) + "POLYGON " + fill_ + " newpath\n");
  line_stale_ = !line_text_.empty();
}

void PostScriptPlayer::DrawTextBox(PlayPoint low, PlayPoint high, bool flag) {
  EndPath();
  Emit(Xy(low) + Xy(high) + "BOX  WHITEOUT " + (flag ? "THIN OUTLINE" : "") + "\n");
}

void PostScriptPlayer::SetLineStyle(int style, int colour, int kind) {
  const GraphLineStyle* s = GetLineStyle(style);
  if (!s) s = GetLineStyle(0);
  const bool in_colour = colour != 0;
  double width = in_colour ? s->colour_width : s->bw_width;
  int pattern = in_colour ? s->colour_pattern : s->bw_pattern;
  // Kind 1 sets a minimum width of 1.5; kind 2 replaces the style's own pattern with number 7,
  // still subject to the clamp below.
  if (kind == 1) width = std::max(width, 1.5);
  if (kind == 2) pattern = 7;
  EndPath();
  // Thickness never falls below one point: width 6 at line scale 1 and 0.24 gives 1.92, while
  // width 2 gives 0.64 and is raised to 1.
  const double w = std::max(line_scale_ * scale_ * width * 4.0 / 3.0, 1.0);
  std::string text = width == 0 ? std::string("THIN") : Format("%lg THICK", w);
  const std::string op = ColourOperator(in_colour, s->colour, s->grey);
  pattern = std::clamp(pattern, 0, kDashPatterns - 1);
  if (pattern == 0) {
    text += " LINESOLID " + op + "\n";
  } else {
    // Dash lengths grow with the line's thickness, so thick lines do not close their own gaps.
    const double unit = std::max(2 * line_scale_ * scale_, w);
    text += " [";
    const DashPattern& dashes = GetDashPattern(pattern);
    for (int k = 0; k < dashes.count; ++k) text += Format("%6.2lf ", dashes.lengths[k] * unit);
    text += "] 0 setdash " + op + "\n";
  }
  Emit(text);
  line_text_ = text;
  line_stale_ = false;
  colour_set_ = true;
}

void PostScriptPlayer::SetLineWeight(int weight) {
  EndPath();
  Emit(weight != 0 ? "1.0 THICK\n" : "THIN\n");
}

// Writes nothing itself: fill_ is held until DrawRectangle or FillQuad puts it after the shape. An
// unknown style uses style 0.
void PostScriptPlayer::SetFillStyle(int style, int colour) {
  const GraphFillStyle* s = GetFillStyle(style);
  if (!s) s = GetFillStyle(0);
  const bool in_colour = colour != 0;
  const int pattern = std::clamp(in_colour ? s->colour_pattern : s->bw_pattern, 0, kFillPatterns - 1);
  fill_ = ColourOperator(in_colour, s->colour, s->grey) + " " + kFillProcedures[pattern];
  colour_set_ = true;
}

void PostScriptPlayer::SetFillShade(int style, int colour, int index, int count) {
  const GraphFillStyle* s = GetFillStyle(style);
  if (!s) s = GetFillStyle(0);
  // Bands nearer the middle are darker: the grey moves from light to the style's.
  const double share = count > 0 ? 1.0 - static_cast<double>(index) / count : 1.0;
  if (colour != 0) {
    uint32_t rgb = 0;
    for (int k = 0; k < 3; ++k) {
      // Each channel fades separately: 55 at a share of 0.75 becomes 255 - 200 * 0.75 = 105.
      const double c = ((s->colour >> (8 * k)) & 0xFF);
      rgb |= static_cast<uint32_t>(std::lround(255 - (255 - c) * share)) << (8 * k);
    }
    fill_ = ColourOperator(true, rgb, 0) + " fill";
  } else {
    fill_ = ColourOperator(false, 0, 1.0 - (1.0 - s->grey) * share) + " fill";
  }
  colour_set_ = true;
}

void PostScriptPlayer::SetSymbolStyle(int style, int colour, bool dot) {
  const GraphSymbolStyle* s = GetSymbolStyle(style);
  if (!s) s = GetSymbolStyle(1);
  const bool in_colour = colour != 0;
  // The shape becomes the body of a SYMBOL procedure with radius 1, so DrawSymbol need only pass
  // angle, size and position.
  std::string text = "/SYMBOL {SYMBOLIN " + ColourOperator(in_colour, s->colour, s->grey) + "\n";
  bool filled = (in_colour ? s->colour_filled : s->bw_filled) != 0;
  if (dot) {
    text += "0.0 0.0 1.0 0 360 arc closepath\n";
    filled = true;
  } else {
    bool first = true;
    for (const SymbolItem& item : SymbolShape(in_colour ? s->colour_shape : s->bw_shape)) {
      const double angle = item.angle * 2 * kPi / 64;
      if (item.command == 0x41) continue;
      if (item.command == 0x42) {
        text += "0.0 0.0 1.0 0 360 arc closepath\n";
        first = false;
        continue;
      }
      // An open figure has no inside to paint, so one such item switches the whole symbol from
      // fill to stroke.
      if (item.command == 0x44) filled = false;
      const bool move = first || item.command == 0x40 || item.command == 0x44;
      text += Format("%lg %lg %s\n", std::cos(angle), std::sin(angle), move ? "moveto" : "lineto");
      first = false;
    }
  }
  text += filled ? "fill\n" : "stroke\n";
  text += "SYMBOLOUT } def\n";
  EndPath();
  Emit(text);
  colour_set_ = true;
}

void PostScriptPlayer::SetSymbolSize(int32_t size) {
  GraphPlayer::SetSymbolSize(size);
  const double device = std::min(DeviceExtentX(size), DeviceExtentY(size));
  symbol_points_ = device * scale_;
  // A symbol of no size is drawn at half a point instead of collapsing to nothing.
  if (symbol_points_ <= 0) symbol_points_ = 0.5;
}

void PostScriptPlayer::DrawSymbol(PlayPoint p) {
  EndPath();
  Emit(Format("%2d %.2f ", state_.orientation != 0 ? 90 : 0, symbol_points_) + Xy(p) + "SYMBOL\n");
}

void PostScriptPlayer::SetFontSize(int points) {
  GraphPlayer::SetFontSize(points);
  // Ten points come out as 10 at scale 0.24 and as 8 at 0.192, so text shrinks with the drawing.
  const double size = points * static_cast<double>(width_) / reference_width_ * scale_;
  // The font setters only raise a flag; DrawText writes one findfont for however many changes came
  // before it.
  if (size != font_points_) font_changed_ = true;
  font_points_ = size;
}

void PostScriptPlayer::SetFontStyle(bool bold, bool italic) {
  GraphPlayer::SetFontStyle(bold, italic);
  const int code = 2 * (bold ? 1 : 0) + (italic ? 1 : 0);
  if (code != font_style_) font_changed_ = true;
  font_style_ = code;
}

void PostScriptPlayer::SetFontFace(const std::string& name) {
  GraphPlayer::SetFontFace(name);
  if (name != font_face_) font_changed_ = true;
  font_face_ = name;
}

void PostScriptPlayer::SetTextDirection(int code) {
  GraphPlayer::SetTextDirection(code);
}

void PostScriptPlayer::DrawText(const std::string& text, int horizontal, int vertical, PlayPoint p) {
  EndPath();
  if (font_changed_) {
    std::string face = PostScriptFaceName(font_face_);
    std::string lower = face;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Helvetica and Courier name their slanted faces Oblique, not Italic, so bold italic Courier
    // becomes Courier-BoldOblique.
    const bool oblique = lower == "helvetica" || lower == "courier";
    static const char* const kSuffix[2][4] = {{"", "-Italic", "-Bold", "-BoldItalic"},
                                              {"", "-Oblique", "-Bold", "-BoldOblique"}};
    Emit(Format("/%s%s findfont %lf scalefont setfont\n", face.c_str(), kSuffix[oblique ? 1 : 0][font_style_ & 3],
                font_points_));
    font_changed_ = false;
  }
  // Labels are black, so a colour set since the last text is cancelled here, and the line style is
  // marked for repeating at the next MoveTo.
  if (colour_set_) {
    Emit("0 0 0 setrgbcolor 0 setgray\n");
    colour_set_ = false;
    line_stale_ = !line_text_.empty();
  }
  const int e = state_.escapement;
  const char* direction = e == 900 ? "LEFTAXIS " : e == 2700 ? "RIGHTAXIS " : e == 1800 ? "UPSIDEDOWN " : "";
  const char* h = horizontal == 2 ? "HRIGHT " : horizontal == 3 ? "HLEFT " : "HCENTER ";
  const char* v = vertical == 2 ? "VTOP " : vertical == 3 ? "VBOTTOM " : "VCENTER ";
  Emit(PostScriptText(text) + " " + Xy(p) + "BEGTEXT " + direction + h + v + "ENDTEXT\n");
}

void PostScriptPlayer::SelectPen(int) { EndPath(); }

bool PostScriptPlayer::LoadSupportFiles(std::string* missing) {
  bool is_missing = false;
  // ReadSupportFile appends, so both strings are emptied first; a second load would otherwise
  // double them.
  prolog_.clear();
  postlog_.clear();
  if (!ReadSupportFile("prolog.pst", &prolog_, &is_missing)) {
    *missing = (is_missing ? "Missing PostScript file " : "Error copying file ") + std::string("prolog.pst");
    return false;
  }
  if (!ReadSupportFile("postlog.pst", &postlog_, &is_missing)) {
    *missing = (is_missing ? "Missing PostScript file " : "Error copying file ") + std::string("postlog.pst");
    return false;
  }
  return true;
}

// The order matters: the header written by the second pass needs the extent found by the first. A
// picture that maps no point gets a box of zero size.
void PostScriptPlayer::Export() {
  mode_ = kMeasure;
  reached_ = false;
  Play();
  if (!reached_) min_ = max_ = DevicePoint{};
  mode_ = kWrite;
  Play();
}
