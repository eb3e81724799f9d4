// The free-format table writer of COPY: blank-separated values, a block of
// values a line, missing values NA centred in the options' width. The PRN,
// CDF, HTML, TeX and tab writers are the core's cell writers.
#pragma once
#include "core/report/cellwriters.h"

void FreeCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                    const void* value, const char* format);
