// kpxtool: graph files from the command line.
//
//   kpxtool dump FILE               prints the graphs and records of a graph file
//   kpxtool export FORMAT FILE OUT  writes the graph file as FORMAT (the words of
//                                   ENV GFO: KPX, LAN, POR, HPGL, PIC) to OUT
//
// Exit status 0 when the file was read to its end (or written), 1 when it is
// no graph file, cannot be read or written or ends inside a record (after the
// lines read), 2 for a command it does not know.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/format/graphdump.h"
#include "graphics/play/export.h"

namespace {
int Usage() {
  std::fputs("usage: kpxtool dump FILE | kpxtool export FORMAT FILE OUT\n", stderr);
  return 2;
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>* data) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  uint8_t block[4096];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) data->insert(data->end(), block, block + n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// The type of a GFO word (first three letters, any case); 0 for none.
int32_t ExportType(std::string word) {
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  word = word.substr(0, 3);
  static const struct {
    const char* word;
    int32_t type;
  } kTypes[] = {{"KPX", kGraphTypeKpx}, {"LAN", kGraphTypeLandscape}, {"POR", kGraphTypePortrait},
                {"HPG", kGraphTypeHpgl}, {"WMF", kGraphTypeWmf},      {"PIC", kGraphTypePic}};
  for (const auto& t : kTypes)
    if (word == t.word) return t.type;
  return 0;
}

// The graph window's Open and Save As: the file is read whole, checked, and
// written as the type; OUT is replaced only when everything was written.
int Export(const char* format, const char* in, const char* out) {
  const int32_t type = ExportType(format);
  if (type == 0) return Usage();
  std::vector<uint8_t> data;
  if (!ReadWholeFile(in, &data)) {
    std::fprintf(stderr, "kpxtool: cannot read %s\n", in);
    return 1;
  }
  std::string bytes;
  const GraphExportResult result = ExportGraph(type, data.data(), data.size(), &bytes);
  switch (result.status) {
    case GraphExportStatus::kNotGraphFile: std::fputs("File is not KPX format\n", stderr); return 1;
    case GraphExportStatus::kNoPrologue: std::fprintf(stderr, "%s\n", result.message.c_str()); return 1;
    case GraphExportStatus::kNotAvailable:
      std::fprintf(stderr, "kpxtool: graphs cannot be exported as %s in this version\n", format);
      return 1;
    case GraphExportStatus::kDone: break;
  }
  if (result.first_only) std::fputs("Exporting First Graph Only\n", stderr);
  const std::string temporary = std::string(out) + ".kpxtool-tmp";
  std::FILE* f = std::fopen(temporary.c_str(), GraphTypeIsText(type) ? "w" : "wb");
  bool ok = f != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f && std::fclose(f) != 0) ok = false;
  if (ok && std::rename(temporary.c_str(), out) != 0) ok = false;
  if (!ok) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "kpxtool: cannot write %s\n", out);
    return 1;
  }
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "export") == 0) return Export(argv[2], argv[3], argv[4]);
  if (argc != 3 || std::strcmp(argv[1], "dump") != 0) return Usage();
  std::vector<uint8_t> data;
  if (!ReadWholeFile(argv[2], &data)) {
    std::fprintf(stderr, "kpxtool: cannot read %s\n", argv[2]);
    return 1;
  }
  std::string text, error;
  const GraphDumpStatus status = DumpGraphFile(data.data(), data.size(), &text, &error);
  std::fwrite(text.data(), 1, text.size(), stdout);
  if (status == GraphDumpStatus::kComplete) return std::fflush(stdout) == 0 ? 0 : 1;
  std::fflush(stdout);
  std::fprintf(stderr, "kpxtool: %s: %s\n", argv[2], error.c_str());
  return 1;
}
