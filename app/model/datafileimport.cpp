/*
 * Reads an outside file through the import engine, gathers its series in memory and stores them
 * with one session call. The engine's hooks are plain functions, so the dialogs, the chosen layout
 * and the outcome flags are file-level state, reset at the start of an import. Organize asks for
 * the layout and AfterLayout applies the column cut; a changed header count sends the loop round
 * again on a reopened file.
 */
#include "app/model/datafileimport.h"

#include <algorithm>
#include <vector>

#include "core/base/errors.h"
#include "core/io/dataformats.h"
#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "dataio/editing/datasession.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/importengine.h"
#include "dataio/engine/seriesimport.h"
#include "dataio/formats/excel.h"
#include "dataio/instructions/datashared.h"

namespace {
constexpr const char* kUnit = "Data Import";

// The organisation asked for once per import; a change of the header lines
// reads the file again from the start with them.
const ImportDialogs* g_dialogs = nullptr;
ImportLayout g_layout;
bool g_laid_out = false, g_cancelled = false, g_again = false;
bool (*g_after_layout)() = nullptr;

// A false result always comes with a flag: g_cancelled ends the import, g_again asks for another
// pass.
bool Organize() {
  ImportState& s = Import();
  if (!g_laid_out) {
    g_layout.rows = s.table_lines;
    g_layout.columns = s.line_items;
    g_layout.by_variable = DataEngine().by_variable;
    g_layout.columns_to_process = s.line_items;
    if (!g_dialogs->organize(&g_layout)) {
      g_cancelled = true;
      return false;
    }
    g_laid_out = true;
    DataEngine().by_variable = g_layout.by_variable;
    // With 0 lines skipped and 2 chosen, this pass is dropped and the next opens with 2.
    // g_laid_out is already set by then, so the user is not asked twice.
    if (g_layout.header_lines != s.skip_lines) {
      g_again = true;
      return false;
    }
  }
  // Runs in whichever pass goes on to read: 50 lines with 3 footer lines leave 47.
  s.table_lines = std::max(0, s.table_lines - g_layout.footer_lines);
  return true;
}

// After the reader's layout scan: the columns left out are the last ones.
bool AfterLayout() {
  // The hook that stood here before runs first, and its refusal stands.
  if (g_after_layout && !g_after_layout()) return false;
  ImportState& s = Import();
  if (g_laid_out && !DataEngine().by_variable) {
    // With 6 columns found and 4 to process, 2 are taken off the reader's count. Asking for more
    // than were found drops none.
    const int32_t dropped = std::max(0, g_layout.columns - g_layout.columns_to_process);
    s.line_items = std::max(0, s.line_items - dropped);
  }
  return true;
}

struct UnitRelease {
  ~UnitRelease() {
    if (IOUnit* u = FindIOUnit(kUnit, kFindIfHasFile)) CloseIOUnit(u);
  }
};
}  // namespace

int SeriesImportFormat(int file_type) {
  switch (file_type) {
    case 105: return 12;  // Excel
    case 101: return 8;   // the native data file
    case 102: return 5;   // Lotus
    case 103:             // comma-delimited
    case 104:             // tab-delimited
    case 110: return 3;   // PRN
    case 106: return 6;   // dBase
    case 107: return 4;   // DIF
    default: return 0;
  }
}

int32_t ImportIntoDataFile(DataFileSession& session, const std::string& path, int code,
                           const ImportDialogs& dialogs) {
  if (!ReadsSeriesFile(code)) return 0;
  const bool binary = IsBinaryDataFormat(code);
  // Codes 7 and 8 get neither the organisation nor the date dialog.
  const bool table = code != 7 && code != 8;
  g_dialogs = &dialogs;
  g_layout = ImportLayout{};
  g_laid_out = g_cancelled = false;
  DataEngineFlags& flags = DataEngine();
  flags.dates = false;
  flags.verbose = false;
  // dBase records are observations.
  if (code == 6) flags.by_variable = false;
  std::vector<ImportedSeries> got;
  for (;;) {
    g_again = false;
    got.clear();
    // Lives for one pass, so the unit is closed before the next pass assigns it again.
    UnitRelease release;
    AssignIOUnitFile(kUnit, path.c_str(), 0);
    IOUnit* unit = datainstr::OpenUnit(kUnit, binary ? kUnitBinary : 0);
    if (!unit) return 0;
    ResetImportState();
    SeriesFileRead how;
    how.undated = UndatedCalendar();
    how.take = [&got](ImportedSeries&& s) { got.push_back(std::move(s)); };
    if (table && dialogs.dates)
      how.choose_undated = [&dialogs](CalendarScheme* c) {
        if (dialogs.dates(c)) return true;
        g_cancelled = true;
        return false;
      };
    InstallSeriesFileHooks(std::move(how));
    ImportState& s = Import();
    s.skip_lines = g_layout.header_lines;
    if (table && code != 6 && dialogs.organize) s.hooks.after_open1 = Organize;
    // Must follow InstallSeriesFileHooks, so that the hook saved for AfterLayout is the one in
    // force for this pass.
    g_after_layout = s.hooks.after_open2;
    s.hooks.after_open2 = AfterLayout;
    datainstr::ReadingUnitScope reading(unit, binary || code == 7);
    DataReader().na_code = nullptr;
    if (code == 12) ExcelSheetOption(std::nullopt);
    ReadSeriesFile(code);
    // At most two passes: g_again is set only while the layout has not yet been asked for.
    if (!g_again) break;
  }
  // A cancelled dialog discards even series already collected.
  if (g_cancelled || got.empty()) return 0;
  std::vector<DataFileNewSeries> series;
  // The stored first entry counts from one, so offset 4 becomes 5.
  series.reserve(got.size());
  for (ImportedSeries& s : got)
    series.push_back({s.name, s.calendar, s.offset + 1, std::move(s.values), std::move(s.comments)});
  session.StoreSeries(series);
  return static_cast<int32_t>(series.size());
}
