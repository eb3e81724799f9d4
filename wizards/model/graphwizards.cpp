/*
 * Turns the state of the two graph dialogs into instruction text. AcceptGraph checks formulas,
 * numbers and series names, then collects the options and writes GRAPH with its series lines; a
 * refusal returns before the text is composed or the memory touched. On success the choices go
 * into the GraphMemory, from which GraphInitialState fills the next dialog. AcceptGrparm compares
 * the working font codes with the graph parameter block and only writes text, leaving the block as
 * it is. GraphItemList keeps its series pointers in step with the EList items.
 */
#include "wizards/model/graphwizards.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "core/lang/exprcompile.h"
#include "core/workspace/series.h"
#include "framework/model/fields.h"
#include "graphics/style/fonts.h"
#include "wizards/model/builder.h"
#include "wizards/model/graphfonts.h"
#include "wizards/model/quotedtext.h"
#include "wizards/model/workspace.h"

// ---- GraphItemList ----

void GraphItemList::Add(SeriesRecord* series) {
  series_.push_back(series);
  // The item's value is its index in series_: the third series added gets 2. This relies on the
  // push coming first.
  Append(static_cast<Value>(series_.size() - 1));
}

void GraphItemList::RemoveItems(const std::vector<int>& items) {
  std::vector<bool> gone(series_.size(), false);
  // Marking first and removing later keeps the indexes tied to the list as it was: 0 and 2 from A
  // B C leave B, with no shift between the removals.
  for (const int i : items) {
    if (i >= 0 && i < Count()) gone[static_cast<size_t>(i)] = true;
  }
  std::vector<SeriesRecord*> kept;
  for (size_t i = 0; i < series_.size(); ++i) {
    if (!gone[i]) kept.push_back(series_[i]);
  }
  series_.swap(kept);
  // Count() already gives the shortened size, since the swap came first. The values are then
  // renumbered from 0, as old ones could point past the end of series_.
  SetCount(Count(), false);
  for (int j = 0; j < Count(); ++j) SetItem(j, j);
}

std::string GraphItemList::ItemText(int item) const { return SeriesGetName(At(item)); }

std::vector<std::string> GraphItemList::Names() const {
  std::vector<std::string> names;
  for (int i = 0; i < Count(); ++i) names.push_back(ItemText(i));
  return names;
}

// ---- Graph ----

namespace {
// The position is the style number held in GraphState, so the order must match GraphStyleNames: 3
// is "Stacked Bar" there and STACKED here.
const char* const kStyleKeywords[] = {"LINE", "POLYGON", "BAR",  "STACKED", "OVERLAP", "VERTICAL",
                                      "STEP", "SYMBOLS", "FAN", "DOTS",    "SPIKE"};
const char* const kKeyKeywords[] = {"NONE",     "UPLEFT", "UPRIGHT", "LOLEFT", "LORIGHT",
                                    "ATTACHED", "ABOVE",  "BELOW",   "LEFT",   "RIGHT"};
const char* const kScaleKeywords[] = {"", "RIGHT", "BOTH", "NONE"};

template <size_t N>
const char* Keyword(const char* const (&table)[N], int index) {
  // An index outside the table, negative included, falls back to entry 0: style 11 gives LINE.
  return table[index >= 0 && static_cast<size_t>(index) < N ? index : 0];
}

// An optional number field: 0 read, 1 empty, -1 refused.
int ReadNumber(const std::string& text, int field, double min, double* out, WizardRefusal* refusal) {
  return ReadRealField(text, field, min, kNoFieldBound, false, out, refusal);
}
}  // namespace

const std::vector<std::string>& GraphStyleNames() {
  static const std::vector<std::string> names = {"Line",
                                                 "Polygon (Filled)",
                                                 "Bar",
                                                 "Stacked Bar",
                                                 "Overlapping Bar",
                                                 "Vertical Connectors (High-Low)",
                                                 "Step",
                                                 "Symbols",
                                                 "Fan",
                                                 "Dots (no lines)",
                                                 "Spike"};
  return names;
}

const std::vector<std::string>& GraphKeyNames() {
  static const std::vector<std::string> names = {
      "None",    "Upper Left (Inside)", "Upper Right (Inside)", "Lower Left (Inside)", "Lower Right (Inside)",
      "Attached to Lines", "Above (Outside)", "Below (Outside)", "Left (Outside)", "Right (Outside)"};
  return names;
}

GraphMemory& RememberedGraph() {
  static GraphMemory memory;
  return memory;
}

// Only the choices carry over; the series lists, labels, formulas and numbers start empty.
GraphState GraphInitialState(const GraphMemory& memory) {
  GraphState state;
  state.base_style = memory.base_style;
  state.overlay_style = memory.overlay_style;
  state.same_scale = memory.same_scale;
  state.key = memory.key;
  state.key_box = memory.key_box;
  state.axis_style = memory.axis_style;
  state.value_labels = memory.value_labels;
  state.ticks = memory.ticks;
  return state;
}

WizardOutcome AcceptGraph(const GraphState& state, GraphMemory* memory) {
  using namespace graph_ids;
  WizardRefusal refusal;
  std::string grid, shade;
  if (!CheckFormulaField(state.grid, kGrid, "GRID=", kRealFormulaTemplate, kCtxOption, false, &grid, &refusal) ||
      !CheckFormulaField(state.shade, kShade, "SHADE=", kRealFormulaTemplate, kCtxOption, false, &shade, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  double first = 0, max = 0, min = 0, log = 0;
  // 1 means empty, so a number that is not read below counts as not given. That is how the first
  // number drops out when the axis style is not kAxisNumbers, whatever its field holds.
  int first_read = 1, max_read = 1, min_read = 1, log_read = 1;
  if ((state.axis_style == kAxisNumbers &&
       (first_read = ReadNumber(state.first_number, kFirstNumber, kNoFieldBound, &first, &refusal)) < 0) ||
      (max_read = ReadNumber(state.max, kMax, kNoFieldBound, &max, &refusal)) < 0 ||
      (min_read = ReadNumber(state.min, kMin, kNoFieldBound, &min, &refusal)) < 0 ||
      (log_read = ReadNumber(state.log, kLog, 0, &log, &refusal)) < 0) {
    return WizardOutcome::Refuse(refusal);
  }
  // GRAPH draws the series it is given: none is nothing to write.
  if (state.base.empty() && state.overlay.empty()) return WizardOutcome::Refuse("Select a series first", kSeries);
  // The state holds names, not records, so they are looked up here before being written; a refusal
  // points at the list the name came from.
  for (const auto& [name, field] : {std::pair{&state.base, kBase}, std::pair{&state.overlay, kOverlay}}) {
    for (const std::string& series : *name) {
      std::string message;
      if (LookupSeriesByName(series, &message) == nullptr) return WizardOutcome::Refuse(message, field);
    }
  }
  ItemArray options{std::string("STYLE=") + Keyword(kStyleKeywords, state.base_style)};
  if (!state.overlay.empty()) {
    options.push_back(std::string("OVERLAY=") + Keyword(kStyleKeywords, state.overlay_style));
    // The count is written from two overlay series on: one gives no OVCOUNT, three give OVCOUNT=3.
    if (state.overlay.size() >= 2) options.push_back("OVCOUNT=" + std::to_string(state.overlay.size()));
    if (state.same_scale) options.push_back("OVSAME");
  }
  const std::tuple<const std::string*, int, const char*, const char*> texts[] = {
      {&state.header, kHeader, "header", "HEADER="},
      {&state.subheader, kSubheader, "subheader", "SUBHEADER="},
      {&state.vlabel, kVLabel, "vertical axis label", "VLABEL="},
      {&state.hlabel, kHLabel, "horizontal axis label", "HLABEL="},
      {&state.footer, kFooter, "footer", "FOOTER="},
  };
  for (const auto& [text, field, what, option] : texts) {
    std::string item;
    if (!QuotedTextItem(*text, field, what, 0, option, &item, &refusal)) return WizardOutcome::Refuse(refusal);
    WizardAddParam(item, "", &options);
  }
  if (state.key != 0) {
    options.push_back(std::string("KEY=") + Keyword(kKeyKeywords, state.key));
    if (!state.key_box) options.push_back("NOKBOX");
  }
  if (state.axis_style == kAxisNone) {
    options.push_back("NOTICKS");
  } else if (state.axis_style == kAxisNumbers) {
    options.push_back("NODATES");
    // The cast drops a fraction toward zero, so 3.7 gives NUMBER=3.
    if (first_read == 0) options.push_back("NUMBER=" + std::to_string(static_cast<long>(first)));
  }
  WizardAddParam(grid, "GRID=", &options);
  WizardAddParam(shade, "SHADE=", &options);
  if (state.value_labels > 0) options.push_back(std::string("SCALE=") + Keyword(kScaleKeywords, state.value_labels));
  if (state.ticks == 1) options.push_back("EXTEND");
  if (max_read == 0) options.push_back("MAX=" + WizardNumberText(max));
  if (min_read == 0) options.push_back("MIN=" + WizardNumberText(min));
  if (log_read == 0) options.push_back("LOG=" + WizardNumberText(log));
  // Base and overlay together: two base series and one overlay series give 3, which must match the
  // number of "#" lines written below.
  const ItemArray count{std::to_string(state.base.size() + state.overlay.size())};
  std::string text = WizardInstructionText("GRAPH", &options, &count);
  for (const auto* list : {&state.base, &state.overlay}) {
    for (const std::string& name : *list) {
      const ItemArray line{name};
      WizardWriteInstruction(&text, "#", nullptr, &line);
    }
  }
  // Reached only when nothing was refused, so a refused OK leaves the remembered choices as they
  // were.
  memory->base_style = state.base_style;
  memory->overlay_style = state.overlay_style;
  memory->same_scale = state.same_scale;
  memory->key = state.key;
  memory->key_box = state.key_box;
  memory->axis_style = state.axis_style;
  memory->value_labels = state.value_labels;
  memory->ticks = state.ticks;
  return WizardOutcome::Accept(std::move(text));
}

// ---- Graph Settings ----

WizardOutcome AcceptGrparm(const GraphFontList& fonts) {
  // GRPARM sets bold, italic and face anew for every font a line names, so
  // each changed row is written whole, grouped by those three.
  std::vector<std::tuple<int, bool, bool>> groups;
  // The map gathers the rows, while groups keeps the order in which the keys first appear; the map
  // alone would sort by face number. If Header and Footer become bold face 3 and Subheader plain
  // face 1, the face 3 line comes first and holds both keywords with their sizes.
  std::map<std::tuple<int, bool, bool>, ItemArray> rows;
  for (int row = 0; row < kGraphFontRows; ++row) {
    if (!fonts.Changed(row)) continue;
    const FontFields f = UnpackFontCode(fonts.Code(row));
    const std::tuple<int, bool, bool> key{f.face, f.bold, f.italic};
    // This test must come before rows[key] below, which creates the entry.
    if (!rows.count(key)) groups.push_back(key);
    rows[key].push_back(kGraphFontTable[row].keyword);
    rows[key].push_back(std::to_string(f.size));
  }
  std::string text;
  for (const auto& key : groups) {
    const auto& [face, bold, italic] = key;
    ItemArray options;
    if (bold) options.push_back("BOLD");
    if (italic) options.push_back("ITALIC");
    std::string name;
    // Face 0 writes no FONT option, nor does a name that QuoteOutsideText turns down; the sizes,
    // BOLD and ITALIC are still written.
    if (face != 0 && QuoteOutsideText(FontTableGetName(face), '"', &name)) options.push_back("FONT=" + name);
    WizardWriteInstruction(&text, "GRPARM", &options, &rows[key]);
  }
  return WizardOutcome::Accept(std::move(text));
}
