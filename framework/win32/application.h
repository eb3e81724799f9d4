// The application object: window classes, the frame with its MDI client,
// toolbar, tooltip popup and status line, the message loop, the command
// dispatcher, the registry settings and the recent-files list.
#pragma once
#include <string>
#include <vector>

#include "framework/model/cmdline.h"
#include "framework/model/dragdrop.h"
#include "framework/model/settings.h"
#include "framework/win32/document.h"
#include "framework/win32/menu.h"
#include "framework/win32/winapi.h"

namespace cmd {
constexpr int kAbout = 10000;
constexpr int kDirectory = 10001;
constexpr int kOpen = 10002;
constexpr int kRecentFiles = 10003;
constexpr int kNew = 10004;
constexpr int kClose = 10005;
constexpr int kSave = 10006;
constexpr int kSaveAs = 10007;
constexpr int kExport = 10008;
constexpr int kMerge = 10009;
constexpr int kPrint = 10010;
constexpr int kPageSetup = 10011;
constexpr int kExit = 10013;
constexpr int kCut = 10023;
constexpr int kCopy = 10024;
constexpr int kPaste = 10025;
constexpr int kDelete = 10026;
constexpr int kSelectAll = 10027;
constexpr int kFind = 10031;
constexpr int kFindNext = 10032;
constexpr int kReplace = 10033;
constexpr int kTileHorizontal = 10043;
constexpr int kTileVertical = 10044;
constexpr int kCascade = 10045;
constexpr int kCloseAll = 10047;
constexpr int kBatchMode = 10110;
constexpr int kFirstRecent = 25001;
constexpr int kLastRecent = 25100;
constexpr int kMdiClientId = 3244;
constexpr int kFirstMdiChild = 20001;
}  // namespace cmd

// The framework's clipboard kinds.
namespace clipkind {
constexpr int kText = 0, kWk1 = 4, kDif = 5;
}

class EApplication : public EDocumentMaster, public EMenu, public DropCoordinator {
 public:
  EApplication(HINSTANCE instance, int show_command, const char* title, const char* settings_name);
  virtual ~EApplication();
  EApplication(const EApplication&) = delete;
  EApplication& operator=(const EApplication&) = delete;
  static EApplication* Get();

  HINSTANCE Instance() const { return instance_; }
  HWND Frame() const { return frame_; }
  HWND MdiClient() const { return mdi_client_; }
  HWND StatusLine() const { return status_; }
  HWND ToolbarWindow() const { return toolbar_; }
  HWND BubbleWindow() const { return bubble_; }

  virtual void StartUp();
  // Takes the dropped names (Linux paths) and hands them to OpenDroppedFiles,
  // with drops refused meanwhile: opening one can run a message loop.
  void DropFiles(HDROP drop);
  virtual void OpenDroppedFiles(const std::vector<std::string>& paths) {}
  virtual bool ParseCommandLine(const char* text);
  // The program's command-line options (ReadCommandLineWord): none here.
  virtual std::vector<std::string> CommandLineOptions() const { return {}; }
  // "Unrecognizable Option /X" in a box for each option word the program
  // does not know.
  void ReportUnknownOptions();
  virtual bool OpenDocumentFile(const std::string& path, int kind, bool activate) { return false; }
  virtual bool OpenRecentFile(const std::string& path, int kind) { return false; }
  virtual void InstallUiCallbacks();
  // False when the loop read WM_QUIT, true when ShouldLeaveLoop ended it.
  virtual bool RunMessageLoop();
  virtual void Quit();
  // A frame close that came while an instruction ran is carried out now
  // that it has ended (posted: the documents' questions come from the loop).
  void CloseIfWaiting();
  virtual bool ShouldLeaveLoop() { return false; }
  virtual void AfterCommand() {}
  virtual bool DoCommand(int id);
  virtual void ShowAbout() {}
  // A toolbar button's command, for the active document.
  virtual void DoToolbarButton(int command) {
    if (EDocument* doc = GetActiveDocument()) doc->DoToolbarButton(command);
  }

  CommandLineArgs& Args() { return args_; }
  Settings& Prefs() { return settings_; }
  RecentFiles& Recent() { return recent_; }

  // Registry: HKEY_CURRENT_USER\Software\Oskane\<settings name>.
  void LoadRegistrySettings();
  void SaveRegistrySettings();
  void SaveRecentFiles();
  void AddRecentFile(const std::string& path, int kind);
  // The program's name, as the frame's caption shows it.
  const std::string& Title() const { return title_; }
  void BuildRecentFilesMenu();
  bool OpenRecentEntry(size_t index);

  void RefreshMenus() override { RefreshMenusIfChanged(); }
  void SetStatusText(const char* text);
  // Lays the toolbar, status line and MDI client out in the frame's client area.
  void LayoutFrame();
  bool DirectoryBrowseDialog(std::string* path);

  // The clipboard: CF_TEXT (kind 0), the registered format "Wk1" (4),
  // CF_DIF (5); 0 for other kinds.
  UINT ClipboardFormatOfKind(int kind);
  // Opens (and with empty, empties) the clipboard for the frame; false after
  // the alert "ClipBoard is opened by the other application!".
  bool OpenClipboardForApplication(bool empty);
  bool CloseApplicationClipboard();
  // The bytes and a terminating zero as CF_TEXT.
  bool PutTextOnClipboard(const std::string& bytes);
  // The bytes as they stand, under the kind's format.
  bool PutDataOnClipboard(int kind, const std::string& bytes);
  bool IsClipboardKindAvailable(int kind);

  // Drops between documents: the target is the document under the pointer,
  // remembered from the last TrackDropTarget.
  bool TrackDropTarget(int kind, EDragDrop* source) override;
  bool BeginDropOnTarget(int kind) override;
  void DropItemOnTarget(int kind, intptr_t item) override;
  void EndDropOnTarget(int kind, int flags) override;
  void ForgetDropTarget() override;
  // A document going away stops being a drop target.
  void DocumentGone(EDocument* doc) {
    if (drop_target_ == doc) drop_target_ = nullptr;
  }
  void SetCursorKind(int kind) override;
  void BeginWait() override;
  void EndWait() override;

 protected:
  HWND MenuWindow() const override { return frame_; }
  LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

 private:
  friend LRESULT CALLBACK FrameWndProc(HWND, UINT, WPARAM, LPARAM);
  void RegisterWindowClasses();
  void CreateFrameWindow(const char* title);
  void CreateFrameChildren(HWND frame);
  void RefreshButtonFace();
  void ReadRegistryLines(std::vector<std::string>* lines);
  void WriteRegistryLines(const std::vector<std::string>& lines);

  HINSTANCE instance_;
  int show_command_;
  std::string settings_name_;
  std::string title_;
  HWND frame_ = nullptr;
  HWND mdi_client_ = nullptr;
  HWND status_ = nullptr;
  HWND toolbar_ = nullptr;
  HWND bubble_ = nullptr;
  HMENU recent_menu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  bool first_size_ = true;
  std::string status_text_;
  CommandLineArgs args_;
  Settings settings_;
  RecentFiles recent_;
  UINT wk1_format_ = 0;
  EDocument* drop_target_ = nullptr;
  POINT drop_point_{};
};
