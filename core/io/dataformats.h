// FORMAT keys: the data format table and its lookup.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>

struct DataFormatRow {
  char key[4];
  uint8_t code;
  uint8_t binary;
  const char* word;  // the format as written in full, for messages ("(FORTRAN format)": a format in parentheses)
};
inline constexpr int kDataFormatCount = 25;
// Codes of the table that code outside the readers and writers names.
namespace dataformat {
inline constexpr int kPrn = 3, kDif = 4, kLotus = 5, kDbase = 6, kPortable = 7, kNative = 8, kExcel = 12;
}
extern const DataFormatRow DataFormatTable[kDataFormatCount];

// Format code of a FORMAT value: no text gives default_code, a text beginning
// with "(" gives 9, otherwise its first three letters; an unknown key is
// error 1843 with the whole text.
int LookupDataFormat(const char* text, int default_code);
// The words of the formats with these codes (all for none), in table order,
// separated by ", ": the list error 1843 gives.
std::string DataFormatNames(std::initializer_list<int> codes);
// The binary byte of the first row with the code; 1 for a code not in the table.
bool IsBinaryDataFormat(int code);
