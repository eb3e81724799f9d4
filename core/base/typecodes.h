// Type codes: a 16-bit code per value type, combining a base type with up to
// two aggregates, the keyword tables, printed names and the compatibility rule.
//
// A code below 256 is (aggregate << 4) | base; a code of 256 or more is
// (outer aggregate << 8) + an inner code below 256. Bits 0x1000 and 0x2000 are
// flags beside the type (element references, slots taken by address); type
// tests and printed names use the low 12 bits. 0x8001 is LIST.
#pragma once
#include <cstddef>
#include <cstdint>

using TypeCode = uint16_t;

enum : TypeCode {
  kTypeFunction = 0,
  kTypeInteger = 1,
  kTypeReal = 2,
  kTypeComplex = 3,
  kTypeLabel = 4,
  kTypeString = 5,
  kTypeEquation = 6,
  kTypeModel = 7,
  kTypeParmset = 8,
  kTypeEntryValue = 10,
  kTypeAny = 11,
  kTypeScalar = 14,
  kTypeUnnamed15 = 15,
  kTypeEquationOrFrml = 0x603,
  kTypeList = 0x8001,
  kTypeFlagByAddress = 0x1000,
  kTypeFlagReference = 0x2000,
  kTypeMask = 0x0FFF,
};

enum : uint16_t {
  kAggScalar = 0,
  kAggVector = 1,
  kAggRectangular = 2,
  kAggSymmetric = 3,
  kAggSeries = 4,
  kAggFrml = 5,
  kAggMatrix = 6,
};

// Attribute bits of base types.
enum : uint8_t {
  kBaseNumeric = 0x01,
  kBaseText = 0x02,
  kBaseNamedObject = 0x04,
  kBaseNamedObject2 = 0x08,
  kBaseEquationOnly = 0x10,
  kBasePseudo = 0x20,
};
// Attribute bits of aggregates.
enum : uint8_t {
  kAggIsArray = 0x01,
  kAggSubscripted = 0x02,
  kAggTwoSubscripts = 0x04,
  kAggByEntry = 0x08,
  kAggFormula = 0x10,
  kAggSeriesBit = 0x20,
  kAggSeriesBit2 = 0x40,
};

struct TypeKeyword {
  const char* key;  // first three letters; empty for rows that only print
  const char* name;
  TypeCode code;
};
extern const TypeKeyword kBaseTypeTable[24];
extern const TypeKeyword kAggregateTable[7];

inline uint16_t TypeAggregate(TypeCode t) { return t < 256 ? (t >> 4) & 0xFFF : (t >> 8) & 0xFF; }
inline TypeCode TypeBase(TypeCode t) { return t < 256 ? t & 0xF : t & 0xFF; }
inline TypeCode TypeCompose(TypeCode base, uint16_t aggregate) {
  return static_cast<TypeCode>((aggregate << (base < 16 ? 4 : 8)) + base);
}
uint8_t BaseTypeAttributes(TypeCode base);
uint8_t AggregateAttributes(uint16_t aggregate);

// Where type names are read from: the statement reader of the compiler
// implements this (or a string through ParseTypeNameText).
class TypeNameSource {
 public:
  virtual ~TypeNameSource() = default;
  // The next character, or -1 at the end of the statement; '\n' ends a line.
  virtual int GetChar() = 0;
  virtual void UngetChar(int c) = 0;
};

// Reads aggregate[inner] (nested once at most) or a base-type word. Compile
// errors 103 (no word), 108 (unknown aggregate), 109 (unknown type), 110
// (missing "]"); run-time error 127 for a third level.
TypeCode ParseTypeName(TypeNameSource& source);
// 0 when the next character ends the line, else ParseTypeName.
TypeCode ParseTypeNameOrNone(TypeNameSource& source);
// Parses a type name from text; consumed (if given) receives the characters used.
TypeCode ParseTypeNameText(const char* text, size_t* consumed = nullptr);

// Writes the printed name into buffer (at least 48 bytes); leaves it unchanged
// for a code with no name. Returns buffer.
char* TypeNameText(TypeCode code, char* buffer);
bool TypesCompatible(TypeCode actual, TypeCode required);
// Error 122 (required name, then actual name): a run-time error while compiled
// code runs, a compile error otherwise.
[[noreturn]] void RaiseTypeMismatch(TypeCode actual, TypeCode required);
