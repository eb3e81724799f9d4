// Report-table operations that choose number pictures.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/report/report.h"

// One picture for the real cells of a block within the maximum width; the
// block's columns are widened to the picture. Returns the picture.
std::string ReportChooseBlockFormat(ReportTable& table, int32_t r1, int32_t r2, int32_t c1, int32_t c2,
                                    int max_width);
void ReportChooseColumnFormats(ReportTable& table, int32_t c1, int32_t c2, int max_width);

enum : int {
  kSymmetricCorrelationsAbove = 1,  // correlations above the diagonal, set aside
  kSymmetricBlocks = 4,             // cut wide matrices into blocks of columns
};

// Lays out the packed lower triangle of an n by n symmetric matrix (element
// (i, j), j <= i, at i(i+1)/2 + j) with its labels below the row cursor; the
// values are shown multiplied by the scale when one is given. The matrix is
// not changed. The row cursor ends at the row count.
void ReportPutSymmetricMatrix(ReportTable& table, const std::vector<std::string>& labels, const double* matrix,
                              int n, std::optional<double> scale, int flags);
