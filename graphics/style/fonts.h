// Packed font codes of the graph records and the table of typeface names
// that their top four bits index.
//
// A code holds the point size in bits 0-7, bold in bit 8, italic in bit 9 and
// the face index in bits 12-15; it is stored low byte first. The table starts
// with "Helvetica" at index 0 and holds at most 16 names of at most 31
// characters, so that every face has an index a code can carry.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int kFontFacesMax = 16;
inline constexpr int kFontFaceNameMax = 31;

struct FontFields {
  int size = 0;
  bool bold = false;
  bool italic = false;
  int face = 0;
};

inline FontFields UnpackFontCode(uint16_t code) {
  return FontFields{code & 0xFF, (code & 0x100) != 0, (code & 0x200) != 0, code >> 12};
}
inline uint16_t PackFontCode(int size, bool bold, bool italic, int face) {
  return static_cast<uint16_t>((size & 0xFF) | (bold ? 0x100 : 0) | (italic ? 0x200 : 0) | ((face & 0xF) << 12));
}
inline uint16_t ReadFontCode(const uint8_t bytes[2]) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }
inline void WriteFontCode(uint8_t bytes[2], uint16_t code) {
  bytes[0] = static_cast<uint8_t>(code & 0xFF);
  bytes[1] = static_cast<uint8_t>(code >> 8);
}

// The index of the name (compared case-sensitively), added at the end when
// missing. A 17th face is error 2001 and a name longer than 31 characters
// error 2002, the table unchanged. Null or empty gives 0.
int FontTableFind(const char* name);
// The name at the index; "Helvetica" for an index the table does not hold.
const char* FontTableGetName(int index);
int FontTableCount();
// Back to the single entry "Helvetica" (tests).
void ResetFontTable();
