// The dialogs of the graph wizards: Graph (GRAPH) and Graph Settings
// (GRPARM).
#include "app/win32/preferences.h"
#include "core/workspace/series.h"
#include "framework/win32/dialogctl.h"
#include "framework/win32/listwin.h"
#include "wizards/model/graphfonts.h"
#include "wizards/model/graphwizards.h"
#include "wizards/model/workspace.h"
#include "wizards/win32/listcontrol.h"
#include "wizards/win32/wizarddialogs.h"

namespace {
// Runs two modal dialogs, one that collects a graph's series and settings and one that edits a
// list of fonts. Each run builds a fresh dialog object, and RememberedGraph supplies the graph
// dialog's starting choices through GraphInitialState. In the graph dialog the add and remove
// buttons change the base or overlay list first and then refill the matching list box from it.
// Accept copies the lists and the controls into one GraphState and hands it to AcceptGraph; the
// font dialog hands its font list to AcceptGrparm.
std::vector<FolderPage> GraphPages() {
  using namespace graph_ids;
  return {{"Labels", kPageFirst[0], kPageLast[0]},
          {"Key", kPageFirst[1], kPageLast[1]},
          {"Time Axis", kPageFirst[2], kPageLast[2]},
          {"Y Axis", kPageFirst[3], kPageLast[3]}};
}

// base_ and overlay_ hold the chosen series, and their list boxes only display them. A row number
// read from a box fits its list only until that list changes, so the box is refilled after each
// change.
class GraphDialogClass : public WizardDialogClass {
 public:
  GraphDialogClass()
      : WizardDialogClass("GRAPHDIALOG", graph_ids::kControls),
        tabs_(GraphPages()),
        base_view_(this, graph_ids::kBase),
        series_view_(this, graph_ids::kSeries),
        overlay_view_(this, graph_ids::kOverlay) {}
  void OnInit() override {
    using namespace graph_ids;
    const GraphState s = GraphInitialState(RememberedGraph());
    // Row i of the series box stands for series_[i]. The names are therefore added in the order of
    // series_, and the two have to be refilled together.
    series_ = ListedSeries(false);
    std::vector<std::string> names;
    for (SeriesRecord* r : series_) names.emplace_back(SeriesGetName(r));
    series_view_.Fill(names);
    FillChoices(kBaseStyle, GraphStyleNames(), s.base_style);
    FillChoices(kOverlayStyle, GraphStyleNames(), s.overlay_style);
    SetCheck(kSameScale, s.same_scale);
    FillChoices(kKeyPosition, GraphKeyNames(), s.key);
    SetCheck(kKeyBox, s.key_box);
    FillChoices(kAxisStyle, {"Dates", "Numbers", "None"}, s.axis_style);
    FillSeriesComboOrBlank(kGrid);
    FillSeriesComboOrBlank(kShade);
    FillChoices(kValueLabels, {"Left", "Right", "Both", "None"}, s.value_labels);
    FillChoices(kTicks, {"Outside", "Extended Across"}, s.ticks);
    AttachFolderTabs(kTabs, &tabs_);
    ShowFolderPage(kTabs, 0);
    // The opening style may be any of the three, so the field is set here as well as in OnControl,
    // which acts only once the user touches the combo.
    EnableControl(kFirstNumber, s.axis_style == kAxisNumbers);
    SetFocusControl(kSeries);
  }
  void OnControl(int index, int code) override {
    using namespace graph_ids;
    const bool clicked = code == BN_CLICKED;
    if ((index == kAddBase || index == kAddOverlay) && clicked) {
      if (!series_view_.Require("Select a series first")) return;
      GraphItemList& list = index == kAddBase ? base_ : overlay_;
      for (int i : series_view_.Selected()) list.Add(series_[static_cast<size_t>(i)]);
      (index == kAddBase ? base_view_ : overlay_view_).Fill(list.Names());
    } else if ((index == kRemoveBase || index == kRemoveOverlay) && clicked) {
      ListControl& view = index == kRemoveBase ? base_view_ : overlay_view_;
      if (!view.Require("Select variable to drop")) return;
      GraphItemList& list = index == kRemoveBase ? base_ : overlay_;
      // The selected rows are read before the refill, because Fill empties the box and its
      // selection goes with it.
      list.RemoveItems(view.Selected());
      view.Fill(list.Names());
    } else if ((index == kSameScale || index == kKeyBox) && clicked) {
      ToggleCheck(index);
    } else if (index == kAxisStyle) {
      EnableControl(kFirstNumber, Choice(kAxisStyle) == kAxisNumbers);
    }
  }
  WizardOutcome Accept() override {
    using namespace graph_ids;
    GraphState s;
    // The names come from the item lists, so the whole list goes into the graph whatever rows
    // happen to be highlighted.
    s.base = base_.Names();
    s.overlay = overlay_.Names();
    s.base_style = Choice(kBaseStyle);
    s.overlay_style = Choice(kOverlayStyle);
    s.same_scale = GetCheck(kSameScale);
    s.header = Text(kHeader);
    s.subheader = Text(kSubheader);
    s.vlabel = Text(kVLabel);
    s.hlabel = Text(kHLabel);
    s.footer = Text(kFooter);
    s.key = Choice(kKeyPosition);
    s.key_box = GetCheck(kKeyBox);
    s.axis_style = Choice(kAxisStyle);
    s.first_number = Text(kFirstNumber);
    s.grid = Text(kGrid);
    s.shade = Text(kShade);
    s.value_labels = Choice(kValueLabels);
    s.ticks = Choice(kTicks);
    s.max = Text(kMax);
    s.min = Text(kMin);
    s.log = Text(kLog);
    return AcceptGraph(s, &RememberedGraph());
  }

 private:
  EFolders tabs_;
  std::vector<SeriesRecord*> series_;
  GraphItemList base_, overlay_;
  ListControl base_view_, series_view_, overlay_view_;
};

class GRPARMDialogClass : public WizardDialogClass {
 public:
  GRPARMDialogClass() : WizardDialogClass("GRPARMDIALOG", grparm_ids::kControls), font_list_(&fonts_) {}
  void OnInit() override {
    AttachSelectList(grparm_ids::kList, &font_list_);
    DialogListRefresh(this, grparm_ids::kList);
    SetFocusControl(grparm_ids::kList);
  }
  void OnControl(int index, int) override {
    // A double click on a font row does the same as the Change button. The notification code is
    // ignored because the list itself reports what kind of click came last.
    if (index == grparm_ids::kChange ||
        (index == grparm_ids::kList && font_list_.LastClickKind() == EDragDrop::kClickDouble)) {
      font_list_.ChangeFont();
    }
  }
  WizardOutcome Accept() override { return AcceptGrparm(fonts_); }

 private:
  // font_list_ keeps a pointer to fonts_, so fonts_ stays declared first: it is then built before
  // the list that uses it and destroyed after it.
  GraphFontList fonts_;
  GraphFontSelectList font_list_;
};
}  // namespace

bool RunGraphWizard() { return GraphDialogClass().RunModal(); }
bool RunGRPARMWizard() { return GRPARMDialogClass().RunModal(); }
