// Sorting and order statistics.
//
// Series data, masks and rank outputs are entry-indexed: the value of entry t
// is data[t]. A sorted index holds pointers into the data so that every sorted
// position maps back to its entry.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

// Sorts the range first..last (mask: entry-indexed, 1 = use, null = all) into
// index (last - first + 1 pointers): positions 0..v-1 the valid values sorted
// (ties in entry order), v..s-1 the admitted entries with missing values,
// s..N-1 the excluded entries in reverse entry order.
void BuildSortedValidIndex(const double* data, int32_t first, int32_t last, const uint8_t* mask,
                           bool ascending, const double** index, int32_t* s, int32_t* v);

// p-fractile of the first v sorted values (linear interpolation); missing when v < 1.
double FractileFromSortedIndex(const double* const* index, int32_t v, double p);
// The same from v values sorted ascending.
double FractileFromSorted(const double* sorted, int32_t v, double p);
// out[i] = the p[i]-fractile of the v values, as from the values sorted, by
// selection rather than a full sort; the values are reordered.
void FractilesBySelection(double* values, int32_t v, const double* p, int32_t count, double* out);
// The same for the valid values among data[0..n-1], which stay as they are;
// returns their count. Only the values near the wanted ranks are copied.
int32_t FractilesOfValues(const double* data, int64_t n, const double* p, int32_t count, double* out);

// out_i = running sum of the weights (entry-indexed like the series at
// series_base) in sorted order, divided by the total.
void CumulativeWeightsFromSortedIndex(const double* const* index, const double* series_base,
                                      const double* weights, double* out, int32_t v);
double WeightedFractileFromSortedIndex(const double* const* index, const double* cumulative, int32_t v,
                                       double p);

// ranks is entry-indexed like series_base; the N - v entries past the valid
// part get the missing value; ties share their average position.
void RanksFromSortedIndex(const double* const* index, double* ranks, const double* series_base, int32_t N,
                          int32_t v);

// Permutation (0-based rows) sorting the rows of A (n x m, column-major) by the
// keys: column |K| (1-based), ascending for K > 0, descending for K < 0; keys of
// 0 or beyond m are ignored.
void SortIndexMultiKey(const double* A, int32_t n, int32_t m, int32_t key_count, const int32_t* keys,
                       int32_t* perm);

// compare(a, b) < 0 puts a before b. The comparison may raise.
using ElementCompare = std::function<int(const void*, const void*)>;
void HeapSortElements(void* base, int32_t n, size_t element_size, const ElementCompare& compare);
void SwapInt32(void* a, void* b);
void SwapBytes(void* a, void* b, size_t element_size);

// First index whose item is not below the key (compare(key, item) <= 0), or
// n - 1 when the key is above every item; 0 when n < 1.
int32_t BisectSortedList(const void* base, int32_t n, size_t element_size, const ElementCompare& compare,
                         const void* key);
