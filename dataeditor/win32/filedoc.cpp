#include "dataeditor/win32/filedoc.h"

#include "core/base/errors.h"

void MOLVFileDocument::CommitPendingChange() {
  if (!CommitPending()) UnwindToTrap();
}

void MOLVFileDocument::FinishChange() {
  RefreshList(true);
  InvalidateMenus();
}

void MOLVFileDocument::SelectRecord(int32_t) {}

void MOLVFileDocument::ListWhichSeries() {
  if (!RunListDialog()) return;
  CommitPendingChange();
  RefreshList(true);
}

void MOLVFileDocument::CreateSeries() { DoToolbarButton(datafile::kNewSeries); }

EditorFileWindow* MakeEditorFileWindow(FileWindowHow how, const std::string& path) {
  InstallDataFileSeriesNamer();
  MOLVFileDocument* doc = CreateDocument<MOLVFileDocument>();
  if (!doc) return nullptr;
  const bool opened = how == FileWindowHow::kPath   ? doc->OpenNamed(path)
                      : how == FileWindowHow::kNew ? doc->InitNew() != 0
                                                   : doc->OpenFile() != 0;
  if (!opened) {
    doc->DestroySelf();
    return nullptr;
  }
  return doc;
}
