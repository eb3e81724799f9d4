/*
 * Looks up the window's menu bar for an operation and changes its items by command id; without a
 * window or a menu nothing happens. Popups are searched one level deep, and the positions found
 * let a whole popup be enabled or grayed.
 */
#include "framework/win32/menu.h"

HMENU EMenu::MenuBar() const {
  HWND window = MenuWindow();
  return window ? GetMenu(window) : nullptr;
}

void EMenu::EnableCommand(int id, bool enable) {
  if (HMENU menu = MenuBar()) EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (enable ? MF_ENABLED : MF_GRAYED));
}

void EMenu::CheckCommand(int id, bool checked) {
  if (HMENU menu = MenuBar())
    CheckMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void EMenu::RenameCommand(int id, const char* text) {
  HMENU menu = MenuBar();
  if (!menu) return;
  // ModifyMenu would drop the item's gray and check state: only the text goes.
  MENUITEMINFOA mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_STRING;
  mii.dwTypeData = const_cast<char*>(text);
  SetMenuItemInfoA(menu, static_cast<UINT>(id), FALSE, &mii);
}

bool EMenu::FindCommand(int id, int* popup, int* item) {
  HMENU menu = MenuBar();
  if (!menu) return false;
  const int popups = GetMenuItemCount(menu);
  for (int p = 0; p < popups; ++p) {
    HMENU sub = GetSubMenu(menu, p);
    // A top-level item without a popup has nothing to search.
    if (!sub) continue;
    const int items = GetMenuItemCount(sub);
    for (int i = 0; i < items; ++i) {
      // GetMenuItemID gives -1 for an item that opens a submenu, so deeper levels are not matched.
      if (GetMenuItemID(sub, i) == static_cast<UINT>(id)) {
        *popup = p;
        *item = i;
        return true;
      }
    }
  }
  return false;
}

void EMenu::EnablePopupOf(int id, bool enable) {
  int popup = 0, item = 0;
  if (!FindCommand(id, &popup, &item)) return;
  HMENU sub = GetSubMenu(MenuBar(), popup);
  const int items = GetMenuItemCount(sub);
  // By position, so that items without an id of their own are reached too.
  for (int i = 0; i < items; ++i)
    EnableMenuItem(sub, static_cast<UINT>(i), MF_BYPOSITION | (enable ? MF_ENABLED : MF_GRAYED));
}

// The step "Typing" gives "Undo Typing" and the shortcut; when unavailable, the name is dropped.
std::string EMenu::MakeUndoText(const std::string& step, bool available) {
  return available ? "Undo " + step + "\bCtrl+Z" : "Undo ";
}

std::string EMenu::MakeRedoText(const std::string& step, bool available) {
  return available ? "Redo " + step + "\bShift+Ctrl+Z" : "Redo ";
}
