// The program's operator new, in a file of its own: a program that brings
// its own (a bench counting allocations) links without this one, which the
// linker takes from the library only where nothing else defines it.
#include <cstdint>
#include <cstdlib>
#include <new>

#include "core/base/mem.h"

// operator new as the library's, but a refused request gives the reserve
// back and is remembered with its size (error 1504 names it). Not in the
// sanitizer builds, whose allocator answers operator new itself. The array,
// nothrow and sized forms of the library reach these two.
#ifndef MOLV_POOL_MALLOC_EACH
void* operator new(std::size_t bytes) {
  for (;;) {
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    MemNoteRefused(static_cast<int64_t>(bytes > INT64_MAX ? INT64_MAX : bytes));
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* operator new(std::size_t bytes, std::align_val_t alignment) {
  const size_t align = static_cast<size_t>(alignment) < sizeof(void*) ? sizeof(void*) : static_cast<size_t>(alignment);
  // aligned_alloc takes a whole number of alignments.
  if (bytes > SIZE_MAX - align) {
    MemNoteRefused(INT64_MAX);
    throw std::bad_alloc();
  }
  const size_t rounded = bytes == 0 ? align : (bytes + align - 1) / align * align;
  for (;;) {
    if (void* p = std::aligned_alloc(align, rounded)) return p;
    MemNoteRefused(static_cast<int64_t>(bytes > INT64_MAX ? INT64_MAX : bytes));
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}
#endif
