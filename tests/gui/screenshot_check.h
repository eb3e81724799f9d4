// Screenshots of the gui tests compared with the committed pictures of
// tests/gui/screens (made by tests/gui/make_screenshots.sh); with
// MOLV_SCREENSHOT_WRITE=DIR the pictures are written there instead.
#pragma once
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/gui/capture.h"
#include "tests/gui/gtest_winelib.h"
#include "tests/gui/screenshot.h"

constexpr int kTolerance = 16;  // levels, any channel
constexpr double kMostOffShare = 0.005;

// The part of the window on the screen, read back from the window's surface
// (not from the X server, whose copy may lag behind).
inline RgbImage CaptureWindow(HWND hwnd) {
  RECT w;
  GetWindowRect(hwnd, &w);
  RECT screen = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, shown;
  if (!IntersectRect(&shown, &w, &screen)) return {};
  HDC window_dc = GetWindowDC(hwnd);
  RgbImage image =
      CaptureDC(window_dc, shown.left - w.left, shown.top - w.top, shown.right - shown.left, shown.bottom - shown.top);
  ReleaseDC(hwnd, window_dc);
  return image;
}

inline std::string OutputDirectory() {
  char cwd[PATH_MAX];
  const std::string base = std::string(getcwd(cwd, sizeof cwd) ? cwd : ".") + "/gui-runs";
  mkdir(base.c_str(), 0755);
  mkdir((base + "/screenshots").c_str(), 0755);
  return base + "/screenshots";
}

inline void CheckScreenshot(const std::string& name, const RgbImage& shot, const std::vector<ExcludedRect>& excluded = {}) {
  ASSERT_GT(shot.width, 0) << name << ": nothing captured";
  if (const char* dir = std::getenv("MOLV_SCREENSHOT_WRITE")) {
    ASSERT_TRUE(WritePng(std::string(dir) + "/" + name + ".png", shot)) << dir;
    return;
  }
  const std::string golden_path = std::string(MOLV_SOURCE_DIR) + "/tests/gui/screens/" + name + ".png";
  RgbImage golden, diff;
  std::string error;
  ASSERT_TRUE(ReadPng(golden_path, &golden, &error)) << error;
  const ImageComparison c = CompareImages(golden, shot, kTolerance, excluded, &diff);
  if (c.same_size && c.Share() <= kMostOffShare) return;
  const std::string out = OutputDirectory() + "/" + name;
  WritePng(out + ".png", shot);
  if (c.same_size) WritePng(out + ".diff.png", diff);
  ADD_FAILURE() << name << ": " << shot.width << " x " << shot.height << " captured against " << golden.width << " x "
                << golden.height << " in " << golden_path << "; " << c.off << " of " << c.counted
                << " pixels off by more than " << kTolerance << " levels (at most " << kMostOffShare * 100
                << "% may be); the capture is " << out << ".png"
                << (c.same_size ? ", the differences (red) " + out + ".diff.png" : std::string());
}

