// Shared pieces of the optimiser tests: a temporary level per test, captured
// output, and the test functions with their gradients.
#pragma once
#include <string>
#include <vector>

#include "core/base/mem.h"
#include "core/base/output.h"
#include "numerics/optim/optim.h"
#include "numerics/linalg/dense.h"
#include "numerics/optim/optim_hill.h"

// Every allocation of a test goes with its own temporary level.
struct TempLevel {
  TempLevel() { MemPushTemp(); }
  ~TempLevel() { MemPopTemp(); }
};

// Collects the printed text while alive.
class CapturedOutput {
 public:
  CapturedOutput() : old_(SetOutputSink(&CapturedOutput::Sink, this)) {}
  ~CapturedOutput() { SetOutputSink(old_); }
  std::string Text() {
    FlushOutputLine();
    return text_;
  }

 private:
  static bool Sink(int message, void* data, const char* text) {
    if (message == kSinkWriteLine) static_cast<CapturedOutput*>(data)->text_ += text;
    return true;
  }
  OutputSink old_;
  std::string text_;
};

// Settings as at start, so that no test leaks its changes into another.
struct DefaultSettings {
  NonlinOptSettings saved = GlobalNonlinOptSettings();
  DefaultSettings() { GlobalNonlinOptSettings() = NonlinOptSettings{}; }
  ~DefaultSettings() { GlobalNonlinOptSettings() = saved; }
};

// A context over n parameters with an objective, ready for the hill climber.
struct HillSetup {
  TempLevel level;
  DefaultSettings defaults;
  NonlinOptContext c;
  HillSetup(int32_t n, OptObjectiveFn f, OptContextFn gradient, std::vector<double> start) {
    NonlinOptInit(&c, n, false);
    HillClimbWorkInit(&c, n, false);
    c.objective = f;
    c.gradient_fn = gradient;
    for (int32_t i = 0; i < n; ++i) c.x[i] = start[i];
  }
  void IdentityStart() { PackedIdentity(c.H, c.n); }
};

inline double Rosenbrock(const double* x, void*) {
  const double a = 1 - x[0], b = x[1] - x[0] * x[0];
  return a * a + 100 * b * b;
}
inline void RosenbrockGradient(NonlinOptContext* c, void*) {
  const double* x = c->x;
  c->gradient[0] = -2 * (1 - x[0]) - 400 * x[0] * (x[1] - x[0] * x[0]);
  c->gradient[1] = 200 * (x[1] - x[0] * x[0]);
}
