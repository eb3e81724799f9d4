/*
 * Walks a graph file record by record and appends a text line for each. After the first header,
 * the loop runs until the data end or fail, and a NextHeader record starts the next graph. Lines
 * already appended stay in the output when an error is returned.
 */
#include "graphics/format/graphdump.h"

#include "graphics/format/graphfile.h"

namespace {
void HeaderLine(std::string* out, int graph, int32_t width, int32_t height) {
  *out += "graph " + std::to_string(graph) + " " + std::to_string(width) + " " + std::to_string(height) + "\n";
}

bool MagicAt(const uint8_t* data, size_t size) {
  return size >= 4 && (data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24) == kGraphMagic;
}
}  // namespace

GraphDumpStatus DumpGraphFile(const uint8_t* data, size_t size, std::string* out, std::string* error) {
  GraphFileReader reader(data, size);
  int32_t width = 0, height = 0;
  if (!reader.ReadHeader(&width, &height)) {
    // ReadHeader fails both for a wrong magic and for too few bytes; this tells the two apart.
    // Data shorter than four bytes count as no graph file.
    if (!MagicAt(data, size)) {
      *error = "not a graph file";
      return GraphDumpStatus::kNotGraphFile;
    }
    *error = "cut inside the header at offset 0";
    return GraphDumpStatus::kCut;
  }
  int graph = 1;
  HeaderLine(out, graph, width, height);
  GraphRecord record;
  for (;;) {
    switch (reader.Next(&record)) {
      case GraphReadStatus::kEnd:
        return GraphDumpStatus::kComplete;
      // A cut record doesn't move the reader, so the offset reported is the record's start.
      case GraphReadStatus::kCut:
        *error = "cut inside a record at offset " + std::to_string(reader.position());
        return GraphDumpStatus::kCut;
      case GraphReadStatus::kRecord:
        break;
    }
    *out += FormatGraphRecord(record) + "\n";
    if (record.opcode != gop::NextHeader) continue;
    if (!record.magic_complete) {
      *error = "no graph header at offset " + std::to_string(record.offset);
      return GraphDumpStatus::kNotGraphFile;
    }
    // Next takes just the opcode and the rest of the magic, so the sizes must be read here before
    // the following record.
    if (!reader.ReadHeaderSizes(&width, &height)) {
      *error = "cut inside the header at offset " + std::to_string(record.offset);
      return GraphDumpStatus::kCut;
    }
    HeaderLine(out, ++graph, width, height);
  }
}
