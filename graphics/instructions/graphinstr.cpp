/*
 * Carries out the graph instructions: GraphDispatch picks a routine by the current instruction
 * code, and that routine turns options, slots and supplementary cards into drawing records. The
 * routines that draw graphs read and check most of their input first, then start the graph or
 * cell, and write titles, axes, plot area, decorations and data in that order, since later records
 * are drawn over earlier ones. Axis ranges are scaled before the maps from values to plot
 * positions are built, because scaling can move the ends. The maps of the last graph stay in
 * g_last, where the text instruction finds them. The option enums and the lists built near the end
 * must keep the same order.
 */
#include "graphics/instructions/graphinstr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "core/calendar/calendar.h"
#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprtypes.h"
#include "core/lang/opcodes.h"
#include "core/program/instable.h"
#include "core/program/lagcards.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "graphics/compose/compose.h"
#include "graphics/instructions/graphsave.h"
#include "graphics/record/pages.h"
#include "graphics/record/recorder.h"
#include "graphics/style/fonts.h"
#include "graphics/style/styles.h"
#include "instructions/functions/builtins.h"
#include "instructions/series/seriessupport.h"

namespace {

constexpr int32_t kReal = TemplateWord(kParamValue, kTypeReal);
constexpr int32_t kInteger = TemplateWord(kParamValue, kTypeInteger);
constexpr int32_t kText = TemplateWord(kParamValue, kTypeString);
const int32_t kTexts = TemplateWord(kParamValue, TypeCompose(kTypeString, kAggVector));
const int32_t kReals = TemplateWord(kParamValue, TypeCompose(kTypeReal, kAggVector));
const int32_t kIntegers = TemplateWord(kParamValue, TypeCompose(kTypeInteger, kAggVector));
const int32_t kMatrix = TemplateWord(kParamValue, TypeCompose(kTypeReal, kAggRectangular));
constexpr int32_t kPerEntry = TemplateWord(kParamPerEntry, kTypeReal);
constexpr int32_t kUnitWord = (kParamWord << 12) | 5;
// Upper limit on the supplementary lines of one GRAPH or SCATTER; CheckLineCount raises error 1501
// beyond it.
constexpr int kMaxLines = 20;

// ---- Option and slot readers --------------------------------------------------------
bool On(int k) { return OptionInt(k) != 0; }
// An option that is absent and one with a null pointer both give nullopt. The text is copied, so
// the result does not depend on the option's storage.
std::optional<std::string> Text(int k) {
  if (!OptionGiven(k) || !OptionPointer(k)) return std::nullopt;
  return std::string(static_cast<const char*>(OptionPointer(k)));
}
// The pointer leads into the optional's own string, so the optional must outlive its use. That is
// why callers hold titles and labels in named locals instead of passing Text(k) directly.
const char* TextOrNull(const std::optional<std::string>& t) { return t ? t->c_str() : nullptr; }
// A missing value counts as an option not given, so a caller's value_or default or computed range
// applies to it too.
std::optional<double> Real(int k) {
  if (!OptionGiven(k) || !OptionPointer(k)) return std::nullopt;
  const double v = *static_cast<const double*>(OptionPointer(k));
  if (!IsValidValue(v)) return std::nullopt;
  return v;
}
ArrayDescriptor* Array(int k) { return OptionGiven(k) ? static_cast<ArrayDescriptor*>(OptionPointer(k)) : nullptr; }
int32_t SlotInt(int n, int32_t fallback) { return seriesinstr::SlotInteger(n, fallback); }

// The elements of a vector of reals (an array of any shape, in storage order).
std::vector<double> Reals(ArrayDescriptor* a) {
  // A null descriptor gives an empty vector, which callers read as "option not given".
  std::vector<double> v;
  if (!a) return v;
  int32_t rows = 0, columns = 0;
  ArrayGetData(a, &rows, &columns);
  const int32_t n = a->shape == kShapeVector ? rows : rows * columns;
  for (int32_t i = 1; i <= n; ++i) {
    // Elements are numbered from 1 and run down the columns: with 3 rows, i = 5 is row 2, column
    // 2.
    const void* p = a->shape == kShapeVector ? GetVectorElement(a, i) : GetArrayElement(a, (i - 1) % rows + 1, (i - 1) / rows + 1);
    // An element without storage becomes a missing value instead of being left out, so the
    // positions of the later elements hold.
    double d = MissingValue;
    if (p) {
      // Integer elements are widened to double; every other element type is read as an 8-byte
      // real.
      if ((a->elementType & kTypeMask) == kTypeInteger) {
        int32_t k;
        std::memcpy(&k, p, 4);
        d = k;
      } else {
        std::memcpy(&d, p, 8);
      }
    }
    v.push_back(d);
  }
  return v;
}

// The texts of a vector of strings, at least `at_least` of them (error 605).
std::vector<std::string> Texts(ArrayDescriptor* a, int32_t at_least) {
  // The dimension check has to come before ListLength is used. With at_least = 0 any length
  // passes, and a null string becomes "", so label i still belongs to item i.
  std::vector<std::string> out;
  if (!a) return out;
  CheckArrayDimensioned(a);
  if (ListLength(a) < at_least) RaiseError(605, at_least, 1, a->rows, a->columns);
  for (int32_t i = 1; i <= ListLength(a); ++i) {
    const auto* s = static_cast<const StringRecord*>(GetListElement(a, i));
    out.emplace_back(s ? CopyStringToTemp(s) : "");
  }
  return out;
}

// An N x 2 matrix option as its rows by columns (a[i], a[N + i]); a 2 x 1
// matrix counts as one row when one_column_row. Error 603 for another shape.
std::vector<double> PairRows(int k, const char* name, bool one_column_row, int32_t* count) {
  *count = 0;
  // An option not given returns no rows and a count of 0, on which WriteDecorations skips the
  // record.
  ArrayDescriptor* a = Array(k);
  if (!a) return {};
  int32_t rows = 0, columns = 0;
  ArrayGetData(a, &rows, &columns);
  if (a->shape == kShapeVector) columns = 1;
  // For a transposed array the stored sizes are swapped here and the indexes are swapped in at(),
  // so the rest of the function sees the logical matrix. Both swaps must stay together.
  if (a->transposed) std::swap(rows, columns);
  auto at = [&](int32_t i, int32_t j) {
    const void* p = GetArrayElement(a, a->transposed ? j : i, a->transposed ? i : j);
    double d = MissingValue;
    if (p) std::memcpy(&d, p, 8);
    return d;
  };
  // Two values in one column are taken as a single pair: (p, q) comes back as {p, q} with count 1,
  // the same layout a 1 x 2 matrix gives.
  if (one_column_row && rows == 2 && columns == 1) {
    *count = 1;
    return {at(1, 1), at(2, 1)};
  }
  if (columns != 2) RaiseError(603, rows, columns, name, "Nx2");
  // The two columns are stored one after the other: with 3 rows, row 1 is v[0] and v[3], row 3 is
  // v[2] and v[5].
  std::vector<double> v(static_cast<size_t>(rows) * 2);
  for (int32_t i = 0; i < rows; ++i) {
    v[static_cast<size_t>(i)] = at(i + 1, 1);
    v[static_cast<size_t>(rows + i)] = at(i + 1, 2);
  }
  *count = rows;
  return v;
}

// A picture option turned into a format; none when it is no picture.
std::optional<std::string> PictureOption(int k) {
  // Text returns a copy, so whatever PictureToFormat does to it leaves the option's own string
  // alone. Width and decimals are needed only for the call.
  std::optional<std::string> text = Text(k);
  if (!text) return std::nullopt;
  int width = 0, decimals = 0;
  if (!PictureToFormat(*text, &width, &decimals)) return std::nullopt;
  return text;
}
// Points into the optional, as TextOrNull does; null tells the axis writers that there is no
// picture.
const std::string* Ptr(const std::optional<std::string>& s) { return s ? &*s : nullptr; }

// One value of a card read with kTypeAny: 16 bytes.
struct CardCell {
  // What the bytes hold depends on the field's type: a series pointer, a string pointer, a number,
  // or up to 16 characters of a label stored in place.
  unsigned char bytes[16];
};

// Must run before vectors are sized by n: a negative count converted to size_t would ask for an
// enormous allocation.
void CheckLineCount(int32_t n) {
  if (n < 1 || n > kMaxLines) RaiseError(1501, "number", n, 1, kMaxLines);
}

// Supplementary line i (from 0) read as integers: series numbers and entries
// ('*' gives 0). The series number of a series, or 0.
std::vector<int32_t> ReadCardIntegers(int32_t i) {
  int32_t n = 0;
  const auto* values = static_cast<const int32_t*>(ReadSupplementaryCard(i, kTypeInteger, 0, &n, true));
  return std::vector<int32_t>(values, values + n);
}

// A field that is absent, a '*' (0) and a number without a series all end in error 506, so callers
// use the result without a null test.
SeriesRecord* CardSeries(const std::vector<int32_t>& card, size_t k) {
  SeriesRecord* s = k < card.size() && card[k] > 0 ? SeriesByNumber(card[k]) : nullptr;
  if (s == nullptr) RaiseError(506);
  return s;
}
// Trailing fields may be left off: a card with only a series number gives 0 for start, end and
// style, just as '*' would.
int32_t CardValue(const std::vector<int32_t>& card, size_t k) { return k < card.size() ? card[k] : 0; }

// The series' slice over the line's range; false when the range holds nothing.
bool LineSlice(SeriesRecord* s, int32_t start, int32_t end, GraphSeriesSlice* slice) {
  // A start or end that is not positive is left unset, and TrimRangeToSeries then fits the range
  // to the series. If an end is still unset afterwards, or the range is empty, the slice is left
  // untouched and the caller marks it as empty.
  EntryRange r;
  RangeInitUnset(&r);
  r.first = EntryParamOrUnset(start, start > 0);
  r.last = EntryParamOrUnset(end, end > 0);
  TrimRangeToSeries(&r, s, 0);
  if (r.first == kRangeEmpty || r.first == kRangeUnset || r.last == kRangeUnset || r.last < r.first) return false;
  // An entry below 1 that survives trimming is an error, not an empty line.
  if (r.first < 1) RaiseError(505, SeriesGetName(s));
  slice->values = seriesinstr::SeriesValues(s, r.first, r.last);
  slice->first = r.first;
  slice->last = r.last;
  return true;
}

// Default key label of a line: the series name, cut to 32 characters.
std::string SeriesLabel(SeriesRecord* s) { return std::string(SeriesGetName(s)).substr(0, 32); }

// The entry range of the graph (smallest start to largest end), the SMPL
// option's mask; error 510 without a usable entry.
EntryRange GraphEntryRange(const std::vector<GraphSeriesSlice*>& slices, int smpl_option) {
  EntryRange range;
  RangeInitUnset(&range);
  // Starting values that any real slice replaces: slices 1..40 and 10..60 give 1..60. If lo never
  // changes, every slice was empty.
  int32_t lo = INT32_MAX, hi = INT32_MIN;
  for (const GraphSeriesSlice* s : slices) {
    // Empty slices carry last = first - 1 and must not take part, or their first entry would
    // stretch the range.
    if (s->last < s->first) continue;
    lo = std::min(lo, s->first);
    hi = std::max(hi, s->last);
  }
  if (lo == INT32_MAX) RaiseError(510);
  range.first = lo;
  range.last = hi;
  range.defaultsPending = false;
  // The sample expression is evaluated over the range, so both ends have to be set before this.
  // RangeRequireEntries then checks what the mask has left.
  if (int64_t* code = seriesinstr::CodeOption(smpl_option)) BuildMaskFromExpression(&range, code);
  RangeRequireEntries(&range);
  return range;
}

// What GRTEXT places its text by: the maps of the last graph made.
struct LastGraph {
  // Until a graph has been made the maps mean nothing, so GRTEXT then ignores its X, Y and ENTRY
  // options.
  bool any = false;
  // Tells GRTEXT which horizontal lookup applies: X through the horizontal map when true, ENTRY
  // through first..last when false.
  bool scatter = false;
  GraphAxisMap vertical;
  GraphAxisMap horizontal;
  int32_t first = 1, last = 0;  // the entry axis of a time-series graph
} g_last;

// Callers pass the base setup, so after a graph with a separate overlay scale a Y given to GRTEXT
// is measured on the base axis, not on the overlay's. GCONTOUR passes scatter = true because it
// too has a horizontal value map.
void KeepMaps(const GraphSetup& setup, bool scatter) {
  g_last.any = true;
  g_last.scatter = scatter;
  g_last.vertical = setup.value_map;
  g_last.horizontal = setup.horizontal_map;
  g_last.first = setup.first;
  g_last.last = setup.last;
}

// Style numbers are positions in kGraphStyles counted from 1, so these are STA, VER and FAN. Their
// series are written by VgrWriteBarData, the other styles by VgrWriteSeriesData.
bool IsGroupedStyle(int style) { return style == 4 || style == 6 || style == 10; }
void WriteData(const GraphSetup& setup) {
  if (IsGroupedStyle(setup.style))
    VgrWriteBarData(setup);
  else
    VgrWriteSeriesData(setup);
}

// Brings zero into the range so that bars have a base line: 5..20 becomes 0..20, -8..-3 becomes
// -8..0, and -2..7 stays as it is.
void WidenToZero(double* lo, double* hi) {
  if (*lo >= 0) *lo = 0;
  if (*hi <= 0) *hi = 0;
}

// ---- GRAPH ---------------------------------------------------------------------------------
enum GraphOpt {
  // Each name is the position of its option in g_graph_options, and OptionInt and the other
  // readers go by that position alone. An option added or moved here must be added or moved in
  // BuildGraphOptions too, or every later option reads its neighbour's value.
  kGrWin, kGrSam, kGrHea, kGrSub, kGrFoo, kGrHla, kGrVla, kGrPat, kGrSty, kGrKey, kGrKla, kGrKhe, kGrKwi,
  kGrKbo, kGrMax, kGrMin, kGrSca, kGrExt, kGrAxi, kGrVti, kGrSha, kGrGri, kGrNum, kGrTic, kGrDat, kGrXla,
  kGrOve, kGrOma, kGrOmi, kGrOvc, kGrOvl, kGrOvs, kGrOvk, kGrOvr, kGrLog, kGrPic, kGrKsa, kGrBox, kGrVgr,
  kGrFra, kGrSmp
};
// Empty until BuildGraphOptions fills it. Registration takes its address, so the list has to exist
// as long as the program runs.
OptionList g_graph_options;
// Used for both STYLE and OVERLAY. The order fixes the style numbers tested throughout
// GraphInstruction, for example 3 for BAR and 12 for SPI.
const std::initializer_list<const char*> kGraphStyles = {"LIN", "POL", "BAR", "STA", "OVE", "VER",
                                                         "STE", "SYM", "MID", "FAN", "DOT", "SPI"};

// The values follow the KEY words in BuildGraphOptions; 2 to 5, unnamed here, are the corners UPL,
// UPR, LOL and LOR.
enum KeyPosition { kKeyNon = 1, kKeyAbo = 6, kKeyBel = 7, kKeyLef = 8, kKeyRig = 9, kKeyAtt = 10, kKeyMar = 11 };
// Positions around the plot, and NON, are handled right after the titles. The corner positions
// wait until the data is written, so that the key is drawn over the lines.
bool KeyBeforeAxes(int p) { return p == kKeyNon || (p >= kKeyAbo && p <= kKeyRig); }
bool KeyOverData(int p) { return p >= 2 && p <= 5; }

void GraphInstruction() {
  const int32_t n = SlotInt(1, 1);
  CheckLineCount(n);
  const bool overlay_on = OptionGiven(kGrOve);
  // The last k series form the overlay, and at least one series stays on the base: with 3 lines,
  // OVC = 5 gives k = 2. A single line, or OVC = 0, gives no overlay even if OVERLAY is set.
  const int32_t k = overlay_on ? std::min(std::max(OptionInt(kGrOvc), 0), n - 1) : 0;
  const bool overlay = k > 0;
  double ovr = Real(kGrOvr).value_or(1.0);
  // OVR is the share of the plot height each scale gets; a value outside (0, 1] falls back to the
  // full height.
  if (ovr <= 0 || ovr > 1) ovr = 1.0;
  // The overlay gets its own axis unless OVS asks for the same scale. An OVR below 1 overrides
  // OVS, because two partial heights need two maps.
  const bool separate = overlay && (!On(kGrOvs) || ovr != 1.0);
  // With OVK off, the overlay series at the end are left out of the key, and KLABEL needs that
  // many fewer texts.
  const int32_t key_entries = overlay && !On(kGrOvk) ? n - k : n;
  const std::optional<std::string> picture = PictureOption(kGrPic);

  std::vector<std::string> kla;
  if (ArrayDescriptor* a = Array(kGrKla)) kla = Texts(a, key_entries);
  std::vector<GraphSeriesSlice> slices(static_cast<size_t>(n));
  std::vector<int32_t> styles(static_cast<size_t>(n));
  std::vector<std::string> labels;
  for (int32_t i = 0; i < n; ++i) {
    const std::vector<int32_t> card = ReadCardIntegers(i);
    SeriesRecord* s = CardSeries(card, 0);
    // The fields of a card are series, start, end and style. A line without data is kept as an
    // empty slice, not removed, so that slices, styles and labels stay in step.
    if (!LineSlice(s, CardValue(card, 1), CardValue(card, 2), &slices[i])) slices[i].last = slices[i].first - 1;
    // Without a style on the card, lines are numbered 1, 2, 3 and so on, counted through both base
    // and overlay.
    styles[i] = CardValue(card, 3) > 0 ? CardValue(card, 3) : i + 1;
    if (i < key_entries) labels.push_back(kla.empty() ? SeriesLabel(s) : kla[static_cast<size_t>(i)]);
  }
  std::vector<GraphSeriesSlice*> all;
  for (GraphSeriesSlice& s : slices) all.push_back(&s);
  EntryRange range = GraphEntryRange(all, kGrSmp);

  GraphSetup base;
  base.colour = !On(kGrPat);
  base.first = range.first;
  base.last = range.last;
  base.mask = range.mask;
  base.style = OptionInt(kGrSty);
  base.bar_spacing = 2;
  // Copied once range, mask and colour are set but before any series is added, so both setups
  // share the former and start with no series.
  GraphSetup over = base;
  over.style = overlay ? OptionInt(kGrOve) : base.style;
  const int32_t nb = n - k;
  for (int32_t i = 0; i < n; ++i) {
    GraphSetup& to = overlay && i >= nb ? over : base;
    to.series.push_back(slices[i]);
    to.styles.push_back(styles[i]);
  }
  // The key lists every series with its own style number.
  GraphSetup key_setup = base;
  key_setup.styles = styles;

  // Value ranges.
  const auto bar_like = [](int s) { return s == 3 || s == 4 || s == 5 || s == 12; };
  // With a shared scale the range has to cover the overlay series too; with separate scales only
  // the base series count here, and the overlay's range is found below.
  GraphSetup range_setup = base;
  if (overlay && !separate) {
    range_setup.series = slices;
    range_setup.styles = styles;
  }
  double lo = 0, hi = 0;
  GraphComputeDataRange(range_setup, &lo, &hi);
  if (auto v = Real(kGrMax)) hi = *v;
  if (auto v = Real(kGrMin)) lo = *v;
  // Comes after MAX and MIN so that zero wins: with bars and MIN = 10 the axis still starts at 0.
  if (bar_like(base.style) || (overlay && !separate && bar_like(over.style))) WidenToZero(&lo, &hi);
  double olo = 0, ohi = 0;
  if (separate) {
    GraphComputeDataRange(over, &olo, &ohi);
    if (auto v = Real(kGrOma)) ohi = *v;
    if (auto v = Real(kGrOmi)) olo = *v;
    if (bar_like(over.style)) WidenToZero(&olo, &ohi);
  }

  // At least 3 is passed on as the tick count, whatever VTICKS says.
  const int32_t vti = std::max(OptionInt(kGrVti), 3);
  EntryValues grid, shade;
  // Both expressions are evaluated over the final entry range, and before recording starts, so an
  // error in them comes before any cell has been opened.
  if (int64_t* code = seriesinstr::CodeOption(kGrGri)) grid = EvaluateExpressionOverRange(&range, code, 0);
  if (int64_t* code = seriesinstr::CodeOption(kGrSha)) shade = EvaluateExpressionOverRange(&range, code, 0);
  const std::vector<double> vgr = Reals(Array(kGrVgr));
  std::vector<std::string> xla;
  if (ArrayDescriptor* a = Array(kGrXla)) xla = Texts(a, 0);

  // Recording.
  StartGraphOrNextCell(Text(kGrWin).value_or(""));
  // Slots 2 and 3 hold the cell's place because slot 1 is the line count; 0 stands for a slot not
  // given. GCONTOUR and SPGRAPH have no line count and use slots 1 and 2.
  PlaceGraphCell(SlotInt(2, 0), SlotInt(3, 0));
  VgrWriteDefaultFrame();
  int base_kind = KeyKindForGraphStyle(base.style);
  int over_kind = KeyKindForGraphStyle(over.style);
  if (!On(kGrKsa)) base_kind = over_kind = 0;
  int key = OptionInt(kGrKey);
  // Labels attached to the lines are kept only for LIN, STE and SYM; any other base style turns
  // the choice into a key below the plot.
  if (key == kKeyAtt && base.style != 1 && base.style != 7 && base.style != 8) key = kKeyBel;
  const int32_t key_overlay = overlay && On(kGrOvk) ? k : 0;
  // Captures by reference and runs at one of two later points, depending on the key position, so
  // it sees the adjusted key and kinds.
  const auto write_key = [&] {
    VgrWriteKey(labels, key_setup, key, key_entries, key_overlay, base_kind, over_kind, Real(kGrKhe).value_or(0.0),
                Real(kGrKwi).value_or(0.0), On(kGrKbo));
  };
  const std::optional<std::string> header = Text(kGrHea), subheader = Text(kGrSub), footer = Text(kGrFoo);
  VgrWriteTitles(TextOrNull(header), TextOrNull(subheader), TextOrNull(footer));
  if (KeyBeforeAxes(key)) write_key();
  const int scale_side = OptionInt(kGrSca);
  const std::optional<std::string> hlabel = Text(kGrHla), vlabel = Text(kGrVla), ovl = Text(kGrOvl);
  // Side 3 (BOT) is passed when there are two scales, so that both the left label and the overlay
  // label have an axis to go with.
  VgrWriteAxisLabels(TextOrNull(hlabel), TextOrNull(vlabel), TextOrNull(ovl), separate ? 3 : scale_side);

  double log_base = Real(kGrLog).value_or(1.0);
  if (log_base < 1) log_base = 1;
  const int tick_style = On(kGrExt) ? 3 : 1;
  AxisScale scale;
  scale.log_base = log_base;
  // lo and hi go in by address and can come back changed, and the map below is built from the
  // results. Building the map first would put the data out of line with the ticks.
  GraphScaleValueAxis(&lo, &hi, &scale, 3, vti, false, separate ? 102 : scale_side, tick_style, IsPageSameScale(),
                      Ptr(picture));
  // The base takes the lower ovr of the height and the overlay the upper ovr: OVR = 0.75 gives
  // 0..49151 and 16383..65535, which overlap in the middle. With OVR = 1 both cover the whole
  // height.
  GraphAxisMapInit(&base.value_map, 0, separate ? static_cast<int32_t>(ovr * 65535) : 65535, lo, hi, scale.log_base > 1);
  AxisScale oscale;
  oscale.log_base = log_base;
  if (separate) {
    GraphScaleValueAxis(&olo, &ohi, &oscale, 3, vti, false, 101, tick_style, IsPageSameScale(), Ptr(picture));
    GraphAxisMapInit(&over.value_map, static_cast<int32_t>((1 - ovr) * 65535), 65535, olo, ohi,
                     oscale.log_base > 1);
  } else {
    // On a shared scale the overlay is placed by the very same map as the base.
    over.value_map = base.value_map;
  }

  const bool numbered = OptionGiven(kGrNum);
  // NUMBER takes precedence over dates, and dates also need a calendar whose kind is above 1.
  const bool dated = On(kGrDat) && !numbered && CurrentCalendar.kind > 1;
  // Chosen so that the first entry plus the offset equals NUMBER: NUMBER = 100 with a graph
  // starting at entry 5 gives 95.
  const int32_t offset = numbered ? OptionInt(kGrNum) - base.first : 0;
  if (!xla.empty()) {
    // XLABELS replaces the date axis. The record announces how many texts follow, so exactly that
    // many must be written straight after it.
    VgrWriteLabelAxis(1, 2, On(kGrTic) ? 1 : 0, true, base.last - base.first + 1, static_cast<int32_t>(xla.size()));
    for (const std::string& t : xla) VgrWriteText(t);
  } else {
    VgrWriteDateAxis(MakeUndatedScheme(CurrentCalendar, dated, offset), On(kGrTic), base.first, base.last);
  }
  VgrWriteShading(grid, shade, base.first, base.last);
  // With separate scales the base axis uses the side code for a partial height, whose position
  // comes from the map; otherwise it uses the SCALE side. Only this axis can get the zero line
  // that AXIS asks for.
  VgrWriteValueAxis(scale, separate ? kAxisSidePartLeft : scale_side, 0, tick_style, On(kGrAxi) ? 1 : 0,
                    &base.value_map, Ptr(picture));
  if (separate)
    VgrWriteValueAxis(oscale, scale_side == 4 ? 4 : kAxisSidePartRight, 0, tick_style, 0, &over.value_map,
                      Ptr(picture));
  VgrWriteEnterPlotArea();
  if (!vgr.empty()) VgrWriteGridLines(false, vgr.data(), static_cast<int32_t>(vgr.size()), base.value_map);
  // 2 is NON in the FRAME list, so BOX off means no frame whatever FRAME says.
  VgrWriteFrame(On(kGrBox) ? OptionInt(kGrFra) : 2);
  // The styles that cover area. If only the overlay has one, it is written first: lines on the
  // base with an overlay of bars would otherwise be hidden behind the bars.
  const auto under = [](int s) { return s == 2 || s == 3 || s == 4 || s == 5 || s == 9 || s == 10; };
  if (overlay && under(over.style) && !under(base.style)) {
    WriteData(over);
    WriteData(base);
  } else {
    WriteData(base);
    if (overlay) WriteData(over);
  }
  if (KeyOverData(key)) write_key();
  // Attached labels are written for all the series, the overlay's included, so the setup is
  // rebuilt with the full lists.
  if (key == kKeyAtt) {
    GraphSetup all_setup = base;
    all_setup.series = slices;
    all_setup.styles = styles;
    VgrWriteSeriesLabels(all_setup, labels);
  }
  KeepMaps(base, false);
  FinishGraphIfNoPage();
}

// ---- SCATTER and GCONTOUR -----------------------------------------------------------------
enum ScatterOpt {
  // Positions in g_scatter_options, under the same rule as GraphOpt. kScatterXy also refers to
  // these names.
  kScWin, kScSam, kScHea, kScSub, kScFoo, kScHla, kScVla, kScPat, kScSty, kScKey, kScKla, kScKhe, kScKwi,
  kScKbo, kScVma, kScVmi, kScHma, kScHmi, kScAxi, kScExt, kScVsc, kScHsc, kScVti, kScHti, kScXla, kScOve,
  kScOma, kScOmi, kScOvc, kScOvl, kScOvs, kScHlo, kScVlo, kScHpi, kScVpi, kScKsa, kScOvk, kScHgr, kScVgr,
  kScHsh, kScVsh, kScBox, kScLin, kScFra, kScSmp
};
OptionList g_scatter_options;

enum ContourOpt {
  kCoWin, kCoSam, kCoHea, kCoSub, kCoFoo, kCoHla, kCoVla, kCoX, kCoY, kCoF, kCoNum, kCoCon, kCoVma, kCoVmi,
  kCoHma, kCoHmi, kCoAxi, kCoExt, kCoVsc, kCoHsc, kCoVti, kCoHti, kCoXla, kCoHlo, kCoVlo, kCoHpi, kCoVpi,
  kCoHgr, kCoVgr, kCoHsh, kCoVsh, kCoBox, kCoLin, kCoFra
};
OptionList g_contour_options;

// The option positions SCATTER and GCONTOUR share, by meaning.
struct XyOptions {
  // All members are int and are filled by position, so swapping two in kScatterXy or kContourXy
  // compiles without complaint and makes an option read another one's value.
  int win, hea, sub, foo, hla, vla, axi, ext, vsc, hsc, vti, hti, xla, hlo, vlo, hpi, vpi, hgr, vgr, hsh, vsh, box,
      lin, fra;
};
constexpr XyOptions kScatterXy{kScWin, kScHea, kScSub, kScFoo, kScHla, kScVla, kScAxi, kScExt,
                               kScVsc, kScHsc, kScVti, kScHti, kScXla, kScHlo, kScVlo, kScHpi,
                               kScVpi, kScHgr, kScVgr, kScHsh, kScVsh, kScBox, kScLin, kScFra};
constexpr XyOptions kContourXy{kCoWin, kCoHea, kCoSub, kCoFoo, kCoHla, kCoVla, kCoAxi, kCoExt,
                               kCoVsc, kCoHsc, kCoVti, kCoHti, kCoXla, kCoHlo, kCoVlo, kCoHpi,
                               kCoVpi, kCoHgr, kCoVgr, kCoHsh, kCoVsh, kCoBox, kCoLin, kCoFra};
// Values of AXIS and EXTEND in the order of the words NON, VER, HOR, BOT. The horizontal axis
// responds to VER, the vertical axis to HOR, and BOT sets both.
enum { kBothNone = 1, kBothVer = 2, kBothHor = 3, kBothBoth = 4 };

// The decorations both kinds draw after EnterPlotArea, read before anything
// is recorded so that a bad shape records nothing.
struct XyDecorations {
  // The first three hold pairs in PairRows' layout, all first values and then all second values,
  // and each has its row count below; hgr and vgr are plain lists.
  std::vector<double> hshade, vshade, lines, hgr, vgr;
  int32_t hshade_n = 0, vshade_n = 0, lines_n = 0;
  std::vector<std::string> xla;
};
// The names passed to PairRows appear in error 603. LINES alone accepts a single pair given as a
// column.
XyDecorations ReadDecorations(const XyOptions& o) {
  XyDecorations d;
  d.hshade = PairRows(o.hsh, "HSHADE", false, &d.hshade_n);
  d.vshade = PairRows(o.vsh, "VSHADE", false, &d.vshade_n);
  d.lines = PairRows(o.lin, "LINES", true, &d.lines_n);
  d.hgr = Reals(Array(o.hgr));
  d.vgr = Reals(Array(o.vgr));
  if (ArrayDescriptor* a = Array(o.xla)) d.xla = Texts(a, 0);
  return d;
}
// Shaded bands come first so that grid lines and straight lines stay visible on top of them. What
// is marked true is placed by the x map, what is marked false by the y map.
void WriteDecorations(const XyDecorations& d, const GraphAxisMap& x, const GraphAxisMap& y) {
  if (d.hshade_n) VgrWriteShadeBands(true, d.hshade.data(), d.hshade_n, x);
  if (d.vshade_n) VgrWriteShadeBands(false, d.vshade.data(), d.vshade_n, y);
  if (!d.hgr.empty()) VgrWriteGridLines(true, d.hgr.data(), static_cast<int32_t>(d.hgr.size()), x);
  if (!d.vgr.empty()) VgrWriteGridLines(false, d.vgr.data(), static_cast<int32_t>(d.vgr.size()), y);
  if (d.lines_n) VgrWriteStraightLines(d.lines.data(), d.lines_n, x, y);
}
// A base that is missing or below 1 becomes 1, which stands for a linear axis: the maps turn
// logarithmic only above 1.
double LogBase(int k) {
  const double b = Real(k).value_or(1.0);
  return b < 1 ? 1 : b;
}
// The horizontal axis: a value axis, or the XLA labels.
void WriteHorizontalAxis(const XyOptions& o, const XyDecorations& d, const AxisScale& hscale, int kind,
                         const GraphAxisMap& map, const std::optional<std::string>& hpic) {
  const int ext = OptionInt(o.ext), axi = OptionInt(o.axi);
  if (!d.xla.empty()) {
    const int32_t n = static_cast<int32_t>(d.xla.size());
    // Each label has its own slot here, so n is both the number of slots and the number of texts
    // that follow. GRAPH instead spreads its labels over the entries.
    VgrWriteLabelAxis(OptionInt(o.hsc), kind, 1, false, n, n);
    for (const std::string& t : d.xla) VgrWriteText(t);
  } else {
    VgrWriteValueAxis(hscale, OptionInt(o.hsc), kind, ext == kBothVer || ext == kBothBoth ? 3 : 1,
                      axi == kBothVer || axi == kBothBoth ? 1 : 0, &map, Ptr(hpic));
  }
}
void WriteTitlesAndLabels(const XyOptions& o) {
  const std::optional<std::string> header = Text(o.hea), subheader = Text(o.sub), footer = Text(o.foo);
  VgrWriteTitles(TextOrNull(header), TextOrNull(subheader), TextOrNull(footer));
}
// 2 is NON, as in GRAPH.
int FrameStyle(const XyOptions& o) { return On(o.box) ? OptionInt(o.fra) : 2; }

// Each line plots a pair of series, x and y, read from a card with fields of mixed types. Base and
// overlay always share the horizontal axis; only the vertical one can be doubled.
void ScatterInstruction() {
  const XyOptions& o = kScatterXy;
  const int32_t n = SlotInt(1, 1);
  CheckLineCount(n);
  const int32_t k = OptionGiven(kScOve) ? std::min(std::max(OptionInt(kScOvc), 0), n - 1) : 0;
  const bool overlay = k > 0;
  // There is no OVR here, so OVS alone decides whether the overlay has its own vertical axis.
  const bool separate = overlay && !On(kScOvs);
  const int32_t key_entries = overlay && !On(kScOvk) ? n - k : n;
  const XyDecorations deco = ReadDecorations(o);
  const std::optional<std::string> hpic = PictureOption(kScHpi), vpic = PictureOption(kScVpi);
  std::vector<std::string> kla;
  if (ArrayDescriptor* a = Array(kScKla)) kla = Texts(a, key_entries);

  std::vector<GraphSeriesSlice> xs(static_cast<size_t>(n)), ys(static_cast<size_t>(n));
  std::vector<int32_t> styles(static_cast<size_t>(n));
  std::vector<std::string> labels;
  for (int32_t i = 0; i < n; ++i) {
    int32_t got = 0;
    // Up to 6 fields: two series, up to three numbers and a label. Each is told apart by its type,
    // so the label may stand anywhere.
    const auto* items = static_cast<const CardCell*>(ReadSupplementaryCard(i, kTypeAny, 6, &got, true));
    // Takes no card number, so it is called straight after the read it belongs to; types[j]
    // describes items[j].
    const std::vector<int> types = SupplementaryListTypes();
    SeriesRecord* pair[2] = {nullptr, nullptr};
    int32_t numbers[3] = {0, 0, 0};
    std::string label;
    int series_seen = 0, number_seen = 0;
    for (int32_t j = 0; j < got && j < static_cast<int32_t>(types.size()); ++j) {
      const int type = types[static_cast<size_t>(j)];
      // An empty field still takes a place. Before both series are known it leaves a null series,
      // which ends in error 506; afterwards it is a 0. A card "x y * * 5" thus gives 0, 0, 5: the
      // default range with style 5.
      if (type == 0) {
        // An empty field ('*', or half of the default range '/').
        if (series_seen < 2) ++series_seen;
        else if (number_seen < 3) numbers[number_seen++] = 0;
      } else if ((type & kTypeMask) == TypeCompose(kTypeReal, kAggSeries) && series_seen < 2) {
        // The cell holds the series pointer itself; memcpy avoids reading a pointer through a byte
        // array.
        std::memcpy(&pair[series_seen++], items[j].bytes, sizeof(void*));
      } else if ((type == kTypeInteger || type == kTypeReal) && number_seen < 3) {
        numbers[number_seen++] = CardFieldWholeNumber(items[j].bytes, type, j + 1);
      } else if (type == kTypeString) {
        const char* s = nullptr;
        std::memcpy(&s, items[j].bytes, sizeof s);
        label = s ? std::string(s).substr(0, kKeyLabelMax) : "";
      } else if (type == kTypeLabel) {
        // This label lies in the cell itself and may fill all 16 bytes without a NUL, so the
        // length is bounded.
        label = std::string(reinterpret_cast<const char*>(items[j].bytes), strnlen(reinterpret_cast<const char*>(items[j].bytes), 16));
      }
    }
    if (!pair[0] || !pair[1]) RaiseError(506);
    // Two entries are the range; a lone third number is the style.
    const int32_t start = number_seen >= 2 ? numbers[0] : 0, end = number_seen >= 2 ? numbers[1] : 0;
    // "x y 3" gives style 3 over the default range, "x y 10 50" entries 10 to 50 with the default
    // style, and "x y 10 50 3" both.
    const int32_t style = number_seen == 1 ? numbers[0] : number_seen == 3 ? numbers[2] : 0;
    GraphSeriesSlice* sx = &xs[static_cast<size_t>(i)];
    GraphSeriesSlice* sy = &ys[static_cast<size_t>(i)];
    // If either series has no data in the range, both slices are emptied, since a point needs both
    // coordinates. This also undoes an x slice that was already filled.
    if (!LineSlice(pair[0], start, end, sx) || !LineSlice(pair[1], start, end, sy)) {
      sx->last = sx->first - 1;
      sy->last = sy->first - 1;
    }
    styles[static_cast<size_t>(i)] = style > 0 ? style : i + 1;
    // The label on the card comes first, then KLABEL, then the name of the y series.
    if (i < key_entries)
      labels.push_back(!label.empty() ? label : kla.empty() ? SeriesLabel(pair[1]) : kla[static_cast<size_t>(i)]);
  }
  // Both slices of every pair count towards the entry range, so it reaches from the earliest start
  // to the latest end of all x and y series.
  std::vector<GraphSeriesSlice*> all;
  for (int32_t i = 0; i < n; ++i) {
    all.push_back(&xs[static_cast<size_t>(i)]);
    all.push_back(&ys[static_cast<size_t>(i)]);
  }
  EntryRange range = GraphEntryRange(all, kScSmp);

  GraphSetup base;
  base.scatter = true;
  base.colour = !On(kScPat);
  base.first = range.first;
  base.last = range.last;
  base.mask = range.mask;
  base.style = OptionInt(kScSty);
  GraphSetup over = base;
  over.style = overlay ? OptionInt(kScOve) : base.style;
  for (int32_t i = 0; i < n; ++i) {
    GraphSetup& to = overlay && i >= n - k ? over : base;
    // series holds x and second holds y at the same index; the two must grow together.
    to.series.push_back(xs[static_cast<size_t>(i)]);
    to.second.push_back(ys[static_cast<size_t>(i)]);
    to.styles.push_back(styles[static_cast<size_t>(i)]);
  }
  GraphSetup key_setup = base;
  key_setup.styles = styles;

  // Style 4 is BAR in the scatter list. One set of bars is enough to change the range computation,
  // the horizontal map and the kind of axis for the whole graph.
  const bool bars = base.style == 4 || (overlay && over.style == 4);
  GraphSetup range_setup = base;
  if (overlay && !separate) {
    range_setup.series = xs;
    range_setup.second = ys;
  }
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0, oymin = 0, oymax = 0;
  GraphComputeScatterRanges(range_setup, &xmin, &xmax, &ymin, &ymax, bars);
  // The vertical range of the overlay stays separate, but both sets lie on one horizontal axis, so
  // the x range becomes the union of the two.
  if (separate) {
    double oxmin = 0, oxmax = 0;
    GraphComputeScatterRanges(over, &oxmin, &oxmax, &oymin, &oymax, bars);
    if (auto v = Real(kScOma)) oymax = *v;
    if (auto v = Real(kScOmi)) oymin = *v;
    xmin = std::min(xmin, oxmin);
    xmax = std::max(xmax, oxmax);
  }
  // Applied after the union, so that limits given by the user win over the ranges of both sets.
  if (auto v = Real(kScVma)) ymax = *v;
  if (auto v = Real(kScVmi)) ymin = *v;
  if (auto v = Real(kScHma)) xmax = *v;
  if (auto v = Real(kScHmi)) xmin = *v;

  StartGraphOrNextCell(Text(kScWin).value_or(""));
  PlaceGraphCell(SlotInt(2, 0), SlotInt(3, 0));
  VgrWriteDefaultFrame();
  int base_kind = KeyKindForScatterStyle(base.style), over_kind = KeyKindForScatterStyle(over.style);
  if (!On(kScKsa)) base_kind = over_kind = 0;
  const int key = OptionInt(kScKey);
  const int32_t key_overlay = overlay && On(kScOvk) ? k : 0;
  const auto write_key = [&] {
    VgrWriteKey(labels, key_setup, key, key_entries, key_overlay, base_kind, over_kind, Real(kScKhe).value_or(0.0),
                Real(kScKwi).value_or(0.0), On(kScKbo));
  };
  WriteTitlesAndLabels(o);
  if (KeyBeforeAxes(key)) write_key();
  const int vsc = OptionInt(kScVsc);
  const std::optional<std::string> hlabel = Text(kScHla), vlabel = Text(kScVla), ovl = Text(kScOvl);
  VgrWriteAxisLabels(TextOrNull(hlabel), TextOrNull(vlabel), TextOrNull(ovl), separate ? 3 : vsc);
  const int ext = OptionInt(kScExt), axi = OptionInt(kScAxi);
  const int vtick = ext == kBothHor || ext == kBothBoth ? 3 : 1;
  AxisScale yscale, oscale, xscale;
  // VLOG holds for both vertical axes.
  yscale.log_base = oscale.log_base = LogBase(kScVlo);
  xscale.log_base = LogBase(kScHlo);
  const int32_t vti = std::max(OptionInt(kScVti), 3);
  const int32_t hti = std::max(OptionInt(kScHti), 3);
  // Only the vertical axes receive the page's same-scale setting; the horizontal axis below is
  // given false.
  GraphScaleValueAxis(&ymin, &ymax, &yscale, 3, vti, false, separate ? 1 : vsc, vtick, IsPageSameScale(), Ptr(vpic));
  GraphAxisMapInit(&base.value_map, 0, 65535, ymin, ymax, yscale.log_base > 1);
  if (separate) {
    GraphScaleValueAxis(&oymin, &oymax, &oscale, 3, vti, false, vsc == 4 ? 4 : 2, vtick, IsPageSameScale(),
                        Ptr(vpic));
    GraphAxisMapInit(&over.value_map, 0, 65535, oymin, oymax, oscale.log_base > 1);
  } else {
    over.value_map = base.value_map;
  }
  GraphScaleValueAxis(&xmin, &xmax, &xscale, 3, hti, true, OptionInt(kScHsc), 1, false, Ptr(hpic));
  // With bars the data is set in by 3276 units at each end (62259 = 65535 - 3276), which leaves
  // room for the outer bars beside their x values.
  GraphAxisMapInit(&base.horizontal_map, bars ? 3276 : 0, bars ? 62259 : 65535, xmin, xmax, xscale.log_base > 1);
  // Must come after the map above is filled, since this is a copy.
  over.horizontal_map = base.horizontal_map;
  WriteHorizontalAxis(o, deco, xscale, bars ? 2 : 1, base.horizontal_map, hpic);
  const int yzero = axi == kBothHor || axi == kBothBoth ? 1 : 0;
  VgrWriteValueAxis(yscale, separate ? 1 : vsc, 0, vtick, yzero, &base.value_map, Ptr(vpic));
  if (separate) VgrWriteValueAxis(oscale, vsc == 4 ? 4 : 2, 0, vtick, 0, &over.value_map, Ptr(vpic));
  VgrWriteEnterPlotArea();
  // Written before the frame and the data, so that shading and grid lines lie beneath the points.
  WriteDecorations(deco, base.horizontal_map, base.value_map);
  VgrWriteFrame(FrameStyle(o));
  VgrWriteScatterData(base);
  if (overlay) VgrWriteScatterData(over);
  if (KeyOverData(key)) write_key();
  KeepMaps(base, true);
  FinishGraphIfNoPage();
}

// Draws contour lines of F over the grid X by Y. It follows the course of SCATTER, but with a
// single data set and without a key.
void ContourInstruction() {
  const XyOptions& o = kContourXy;
  ArrayDescriptor* ax = Array(kCoX);
  ArrayDescriptor* ay = Array(kCoY);
  ArrayDescriptor* af = Array(kCoF);
  if (!ax || !ay || !af) RaiseError(2004);
  const std::vector<double> x = Reals(ax), y = Reals(ay);
  const int32_t nx = static_cast<int32_t>(x.size()), ny = static_cast<int32_t>(y.size());
  // Checks that F is X's length by Y's length before the elements are fetched one by one.
  ArrayGetDataOfSize(af, nx, ny);
  std::vector<double> f(static_cast<size_t>(nx) * static_cast<size_t>(ny));
  for (int32_t j = 0; j < ny; ++j)
    for (int32_t i = 0; i < nx; ++i) {
      const void* p = GetArrayElement(af, i + 1, j + 1);
      double d = MissingValue;
      if (p) std::memcpy(&d, p, 8);
      // x runs fastest: with nx = 4, the element for i = 1, j = 2 is at 1 + 4 * 2 = 9.
      f[static_cast<size_t>(i) + static_cast<size_t>(nx) * j] = d;
    }
  const XyDecorations deco = ReadDecorations(o);
  const std::optional<std::string> hpic = PictureOption(kCoHpi), vpic = PictureOption(kCoVpi);
  std::vector<double> levels = Reals(Array(kCoCon));
  // Without CONTOURS, NUM levels are spaced evenly strictly between the smallest and the largest
  // valid value: 0..31 with NUM = 30 gives 1, 2, ..., 30. The extremes are left out, and if all of
  // F is missing there are no levels.
  if (levels.empty()) {
    double lo = 0, hi = 0;
    bool any = false;
    for (double v : f)
      if (IsValidValue(v)) {
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
      }
    const int32_t num = OptionInt(kCoNum);
    if (any)
      for (int32_t j = 1; j <= num; ++j) levels.push_back(lo + j * (hi - lo) / (num + 1));
  }
  // A log scale only brings a warning: the scales keep their defaults and both maps below are made
  // linear.
  if (LogBase(kCoHlo) > 1 || LogBase(kCoVlo) > 1) ReportWarning(2005);
  // The ends are the first and last grid values, which are the extremes only when the grid
  // ascends. An empty grid gives 0 for both.
  double xmin = nx ? x.front() : 0, xmax = nx ? x.back() : 0, ymin = ny ? y.front() : 0, ymax = ny ? y.back() : 0;

  StartGraphOrNextCell(Text(kCoWin).value_or(""));
  PlaceGraphCell(SlotInt(1, 0), SlotInt(2, 0));
  VgrWriteDefaultFrame();
  WriteTitlesAndLabels(o);
  const std::optional<std::string> hlabel = Text(kCoHla), vlabel = Text(kCoVla);
  VgrWriteAxisLabels(TextOrNull(hlabel), TextOrNull(vlabel), nullptr, 1);
  const int ext = OptionInt(kCoExt);
  const int vtick = ext == kBothHor || ext == kBothBoth ? 3 : 1;
  AxisScale yscale, xscale;
  GraphScaleValueAxis(&ymin, &ymax, &yscale, 3, std::max(OptionInt(kCoVti), 3), false, OptionInt(kCoVsc), vtick,
                      IsPageSameScale(), Ptr(vpic));
  GraphScaleValueAxis(&xmin, &xmax, &xscale, 3, std::max(OptionInt(kCoHti), 3), true, OptionInt(kCoHsc), 1, false,
                      Ptr(hpic));
  // Serves only to carry the two maps, to the axis writers and then to KeepMaps.
  GraphSetup setup;
  GraphAxisMapInit(&setup.horizontal_map, 0, 65535, xmin, xmax, false);
  GraphAxisMapInit(&setup.value_map, 0, 65535, ymin, ymax, false);
  WriteHorizontalAxis(o, deco, xscale, 1, setup.horizontal_map, hpic);
  VgrWriteValueAxis(yscale, OptionInt(kCoVsc), 0, vtick, 1, &setup.value_map, Ptr(vpic));
  VgrWriteEnterPlotArea();
  WriteDecorations(deco, setup.horizontal_map, setup.value_map);
  VgrWriteFrame(FrameStyle(o));
  VgrWriteContours(x.data(), y.data(), nx, ny, f.data(), levels.data(), static_cast<int32_t>(levels.size()),
                   setup.horizontal_map, setup.value_map);
  KeepMaps(setup, true);
  FinishGraphIfNoPage();
}

// ---- SPGRAPH ------------------------------------------------------------------------------
enum PageOpt { kPgTwo, kPgVfi, kPgHfi, kPgHea, kPgSub, kPgFoo, kPgVla, kPgHla, kPgWin, kPgXla, kPgYla, kPgXpo, kPgYpo,
               kPgDon, kPgSam };
OptionList g_page_options;

// Opens a page divided into fields, or closes it with DONE. The graph is left unfinished on
// purpose: the instructions that follow fill the fields, and LeaveGraphPage ends the page.
void PageInstruction() {
  if (On(kPgTwo)) OutputPrintf("*****USE GRAPH(OVERLAY=... TO MAKE TWO SCALE *****\n");
  if (On(kPgDon)) {
    LeaveGraphPage();
    return;
  }
  std::vector<std::string> xla, yla;
  if (ArrayDescriptor* a = Array(kPgXla)) xla = Texts(a, 0);
  if (ArrayDescriptor* a = Array(kPgYla)) yla = Texts(a, 0);
  // Read before the calls below change the page state; a negative level means that no page is
  // open.
  const bool had_page = CurrentGraphPageState().level >= 0;
  StartGraphOrNextCell(Text(kPgWin).value_or(""));
  PlaceGraphCell(SlotInt(1, 0), SlotInt(2, 0));
  // A page inside another page keeps the frame already written.
  if (!had_page) VgrWriteDefaultFrame();
  // At least one field each way. Note the argument order below: columns (HFIELDS) before rows
  // (VFIELDS).
  const int32_t rows = std::max(OptionInt(kPgVfi), 1), columns = std::max(OptionInt(kPgHfi), 1);
  EnterGraphPage(columns, rows, On(kPgSam));
  const std::optional<std::string> header = Text(kPgHea), subheader = Text(kPgSub), footer = Text(kPgFoo);
  VgrWriteTitles(TextOrNull(header), TextOrNull(subheader), TextOrNull(footer));
  const std::optional<std::string> hlabel = Text(kPgHla), vlabel = Text(kPgVla);
  VgrWriteAxisLabels(TextOrNull(hlabel), TextOrNull(vlabel), nullptr, 1);
  if (!xla.empty() || !yla.empty()) {
    // The record gives the y count before the x count, and the texts must follow in the same
    // order.
    VgrWriteGridLabels(static_cast<int32_t>(yla.size()), rows, OptionInt(kPgYpo), static_cast<int32_t>(xla.size()),
                       columns, OptionInt(kPgXpo));
    for (const std::string& t : yla) VgrWriteText(t);
    for (const std::string& t : xla) VgrWriteText(t);
  }
  // Comes after the titles and labels, which belong to the page as a whole; what is written later
  // lies inside the pushed transform.
  VgrWritePushTransform();
}

// ---- GRTEXT -------------------------------------------------------------------------------
enum TextOpt { kTxAli, kTxVal, kTxSiz, kTxFon, kTxEnt, kTxX, kTxY, kTxBol, kTxIta, kTxPos, kTxBox };
OptionList g_text_options;

// Adds one text to the graph under composition. POSITION sets a fixed place; otherwise X, Y or
// ENTRY place it through the maps kept in g_last.
void TextInstruction() {
  const char* text = Slot(1).type != 0 ? static_cast<const char*>(Slot(1).value.p) : nullptr;
  // Without an open graph, an open recording or a text, the instruction does nothing and raises no
  // error.
  if (!CurrentGraphPageState().graph_open || !RecordingOpen() || text == nullptr) return;
  const int face = OptionGiven(kTxFon) ? FontTableFind(Text(kTxFon)->c_str()) : 0;
  // The middle of the 0..65535 plot range. A value outside its axis leaves its coordinate here.
  int32_t x = 32768, y = 32768;
  if (auto v = Real(kTxY); v && g_last.any && GraphAxisInside(*v, g_last.vertical))
    y = GraphAxisMapValue(*v, g_last.vertical);
  if (auto v = Real(kTxX); v && g_last.any && g_last.scatter && GraphAxisInside(*v, g_last.horizontal))
    x = GraphAxisMapValue(*v, g_last.horizontal);
  // Only for time-series graphs, where horizontal places are entries; X is ignored there, as ENTRY
  // is ignored on scatter graphs.
  if (OptionGiven(kTxEnt) && g_last.any && !g_last.scatter) {
    const int32_t e = OptionInt(kTxEnt);
    if (e >= g_last.first && e <= g_last.last) x = EntrySlotStart(MakeEntryAxisMap(g_last.first, g_last.last), e);
  }
  // The units digit is the horizontal alignment and the tens digit the vertical one: LEF (3) with
  // TOP (2) gives 23, and the default, centred both ways, gives 11.
  int code = OptionInt(kTxAli) + 10 * OptionInt(kTxVal);
  if (OptionGiven(kTxPos)) {
    // In the order of the POSITION words UPL, UPR, LOL, LOR, RIG, BOT, LEF, TOP. Places are 512
    // units from the edges (65024 = 65536 - 512), with y growing upward. An entry replaces both
    // the place and the alignment code.
    static const struct {
      int32_t x, y;
      int code;
    } kFixed[] = {{512, 65024, 23},    {65024, 65024, 24}, {512, 512, 33},      {65024, 512, 34},
                  {65024, 32768, 1014}, {32768, 512, 10031}, {512, 32768, 1013}, {32768, 65024, 10021}};
    const auto& p = kFixed[std::clamp(OptionInt(kTxPos), 1, 8) - 1];
    x = p.x;
    y = p.y;
    code = p.code;
  }
  // The box is the hundreds digit, which is 0 in all the codes above, so the addition never
  // carries.
  if (On(kTxBox)) code += 100;
  const int size = std::clamp(OptionInt(kTxSiz), 4, 127);
  // The operands must follow in exactly this order, font, code, x, y, text, because a reader knows
  // them only by the opcode.
  VgrWriteOpcode(gop::PlacedText);
  VgrWriteFont(PackFontCode(size, On(kTxBol), On(kTxIta), face));
  VgrWriteInt16(code);
  VgrWriteInt16(x);
  VgrWriteInt16(y);
  VgrWriteText(text);
}

// ---- GRPARM -------------------------------------------------------------------------------
enum ParmOpt { kPaPor, kPaIta, kPaBol, kPaFon, kPaPat, kPaRec, kPaImp, kPaHei, kPaWid };
OptionList g_parm_options;

// Style lines of the unit, read whole before anything changes.
std::vector<std::string> ReadStyleLines(const std::string& unit_name) {
  IOUnit* unit = OpenIOUnit(unit_name.c_str(), 0, 0);
  if (!unit || unit->status <= 0 || !unit->stream) RaiseError(2006, unit_name);
  std::vector<std::string> lines;
  // Room for 255 characters, the newline and the NUL, so a line of the longest length kept is
  // still read in one piece.
  char buffer[257];
  // The stream may stand anywhere, so reading starts from the top.
  std::rewind(unit->stream);
  while (std::fgets(buffer, sizeof buffer, unit->stream)) {
    std::string line(buffer);
    // Noted before the line end is stripped. A last line without a newline is also not whole, but
    // there the end of the file prevents skipping.
    const bool whole = !line.empty() && line.back() == '\n';
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // The rest of a line longer than 255 characters is dropped.
    if (!whole && !std::feof(unit->stream)) {
      // For a line of 300 characters, fgets takes 256, this loop discards the other 44 and the
      // newline, and 255 are kept. Without it the tail would appear as a line of its own.
      int c;
      while ((c = std::fgetc(unit->stream)) != EOF && c != '\n') {
      }
    }
    lines.push_back(line.substr(0, 255));
  }
  // The error state is saved before the unit is closed, and the error is raised after it, so that
  // a failed read does not leave the unit open.
  const bool failed = std::ferror(unit->stream) != 0;
  CloseIOUnit(unit);
  if (failed) RaiseError(2006, unit_name);
  return lines;
}

void ParmInstruction() {
  // Points to the live parameters that later graphs use, hence the care to change them only once
  // all input has been read.
  int32_t* block = GraphParameters();
  std::vector<int32_t> loaded;
  if (ArrayDescriptor* a = Array(kPaRec)) {
    const void* data = ArrayGetDataOfSize(a, kGraphParameterCount, 1);
    const auto* values = static_cast<const int32_t*>(data);
    // A copy, so that an error in the style file or the font still leaves the parameters as they
    // were.
    loaded.assign(values, values + kGraphParameterCount);
  }
  std::vector<std::string> style_lines;
  if (OptionGiven(kPaImp) && OptionPointer(kPaImp))
    style_lines = ReadStyleLines(static_cast<const char*>(OptionPointer(kPaImp)));
  const int face = OptionGiven(kPaFon) ? FontTableFind(Text(kPaFon)->c_str()) : 0;
  // Everything is read: now the block changes.
  if (!loaded.empty()) std::copy(loaded.begin(), loaded.end(), block);
  // Later steps override earlier ones: first the RECALL block, then the style lines, then the name
  // and size pairs, then PORTRAIT and PATTERNS.
  for (const std::string& line : style_lines) ParseStyleLine(line);
  // The index of a name is the index of its font code in the block, so the order is fixed.
  static const char kNames[][4] = {"HEA", "SUB", "HLA", "VLA", "AXI", "MON", "KEY", "MAT", "FOO"};
  // Slots come in pairs, a name and its size; a name in the last slot without a partner is not
  // looked at.
  for (int p = 1; p + 1 <= ParameterCount(); p += 2) {
    if (Slot(p).type == 0 || !Slot(p).value.p) continue;
    std::string name(static_cast<const char*>(Slot(p).value.p));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    int which = -1;
    // Only the first three letters count, so HEADER and HEA are the same. A name that matches
    // nothing is skipped without an error.
    for (int i = 0; i < 9; ++i)
      if (name.compare(0, 3, kNames[i]) == 0) which = i;
    if (which < 0) continue;
    // Without a size the present one is kept, taken from the low byte of the code. Bold, italic
    // and face are always set from the options, so leaving out BOLD turns it off.
    const int size = Slot(p + 1).type != 0 ? std::clamp(Slot(p + 1).value.i, 4, 127) : (block[which] & 0xFF);
    block[which] = PackFontCode(size, On(kPaBol), On(kPaIta), face);
  }
  // The swap happens only when the orientation really changes; giving PORTRAIT twice must not swap
  // the two values back.
  if (OptionGiven(kPaPor) && (On(kPaPor) ? 1 : 0) != block[kGpOrientation]) {
    std::swap(block[kGpReservedA], block[kGpReservedB]);
    block[kGpOrientation] = On(kPaPor) ? 1 : 0;
  }
  if (OptionGiven(kPaPat)) block[kGpColour] = On(kPaPat) ? 0 : 1;
}

// %GRPARM: the block as a vector of 13 integers.
void GrparmFunction(int32_t, const int64_t*) {
  // The values are a snapshot: later changes by GRPARM do not reach a vector already returned, and
  // it can be handed back through RECALL, which expects the same length.
  int32_t values[kGraphParameterCount];
  SaveGraphParameters(values);
  void* v = HostNewWorkArray(et::kInteger, et::kAggVector);
  HostDimensionArray(v, kGraphParameterCount, 1);
  for (int k = 0; k < kGraphParameterCount; ++k) std::memcpy(HostArrayElement(v, k + 1, 1), &values[k], 4);
  EvalCell& c = EvalPushCell();
  c.type = et::kIntVector;
  c.p = v;
}

// One handler is registered for all six instructions, so the code of the current one decides.
void GraphDispatch() {
  switch (CurrentInstructionCode) {
    case ins::SPG: PageInstruction(); break;
    case ins::GRP: ParmInstruction(); break;
    case ins::GRA: GraphInstruction(); break;
    case ins::SCA: ScatterInstruction(); break;
    case ins::GRT: TextInstruction(); break;
    case ins::GCO: ContourInstruction(); break;
    default: break;
  }
}

}  // namespace

// Builds all six lists in one go, whichever instruction asked for them. Positions must match the
// enums above, and the words of a choice count from 1.
static void BuildGraphOptions() {
  const std::initializer_list<const char*> sides = {"LEF", "RIG", "BOT", "NON"};
  const std::initializer_list<const char*> both = {"NON", "VER", "HOR", "BOT"};
  const std::initializer_list<const char*> scatter_styles = {"DOT", "SYM", "LIN", "BAR", "POL", "FIL", "SPI", "STE"};
  const auto choice = [](const char* name, std::initializer_list<const char*> words, int64_t def = 1) {
    return OptChoice(name, words, def);
  };
  g_graph_options = {OptTyped("WIN", kText), OptSwitch("SAM"), OptTyped("HEA", kText), OptTyped("SUB", kText),
                     OptTyped("FOO", kText), OptTyped("HLA", kText), OptTyped("VLA", kText), OptSwitch("PAT"),
                     choice("STY", kGraphStyles),
                     choice("KEY", {"NON", "UPL", "UPR", "LOL", "LOR", "ABO", "BEL", "LEF", "RIG", "ATT", "MAR"}),
                     OptTyped("KLA", kTexts), OptTyped("KHE", kReal), OptTyped("KWI", kReal), OptSwitch("KBO", 1),
                     OptTyped("MAX", kReal), OptTyped("MIN", kReal), choice("SCA", sides), OptSwitch("EXT"),
                     OptSwitch("AXI", 1), OptTyped("VTI", kInteger, 9), OptTyped("SHA", kPerEntry),
                     OptTyped("GRI", kPerEntry), OptTyped("NUM", kInteger), OptSwitch("TIC", 1), OptSwitch("DAT", 1),
                     OptTyped("XLA", kTexts), choice("OVE", kGraphStyles), OptTyped("OMA", kReal),
                     OptTyped("OMI", kReal), OptTyped("OVC", kInteger, 1), OptTyped("OVL", kText), OptSwitch("OVS"),
                     OptSwitch("OVK", 1), OptTyped("OVR", kReal), OptTyped("LOG", kReal), OptTyped("PIC", kText),
                     OptSwitch("KSA", 1), OptSwitch("BOX", 1), OptTyped("VGR", kReals),
                     choice("FRA", {"FUL", "NON", "HAL", "BOT"}), OptTyped("SMP", kPerEntry)};
  // STYLE defaults to 2, SYM. The OVERLAY words are those of STYLE without STE; as STE is the
  // last, the numbers of the others agree in both lists.
  g_scatter_options = {
      OptTyped("WIN", kText), OptSwitch("SAM"), OptTyped("HEA", kText), OptTyped("SUB", kText),
      OptTyped("FOO", kText), OptTyped("HLA", kText), OptTyped("VLA", kText), OptSwitch("PAT"),
      choice("STY", scatter_styles, 2),
      choice("KEY", {"NON", "UPL", "UPR", "LOL", "LOR", "ABO", "BEL", "LEF", "RIG"}), OptTyped("KLA", kTexts),
      OptTyped("KHE", kReal), OptTyped("KWI", kReal), OptSwitch("KBO", 1), OptTyped("VMA", kReal),
      OptTyped("VMI", kReal), OptTyped("HMA", kReal), OptTyped("HMI", kReal), choice("AXI", both, 4),
      choice("EXT", both, 1), choice("VSC", sides), choice("HSC", {"LOW", "UPP", "BOT", "NON"}),
      OptTyped("VTI", kInteger, 9), OptTyped("HTI", kInteger, 7), OptTyped("XLA", kTexts),
      choice("OVE", {"DOT", "SYM", "LIN", "BAR", "POL", "FIL", "SPI"}), OptTyped("OMA", kReal),
      OptTyped("OMI", kReal), OptTyped("OVC", kInteger, 1), OptTyped("OVL", kText), OptSwitch("OVS"),
      OptTyped("HLO", kReal), OptTyped("VLO", kReal), OptTyped("HPI", kText), OptTyped("VPI", kText),
      OptSwitch("KSA", 1), OptSwitch("OVK", 1), OptTyped("HGR", kReals), OptTyped("VGR", kReals),
      OptTyped("HSH", kMatrix), OptTyped("VSH", kMatrix), OptSwitch("BOX", 1), OptTyped("LIN", kMatrix),
      choice("FRA", {"FUL", "NON", "HAL", "BOT"}), OptTyped("SMP", kPerEntry)};
  g_contour_options = {
      OptTyped("WIN", kText), OptSwitch("SAM"), OptTyped("HEA", kText), OptTyped("SUB", kText),
      OptTyped("FOO", kText), OptTyped("HLA", kText), OptTyped("VLA", kText), OptTyped("X", kReals),
      OptTyped("Y", kReals), OptTyped("F", kMatrix), OptTyped("NUM", kInteger, 30), OptTyped("CON", kReals),
      OptTyped("VMA", kReal), OptTyped("VMI", kReal), OptTyped("HMA", kReal), OptTyped("HMI", kReal),
      choice("AXI", both, 4), choice("EXT", both, 1), choice("VSC", sides),
      choice("HSC", {"LOW", "UPP", "BOT", "NON"}), OptTyped("VTI", kInteger, 9), OptTyped("HTI", kInteger, 7),
      OptTyped("XLA", kTexts), OptTyped("HLO", kReal), OptTyped("VLO", kReal), OptTyped("HPI", kText),
      OptTyped("VPI", kText), OptTyped("HGR", kReals), OptTyped("VGR", kReals), OptTyped("HSH", kMatrix),
      OptTyped("VSH", kMatrix), OptSwitch("BOX", 1), OptTyped("LIN", kMatrix),
      choice("FRA", {"FUL", "NON", "HAL", "BOT"})};
  g_page_options = {OptSwitch("TWO"), OptTyped("VFI", kInteger, 1), OptTyped("HFI", kInteger, 1),
                    OptTyped("HEA", kText), OptTyped("SUB", kText), OptTyped("FOO", kText), OptTyped("VLA", kText),
                    OptTyped("HLA", kText), OptTyped("WIN", kText), OptTyped("XLA", kTexts), OptTyped("YLA", kTexts),
                    choice("XPO", {"LOW", "UPP", "BOT", "NON"}, 2), choice("YPO", sides), OptSwitch("DON"),
                    OptSwitch("SAM")};
  // The order of the ALIGN and VALIGN words supplies the digits of the alignment code in
  // TextInstruction, and the POSITION words follow the order of its table.
  g_text_options = {choice("ALI", {"CEN", "RIG", "LEF"}), choice("VAL", {"CEN", "TOP", "BOT"}),
                    OptTyped("SIZ", kInteger, 14), OptTyped("FON", kText), OptTyped("ENT", kInteger),
                    OptTyped("X", kReal), OptTyped("Y", kReal), OptSwitch("BOL"), OptSwitch("ITA"),
                    choice("POS", {"UPL", "UPR", "LOL", "LOR", "RIG", "BOT", "LEF", "TOP"}), OptSwitch("BOX")};
  g_parm_options = {OptSwitch("POR"), OptSwitch("ITA"), OptSwitch("BOL"), OptTyped("FON", kText), OptSwitch("PAT"),
                    OptTyped("REC", kIntegers), OptTyped("IMP", kUnitWord), OptTyped("HEI", kReal),
                    OptTyped("WID", kReal)};
}

void RegisterGraphInstructions() {
  // A 0 ends each template. The three integers are the line count and the two numbers of the cell;
  // the instructions without lines take only the latter.
  static const ParamTemplateWord kThreeIntegers[] = {kInteger, kInteger, kInteger, 0};
  static const ParamTemplateWord kTwoIntegers[] = {kInteger, kInteger, 0};
  static const ParamTemplateWord kOneText[] = {kText, 0};
  // Repeated pairs of a name and an integer, which ParmInstruction walks two slots at a time.
  static const ParamTemplateWord kPairs[] = {TemplateWord(kParamPairs, 0), TemplateWord(kParamWord, 5), kInteger, 0};
  RegisterInstruction(ins::GRA, kThreeIntegers, &g_graph_options, GraphDispatch, BuildGraphOptions);
  RegisterInstruction(ins::SCA, kThreeIntegers, &g_scatter_options, GraphDispatch, BuildGraphOptions);
  RegisterInstruction(ins::GCO, kTwoIntegers, &g_contour_options, GraphDispatch, BuildGraphOptions);
  RegisterInstruction(ins::SPG, kTwoIntegers, &g_page_options, GraphDispatch, BuildGraphOptions);
  RegisterInstruction(ins::GRT, kOneText, &g_text_options, GraphDispatch, BuildGraphOptions);
  RegisterInstruction(ins::GRP, kPairs, &g_parm_options, GraphDispatch, BuildGraphOptions);
  RegisterBuiltinHandler(fn::GRPARM, GrparmFunction);
  RegisterGraphSaves();
}
