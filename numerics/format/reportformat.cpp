/*
 * Chooses number formats from the contents of report cells, and lays out a packed symmetric matrix
 * as a labelled table. For a block of cells, the real values are fed to a format accumulator, and
 * the resulting picture and width are then applied to the block and its columns. The matrix layout
 * works on a copy, picks one format for it and writes it as one or more column blocks, one below
 * another, each with its own header and row labels.
 */
#include "numerics/format/reportformat.h"

#include <algorithm>
#include <cmath>

#include "numerics/format/pictures.h"

std::string ReportChooseBlockFormat(ReportTable& table, int32_t r1, int32_t r2, int32_t c1, int32_t c2,
                                    int max_width) {
  NumberFormatAccumulator acc;
  NumberFormatInit(acc, max_width);
  ReportBlock b;
  if (ReportNormaliseBlock(table, r1, r2, c1, c2, &b))
    for (int32_t r = b.r1; r <= b.r2; ++r)
      for (int32_t c = b.c1; c <= b.c2; ++c) {
        ReportCell cell;
        if (ReportGetCell(table, r, c, &cell) && cell.kind == kReportCellReal) NumberFormatAccumulate(cell.real, acc);
      }
  // Without real cells the accumulator is still in its start state, and a max_width of 2 or more
  // then gives %2.0lf.
  const int width = NumberFormatMakePicture(acc, nullptr);
  ReportSetBlockFormat(table, r1, r2, c1, c2, acc.picture);
  ReportWidenColumns(table, c1, c2, width);
  return acc.picture;
}

void ReportChooseColumnFormats(ReportTable& table, int32_t c1, int32_t c2, int max_width) {
  const int32_t first = std::max(c1, 0);
  // A table without columns gives last = -1, so the loop does not run.
  const int32_t last = (c2 == kReportLastIndex || c2 >= table.columns) ? table.columns - 1 : c2;
  for (int32_t c = first; c <= last; ++c) ReportChooseBlockFormat(table, -1, kReportLastIndex, c, c, max_width);
}

void ReportPutSymmetricMatrix(ReportTable& table, const std::vector<std::string>& labels, const double* matrix,
                              int n, std::optional<double> scale, int flags) {
  if (n <= 0) return;
  const size_t count = static_cast<size_t>(n) * (n + 1) / 2;
  std::vector<double> a(matrix, matrix + count);
  if (scale)
    for (double& v : a) v *= *scale;
  // Decimals from the largest value, so that every value fits the width.
  const std::string format = PickCommonNumberFormat(a.data(), nullptr, true, static_cast<int>(count), 11);
  // Only the lower triangle is stored, so (i, j) with i < j is read as (j, i).
  auto at = [&](int i, int j) { return i >= j ? a[static_cast<size_t>(i) * (i + 1) / 2 + j] : a[static_cast<size_t>(j) * (j + 1) / 2 + i]; };
  auto label = [&](int i) {
    std::string s = i < static_cast<int>(labels.size()) ? labels[i] : std::string();
    return s.size() > 32 ? s.substr(0, 32) : s;  // labels are 33-character fields
  };
  int longest = 0;
  for (int i = 0; i < n; ++i) longest = std::max(longest, static_cast<int>(label(i).size()));
  const int l = longest + 1;
  // With a longest label of 14 characters, l is 15 and a block takes (99 - 15) / 12 = 7 columns.
  const int block = (flags & kSymmetricBlocks) ? std::max((99 - l) / 12, 1) : n;
  // Labels of more than 10 characters are staggered over two header rows, with every second column
  // of a block on the lower one.
  const bool alternate = l > 11;
  const int32_t common_format = ReportAddFormat(table, format);
  const int32_t correlation_format = (flags & kSymmetricCorrelationsAbove) ? ReportAddFormat(table, "%8.5lf") : -1;
  int32_t header = table.row_cursor + 1;
  for (int j0 = 0; j0 < n; j0 += block) {
    const int j1 = std::min(j0 + block, n);
    for (int j = j0; j < j1; ++j) {
      const int32_t row = alternate && ((j - j0) % 2 == 1) ? header + 1 : header;
      ReportSetText(table, row, j - j0 + 1, ReportFlagCentre, kReportNoSpan, label(j));
    }
    const int32_t body = header + (alternate ? 2 : 1);
    // Rows above the block hold only correlations, so without them they are left out.
    const int first_row = (flags & kSymmetricCorrelationsAbove) ? 0 : j0;
    for (int i = first_row; i < n; ++i) {
      const int32_t row = body + (i - first_row);
      ReportSetText(table, row, 0, ReportFlagLeft, kReportNoSpan, label(i));
      for (int j = j0; j < j1; ++j) {
        const int32_t column = j - j0 + 1;
        if (i >= j) {
          ReportSetReal(table, row, column, ReportFlagRight, at(i, j));
          ReportSetCellFormatOffset(table, row, column, common_format);
        } else if (flags & kSymmetricCorrelationsAbove) {
          // A positive scale cancels in this ratio. A zero diagonal element would divide by zero,
          // so a product that is not positive gives 0.
          const double product = at(i, i) * at(j, j);
          ReportSetReal(table, row, column, ReportFlagAside | ReportFlagRight,
                        product > 0 ? at(i, j) / std::sqrt(product) : 0.0);
          ReportSetCellFormatOffset(table, row, column, correlation_format);
        }
      }
    }
    ReportCursorToEnd(table);
    // Read after the cursor call, so that the next block's header follows the table as it now
    // stands.
    header = table.rows + 2;
  }
}
