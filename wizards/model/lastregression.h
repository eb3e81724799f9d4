// What the regression wizards read of the last regression and of the
// current instrument list, as (series number, lag) pairs. Kept apart from
// lists.h, whose lag-list marker shares a name with the instructions' one.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

struct SeriesRecord;

using SeriesNumberLag = std::pair<int32_t, int32_t>;
// The regressors of the last regression when its coefficients are
// regressors' (empty otherwise); *dependent its dependent variable or null.
std::vector<SeriesNumberLag> LastRegressionRegressors(SeriesRecord** dependent);
std::vector<SeriesNumberLag> CurrentInstrumentPairs();
