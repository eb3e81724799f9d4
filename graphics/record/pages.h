// Pages of several graphs: up to four nested pages, each a grid of cells
// that graphs fill column by column from the top. One recording holds the
// whole outermost page.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr int kGraphPageLevels = 4;

struct GraphPageEntry {
  int32_t columns = 1;
  int32_t rows = 1;
  int32_t column = 1;  // current, from 1
  int32_t row = 0;     // current, from 1; 0 before the first cell
  bool same_scale = false;
};

struct GraphPageState {
  int level = -1;  // innermost open page, -1 for none
  bool graph_open = false;
  GraphPageEntry pages[kGraphPageLevels];
};

GraphPageState& CurrentGraphPageState();

// Called with each finished recording and the title it was opened with (the
// graph window's work: automatic save, display). Null: none.
using GraphFinishedHook = void (*)(const std::vector<uint8_t>& recording, const std::string& title);
void SetGraphFinishedHook(GraphFinishedHook hook);

// The graph windows of the windowed program: started when a new graph begins
// recording (with its title), dropped when the reset after an error has
// dropped the graph under composition. Null members: nothing.
struct GraphWindowHooks {
  void (*started)(const std::string& title) = nullptr;
  void (*dropped)() = nullptr;
};
void SetGraphWindowHooks(const GraphWindowHooks& hooks);
// Calls the dropped hook (the error reset's part).
void NotifyGraphDropped();

// With a graph open, PopTransform back to the page's frame; otherwise starts
// a recording (header, RecordStart and the orientation of the graph
// parameters) for a graph of that title.
void StartGraphOrNextCell(const std::string& title);
// Opens a page inside the current one (rows and columns at least 1); a fifth
// is error 2003, nothing changed.
void EnterGraphPage(int32_t columns, int32_t rows, bool same_scale);
// Moves to the next cell of the innermost page, or to the given one (column
// and row above 0), and records PushTransform and ConcatTransform with the
// cell's transform (the identity outside a page of several cells).
void PlaceGraphCell(int32_t column, int32_t row);
// Closes the innermost page: PopTransform, and the graph is finished when it
// was the outermost.
void LeaveGraphPage();
// Finishes the recording (GraphEnd, RecordEnd, PLOT, the hook) and resets
// the page state.
void FinishGraph();
void FinishGraphIfNoPage();
void ResetGraphPageState();
bool IsPageSameScale();
