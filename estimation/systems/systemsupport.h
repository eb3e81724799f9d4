// What the linear systems estimators share: the cross products of every
// variable of a system over its range, the GLS and system-IV normal
// equations of equations that may share coefficients, residuals and the
// residual covariance.
#pragma once
#include <cstdint>
#include <vector>

#include "core/base/entryvec.h"
#include "core/program/instable.h"
#include "core/program/lagcards.h"
#include "numerics/regression/rows.h"

struct ArrayDescriptor;
struct CovarianceSettings;
struct EntryRange;

// The options of system instrumental variables, in this order: INS, MAS,
// WMA, the lag-window options (ROB ... CLU), ZUD, CEN, SEC, SW, SWO.
std::vector<OptionEntry> SystemInstrumentOptions();

// The current instruments when the switch asks for them (error 1408 when
// none are set); none (m = 0) otherwise.
const SeriesLagPair* RequiredInstruments(bool wanted, int32_t* m);

// Sums (not divided) of the cross products of the pairs over the range,
// each row scaled by the range's spread.
struct SystemMoments {
  int32_t p = 0;
  double* C = nullptr;  // packed p
  int32_t count = 0;
  EntryValues* views = nullptr;
  RowAccessor accessor;  // the pairs' row, skipping the masked entries
  double* row = nullptr;
};
SystemMoments AccumulateSystemMoments(const std::vector<SeriesLagPair>& pairs, const EntryRange* range);
// The instruments' weight matrix (packed m): the given one (error 605 unless
// m x m), else the inverse of the first m pairs' cross products.
double* InstrumentWeights(const SystemMoments& moments, int32_t m, const ArrayDescriptor* given);
// The packed data of a SYMMETRIC array that must be n x n (error 605).
const double* SymmetricValues(const ArrayDescriptor* array, int32_t n);

// One equation: its dependent variable and k regressors as pair positions,
// the coefficient each regressor uses.
struct SystemBlock {
  int32_t dependent = 0;
  int32_t k = 0;
  const int32_t* pairs = nullptr;
  const int32_t* map = nullptr;
};

// Normal equations of w distinct coefficients. With m > 0 the first m pairs
// are instruments with weight matrix G (system IV): the moments Z'x replace
// the data. The system's moment conditions are u_i z_l for equation i
// (outer) and instrument l (inner), all of them unless a mask keeps fewer;
// as a function of the coefficients their sums are g(b) = g0 - A b, less T
// times the assumed means (ZUM) where those are given.
class SystemGls {
 public:
  SystemGls(std::vector<SystemBlock> blocks, int32_t w, const SystemMoments& moments, int32_t m, const double* G);
  // The moment conditions kept: keep[l + m i] for instrument l of equation i.
  void SetMomentMask(const std::vector<uint8_t>& keep);
  // The assumed mean of u_i z_l, the same for every equation (m values).
  void SetMomentMeans(const double* means);
  // The robust cross product of the moments is taken about their mean.
  void SetCentring(bool centre) { centre_ = centre; }
  int32_t MomentCount() const { return static_cast<int32_t>(rows_.size()); }
  // With the equations' weights W (packed neq): P = sum W_il X_i'X_l (or
  // X_i'Z G Z'X_l) over the map, or A'V A with system weights V (and
  // r = A'V g0), covariance = P^-1 (error 1413 with the first zero pivot
  // when singular), b = P^-1 r. Keeps W.
  void Solve(const double* W, double* covariance, double* b);
  // u_i = y_i - X_i b_i at the range's admitted entries (missing elsewhere).
  void Residuals(const double* b, const EntryRange* range, EntryValues* out) const;
  // The sandwich P^-1 S P^-1 of the robust cross product S of the scores
  // h_t = X_t'W u_t (with instruments A'V m_t) at the residuals.
  void RobustCovariance(double* covariance, const EntryValues* residuals, CovarianceSettings* settings,
                        const EntryRange* range);
  // g'V g for the moments g(b).
  double MomentCriterion(const double* b) const;
  // Fixed weights V (packed, over the moments kept) in place of W (x) G;
  // null goes back to W (x) G.
  void SetSystemWeights(const double* V);
  // V = the inverse of the restriction of sigma (x) G^-1 to the moments
  // kept: W (x) G itself without a mask, per-equation instrument sets with
  // one.
  void SetMaskedKroneckerWeights(const double* sigma);
  // The weights in use (packed, over the moments kept), as V or W (x) G.
  std::vector<double> SystemWeights() const;
  // The robust cross product (by the settings) of the moment rows
  // u_t (x) z_t less the assumed means, about their mean when centring.
  void MomentCrossProduct(double* S, const EntryValues* residuals, CovarianceSettings* settings,
                          const EntryRange* range);
  // The J test of the instruments at b by the JROBUST choice: STA (1) the
  // statistic standardised by the moments' robust cross product S at the
  // residuals, chi-squared; DIS (2) g'Vg, its significance from the
  // weighted sum of chi-squared variables it follows when V need not be
  // optimal. The coefficient covariance there is the one given (OPT: the
  // block's, robust or not), else the normal equations' inverse.
  double JStatistic(int jro, const double* b, const double* covariance, const EntryValues* residuals,
                    CovarianceSettings* settings, const EntryRange* range, double* significance);

 private:
  double Cross(int32_t a, int32_t b) const;
  static bool ScoreRow(int32_t entry, double* row, int32_t count, void* self);
  static bool MomentRow(int32_t entry, double* row, int32_t count, void* self);
  // The moment row of an entry less the assumed means; false when skipped.
  bool Moments(int32_t entry, double* row) const;
  void BuildMoments();
  std::vector<double> MomentSums(const double* b) const;
  double V(int32_t r, int32_t c) const;  // element of the weights in use
  std::vector<double> V_;                // system weights, empty for W (x) G
  const EntryValues* scoreResiduals_ = nullptr;
  std::vector<SystemBlock> blocks_;
  int32_t w_, m_, neq_;
  const SystemMoments& moments_;
  const double* G_;
  std::vector<double> zx_;  // m x p: Z'x of every pair (column-major by pair)
  std::vector<double> gzx_;  // G Z'x
  std::vector<double> W_;
  std::vector<double> P_;  // the solved normal equations' inverse (packed w)
  std::vector<std::pair<int32_t, int32_t>> rows_;  // (equation, instrument) of each moment kept
  std::vector<double> means_;                      // m assumed means, or empty
  std::vector<double> A_, g0_;                     // d x w (column-major) and d
  std::vector<double> centreRow_;                  // d: the mean moment row when centring
  bool centre_ = false;
};

// S (packed w) = the robust cross product, by the settings (lag window,
// clusters), of the per-entry score rows the row function gives over the
// range's admitted entries, each over the range's variance.
void RobustScoreCrossProduct(double* S, int32_t w, RowFunction score, void* data, CovarianceSettings* settings,
                             const EntryRange* range);
// out (packed w) = B S B for packed B and S.
void PackedSandwich(const double* B, const double* S, int32_t w, double* out);
// The lag-window options of an estimator (LAG, LWI, LWF, DAM, CLU by their
// option positions) into the settings, over the range.
void SetupSystemLagWindow(CovarianceSettings* settings, int lag, int lwi, int lwf, int dam, int clu,
                          EntryRange* range);

// The J test of GMM moment sums g (d) under weights V (packed d), with
// A (d x n, column by column) their derivatives (the sign does not
// matter), S (packed d) the moments' cross product and the coefficient
// covariance (packed n). jro 1: g'(C S C')^- g, C = A Q A'V - I, which is
// chi-squared whatever V; 2: f = g'Vg itself, with *significance its tail
// under the weighted sum of chi-squared(1) variables it follows.
double GmmJStatistic(int jro, int32_t d, int32_t n, const double* V, const double* g, const double* A,
                     const double* S, const double* covariance, double f, double* significance);

// sigma (packed n) = (1/T) sum u_t u_t' over the admitted entries, each
// residual scaled by the spread; returns T.
int32_t ResidualCovariance(const EntryValues* residuals, int32_t n, const EntryRange* range, double* sigma);
