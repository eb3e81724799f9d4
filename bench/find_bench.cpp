// FIND: BFGS maximising a logit log-likelihood summed by SST over 100,000
// entries, and FIND's own cost per evaluation of its body (a genetic search
// over a trivial objective against a DO loop evaluating the same statements).
// Programs run in-process through the headless session.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/session.h"

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path dir = [] {
    StartSession("molvw32", "");
    std::filesystem::path d = std::filesystem::temp_directory_path() / ("molv_find_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

// Runs the program; its output (the batch file) is returned.
std::string RunProgram(const std::string& name, const std::string& text) {
  const std::filesystem::path prg = Folder() / (name + ".prg");
  std::ofstream(prg) << "ENV NOECHO\n" << text;
  if (RunProgramFile(prg.string()) != 0) return "";
  std::ifstream in(Folder() / (name + ".OUT"));
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

const char* const kLogitData =
    "ALLOCATE 100000\n"
    "SET X = 4*(%FRAC(T*0.6180339887)-0.5)\n"
    "SET Y = %FRAC(T*0.7548776662) < 1/(1+EXP(-(0.5+1.2*X)))\n";

void BM_FindBfgsLogitMaximum(benchmark::State& state) {
  RunProgram("data", kLogitData);
  const std::string find =
      std::string(kLogitData) +
      "NONLIN B0 B1\nCOMPUTE B0 = 0.0, B1 = 0.0, LOGL = 0.0, CALLS = 0\n"
      "FIND(MET=BFG,NOPRINT) MAX LOGL\n"
      "  SST 1 100000 Y*(B0+B1*X)-LOG(1+EXP(B0+B1*X))>>LOGL\n"
      "  COMPUTE CALLS = CALLS+1\n"
      "END\n"
      "DISPLAY CALLS %CONVERGED ##.#### B0 B1\n";
  std::string out;
  for (auto _ : state) out = RunProgram("logit", find);
  // The last line: evaluations, %CONVERGED and the estimates.
  std::string last = out.empty() ? "run failed" : out.substr(0, out.size() - 1);
  last = last.substr(last.rfind('\n') + 1);
  double calls = 0;
  std::istringstream(last) >> calls;
  state.counters["evaluations"] = calls;
  state.SetLabel(last);
}
BENCHMARK(BM_FindBfgsLogitMaximum)->Unit(benchmark::kMillisecond)->Iterations(3);

// 20 members x 20,000 generations of the body below, and the same body in a loop.
constexpr int kEvaluations = 400000;
const char* const kBody = "  COMPUTE CALLS = CALLS+1\n  COMPUTE F = (X-1)^2+(Y-2)^2\n";

void BM_FindTrivialObjective(benchmark::State& state) {
  const std::string find = std::string("NLPAR(CVCRIT=-1)\nNONLIN X Y\nCOMPUTE X = 0.0, Y = 0.0, F = 0.0, CALLS = 0\n") +
                           "FIND(MET=GEN,ITE=" + std::to_string(kEvaluations / 20 - 1) + ",NOPRINT) MIN F\n" + kBody +
                           "END\nNLPAR(CVCRIT=0.00001)\n";
  for (auto _ : state) RunProgram("find", find);
  state.SetItemsProcessed(state.iterations() * kEvaluations);
}
BENCHMARK(BM_FindTrivialObjective)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LoopTrivialObjective(benchmark::State& state) {
  const std::string loop = "COMPUTE X = 0.0, Y = 0.0, F = 0.0, CALLS = 0\nDO I=1," + std::to_string(kEvaluations) +
                           "\n" + kBody + "END DO\n";
  for (auto _ : state) RunProgram("loop", loop);
  state.SetItemsProcessed(state.iterations() * kEvaluations);
}
BENCHMARK(BM_LoopTrivialObjective)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
