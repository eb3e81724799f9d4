/*
 * Draws a dialog table's update area with the given paint DC in force.
 */
#include "framework/win32/dialogtable.h"

void EDialogTable::PaintVisible(HDC dc, const RECT& update) {
  BeginFrameworkPaint(dc);
  DrawRect(ToBox(update));
  EndFrameworkPaint();
}
