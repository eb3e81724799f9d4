// What the data-file editor's commands need of a data-file window: its file,
// its selection, its pending change, its refresh and its scatter X series.
// The program keeps the window last activated as the current one; every
// Import, Export, Series and Graphics command works on it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class DataFileSession;
class EDocument;

class EditorFileWindow {
 public:
  virtual ~EditorFileWindow() = default;
  virtual EDocument* Document() = 0;
  virtual DataFileSession& Session() = 0;
  // The selected series' records, in selection order.
  virtual std::vector<int32_t> SelectedRecords() = 0;
  virtual bool FileReadOnly() = 0;
  // Carries out a change the window holds back (a pending deletion).
  virtual void CommitPendingChange() = 0;
  // After a change of the file: the list read again whole, menus refreshed.
  virtual void FinishChange() = 0;
  // Selects the series of the record (Form Panel's result).
  virtual void SelectRecord(int32_t /*record*/) {}
  // Import and export of the formats the window's own engine hooks serve
  // (Lotus, Excel, labelled text, portable, dBase, DIF); false when the
  // window does not offer the command.
  virtual bool ImportFormat(int /*command*/) { return false; }
  virtual bool ExportFormat(int /*command*/) { return false; }
  // The window's own dialogs: "List Which Series", Rename of the selected
  // series one after another, a new series in its editor.
  virtual void ListWhichSeries() {}
  virtual void RenameSelected() {}
  virtual void CreateSeries() {}

  // The scatter X series: a record of this file, 0 when none.
  int32_t scatter_x = 0;
};

// How a window is asked for: a named file, the open prompt, a new file.
enum class FileWindowHow { kPath, kPrompt, kNew };
// Makes and opens a data-file window; null (the window destroyed, the user
// told why) when it failed or was cancelled.
using FileWindowMaker = EditorFileWindow* (*)(FileWindowHow how, const std::string& path);
FileWindowMaker SetFileWindowMaker(FileWindowMaker maker);
EditorFileWindow* MakeFileWindow(FileWindowHow how, const std::string& path);
bool MakeFileWindowInstalled();
