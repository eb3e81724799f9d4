// The framework's text window: an MDI document holding the text editor
// engine and its undo list (TextDocumentModel), drawn by a GDI surface, with
// plain-text files, the clipboard, the Search and Replace dialogs and the
// "SimpleText" toolbar buttons. Program, input and output windows derive from
// it and override its hooks (OnKeyCommand, OnToolbarCommand, ...).
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "framework/model/textdoc.h"
#include "framework/win32/application.h"
#include "framework/win32/gdisurface.h"
#include "framework/win32/undodoc.h"

// Notices of NotifyAllDocuments that text windows take.
namespace notice {
constexpr int kEditorFontChanged = 1001;
}

// File types of the file prompts.
namespace filetype {
constexpr int kText = 2, kProgram = 3, kSource = 4;
}

class ETextDocument : public EUndoDocument<TextDocumentModel> {
 public:
  ETextDocument();
  ~ETextDocument() override;

  // The file types its file prompts offer, the first preferred.
  virtual std::vector<int> FileTypeList() const { return {filetype::kText}; }
  // printf format of a new window's title from the window counter; none here.
  virtual const char* UntitledNameFormat() const { return nullptr; }

  int OpenFile() override;
  int InitNew() override;
  bool Save() override;
  bool SaveAs() override;
  void Print() override;
  void Delete() override { ClearEdit(); }
  void Cut() override { CutEdit(); }
  void Copy() override { CopyEdit(); }
  void Paste() override { PasteEdit(); }
  void SelectAll() override { TextDocumentModel::SelectAll(); }
  int Merge() override;
  bool CloseWindow() override;
  void OnFocus(bool gained) override;
  void OnActivate() override;
  void OnDeactivate() override;
  void Paint() override;
  bool OnKey(UINT message, WPARAM key, bool is_key_down) override;
  bool OnMouse(int kind, WPARAM flags, int x, int y) override;
  void OnVScroll(int code, int position) override;
  void OnHScroll(int code, int position) override;
  void UpdateMenus() override;
  bool OnSetCursor() override;
  void DoToolbarButton(int button) override;
  void Find() override;
  void FindNext() override;
  void Replace() override;
  int OnNotify(int code, intptr_t argument) override;
  bool CanPaste() override { return Editor().Surface().ClipboardHasText(); }

  // Hooks for the windows built on this one.
  virtual void UpdateToolbarButtons() {}
  virtual bool OnToolbarCommand(int /*button*/) { return false; }
  void UpdateApplicationMenus() override {}
  virtual void OnActiveChanged(bool /*active*/) {}
  virtual bool AskSaveOnClose() { return true; }

  bool IsModified() override { return TextDocumentModel::IsModified(); }
  void SetModified(bool on) override { TextDocumentModel::SetModified(on); }
  bool IsReadOnly() override { return TextDocumentModel::IsReadOnly(); }
  void SetReadOnly(bool on) override { TextDocumentModel::SetReadOnly(on); }

  // Reads an opened file into the window, which takes its path.
  void LoadFromFile(std::FILE* stream, const std::string& path);
  std::string GetFileName() const { return FilePath(); }
  void UpdateToolbar(bool repaint);
  bool Deactivated() const { return deactivated_; }
  // The window counter of new windows' titles (shared by all text windows).
  static int WindowCounter();

 protected:
  void OnStatusText(const std::string& text) override;
  void OnMenusStale() override { InvalidateMenus(); }
  void OnPathChanged(const std::string& path) override;
  bool BufferOutput() const override;

 private:
  GdiTextSurface& Gdi() { return static_cast<GdiTextSurface&>(Editor().Surface()); }
  // FileTypeList as the file dialogs take it (ended by 0).
  std::vector<int32_t> FileTypeCodes() const;
  bool deactivated_ = false;
};
