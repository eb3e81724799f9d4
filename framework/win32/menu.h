// Menu operations on the frame's menu bar, commands by id.
#pragma once
#include <string>

#include "framework/win32/winapi.h"

class EMenu {
 public:
  virtual ~EMenu() = default;
  void EnableCommand(int id, bool enable);
  void CheckCommand(int id, bool checked);
  // New text for the item, keeping its id.
  void RenameCommand(int id, const char* text);
  // The 0-based positions of the top-level popup that holds the id and of
  // the item in it; false when no popup holds it.
  bool FindCommand(int id, int* popup, int* item);
  // Enables or grays every item of the top-level popup that holds the id.
  void EnablePopupOf(int id, bool enable);
  // "Undo " and, when available, the step name with the right-aligned shortcut.
  static std::string MakeUndoText(const std::string& step, bool available);
  static std::string MakeRedoText(const std::string& step, bool available);
  virtual void RefreshMenus() {}

 protected:
  virtual HWND MenuWindow() const = 0;

 private:
  HMENU MenuBar() const;
};
