/*
 * Keeps column stops in a growable array: AddStop appends them unmeasured, LayoutStops gives them
 * positions and widths, and GetStop reads these back, so a layout has to come first.
 */
#include "framework/model/tabstops.h"

// Locked: a window or printer outlives the interpreter's resets, which free
// the unlocked permanent blocks.
ETabStops::ETabStops() : stops_(DynArrayCreate(sizeof(TabStop), kPoolLocked)) {}

ETabStops::~ETabStops() { DynArrayFree(stops_); }

void ETabStops::AddStop(int kind, int32_t size, int alignment) {
  const TabStop stop{0, 0, size, static_cast<uint8_t>(alignment), static_cast<uint8_t>(kind)};
  DynArrayPush(stops_, &stop);
}

void ETabStops::ClearStops() { DynArraySetCount(stops_, 0); }

// Measured widths of 40, 25 and 60 give the positions 0, 40 and 65 and return 125.
int32_t ETabStops::LayoutStops() {
  int32_t x = 0;
  for (int32_t i = 0; i < StopCount(); ++i) {
    TabStop* s = DynArrayAt<TabStop>(stops_, i);
    s->position = x;
    s->width = MeasureStop(s->kind, s->size);
    x += s->width;
  }
  return x;
}

int ETabStops::GetStop(int32_t index, int32_t* left, int32_t* right) const {
  if (index < 0 || index >= StopCount()) return tab::kNoStop;
  const TabStop& s = Stop(index);
  *left = s.position;
  *right = s.position + s.width;
  return s.alignment;
}
