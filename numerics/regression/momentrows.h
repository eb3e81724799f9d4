// Pieces shared by the robust covariance forms of single equations and of
// systems: the table of a range's moment rows, the cluster sums, and
// temporary storage helpers.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/base/entryvec.h"

struct EntryRange;
struct CovarianceSettings;
struct RegressionWork;

// The moment rows of a range, formed once so that lag terms reuse them.
struct MomentRowTable {
  int32_t first = 0, width = 0;
  std::vector<double> rows;  // one row of `width` per entry of the range
  std::vector<uint8_t> accepted;
  void Reset(const EntryRange* range, int32_t row_width);
  double* Row(int32_t t) { return rows.data() + static_cast<int64_t>(t - first) * width; }
  const double* At(int32_t t) const { return rows.data() + static_cast<int64_t>(t - first) * width; }
  bool Accepted(int32_t t) const { return accepted[t - first] != 0; }
};

// Each accepted row whose entry has a cluster value in the settings' table
// joins the sum of its cluster (in entry order); out (packed) gets the outer
// products of the sums in the table's order, as a pass per cluster would.
// The cluster block's current value ends at the last cluster. Returns the
// count of rows used.
int32_t ClusterSumsOuterProducts(const MomentRowTable& rows, const EntryRange* range, CovarianceSettings* settings,
                                 double* out);
// The cluster form of order `order` over the work: the centre (when the work
// has one) is formed while the accessor skips the range's masked entries, the
// moment rows while it skips what the cluster block masks; the accessor's own
// skip test is restored. Clears out first; returns the count.
int32_t ClusterForm(double* out, int32_t order, RegressionWork* work, int flags, const EntryRange* range,
                    const std::function<void()>& centre, const std::function<void(MomentRowTable*)>& form);
// Polls for a break and clears the output of a robust form; returns its size.
int64_t BeginRobustForm(double* out, int32_t order, bool packed);
// With the divide flag and a positive count, out /= count.
void DivideByCount(double* out, int64_t size, int32_t count, int flags);

// Zeroed temporary doubles (at least one).
double* TempZeroedDoubles(int64_t count);
// Temporary empty views (at least one).
EntryValues* TempEmptyViews(int64_t count);
