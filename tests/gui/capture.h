// Pictures for the gui tests: a 32-bit top-down DIB section on a memory
// device context, read back as an RgbImage; copies of a device context's
// pixels and of a window's client area.
#pragma once
#include <cstdint>

#include "tests/gui/gtest_winelib.h"
#include "tests/gui/screenshot.h"

class DibCanvas {
 public:
  DibCanvas(int width, int height) : width_(width), height_(height) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    dib_ = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, dib_);
  }
  ~DibCanvas() {
    SelectObject(dc_, old_);
    DeleteObject(dib_);
    DeleteDC(dc_);
  }
  DibCanvas(const DibCanvas&) = delete;
  DibCanvas& operator=(const DibCanvas&) = delete;

  HDC dc() const { return dc_; }
  RgbImage Image() const {
    GdiFlush();
    RgbImage image(width_, height_);
    if (!bits_) return image;
    const auto* bgrx = static_cast<const uint8_t*>(bits_);
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const uint8_t* s = bgrx + (static_cast<size_t>(y) * width_ + x) * 4;
        uint8_t* d = image.At(x, y);
        d[0] = s[2], d[1] = s[1], d[2] = s[0];
      }
    return image;
  }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP dib_ = nullptr;
  HGDIOBJ old_ = nullptr;
  void* bits_ = nullptr;
};

// The width x height pixels of the device context from (x, y).
inline RgbImage CaptureDC(HDC source, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  DibCanvas canvas(width, height);
  BitBlt(canvas.dc(), 0, 0, width, height, source, x, y, SRCCOPY);
  return canvas.Image();
}

// The client area as the window shows it, after it painted.
inline RgbImage CaptureClient(HWND hwnd) {
  UpdateWindow(hwnd);
  RECT r;
  GetClientRect(hwnd, &r);
  HDC dc = GetDC(hwnd);
  RgbImage image = CaptureDC(dc, 0, 0, r.right, r.bottom);
  ReleaseDC(hwnd, dc);
  return image;
}
