// Type codes as the expression compiler and machine see them.
#pragma once
#include <cstdint>
#include <string>

namespace et {

constexpr uint16_t kFunction = 0;
constexpr uint16_t kInteger = 1;
constexpr uint16_t kReal = 2;
constexpr uint16_t kComplex = 3;
constexpr uint16_t kLabel = 4;
constexpr uint16_t kString = 5;
constexpr uint16_t kEquation = 6;
constexpr uint16_t kModel = 7;
constexpr uint16_t kParmset = 8;
constexpr uint16_t kEntryValue = 10;
constexpr uint16_t kAny = 11;
constexpr uint16_t kScalar = 14;
constexpr uint16_t kVariableItself = 15;

constexpr uint16_t kVector = 0x12;
constexpr uint16_t kIntVector = 0x11;
constexpr uint16_t kRect = 0x22;
constexpr uint16_t kIntRect = 0x21;
constexpr uint16_t kComplexRect = 0x23;
constexpr uint16_t kSymmetric = 0x32;
constexpr uint16_t kSeries = 0x42;
constexpr uint16_t kCSeries = 0x43;
constexpr uint16_t kFrml = 0x52;
constexpr uint16_t kRealMatrix = 0x62;
constexpr uint16_t kComplexMatrix = 0x63;
constexpr uint16_t kAnyMatrix = 0x6b;
constexpr uint16_t kEquationOrFrml = 0x603;

constexpr uint16_t kReferenceBit = 0x2000;
constexpr uint16_t kCodeValueType = 0x4000;
constexpr uint16_t kIterationType = 0xFFFF;

// Aggregates.
constexpr int kAggVector = 1, kAggRect = 2, kAggSymmetric = 3, kAggSeries = 4, kAggFrml = 5, kAggMatrix = 6;

inline int Low12(int t) { return t & 0xFFF; }
inline int Aggregate(int t) {
  t &= 0xFFF;
  return t < 256 ? (t >> 4) & 0xFFF : (t >> 8) & 0xFF;
}
inline int Base(int t) {
  t &= 0xFFF;
  return t < 256 ? t & 0xF : t & 0xFF;
}
inline int Compose(int base, int aggregate) { return base < 16 ? (aggregate << 4) + base : (aggregate << 8) + base; }

// Attribute bits of aggregates: 0x01 array, 0x02 subscriptable, 0x04 two subscripts,
// 0x08 indexed by entry, 0x10 formula, 0x20/0x40 series.
inline int AggregateBits(int agg) {
  static const int bits[16] = {0, 0x03, 0x07, 0x07, 0x6A, 0x1A, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  return (agg >= 0 && agg < 16) ? bits[agg] : 0;
}
// Attribute bits of base types: 0x01 numeric, 0x02 text, 0x04/0x08 named objects, 0x20 pseudo.
inline int BaseBits(int base) {
  static const int bits[16] = {0x01, 0x01, 0x01, 0x01, 0x02, 0x02, 0x1C, 0x0C, 0x0C, 0, 0x01, 0x20, 0, 0, 0x20, 0x20};
  return (base >= 0 && base < 16) ? bits[base] : 0;
}
inline bool IsArray(int t) { return (AggregateBits(Aggregate(t)) & 0x01) != 0; }
inline bool IsAggregate(int t) { return Aggregate(t) != 0; }
// Objects held by reference on the stack: aggregates and EQUATION, MODEL, PARMSET.
inline bool IsByReference(int t) {
  t &= 0xFFF;
  return Aggregate(t) != 0 || t == kEquation || t == kModel || t == kParmset;
}

bool TypesCompatible(int actual, int required);
// Printed name of a type ("REAL", "VECTOR(STRING)", "Any"); empty when it has none.
std::string TypeName(int t);
}  // namespace et
