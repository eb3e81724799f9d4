// The data-file editor program: an application of data-file windows that
// converts series between the native data file and other formats, edits,
// renames, redates and forms panels, and draws quick graphs. It runs no
// command language.
#pragma once
#include <string>

#include "dataeditor/model/seriesmenus.h"
#include "dataeditor/win32/filewindow.h"
#include "framework/win32/application.h"

namespace datakind {
constexpr int kDataFile = 101;
}

class MOLVDataAppl : public EApplication {
 public:
  MOLVDataAppl(HINSTANCE instance, int show_command);
  ~MOLVDataAppl() override;
  static MOLVDataAppl* Get() { return static_cast<MOLVDataAppl*>(EApplication::Get()); }

  void StartUp() override;
  void OpenDroppedFiles(const std::vector<std::string>& paths) override;
  // Option words are refused, one box each; every other word opens a
  // data-file window; then the first window opened is activated.
  void OpenCommandLineFiles();
  bool OpenDocumentFile(const std::string& path, int kind, bool activate) override;
  bool OpenRecentFile(const std::string& path, int kind) override;
  // The loop with the error trap: an error of a command has shown its box
  // and unwinds to here; the loop goes on.
  bool RunMessageLoop() override;
  bool ShouldLeaveLoop() override;
  bool DoCommand(int id) override;
  void AfterCommand() override;
  void UpdateApplicationMenus() override;
  void ShowAbout() override;

  // The window last activated, while it is open.
  EditorFileWindow* CurrentWindow();
  EditorGraphSettings& GraphSettings() { return graph_; }
  // The folder of the MicroTSP files: the PATH setting, else the current folder.
  std::string SeriesFolder();
  // Commands carried out so far (a driver waits for a posted one by it).
  int CommandsDone() const { return commands_done_; }

 protected:
  void OnDocumentsPresent(bool present) override;
  void ActivateDocument(DocumentNode* doc) override;

 private:
  void ApplyMenuStates(bool documents_only);
  bool DoFileCommand(int id);
  EditorFileWindow* current_ = nullptr;
  EditorGraphSettings graph_;
  int commands_done_ = 0;
};

// The program's start-up and run; the exit status.
int RunDataEditorProgram(HINSTANCE instance, const char* command_line, int show_command);
