// The graph wizards: Graph (GRAPH with one line per series) and Graph
// Settings (GRPARM lines for the label fonts changed). The pattern is that
// of outcome.h.
#pragma once
#include <string>
#include <vector>

#include "framework/model/elist.h"
#include "wizards/model/outcome.h"

class GraphFontList;
struct SeriesRecord;

// The series of a graph list: adding always appends (a series may be there
// twice); removing closes the gap.
class GraphItemList : public EList {
 public:
  GraphItemList() : EList(0) {}
  void Add(SeriesRecord* series);
  // Removes the items of the given indexes (any order, repeats ignored).
  void RemoveItems(const std::vector<int>& items);
  int Count() const { return static_cast<int>(series_.size()); }
  SeriesRecord* At(int item) const { return series_[static_cast<size_t>(item)]; }
  std::string ItemText(int item) const;
  std::vector<std::string> Names() const;

 private:
  std::vector<SeriesRecord*> series_;
};

// ---- Graph (GRAPHDIALOG, "Graph Wizard") ----
namespace graph_ids {
constexpr int kBase = 4, kBaseStyle = 6, kAddBase = 7, kRemoveBase = 8, kSeries = 10, kAddOverlay = 11,
              kRemoveOverlay = 12, kOverlay = 14, kOverlayStyle = 16, kSameScale = 17, kTabs = 18;
constexpr int kHeader = 20, kSubheader = 22, kVLabel = 24, kHLabel = 26, kFooter = 28;
constexpr int kKeyPosition = 30, kKeyBox = 31;
constexpr int kAxisStyle = 33, kFirstNumberLabel = 34, kFirstNumber = 35, kGrid = 37, kShade = 39;
constexpr int kValueLabels = 41, kTicks = 43, kMax = 45, kMin = 47, kLog = 49;
// The controls of each tab page, first to last.
constexpr int kPageFirst[4] = {19, 29, 32, 40};
constexpr int kPageLast[4] = {28, 31, 39, 49};
constexpr int kControls = 49;
}  // namespace graph_ids
const std::vector<std::string>& GraphStyleNames();
const std::vector<std::string>& GraphKeyNames();
enum GraphAxisStyle : int { kAxisDates = 0, kAxisNumbers = 1, kAxisNone = 2 };
struct GraphMemory {
  int base_style = 0, overlay_style = 0;
  bool same_scale = false;
  int key = 0;
  bool key_box = true;
  int axis_style = kAxisDates;
  int value_labels = 0;  // Left, Right, Both, None
  int ticks = 0;         // Outside, Extended Across
};
GraphMemory& RememberedGraph();
struct GraphState {
  std::vector<std::string> base, overlay;  // series names in list order
  int base_style = 0, overlay_style = 0;
  bool same_scale = false;
  std::string header, subheader, vlabel, hlabel, footer;
  int key = 0;
  bool key_box = true;
  int axis_style = kAxisDates;
  std::string first_number, grid, shade;
  int value_labels = 0, ticks = 0;
  std::string max, min, log;
};
GraphState GraphInitialState(const GraphMemory& memory);
WizardOutcome AcceptGraph(const GraphState& state, GraphMemory* memory);

// ---- Graph Settings (GRPARMDIALOG, "Graph Parameters (GRPARM)") ----
namespace grparm_ids {
constexpr int kList = 4, kChange = 5;
constexpr int kControls = 5;
}  // namespace grparm_ids
// The rows whose working code differs from the graph parameters, grouped by
// face, bold and italic (in order of their first row), one GRPARM line a
// group, each row as keyword and point size. Nothing when none changed.
WizardOutcome AcceptGrparm(const GraphFontList& fonts);
