// One input is an OLE2 compound document: every entry of its directory is
// opened as a stream, read whole in uneven pieces, and sought to and from its
// ends. Whatever the bytes, the reader answers from inside the input.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dataio/formats/compound.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const AllocationWatch watch(size);
  CompoundFile file;
  if (file.Open(data, size) != CompoundFile::kOpened) return 0;
  std::vector<uint8_t> buffer(777);
  for (size_t i = 0; i < file.entries().size(); ++i) {
    CompoundStream s;
    std::string fault;
    if (!s.Open(file, i, &fault)) continue;
    uint64_t total = 0;
    while (!s.AtEnd()) {
      const size_t n = s.Read(buffer.data(), 1, buffer.size());
      if (n == 0) __builtin_trap();  // no progress short of the end
      total += n;
    }
    if (total != s.size()) __builtin_trap();
    const auto length = static_cast<int64_t>(s.size());
    if (s.Seek(length, 0) != 0 || !s.AtEnd() || s.Seek(1, 1) == 0 || s.Seek(0, 3) == 0) __builtin_trap();
    if (s.Seek(-length, 2) != 0 || s.Tell() != 0) __builtin_trap();
    s.Read(buffer.data(), 3, 5);
  }
  return 0;
}
