// Document windows: EWindow (the MDI child with its input, display and
// scrolling mix-ins), EDocument (the operations that menu commands, the
// toolbar and the window procedure call) and the document master, which
// knows every document, the active one, and closes them in dependency order.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "framework/model/doclist.h"
#include "framework/model/elist.h"
#include "framework/win32/display.h"
#include "framework/win32/menu.h"
#include "framework/win32/mouse.h"
#include "framework/win32/toolbar.h"
#include "framework/win32/winapi.h"

namespace cmd {
constexpr int kUndo = 10021;
constexpr int kRedo = 10022;
}  // namespace cmd

class EWindow : public virtual EMouse, public virtual EDisplay, public virtual HViewScroll, public virtual VViewScroll {
 public:
  // State bits: a document paints only when all three are set.
  static constexpr uint32_t kAttached = 1, kContentAttached = 2, kLaidOut = 4;
  static constexpr size_t kTitleMax = 79, kTagMax = 11;

  EWindow();
  ~EWindow() override;

  uint32_t State() const { return state_; }
  bool IsComplete() const { return (state_ & 7) == 7; }
  bool LayoutPending() const { return layout_pending_; }
  void MarkLayoutPending() { layout_pending_ = true; }
  // The scroll bars drive the view axes.
  void OnHScroll(int code, int position) override { HViewScroll::HandleBarCode(code, position); }
  void OnVScroll(int code, int position) override { VViewScroll::HandleBarCode(code, position); }

  // Number of document windows open.
  static int WindowCount();

 protected:
  uint32_t state_ = 0;
  std::string title_;
  std::string tag_;
  bool layout_pending_ = true;
};

class EDocument : public EWindow, public DocumentNode {
 public:
  EDocument();
  ~EDocument() override;

  // Binds the axes and the display to the window and attaches the content.
  void AttachWindow() override;
  virtual void DoToolbarButton(int /*command*/) {}
  virtual void DestroySelf() { delete this; }
  virtual void OnFocus(bool /*gained*/) {}
  virtual int OnNotify(int /*code*/, intptr_t /*argument*/) { return 0; }
  virtual int InitNew() { return 0; }
  virtual int OpenFile() { return 0; }
  virtual bool Close();
  virtual bool Save() { return true; }
  virtual bool SaveAs() { return true; }
  virtual void Print() {}
  virtual int Merge() { return 0; }
  virtual int Export() { return 0; }
  virtual void Undo() {}
  virtual void Redo() {}
  virtual void Cut() {}
  virtual void Copy() {}
  virtual void Delete() {}
  virtual void Paste() {}
  virtual void SelectAll() {}
  virtual void Find() {}
  virtual void FindNext() {}
  virtual void Replace() {}
  virtual int SpareEditCommand() { return 0; }
  virtual void LayoutToClient() {}
  virtual void OnActivate() {}
  virtual void OnDeactivate() {}
  virtual void Paint() {}
  virtual void OnContentReady() {}
  virtual void OnClosing() {}
  virtual bool AcceptsDrag(int /*kind*/, EDocument* /*source*/) { return false; }
  virtual bool CanDropAt(int /*kind*/, EDocument* /*source*/, int /*x*/, int /*y*/) { return true; }
  virtual bool BeginDrop(int /*kind*/) { return true; }
  virtual bool DropItem(int /*kind*/, int /*x*/, int /*y*/, intptr_t /*item*/) { return true; }
  virtual bool EndDrop(int /*kind*/, int /*flags*/) { return true; }
  virtual void ShowDropFeedback(const POINT* /*point*/, const POINT* /*previous*/) {}
  virtual void UpdateMenus() {}
  virtual void UpdateApplicationMenus();
  virtual bool GetUndoName(std::string* /*name*/) { return false; }
  virtual bool GetRedoName(std::string* /*name*/) { return false; }
  virtual bool CanPaste() { return false; }
  virtual bool IsModified() { return modified_; }
  virtual void SetModified(bool on) { modified_ = on; }
  virtual bool IsReadOnly() { return read_only_; }
  virtual void SetReadOnly(bool on) { read_only_ = on; }
  // Unbinds the toolbar, runs OnClosing and deletes the document.
  virtual bool CloseWindow();
  // Asks whether to save first when askFirst: Cancel or a failed save keep
  // the document.
  virtual bool CloseAsking(bool ask_first);
  virtual bool OnSetCursor() { return false; }

  void ShowOnce();
  void Activate();
  void RepaintIfAttached();
  void InvalidateMenus() { menus_need_refresh_ = true; }
  bool MenusNeedRefresh() const { return menus_need_refresh_; }
  void ToggleFlag();
  bool Toggled() const { return toggle_; }
  void SetTitle(const std::string& text, bool abbreviate);
  void SetPathTitle(const std::string& path, bool abbreviate);
  void SetCaptionTag(const char* tag);
  std::string GetTitleWithTag() const;
  const std::string& Title() const { return title_; }
  void SetStatusText(const char* text);
  const char* StatusText() const { return status_text_; }
  EToolButtonList& Buttons() { return *buttons_; }
  void Maximize();
  void Minimize();
  void Restore() {}
  // Lays the content out to the client size until the scroll bars settle.
  void Layout();
  // The menu refresh of the active document; false when nothing was due.
  bool RefreshDocumentMenus(bool always);

 private:
  std::unique_ptr<EToolButtonList> buttons_;
  bool menus_need_refresh_ = true;
  bool toggle_ = false;
  bool modified_ = false;
  bool read_only_ = false;
  const char* status_text_ = nullptr;
  int layout_depth_ = 0;

  // The caption is the title with its tag.
  void ShowCaption();
};

// Makes a document; null (after the "Too many windows" alert) when its
// window could not be made: no document lives without a window.
template <class D, class... Args>
D* CreateDocument(Args&&... args) {
  D* doc = new D(std::forward<Args>(args)...);
  if (doc->Window()) return doc;
  doc->DestroySelf();
  return nullptr;
}

// A document whose items can be selected: the edit menu follows the
// selection. When its rows are the entries of an EList (SelectEntries), the
// row operations below select them.
class ESelectDocument : public EDocument {
 public:
  virtual EList* SelectEntries() { return nullptr; }
  // The entry of a row; -1 for a row without one.
  virtual int32_t EntryOfRow(int32_t row) { return row; }
  virtual bool HasSelection() {
    EList* entries = SelectEntries();
    return entries && entries->GetSelectedCount() > 0;
  }
  void UpdateMenus() override;
  // Every entry selected in one change.
  void SelectAll() override;
  virtual void SetAllEntries(bool selected);
  // Every entry's painted state becomes its selected state; the entry count.
  virtual int32_t SnapshotEntries();
  // The new state, false for a row without an entry.
  virtual bool ToggleRowSelection(int32_t row);
  virtual bool IsRowSelected(int32_t row);
  virtual void SetRowRangeSelection(int32_t first, int32_t last, bool selected);
  // The entries' selection changed: the window repaints what changed.
  virtual void EntriesChanged() {}
};

class EDocumentMaster : public DocumentRoster {
 public:
  EDocument* GetActiveDocument() const { return static_cast<EDocument*>(Active()); }
  EDocument* FindByWindow(HWND window) const;
  // Calls every document's OnNotify in creation order; the last result.
  int NotifyAllDocuments(int code, intptr_t argument);
  void MinimizeAll();
  void TileWindows(bool horizontal);
  void CascadeWindows();
  // The commands that act on the active document or on all documents;
  // false for other ids.
  bool DoDocumentCommand(int id);
  virtual bool MenusRefreshAlways() { return true; }
  // The application's own menu items, refreshed with every document's.
  virtual void UpdateApplicationMenus() {}
  // Runs the active document's menu refresh when something changed.
  bool RefreshMenusIfChanged();

 protected:
  void DeactivateDocument(DocumentNode* doc) override;
  void ActivateDocument(DocumentNode* doc) override;
  void OnActiveRemoved() override;
  void BringToFront(DocumentNode* doc) override;
  bool CloseOne(DocumentNode* doc) override;
};

// The "Document" window class's procedure.
LRESULT CALLBACK DocumentWndProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
