#include "core/base/mem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/base/errors.h"

namespace {

int32_t CodeOf(void (*fn)()) {
  try {
    fn();
  } catch (const InterpreterUnwind& u) {
    return u.code;
  }
  return 0;
}

class MemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemSetLimit(0);
    MemInitialize(32768);
  }
  void TearDown() override {
    MemSetLimit(0);
    MemTerminate();
  }
};

// Runs a test body in a scratch directory of its own, since the trace file is
// written to the current directory and tests run in parallel.
class ScratchDir {
 public:
  ScratchDir() {
    char templ[] = "/tmp/molvmemXXXXXX";
    dir_ = mkdtemp(templ);
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~ScratchDir() {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

 private:
  std::filesystem::path dir_, old_;
};

TEST_F(MemTest, PiecesAreAlignedAndDistinct) {
  char* a = static_cast<char*>(MemAllocTemp(3, 1));
  char* b = static_cast<char*>(MemAllocTemp(5, 3));
  char* c = static_cast<char*>(MemAllocPerm(7, 1));
  char* d = static_cast<char*>(MemAllocSub(1, 9));
  char* e = static_cast<char*>(MemAllocSub(1, 9));
  for (char* p : {a, b, c, d, e}) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  std::memset(a, 1, 3);
  std::memset(b, 2, 15);
  EXPECT_EQ(a[2], 1);
  EXPECT_NE(d, e);
}

TEST_F(MemTest, RequestOverCapOrOverflowIsOutOfMemory) {
  MemSetLimit(MemGetUsed() + 4096);
  EXPECT_EQ(CodeOf([] { MemAllocPerm(1, 8192); }), 1504);
  EXPECT_EQ(CodeOf([] { MemAllocTemp(100, 200); }), 1504);  // a big block would pass the cap
  EXPECT_NE(MemAllocPerm(1, 100), nullptr);                  // small requests still succeed
  MemSetLimit(0);
  EXPECT_EQ(CodeOf([] { MemAllocTemp(INT64_MAX / 2, 4); }), 1504);
  EXPECT_EQ(CodeOf([] { MemAllocPerm(-1, 8); }), 1504);
}

// The chosen request fails once, whatever pool asks, survives a
// re-initialisation, and the pools go on serving the requests after it.
TEST_F(MemTest, ChosenRequestIsRefusedOnce) {
  MemFailRequestAt(3);
  EXPECT_NE(MemAllocPerm(1, 64), nullptr);
  MemInitialize(32768);
  EXPECT_NE(MemAllocTemp(1, 100000), nullptr);  // its own page
  const int64_t used = MemGetUsed();
  EXPECT_EQ(CodeOf([] { MemAllocPerm(1, 64); }), 1504);
  EXPECT_EQ(MemGetUsed(), used);
  EXPECT_EQ(MemRequestCount(), 3);
  EXPECT_NE(MemAllocPerm(1, 64), nullptr);
  EXPECT_NE(MemAllocSub(1, 64), nullptr);
  MemFailRequestAt(0);
  EXPECT_EQ(MemRequestCount(), 0);
}

TEST_F(MemTest, PoppingALevelFreesWhatItHeld) {
  const int64_t base = MemGetUsed();
  MemAllocTemp(1, 100);
  const int64_t before = MemGetUsed();
  EXPECT_EQ(MemPushTemp(), 0);
  for (int i = 0; i < 10; ++i) MemAllocTemp(1, 10000);  // several pages
  MemAllocTemp(1, 100000);                             // a big block
  EXPECT_GT(MemGetUsed(), before + 200000);
  EXPECT_EQ(MemPopTemp(), 0);
  EXPECT_EQ(MemGetUsed(), before);

  MemPushTemp();
  MemPushTemp();
  MemPushTemp();
  MemAllocTemp(1, 50000);
  MemPopTempTo(1);
  EXPECT_EQ(MemCurrentLevel(), 1);
  EXPECT_EQ(MemGetUsed(), before);
  MemAllocTempAt(1, 40000, 0);  // kept below the current level
  MemFreeTemp();
  EXPECT_EQ(MemCurrentLevel(), 0);
  EXPECT_EQ(MemGetUsed(), base);
}

#ifndef MOLV_POOL_MALLOC_EACH
TEST_F(MemTest, HalfPageIsSharedOneMoreGetsItsOwnPage) {
  ASSERT_EQ(MemPageSize(), 32748);
  const int64_t base = MemGetUsed();
  char* first = static_cast<char*>(MemAllocTemp(1, 16374));
  EXPECT_EQ(MemGetUsed(), base);  // carved from the initial page
  MemAllocTemp(1, 16375);
  EXPECT_GT(MemGetUsed(), base + 16375);
  MemFreeTemp();
  EXPECT_EQ(MemAllocTemp(1, 8), first);  // the initial page is reused from its start
  // A new level starts a new page although level 0 still has room.
  MemPushTemp();
  const int64_t at_push = MemGetUsed();
  MemAllocTemp(1, 8);
  EXPECT_GT(MemGetUsed(), at_push);
}
#endif

TEST_F(MemTest, FreePermAllKeepsLockedBlocksAndDropsSubBlock) {
  char* kept = static_cast<char*>(MemAllocByPool(1, 32, kPoolLocked));
  std::strcpy(kept, "kept");
  MemAllocByPool(1, 32, kPoolPermanent);
  MemAllocSub(1, 24);
  const int64_t with_all = MemGetUsed();
  MemFreePermAll();
  EXPECT_LT(MemGetUsed(), with_all);
  EXPECT_STREQ(kept, "kept");
  const int64_t after = MemGetUsed();
  MemAllocSub(1, 24);  // a new sub-allocation block
  EXPECT_GT(MemGetUsed(), after);
  void* list[3] = {MemAllocPerm(1, 4), MemAllocPerm(1, 4), nullptr};
  EXPECT_EQ(MemFreePermList(list), 2);
  EXPECT_EQ(list[0], nullptr);
  MemFreePerm(nullptr);
  MemLockPerm(nullptr);
  MemFreePermAll(true);
}

TEST_F(MemTest, TempUsedFlag) {
  ClearTempUsed();
  EXPECT_FALSE(TempWasUsed());
  MemAllocTemp(1, 1);
  EXPECT_TRUE(TempWasUsed());
}

// The run loop skips its release while the serial stands and starts without
// one on a clean level: both must see every allocation and level change.
TEST_F(MemTest, SerialAndCleanLevelSeeEveryChange) {
  MemPushTemp();
  EXPECT_TRUE(MemTempLevelClean());
  uint64_t seen = MemTempSerial();
  MemAllocTempAt(1, 8, MemCurrentLevel() - 1);  // a level below the current one
  EXPECT_NE(MemTempSerial(), seen);
  EXPECT_FALSE(MemTempLevelClean());
  MemAllocTemp(1, 8);
  MemPopTempTo(MemCurrentLevel());
  EXPECT_TRUE(MemTempLevelClean());
  MemAllocTemp(1, 8);
  EXPECT_FALSE(MemTempLevelClean());
  MemPushTemp();
  seen = MemTempSerial();
  MemPopTemp();  // back on a level that holds a piece
  EXPECT_NE(MemTempSerial(), seen);
  EXPECT_FALSE(MemTempLevelClean());
  MemFreeTemp();
  EXPECT_FALSE(MemTempLevelClean());
}

// A level opened and closed with nothing done in it, nested or not, leaves
// serial and clean state as they were (a call that takes nothing must not
// make its caller release); anything done in it, on any level, is a change.
TEST_F(MemTest, EmptyLevelLeavesTheSerialAsItWas) {
  MemPopTempTo(0);  // a level that holds nothing is clean once released
  EXPECT_TRUE(MemTempLevelClean());
  MemAllocTemp(1, 8);
  MemPopTempTo(0);
  ASSERT_TRUE(MemTempLevelClean());
  const uint64_t start = MemTempSerial();
  MemPushTemp();
  MemPushTemp();
  MemPopTemp();
  MemPopTemp();
  EXPECT_EQ(MemTempSerial(), start);
  EXPECT_TRUE(MemTempLevelClean());
  MemPushTemp();
  MemAllocTempAt(1, 8, MemCurrentLevel() - 1);
  MemPopTemp();
  EXPECT_NE(MemTempSerial(), start);
  EXPECT_FALSE(MemTempLevelClean());
  const uint64_t taken = MemTempSerial();
  MemPushTemp();
  MemAllocTemp(1, 8);
  MemPopTemp();
  EXPECT_NE(MemTempSerial(), taken);
  const uint64_t released = MemTempSerial();
  MemPushTemp();
  MemPopTemp();
  EXPECT_EQ(MemTempSerial(), released);
  EXPECT_FALSE(MemTempLevelClean());
  MemPopTempTo(0);
  EXPECT_TRUE(MemTempLevelClean());
}

TEST_F(MemTest, PopAtLevelZeroIsInternalFailure) {
  EXPECT_EXIT(MemPopTemp(), ::testing::ExitedWithCode(2), "Program Bug:Zevuvodi Line 870");
}

TEST_F(MemTest, DamagedGuardStopsTheProgramOnFree) {
  ScratchDir scratch;
  MemSetTrace(true);
  char* p = static_cast<char*>(MemAllocPerm(1, 20));
  p[20] = 'x';  // the first guard byte
  EXPECT_EXIT(MemFreePerm(p), ::testing::ExitedWithCode(2), "Program Bug:Zevuvodi Line 620");
  EXPECT_EXIT(MemFreeTemp(), ::testing::ExitedWithCode(2), "Program Bug:Zevuvodi Line 705");
  p[20] = 0x0F;
  MemFreePerm(p);
  MemCloseTrace();
}

std::string ReadMasked(const char* path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  // Addresses (runs of 8 or more hex digits) vary from run to run.
  const std::string text = ss.str();
  std::string out;
  for (size_t i = 0; i < text.size();) {
    size_t j = i;
    while (j < text.size() && std::isxdigit(static_cast<unsigned char>(text[j])) && !std::isupper(text[j])) ++j;
    if (j - i >= 8) {
      out += "ADDR";
      i = j;
    } else {
      out.append(text, i, j - i + (j < text.size() ? 1 : 0));
      i = j + 1;
    }
  }
  return out;
}

TEST_F(MemTest, TraceWritesEveryOperation) {
  ScratchDir scratch;
  MemSetTrace(true);
  MemInitialize(32768);
  MemAllocTemp(10, 8);
  MemPushTemp();
  MemAllocTemp(4, 4);
  MemAllocTemp(20000, 1);
  MemPopTemp();
  void* p = MemAllocPerm(2, 8);
  MemLockPerm(p);
  MemFreePerm(p);
  MemAllocSub(3, 4);
  MemFreePermAll();
  MemFreeTemp();
  MemSetTrace(false);
  MemAllocTemp(1, 1);  // not logged
  MemCloseTrace();
  const std::string expected =
      "MemInitialize(32768)\n"
      "GetPage(32748)= ADDR\n"
      "MemAllocTemp(10,8)\nMemAllocTemp(10,8)\n"
#ifdef MOLV_POOL_MALLOC_EACH
      "GetPage(80)= ADDR\n"
#endif
      "MemAllocTemp=ADDR\n"
      "MemPushTemp 0\n"
      "MemAllocTemp(4,4)\nMemAllocTemp(4,4)\n"
#ifdef MOLV_POOL_MALLOC_EACH
      "GetPage(16)= ADDR\n"
#else
      "GetPage(32748)= ADDR\n"
#endif
      "MemAllocTemp=ADDR\n"
      "MemAllocTemp(20000,1)\nMemAllocTemp(20000,1)\n"
      "GetPage(20000)= ADDR\n"
      "MemAllocTemp=ADDR\n"
      "MemPopTemp 1\n"
#ifndef MOLV_POOL_MALLOC_EACH
      "MemFreeTemp(ADDR)\n"
#endif
      "MemAllocPerm(2,8) ADDR\nMemAllocPerm = ADDR\n"
      "MemLockPerm(ADDR)\n"
      "MemFreePerm(ADDR)\n"
      "MemAllocSub(3, 4)\n"
#ifdef MOLV_POOL_MALLOC_EACH
      "MemAllocPerm(3,4) ADDR\nMemAllocPerm = ADDR\n"
#else
      "MemAllocPerm(1,32748) ADDR\nMemAllocPerm = ADDR\n"
#endif
      "MemAllocSub = ADDR\n"
      "MemFreePermAll\n"
      "MemFreeTemp Begin\nMemFreeTemp\n";
  EXPECT_EQ(ReadMasked("molvmem.deb"), expected);
}

}  // namespace

// A resized block keeps its content, its lock and its place in the pool: the
// pool can still free it and every block around it.
TEST_F(MemTest, ReallocKeepsContentLockAndLinks) {
  const int64_t empty = MemGetUsed();
  void* older = MemAllocPerm(1, 16);
  auto* words = static_cast<int64_t*>(MemAllocByPool(4, sizeof(int64_t), kPoolLocked));
  void* newer = MemAllocPerm(1, 16);
  for (int k = 0; k < 4; ++k) words[k] = 100 + k;
  words = static_cast<int64_t*>(MemReallocPerm(words, 50000, sizeof(int64_t)));
  for (int k = 0; k < 4; ++k) EXPECT_EQ(words[k], 100 + k);
  words[49999] = 7;
  words = static_cast<int64_t*>(MemReallocPerm(words, 2, sizeof(int64_t)));
  EXPECT_EQ(words[1], 101);
  MemFreePerm(older);
  MemFreePerm(newer);
  MemFreePermAll();  // the locked block stays
  EXPECT_EQ(words[0], 100);
  MemFreePermAll(true);
  EXPECT_EQ(MemGetUsed(), empty);
  EXPECT_EQ(MemReallocPerm(nullptr, 1, 8) != nullptr, true);
}

// Large blocks through installed operations: a block made large grows by
// remapping (no new block), a block that outgrows the limit moves there once,
// and freeing gives each block back through what made it.
struct FakeLargeBlocks {
  static inline int maps = 0, remaps = 0, unmaps = 0;
  static void* Map(size_t bytes) {
    ++maps;
    return std::malloc(bytes);
  }
  static void* Remap(void* block, size_t, size_t bytes) {
    ++remaps;
    return std::realloc(block, bytes);
  }
  static void Unmap(void* block, size_t) {
    ++unmaps;
    std::free(block);
  }
};

TEST_F(MemTest, LargeBlocksComeFromTheInstalledOperations) {
  static const LargeBlockOps ops = {FakeLargeBlocks::Map, FakeLargeBlocks::Remap, FakeLargeBlocks::Unmap};
  FakeLargeBlocks::maps = FakeLargeBlocks::remaps = FakeLargeBlocks::unmaps = 0;
  SetLargeBlockOps(&ops);
  const int64_t empty = MemGetUsed();
  auto* small = static_cast<char*>(MemAllocPerm(1, 1000));
  EXPECT_EQ(FakeLargeBlocks::maps, 0);
  std::strcpy(small, "moves");
  small = static_cast<char*>(MemReallocPerm(small, 2, kLargeBlockBytes));
  EXPECT_EQ(FakeLargeBlocks::maps, 1);
  EXPECT_STREQ(small, "moves");
  small = static_cast<char*>(MemReallocPerm(small, 3, kLargeBlockBytes));
  EXPECT_EQ(FakeLargeBlocks::remaps, 1);
  EXPECT_EQ(FakeLargeBlocks::maps, 1);
  EXPECT_STREQ(small, "moves");
  void* big = MemAllocPerm(1, kLargeBlockBytes);
  EXPECT_EQ(FakeLargeBlocks::maps, 2);
  MemFreePerm(big);
  EXPECT_EQ(FakeLargeBlocks::unmaps, 1);
  // A detached block leaves the pool's count and outlives a full release.
  void* kept = MemAllocPerm(1, kLargeBlockBytes);
  MemDetachPerm(kept);
  MemFreePermAll(true);
  EXPECT_EQ(FakeLargeBlocks::unmaps, 2);
  EXPECT_EQ(MemGetUsed(), empty);
  MemFreeDetached(kept);
  EXPECT_EQ(FakeLargeBlocks::unmaps, 3);
  SetLargeBlockOps(nullptr);
}

// The cap counts what a resize adds.
TEST_F(MemTest, ReallocOverCapIsOutOfMemoryAndKeepsTheBlock) {
  static char* block;
  block = static_cast<char*>(MemAllocPerm(1, 64));
  std::strcpy(block, "safe");
  MemSetLimit(MemGetUsed() + 1000);
  EXPECT_EQ(CodeOf([] { block = static_cast<char*>(MemReallocPerm(block, 1, 4096)); }), 1504);
  EXPECT_STREQ(block, "safe");
}
