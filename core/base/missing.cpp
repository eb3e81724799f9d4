/*
 * Turns 16-bit, 32-bit and double values into raw bytes and back in a chosen byte order. Writers
 * spread the value with ToLittle and pass the bytes to StoreBytes; readers go through LoadBytes
 * and then FromLittle. Shifts do the splitting, so the result does not depend on the machine's own
 * layout.
 */
#include "core/base/missing.h"

#include <algorithm>

namespace {
// Stores n bytes of a little-endian value, reversed when asked.
void StoreBytes(void* dest, const unsigned char* src, size_t n, bool reverse) {
  auto* d = static_cast<unsigned char*>(dest);
  for (size_t i = 0; i < n; ++i) d[i] = reverse ? src[n - 1 - i] : src[i];
}
void LoadBytes(unsigned char* dst, const void* source, size_t n, bool reverse) {
  const auto* s = static_cast<const unsigned char*>(source);
  for (size_t i = 0; i < n; ++i) dst[i] = reverse ? s[n - 1 - i] : s[i];
}
// Order codes are not symmetric: 0x1234 put with code 0 gives 34 12, which reads back as 0x1234
// with code 1 but as 0x3412 with code 0.
bool WriteKeeps(int order) { return order == 0 || order == 4; }
bool ReadKeeps(int order) { return order == 1 || order == 4; }
template <class T>
void ToLittle(T v, unsigned char* out) {
  for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<unsigned char>(static_cast<uint64_t>(v) >> (8 * i));
}
template <class T>
T FromLittle(const unsigned char* in) {
  uint64_t v = 0;
  // The byte is widened before the shift because an eight-byte value needs shifts up to 56.
  for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<uint64_t>(in[i]) << (8 * i);
  return static_cast<T>(v);
}
}  // namespace

void PutInt16(void* dest, int order, uint16_t value) {
  unsigned char b[2];
  ToLittle(value, b);
  StoreBytes(dest, b, 2, !WriteKeeps(order));
}

void PutInt32(void* dest, int order, uint32_t value) {
  unsigned char b[4];
  ToLittle(value, b);
  StoreBytes(dest, b, 4, !WriteKeeps(order));
}

// Both halves are reversed as one run of eight bytes, so a reversed double also has its high half
// first.
void PutDouble(void* dest, int order, uint32_t low, uint32_t high) {
  unsigned char b[8];
  ToLittle(low, b);
  ToLittle(high, b + 4);
  StoreBytes(dest, b, 8, !WriteKeeps(order));
}

void PutDouble(void* dest, int order, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  PutDouble(dest, order, static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
}

uint16_t GetOrderedInt16(const void* bytes, int order) {
  unsigned char b[2];
  LoadBytes(b, bytes, 2, !ReadKeeps(order));
  return FromLittle<uint16_t>(b);
}

uint32_t GetOrderedInt32(const void* bytes, int order) {
  unsigned char b[4];
  LoadBytes(b, bytes, 4, !ReadKeeps(order));
  return FromLittle<uint32_t>(b);
}

double GetOrderedDouble(const void* bytes, int order) {
  unsigned char b[8];
  LoadBytes(b, bytes, 8, !ReadKeeps(order));
  const uint64_t bits = FromLittle<uint64_t>(b);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

void GetOrderedBytes(void* dest, int /*order*/, const void* source, size_t length) {
  std::memmove(dest, source, length);
}
