// The fields of the fonts that dialogs, the editor font dialog, printers and
// graph font codes ask the system for (a LOGFONT's values, built here so that
// they can be checked without the window system).
#pragma once
#include <cstdint>
#include <string>

// LOGFONT's values, with the Win32 constants they use.
namespace logfont {
constexpr int kWeightNormal = 400;
constexpr int kWeightBold = 700;
constexpr uint8_t kDefaultCharset = 1;
constexpr uint8_t kFixedPitch = 1;
constexpr uint8_t kVariablePitch = 2;
constexpr uint8_t kFamilySwiss = 0x20;
constexpr uint8_t kFamilyModern = 0x30;
}  // namespace logfont

struct LogFontValues {
  int32_t height = 0;  // positive: a cell height; negative: a character height
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = logfont::kWeightNormal;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
  uint8_t charset = logfont::kDefaultCharset;
  uint8_t out_precision = 0;   // default
  uint8_t clip_precision = 0;  // default
  uint8_t quality = 0;         // default
  uint8_t pitch_and_family = logfont::kFixedPitch | logfont::kFamilyModern;
  std::string face;  // at most 31 characters
};

// A device's pixels for a point size: size * pixels per inch / 72, cut.
inline int32_t PointsToPixels(int size, int pixels_per_inch) { return size * pixels_per_inch / 72; }

// A fixed-pitch modern font of the face (empty when none) and point size.
LogFontValues MakeLogFont(const char* face, int size, int pixels_per_inch);
// The dialogs', lists' and in-place editors' font: "MS Sans Serif" 8 points
// as a character height, bold, variable pitch, swiss.
LogFontValues DialogFontValues(int pixels_per_inch);
// A graph font code's font: its size, bold and italic bits and the face of
// the font-name table.
LogFontValues FontCodeToLogFont(uint16_t code, int pixels_per_inch);

// The font code of a font dialog's choice (size in points, weight, italic,
// face). The face gets an index of the font-name table; when the table
// already holds 16 faces and not this one, the code keeps the old code's
// face and *refused is set (the caller shows "At most 16 type faces in a
// graph").
uint16_t FontCodeOfChoice(uint16_t old_code, int points, int weight, bool italic, const std::string& face,
                          bool* refused);
