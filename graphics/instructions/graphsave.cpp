/*
 * Turns a finished recording into a file on disk, once RegisterGraphSaves has hooked GraphFinished
 * in. The hook hands the recording to SaveGraphAutomatically, which picks a name, exports into
 * memory and passes the bytes to WriteGraphFile. The counter and the two warning flags are
 * file-wide state that lasts until ResetGraphSaves.
 */
#include "graphics/instructions/graphsave.h"

#include <cstdio>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/io/iounits.h"
#include "core/program/envopts.h"
#include "dataio/native/fileops.h"
#include "graphics/play/export.h"
#include "graphics/record/pages.h"
#include "graphics/record/recorder.h"

namespace {
int32_t g_save_counter = 1;
bool g_warned_kept_nowhere = false;
bool g_warned_no_printer = false;

// Every '*' is replaced, so "g*.kpx" with counter 12 gives "g12.kpx". A pattern without '*' gives
// the same name for each save.
std::string SaveName(const std::string& pattern, int32_t counter) {
  std::string name;
  for (const char c : pattern) {
    if (c == '*')
      name += std::to_string(counter);
    else
      name += c;
  }
  return name;
}

void GraphFinished(const std::vector<uint8_t>& recording, const std::string& /*title*/) {
  const bool to_plot = FindIOUnit("PLOT", kFindIfHasFile) != nullptr;
  if (PrintGraphsFlag && !g_warned_no_printer) {
    g_warned_no_printer = true;
    ReportWarning(2010);
  }
  // With no exporter passed, a WMF format ends in warning 2008 here.
  SaveGraphAutomatically(recording, nullptr);
  if (!to_plot && GraphFileFormat == kGraphTypeNone && !g_warned_kept_nowhere) {
    g_warned_kept_nowhere = true;
    ReportWarning(2011);
  }
}
}  // namespace

bool WriteGraphFile(const std::string& name, const std::string& bytes, bool text) {
  FileReplacement replacement;
  if (!replacement.Begin(name, !text, false)) {
    ReportWarning(2007, name);
    return false;
  }
  // After a short write the || below skips Commit and goes straight to error 1808.
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), replacement.stream()) == bytes.size();
  if (!written || !replacement.Commit(nullptr)) RaiseError(1808);
  return true;
}

void SaveGraphAutomatically(const std::vector<uint8_t>& recording, GraphMetafileExporter metafile) {
  const int32_t type = GraphFileFormat;
  if (type == kGraphTypeNone) return;
  if (type == kGraphTypeWmf && metafile == nullptr) {
    ReportWarning(2008, "WMF");
    return;
  }
  // The number is taken before the export, so a graph that fails to export still uses one up.
  const std::string name = SaveName(GraphFilePattern, g_save_counter++);
  std::string bytes;
  if (type == kGraphTypeWmf) {
    if (metafile(recording, &bytes)) WriteGraphFile(name, bytes, false);
    else ReportWarning(2007, name);
    return;
  }
  const GraphExportResult result = ExportGraph(type, recording.data(), recording.size(), &bytes);
  switch (result.status) {
    case GraphExportStatus::kDone: WriteGraphFile(name, bytes, GraphTypeIsText(type)); break;
    case GraphExportStatus::kNoPrologue: Hooks().show_alert(result.message.c_str()); break;
    case GraphExportStatus::kNotAvailable: ReportWarning(2008, std::to_string(type)); break;
    case GraphExportStatus::kNotGraphFile: MOLV_PROGRAM_BUG();
  }
}

void RegisterGraphSaves() { SetGraphFinishedHook(GraphFinished); }

void ResetGraphSaves() {
  g_save_counter = 1;
  g_warned_kept_nowhere = false;
  g_warned_no_printer = false;
}

void FinishGraphAtRunEnd() {
  if (!CurrentGraphPageState().graph_open || !RecordingOpen()) return;
  ReportWarning(2012);
  while (CurrentGraphPageState().level >= 0) LeaveGraphPage();
  // Tested again so that FinishGraph is not called on a recording the page loop has already
  // closed.
  if (RecordingOpen()) FinishGraph();
}
