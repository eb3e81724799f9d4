#include "numerics/stats/sort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/base/missing.h"

namespace {
// From this many valid values on, the radix sort beats sorting pointers.
constexpr int32_t kRadixSortFrom = 4096;

// A key whose unsigned order is the values' order; -0 and 0 compare equal
// and share one key.
inline uint64_t OrderKey(double x) {
  if (x == 0.0) x = 0.0;
  uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits >> 63 ? ~bits : bits | (uint64_t(1) << 63);
}

// Sorts the v valid admitted entries of data[first..last] into index[0..v-1]
// with a stable radix sort of their keys taken in entry order, so that equal
// values keep entry order (descending sorts the complemented keys). Keys and
// entry offsets move together, so the values are read once, in order, rather
// than through pointers at every comparison. False, with index untouched,
// when a valid value is a NaN (no order).
bool RadixSortValid(const double* data, int32_t first, int32_t last, const uint8_t* mask, bool ascending,
                    const double** index, int32_t v) {
  constexpr int kBits = 11, kPasses = 6;  // 6 x 11 bits cover the 64
  constexpr uint32_t kBuckets = 1u << kBits, kDigit = kBuckets - 1;
  // The second key buffer is index[0..v-1] itself (8 bytes a slot, like a
  // key), written and read through memcpy; the pointers go in at the end.
  auto keys = std::make_unique_for_overwrite<uint64_t[]>(size_t(v));
  auto offsets = std::make_unique_for_overwrite<uint32_t[]>(2 * size_t(v));
  std::vector<uint32_t> counts(size_t(kPasses) * kBuckets, 0);
  static_assert(sizeof(const double*) == sizeof(uint64_t));
  unsigned char *k = reinterpret_cast<unsigned char*>(keys.get()), *k2 = reinterpret_cast<unsigned char*>(index);
  uint32_t *o = offsets.get(), *o2 = o + v;
  auto key_at = [](const unsigned char* buffer, int32_t i) {
    uint64_t key;
    std::memcpy(&key, buffer + size_t(i) * 8, 8);
    return key;
  };
  const uint64_t flip = ascending ? 0 : ~uint64_t(0);
  int32_t n = 0;
  for (int32_t t = first; t <= last; ++t) {
    if ((mask && !mask[t]) || !IsValidValue(data + t)) continue;
    if (std::isnan(data[t]) || n == v) return false;
    const uint64_t key = OrderKey(data[t]) ^ flip;
    std::memcpy(k + size_t(n) * 8, &key, 8);
    o[n++] = static_cast<uint32_t>(t - first);
    for (int p = 0; p < kPasses; ++p) ++counts[p * kBuckets + ((key >> (p * kBits)) & kDigit)];
  }
  if (n != v) return false;
  for (int p = 0; p < kPasses; ++p) {
    const int shift = p * kBits;
    uint32_t* c = &counts[p * kBuckets];
    if (c[(key_at(k, 0) >> shift) & kDigit] == static_cast<uint32_t>(v)) continue;  // one digit: nothing moves
    uint32_t sum = 0;
    for (uint32_t d = 0; d < kBuckets; ++d) {
      const uint32_t x = c[d];
      c[d] = sum;
      sum += x;
    }
    for (int32_t i = 0; i < v; ++i) {
      const uint64_t key = key_at(k, i);
      const uint32_t at = c[(key >> shift) & kDigit]++;
      std::memcpy(k2 + size_t(at) * 8, &key, 8);
      o2[at] = o[i];
    }
    std::swap(k, k2);
    std::swap(o, o2);
  }
  const double* base = data + first;
  for (int32_t i = 0; i < v; ++i) index[i] = base + o[i];
  return true;
}
}  // namespace

void BuildSortedValidIndex(const double* data, int32_t first, int32_t last, const uint8_t* mask,
                           bool ascending, const double** index, int32_t* s, int32_t* v) {
  if (last < first) {
    *s = *v = 0;
    return;
  }
  const int32_t N = last - first + 1;
  int32_t front = 0, back = N - 1;
  for (int32_t t = first; t <= last; ++t) {
    if (!mask || mask[t])
      index[front++] = data + t;
    else
      index[back--] = data + t;
  }
  *s = front;

  // Missing values move behind the valid ones.
  int32_t vend = front;
  for (int32_t j = 0; j < vend; ++j) {
    if (IsValidValue(index[j])) continue;
    while (vend > j + 1 && !IsValidValue(index[vend - 1])) --vend;
    if (vend == j + 1) {
      vend = j;
      break;
    }
    std::swap(index[j], index[vend - 1]);
    --vend;
  }
  *v = vend;

  // Equal values stay in entry order either way: with the address breaking
  // ties the order is total, so any sort gives the one arrangement. A NaN
  // that is not the missing value would break it: the shell sort below
  // copes with that.
  if (vend >= kRadixSortFrom && RadixSortValid(data, first, last, mask, ascending, index, vend)) return;
  auto out_of_order = [ascending](const double* a, const double* b) {
    if (*a == *b) return a > b;
    return ascending ? *a > *b : *a < *b;
  };
  if (std::none_of(index, index + vend, [](const double* p) { return std::isnan(*p); })) {
    std::sort(index, index + vend, [&](const double* a, const double* b) { return out_of_order(b, a); });
    return;
  }
  for (int32_t gap = vend / 2; gap > 0; gap /= 2)
    for (int32_t k = gap; k < vend; ++k)
      for (int32_t i = k - gap; i >= 0 && out_of_order(index[i], index[i + gap]); i -= gap)
        std::swap(index[i], index[i + gap]);
}

namespace {
// Where the p-fractile of v sorted values lies: position c and the weight d
// of position c + 1 (0 when the fractile is position c itself).
bool FractilePosition(int32_t v, double p, int32_t* c, double* d) {
  if (v < 1 || !IsValidValue(p)) return false;
  // A p outside 0..1 reads the nearest end rather than outside the values.
  p = p < 0.0 ? 0.0 : p > 1.0 ? 1.0 : p;
  const double x = (v - 1) * p + 1e-10;
  const double cf = std::floor(x);
  *d = x - cf - 1e-10;
  *c = static_cast<int32_t>(cf);
  if (*c > v - 1) *c = v - 1;
  if (!(*d > 1e-11 && *c < v - 1)) *d = 0.0;
  return true;
}
}  // namespace

double FractileFromSortedIndex(const double* const* index, int32_t v, double p) {
  int32_t c = 0;
  double d = 0.0;
  if (!FractilePosition(v, p, &c, &d)) return MissingValue;
  if (d > 0.0) return (1.0 - d) * *index[c] + d * *index[c + 1];
  return *index[c];
}

double FractileFromSorted(const double* sorted, int32_t v, double p) {
  int32_t c = 0;
  double d = 0.0;
  if (!FractilePosition(v, p, &c, &d)) return MissingValue;
  if (d > 0.0) return (1.0 - d) * sorted[c] + d * sorted[c + 1];
  return sorted[c];
}

namespace {
// Puts the values of the sorted ranks (ascending, all in lo..hi-1) in their
// sorted places: the middle rank first, then each side on its own part.
void SelectRanks(double* values, int32_t lo, int32_t hi, const int32_t* ranks, size_t count) {
  if (count == 0 || hi - lo < 2) return;
  const size_t mid = count / 2;
  const int32_t r = ranks[mid];
  std::nth_element(values + lo, values + r, values + hi);
  SelectRanks(values, lo, r, ranks, mid);
  SelectRanks(values, r + 1, hi, ranks + mid + 1, count - mid - 1);
}
}  // namespace

void FractilesBySelection(double* values, int32_t v, const double* p, int32_t count, double* out) {
  std::vector<int32_t> ranks;
  for (int32_t i = 0; i < count; ++i) {
    int32_t c = 0;
    double d = 0.0;
    if (!FractilePosition(v, p[i], &c, &d)) continue;
    ranks.push_back(c);
    if (d > 0.0) ranks.push_back(c + 1);
  }
  std::sort(ranks.begin(), ranks.end());
  ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
  SelectRanks(values, 0, v, ranks.data(), ranks.size());
  for (int32_t i = 0; i < count; ++i) {
    int32_t c = 0;
    double d = 0.0;
    if (!FractilePosition(v, p[i], &c, &d)) {
      out[i] = MissingValue;
      continue;
    }
    out[i] = d > 0.0 ? (1.0 - d) * values[c] + d * values[c + 1] : values[c];
  }
}

int32_t FractilesOfValues(const double* data, int64_t n, const double* p, int32_t count, double* out) {
  int64_t v = 0;
  double lo = 0.0, hi = 0.0;
  for (int64_t i = 0; i < n; ++i) {
    const double x = data[i];
    if (!IsValidValue(x)) continue;
    if (v == 0 || x < lo) lo = x;
    if (v == 0 || x > hi) hi = x;
    ++v;
  }
  constexpr int64_t kBuckets = int64_t(1) << 16;
  const double scale = static_cast<double>(kBuckets) / (hi - lo);
  if (v < kBuckets || !(hi > lo) || !std::isfinite(scale) || !std::isfinite(hi - lo)) {
    std::vector<double> values;
    values.reserve(static_cast<size_t>(v));
    for (int64_t i = 0; i < n; ++i)
      if (IsValidValue(data[i])) values.push_back(data[i]);
    FractilesBySelection(values.data(), static_cast<int32_t>(v), p, count, out);
    return static_cast<int32_t>(v);
  }
  // Buckets of equal width between the extremes, in the order of the values:
  // only the values of the buckets that hold a wanted rank are gathered.
  auto bucket = [&](double x) { return std::min<int64_t>(static_cast<int64_t>((x - lo) * scale), kBuckets - 1); };
  std::vector<int64_t> below(kBuckets + 1, 0);  // values in the buckets before b
  for (int64_t i = 0; i < n; ++i)
    if (IsValidValue(data[i])) ++below[bucket(data[i]) + 1];
  for (int64_t b = 0; b < kBuckets; ++b) below[b + 1] += below[b];
  auto bucket_of_rank = [&](int64_t r) {
    return std::upper_bound(below.begin(), below.end(), r) - below.begin() - 1;
  };
  std::vector<int32_t> ranks;
  for (int32_t i = 0; i < count; ++i) {
    int32_t c = 0;
    double d = 0.0;
    if (!FractilePosition(static_cast<int32_t>(v), p[i], &c, &d)) continue;
    ranks.push_back(c);
    if (d > 0.0) ranks.push_back(c + 1);
  }
  std::vector<int64_t> gathered_below(kBuckets, -1);  // -1: bucket not wanted
  for (const int32_t r : ranks) gathered_below[bucket_of_rank(r)] = 0;
  int64_t gathered = 0;
  for (int64_t b = 0; b < kBuckets; ++b)
    if (gathered_below[b] >= 0) {
      gathered_below[b] = gathered;
      gathered += below[b + 1] - below[b];
    }
  std::vector<double> values(static_cast<size_t>(gathered));
  int64_t k = 0;
  for (int64_t i = 0; i < n; ++i)
    if (IsValidValue(data[i]) && gathered_below[bucket(data[i])] >= 0) values[k++] = data[i];
  // A rank among all values becomes a rank among the gathered ones.
  auto local = [&](int64_t r) {
    const int64_t b = bucket_of_rank(r);
    return static_cast<int32_t>(r - below[b] + gathered_below[b]);
  };
  std::vector<int32_t> local_ranks;
  for (const int32_t r : ranks) local_ranks.push_back(local(r));
  std::sort(local_ranks.begin(), local_ranks.end());
  local_ranks.erase(std::unique(local_ranks.begin(), local_ranks.end()), local_ranks.end());
  SelectRanks(values.data(), 0, static_cast<int32_t>(gathered), local_ranks.data(), local_ranks.size());
  for (int32_t i = 0; i < count; ++i) {
    int32_t c = 0;
    double d = 0.0;
    if (!FractilePosition(static_cast<int32_t>(v), p[i], &c, &d)) {
      out[i] = MissingValue;
      continue;
    }
    const double a = values[static_cast<size_t>(local(c))];
    out[i] = d > 0.0 ? (1.0 - d) * a + d * values[static_cast<size_t>(local(c + 1))] : a;
  }
  return static_cast<int32_t>(v);
}

void CumulativeWeightsFromSortedIndex(const double* const* index, const double* series_base,
                                      const double* weights, double* out, int32_t v) {
  double sum = 0.0;
  for (int32_t i = 0; i < v; ++i) {
    sum += weights[index[i] - series_base];
    out[i] = sum;
  }
  for (int32_t i = 0; i < v; ++i) out[i] /= sum;
}

double WeightedFractileFromSortedIndex(const double* const* index, const double* cum, int32_t v, double p) {
  if (v < 1 || !IsValidValue(p)) return MissingValue;
  const double start = std::trunc(v * (p < 0.0 ? 0.0 : p > 1.0 ? 1.0 : p));
  const int32_t b = start > v - 1 ? v - 1 : static_cast<int32_t>(start);
  const int32_t step = v / 10 > 1 ? v / 10 : 1;
  int32_t lo = b, hi = b;
  if (p <= cum[b]) {
    while (lo > 0 && p <= cum[lo]) {
      hi = lo;
      lo = lo - step > 0 ? lo - step : 0;
    }
  } else {
    while (hi < v - 1 && p > cum[hi]) {
      lo = hi;
      hi = hi + step < v - 1 ? hi + step : v - 1;
    }
  }
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (cum[mid] < p)
      lo = mid;
    else
      hi = mid;
  }
  return cum[lo] >= p ? *index[lo] : *index[hi];
}

void RanksFromSortedIndex(const double* const* index, double* ranks, const double* series_base, int32_t N,
                          int32_t v) {
  int32_t group_end = 0;  // 1-based last position of the current tie group
  double rank = 0.0;
  for (int32_t i = 1; i <= N; ++i) {
    const double* p = index[i - 1];
    if (i > v) {
      ranks[p - series_base] = MissingValue;
      continue;
    }
    if (i > group_end) {
      int32_t j = i;
      while (j < v && *index[j] == *p) ++j;
      group_end = j;
      rank = (i + j) / 2.0;
    }
    ranks[p - series_base] = rank;
  }
}

void SortIndexMultiKey(const double* A, int32_t n, int32_t m, int32_t key_count, const int32_t* keys,
                       int32_t* perm) {
  for (int32_t i = 0; i < n; ++i) perm[i] = i;
  // > 0 when row a belongs after row b.
  auto compare = [&](int32_t a, int32_t b) {
    for (int32_t k = 0; k < key_count; ++k) {
      const int32_t key = keys[k];
      const int32_t col = key < 0 ? -key : key;
      if (key == 0 || col > m) continue;
      const double x = A[a + static_cast<int64_t>(col - 1) * n];
      const double y = A[b + static_cast<int64_t>(col - 1) * n];
      if (x == y) continue;
      if (x > y) return key > 0 ? 1 : -1;
      if (x < y) return key > 0 ? -1 : 1;
    }
    return 0;
  };
  for (int32_t gap = n / 2; gap > 0; gap /= 2)
    for (int32_t k = gap; k < n; ++k)
      for (int32_t i = k - gap; i >= 0 && compare(perm[i], perm[i + gap]) > 0; i -= gap)
        std::swap(perm[i], perm[i + gap]);
}

void SwapInt32(void* a, void* b) {
  int32_t x, y;
  std::memcpy(&x, a, 4);
  std::memcpy(&y, b, 4);
  std::memcpy(a, &y, 4);
  std::memcpy(b, &x, 4);
}

void SwapBytes(void* a, void* b, size_t element_size) {
  auto* pa = static_cast<unsigned char*>(a);
  auto* pb = static_cast<unsigned char*>(b);
  for (size_t i = 0; i < element_size; ++i) std::swap(pa[i], pb[i]);
}

void HeapSortElements(void* base, int32_t n, size_t element_size, const ElementCompare& compare) {
  if (n < 2) return;
  auto* bytes = static_cast<unsigned char*>(base);
  auto at = [&](int32_t i) { return bytes + static_cast<size_t>(i) * element_size; };
  auto swap = [&](int32_t i, int32_t j) {
    if (element_size == 4)
      SwapInt32(at(i), at(j));
    else
      SwapBytes(at(i), at(j), element_size);
  };
  auto sift_down = [&](int32_t root, int32_t end) {
    for (;;) {
      int32_t child = 2 * root + 1;
      if (child > end) return;
      if (child + 1 <= end && compare(at(child), at(child + 1)) < 0) ++child;
      if (compare(at(root), at(child)) < 0) {
        swap(root, child);
        root = child;
      } else {
        return;
      }
    }
  };
  for (int32_t start = n / 2 - 1; start >= 0; --start) sift_down(start, n - 1);
  for (int32_t i = n - 1; i > 0; --i) {
    swap(0, i);
    sift_down(0, i - 1);
  }
}

int32_t BisectSortedList(const void* base, int32_t n, size_t element_size, const ElementCompare& compare,
                         const void* key) {
  if (n < 1) return 0;
  const auto* bytes = static_cast<const unsigned char*>(base);
  auto item = [&](int32_t i) { return bytes + static_cast<size_t>(i) * element_size; };
  if (compare(key, item(0)) <= 0) return 0;
  // Invariant: item lo is below the key; the answer lies in (lo, hi].
  int32_t lo = 0, hi = n - 1;
  if (compare(key, item(hi)) > 0) return n - 1;
  while (hi - lo > 1) {
    const int32_t mid = lo + (hi - lo) / 2;
    if (compare(key, item(mid)) > 0)
      lo = mid;
    else
      hi = mid;
  }
  return hi;
}
