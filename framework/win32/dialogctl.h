// The framework's own dialog controls: "FolderTabs" (pages of controls under
// a row of tabs), and "DialogList" and "DialogTable", framed areas that show
// a bound object and hand it their input.
#pragma once
#include <utility>
#include <vector>

#include "framework/model/foldertabs.h"
#include "framework/win32/mouse.h"
#include "framework/win32/winapi.h"

// A folder-tab set: its pages, which are enabled, their tabs and the current
// page; bound to a "FolderTabs" control by EDialog::AttachFolderTabs.
class EFolders : public FolderTabModel {
 public:
  explicit EFolders(std::vector<FolderPage> pages) : FolderTabModel(std::move(pages)) {}
  int ControlIndex() const { return control_index_; }
  int RowHeight() const { return row_height_; }

 private:
  friend class EDialog;
  int control_index_ = 0;
  int row_height_ = 0;
};

// What a "DialogList" or "DialogTable" control shows: the object in the
// control's user data. It gets the client rectangle inset by one pixel, paints
// what is visible and receives the control's mouse, key and scroll input.
class EDialogControlObject : public virtual EMouse {
 public:
  virtual void SetBounds(const RECT& /*inset*/) {}
  virtual void PaintVisible(HDC /*dc*/, const RECT& /*update*/) {}
};

// Registers "DialogList", "DialogTable" and "FolderTabs".
void RegisterDialogControlClasses(HINSTANCE instance);
