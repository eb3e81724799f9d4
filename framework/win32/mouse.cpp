/*
 * Insets the client rectangle sideways: a width of 200 leaves 198.
 */
#include "framework/win32/mouse.h"

void EMouse::GetInsetClientRect(RECT* rect) const {
  GetClientRect(window_, rect);
  ++rect->left;
  --rect->right;
}
