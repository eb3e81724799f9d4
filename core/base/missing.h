// Missing values and byte-order helpers.
#pragma once
#include <cstdint>
#include <cstring>

// The missing value: a negative quiet NaN, bits 0xFFF8000000000000.
inline double MakeMissingValue() {
  const uint64_t bits = 0xFFF8000000000000ULL;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}
// Hidden: the machine's loads and its calls' fresh REAL values read it directly.
[[gnu::visibility("hidden")]] inline const double MissingValue = MakeMissingValue();

// False for a missing value: any double whose top 16 bits are 0x7FF0, 0x7FF8,
// 0xFFF0 or 0xFFF8. Reads the bits, never loads the value as a float.
inline bool IsValidValue(const double* p) {
  uint64_t bits;
  std::memcpy(&bits, p, sizeof bits);
  const unsigned top = static_cast<unsigned>(bits >> 48) & 0x7FF7u;
  return top != 0x7FF0u;
}
inline bool IsValidValue(double v) { return IsValidValue(&v); }
inline bool IsMissing(double v) { return !IsValidValue(&v); }
// How many of n values are missing: IsValidValue's test in a form compilers
// make vector code of (t is 0 exactly for a missing value, (t - 1) >> 63 is
// then 1), for scans where most runs hold none.
inline uint64_t CountMissing(const double* x, int64_t n) {
  uint64_t missing = 0;
  for (int64_t k = 0; k < n; ++k) {
    uint64_t bits;
    std::memcpy(&bits, &x[k], sizeof bits);
    const uint64_t t = ((bits >> 48) & 0x7FF7u) ^ 0x7FF0u;
    missing += (t - 1) >> 63;
  }
  return missing;
}

// Byte order codes: writes keep memory order for 0 and 4; reads keep it for 1 and 4.
void PutInt16(void* dest, int order, uint16_t value);
void PutInt32(void* dest, int order, uint32_t value);
void PutDouble(void* dest, int order, uint32_t low, uint32_t high);
void PutDouble(void* dest, int order, double value);
uint16_t GetOrderedInt16(const void* bytes, int order);
uint32_t GetOrderedInt32(const void* bytes, int order);
double GetOrderedDouble(const void* bytes, int order);
void GetOrderedBytes(void* dest, int order, const void* source, size_t length);
