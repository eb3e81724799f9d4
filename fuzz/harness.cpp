/*
 * Gives the fuzz targets a scratch folder and a ceiling on single allocations. The folder is made
 * on first use; entering, clearing and writing all get its path from FuzzScratchFolder.
 * AllocationWatch sets one shared limit that the malloc hook and the pool watch both compare
 * against, and a request above it aborts the process.
 */
#include "fuzz/harness.h"

#include <sanitizer/allocator_interface.h>
#include <unistd.h>

#include <atomic>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/base/errors.h"
#include "core/base/mem.h"

namespace fs = std::filesystem;

namespace {
// Kept in a plain array: the exit handler that removes the folder runs after
// static strings are gone.
char g_folder[4096];
}  // namespace

const std::string& FuzzScratchFolder() {
  static const std::string folder = [] {
    const std::string pattern = (fs::temp_directory_path() / "molvfuzz.XXXXXX").string();
    if (pattern.size() >= sizeof g_folder) std::abort();
    // mkdtemp replaces the X's in place, so the array ends up holding the real folder name that
    // the exit handler needs.
    std::memcpy(g_folder, pattern.c_str(), pattern.size() + 1);
    if (!mkdtemp(g_folder)) {
      std::perror("molv fuzz: scratch folder");
      std::abort();
    }
    // The folder goes when the fuzzer ends normally.
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(g_folder, ec);
    });
    return std::string(g_folder);
  }();
  return folder;
}

namespace {
std::string g_home;
void ChangeDirectory(const std::string& dir) {
  if (chdir(dir.c_str()) != 0) {
    std::perror("molv fuzz: change directory");
    std::abort();
  }
}
}  // namespace

void EnterFuzzScratchFolder() {
  // Recorded on the first call only: entering twice without leaving would otherwise store the
  // scratch folder as home.
  if (g_home.empty()) g_home = fs::current_path().string();
  ChangeDirectory(FuzzScratchFolder());
}

void LeaveFuzzScratchFolder() {
  if (!g_home.empty()) ChangeDirectory(g_home);
}

void ClearFuzzScratchFolder() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(FuzzScratchFolder(), ec)) fs::remove_all(entry.path(), ec);
}

std::string WriteFuzzFile(const char* name, const uint8_t* data, size_t size) {
  const std::string path = FuzzScratchFolder() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  // fclose is checked too, since buffered bytes may be written only then. An empty input skips
  // fwrite and still leaves an empty file.
  if (!f || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
    std::perror("molv fuzz: scratch file");
    std::abort();
  }
  return path;
}

void StartFuzzCore() {
  FuzzScratchFolder();
  MemInitialize(32768);
  OpenMessageFile("molverrs.msg");
  SetMessageSink([](const char*) {});
}

namespace {
std::atomic<uint64_t> g_allocation_limit{0};  // 0: not watching

[[noreturn]] void AllocationTooLarge(uint64_t bytes) {
  // No stdio here: this may run inside malloc.
  char text[160];
  const int n = std::snprintf(text, sizeof text, "molv fuzz: one allocation of %llu bytes, above %llu for this input\n",
                              static_cast<unsigned long long>(bytes),
                              static_cast<unsigned long long>(g_allocation_limit.load()));
  if (n > 0) (void)!write(2, text, static_cast<size_t>(n));
  std::abort();
}

void WatchPoolRequest(int64_t bytes) {
  const uint64_t limit = g_allocation_limit.load(std::memory_order_relaxed);
  // The sign is tested before the cast, which would turn -1 into a huge size.
  if (limit > 0 && bytes > 0 && static_cast<uint64_t>(bytes) > limit) AllocationTooLarge(static_cast<uint64_t>(bytes));
}

void WatchMalloc(const volatile void*, size_t size) {
  const uint64_t limit = g_allocation_limit.load(std::memory_order_relaxed);
  if (limit > 0 && size > limit) AllocationTooLarge(size);
}
void WatchFree(const volatile void*) {}
}  // namespace

AllocationWatch::AllocationWatch(size_t input_size) {
  // The static installs the hooks once per process, however many inputs run; between inputs they
  // stay in place but find a limit of 0.
  static const bool hooked = [] {
    __sanitizer_install_malloc_and_free_hooks(WatchMalloc, WatchFree);
    return true;
  }();
  (void)hooked;
  MemSetRequestWatch(WatchPoolRequest);
  // A 1,000-byte input allows 64,000 + 67,108,864 = 67,172,864 bytes.
  g_allocation_limit = 64 * static_cast<uint64_t>(input_size) + (uint64_t{64} << 20);
}

AllocationWatch::~AllocationWatch() { g_allocation_limit = 0; }
