// Which menu items the data-file editor enables for what is open and selected.
#include "dataeditor/model/menustates.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace dmenu;

// Collects the enabled ids from `first` to `last`, both included, so that a whole stretch of the
// menu is checked with one comparison. The stretch follows the numeric order of the ids, and
// renumbering them changes what a test covers.
std::set<int> Enabled(const EditorMenuInput& in, int first = 0, int last = 99999) {
  std::set<int> out;
  for (const auto& [id, on] : EditorMenuStates(in))
    if (on && id >= first && id <= last) out.insert(id);
  return out;
}

// `at` throws for an id that the table lacks, so a forgotten item is not taken for a disabled one.
bool On(const EditorMenuInput& in, int id) { return EditorMenuStates(in).at(id); }

TEST(EditorMenuStates, NoDocumentLeavesOnlyTheProgramCommands) {
  // Help aside (only About there), everything but these is grayed.
  EXPECT_EQ(Enabled({}, kDirectory, kSetTypes),
            (std::set<int>{kNew, kOpen, kPrinterSetup, kDirectory, kExit, kSetLabels, kSetTypes}));
  EXPECT_EQ(Enabled({}, kHelpUsing, kHelpContents), std::set<int>{});
  EXPECT_TRUE(On({}, kAbout));
}

TEST(EditorMenuStates, SelectionReadOnlyAndScatterX) {
  // A read-only file still allows whatever only reads it, exports and copying included. kScatter
  // is grayed for another reason: no X series has been set.
  EditorMenuInput ro{.any_open = true, .active = EditorActive::kDataFile, .selection = true, .read_only = true};
  for (int id = kExportFirst; id <= kExportLast; ++id) EXPECT_TRUE(On(ro, id)) << id;
  for (int id = kImportFirst; id <= kImportLast; ++id) EXPECT_FALSE(On(ro, id)) << id;
  for (int id : {kRename, kChangeStartDate, kFormPanel, kRedate, kCreate, kCut, kClear, kPaste})
    EXPECT_FALSE(On(ro, id)) << id;
  for (int id : {kEdit, kPrintSeries, kBasicStatistics, kTransformations, kTimeSeries, kSetScatterX, kCopy, kList})
    EXPECT_TRUE(On(ro, id)) << id;
  EXPECT_FALSE(On(ro, kScatter));

  EditorMenuInput rw{.any_open = true, .active = EditorActive::kDataFile, .selection = true, .scatter_x = true,
                     .clipboard_file = true};
  for (int id : {kRename, kChangeStartDate, kFormPanel, kRedate, kCreate, kScatter, kPaste, kCut, kImportMicroTsp})
    EXPECT_TRUE(On(rw, id)) << id;
  // These two stay gray although the file is writable and has a selection, an X series and a
  // clipboard file.
  EXPECT_FALSE(On(rw, kCompactExpand));
  EXPECT_FALSE(On(rw, kSave));

  // An X series alone does not enable kScatter; a selection is needed as well. Import, create and
  // list work on the file as a whole and need none.
  EditorMenuInput none{.any_open = true, .active = EditorActive::kDataFile, .scatter_x = true};
  for (int id = kExportFirst; id <= kExportLast; ++id) EXPECT_FALSE(On(none, id)) << id;
  for (int id : {kScatter, kSetScatterX, kEdit, kRename, kCut}) EXPECT_FALSE(On(none, id)) << id;
  for (int id : {kImportMicroTsp, kCreate, kList, kSelectAll, kSetLabels, kSetTypes}) EXPECT_TRUE(On(none, id)) << id;
}

TEST(EditorMenuStates, AGraphWindowGraysEveryDataFileCommand) {
  // The selection and X flags are set on purpose: they must count for nothing while the active
  // window is not a data file.
  const EditorMenuInput graph{.any_open = true, .active = EditorActive::kOther, .selection = true, .scatter_x = true};
  const std::set<int> on = Enabled(graph, kList, kBoxPlot);
  EXPECT_EQ(Enabled(graph, kImportFirst, kBoxPlot), std::set<int>{});
  EXPECT_FALSE(On(graph, kList));
  EXPECT_TRUE(On(graph, kSetLabels));
  EXPECT_TRUE(On(graph, kClose));
}

}  // namespace
