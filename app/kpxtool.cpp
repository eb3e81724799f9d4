// kpxtool: graph files from the command line.
//
//   kpxtool dump FILE   prints the graphs and records of a graph file
//
// Exit status 0 when the file was read to its end, 1 when it is no graph file,
// cannot be read or ends inside a record (after the lines read), 2 for a
// command it does not know.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/format/graphdump.h"

namespace {
int Usage() {
  std::fputs("usage: kpxtool dump FILE\n", stderr);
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
}  // namespace

int main(int argc, char** argv) {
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
