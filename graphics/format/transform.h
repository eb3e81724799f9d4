// Transforms of picture coordinates: six 16.16 fixed-point values a..f with
// x' = a x + b y + c and y' = d x + e y + f, coordinates taken as fractions
// of 65536 (0x10000 = 1.0).
#pragma once
#include <cstdint>

struct GraphTransform {
  int32_t a = 0x10000, b = 0, c = 0;
  int32_t d = 0, e = 0x10000, f = 0;
  bool operator==(const GraphTransform&) const = default;
};

inline constexpr GraphTransform kIdentityTransform{};
// y' = 1 - y: a device whose y grows downward.
inline constexpr GraphTransform kVerticalFlip{0x10000, 0, 0, 0, -0x10000, 0x10000};
// A quarter turn: x' = 1 - y, y' = x.
inline constexpr GraphTransform kQuarterTurn{0, -0x10000, 0x10000, 0x10000, 0, 0};

// Bits 16-47 of the 64-bit product, clamped to 32 bits.
int32_t FixedMul16(int64_t a, int64_t b);
// The transform that applies first, then then: x -> then(first(x)).
GraphTransform ComposeTransforms(const GraphTransform& first, const GraphTransform& then);
