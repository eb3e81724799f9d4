// Interim workspace seam: a small name table, plain arrays, series and temporary levels,
// until the workspace's own symbol tables, arrays, series table and pools are connected.
#include "core/exprhost.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/exprtypes.h"
#include "core/functable.h"
#include "core/missing.h"

namespace {
// An all-zero record is a valid empty string, which is why a zeroed block from PermAlloc needs no
// further setup. The capacity leaves out the terminating null.
struct StringRecord {
  char* text = nullptr;
  int32_t capacity = 0;
};
// Header of an array, separate from its element block. It is built inside raw blocks that are
// released without a destructor call, so its fields must stay trivially destructible.
struct ArrayObject {
  char name[33] = {0};
  void* data = nullptr;
  int element_type = 0;
  int shape = 0;
  int element_size = 0;
  int rows = 0;
  int columns = 0;
  // When set, HostArrayElement swaps the subscripts; rows and columns go on describing the block
  // as stored.
  bool transposed = false;
};
// Holds a std::vector, so it is made with new and released with delete, unlike the array headers
// in raw blocks.
struct SeriesObject {
  char name[33] = {0};
  // Position in g_series counted from 1.
  int number = 0;
  // Entry number that values[0] belongs to.
  int first = 1;
  std::vector<double> values;
};

std::map<std::string, HostSymbol> g_names;
std::vector<void*> g_owned;  // permanent blocks made here
std::vector<SeriesObject*> g_series;
int64_t* g_frame = nullptr;

// Returns zeroed memory that lives until HostResetVariables. A request for 0 bytes gets 1, so a
// null result can only mean failure.
void* PermAlloc(size_t bytes) {
  void* p = std::calloc(1, bytes ? bytes : 1);
  if (!p) RaiseOutOfMemory(static_cast<int64_t>(bytes));
  g_owned.push_back(p);
  return p;
}

// Stack of temporary blocks, with one bottom level from the start. Growing the outer vector moves
// only the owning pointers, so block addresses handed out stay valid until their level goes.
struct TempLevels {
  std::vector<std::vector<std::unique_ptr<char[]>>> levels{1};
  bool used = false;
} g_temp;

// Zeroes the elements, then gives reals the missing value and labels 16 blanks. Only the low 12
// bits of the type count.
void InitElements(void* data, int type, int count, int size) {
  std::memset(data, 0, static_cast<size_t>(count) * size);
  const int t = type & 0xFFF;
  for (int k = 0; k < count; ++k) {
    char* e = static_cast<char*>(data) + static_cast<size_t>(k) * size;
    if (t == et::kReal) std::memcpy(e, &MissingValue, sizeof(double));
    else if (t == et::kLabel) std::memset(e, ' ', 16);
  }
}
}  // namespace

// Defined variables are searched first, so they hide built-in functions of the same name. For a
// built-in the type field carries the function code. When nothing matches, the output is left
// untouched.
bool HostLookupName(const char* name, HostSymbol* out) {
  auto it = g_names.find(name);
  if (it != g_names.end()) {
    *out = it->second;
    return true;
  }
  if (const BuiltinFunction* f = FindBuiltinFunction(name)) {
    out->kind = kSymBuiltin;
    out->type = f->code;
    out->data = nullptr;
    out->signature = f->signature;
    return true;
  }
  return false;
}

int HostElementSize(int type) {
  const int t = type & 0xFFF;
  if (et::Aggregate(t) != 0) return sizeof(void*);
  switch (t) {
    case et::kInteger: return 4;
    case et::kReal: return 8;
    case et::kComplex: case et::kLabel: return 16;
    default: return sizeof(void*);
  }
}

// Arrays get only a header here; their data stays null until HostDimensionArray runs. Defining a
// name again points it at new storage, while the old storage remains until the reset.
void* HostDefineVariable(const char* name, int type) {
  type &= 0xFFF;
  void* storage = nullptr;
  const int agg = et::Aggregate(type);
  if (agg == et::kAggVector || agg == et::kAggRect || agg == et::kAggSymmetric || agg == et::kAggMatrix) {
    auto* a = static_cast<ArrayObject*>(PermAlloc(sizeof(ArrayObject)));
    new (a) ArrayObject();
    a->element_type = et::Base(type);
    // A matrix is stored as a rectangular array, so the element code needs only three shapes.
    a->shape = agg == et::kAggMatrix ? et::kAggRect : agg;
    a->element_size = HostElementSize(a->element_type);
    std::strncpy(a->name, name, 32);
    storage = a;
  } else if (agg == et::kAggSeries) {
    auto* s = new SeriesObject();
    std::strncpy(s->name, name, 32);
    g_series.push_back(s);
    s->number = static_cast<int>(g_series.size());
    storage = s;
  } else if (type == et::kString) {
    storage = PermAlloc(sizeof(StringRecord));
  } else {
    // Every scalar gets 16 bytes, enough for the largest element sizes, complex and label.
    storage = PermAlloc(16);
    InitElements(storage, type, 1, 16);
  }
  HostSymbol sym;
  sym.kind = kSymVariable;
  sym.type = type;
  sym.data = storage;
  g_names[name] = sym;
  return storage;
}

// Pointers to variables, their array data and series are all invalid after this, and series
// numbering starts again at 1. Temporary levels and the local frame are not touched.
void HostResetVariables() {
  g_names.clear();
  for (void* p : g_owned) std::free(p);
  g_owned.clear();
  for (SeriesObject* s : g_series) delete s;
  g_series.clear();
}

void* HostTempAlloc(size_t bytes) {
  g_temp.used = true;
  auto block = std::make_unique<char[]>(bytes ? bytes : 1);
  void* p = block.get();
  g_temp.levels.back().push_back(std::move(block));
  return p;
}
// Allocates one level under the top, so the block outlives the next HostPopTemp; with a single
// level it goes there. Unlike HostTempAlloc, it does not set the used flag.
void* HostTempAllocBelow(size_t bytes) {
  auto block = std::make_unique<char[]>(bytes ? bytes : 1);
  void* p = block.get();
  const size_t n = g_temp.levels.size();
  g_temp.levels[n >= 2 ? n - 2 : 0].push_back(std::move(block));
  return p;
}
int HostPushTemp() {
  g_temp.levels.emplace_back();
  // The result is the index of the level that was on top before the push: 0 for the first push.
  return static_cast<int>(g_temp.levels.size()) - 2;
}
void HostPopTemp() {
  // The bottom level is emptied but never removed, since the allocators rely on levels.back()
  // existing.
  if (g_temp.levels.size() > 1) g_temp.levels.pop_back();
  else g_temp.levels.back().clear();
}
void HostClearTempUsed() { g_temp.used = false; }
bool HostTempWasUsed() { return g_temp.used; }

// Reuses the buffer when the text fits and replaces it otherwise, so pointers from HostStringText
// may change content or dangle. The text must not lie in the record's own buffer.
void HostSetString(void* record, const char* text) {
  auto* r = static_cast<StringRecord*>(record);
  if (!text) text = "";
  const size_t n = std::strlen(text);
  // The test for capacity 0 forces a first allocation even for an empty text, which still needs
  // room for its terminator.
  if (r->capacity == 0 || static_cast<size_t>(r->capacity) < n) {
    std::free(r->text);
    r->text = static_cast<char*>(std::malloc(n + 1));
    if (!r->text) RaiseOutOfMemory(static_cast<int64_t>(n + 1));
    r->capacity = static_cast<int32_t>(n);
  }
  std::memcpy(r->text, text, n + 1);
}
const char* HostStringText(const void* record) {
  const auto* r = static_cast<const StringRecord*>(record);
  return (r && r->text) ? r->text : "";
}

// Fills a snapshot: dimensioning the array again later makes the copied data pointer and sizes
// stale.
bool HostArrayGet(const void* array, HostArrayInfo* out) {
  const auto* a = static_cast<const ArrayObject*>(array);
  if (!a) return false;
  out->data = a->data;
  out->element_type = a->element_type;
  out->shape = a->shape;
  out->element_size = a->element_size;
  out->rows = a->rows;
  out->columns = a->columns;
  out->transposed = a->transposed;
  return true;
}
void* HostNewInlineArray(int element_type) {
  auto* a = static_cast<ArrayObject*>(PermAlloc(sizeof(ArrayObject)));
  new (a) ArrayObject();
  a->element_type = element_type & 0xFFF;
  a->shape = et::kAggRect;
  a->element_size = HostElementSize(element_type);
  return a;
}
// The header goes with the current temporary level, whereas HostNewInlineArray makes a permanent
// one. Either has no data until it is dimensioned.
void* HostNewWorkArray(int element_type, int shape) {
  auto* a = static_cast<ArrayObject*>(HostTempAlloc(sizeof(ArrayObject)));
  new (a) ArrayObject();
  a->element_type = element_type & 0xFFF;
  a->shape = shape;
  a->element_size = HostElementSize(element_type);
  return a;
}
// A symmetric array stores one triangle: 3 rows give 3 * 4 / 2 = 6 elements. A vector counts its
// longer side, or 0 if either side is 0.
int HostArrayElementCount(const HostArrayInfo& info) {
  if (info.shape == et::kAggVector) return (info.rows == 0 || info.columns == 0) ? 0 : std::max(info.rows, info.columns);
  if (info.shape == et::kAggSymmetric) return info.rows * (info.rows + 1) / 2;
  return info.rows * info.columns;
}
void HostDimensionArray(void* array, int rows, int columns) {
  auto* a = static_cast<ArrayObject*>(array);
  if (!a || rows < 0 || columns < 0) RaiseError(615);
  // Vectors are kept as columns, so 1 by 5 becomes 5 by 1.
  if (a->shape == et::kAggVector && rows == 1) std::swap(rows, columns);
  HostArrayInfo info;
  info.shape = a->shape;
  info.rows = rows;
  info.columns = columns;
  const int count = HostArrayElementCount(info);
  a->rows = rows;
  a->columns = columns;
  a->transposed = false;
  // A fresh block is made each time, so old contents are not carried over. The earlier block stays
  // allocated until HostResetVariables.
  a->data = PermAlloc(static_cast<size_t>(count) * a->element_size);
  InitElements(a->data, a->element_type, count, a->element_size);
}
void HostSetArrayName(void* array, const char* name) {
  auto* a = static_cast<ArrayObject*>(array);
  std::strncpy(a->name, name, 32);
}
// Subscripts count from 1. Returns null for an array without data or a subscript out of range, but
// raises 615 for a null array. Vectors ignore j.
void* HostArrayElement(const void* array, int i, int j) {
  const auto* a = static_cast<const ArrayObject*>(array);
  if (!a) RaiseError(615);
  if (!a->data) return nullptr;
  char* base = static_cast<char*>(a->data);
  long index;
  if (a->shape == et::kAggVector) {
    if (i <= 0 || i > a->rows * a->columns) return nullptr;
    index = i - 1;
  } else if (a->shape == et::kAggSymmetric) {
    if (i <= 0 || j <= 0 || i > a->rows || j > a->rows) return nullptr;
    // The lower triangle is packed row by row, so (3,2) and (2,3) share index 3 * 2 / 2 + 1 = 4.
    const long r = std::max(i, j), c = std::min(i, j);
    index = r * (r - 1) / 2 + (c - 1);
  } else {
    // The swap must come before the range test, which compares against the stored dimensions.
    if (a->transposed) std::swap(i, j);
    if (i <= 0 || j <= 0 || i > a->rows || j > a->columns) return nullptr;
    // Columns are contiguous: with 4 rows, element (2,3) has index 1 + 2 * 4 = 9.
    index = (i - 1) + static_cast<long>(j - 1) * a->rows;
  }
  return base + index * a->element_size;
}
// Target and source must be different arrays, because dimensioning the target replaces its data
// before anything is copied.
void HostCopyArray(void* target, const void* source) {
  auto* t = static_cast<ArrayObject*>(target);
  const auto* s = static_cast<const ArrayObject*>(source);
  if (!s || !s->data) RaiseError(601, s ? s->name : "");
  HostDimensionArray(t, s->rows, s->columns);
  HostArrayInfo info;
  HostArrayGet(s, &info);
  const int count = HostArrayElementCount(info);
  if (t->element_size == s->element_size && t->shape == s->shape && !s->transposed) {
    std::memcpy(t->data, s->data, static_cast<size_t>(count) * s->element_size);
    return;
  }
  for (int i = 1; i <= s->rows; ++i)
    for (int j = 1; j <= s->columns; ++j) {
      const void* from = HostArrayElement(s, i, j);
      void* to = HostArrayElement(t, i, j);
      // Copies raw bytes without converting types. When a full array goes into a symmetric one,
      // (1,2) and (2,1) share a slot and the later write, from the lower triangle, stays.
      if (from && to) std::memcpy(to, from, std::min(t->element_size, s->element_size));
    }
}
// Header and data come from the same level, so they expire together; with below set, the copy
// survives the next HostPopTemp.
void* HostArrayCopy(const void* array, bool below) {
  auto alloc = [below](size_t n) { return below ? HostTempAllocBelow(n) : HostTempAlloc(n); };
  const auto* s = static_cast<const ArrayObject*>(array);
  auto* a = static_cast<ArrayObject*>(alloc(sizeof(ArrayObject)));
  new (a) ArrayObject(*s);
  a->transposed = false;
  // The copy is stored untransposed, so a transposed 2 by 3 source becomes a plain 3 by 2 array.
  if (s->transposed) std::swap(a->rows, a->columns);
  HostArrayInfo info;
  HostArrayGet(a, &info);
  const int count = HostArrayElementCount(info);
  a->data = alloc(static_cast<size_t>(count) * s->element_size);
  // An array never dimensioned yields a copy with no data either.
  if (!s->data) {
    a->data = nullptr;
    return a;
  }
  if (!s->transposed) {
    std::memcpy(a->data, s->data, static_cast<size_t>(count) * s->element_size);
    return a;
  }
  for (int i = 1; i <= a->rows; ++i)
    for (int j = 1; j <= a->columns; ++j) std::memcpy(HostArrayElement(a, i, j), HostArrayElement(s, i, j), s->element_size);
  return a;
}

double* HostSeriesElement(void* series, int entry) {
  auto* s = static_cast<SeriesObject*>(series);
  if (!s) RaiseError(615);
  // With first at 5, entry 7 is values[2]. Entries outside the stored run give null.
  const long k = static_cast<long>(entry) - s->first;
  if (k < 0 || k >= static_cast<long>(s->values.size())) return nullptr;
  return &s->values[k];
}
void* HostSeriesByNumber(int number) {
  if (number <= 0 || number > static_cast<int>(g_series.size())) return nullptr;
  return g_series[number - 1];
}
int HostSeriesNumber(const void* series) { return series ? static_cast<const SeriesObject*>(series)->number : 0; }

int64_t* HostFormulaCode(void*) { return nullptr; }
const char* HostFormulaName(const void*) { return ""; }

int64_t* HostLocalFrame() { return g_frame; }
// Only the pointer is kept; the frame's memory stays with the caller.
void HostSetLocalFrame(int64_t* frame) { g_frame = frame; }

// Test support until the series table is connected: store values from an entry on.
void HostStubSetSeries(void* series, int first, const double* values, int count) {
  // Replaces all earlier values, so pointers from HostSeriesElement must not be used afterwards.
  auto* s = static_cast<SeriesObject*>(series);
  s->first = first;
  s->values.assign(values, values + count);
}
