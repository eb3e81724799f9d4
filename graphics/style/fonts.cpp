/*
 * Maps typeface names to small indexes by linear search over a dense table that grows only at its
 * end, so an index stays valid until a reset.
 */
#include "graphics/style/fonts.h"

#include <cstring>

#include "core/base/errors.h"

namespace {
char g_faces[kFontFacesMax][kFontFaceNameMax + 1] = {"Helvetica"};
int g_face_count = 1;
}  // namespace

int FontTableFind(const char* name) {
  if (name == nullptr || name[0] == '\0') return 0;
  for (int i = 0; i < g_face_count; ++i)
    if (std::strcmp(g_faces[i], name) == 0) return i;
  if (std::strlen(name) > kFontFaceNameMax) RaiseError(2002, name, static_cast<int32_t>(kFontFaceNameMax));
  if (g_face_count == kFontFacesMax) RaiseError(2001, name, static_cast<int32_t>(kFontFacesMax));
  // Fits, because the length was checked above and each row has room for the NUL.
  std::strcpy(g_faces[g_face_count], name);
  return g_face_count++;
}

const char* FontTableGetName(int index) {
  return index >= 0 && index < g_face_count ? g_faces[index] : g_faces[0];
}

int FontTableCount() { return g_face_count; }

// Entry 0 is never overwritten, so lowering the count is enough.
void ResetFontTable() { g_face_count = 1; }
