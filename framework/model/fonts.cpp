/*
 * Converts between packed graph font codes and the values of a system font request. MakeLogFont
 * supplies the common defaults, which the dialog and font-code builders then adjust.
 * FontCodeOfChoice goes the other way and may add a face to the shared font table.
 */
#include "framework/model/fonts.h"

#include <algorithm>

#include "graphics/style/fonts.h"

LogFontValues MakeLogFont(const char* face, int size, int pixels_per_inch) {
  LogFontValues f;
  f.height = PointsToPixels(size, pixels_per_inch);
  if (face) f.face.assign(face, std::min<size_t>(std::char_traits<char>::length(face), kFontFaceNameMax));
  return f;
}

LogFontValues DialogFontValues(int pixels_per_inch) {
  LogFontValues f = MakeLogFont("MS Sans Serif", 8, pixels_per_inch);
  // At 96 pixels per inch, 8 points give 10, stored as -10 to ask for a character height.
  f.height = -f.height;
  f.weight = logfont::kWeightBold;
  f.pitch_and_family = logfont::kVariablePitch | logfont::kFamilySwiss;
  return f;
}

LogFontValues FontCodeToLogFont(uint16_t code, int pixels_per_inch) {
  const FontFields fields = UnpackFontCode(code);
  LogFontValues f = MakeLogFont(FontTableGetName(fields.face), fields.size, pixels_per_inch);
  f.weight = fields.bold ? logfont::kWeightBold : logfont::kWeightNormal;
  f.italic = fields.italic;
  return f;
}

uint16_t FontCodeOfChoice(uint16_t old_code, int points, int weight, bool italic, const std::string& face,
                          bool* refused) {
  *refused = false;
  // An empty face keeps the old one; -1 marks a face still to be found.
  int index = face.empty() ? UnpackFontCode(old_code).face : -1;
  for (int i = 0; i < FontTableCount(); ++i)
    if (face == FontTableGetName(i)) index = i;
  if (index < 0) {
    // A LOGFONT's face has at most 31 characters: only the count can refuse it.
    if (FontTableCount() >= kFontFacesMax || face.size() > static_cast<size_t>(kFontFaceNameMax)) {
      *refused = true;
      index = UnpackFontCode(old_code).face;
    } else {
      index = FontTableFind(face.c_str());
    }
  }
  // Size is limited to 1 to 255, and weights above 500 count as bold.
  return PackFontCode(std::clamp(points, 1, 255), weight > 500, italic, index);
}
