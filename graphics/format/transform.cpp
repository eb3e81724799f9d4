/*
 * Saturating 16.16 arithmetic behind the picture transforms: each entry of a composed transform is
 * a sum of fixed-point products, clamped to 32 bits where it would otherwise wrap.
 */
#include "graphics/format/transform.h"

#include <algorithm>

namespace {
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
}  // namespace

int32_t FixedMul16(int64_t a, int64_t b) {
  // Both factors hold 32 bits, so the product fits in 64.
  return Clamp32((std::clamp<int64_t>(a, INT32_MIN, INT32_MAX) * std::clamp<int64_t>(b, INT32_MIN, INT32_MAX)) >> 16);
}

GraphTransform ComposeTransforms(const GraphTransform& first, const GraphTransform& then) {
  GraphTransform r;
  r.a = Clamp32(int64_t{FixedMul16(then.a, first.a)} + FixedMul16(then.b, first.d));
  r.b = Clamp32(int64_t{FixedMul16(then.a, first.b)} + FixedMul16(then.b, first.e));
  // The first shift goes through the second transform before then.c is added: first.c = 0x8000
  // with then.a = 0x20000 contributes 0x10000.
  r.c = Clamp32(int64_t{FixedMul16(then.a, first.c)} + FixedMul16(then.b, first.f) + then.c);
  r.d = Clamp32(int64_t{FixedMul16(then.d, first.a)} + FixedMul16(then.e, first.d));
  r.e = Clamp32(int64_t{FixedMul16(then.d, first.b)} + FixedMul16(then.e, first.e));
  r.f = Clamp32(int64_t{FixedMul16(then.d, first.c)} + FixedMul16(then.e, first.f) + then.f);
  return r;
}
