#include "core/base/mem.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "core/base/errors.h"

static_assert(alignof(std::max_align_t) >= 16, "malloc must align to 16 bytes");

namespace mem_detail {
uint64_t g_temp_serial = 0;
uint64_t g_clean_serial = UINT64_MAX;
bool g_temp_used = false;
}

namespace {

constexpr int64_t kAlign = 16;
constexpr int64_t kGuardBytes = 16;
// The page header of the original layout (five 32-bit words): page size =
// total - 20, and the trace shows capacities on that basis.
constexpr int64_t kNominalPageHeader = 20;
constexpr const char* kModule = "Zevuvodi";

struct alignas(16) PermBlock {
  void* base;
  PermBlock* next;  // older
  PermBlock* prev;  // newer
  int64_t total;    // whole allocation: header, data and guard
  uint8_t locked;
  uint8_t guarded;
  const LargeBlockOps* large;  // the operations that mapped the block, or null (malloc)
};

struct alignas(16) TempPage {
  TempPage* base;
  TempPage* next;  // older page of the same level
  int64_t capacity;
  int64_t free;
  int32_t level;
  const LargeBlockOps* large;  // the operations that mapped the page, or null (malloc)
};

struct TempLevel {
  TempPage* first = nullptr;
  TempPage* current = nullptr;
  TempPage* big = nullptr;
  bool untouched = true;  // nothing handed out since the level was made or released
  // The serials before MemPushTemp opened the level and right after: a level
  // popped with nothing changed since leaves the pool as it found it, and
  // gives the serials back, so that watchers see no change.
  uint64_t serial_before = 0;
  uint64_t clean_before = 0;
  uint64_t serial_opened = 0;
};

struct PoolState {
  bool initialized = false;
  int64_t page_size = 0;
  int64_t used = 0;
  int64_t limit = 0;
  int level = 0;
  PermBlock* head = nullptr;
  char* sub_cursor = nullptr;
  int64_t sub_left = 0;
  TempPage* initial = nullptr;
  std::vector<TempLevel> levels;
  bool trace = false;
  std::FILE* trace_file = nullptr;
};

PoolState g;
using mem_detail::g_clean_serial;
using mem_detail::g_temp_serial;
// Outside PoolState: the program installs them once, and a re-initialisation
// of the pools keeps them.
const LargeBlockOps* g_large_ops = nullptr;
// Fault injection; kept apart from the pool state, so a re-initialisation
// does not clear it.
int64_t g_requests = 0;
int64_t g_fail_at = 0;

// The out-of-memory reserve and the last refused request: read and given
// back from any thread (a worker's operator new may be refused).
constexpr size_t kReserveBytes = size_t{4} << 20;
std::atomic<void*> g_reserve{nullptr};
std::atomic<int64_t> g_last_refused{0};

}  // namespace

// The system refused bytes: the reserve goes back, so that the refusal can be
// reported.
void MemNoteRefused(int64_t bytes) {
  g_last_refused.store(bytes, std::memory_order_relaxed);
  MemReleaseReserve();
}

namespace {

unsigned long long Addr(const void* p) { return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)); }

template <class... A>
void Trace(const char* format, A... args) {
  if (!g.trace || !g.trace_file) return;
  // A line without arguments is written as it is (no format to read).
  if constexpr (sizeof...(A) == 0) {
    std::fputs(format, g.trace_file);
  } else {
    std::fprintf(g.trace_file, format, args...);
  }
}

void FillGuard(void* p, int64_t n) {
  auto* b = static_cast<unsigned char*>(p);
  for (int64_t i = 0; i < n; ++i) b[i] = (i & 1) ? 0xF0 : 0x0F;
}
bool GuardIntact(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (int64_t i = 0; i < kGuardBytes; ++i)
    if (b[i] != ((i & 1) ? 0xF0 : 0x0F)) return false;
  return true;
}

// count × size in 64 bits; a negative or overflowing product is refused as
// out of memory rather than wrapping into a small allocation.
int64_t RequestBytes(int64_t count, int64_t size) {
  int64_t n;
  if (count < 0 || size < 0 || __builtin_mul_overflow(count, size, &n)) RaiseOutOfMemory(INT64_MAX);
  return n;
}
int64_t AddBytes(int64_t a, int64_t b) {
  int64_t n;
  if (__builtin_add_overflow(a, b, &n)) RaiseOutOfMemory(INT64_MAX);
  return n;
}
int64_t RoundUp(int64_t n) { return AddBytes(n, kAlign - 1) & ~(kAlign - 1); }

// Error 1504 unless bytes more fit under the cap and the address space, or
// when this is the request chosen to fail.
MemRequestWatch g_watch = nullptr;

void CheckLimit(int64_t bytes) {
  if (g_watch) g_watch(bytes);
  if (++g_requests == g_fail_at) RaiseOutOfMemory(bytes);
  if (g.limit > 0 && (bytes > g.limit || g.used > g.limit - bytes)) RaiseOutOfMemory(bytes);
  if (static_cast<uint64_t>(bytes) > SIZE_MAX / 2) RaiseOutOfMemory(bytes);
}

void* RawAlloc(int64_t bytes) {
  CheckLimit(bytes);
  void* p = std::malloc(static_cast<size_t>(bytes > 0 ? bytes : 1));
  if (!p) {
    MemNoteRefused(bytes);
    RaiseOutOfMemory(bytes);
  }
  g.used += bytes;
  if (g.trace && g.trace_file) {
    Trace(" %08llx\n", Addr(p));
    FillGuard(p, bytes);
  }
  return p;
}

void RawFree(void* p, int64_t bytes) {
  if (g.trace && g.trace_file) FillGuard(p, bytes);
  g.used -= bytes;
  std::free(p);
}

// A permanent block or temporary page of total bytes from the large-block
// operations, or null when there are none for it (small, traced) or they refuse.
void* LargeAlloc(int64_t total) {
  if (!g_large_ops || total < kLargeBlockBytes || g.trace) return nullptr;
  CheckLimit(total);
  void* p = g_large_ops->map(static_cast<size_t>(total));
  if (p) g.used += total;
  return p;
}

void EnsureInitialized() {
  if (!g.initialized) MemInitialize(32768);
}

char* PageData(TempPage* page) { return reinterpret_cast<char*>(page) + sizeof(TempPage); }

// A page of a big request is mapped like a large permanent block: a
// transform's work arrays of many MB then take one fault per huge page.
TempPage* GetPage(int64_t capacity) {
  Trace("GetPage(%lld)=", static_cast<long long>(capacity));
  const int64_t total = AddBytes(capacity, sizeof(TempPage));
#ifdef MOLV_POOL_MALLOC_EACH
  void* mapped = nullptr;  // every piece from malloc, where the sanitizer sees it
#else
  void* mapped = LargeAlloc(total);
#endif
  auto* page = static_cast<TempPage*>(mapped ? mapped : RawAlloc(total));
  page->large = mapped ? g_large_ops : nullptr;
  page->base = page;
  page->next = nullptr;
  page->capacity = capacity;
  page->free = capacity;
  page->level = g.level;
  return page;
}

void FreePage(TempPage* page) {
  const int64_t total = page->capacity + static_cast<int64_t>(sizeof(TempPage));
  if (page->large) {
    g.used -= total;
    page->large->unmap(page, static_cast<size_t>(total));
    return;
  }
  RawFree(page, total);
}

PermBlock* BlockOf(void* data) {
  return reinterpret_cast<PermBlock*>(static_cast<char*>(data) - sizeof(PermBlock));
}

void UnlinkAndFree(PermBlock* b, int line) {
  if (b->guarded && !GuardIntact(reinterpret_cast<char*>(b) + b->total - kGuardBytes)) ProgramBug(kModule, line);
  if (b->next) b->next->prev = b->prev;
  if (b->prev)
    b->prev->next = b->next;
  else
    g.head = b->next;
  if (b->large) {
    g.used -= b->total;
    b->large->unmap(b, static_cast<size_t>(b->total));
    return;
  }
  RawFree(b, b->total);
}

void ReleaseLevel(int level) {
  ++g_temp_serial;
  TempLevel& row = g.levels[level];
  for (TempPage* p = row.big; p;) {
    TempPage* next = p->next;
    FreePage(p);
    p = next;
  }
  row.big = nullptr;
  for (TempPage* p = row.current; p && p != g.initial;) {
    TempPage* next = p->next;
    Trace("MemFreeTemp(%08llx)\n", Addr(p));
    FreePage(p);
    p = next;
  }
  if (level == 0) {
    g.level = 0;
    g.initial->free = g.initial->capacity;
    row.first = row.current = g.initial;
    row.untouched = true;
  } else {
    row = TempLevel{};
  }
}

}  // namespace

bool MemInitialize(int64_t total_size) {
  const bool trace = g.trace;
  if (g.initialized) {
    g.trace = false;  // a re-initialisation logs only its own line
    MemTerminate();
  }
  std::FILE* trace_file = g.trace_file;
  const int64_t limit = g.limit;
  g = PoolState{};
  mem_detail::g_temp_used = false;
  ++g_temp_serial;
  g.trace = trace;
  g.trace_file = trace_file;
  g.limit = limit;
  Trace("MemInitialize(%lld)\n", static_cast<long long>(total_size));
  g.page_size = total_size - kNominalPageHeader;
  if (g.page_size < 2 * kAlign) g.page_size = 2 * kAlign;
  g.levels.assign(1, TempLevel{});
  g.levels.reserve(64);
  g.initialized = true;  // before GetPage, so a refusal does not recurse
  TempPage* page = static_cast<TempPage*>(std::malloc(sizeof(TempPage) + static_cast<size_t>(g.page_size)));
  if (!page) {
    g.initialized = false;
    return false;
  }
  g.used += static_cast<int64_t>(sizeof(TempPage)) + g.page_size;
  Trace("GetPage(%lld)= %08llx\n", static_cast<long long>(g.page_size), Addr(page));
  page->base = page;
  page->large = nullptr;
  page->next = nullptr;
  page->capacity = g.page_size;
  page->free = g.page_size;
  page->level = 0;
  g.initial = page;
  g.levels[0].first = g.levels[0].current = page;
  return true;
}

void MemTerminate() {
  if (!g.initialized) return;
  MemFreePermAll(true);
  MemFreeTemp();
  FreePage(g.initial);
  g.initial = nullptr;
  g.levels.clear();
  ++g_temp_serial;
  g.initialized = false;
}

void* MemAllocPerm(int64_t count, int64_t size) {
  EnsureInitialized();
  int64_t n = RequestBytes(count, size);
  Trace("MemAllocPerm(%lld,%lld)", static_cast<long long>(count), static_cast<long long>(size));
  const bool guarded = g.trace && g.trace_file;
  if (guarded) n = AddBytes(n, kGuardBytes);
  const int64_t total = AddBytes(n, sizeof(PermBlock));
  auto* b = static_cast<PermBlock*>(guarded ? nullptr : LargeAlloc(total));
  const LargeBlockOps* large = b ? g_large_ops : nullptr;
  if (!b) b = static_cast<PermBlock*>(RawAlloc(total));
  b->large = large;
  b->base = b;
  b->next = g.head;
  b->prev = nullptr;
  b->total = total;
  b->locked = 0;
  b->guarded = guarded ? 1 : 0;
  if (g.head) g.head->prev = b;
  g.head = b;
  if (guarded) FillGuard(reinterpret_cast<char*>(b) + total - kGuardBytes, kGuardBytes);
  void* data = reinterpret_cast<char*>(b) + sizeof(PermBlock);
  Trace("MemAllocPerm = %08llx\n", Addr(data));
  return data;
}

void* MemDupPerm(const void* source, int64_t count, int64_t size) {
  void* p = MemAllocPerm(count, size);
  if (source && count > 0 && size > 0) std::memcpy(p, source, static_cast<size_t>(count * size));
  return p;
}

void* MemReallocPerm(void* data, int64_t count, int64_t size) {
  if (!data) return MemAllocPerm(count, size);
  PermBlock* b = BlockOf(data);
  const int64_t n = RequestBytes(count, size);
  const int64_t total = AddBytes(n, sizeof(PermBlock));
  const int64_t old_data = b->total - static_cast<int64_t>(sizeof(PermBlock)) - (b->guarded ? kGuardBytes : 0);
  const bool to_large = !b->large && g_large_ops && total >= kLargeBlockBytes;
  if (b->guarded || g.trace || to_large) {
    // Traced blocks keep their guard and their log lines, and a block that
    // becomes large moves to mapped pages: a new block and a copy.
    const uint8_t locked = b->locked;
    void* fresh = MemAllocPerm(count, size);
    std::memcpy(fresh, data, static_cast<size_t>(old_data < n ? old_data : n));
    MemFreePerm(data);
    if (locked) MemLockPerm(fresh);
    return fresh;
  }
  const int64_t grow = total - b->total;
  if (grow > 0 && g_watch) g_watch(total);  // the block as it will be
  if (grow > 0) CheckLimit(grow);
  if (static_cast<uint64_t>(total) > SIZE_MAX / 2) RaiseOutOfMemory(total);
  PermBlock* moved;
  if (b->large) {
    moved = static_cast<PermBlock*>(b->large->remap(b, static_cast<size_t>(b->total), static_cast<size_t>(total)));
  } else {
    moved = static_cast<PermBlock*>(std::realloc(b, static_cast<size_t>(total)));
  }
  if (!moved) {
    MemNoteRefused(total);
    RaiseOutOfMemory(total);
  }
  g.used += grow;
  moved->base = moved;
  moved->total = total;
  if (moved->next) moved->next->prev = moved;
  if (moved->prev)
    moved->prev->next = moved;
  else
    g.head = moved;
  return reinterpret_cast<char*>(moved) + sizeof(PermBlock);
}

void MemFreePerm(void* data) {
  if (!data) return;
  PermBlock* b = BlockOf(data);
  Trace("MemFreePerm(%08llx)\n", Addr(b));
  UnlinkAndFree(b, 620);
}

void MemDetachPerm(void* data) {
  if (!data) return;
  PermBlock* b = BlockOf(data);
  if (b->next) b->next->prev = b->prev;
  if (b->prev)
    b->prev->next = b->next;
  else
    g.head = b->next;
  b->next = b->prev = nullptr;
  g.used -= b->total;
}

void MemFreeDetached(void* data) {
  if (!data) return;
  PermBlock* b = BlockOf(data);
  if (b->large)
    b->large->unmap(b, static_cast<size_t>(b->total));
  else
    std::free(b);
}

void MemLockPerm(void* data) {
  if (!data) return;
  PermBlock* b = BlockOf(data);
  Trace("MemLockPerm(%08llx)\n", Addr(b));
  b->locked = 1;
}

void MemFreePermAll(bool all) {
  if (!g.initialized) return;
  Trace("MemFreePermAll\n");
  for (PermBlock* b = g.head; b;) {
    PermBlock* next = b->next;
    if (all || !b->locked) UnlinkAndFree(b, 620);
    b = next;
  }
  g.sub_cursor = nullptr;
  g.sub_left = 0;
}

int64_t MemFreePermList(void** list) {
  int64_t i = 0;
  for (; list[i]; ++i) {
    MemFreePerm(list[i]);
    list[i] = nullptr;
  }
  return i;
}

void* MemAllocSub(int64_t count, int64_t size) {
  EnsureInitialized();
  [[maybe_unused]] const int64_t n = RequestBytes(count, size);
  Trace("MemAllocSub(%lld, %lld)\n", static_cast<long long>(count), static_cast<long long>(size));
  void* piece;
#ifdef MOLV_POOL_MALLOC_EACH
  piece = MemAllocPerm(count, size);
#else
  if (n > g.page_size / 2) {
    piece = MemAllocPerm(count, size);
  } else {
    const int64_t rn = RoundUp(n);
    if (g.sub_left < rn) {
      g.sub_cursor = static_cast<char*>(MemAllocPerm(1, g.page_size));
      g.sub_left = g.page_size;
    }
    piece = g.sub_cursor;
    g.sub_cursor += rn;
    g.sub_left -= rn;
  }
#endif
  Trace("MemAllocSub = %08llx\n", Addr(piece));
  return piece;
}

void* MemAllocTemp(int64_t count, int64_t size) {
  EnsureInitialized();
  Trace("MemAllocTemp(%lld,%lld)\n", static_cast<long long>(count), static_cast<long long>(size));
  return MemAllocTempAt(count, size, g.level);
}

void* MemAllocTempAt(int64_t count, int64_t size, int level) {
  EnsureInitialized();
  Trace("MemAllocTemp(%lld,%lld)\n", static_cast<long long>(count), static_cast<long long>(size));
  if (level < 0 || level > g.level) ProgramBug(kModule, 780);
  const int64_t n = RequestBytes(count, size);
  ++g_temp_serial;
  mem_detail::g_temp_used = true;
  TempLevel& row = g.levels[level];
  row.untouched = false;
  char* piece;
#ifdef MOLV_POOL_MALLOC_EACH
  constexpr bool kOwnPage = true;
#else
  const bool kOwnPage = n > g.page_size / 2;
#endif
  if (kOwnPage) {
    TempPage* page = GetPage(n);
    page->free = 0;
    page->next = row.big;
    row.big = page;
    piece = PageData(page);
  } else {
    const int64_t rn = RoundUp(n);
    TempPage* p = row.current;
    if (p && p->free >= rn) {
      piece = PageData(p) + (p->capacity - p->free);
      p->free -= rn;
    } else {
      TempPage* page = GetPage(g.page_size);
      page->level = level;
      if (!p) {
        row.first = page;
        page->next = nullptr;
      } else {
        page->next = p;
      }
      row.current = page;
      page->free = g.page_size - rn;
      piece = PageData(page);
    }
  }
  Trace("MemAllocTemp=%08llx\n", Addr(piece));
  return piece;
}

void* MemAllocByPool(int64_t count, int64_t size, PoolCode pool) {
  if (PoolIsPermanent(pool)) {
    void* p = MemAllocPerm(count, size);
    if (pool == kPoolLocked) MemLockPerm(p);
    return p;
  }
  return MemAllocTempAt(count, size, pool);
}

// Push and pop run around every user FUNCTION call: the rare work (first
// use, tracing, growing the table, releasing pieces) stays out of line.
[[gnu::noinline]] void TracePush() { Trace("MemPushTemp %d\n", g.level); }
[[gnu::noinline]] void TracePop() { Trace("MemPopTemp %d\n", g.level); }
[[gnu::noinline]] void GrowLevels() { g.levels.resize(static_cast<size_t>(g.level) + 1); }

int MemPushTemp() {
  if (!g.initialized) [[unlikely]]
    EnsureInitialized();
  if (g.trace) [[unlikely]]
    TracePush();
  const int old = g.level;
  ++g.level;
  if (static_cast<size_t>(g.level) >= g.levels.size()) [[unlikely]]
    GrowLevels();
  TempLevel& row = g.levels[static_cast<size_t>(g.level)];
  row.first = row.current = row.big = nullptr;
  row.untouched = true;
  row.serial_before = g_temp_serial;
  row.clean_before = g_clean_serial;
  row.serial_opened = ++g_temp_serial;
  g_clean_serial = g_temp_serial;
  return old;
}

int MemPopTemp() {
  if (!g.initialized) [[unlikely]]
    EnsureInitialized();
  if (g.trace) [[unlikely]]
    TracePop();
  if (g.level == 0) [[unlikely]]
    ProgramBug(kModule, 870);
  const TempLevel& row = g.levels[static_cast<size_t>(g.level)];
  if (row.untouched && !row.first && !row.current && !row.big) [[likely]] {
    // Nothing to release: what ReleaseLevel would do to the empty level.
    if (g_temp_serial == row.serial_opened) {
      g_temp_serial = row.serial_before;
      g_clean_serial = row.clean_before;
    } else {
      ++g_temp_serial;
    }
  } else {
    ReleaseLevel(g.level);
  }
  --g.level;
  return g.level;
}

void MemPopTempTo(int level) {
  EnsureInitialized();
  if (level < 0) level = 0;
  if (level > g.level) return;
  // The run loop releases after every statement; most statements take nothing.
  if (level == g.level && g.levels[level].untouched) {
    // Nothing was taken since the level was made or released: it is clean.
    g_clean_serial = g_temp_serial;
    return;
  }
  while (g.level > level) {
    ReleaseLevel(g.level);
    --g.level;
  }
  ReleaseLevel(level);
  g_clean_serial = g_temp_serial;
}

void MemFreeTemp() {
  EnsureInitialized();
  Trace("MemFreeTemp Begin\n");
  while (g.level > 0) {
    ReleaseLevel(g.level);
    --g.level;
  }
  ReleaseLevel(0);
  if (g.trace && g.trace_file) {
    for (PermBlock* b = g.head; b; b = b->next)
      if (b->guarded && !GuardIntact(reinterpret_cast<char*>(b) + b->total - kGuardBytes)) ProgramBug(kModule, 705);
  }
  Trace("MemFreeTemp\n");
}

int MemCurrentLevel() { return g.level; }
int64_t MemGetUsed() { return g.used; }
int64_t MemGetLimit() { return g.limit; }
void MemSetLimit(int64_t bytes) { g.limit = bytes > 0 ? bytes : 0; }
void MemSetRequestWatch(MemRequestWatch watch) { g_watch = watch; }
void MemFailRequestAt(int64_t k) {
  g_fail_at = k > 0 ? k : 0;
  g_requests = 0;
}
int64_t MemRequestCount() { return g_requests; }
int64_t MemGetSystemUse() { return 0; }
int64_t MemPageSize() {
  EnsureInitialized();
  return g.page_size;
}

void MemSetTrace(bool on) {
  if (on && !g.trace_file) g.trace_file = std::fopen("molvmem.deb", "w");
  g.trace = on && g.trace_file;
  if (!g.trace && g.trace_file) std::fflush(g.trace_file);
}
bool MemTraceOn() { return g.trace; }
void MemCloseTrace() {
  if (g.trace_file) std::fclose(g.trace_file);
  g.trace_file = nullptr;
  g.trace = false;
}

void SetLargeBlockOps(const LargeBlockOps* ops) { g_large_ops = ops; }

bool MemHoldReserve() {
  if (g_reserve.load(std::memory_order_relaxed)) return true;
  // Address space only: the pages are never touched.
  void* reserve = std::malloc(kReserveBytes);
  if (!reserve) return false;
  void* none = nullptr;
  if (!g_reserve.compare_exchange_strong(none, reserve)) std::free(reserve);
  return true;
}

bool MemReserveHeld() { return g_reserve.load(std::memory_order_relaxed) != nullptr; }

bool MemReleaseReserve() {
  void* reserve = g_reserve.exchange(nullptr);
  std::free(reserve);
  return reserve != nullptr;
}

int64_t MemLastRefusedRequest() { return g_last_refused.load(std::memory_order_relaxed); }


