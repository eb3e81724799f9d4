// One input is one graph file: every record of every graph is decoded, and
// each record written back must give exactly the bytes it was read from, so
// the reader can neither skip nor invent a byte. The dump of the file must
// end in one of its three answers. Then every graph is played through every
// export player into memory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/format/graphdump.h"
#include "graphics/format/graphfile.h"
#include "graphics/play/export.h"
#include "fuzz/harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const AllocationWatch watch(size);
  GraphFileReader reader(data, size);
  int32_t width = 0, height = 0;
  if (reader.ReadHeader(&width, &height)) {
    GraphRecord record;
    std::vector<uint8_t> written;
    for (;;) {
      const size_t at = reader.position();
      const GraphReadStatus status = reader.Next(&record);
      if (status != GraphReadStatus::kRecord) {
        if (reader.position() != at) std::abort();  // a cut record consumes nothing
        break;
      }
      if (record.offset != at) std::abort();
      if (record.opcode == gop::NextHeader) {
        if (!record.magic_complete || !reader.ReadHeaderSizes(&width, &height)) break;
        continue;
      }
      written.clear();
      EncodeGraphRecord(record, &written);
      if (written.size() != reader.position() - at || std::memcmp(written.data(), data + at, written.size()) != 0)
        std::abort();
    }
  }
  std::string text, error;
  const GraphDumpStatus status = DumpGraphFile(data, size, &text, &error);
  if (status != GraphDumpStatus::kComplete && error.empty()) std::abort();
  for (const int32_t type : {kGraphTypeKpx, kGraphTypeLandscape, kGraphTypePortrait, kGraphTypeHpglCp, kGraphTypeHpgl,
                             kGraphTypePic}) {
    std::string out;
    const GraphExportResult result = ExportGraph(type, data, size, &out);
    if (result.status == GraphExportStatus::kNotAvailable) std::abort();
  }
  return 0;
}
