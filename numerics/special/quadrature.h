// Globally adaptive Gauss-Kronrod quadrature for smooth integrands on finite intervals (the
// QUADPACK scheme), shared by the distribution code: the noncentral t by integration and the
// quadratic forms by Imhof's formula.
#pragma once
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace molv_quadrature {

// Gauss-Kronrod 7-15 rule on [-1, 1] (the QUADPACK constants).
inline constexpr double kKronrodNodes[8] = {
    0.991455371120812639206854697526329, 0.949107912342758524526189684047851, 0.864864423359769072789712788640926,
    0.741531185599394439863864773280788, 0.586087235467691130294144845693013, 0.405845151377397166906606412076961,
    0.207784955007898467600689403773245, 0.000000000000000000000000000000000};
inline constexpr double kKronrodWeights[8] = {
    0.022935322010529224963732008058970, 0.063092092629978553290700663189204, 0.104790010322250183839876322541518,
    0.140653259715525918745189590510238, 0.169004726639267902826583426598550, 0.190350578064785409913256402421014,
    0.204432940075298892414161999234649, 0.209482141084727828012999174891714};
inline constexpr double kGaussWeights[4] = {0.129484966168869693270611432679082, 0.279705391489276667901467771423780,
                                            0.381830050505118944950369775488975, 0.417959183673469387755102040816327};

struct Piece {
  double a, b, value, error;
};

// The 15-point Kronrod estimate over [a, b] with QUADPACK's error estimate: |Kronrod - Gauss|
// scaled down as the rule converges, but never below the rounding of the sum.
template <class F>
Piece GaussKronrod(const F& f, double a, double b) {
  const double c = (a + b) / 2;
  double h = (b - a) / 2;
  double fv[15];
  fv[7] = f(c);
  for (int j = 0; j < 7; ++j) {
    const double d = h * kKronrodNodes[j];
    fv[j] = f(c - d);
    fv[14 - j] = f(c + d);
  }
  double kronrod = fv[7] * kKronrodWeights[7], gauss = fv[7] * kGaussWeights[3];
  double absolute = std::fabs(fv[7]) * kKronrodWeights[7];
  for (int j = 0; j < 7; ++j) {
    kronrod += kKronrodWeights[j] * (fv[j] + fv[14 - j]);
    absolute += kKronrodWeights[j] * (std::fabs(fv[j]) + std::fabs(fv[14 - j]));
    if (j % 2 == 1) gauss += kGaussWeights[j / 2] * (fv[j] + fv[14 - j]);
  }
  const double mean = kronrod / 2;
  double spread = kKronrodWeights[7] * std::fabs(fv[7] - mean);
  for (int j = 0; j < 7; ++j) spread += kKronrodWeights[j] * (std::fabs(fv[j] - mean) + std::fabs(fv[14 - j] - mean));
  h = std::fabs(h);
  double error = std::fabs((kronrod - gauss) * h);
  spread *= h;
  absolute *= h;
  if (spread != 0 && error != 0) error = spread * std::min(1.0, std::pow(200 * error / spread, 1.5));
  error = std::max(error, 50 * DBL_EPSILON * absolute);
  return {a, b, kronrod * h, error};
}

// The integral over [cuts.front(), cuts.back()], starting from the pieces between successive
// cuts and always splitting the piece with the largest error, until the total error is within
// max(abs_tol, rel_tol |integral|) or max_pieces pieces are in use. It always ends.
template <class F>
double AdaptiveIntegral(const F& f, const std::vector<double>& cuts, double abs_tol, double rel_tol,
                        int max_pieces = 400) {
  auto by_error = [](const Piece& x, const Piece& y) { return x.error < y.error; };
  std::vector<Piece> heap;
  double total = 0, error = 0;
  for (size_t k = 1; k < cuts.size(); ++k) {
    if (!(cuts[k] > cuts[k - 1])) continue;
    heap.push_back(GaussKronrod(f, cuts[k - 1], cuts[k]));
    total += heap.back().value;
    error += heap.back().error;
  }
  std::make_heap(heap.begin(), heap.end(), by_error);
  while (!heap.empty() && static_cast<int>(heap.size()) < max_pieces &&
         error > std::max(abs_tol, rel_tol * std::fabs(total)) && std::isfinite(total)) {
    std::pop_heap(heap.begin(), heap.end(), by_error);
    const Piece worst = heap.back();
    heap.pop_back();
    const double mid = (worst.a + worst.b) / 2;
    if (!(mid > worst.a && mid < worst.b)) break;  // no room left to split
    const Piece left = GaussKronrod(f, worst.a, mid), right = GaussKronrod(f, mid, worst.b);
    total += left.value + right.value - worst.value;
    error += left.error + right.error - worst.error;
    heap.push_back(left);
    std::push_heap(heap.begin(), heap.end(), by_error);
    heap.push_back(right);
    std::push_heap(heap.begin(), heap.end(), by_error);
  }
  // Sum afresh: the running total collects rounding from the updates.
  total = 0;
  for (const Piece& p : heap) total += p.value;
  return total;
}

}  // namespace molv_quadrature
