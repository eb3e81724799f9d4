// The last regression as the forecast wizards see it (apart from the list
// parsers: the interpreter's lag-card names clash with theirs).
#include "instructions/shared/regressors.h"
#include "wizards/model/varwizards.h"

bool LastRegressionUsable() {
  const LastRegressionView last = ReadLastRegression();
  return last.kind != 0 && (last.kind & kRegKindRegressors) != 0 && last.regressors != nullptr;
}

bool LastRegressionRange(int32_t* first, int32_t* last) {
  if (!LastRegressionUsable()) return false;
  const LastRegressionView view = ReadLastRegression();
  *first = view.first;
  *last = view.last;
  return view.first >= 1 && view.last >= view.first;
}
