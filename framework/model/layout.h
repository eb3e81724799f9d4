// Geometry of the frame's children and of centred dialogs, in pixels.
#pragma once

struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const PixelRect&) const = default;
};

struct FrameLayout {
  PixelRect toolbar, status, client;
};

// Client width and height of the frame, toolbar button height.
FrameLayout LayoutFrame(int width, int height, int button_height);

// Toolbar buttons: 30 x 24, or 28 x 22 on a screen of at most 640 x 480.
void ToolbarButtonSize(int screen_width, int screen_height, int* width, int* height);

// Where a dialog of width x height goes on the screen: x on a multiple of 8
// a little right of centre, y two fifths down (kept on the screen's top tenth
// when the dialog is taller than that allows).
void CentredDialogOrigin(int screen_width, int screen_height, int width, int height, int* x, int* y);
