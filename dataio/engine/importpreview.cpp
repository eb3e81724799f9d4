#include "dataio/engine/importpreview.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"
#include "dataio/engine/columnnames.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/importengine.h"
#include "dataio/engine/importfile.h"

namespace {
bool IsTextCode(int code) { return code == kImportCommaText || code == kImportTabText || code == kImportPrn; }

// The first 200 bytes hold fewer than 6 control characters other than tab,
// line feed and return (the text readers' own test).
bool FileLooksLikeText(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  unsigned char bytes[200];
  const size_t n = std::fread(bytes, 1, sizeof bytes, f);
  std::fclose(f);
  int controls = 0;
  for (size_t k = 0; k < n; ++k)
    if (bytes[k] < 32 && bytes[k] != '\t' && bytes[k] != '\n' && bytes[k] != '\r') ++controls;
  return n > 0 && controls < 6;
}

// The private unit over the file, and the reader state restored when the
// preview ends (also when a reader's error unwinds through it).
class PreviewUnit {
 public:
  PreviewUnit(int code) : code_(code), saved_calendar_(DataReader().calendar), saved_flags_(DataEngine()) {}
  ~PreviewUnit() {
    DataEngine() = saved_flags_;
    if (!opened_) return;
    if (IsTextCode(code_)) EndReadingIOUnit();
    if (const ImportCloseFn close = ImportCloseStep(code_)) close();
    CloseIOUnitStream(&unit_);
    DataReader().unit = nullptr;
    DataReader().stream = nullptr;
    DataReader().tab_separates = false;
    DataReader().joined_blanks_line = 0;
    DataReader().delimited_fields = false;
    DataReader().end_of_file = DataReader().end_of_line = DataReader().redeliver = false;
    DataReader().calendar = saved_calendar_;
    ResetImportState();
  }
  PreviewUnit(const PreviewUnit&) = delete;
  PreviewUnit& operator=(const PreviewUnit&) = delete;

  // The file ready for the format's open callback; false when it cannot be.
  bool Prepare(const std::string& path, ImportOpenFn* open) {
    std::FILE* stream = std::fopen(path.c_str(), "r");
    if (!stream) return false;
    unit_.file = path;
    if (!ImportDataFile(code_, &unit_, open, stream)) {
      if (unit_.stream != stream) std::fclose(stream);
      DataReader().unit = nullptr;
      return false;
    }
    opened_ = true;
    // Dates read as labels of the table's own calendar.
    DataReader().calendar = &Import().source;
    return true;
  }

 private:
  int code_;
  IOUnit unit_;
  bool opened_ = false;
  const CalendarScheme* saved_calendar_;
  DataEngineFlags saved_flags_;
};
}  // namespace

int ImportPreviewRead(int code, const std::string& path, const ImportPreviewHooks& hooks, ImportPreview* out) {
  const bool text_reader = IsTextCode(code);
  if (!text_reader && FileLooksLikeText(path)) return kPreviewPlainText;
  ResetImportState();
  PreviewUnit unit(code);
  ImportOpenFn open = nullptr;
  if (!unit.Prepare(path, &open)) return kPreviewFailed;
  // The orientation the last reading left says nothing of this file: a table
  // is read down its columns unless the organisation dialog says otherwise.
  DataEngine().by_variable = false;
  DataEngine().verbose = false;
  ImportState& s = Import();
  if (!open()) return kPreviewFailed;
  if (text_reader && s.table_lines == 0) return kPreviewPlainText;
  // The hooks run dialogs, whose message loops may reach the readers' state:
  // the reading is done before each of them, and taken up afresh after.
  int32_t dropped_columns = 0;
  if (hooks.organisation) {
    const PreviewLayout found{s.table_lines, s.line_items, DataEngine().by_variable, s.skip_lines, 0};
    PreviewLayout chosen = found;
    if (!hooks.organisation(found, &chosen)) return kPreviewFailed;
    DataEngine().by_variable = chosen.by_rows;
    s.skip_lines = chosen.header_lines;
    if (!open()) return kPreviewFailed;
    // Fewer columns leave out the last series once the layout has found
    // them, as the data-file window's Import does (the layout step counts
    // the table's columns afresh).
    if (!chosen.by_rows) dropped_columns = std::max(0, found.columns - chosen.columns);
    s.table_lines -= chosen.footer_lines;
    if (s.table_lines < 1) return kPreviewPlainText;
  }
  const ImportOpenFn layout = ImportLayoutStep(code);
  if (!layout || !layout()) return kPreviewFailed;
  s.line_items = std::max(0, s.line_items - dropped_columns);
  const bool by_rows = DataEngine().by_variable;
  const int32_t series = by_rows ? s.table_lines : s.line_items;
  std::vector<std::string> names;  // "" for a series the file does not name
  for (int32_t k = 0; k < series; ++k) {
    const bool item = s.reader.next_item();
    const int cls = item ? s.reader.classify() : kTokenEmpty;
    const bool text = cls == kTokenLiteral && *TrimFieldToken() != '\0';
    const bool blank = cls == kTokenBlanks || cls == kTokenEmpty || (cls == kTokenLiteral && !text);
    const std::string name = text ? ColumnSeriesName(FieldToken) : std::string();
    if (by_rows && s.reader.skip_line) s.reader.skip_line();
    // Row labels under an empty first header cell are no series (as DATA
    // reads the table).
    if (blank && k == 0 && !by_rows) continue;
    names.push_back(name);
  }
  CalendarScheme calendar = s.source;
  const bool dates = DataEngine().dates;
  // Rows labelled by consecutive years (R's write.csv of annual data) offer
  // an annual calendar from the first; the labels stay labels.
  const bool proposed = dates || s.label_first_year > 0;
  if (!dates && proposed) calendar = ProposedCalendarOfLabels(s);
  const int32_t observations = s.observations;
  const int32_t skip_lines = s.skip_lines;
  if (hooks.dates && !hooks.dates(&calendar, proposed)) return kPreviewFailed;
  for (size_t k = 0; k < names.size(); ++k)
    if (hooks.name && !hooks.name(names[k], static_cast<int32_t>(k + 1))) return kPreviewFailed;
  out->calendar = calendar;
  out->last_entry = observations;
  out->by_rows = by_rows;
  out->dates = dates;
  out->skip_lines = skip_lines;
  return kPreviewRead;
}

ImportOrganisationDialog& InstalledImportOrganisationDialog() {
  static ImportOrganisationDialog dialog = nullptr;
  return dialog;
}
