// The data an empty run touches sits packed at the start of .data and .bss
// (app/startup.order puts it between these markers). Before the constructors
// run, its pages are populated in one call for each section: a page then
// costs about half of a page fault. Linked into the ordered static program only.
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

extern "C" {
[[gnu::used]] char molv_startup_data_begin = 1;
[[gnu::used]] char molv_startup_data_end = 1;
[[gnu::used]] char molv_startup_bss_begin;
[[gnu::used]] char molv_startup_bss_end;
// The C library's pointers it frees at exit (printf's and the time zone's
// tables), set at start, in a section of their own after .bss; weak, so that
// another C library leaves them null.
[[gnu::weak]] extern char __start___libc_freeres_ptrs[];
[[gnu::weak]] extern char __stop___libc_freeres_ptrs[];
}

namespace {
// A stale order can leave the markers anywhere: a range that is backwards or
// longer than a start touches is left alone.
constexpr uintptr_t kMostBytes = uintptr_t{256} << 10;

void Populate(const char* begin, const char* end) {
  const uintptr_t page = 4096;
  const uintptr_t from = reinterpret_cast<uintptr_t>(begin) & ~(page - 1);
  const uintptr_t to = (reinterpret_cast<uintptr_t>(end) + page - 1) & ~(page - 1);
  if (to <= from || to - from > kMostBytes) return;
  // A kernel without MADV_POPULATE_WRITE refuses it (EINVAL): the pages then
  // fault in one by one as before.
  madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
}

void PopulateStartupData(int, char**, char**) {
  Populate(&molv_startup_data_begin, &molv_startup_data_end);
  Populate(&molv_startup_bss_begin, &molv_startup_bss_end);
  if (__start___libc_freeres_ptrs && __stop___libc_freeres_ptrs)
    Populate(__start___libc_freeres_ptrs, __stop___libc_freeres_ptrs);
}

[[gnu::used, gnu::section(".preinit_array")]] void (*const populate_startup_data)(int, char**, char**) =
    PopulateStartupData;
}  // namespace
