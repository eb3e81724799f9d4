// Helpers of the regression-numerics tests: series views over vectors,
// ranges, the R reference blocks, and a temporary level per test.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/base/mem.h"
#include "core/workspace/ranges.h"
#include "tests/numerics/reference_data.h"

using Vec = std::vector<double>;

// A view of v as entries 1..size.
inline EntryValues View(Vec& v) { return EntryValues{v.data(), 1, static_cast<int32_t>(v.size())}; }
inline EntryRange Range(int32_t first, int32_t last) {
  EntryRange r;
  r.first = first;
  r.last = last;
  r.defaultsPending = false;
  return r;
}
// Blocks of data/regression_reference.txt (make_regression_reference.R).
inline const ReferenceMatrix& RegRef(const std::string& name) {
  static const std::map<std::string, ReferenceMatrix> table = LoadReferenceBlocks("regression_reference.txt");
  return table.at(name);
}

// Every test runs on a temporary level of its own.
class TempLevelTest : public ::testing::Test {
 protected:
  void SetUp() override { level_ = MemPushTemp(); }
  void TearDown() override {
    MemPopTempTo(level_ + 1);
    MemPopTemp();
  }
  int level_ = 0;
};
