/*
 * Keeps the stack of nested graph pages and turns it into records of the open recording. A graph
 * starts with StartGraphOrNextCell, pages are entered, and PlaceGraphCell pushes one transform for
 * each cell, which the next graph or LeaveGraphPage pops again. Leaving the outermost page
 * finishes the recording and hands its bytes to the finished hook.
 */
#include "graphics/record/pages.h"

#include <algorithm>

#include "core/base/errors.h"
#include "graphics/record/recorder.h"

namespace {
GraphPageState g_pages;
GraphFinishedHook g_finished_hook = nullptr;
GraphWindowHooks g_window_hooks;
std::string g_title;
}  // namespace

GraphPageState& CurrentGraphPageState() { return g_pages; }

void SetGraphFinishedHook(GraphFinishedHook hook) { g_finished_hook = hook; }

void SetGraphWindowHooks(const GraphWindowHooks& hooks) { g_window_hooks = hooks; }

void NotifyGraphDropped() {
  if (g_window_hooks.dropped) g_window_hooks.dropped();
}

void StartGraphOrNextCell(const std::string& title) {
  if (g_pages.graph_open) {
    VgrWritePopTransform();
    return;
  }
  StartRecording(0, 0);
  VgrWriteOrientation(GraphParameters()[kGpOrientation]);
  g_title = title;
  g_pages.graph_open = true;
  if (g_window_hooks.started) g_window_hooks.started(title);
}

void EnterGraphPage(int32_t columns, int32_t rows, bool same_scale) {
  // Checked before the level moves, so the stack stays as it was: level 3 is the fourth page, and
  // 3 + 1 reaches the limit.
  if (g_pages.level + 1 >= kGraphPageLevels) RaiseError(2003, static_cast<int32_t>(kGraphPageLevels));
  GraphPageEntry& page = g_pages.pages[++g_pages.level];
  page = GraphPageEntry{};
  page.columns = std::max(columns, 1);
  page.rows = std::max(rows, 1);
  page.same_scale = same_scale;
}

void PlaceGraphCell(int32_t column, int32_t row) {
  GraphTransform cell = kIdentityTransform;
  if (g_pages.level >= 0) {
    GraphPageEntry& p = g_pages.pages[g_pages.level];
    if (p.rows > 1 || p.columns > 1) {
      if (column > 0) p.column = column;
      // One less than asked, because the step below adds it back.
      if (row > 0) p.row = row - 1;
      if (++p.row > p.rows) {
        p.row = 1;
        ++p.column;
      }
      if (p.column > p.columns) {
        p.row = std::min(p.row + 1, p.rows);
        p.column = 1;
      }
      const int32_t sx = 65536 / p.columns, sy = 65536 / p.rows;
      // Offsets count from the bottom left, rows from the top. In a 2 x 2 page the first cell has
      // scales 32768 and offsets 0 and 32768, the top left.
      cell = GraphTransform{sx, 0, (p.column - 1) * sx, 0, sy, (p.rows - p.row) * sy};
    }
  }
  VgrWritePushTransform();
  VgrWriteFrameTransform(&cell);
}

void LeaveGraphPage() {
  if (g_pages.level < 0) return;
  --g_pages.level;
  VgrWritePopTransform();
  FinishGraphIfNoPage();
}

void FinishGraph() {
  // Read first, since FinishRecording closes the recording.
  const bool had_graph = RecordingOpen();
  // The page state goes first: a failed write to PLOT leaves no page open.
  const std::string title = g_title;
  ResetGraphPageState();
  FinishRecording();
  if (had_graph && g_finished_hook) g_finished_hook(RecordingBytes(), title);
}

void FinishGraphIfNoPage() {
  if (g_pages.level == -1) FinishGraph();
}

void ResetGraphPageState() {
  g_pages.level = -1;
  g_pages.graph_open = false;
}

bool IsPageSameScale() { return g_pages.level >= 0 && g_pages.pages[g_pages.level].same_scale; }
