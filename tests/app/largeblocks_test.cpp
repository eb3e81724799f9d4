#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "app/session.h"
#include "core/base/mem.h"

namespace {
// Series storage of a few MB and more starts on a 2 MB boundary, and a block
// grown by remapping keeps what it held.
TEST(LargeBlocks, BigBlocksAreAlignedForHugePagesAndGrowInPlace) {
  InstallLargeBlocks();
  MemInitialize(32768);
  const int64_t n = (int64_t{6} << 20) / 8;
  auto* words = static_cast<int64_t*>(MemAllocPerm(n, 8));
  // The block's header lies at the mapping's start, just before the data.
  EXPECT_LT(reinterpret_cast<uintptr_t>(words) % (uintptr_t{2} << 20), 64u);
  for (int64_t k = 0; k < n; k += 4096) words[k] = k;
  words = static_cast<int64_t*>(MemReallocPerm(words, 3 * n, 8));
  for (int64_t k = 0; k < n; k += 4096) ASSERT_EQ(words[k], k);
  words[3 * n - 1] = 5;
  auto* small = static_cast<char*>(MemAllocPerm(1, kLargeBlockBytes));
  std::memset(small, 1, kLargeBlockBytes);
  MemTerminate();
  SetLargeBlockOps(nullptr);
}
}  // namespace
