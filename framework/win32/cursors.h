// The framework's cursor kinds: the arrow, the hourglass and the two drag
// cursors of the program's resources.
#pragma once
#include "framework/win32/winapi.h"

namespace cursor {
constexpr int kArrow = 0;
constexpr int kWait = 1;
constexpr int kNoDrop = 2;
constexpr int kDropFiles = 3;
}  // namespace cursor

// Loads "NoDrops" and "DropFiles" (the arrow stands in for one that is missing).
void LoadFrameworkCursors(HINSTANCE instance);
// Remembers the kind and shows its cursor; other kinds change nothing.
void SetCursorKind(int kind);
int CursorKind();
HCURSOR FrameworkCursor(int kind);
