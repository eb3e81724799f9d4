/*
 * Sums per-character advance widths from a table picked by face prefix and by bold and italic,
 * then divides by 1000; bytes below 32 add nothing.
 */
#include "graphics/style/textwidths.h"

#include <cstdint>

#include "graphics/style/text_widths.h"

double TextWidthInEms(std::string_view text, std::string_view face, bool bold, bool italic) {
  const int family = face.substr(0, 5) == "Times" ? 1 : face.substr(0, 7) == "Courier" ? 2 : 0;
  const uint16_t* widths = kTextWidths[family][(bold ? 1 : 0) + (italic ? 2 : 0)];
  int64_t total = 0;
  for (const unsigned char ch : text)
    if (ch >= 32) total += widths[ch - 32];
  return static_cast<double>(total) / 1000.0;
}
