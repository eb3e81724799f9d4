// The separation check on binary rows s x (s = +1 for a one, -1 for a
// zero): complete and quasi-complete separation, overlapping outcomes, a
// direction kept out of the null space of collinear columns, and the
// verdicts of scipy's HiGHS on random outcomes
// (data/make_separation_reference.py).
#include "numerics/optim/separation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/numerics/optim/optim_support.h"

namespace {

struct Verdict {
  bool separated = false;
  std::vector<double> d;
};

struct Rows {
  std::vector<double> values;
  int32_t P = 0;
};
void Fetch(int64_t i, double* out, void* user) {
  const auto& rows = *static_cast<const Rows*>(user);
  std::copy_n(rows.values.begin() + i * rows.P, rows.P, out);
}
bool Separates(Rows& rows, double* d) {
  const int64_t R = rows.P > 0 ? static_cast<int64_t>(rows.values.size()) / rows.P : 0;
  return FindSeparatingDirection(R, rows.P, Fetch, &rows, d);
}

// columns: each regressor's values; y: 0 or 1 per observation.
Verdict Check(const std::vector<std::vector<double>>& columns, const std::vector<int>& y) {
  TempLevel level;
  const auto P = static_cast<int32_t>(columns.size());
  Rows table;
  table.P = P;
  std::vector<double>& rows = table.values;
  for (size_t i = 0; i < y.size(); ++i)
    for (const std::vector<double>& c : columns) rows.push_back(y[i] != 0 ? c[i] : -c[i]);
  Verdict v;
  v.d.assign(static_cast<size_t>(P), 99.0);
  v.separated = Separates(table, v.d.data());
  if (!v.separated) return v;
  // Every observation's index moves its way or not at all.
  for (size_t i = 0; i < y.size(); ++i) {
    double a = 0;
    for (int32_t j = 0; j < P; ++j) a += rows[i * static_cast<size_t>(P) + static_cast<size_t>(j)] * v.d[static_cast<size_t>(j)];
    EXPECT_GE(a, -1e-9) << "row " << i;
  }
  return v;
}

std::vector<double> Ones(size_t n) { return std::vector<double>(n, 1.0); }

TEST(Separation, CompleteQuasiAndOverlapping) {
  // x = 1..20 (scaled to at most 1), ones above 10.
  std::vector<double> x;
  std::vector<int> y;
  for (int t = 1; t <= 20; ++t) x.push_back(t / 20.0), y.push_back(t > 10);
  Verdict complete = Check({Ones(20), x}, y);
  ASSERT_TRUE(complete.separated);
  EXPECT_GT(complete.d[1], 0.0);
  // The cut lies between 10 and 11: -d0/d1 in [0.5, 0.55].
  EXPECT_GE(-complete.d[0] / complete.d[1], 0.5 - 1e-12);
  EXPECT_LE(-complete.d[0] / complete.d[1], 0.55 + 1e-12);

  // Quasi-complete: one more observation at the cut, a one.
  x.push_back(0.5), y.push_back(1);
  EXPECT_TRUE(Check({Ones(21), x}, y).separated);

  // Overlap on both sides of the cut: a maximum exists.
  y[8] = 1, y[11] = 0;
  EXPECT_FALSE(Check({Ones(21), x}, y).separated);
}

TEST(Separation, ManyRowsSiftedFromASample) {
  // 5000 rows: the first working set is every fifth row, which places the
  // cut only to within 5 rows; the rows it misplaces join the set.
  constexpr int R = 5000;
  std::vector<double> x;
  std::vector<int> y;
  for (int t = 1; t <= R; ++t) x.push_back(static_cast<double>(t) / R), y.push_back(t > 2502);
  const Verdict v = Check({Ones(R), x}, y);
  ASSERT_TRUE(v.separated);
  EXPECT_GE(-v.d[0] / v.d[1], 2502.0 / R - 1e-9);
  EXPECT_LE(-v.d[0] / v.d[1], 2503.0 / R + 1e-9);
  // One zero among the ones far off the cut overlaps them.
  y[4000] = 0;
  EXPECT_FALSE(Check({Ones(R), x}, y).separated);
}

TEST(Separation, ADummyWhoseGroupIsAllOnesIsTheOnlyDirection) {
  // z overlaps across the outcomes; every observation with D = 1 is a one.
  const std::vector<double> z = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.15, 0.35, 0.55, 0.75, 0.9, 1.0};
  const std::vector<double> D = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1};
  const std::vector<int> y = {0, 1, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1};
  const Verdict v = Check({Ones(14), z, D}, y);
  ASSERT_TRUE(v.separated);
  EXPECT_NEAR(v.d[0], 0.0, 1e-12);
  EXPECT_NEAR(v.d[1], 0.0, 1e-12);
  EXPECT_GT(v.d[2], 0.5);

  // A copy of z beside it: the copy's column is a combination of the
  // columns before it and takes nothing of the direction.
  const Verdict w = Check({Ones(14), z, z, D}, y);
  ASSERT_TRUE(w.separated);
  EXPECT_NEAR(w.d[1], 0.0, 1e-12);
  EXPECT_NEAR(w.d[2], 0.0, 1e-12);
  EXPECT_GT(w.d[3], 0.5);
}

TEST(Separation, VerdictsOfHighsOnRandomOutcomes) {
  std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + "/separation_reference.txt");
  ASSERT_TRUE(in.good());
  std::string line, name;
  int cases = 0, separated = 0;
  while (std::getline(in, line)) {
    std::istringstream head(line);
    std::string word;
    int64_t R = 0;
    int expected = 0;
    Rows rows;
    head >> word >> name >> R >> rows.P >> expected;
    ASSERT_EQ(word, "case");
    ASSERT_TRUE(std::getline(in, line));
    std::istringstream values(line);
    values >> word;
    for (double v; values >> v;) rows.values.push_back(v);
    ASSERT_EQ(static_cast<int64_t>(rows.values.size()), R * rows.P) << name;
    TempLevel level;
    std::vector<double> d(static_cast<size_t>(rows.P));
    const bool verdict = Separates(rows, d.data());
    EXPECT_EQ(verdict, expected != 0) << name;
    if (verdict) {
      // The direction separates: no row against it, some along it.
      double top = 0;
      for (int64_t i = 0; i < R; ++i) {
        double a = 0;
        for (int32_t j = 0; j < rows.P; ++j) a += rows.values[static_cast<size_t>(i * rows.P + j)] * d[static_cast<size_t>(j)];
        EXPECT_GE(a, -1e-9) << name << " row " << i;
        top = std::max(top, a);
      }
      EXPECT_GT(top, 1e-7) << name;
    }
    ++cases;
    separated += expected;
  }
  EXPECT_EQ(cases, 240);
  EXPECT_GT(separated, 100);
  EXPECT_GT(cases - separated, 80);
}

TEST(Separation, NothingToCheck) {
  TempLevel level;
  double d[2] = {5, 5};
  Rows none{{}, 2};
  EXPECT_FALSE(Separates(none, d));
  EXPECT_EQ(d[0], 0.0);
  Rows no_parameters{{1, 0.5}, 0};
  EXPECT_FALSE(Separates(no_parameters, d));
  // A zero row separates nothing.
  Rows zero{{0, 0}, 2};
  EXPECT_FALSE(Separates(zero, d));
}

}  // namespace
