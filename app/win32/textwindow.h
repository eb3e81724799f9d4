// The interactive program's text window: program files first in its file
// prompts, new windows titled NONAME00.TXT, NONAME01.TXT ... In interactive
// mode one program window is the input window, where Enter hands the line or
// the marked block to the interpreter, and one the output window, which
// receives the text of the unit SCREEN (the same window may be both).
#pragma once
#include <vector>

#include "app/model/iowindows.h"
#include "framework/win32/textdoc.h"

// Notices of NotifyAllDocuments that program windows take.
namespace notice {
constexpr int kCloseUnitWindows = 513;
constexpr int kOutputIdle = 514;
}  // namespace notice

class MOLVTextDocument : public ETextDocument, public IOWindow {
 public:
  MOLVTextDocument();
  std::vector<int> FileTypeList() const override {
    return {filetype::kProgram, filetype::kSource, filetype::kText};
  }
  const char* UntitledNameFormat() const override { return "NONAME%02d.TXT"; }
  TextDocumentModel& Text() override { return *this; }
  void SetTag(const char* tag) override { SetCaptionTag(tag); }
  bool HoldsFile() const override { return !Untitled() && !FilePath().empty(); }
  void RoleChanged() override;
  int OnNotify(int code, intptr_t argument) override;
  void UpdateToolbarButtons() override;
  bool OnToolbarCommand(int button) override;
  void UpdateApplicationMenus() override;
  void OnActiveChanged(bool active) override;
  bool AskSaveOnClose() override { return !unit_window_; }
  void OnContentReady() override;
  void OnClosing() override;
  void SetUnitWindow(bool on) { unit_window_ = on; }
  bool UnitWindow() const { return unit_window_; }
  // Enter: true when the line or block went to the interpreter.
  bool ExecuteInputLines();

 protected:
  bool OnKeyCommand(int character, bool control) override;

 private:
  bool unit_window_ = false;
};
