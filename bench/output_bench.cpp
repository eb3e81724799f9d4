// A typical OutputPrintf line through the engine to a sink, and the count of
// heap allocations per call (expected 0).
// The replacement operator new below pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "core/base/missing.h"
#include "core/base/output.h"

namespace {
// Counts calls of the replaced operator new across the whole process, start-up and library
// included, so only the difference between two readings means anything.
std::atomic<long> g_allocations{0};
size_t g_chars = 0;
// Walks the text to its terminator and stores nothing, so the sink adds no allocation to the
// count.
bool CountingSink(int, void*, const char* text) {
  for (const char* p = text; *p; ++p) ++g_chars;
  return true;
}
}  // namespace

void* operator new(size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, which would look like exhaustion here, so a zero-size request asks
  // for one byte.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

static void BM_OutputPrintfLine(benchmark::State& state) {
  const OutputSink old = SetOutputSink(CountingSink, nullptr);
  // Read after the sink is installed, so that whatever installing it costs stays out of the
  // difference.
  const long before = g_allocations.load();
  int64_t calls = 0;
  for (auto _ : state) {
    OutputPrintf("%-16s%10.4lf%12.5lf%9.3lf%8d%50t%s\n", "GDP", 1234.5678, 0.012345, MissingValue,
                 static_cast<int>(calls), "ok");
    ++calls;
  }
  const long allocations = g_allocations.load() - before;
  state.counters["allocs_per_call"] = calls ? static_cast<double>(allocations) / calls : 0.0;
  state.SetItemsProcessed(calls);
  // One allocation in the whole run is enough to fail, however small the average per call.
  if (allocations > 0) state.SkipWithError("the engine allocated on the heap");
  SetOutputSink(old);
}
BENCHMARK(BM_OutputPrintfLine);

static void BM_FormatToBuffer(benchmark::State& state) {
  char buf[128];
  for (auto _ : state) {
    FormatToBuffer(buf, sizeof buf, "%s%18t%10.3lf %^10s", "Series", 3.14159, "NA");
    benchmark::DoNotOptimize(buf);
  }
}
BENCHMARK(BM_FormatToBuffer);
