// The text window's engine on its fixed-width surface, each against its
// yardstick in the same run:
// - loading a 100,000-line file (6 MB) against std::getline into a vector of
//   strings (target: at most 3x);
// - a keystroke (a typed character and its Backspace, two undo steps) at line
//   100,000 against line 1 (at most 1.5x);
// - Replace All over 100,000 lines of one match each against 10,000 (at most
//   12x);
// - Select All and Copy of 100,000 lines against writing them to a file (at
//   most 2x).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/model/textdoc.h"

namespace {
std::string LineText(int i) {
  // About 60 characters, as program text or output runs.
  return "      SET Y" + std::to_string(i % 97) + " = X(T-1) + 0.5*Z" + std::to_string(i) + " + LOG(W(T))  * comment";
}

const std::string& TestFile() {
  static const std::string path = [] {
    const std::string p =
        (std::filesystem::temp_directory_path() / ("molv_texteditor_bench_" + std::to_string(::getpid()) + ".txt"))
            .string();
    std::ofstream out(p);
    for (int i = 0; i < 100000; ++i) out << LineText(i) << '\n';
    std::atexit([] { std::filesystem::remove(TestFile()); });
    return p;
  }();
  return path;
}

void Load(TextDocumentModel* doc, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  doc->ReadStreamIntoText(f);
  std::fclose(f);
}

void BM_LoadTextWindow(benchmark::State& state) {
  const std::string& path = TestFile();
  for (auto _ : state) {
    TextDocumentModel doc;
    Load(&doc, path);
    benchmark::DoNotOptimize(doc.Editor().LineCount());
  }
}
BENCHMARK(BM_LoadTextWindow)->Unit(benchmark::kMillisecond);

void BM_LoadGetlineVector(benchmark::State& state) {
  const std::string& path = TestFile();
  for (auto _ : state) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    benchmark::DoNotOptimize(lines.size());
  }
}
BENCHMARK(BM_LoadGetlineVector)->Unit(benchmark::kMillisecond);

void BM_KeystrokeAtLine(benchmark::State& state) {
  TextDocumentModel doc;
  Load(&doc, TestFile());
  const int32_t line = static_cast<int32_t>(state.range(0)) - 1;
  doc.Editor().SetCaretAt(line, 20);
  doc.RefreshDisplay(true);
  for (auto _ : state) {
    doc.OnKey('x', false, false);
    doc.OnKey(8, false, false);
  }
  benchmark::DoNotOptimize(doc.Editor().LineText(line));
}
BENCHMARK(BM_KeystrokeAtLine)->Arg(1)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_ReplaceAllLines(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  std::string text;
  for (int i = 0; i < lines; ++i) text += LineText(i) + (i + 1 < lines ? "\n" : "");
  for (auto _ : state) {
    state.PauseTiming();
    auto doc = std::make_unique<TextDocumentModel>();
    doc->Editor().InsertText(text);
    EditorSearch& s = doc->Editor().Search();
    s.replace_find = "LOG(";
    s.replacement = "EXP(";
    s.prompt = false;
    state.ResumeTiming();
    doc->ReplaceAllEdit();
    state.PauseTiming();
    doc.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ReplaceAllLines)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SelectAllCopy(benchmark::State& state) {
  FixedWidthSurface surface;
  TextDocumentModel doc(&surface);
  Load(&doc, TestFile());
  for (auto _ : state) {
    doc.SelectAll();
    doc.CopyEdit();
    benchmark::DoNotOptimize(surface.clipboard.size());
  }
}
BENCHMARK(BM_SelectAllCopy)->Unit(benchmark::kMillisecond);

void BM_WriteLinesToFile(benchmark::State& state) {
  TextDocumentModel doc;
  Load(&doc, TestFile());
  const TextEditor& e = doc.Editor();
  const std::string out = TestFile() + ".out";
  for (auto _ : state) {
    std::FILE* f = std::fopen(out.c_str(), "wb");
    for (int32_t l = 0; l < e.LineCount(); ++l) {
      std::fwrite(e.LineText(l).data(), 1, e.LineText(l).size(), f);
      std::fputs("\r\n", f);
    }
    std::fclose(f);
  }
  std::filesystem::remove(out);
}
BENCHMARK(BM_WriteLinesToFile)->Unit(benchmark::kMillisecond);
}  // namespace
