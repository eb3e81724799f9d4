// Robust (heteroskedasticity- and autocorrelation-consistent) cross products
// of the moment rows of a RegressionWork: the accessor's row at t times the
// residual u_t, over the range's variance v_t.
//
// Forms (the settings' kind): 0 a lag-window sum with lag weights, 1 each
// lag's row cross product scaled by the residuals' autocovariance at that
// lag, 2 sums over clusters. Flags: kRobustCentre subtracts the work's centre
// vector from every row (when it has one), kRobustDivide divides by the count
// of entries (kind 1: by its square). The output is packed of order n, or a
// dense n x n matrix when user weights are not symmetric (kinds 0 and 1).
// In a panel no lag term pairs entries of different individuals.
#pragma once
#include <cstdint>

#include "core/base/dynarray.h"
#include "core/base/entryvec.h"
#include "numerics/regression/regwork.h"

struct EntryRange;

// Lag windows: the choice numbers of the LWI option, and two more.
enum LagWindow : uint8_t {
  kWindowNeweyWest = 1,
  kWindowBartlett = 2,
  kWindowDamped = 3,
  kWindowParzen = 4,
  kWindowQuadSpectral = 5,
  kWindowFlat = 6,
  kWindowPanel = 7,
  kWindowWhite = 8,
  kWindowDm1 = 9,   // heteroskedasticity-consistent, meat times T/(T - m)
  kWindowDm2 = 10,  // heteroskedasticity-consistent, rows over sqrt(1 - h_t)
  kWindowCluster = 254,
  kWindowUserWeights = 255,
};

enum CovarianceKind : uint8_t {
  kCovLagWindow = 0,
  kCovResidualAutocov = 1,
  kCovCluster = 2,
  kCovUndecided = 3,
};

constexpr int kRobustCentre = 1;
constexpr int kRobustDivide = 2;

// One record of the cluster value table.
struct ValueFrequency {
  double value;
  double spare;
  int32_t count;
};

// What the cluster member test reads.
struct ClusterBlock {
  EntryMask mask;      // the range's mask at setup (empty: every entry)
  EntryValues series;  // the cluster series
  double current = 0.0;
};

struct CovarianceSettings {
  uint8_t window = 0;
  uint8_t kind = kCovLagWindow;
  double damping = 0.0;
  double width = 0.0;
  int32_t lags = 0;                 // L
  const double* weights = nullptr;  // 2L + 1, lag k at index L + k; null when L = 0
  uint8_t symmetric = 1;
  EntryValues cluster;
  ClusterBlock clusterBlock;
  DynArray* values = nullptr;       // ValueFrequency records sorted by value
};

// 2L + 1 weights (temporary), symmetric about index L.
double* MakeLagWindowWeights(int32_t L, double width, int32_t type, double damping);
bool LagWeightsSymmetric(const double* weights, int32_t L);
// Fills the settings from the estimator's options: LAG value (or null), LWI
// choice, LWF weights (or null, with their count), DAM value (or null),
// cluster series (or null) and the range. With a cluster series the window
// is kWindowCluster and the kind kCovCluster, without lag weights; otherwise
// the kind is kCovLagWindow. A LAG value beyond the range's entries (an
// individual's, in a panel) counts as the entries less one, for the lag
// count and the window's weights alike. A LAG value that is missing,
// negative or (but for the quadratic spectral window's bandwidth)
// fractional is error 136.
void SetupLagWindow(CovarianceSettings* settings, const double* lag, int32_t window, const double* user_weights,
                    int32_t user_weight_count, const double* damping, const EntryValues* cluster,
                    const EntryRange* range);

// By the settings' kind: 0 LagWindowCrossProduct, 2 ClusterCrossProduct,
// others ResidualAutocovCrossProduct. residuals may be null (u_t = 1).
// Returns the number of entries used.
int32_t WeightedCrossProductDispatch(double* out, const EntryValues* residuals, RegressionWork* work, int flags,
                                     const EntryRange* range);
int32_t LagWindowCrossProduct(double* out, const EntryValues* residuals, RegressionWork* work, int flags,
                              const EntryRange* range);
int32_t ResidualAutocovCrossProduct(double* out, const EntryValues* residuals, RegressionWork* work, int flags,
                                    const EntryRange* range);
int32_t ClusterCrossProduct(double* out, const EntryValues* residuals, RegressionWork* work, int flags,
                            const EntryRange* range);
// The work's centre = mean over accepted entries of the moment rows
// row x u_t / v_t - offset.
void RegressionRowMean(const EntryValues* residuals, RegressionWork* work, const EntryRange* range);
// Skip test over a ClusterBlock: masked out, or a cluster value other than
// the current one.
bool ClusterMemberTest(int32_t entry, const void* block);
// Sorted table of the distinct valid values among the masked entries, with
// their counts (temporary).
DynArray* BuildValueFrequencyTable(const EntryValues& series, const EntryRange* range);
// out (packed) += a (S + S') for dense n x n S.
void AddScaledSymmetrisedPacked(double* out, const double* S, double a, int32_t n);
// out (dense) += a S + b S'.
void AddScaledDensePair(double* out, const double* S, double a, double b, int32_t n);
