// The interactive program's application: batch mode on the framework's
// message loop, with dropped and recent program files run into their output
// files.
#pragma once
#include <string>

#include "framework/win32/application.h"

// Document kinds of OpenDocumentFile.
namespace kind {
constexpr int kProgramText = 2;
constexpr int kDataFile = 101;
constexpr int kGraphFile = 201;
}  // namespace kind

class MOLVAppl : public EApplication {
 public:
  MOLVAppl(HINSTANCE instance, int show_command);
  // Ends a PRINTER job still open and destroys the text printer.
  ~MOLVAppl() override;
  // The framework's start-up, then the text printer and the unit PRINTER.
  void StartUp() override;
  void DropFiles(HDROP drop) override;
  bool OpenDocumentFile(const std::string& path, int kind, bool activate) override;
  bool OpenRecentFile(const std::string& path, int kind) override;
  // The frame's commands, then Open Graph and Close All Graphs.
  bool DoCommand(int id) override;
  bool ShouldLeaveLoop() override;
  void ShowAbout() override;
  // Runs a program file in batch mode into its output file; false when it
  // could not be opened.
  bool RunProgramFileBatch(const std::string& path);
  // Grays what is not built and marks batch mode.
  void SetUpBatchMenus();
  // File New and Open: a text window, activated, or none when it failed.
  bool NewTextWindow();
  bool OpenTextWindow();

 protected:
  void OnDocumentsPresent(bool present) override;

 private:
  bool MakeTextWindow(bool open);
};

// The start-up of the windowed program; returns the exit status.
int RunWindowedProgram(HINSTANCE instance, const char* command_line, int show_command);
