// Large permanent blocks (series storage, big code arrays) from mapped pages:
// blocks of a few MB and more start on a 2 MB boundary and are offered to the
// kernel for huge pages, so that first touch of a long series takes a fault
// per 2 MB rather than per 4 KB; a block grows by remapping its pages, without
// copying them.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "app/session.h"
#include "core/base/mem.h"

namespace {
constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kHugeAdviceFrom = size_t{4} << 20;

size_t PageRound(size_t n) {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return (n + page - 1) & ~(page - 1);
}

void* MapPages(size_t bytes) {
  const size_t length = PageRound(bytes);
  const bool huge = length >= kHugeAdviceFrom;
  // A huge-page block is mapped 2 MB too long and trimmed to a 2 MB boundary.
  const size_t span = huge ? length + kHugePage : length;
  void* raw = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  if (!huge) return raw;
  const auto at = reinterpret_cast<uintptr_t>(raw);
  const uintptr_t start = (at + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  const size_t head = start - at;
  if (head > 0) munmap(raw, head);
  if (kHugePage - head > 0) munmap(reinterpret_cast<void*>(start + length), kHugePage - head);
  madvise(reinterpret_cast<void*>(start), length, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(start);
}

void* RemapPages(void* block, size_t old_bytes, size_t new_bytes) {
  const size_t length = PageRound(new_bytes);
  void* moved = mremap(block, PageRound(old_bytes), length, MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) return nullptr;
  if (length >= kHugeAdviceFrom) madvise(moved, length, MADV_HUGEPAGE);
  return moved;
}

void UnmapPages(void* block, size_t bytes) { munmap(block, PageRound(bytes)); }

const LargeBlockOps kMappedPages = {MapPages, RemapPages, UnmapPages};
}  // namespace

void InstallLargeBlocks() { SetLargeBlockOps(&kMappedPages); }
