/*
 * Maps the text of a FORMAT value to a numeric code, with one constant table behind the lookup,
 * the word list and the binary test. A failed lookup puts the full word list in its error.
 */
#include "core/io/dataformats.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/base/errors.h"

// The blank-key row must stay last, because the lookup leaves out the final row. A row short of
// kDataFormatCount would be zero-filled, with a null word for DataFormatNames to append.
const DataFormatRow DataFormatTable[kDataFormatCount] = {
    {"FRE", 1, 0, "FREE"},      {"BIN", 2, 1, "BINARY"},  {"PRN", 3, 0, "PRN"},    {"DIF", 4, 0, "DIF"},
    {"WKS", 5, 1, "WKS"},       {"WK1", 5, 1, "WK1"},     {"WK3", 5, 1, "WK3"},    {"WK4", 5, 1, "WK4"},
    {"WRK", 5, 1, "WRK"},       {"DBF", 6, 1, "DBF"},     {"POR", 7, 0, "PORTABLE"}, {"MOL", 8, 1, "MOL"},
    {"EXC", 12, 1, "EXCEL"},    {"XLS", 12, 1, "XLS"},    {"CIT", 11, 1, "CITIBASE"}, {"DRI", 11, 1, "DRI"},
    {"FAM", 13, 0, "FAME"},     {"CDF", 14, 0, "CDF"},    {"HTM", 15, 0, "HTML"},  {"HAV", 16, 1, "HAVER"},
    {"TSD", 17, 0, "TSD"},      {"CRS", 19, 1, "CRSP"},   {"ODB", 20, 1, "ODBC"},  {"TEX", 18, 0, "TEX"},
    {"   ", 9, 0, "(FORTRAN format)"},
};

int LookupDataFormat(const char* text, int default_code) {
  if (!text) return default_code;
  if (text[0] == '(') return 9;
  size_t n = std::strlen(text);
  while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
  // Trailing blanks don't count: "PR " has length 2 and goes to the error, while "excel" becomes
  // EXC and gives 12.
  if (n >= 3) {
    char key[3];
    for (int i = 0; i < 3; ++i) key[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
    // The last row (three blanks) only carries code 9's binary byte.
    for (int r = 0; r < kDataFormatCount - 1; ++r)
      if (std::memcmp(key, DataFormatTable[r].key, 3) == 0) return DataFormatTable[r].code;
  }
  RaiseError(1843, text, DataFormatNames({}));
}

std::string DataFormatNames(std::initializer_list<int> codes) {
  std::string names;
  for (const DataFormatRow& row : DataFormatTable) {
    // Rows sharing a code each add their word: {12} gives "EXCEL, XLS".
    if (codes.size() && std::find(codes.begin(), codes.end(), row.code) == codes.end()) continue;
    if (!names.empty()) names += ", ";
    names += row.word;
  }
  return names;
}

bool IsBinaryDataFormat(int code) {
  for (const DataFormatRow& row : DataFormatTable)
    if (row.code == code) return row.binary != 0;
  return true;
}
