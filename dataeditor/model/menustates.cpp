/*
 * Builds the menu state map in layers, where a later write to an id overrides the earlier one.
 * First come the states that hold with no active document, then the document commands are grayed
 * again and a data-file window turns its own back on. The order of the steps therefore decides the
 * result, and nothing is kept between calls.
 */
#include "dataeditor/model/menustates.h"

#include <initializer_list>

namespace {

using namespace dmenu;

void Set(std::map<int, bool>& m, std::initializer_list<int> ids, bool on) {
  for (int id : ids) m[id] = on;
}
void SetRange(std::map<int, bool>& m, int first, int last, bool on) {
  for (int id = first; id <= last; ++id) m[id] = on;
}

// What every document command starts from: grayed.
void GrayDocumentCommands(std::map<int, bool>& m) {
  Set(m, {kList, kPrint}, false);
  SetRange(m, kUndo, kSelectAll, false);
  SetRange(m, kExportFirst, kExportLast, false);
  SetRange(m, kImportFirst, kImportLast, false);
  SetRange(m, kRename, kTransformations, false);
  SetRange(m, kTimeSeries, kBoxPlot, false);
}

}  // namespace

std::map<int, bool> EditorMenuStates(const EditorMenuInput& in) {
  std::map<int, bool> m;
  // Items no step touches keep their resource state.
  Set(m, {kSetLabels, kSetTypes, kAbout}, true);
  Set(m, {kHelpUsing, kHelpSearch, kHelpContents, kFind, kFindNext, kReplace}, false);
  // The set of open documents.
  GrayDocumentCommands(m);
  Set(m, {kNew, kOpen, kPrinterSetup, kDirectory, kExit}, true);
  Set(m, {kClose, kSave, kSaveAs, kTileHorizontal, kTileVertical, kCascade}, in.any_open);
  Set(m, {kExportDoc, kList, kPrint}, false);
  // With no active document the map is final here, so Undo and Redo stay gray whatever can_undo
  // and can_redo say.
  if (in.active == EditorActive::kNone) return m;
  // The active document's application menus: a graph window grays them all.
  GrayDocumentCommands(m);
  const bool file = in.active == EditorActive::kDataFile;
  const bool writable = file && !in.read_only;
  const bool sel = file && in.selection;
  if (file) {
    m[kList] = true;
    SetRange(m, kImportFirst, kImportLast, writable);
    SetRange(m, kExportFirst, kExportLast, sel);
    Set(m, {kEdit, kPrintSeries, kBasicStatistics, kTransformations, kTimeSeries, kSetScatterX, kFrequencyPlot,
            kBoxPlot},
        sel);
    Set(m, {kRename, kChangeStartDate, kFormPanel, kRedate}, sel && writable);
    m[kCreate] = writable;
    m[kScatter] = sel && in.scatter_x;
    m[kCompactExpand] = false;
    // The data-file window's own menu state.
    Set(m, {kCopy}, sel);
    m[kSelectAll] = true;
    Set(m, {kNew, kOpen, kPrint, kSaveAs, kExportDoc}, true);
    m[kSave] = false;
    m[kPaste] = in.clipboard_file && writable;
    Set(m, {kCut, kClear}, sel && writable);
  }
  // Outside the data-file block, so another kind of active window gets its undo state too; it must
  // follow the graying, whose range from kUndo to kSelectAll covers both ids.
  m[kUndo] = in.can_undo;
  m[kRedo] = in.can_redo;
  return m;
}
