// The interactive program's application: interactive mode, in which the
// interpreter reads the lines typed into the input window, and batch mode on
// the framework's message loop, in which dropped and recent program files run
// into their output files; the menu commands of both.
#pragma once
#include <string>

#include "framework/win32/application.h"

// Document kinds of OpenDocumentFile.
namespace kind {
constexpr int kProgramText = 2;
constexpr int kDataFile = 101;
constexpr int kGraphFile = 201;
}  // namespace kind

// The program's own menu commands.
namespace cmd {
constexpr int kNewDataFile = 10102;
constexpr int kOpenDataFile = 10103;
constexpr int kOpenGraph = 10104;
constexpr int kClearProgram = 10105;
constexpr int kPreferences = 10108;
constexpr int kShowLastError = 10201;
constexpr int kLowerCase = 10202;
constexpr int kFormatComments = 10203;
constexpr int kCommentLines = 10204;
constexpr int kUncommentLines = 10205;
constexpr int kIndentLines = 10206;
constexpr int kUnindentLines = 10207;
constexpr int kUseForInput = 10302;
constexpr int kUseForOutput = 10303;
constexpr int kCloseAllGraphs = 10304;
constexpr int kCloseAllReports = 10305;
constexpr int kRestoreReport = 10307;
constexpr int kShowAllSymbols = 10425;
constexpr int kFirstWizard = 10401;
constexpr int kLastWizard = 10431;
constexpr int kHelpUsing = 10060, kHelpSearch = 10062, kHelpContents = 10063;
}  // namespace cmd

// The series window.
namespace cmd {
constexpr int kShowSeriesWindow = 10402;
}  // namespace cmd

namespace notice {
constexpr int kRefreshWhenStale = 515;
constexpr int kCloseGraphWindows = 1027;
}  // namespace notice

class MOLVAppl : public EApplication {
 public:
  MOLVAppl(HINSTANCE instance, int show_command);
  // Ends a PRINTER job still open and destroys the text printer.
  ~MOLVAppl() override;
  // The framework's start-up, then the text printer, the unit PRINTER, the
  // windows' units and the interpreter's dialogs.
  void StartUp() override;
  void OpenDroppedFiles(const std::vector<std::string>& paths) override;
  bool OpenDocumentFile(const std::string& path, int kind, bool activate) override;
  // /RUN and /PROC=directory.
  std::vector<std::string> CommandLineOptions() const override { return {"RUN", "PROC="}; }
  bool OpenRecentFile(const std::string& path, int kind) override;
  // The frame's commands, then Open Graph and Close All Graphs.
  bool DoCommand(int id) override;
  bool ShouldLeaveLoop() override;
  void AfterCommand() override;
  void UpdateApplicationMenus() override;
  void ShowAbout() override;
  // Runs a program file in batch mode into its output file; false when it
  // could not be opened or its output would overwrite it (an alert says so).
  bool RunProgramFileBatch(const std::string& path);
  // Batch mode: grays what is not built and checks Batch Mode.
  void SetUpBatchMenus();
  // Titled reports open in report windows (not for /RUN, whose output file
  // lists every report).
  void InstallWindowServices();
  // File New and Open: a program window, activated, or none when it failed.
  bool NewTextWindow();
  bool OpenTextWindow();
  // A program file named on the command line or dropped: opened as a window
  // in interactive mode, run in batch mode.
  bool OpenProgramFile(const std::string& path, bool activate);
  // The folder of a program file (an absolute path) becomes the default
  // folder and the current one: OPEN and every name without a folder then
  // find the files beside the program.
  void EnterProgramFolder(const std::string& program);
  // Only the default folder (file prompts) and the Win32 current folder: the
  // run itself changes the process's folder (RunProgramFile).
  void SetDefaultFolderOf(const std::string& program);
  // The untitled window of the first interactive mode is left out (files
  // named on the command line take its place); the NEWWIND setting itself,
  // which Make Permanent writes, stays the user's.
  void SkipFirstUntitledWindow() { skip_untitled_window_ = true; }
  bool TakeUntitledWindowSkip() {
    const bool skip = skip_untitled_window_;
    skip_untitled_window_ = false;
    return skip;
  }
  // The framework's message loop until the mode changes or the user quits;
  // true when still in batch mode.
  bool EnterBatchMode();
  // The Batch Mode command: the other mode once the running one's loop ends.
  void SwitchMode();

 protected:
  void OnDocumentsPresent(bool present) override;

 private:
  bool MakeTextWindow(bool open);
  bool skip_untitled_window_ = false;
};

// The start-up of the windowed program; returns the exit status.
int RunWindowedProgram(HINSTANCE instance, const char* command_line, int show_command);
