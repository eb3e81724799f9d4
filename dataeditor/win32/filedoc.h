// The data-file editor's data-file window: the data-file window of both
// programs, no unit bound to its file, offering the editor's commands its
// file, selection and refresh.
#pragma once
#include "app/win32/datafiledoc.h"
#include "dataeditor/win32/filewindow.h"

class MOLVFileDocument : public MOLVDataDocument, public EditorFileWindow {
 public:
  EDocument* Document() override { return this; }
  DataFileSession& Session() override { return MOLVDataDocument::Session(); }
  std::vector<int32_t> SelectedRecords() override { return MOLVDataDocument::SelectedRecords(); }
  bool FileReadOnly() override { return IsReadOnly(); }
  // A commit that failed has shown its message: the command ends.
  void CommitPendingChange() override;
  void FinishChange() override;
  void SelectRecord(int32_t record) override;
  void ListWhichSeries() override;
  void RenameSelected() override { MOLVDataDocument::RenameSelected(); }
  void CreateSeries() override;
  // Import menu: the file prompt of the format, then the window's import.
  bool ImportFormat(int command) override;

 protected:
  // The scatter X series is a record of the file as it was.
  void OnFileChanged() override {}

 public:
  // Export To Lotus, Excel, labelled ASCII, Portable, dBase and DIF: the
  // selected series through the window's own export, to a file asked for.
  bool ExportFormat(int command) override;
};

// Makes the program's data-file windows (SetFileWindowMaker).
EditorFileWindow* MakeEditorFileWindow(FileWindowHow how, const std::string& path);
