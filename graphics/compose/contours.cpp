/*
 * Draws the level lines of a function given on a grid, one cell at a time. Each cell is split into
 * four triangles that meet at its centre, where the height is taken as the mean of the corners.
 * Within a triangle the surface is treated as flat, so a level gives at most one straight piece,
 * chosen from a table by the signs at the three vertices. Each piece is recorded as a stroke of
 * its own.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/base/missing.h"
#include "graphics/compose/compose.h"
#include "graphics/record/recorder.h"

namespace {
// The case of a triangle by the signs (-1, 0, 1, offset by one) of its three
// vertices: 0 no line; 1-3 from vertex to vertex (1-2, 2-3, 3-1); 4-6 from a
// vertex to the opposite side (1 to 2-3, 2 to 3-1, 3 to 1-2); 7-9 between
// two sides (1-2 and 2-3, 2-3 and 3-1, 3-1 and 1-2).
constexpr int kCase[3][3][3] = {{{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
                                {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
                                {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}}};
}  // namespace

void VgrWriteContours(const double* x, const double* y, int32_t nx, int32_t ny, const double* f, const double* levels,
                      int32_t level_count, const GraphAxisMap& x_map, const GraphAxisMap& y_map) {
  std::vector<double> z;
  for (int32_t k = 0; k < level_count; ++k)
    if (std::isfinite(levels[k])) z.push_back(levels[k]);
  // The range test and the binary search below both rely on ascending levels.
  std::sort(z.begin(), z.end());
  if (z.empty() || nx < 2 || ny < 2) return;
  const auto at = [&](int64_t i, int64_t j) { return f[i + int64_t{nx} * j]; };
  // The corners run round the cell, so neighbours in this order share an edge and form a triangle
  // with the centre.
  constexpr int kCornerI[4] = {0, 1, 1, 0};
  constexpr int kCornerJ[4] = {0, 0, 1, 1};

  for (int64_t j = ny - 2; j >= 0; --j)
    for (int64_t i = 0; i + 1 < nx; ++i) {
      double corner[4];
      bool valid = true;
      for (int m = 0; m < 4; ++m) {
        corner[m] = at(i + kCornerI[m], j + kCornerJ[m]);
        valid = valid && IsValidValue(corner[m]);
      }
      // One invalid corner drops the whole cell, since the centre needs all four.
      if (!valid) continue;
      const double dmin = std::min(std::min(corner[0], corner[1]), std::min(corner[2], corner[3]));
      const double dmax = std::max(std::max(corner[0], corner[1]), std::max(corner[2], corner[3]));
      if (dmax < z.front() || dmin > z.back()) continue;
      // Vertex 0 is the cell's centre, 1-4 its corners.
      double xh[5], yh[5], h[5];
      int sign[5];
      xh[0] = 0.5 * (x[i] + x[i + 1]);
      yh[0] = 0.5 * (y[j] + y[j + 1]);
      for (int m = 1; m <= 4; ++m) {
        xh[m] = x[i + kCornerI[m - 1]];
        yh[m] = y[j + kCornerJ[m - 1]];
      }
      // Visits just the levels within the cell's range: for levels 1, 2, 3, 4 and corners from 1.5
      // to 3, these are 2 and 3.
      for (auto level = std::lower_bound(z.begin(), z.end(), dmin); level != z.end() && *level <= dmax; ++level) {
        for (int m = 1; m <= 4; ++m) h[m] = corner[m - 1] - *level;
        h[0] = 0.25 * (h[1] + h[2] + h[3] + h[4]);
        // An exact 0 has its own sign, so a line through a vertex ends there and needs no
        // interpolation.
        for (int m = 0; m <= 4; ++m) sign[m] = h[m] > 0 ? 1 : h[m] < 0 ? -1 : 0;
        for (int m = 1; m <= 4; ++m) {
          const int v[3] = {0, m, m == 4 ? 1 : m + 1};
          // A triangle lying wholly on the level has no line.
          if (sign[v[0]] == 0 && sign[v[1]] == 0 && sign[v[2]] == 0) continue;
          // Signs (-1, 1, 1) give case 9: the first vertex is cut off from the other two.
          const int kind = kCase[sign[v[0]] + 1][sign[v[1]] + 1][sign[v[2]] + 1];
          // The level misses the triangle or touches it at a single vertex.
          if (kind == 0) continue;
          const auto vertex = [&](int a, double* px, double* py) {
            *px = xh[v[a]];
            *py = yh[v[a]];
          };
          // Linear interpolation to height 0. Heights -1 at x = 0 and 3 at x = 4 give x = 1. The
          // table asks for a crossing only where the two ends have opposite signs, so the divisor
          // is not 0.
          const auto crossing = [&](int a, int b, double* px, double* py) {
            const int p = v[a], q = v[b];
            *px = (h[q] * xh[p] - h[p] * xh[q]) / (h[q] - h[p]);
            *py = (h[q] * yh[p] - h[p] * yh[q]) / (h[q] - h[p]);
          };
          double x1, y1, x2, y2;
          // The arguments count vertices from 0, while the table's description counts them from 1.
          switch (kind) {
            case 1: vertex(0, &x1, &y1); vertex(1, &x2, &y2); break;
            case 2: vertex(1, &x1, &y1); vertex(2, &x2, &y2); break;
            case 3: vertex(2, &x1, &y1); vertex(0, &x2, &y2); break;
            case 4: vertex(0, &x1, &y1); crossing(1, 2, &x2, &y2); break;
            case 5: vertex(1, &x1, &y1); crossing(2, 0, &x2, &y2); break;
            case 6: vertex(2, &x1, &y1); crossing(0, 1, &x2, &y2); break;
            case 7: crossing(0, 1, &x1, &y1); crossing(1, 2, &x2, &y2); break;
            case 8: crossing(1, 2, &x1, &y1); crossing(2, 0, &x2, &y2); break;
            default: crossing(2, 0, &x1, &y1); crossing(0, 1, &x2, &y2); break;
          }
          VgrWriteMoveTo(GraphAxisMapValue(x1, x_map), GraphAxisMapValue(y1, y_map));
          VgrWriteLineTo(GraphAxisMapValue(x2, x_map), GraphAxisMapValue(y2, y_map));
          VgrWriteStrokePath();
        }
      }
    }
}
