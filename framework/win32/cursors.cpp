/*
 * Maps the framework's cursor kinds to handles and remembers the last kind shown; until the
 * program's two drag cursors are loaded, system cursors serve in their place.
 */
#include "framework/win32/cursors.h"

namespace {
HCURSOR g_no_drop = nullptr;
HCURSOR g_drop_files = nullptr;
int g_kind = cursor::kArrow;
}  // namespace

void LoadFrameworkCursors(HINSTANCE instance) {
  g_no_drop = LoadCursorA(instance, "NoDrops");
  g_drop_files = LoadCursorA(instance, "DropFiles");
}

HCURSOR FrameworkCursor(int kind) {
  switch (kind) {
    case cursor::kArrow:
      return LoadCursor(nullptr, IDC_ARROW);
    case cursor::kWait:
      return LoadCursor(nullptr, IDC_WAIT);
    case cursor::kNoDrop:
      return g_no_drop ? g_no_drop : LoadCursor(nullptr, IDC_NO);
    case cursor::kDropFiles:
      return g_drop_files ? g_drop_files : LoadCursor(nullptr, IDC_ARROW);
    default:
      return nullptr;
  }
}

void SetCursorKind(int kind) {
  HCURSOR c = FrameworkCursor(kind);
  // An unknown kind leaves both the screen and g_kind as they were.
  if (!c) return;
  g_kind = kind;
  SetCursor(c);
}

int CursorKind() { return g_kind; }
