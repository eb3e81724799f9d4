// The separation check: the dual linear program over a sifted working set
// of rows, and the projection of its prices onto the rows' space.
#include "numerics/optim/separation.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include "core/base/mem.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/optim/lpqp.h"

namespace {

// With columns scaled to at most 1 and |d| <= 1, an observation that d
// separates has a'd of the order of its data's spacing; the program's
// rounding leaves a'd of no-separation optima and the rows' slack near 1e-9.
constexpr double kSeparatedFloor = 1e-7;
constexpr double kSlackShare = 1e-6;
constexpr double kViolated = 1e-9;

double* TempDoubles(int64_t count) {
  return static_cast<double*>(MemAllocTemp(std::max<int64_t>(count, 1), sizeof(double)));
}

// The prices d of the dual over the rows of the working set; false when the
// program fails.
bool SolveOverRows(const std::vector<int64_t>& set, int32_t P, SeparationRowFetch fetch, void* user, double* d) {
  const int64_t S = static_cast<int64_t>(set.size());
  const int64_t n = S + 2 * static_cast<int64_t>(P);
  if (n > std::numeric_limits<int32_t>::max()) return false;
  MemPushTemp();
  // Columns: y_i (-a_i), then p_j (e_j) and q_j (-e_j); P equality rows.
  double* A = TempDoubles(n * P);
  double* cost = TempDoubles(n);
  double* rhs = TempDoubles(P);
  std::fill(A, A + n * P, 0.0);
  std::fill(rhs, rhs + P, 0.0);
  for (int64_t s = 0; s < S; ++s) {
    double* column = A + s * P;
    fetch(set[static_cast<size_t>(s)], column, user);
    for (int32_t j = 0; j < P; ++j) {
      rhs[j] += column[j];
      column[j] = -column[j];
    }
    cost[s] = 0.0;
  }
  for (int32_t j = 0; j < P; ++j) {
    A[(S + j) * P + j] = 1.0;
    A[(S + P + j) * P + j] = -1.0;
    cost[S + j] = cost[S + P + j] = 1.0;
  }
  double* x = TempDoubles(n);
  double objective = 0;
  const auto columns = static_cast<int32_t>(n);
  const bool solved = LinearProgram(x, cost, A, rhs, columns, P, P, 0, columns, 0, false, 0, &objective, d) == kLqSolved;
  MemPopTemp();
  return solved;
}

}  // namespace

bool FindSeparatingDirection(int64_t R, int32_t P, SeparationRowFetch fetch, void* user, double* direction) {
  std::fill(direction, direction + std::max(P, 0), 0.0);
  if (P <= 0 || R <= 0) return false;
  // The working set: every row of a small problem, else an even sample;
  // each round adds at most as many of the rows its prices violate most.
  const int64_t batch = std::max<int64_t>(1000, 50 * static_cast<int64_t>(P));
  std::vector<uint8_t> member(static_cast<size_t>(R), 0);
  std::vector<int64_t> set;
  for (int64_t s = 0; s < std::min(R, batch); ++s) {
    const int64_t i = R <= batch ? s : s * R / batch;
    member[static_cast<size_t>(i)] = 1;
    set.push_back(i);
  }
  std::vector<double> d(static_cast<size_t>(P)), a(static_cast<size_t>(P));
  std::vector<std::pair<double, int64_t>> violated;
  double top = 0, bottom = 0;
  for (;;) {
    if (!SolveOverRows(set, P, fetch, user, d.data())) return false;
    top = bottom = 0;
    violated.clear();
    for (int64_t i = 0; i < R; ++i) {
      fetch(i, a.data(), user);
      const double v = VecDot(a.data(), d.data(), P);
      top = std::max(top, v);
      bottom = std::min(bottom, v);
      if (v < -kViolated && !member[static_cast<size_t>(i)]) violated.emplace_back(v, i);
    }
    if (violated.empty()) break;
    if (static_cast<int64_t>(violated.size()) > batch) {
      std::nth_element(violated.begin(), violated.begin() + batch, violated.end());
      violated.resize(static_cast<size_t>(batch));
    }
    for (const auto& [v, i] : violated) {
      member[static_cast<size_t>(i)] = 1;
      set.push_back(i);
    }
  }
  // The verdict from the rows themselves: every a'd at least 0 up to the
  // program's tolerance, and some clearly above it.
  if (!(top > kSeparatedFloor) || bottom < -kSlackShare * top) return false;

  // direction = (A'A)^- A'(A d): the same a'd without a share in the null
  // space of A, which collinear parameters would otherwise take at random.
  std::vector<double> cross(static_cast<size_t>(PackedSize(P)), 0.0), moment(static_cast<size_t>(P), 0.0);
  for (int64_t i = 0; i < R; ++i) {
    fetch(i, a.data(), user);
    PackedAddOuterProduct(cross.data(), a.data(), P);
    VecAxpy(moment.data(), a.data(), P, VecDot(a.data(), d.data(), P));
  }
  PackedCholeskyInvert(cross.data(), P, 2, nullptr, nullptr);
  PackedSymTimesVector(cross.data(), moment.data(), direction, P);
  return true;
}
