// Memory pools: a permanent pool of individually freed (and lockable) blocks,
// and a temporary pool organised as a stack of levels that are released whole.
//
// Sizes are a count and an element size, multiplied in 64 bits with an
// overflow check. Every piece is aligned to 16 bytes. A request the system
// refuses, that overflows, or that would pass the configured cap raises
// error 1504 (out of memory) with the byte count.
//
// With the compile definition MOLV_POOL_MALLOC_EACH every temporary piece and
// every sub-allocation gets its own malloc, so AddressSanitizer sees each one.
#pragma once
#include <cstddef>
#include <cstdint>

// Names the pool of an allocation: bit 7 set is the permanent pool, 0xFE the
// permanent pool with the block locked, 0xFF (for variable storage) the
// sub-allocator; a value without bit 7 is the temporary level of that number.
using PoolCode = uint8_t;
inline constexpr PoolCode kPoolPermanent = 0x80;
inline constexpr PoolCode kPoolLocked = 0xFE;
inline constexpr PoolCode kPoolSub = 0xFF;
inline bool PoolIsPermanent(PoolCode code) { return (code & 0x80) != 0; }

// Called once at start with 32768. Resets every counter and flag; the page
// size becomes total - 20. False when the system refuses the initial page.
// Any pool operation before it initialises with 32768.
bool MemInitialize(int64_t total_size);
void MemTerminate();

void* MemAllocPerm(int64_t count, int64_t size);
void* MemDupPerm(const void* source, int64_t count, int64_t size);
// Resizes a permanent block to count x size bytes, keeping its content (up to
// the smaller size) and its lock; the block may move. A large block grows in
// place where the system can map more pages behind it. Null allocates.
void* MemReallocPerm(void* data, int64_t count, int64_t size);
void MemFreePerm(void* data);
// Takes a permanent block out of the pool: no pool operation frees it any
// more (MemFreePermAll, MemTerminate) and it no longer counts as in use. Its
// new owner gives it back with MemFreeDetached, at any time.
void MemDetachPerm(void* data);
void MemFreeDetached(void* data);
void MemLockPerm(void* data);
// Frees every unlocked block (every block with all set) and drops the
// sub-allocation block.
void MemFreePermAll(bool all = false);
// Frees each entry of a null-terminated list, setting it to null; returns the
// position of the terminating null.
int64_t MemFreePermList(void** list);
// A piece of a shared permanent block; never freed on its own.
void* MemAllocSub(int64_t count, int64_t size);

void* MemAllocTemp(int64_t count, int64_t size);
void* MemAllocTempAt(int64_t count, int64_t size, int level);
void* MemAllocByPool(int64_t count, int64_t size, PoolCode pool);

// Opens a new empty level; returns the previous level number.
int MemPushTemp();
// Releases the current level; returns the new level number. At level 0 this
// is an internal failure.
int MemPopTemp();
// Releases the levels above n and level n itself; the current level becomes n.
void MemPopTempTo(int level);
// Releases every level down to 0; the initial page is reused from its start.
void MemFreeTemp();
int MemCurrentLevel();

namespace mem_detail {
extern uint64_t g_temp_serial;
extern uint64_t g_clean_serial;
}  // namespace mem_detail
// Changes whenever a temporary piece is handed out or a level is opened or
// released: a value seen again means the temporary levels are as they were.
inline uint64_t MemTempSerial() { return mem_detail::g_temp_serial; }
// True when the current level was opened or released by MemPushTemp or
// MemPopTempTo and nothing was taken or changed since (false may be wrong,
// true never is).
inline bool MemTempLevelClean() { return mem_detail::g_temp_serial == mem_detail::g_clean_serial; }

int64_t MemGetUsed();
// The cap in bytes, 0 for none.
int64_t MemGetLimit();
// Sets the cap on bytes in use (0: none); a request that would pass it is
// error 1504. The cap is how the out-of-memory path is tested.
void MemSetLimit(int64_t bytes);
// Sees the byte count of every request for system memory (a block as it
// will be after a resize) before the cap is applied; null for none. The fuzz
// harness fails an input that asks for far more than its size could need.
using MemRequestWatch = void (*)(int64_t bytes);
void MemSetRequestWatch(MemRequestWatch watch);
// Fault injection: counting from now, the k-th request for system memory (a
// permanent block, a temporary page or piece) is refused with error 1504, as
// if the cap were reached there; 0 refuses none. MemRequestCount gives the
// requests counted since, so a test can fail each one in turn.
void MemFailRequestAt(int64_t k);
int64_t MemRequestCount();
int64_t MemGetSystemUse();
int64_t MemPageSize();

// Trace mode: writes every pool operation to "molvmem.deb" in the current
// directory and guards permanent blocks with 16 check bytes. The file is
// created on the first switch-on and then kept until MemCloseTrace.
void MemSetTrace(bool on);
bool MemTraceOn();
void MemCloseTrace();

// Large permanent blocks and temporary pages of big requests
// (kLargeBlockBytes and more, outside trace mode) come from these operations
// when they are installed: the program maps pages for them (aligned for huge
// pages, grown by remapping without a copy). Without them, or when they
// refuse, malloc serves. map and remap answer null when
// they refuse; a refused remap leaves the old block as it was.
struct LargeBlockOps {
  void* (*map)(size_t bytes);
  void* (*remap)(void* block, size_t old_bytes, size_t new_bytes);
  void (*unmap)(void* block, size_t bytes);
};
inline constexpr int64_t kLargeBlockBytes = int64_t{1} << 20;
// Installs the operations (null: malloc only); blocks already mapped keep
// the operations they were made with until they are freed.
void SetLargeBlockOps(const LargeBlockOps* ops);

// Running out of memory outside the pools. While the interpreter runs, a
// reserve of address space is held back; every request the system refuses
// (a pool's, or operator new's) gives it back before the refusal goes on, so
// that the out-of-memory error's message, location lines and reset find the
// memory they need. The top-level loop holds the reserve again once the
// error has been reported. A refused operator new throws std::bad_alloc as
// usual (code that falls back on it still can); the interpreter's trap
// owners turn one that reaches them into error 1504.
// Takes the reserve when it is not held; false when the system refuses it.
bool MemHoldReserve();
bool MemReserveHeld();
// Gives the reserve back, from any thread; false when it was not held.
bool MemReleaseReserve();
// The byte count of the last request the system refused, from any thread
// (0 before the first).
int64_t MemLastRefusedRequest();
// Remembers a refused request of the system's and gives the reserve back.
void MemNoteRefused(int64_t bytes);

// The temporary-used flag: set by every temporary allocation.
namespace mem_detail {
extern bool g_temp_used;
}
// Inline: the expression machine clears it before every evaluation.
inline void ClearTempUsed() { mem_detail::g_temp_used = false; }
inline bool TempWasUsed() { return mem_detail::g_temp_used; }
