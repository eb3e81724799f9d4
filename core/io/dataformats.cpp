#include "core/io/dataformats.h"

#include <cctype>
#include <cstring>

#include "core/base/errors.h"

const DataFormatRow DataFormatTable[kDataFormatCount] = {
    {"FRE", 1, 0},  {"BIN", 2, 1},  {"PRN", 3, 0},  {"DIF", 4, 0},  {"WKS", 5, 1},
    {"WK1", 5, 1},  {"WK3", 5, 1},  {"WK4", 5, 1},  {"WRK", 5, 1},  {"DBF", 6, 1},
    {"POR", 7, 0},  {"MOL", 8, 1},  {"EXC", 12, 1}, {"XLS", 12, 1}, {"CIT", 11, 1},
    {"DRI", 11, 1}, {"FAM", 13, 0}, {"CDF", 14, 0}, {"HTM", 15, 0}, {"HAV", 16, 1},
    {"TSD", 17, 0}, {"CRS", 19, 1}, {"ODB", 20, 1}, {"TEX", 18, 0}, {"   ", 9, 0},
};

int LookupDataFormat(const char* text, int default_code) {
  if (!text) return default_code;
  if (text[0] == '(') return 9;
  size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  if (n >= 3) {
    char key[3];
    for (int i = 0; i < 3; ++i) key[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    // The last row (three blanks) only carries code 9's binary byte.
    for (int r = 0; r < kDataFormatCount - 1; ++r)
      if (std::memcmp(key, DataFormatTable[r].key, 3) == 0) return DataFormatTable[r].code;
  }
  RaiseError(1843, text);
}

bool IsBinaryDataFormat(int code) {
  for (const DataFormatRow& row : DataFormatTable)
    if (row.code == code) return row.binary != 0;
  return true;
}
