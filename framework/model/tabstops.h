// A list of column stops that a derived class measures and lays out left to
// right: lists place tab-separated columns with it, printers table columns.
//
// Each stop has a kind (for the printers, the character whose width measures
// the column), a size (how many of them), an alignment and, after
// LayoutStops, a position and a width in the derived class's units. The
// stops live in a growable array of the permanent pool, locked so that an
// interpreter reset leaves them.
#pragma once
#include <cstdint>

#include "core/base/dynarray.h"

// Alignment codes as the printers and lists read them.
namespace tab {
constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kCentred = 2;
constexpr int kPageRight = 3;   // flush with the right edge of the page
constexpr int kDotLeaders = 4;  // left, the free space filled with points
constexpr int kDecimal = 5;     // on the decimal point
constexpr int kNoStop = 6;      // GetStop past the last stop
}  // namespace tab

struct TabStop {
  int32_t position;  // set by LayoutStops
  int32_t width;     // set by LayoutStops
  int32_t size;
  uint8_t alignment;
  uint8_t kind;
};

class ETabStops {
 public:
  ETabStops();
  virtual ~ETabStops();
  ETabStops(const ETabStops&) = delete;
  ETabStops& operator=(const ETabStops&) = delete;

  // A stop's width for its kind and size; 0 here.
  virtual int32_t MeasureStop(int kind, int32_t size) { return 0; }

  // Appends a stop with position and width 0.
  void AddStop(int kind, int32_t size, int alignment);
  void ClearStops();
  // Each stop in order gets the running sum as its position and
  // MeasureStop(kind, size) as its width; returns the total width.
  int32_t LayoutStops();
  // left = position, right = position + width; returns the alignment, or
  // tab::kNoStop when the index is past the last stop (left and right then
  // unchanged).
  int GetStop(int32_t index, int32_t* left, int32_t* right) const;
  int32_t StopCount() const { return DynArrayCount(stops_); }
  const TabStop& Stop(int32_t index) const { return *DynArrayAt<TabStop>(stops_, index); }

 private:
  DynArray* stops_;
};
