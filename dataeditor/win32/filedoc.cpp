/*
 * Gives the data-file window the operations that the editor's commands call. Import and export
 * look the command id up in a table, ask for a file with that row's prompt and format, and hand
 * over to the shared engine. MakeEditorFileWindow creates the window first and then opens its
 * file, so callers receive either an opened window or null.
 */
#include "dataeditor/win32/filedoc.h"

#include "app/model/datafileexport.h"
#include "core/base/errors.h"
#include "core/io/dataformats.h"
#include "dataeditor/model/menustates.h"
#include "framework/win32/filedialogs.h"

void MOLVFileDocument::CommitPendingChange() {
  // Control does not come back after a failed commit, so code following a call can rely on the
  // held-back change having been carried out.
  if (!CommitPending()) UnwindToTrap();
}

void MOLVFileDocument::FinishChange() {
  RefreshList(true);
  InvalidateMenus();
}

// SetRange takes positions in the list, not record numbers, hence the search. A record that is not
// listed leaves nothing selected.
void MOLVFileDocument::SelectRecord(int32_t record) {
  SetAll(false);
  for (int32_t i = 0; i < Catalog().Count(); ++i)
    if (Catalog().Listed(i).info.record == record) SetRange(i, i, true);
  InvalidateMenus();
}

void MOLVFileDocument::ListWhichSeries() {
  if (!RunListDialog()) return;
  // The held-back change goes into the file before the list is read again. A cancelled dialog
  // returns earlier and leaves that change pending.
  CommitPendingChange();
  RefreshList(true);
}

// Goes through the toolbar's button, so menu and toolbar start a new series the same way.
void MOLVFileDocument::CreateSeries() { DoToolbarButton(datafile::kNewSeries); }

// ---- Import ----------------------------------------------------------------------

bool MOLVFileDocument::ImportFormat(int command) {
  // The prompt's unit name and the data format read, by command.
  struct Format {
    int command;
    const char* unit;
    int code;
  };
  // kImportFirst + 2, for example, prompts for "Spreadsheet" and reads format 12. kImportFirst
  // itself has no row, so ImportFormat returns false for it.
  static constexpr Format kFormats[] = {
      {dmenu::kImportFirst + 1, "Spreadsheet", 5}, {dmenu::kImportFirst + 2, "Spreadsheet", 12},
      {dmenu::kImportFirst + 3, "ASCII data", 3},  {dmenu::kImportFirst + 4, "Portable", 7},
      {dmenu::kImportFirst + 5, "DBase data", 6},  {dmenu::kImportLast, "DIF", 4},
  };
  const Format* f = nullptr;
  for (const Format& k : kFormats)
    if (k.command == command) f = &k;
  if (!f) return false;
  char name[1024] = "";
  // A cancelled prompt still returns true: the command was this window's, and there is nothing
  // left to do.
  if (!PromptForFileName(f->unit, name, sizeof name, IsBinaryDataFormat(f->code) ? 0x4 : 0, f->code)) return true;
  ImportFile(name, f->code);
  return true;
}

EditorFileWindow* MakeEditorFileWindow(FileWindowHow how, const std::string& path) {
  InstallDataFileSeriesNamer();
  MOLVFileDocument* doc = CreateDocument<MOLVFileDocument>();
  if (!doc) return nullptr;
  const bool opened = how == FileWindowHow::kPath   ? doc->OpenNamed(path)
                      : how == FileWindowHow::kNew ? doc->InitNew() != 0
                                                   : doc->OpenFile() != 0;
  // The document already exists when opening fails or is cancelled, so it is destroyed here and
  // the caller has nothing to clean up.
  if (!opened) {
    doc->DestroySelf();
    return nullptr;
  }
  return doc;
}

// ---- Export to the formats of the window's own export ----------------------------

namespace {
struct ExportCommand {
  int id;
  const char* unit;  // names the file prompt: "File for <unit>"
  int format;
};
// A new export format needs a row here; an id without one makes ExportFormat return false.
constexpr ExportCommand kExportCommands[] = {
    {dmenu::kExportLotus, "WKS", dataformat::kLotus},         {dmenu::kExportExcel, "Excel", dataformat::kExcel},
    {dmenu::kExportAscii, "ASCII Data", dataformat::kPrn},    {dmenu::kExportPortable, "Portable", dataformat::kPortable},
    {dmenu::kExportDbase, "DBase", dataformat::kDbase},       {dmenu::kExportDif, "DIF", dataformat::kDif},
};
}  // namespace

bool MOLVFileDocument::ExportFormat(int command) {
  const ExportCommand* c = nullptr;
  for (const ExportCommand& e : kExportCommands)
    if (e.id == command) c = &e;
  if (!c) return false;
  const std::vector<int32_t> records = SelectedRecords();
  // With nothing selected the command counts as handled and no file is asked for.
  if (records.empty()) return true;
  char path[1024] = "";
  // 0x2: a file to create; 0x4: binary.
  const int mode = 0x2 | (IsBinaryDataFormat(c->format) ? 0x4 : 0);
  // A binary format asks with 0x2 | 0x4 = 0x6, a text format with 0x2 alone.
  if (!PromptForFileName(c->unit, path, sizeof path, mode, c->format)) return true;
  ExportDataFileSeriesAs(Session(), records, path, c->format, RunExportOrganizationDialog);
  return true;
}
