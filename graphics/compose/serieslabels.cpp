#include <algorithm>

#include "core/base/debugflags.h"
#include "core/base/mem.h"
#include "core/base/output.h"
#include "graphics/compose/compose.h"
#include "graphics/format/graphfile.h"
#include "graphics/record/recorder.h"

namespace {
// A temporary level of the pools for the label search, given back when the
// search ends normally (an error's reset releases it otherwise).
class TempLevelScope {
 public:
  TempLevelScope() : level_(MemPushTemp() + 1) {}
  ~TempLevelScope() {
    if (MemCurrentLevel() == level_) MemPopTemp();
  }
  TempLevelScope(const TempLevelScope&) = delete;
  TempLevelScope& operator=(const TempLevelScope&) = delete;

 private:
  int level_;
};

// Per series and per examined entry (from the w-th on): the band the line
// covers over the last w entries and the room left above and below it.
struct LabelBands {
  double* top;
  double* bottom;
  double* above;
  double* below;
};

// The highest and lowest of the last w positions at each entry from the
// w-th on, by monotonic queues of entry indices (the ring of w positions).
void SlidingBands(const int32_t* position, int64_t n, int64_t w, int64_t* ring_max, int64_t* ring_min,
                  LabelBands* b) {
  int64_t max_head = 0, max_size = 0, min_head = 0, min_size = 0;
  for (int64_t k = 0; k < n; ++k) {
    // The entry that leaves the window goes first, so the rings never hold more than w.
    if (max_size > 0 && ring_max[max_head] <= k - w) {
      max_head = (max_head + 1) % w;
      --max_size;
    }
    if (min_size > 0 && ring_min[min_head] <= k - w) {
      min_head = (min_head + 1) % w;
      --min_size;
    }
    while (max_size > 0 && position[ring_max[(max_head + max_size - 1) % w]] <= position[k]) --max_size;
    ring_max[(max_head + max_size++) % w] = k;
    while (min_size > 0 && position[ring_min[(min_head + min_size - 1) % w]] >= position[k]) --min_size;
    ring_min[(min_head + min_size++) % w] = k;
    if (k < w - 1) continue;
    const int64_t i = k - (w - 1);
    b->top[i] = position[ring_max[max_head]];
    b->bottom[i] = position[ring_min[min_head]];
    b->above[i] = 65536.0 - b->top[i];
    b->below[i] = b->bottom[i];
  }
}

// Room left for series t's label at one entry by series c.
void RoomAgainst(double t_top, double t_bottom, double c_top, double c_bottom, double* above, double* below) {
  if (t_bottom > c_top) {
    *above = 65536.0 - t_top;
    *below = t_bottom - c_top;
  } else if (t_top < c_bottom) {
    *below = t_bottom;
    *above = c_bottom - t_top;
  } else {
    *above = t_top - c_top > 4000 ? std::min(t_top - c_top, 65536.0 - t_top) : 0.0;
    *below = c_bottom - t_bottom > 4000 ? std::min(t_bottom, c_bottom - t_bottom) : 0.0;
  }
}
}  // namespace

void VgrWriteSeriesLabels(const GraphSetup& setup, const std::vector<std::string>& labels) {
  const int64_t n = int64_t{setup.last} - setup.first + 1;
  const size_t count = setup.series.size();
  if (n < 1 || count == 0) return;
  const int64_t w = n / 12 + 1;
  const int64_t m = n - w + 1;  // entries examined
  TempLevelScope level;
  int32_t* position = static_cast<int32_t*>(MemAllocTemp(n, sizeof(int32_t)));
  int64_t* ring_max = static_cast<int64_t*>(MemAllocTemp(w, sizeof(int64_t)));
  int64_t* ring_min = static_cast<int64_t*>(MemAllocTemp(w, sizeof(int64_t)));
  LabelBands* bands = static_cast<LabelBands*>(MemAllocTemp(static_cast<int64_t>(count), sizeof(LabelBands)));
  for (size_t s = 0; s < count; ++s) {
    double* block = static_cast<double*>(MemAllocTemp(4 * m, sizeof(double)));
    bands[s] = LabelBands{block, block + m, block + 2 * m, block + 3 * m};
    double v = 0.0;
    for (int64_t k = 0; k < n; ++k)
      position[k] = GraphValueCounts(setup, setup.series[s], setup.first + k, &v)
                        ? GraphAxisMapValue(v, setup.value_map)
                        : 0;
    SlidingBands(position, n, w, ring_max, ring_min, &bands[s]);
  }

  for (size_t t = 0; t < count; ++t)
    for (size_t c = 0; c < count; ++c) {
      if (c == t) continue;
      const LabelBands& bt = bands[t];
      const LabelBands& bc = bands[c];
      for (int64_t i = 0; i < m; ++i) {
        double above = 0.0, below = 0.0;
        RoomAgainst(bt.top[i], bt.bottom[i], bc.top[i], bc.bottom[i], &above, &below);
        bt.above[i] = std::min(bt.above[i], above);
        bt.below[i] = std::min(bt.below[i], below);
      }
    }

  const EntryAxisMap entries = MakeEntryAxisMap(setup.first, setup.last);
  for (size_t s = 0; s < count; ++s) {
    const LabelBands& b = bands[s];
    int64_t best = 0, most_above = 0, most_below = 0;
    for (int64_t i = 0; i < m; ++i) {
      const int32_t entry = static_cast<int32_t>(setup.first + (w - 1) + i);
      if (AlternativeMethodFlag)
        OutputPrintf("%ld(%ld), above %lf, below %lf\n", static_cast<int32_t>(s), entry, b.above[i], b.below[i]);
      if (i == 0 || std::min(b.above[i], b.below[i]) > std::min(b.above[best], b.below[best])) {
        best = i;
        if (AlternativeMethodFlag) OutputPrintf("Picking This One\n");
      }
      if (b.above[i] > b.above[most_above]) most_above = i;
      if (b.below[i] > b.below[most_below]) most_below = i;
    }
    int64_t at;
    bool put_above;
    const double room = std::min(b.above[best], b.below[best]);
    if (room > 0) {
      at = best;
      put_above = b.above[best] > room;
    } else if (b.above[most_above] > b.below[most_below]) {
      at = most_above;
      put_above = true;
    } else if (b.below[most_below] > 0) {
      at = most_below;
      put_above = false;
    } else {
      continue;
    }
    const int32_t x = EntryCentre(entries, setup.first + (w - 1) + at);
    const double y = put_above ? b.top[at] + 512 : b.bottom[at] - 512;
    VgrWriteOpcode(gop::PlacedText);
    VgrWriteFont(GraphParameterFont(kGpKeyFont));
    VgrWriteInt16(put_above ? 32 : 22);
    VgrWriteInt16(x);
    VgrWriteInt16(static_cast<int32_t>(std::clamp(y, 0.0, 65535.0)));
    VgrWriteText(s < labels.size() ? labels[s] : std::string(), kKeyLabelMax);
  }
}
