// The last regression as the wizards see it, kept apart from the list
// parsers: the interpreter's lag-card names clash with theirs.
#include "wizards/model/lastregression.h"

#include "instructions/shared/regressors.h"
#include "wizards/model/varwizards.h"
bool LastRegressionUsable() {
  const LastRegressionView last = ReadLastRegression();
  return last.kind != 0 && (last.kind & kRegKindRegressors) != 0 && last.regressors != nullptr;
}

// Leaves *first and *last untouched when there is no usable regression, but fills them before the
// range is tested. A range of 5 to 4 therefore returns false with both already set, so callers
// must go by the result.
bool LastRegressionRange(int32_t* first, int32_t* last) {
  if (!LastRegressionUsable()) return false;
  const LastRegressionView view = ReadLastRegression();
  *first = view.first;
  *last = view.last;
  return view.first >= 1 && view.last >= view.first;
}

std::vector<SeriesNumberLag> LastRegressionRegressors(SeriesRecord** dependent) {
  *dependent = nullptr;
  std::vector<SeriesNumberLag> pairs;
  const LastRegressionView view = ReadLastRegression();
  // *dependent stays null on this path, so a caller must test it before use.
  if (!(view.kind & kRegKindRegressors) || view.count <= 0 || view.regressors == nullptr) return pairs;
  *dependent = view.dependent;
  for (int32_t i = 0; i < view.count; ++i) pairs.emplace_back(view.regressors[i].series, view.regressors[i].lag);
  return pairs;
}

std::vector<SeriesNumberLag> CurrentInstrumentPairs() {
  int32_t count = 0;
  const SeriesLagPair* list = CurrentInstruments(&count);
  std::vector<SeriesNumberLag> pairs;
  // With a count of 0 the loop does not run and list is not read.
  for (int32_t i = 0; i < count; ++i) pairs.emplace_back(list[i].series, list[i].lag);
  return pairs;
}
