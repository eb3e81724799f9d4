// How the estimation instructions read their options and parameter slots.
#pragma once
#include <cstdint>

#include "core/program/options.h"
#include "core/program/params.h"
#include "core/base/typecodes.h"

struct SeriesRecord;

// Type words of the estimation instructions' templates and options.
namespace tc {
constexpr TypeCode SeriesReal = 0x42;
constexpr TypeCode SeriesInteger = 0x41;
constexpr TypeCode VectorReal = 0x12;
constexpr TypeCode RectangularReal = 0x22;
constexpr TypeCode SymmetricReal = 0x32;
constexpr TypeCode FrmlReal = 0x52;
constexpr TypeCode VectorOfSeries = 0x142;
}  // namespace tc

inline bool ArgSwitch(int i) { return OptionInt(i) != 0; }
// The choice number, 0 when the option is not given.
inline int ArgChoice(int i) { return OptionGiven(i) ? OptionInt(i) : 0; }
// An expression per entry, or null.
inline const int64_t* ArgCode(int i) {
  return OptionGiven(i) ? static_cast<const int64_t*>(OptionPointer(i)) : nullptr;
}
// The object of a typed option (array, equation, series, string), or null.
template <class T>
T* ArgObject(int i) {
  return OptionGiven(i) ? static_cast<T*>(OptionPointer(i)) : nullptr;
}
inline bool ArgGiven(int n) { return ParameterCount() >= n && Slot(n).type != 0; }
// The series of a series parameter, or null when it is omitted.
inline SeriesRecord* ArgSeries(int n) {
  const ParameterSlot& s = Slot(n);
  return s.type != 0 ? static_cast<SeriesRecord*>(s.value.p) : nullptr;
}
