#include "dataio/native/fileops.h"

#include <cstdio>

#include "core/base/paths.h"

namespace {
bool FlushOnly(std::FILE* stream) { return std::fflush(stream) == 0; }

FileSyncHook g_sync = FlushOnly;
int64_t g_fail_at = 0;
int64_t g_count = 0;

// Counts one write operation; false when it is the one chosen to fail.
bool Allowed() {
  ++g_count;
  return g_fail_at == 0 || g_count != g_fail_at;
}
}  // namespace

bool DataFileWrite(std::FILE* stream, const void* bytes, size_t length) {
  if (!Allowed()) return false;
  return std::fwrite(bytes, 1, length, stream) == length;
}

bool DataFileFlush(std::FILE* stream) {
  if (!Allowed()) return false;
  return std::fflush(stream) == 0;
}

bool DataFileSync(std::FILE* stream) {
  if (!Allowed()) return false;
  if (std::fflush(stream) != 0) return false;
  return g_sync(stream);
}

bool DataFileCopyBytes(std::FILE* from, std::FILE* to) {
  if (std::fseek(from, 0, SEEK_SET) != 0) return false;
  char buffer[1 << 16];
  for (;;) {
    const size_t n = std::fread(buffer, 1, sizeof buffer, from);
    if (n > 0 && !DataFileWrite(to, buffer, n)) return false;
    if (n < sizeof buffer) return std::ferror(from) == 0;
  }
}

bool DataFileRename(const char* from, const char* to) {
  if (!Allowed() || !WriteAllowed(from) || !WriteAllowed(to)) return false;
  return std::rename(from, to) == 0;
}

FileSyncHook SetFileSyncHook(FileSyncHook hook) {
  const FileSyncHook old = g_sync;
  g_sync = hook ? hook : FlushOnly;
  return old;
}

void FailDataFileWriteAt(int64_t k) {
  g_fail_at = k;
  g_count = 0;
}

int64_t DataFileWriteCount() { return g_count; }
