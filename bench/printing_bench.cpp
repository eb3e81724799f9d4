// The line printer's bookkeeping and the folder search of the file dialogs,
// each against the plain loop it stands on (same run):
//   BM_PrinterPaginates / BM_FputsLines   at most 1.5: 10^6 lines paginated
//     through BasePrinter onto a character device that writes them to a file,
//     against fputs of the same lines to a file;
//   BM_FindMatchingFile / BM_ReaddirLoop  at most 1.5: every name of a folder
//     of 100,000 files, against a plain readdir loop.
// The printer on a Windows device context is measured by
// molv_printer_bench.exe under the gui session (bench/printer_winelib.cpp).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/paths.h"
#include "framework/model/printer.h"

namespace {
constexpr int kLines = 1000000;
constexpr int kFiles = 100000;

const std::vector<std::string>& Lines() {
  static const std::vector<std::string> lines = [] {
    std::vector<std::string> v;
    v.reserve(kLines);
    for (int i = 0; i < kLines; ++i) v.push_back("LINE " + std::to_string(i) + " of the printed text, 50 characters\n");
    return v;
  }();
  return lines;
}

std::string Scratch(const char* name) {
  return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()))).string();
}

// The base device with its output going to a file.
class FilePrinter : public BasePrinter {
 public:
  explicit FilePrinter(std::FILE* f) : f_(f) {}
  bool Open(int) override { return printer_open_ = true; }
  bool StartDocument(const char*, int) override { return true; }
  int32_t PageHeight() override { return 66; }
  void PrintLine(const char* text, size_t length) override { std::fwrite(text, 1, length, f_); }
  bool EndDeviceLine() override {
    std::fputc('\n', f_);
    return true;
  }
  bool EndDevicePage() override {
    std::fputc('\f', f_);
    return true;
  }

 private:
  std::FILE* f_;
};

void BM_PrinterPaginates(benchmark::State& state) {
  const std::vector<std::string>& lines = Lines();
  const std::string path = Scratch("molv_print_bench_");
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    FilePrinter printer(f);
    printer.BeginJob("bench", 0, 0);
    for (const std::string& line : lines) printer.PrintText(line.data(), static_cast<int64_t>(line.size()));
    printer.EndJob();
    std::fclose(f);
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_PrinterPaginates)->Unit(benchmark::kMillisecond);

void BM_FputsLines(benchmark::State& state) {
  const std::vector<std::string>& lines = Lines();
  const std::string path = Scratch("molv_fputs_bench_");
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    for (const std::string& line : lines) std::fputs(line.c_str(), f);
    std::fclose(f);
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_FputsLines)->Unit(benchmark::kMillisecond);

const std::string& Folder() {
  static const std::string dir = [] {
    const std::string d = Scratch("molv_find_files_");
    std::filesystem::create_directories(d);
    for (int i = 0; i < kFiles; ++i) {
      const std::string name = d + "/data" + std::to_string(i) + ".prn";
      ::close(::open(name.c_str(), O_CREAT | O_WRONLY, 0644));
    }
    return d;
  }();
  return dir;
}

void BM_FindMatchingFile(benchmark::State& state) {
  const std::string pattern = Folder() + "/*.PRN";
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    std::string name;
    for (int kind = FindMatchingFile(pattern.c_str(), &name); kind; kind = FindMatchingFile(nullptr, &name)) ++found;
    benchmark::DoNotOptimize(name);
  }
  state.counters["files"] = static_cast<double>(found);
}
BENCHMARK(BM_FindMatchingFile)->Unit(benchmark::kMillisecond);

void BM_ReaddirLoop(benchmark::State& state) {
  size_t found = 0;
  for (auto _ : state) {
    found = 0;
    std::string name;
    DIR* d = opendir(Folder().c_str());
    while (const dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      name = e->d_name;
      ++found;
    }
    closedir(d);
    benchmark::DoNotOptimize(name);
  }
  state.counters["files"] = static_cast<double>(found);
}
BENCHMARK(BM_ReaddirLoop)->Unit(benchmark::kMillisecond);
}  // namespace
