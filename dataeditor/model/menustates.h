// The data-file editor program's menu command ids and the states of its menu
// items as one function of what is open and selected.
#pragma once
#include <map>

namespace dmenu {
// File
inline constexpr int kAbout = 10000, kDirectory = 10001, kOpen = 10002, kRecentFiles = 10003, kNew = 10004,
                     kClose = 10005, kSave = 10006, kSaveAs = 10007, kExportDoc = 10008, kPrint = 10010,
                     kPrinterSetup = 10011, kExit = 10013, kList = 10101;
// Edit
inline constexpr int kUndo = 10021, kRedo = 10022, kCut = 10023, kCopy = 10024, kPaste = 10025, kClear = 10026,
                     kSelectAll = 10027, kFind = 10031, kFindNext = 10032, kReplace = 10033;
// Import: 10201 native ... 10207 MicroTSP, 10208 DIF; Export: 10301 ... 10309.
inline constexpr int kImportFirst = 10201, kImportMicroTsp = 10207, kImportLast = 10208;
inline constexpr int kExportFirst = 10301, kExportMicroTsp = 10307, kExportLast = 10309;
// The Export items the data-file window's own export writes.
inline constexpr int kExportLotus = 10302, kExportExcel = 10303, kExportAscii = 10304, kExportPortable = 10305,
                     kExportDbase = 10306, kExportDif = 10308;
// Series
inline constexpr int kRename = 10401, kChangeStartDate = 10402, kEdit = 10403, kCreate = 10404,
                     kPrintSeries = 10405, kCompactExpand = 10406, kFormPanel = 10407, kRedate = 10408,
                     kBasicStatistics = 10409, kTransformations = 10410;
// Graphics
inline constexpr int kTimeSeries = 10501, kScatter = 10502, kSetScatterX = 10503, kFrequencyPlot = 10504,
                     kBoxPlot = 10505, kSetLabels = 10506, kSetTypes = 10507;
// Window
inline constexpr int kTileHorizontal = 10043, kTileVertical = 10044, kCascade = 10045;
// Help: no help file ships, so only About works.
inline constexpr int kHelpUsing = 10060, kHelpSearch = 10062, kHelpContents = 10063;
}  // namespace dmenu

enum class EditorActive { kNone, kDataFile, kOther };

struct EditorMenuInput {
  bool any_open = false;  // a document is open
  EditorActive active = EditorActive::kNone;
  bool selection = false;  // the data-file window has a series selected
  bool read_only = false;
  bool scatter_x = false;       // its scatter X series is set
  bool clipboard_file = false;  // the series clipboard holds a file
  bool can_undo = false, can_redo = false;
};

// Every item of the menus with whether it is enabled (Recent Files aside).
std::map<int, bool> EditorMenuStates(const EditorMenuInput& in);
