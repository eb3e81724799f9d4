// ESMOOTH: exponential smoothing in error-correction form with a level, an
// optional linear or exponential trend and an optional additive or
// multiplicative seasonal; constants given, estimated, or chosen with the
// model by the Schwarz criterion.
#pragma once
#include <cstdint>
#include <vector>

enum EsmoothTrend : int32_t { kTrendNone = 1, kTrendLinear = 2, kTrendExponential = 3, kTrendSelect = 4 };
enum EsmoothSeasonal : int32_t { kSeasonNone = 1, kSeasonAdditive = 2, kSeasonMultiplicative = 3, kSeasonSelect = 4 };

// The recursions over entries 0..n-1 of y (valid[t] false: a skipped entry,
// whose error counts as 0), with the seasonal factors of the s entries
// before entry 0 in season[0..s-1]; arrays of length n + s for the seasonal
// (entry t at s + t), n for the others.
struct EsmoothState {
  int32_t trend = kTrendNone, seasonal = kSeasonNone, span = 1;
  bool fullStart = true;
  double a1 = 0.3, a2 = 0.09, a3 = 0.21;  // alpha, alpha gamma, (1 - alpha) delta
  bool constrain = false;
  const double* y = nullptr;
  const uint8_t* valid = nullptr;
  int32_t n = 0;
  std::vector<double> level, trendValues, season, residuals, fitted;
  double initialLevel = 0, initialTrend = 0;
};

// 0 additive; 1 multiplicative seasonal; 2 exponential trend; 3 both.
int32_t EsmoothForm(const EsmoothState& s);
// Initial level, trend and the s factors before the start.
void EsmoothInitialise(EsmoothState* s);
// One pass with the state's constants; false when the constraint is broken,
// an error passes 1e100 or a multiplicative form meets a non-positive level.
// sse gets the sum of squared errors.
bool EsmoothFilter(EsmoothState* s, double* sse);
// Estimation: simplex searches of kEsmoothIterations iterations each, the
// first from the fixed start vertices, each later one from a fresh simplex
// (steps of kEsmoothRestartStep) at the best point so far. A constant left
// within the optimiser's tolerance of a wall (0; under CONSTRAIN also a1 = 1,
// a2 = a1, a3 = 1 - a1) is put on it and held while the next search moves
// the others; a search of all of them follows one that no longer gains. The
// search ends when a search of all the constants lowers the sum of squares
// by no more than the relative kEsmoothFall, or after runLimit searches; the
// state is left with the best constants and their arrays. stoppedByLimit:
// the runs ran out while it still gained (a single run: it used up its
// iterations), so the minimum may lie further on.
inline constexpr int32_t kEsmoothIterations = 30;
inline constexpr int32_t kEsmoothRunLimit = 100;
inline constexpr double kEsmoothFall = 1e-12;
inline constexpr double kEsmoothRestartStep = 0.1;
struct EsmoothSearch {
  double sse = 0;  // missing when no point could be evaluated
  int32_t runs = 0, iterations = 0;
  bool stoppedByLimit = false;
};
EsmoothSearch EsmoothEstimate(EsmoothState* s, int32_t runLimit);
// steps forecasts after the last entry.
void EsmoothForecast(const EsmoothState& s, int32_t steps, double* out);

void RegisterEsmoothInstruction();
