// Screenshots of the gui tests: 8-bit RGB pictures, read from and written to
// PNG files, and compared with a tolerance. No platform headers: the same
// code runs in the winelib test program and in the g++ unit tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows top down, 3 bytes a pixel

  RgbImage() = default;
  RgbImage(int w, int h) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, 0) {}
  uint8_t* At(int x, int y) { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
  const uint8_t* At(int x, int y) const { return rgb.data() + (static_cast<size_t>(y) * width + x) * 3; }
};

// Writes an 8-bit RGB PNG; false when the file could not be written.
bool WritePng(const std::string& path, const RgbImage& image);
// Reads an 8-bit RGB or RGBA PNG, not interlaced (alpha dropped); false with
// the reason in *error for anything else.
bool ReadPng(const std::string& path, RgbImage* image, std::string* error);

struct ExcludedRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct ImageComparison {
  bool same_size = false;
  long off = 0;      // pixels with a channel off by more than the tolerance
  long counted = 0;  // pixels compared (excluded ones left out)
  double Share() const { return counted ? static_cast<double>(off) / counted : 0.0; }
};

// Compares two pictures pixel by pixel; with diff, writes a picture of the
// expected one dimmed, with the pixels off in red and the excluded ones in
// blue.
ImageComparison CompareImages(const RgbImage& expected, const RgbImage& actual, int tolerance,
                              const std::vector<ExcludedRect>& excluded, RgbImage* diff);
