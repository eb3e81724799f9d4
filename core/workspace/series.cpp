/*
 * Keeps numbered tables of series records and manages the block of entries behind each record. The
 * prepare calls pass through CheckRange, which fills in range defaults and calls Reallocate when
 * the storage is too short; the write forms then widen the defined range and return a span over
 * the storage. Reads of a single entry go through SeriesElementPtr instead, which never allocates.
 * The tables, the constant, the pseudo records and the iteration cursor are file-level state
 * shared by these functions. After a pool reset, SeriesStateReset must run before SeriesTableInit,
 * or the latter would free a table array the pool has already taken back.
 */
#include "core/workspace/series.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/workspace/arrays.h"
#include "core/calendar/calendar.h"
#include "core/base/dynarray.h"
#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/workspace/ranges.h"
#include "core/workspace/symbols.h"
#include "core/base/typecodes.h"

int32_t DefaultLength = kRangeUnset;
int32_t DefaultComplexLength = 0;
uint8_t PanelLagCheck = 0;
int32_t CurrentEntry = 0;

namespace {

// Slots hold pointers, and a slot becomes null when its series leaves the table, so readers test
// for null before using a record.
DynArray* g_real = nullptr;     // SeriesRecord* per number
DynArray* g_complex = nullptr;  // SeriesRecord* per number - 1
SeriesRecord* g_constant = nullptr;
SeriesRecord g_mvgAvge;
SeriesRecord g_garchV;
SeriesRecord g_resids;
SeriesRecord g_marker;
// Cleared by SeriesStateReset so that the next EnsurePseudo sets up the pseudo records again.
bool g_pseudoReady = false;

SeriesListHook g_seriesListHook = nullptr;
LagStaysInIndividualFn g_lagHook = nullptr;
CalendarIsPanelFn g_panelHook = nullptr;
FormatCalendarRangeFn g_rangeFormatHook = nullptr;

// One cursor serves the whole program: starting a second iteration inside a first one moves the
// first one too.
int32_t g_iterNext = 0;

// SeriesElementPtr hands out this address for the constant series at every entry, so the constant
// needs no storage.
const double kOne = 1.0;

void InitPseudo(SeriesRecord* rec, const char* name, int32_t number, bool neverMissing) {
  SeriesInitRecord(rec, kTypeReal);
  SeriesSetName(rec, name);
  rec->number = number;
  // Marked registered although it sits in no table: SeriesRegister then finds a negative slot,
  // writes nothing and returns the fixed number instead of pushing the record.
  rec->registered = 1;
  rec->neverMissing = neverMissing ? 1 : 0;
}

void EnsurePseudo() {
  // The setup wipes the records, including any pointer to storage, so it must not run again while
  // %RESIDS owns a block.
  if (g_pseudoReady) return;
  InitPseudo(&g_mvgAvge, "Mvg Avge", kSeriesNumberMvgAvge, true);
  InitPseudo(&g_garchV, "GARCH-V", kSeriesNumberGarchV, true);
  InitPseudo(&g_resids, "%RESIDS", kSeriesNumberResids, false);
  InitPseudo(&g_marker, "TO", kSeriesNumberTo, true);
  g_pseudoReady = true;
}

// Storage released by this record: the block, and the arrays held in it.
void ReleaseStorage(SeriesRecord* rec) {
  // Borrowed storage fails this test and is only forgotten below; its owner frees it.
  if (rec->base != nullptr && rec->ownsStorage == 0xFF && rec->ownedBlock != nullptr) {
    const int64_t n = int64_t(rec->allocLast) - rec->allocFirst + 1;
    // Arrays that show part of this block must let go of it before it is freed. The entries begin
    // at base, not at the start of the block, because spare room may lie in front of them.
    DetachArraysShowing(rec->base, rec->base + n * rec->elementSize);
    // In a series of arrays each entry is a descriptor with storage of its own, which freeing the
    // block alone would not give back.
    if (AggregateAttributes(TypeAggregate(rec->elementType)) & kAggIsArray) {
      for (int64_t k = 0; k < n; ++k)
        FreeArrayStorage(reinterpret_cast<ArrayDescriptor*>(rec->base + k * rec->elementSize));
    }
    MemFreePerm(rec->ownedBlock);
  }
  rec->base = nullptr;
  rec->ownedBlock = nullptr;
  rec->allocFirst = rec->allocLast = 0;
  rec->capFirst = rec->capLast = 0;
  rec->storedKnown = 0;
  // Views made by SeriesAsVector remember the generation they saw, so the bump marks them as out
  // of date. The defined range is left alone; callers that need it emptied do so themselves.
  rec->generation++;
}

// Sets entries [from, to] (offsets into a block holding entry `first` at
// offset 0) to their initial value.
void InitEntries(SeriesRecord* rec, std::byte* base, int32_t first, int64_t from, int64_t to) {
  const int32_t size = rec->elementSize;
  const uint16_t type = rec->elementType;
  // Callers pass an empty stretch as to = from - 1 when there is nothing to set on one side, so
  // this is a normal case and not an error.
  if (from > to) return;
  std::byte* p = base + from * size;
  const int64_t n = to - from + 1;
  if (type == kTypeReal) {
    double* d = reinterpret_cast<double*>(p);
    std::fill(d, d + n, MissingValue);
  } else if (type == kTypeLabel) {
    std::memset(p, ' ', size_t(n) * size);
  } else if (AggregateAttributes(TypeAggregate(type)) & kAggIsArray) {
    const uint16_t shape = TypeAggregate(type);
    const uint16_t elem = TypeBase(type);
    for (int64_t k = 0; k < n; ++k) {
      auto* a = reinterpret_cast<ArrayDescriptor*>(p + k * size);
      // Each entry gets its own descriptor, named by entry number: with first 1 and from 2, the
      // first one set for a series X is X(3).
      InitArrayDescriptor(a, elem, shape, kPoolPermanent);
      FormatToBuffer(a->name, sizeof a->name, "%s(%ld)", rec->name, first + from + k);
    }
  } else {
    // COMPLEX and INTEGER entries start at 0; other element types zero-filled.
    std::memset(p, 0, size_t(n) * size);
  }
}

SeriesRecord* TableRecord(const DynArray* table, int32_t i) {
  return *DynArrayAt<SeriesRecord*>(table, i);
}

}  // namespace

// ---- Hooks ----------------------------------------------------------------

SeriesListHook SetSeriesListChangedHook(SeriesListHook hook) {
  // After the swap the parameter holds the former hook, so the caller gets it back and can put it
  // in place again later.
  std::swap(hook, g_seriesListHook);
  return hook;
}
void NotifySeriesListChanged() {
  if (g_seriesListHook) g_seriesListHook();
}
LagStaysInIndividualFn SetLagStaysInIndividualHook(LagStaysInIndividualFn fn) {
  std::swap(fn, g_lagHook);
  return fn;
}
bool LagStaysInIndividual(int32_t entry, int32_t lag) {
  // Without a hook this goes to the calendar's overload with three arguments, not back into this
  // function.
  return g_lagHook != nullptr ? g_lagHook(entry, lag) : LagStaysInIndividual(entry, lag, CurrentCalendar);
}
bool LagsMayLeaveIndividual() {
  // A hook's answers can't be known ahead, so its presence alone counts as "may leave".
  return g_lagHook != nullptr || (CurrentCalendar.structure == kCalendarPanel && CurrentCalendar.per >= 1);
}
CalendarIsPanelFn SetCalendarIsPanelHook(CalendarIsPanelFn fn) {
  std::swap(fn, g_panelHook);
  return fn;
}
bool CalendarIsPanel() {
  return g_panelHook != nullptr ? g_panelHook() : CurrentCalendar.structure == kCalendarPanel;
}
FormatCalendarRangeFn SetFormatCalendarRangeHook(FormatCalendarRangeFn fn) {
  std::swap(fn, g_rangeFormatHook);
  return fn;
}

// ---- Tables ---------------------------------------------------------------

void SeriesTableInit() {
  EnsurePseudo();
  // Frees only the array of pointers. The old records stay in the permanent pool.
  if (g_real != nullptr) DynArrayFree(g_real);
  g_real = DynArrayCreate(sizeof(SeriesRecord*), kPoolPermanent);
  DynArrayAlloc(g_real, 100);
  // The constant must be the first record pushed, since its number is its slot and it has to be 0.
  CreateUnnamedSeries(1, kTypeReal);
  g_constant = TableRecord(g_real, 0);
  // The constant template over the unnamed record.
  SeriesInitRecord(g_constant, kTypeReal);
  // SeriesInitRecord has just wiped the name, number and registered flag that CreateUnnamedSeries
  // gave the record, so they are set again here.
  SeriesSetName(g_constant, "Constant");
  g_constant->number = 0;
  g_constant->registered = 1;
  g_constant->neverMissing = 1;
  ResetResidsSeries();
  NotifySeriesListChanged();
}

void ComplexSeriesTableInit() {
  if (g_complex != nullptr) DynArrayFree(g_complex);
  g_complex = DynArrayCreate(sizeof(SeriesRecord*), kPoolPermanent);
  DynArrayAlloc(g_complex, 20);
}

void ComplexSeriesTableFree() {
  if (g_complex != nullptr) DynArrayFree(g_complex);
  g_complex = nullptr;
}

void SeriesStateReset() {
  // The pool reset has already given back every block these pointed at.
  g_real = nullptr;
  g_complex = nullptr;
  g_constant = nullptr;
  g_pseudoReady = false;
  // Setting up the pseudo records again wipes their storage pointers without freeing them.
  // Releasing %RESIDS in the usual way here would free a block the pool has already taken back.
  EnsurePseudo();
  DefaultLength = kRangeUnset;
  DefaultComplexLength = 0;
  PanelLagCheck = 0;
  ForgetSmplState();
  ForgetShownBlocks();
}

int32_t SeriesCount() { return g_real ? DynArrayCount(g_real) : 0; }
int32_t ComplexSeriesCount() { return g_complex ? DynArrayCount(g_complex) : 0; }

// ---- Records --------------------------------------------------------------

void SeriesInitRecord(SeriesRecord* rec, uint16_t elementType) {
  // The count is carried over the wipe and raised, so a view of the record's earlier storage does
  // not match by chance. The caller must therefore pass a record whose generation is already set,
  // and must release any owned storage first, because the wipe forgets it.
  const uint32_t generation = rec->generation;
  std::memset(rec, 0, sizeof *rec);
  rec->generation = generation + 1;
  rec->elementType = elementType;
  rec->number = kSeriesNumberNone;
  rec->elementSize = VarStorageSize(elementType);
  rec->ownsStorage = 0xFF;
  // The wipe leaves the other two words at 0.
  rec->solverWords[1] = -1;
}

int32_t SeriesRegister(SeriesRecord* rec, uint16_t type) {
  NotifySeriesListChanged();
  if (type != kTypeReal && type != kTypeComplex) return kSeriesNumberNone;
  DynArray* table = type == kTypeReal ? g_real : g_complex;
  if (table == nullptr) RaiseError(type == kTypeReal ? 501 : 502);
  if (rec->registered) {
    const int32_t slot = type == kTypeReal ? rec->number : rec->number - 1;
    // A registered record keeps its number. Its slot is only refreshed, and a number outside the
    // table, such as that of a pseudo series, changes nothing.
    if (slot >= 0 && slot < DynArrayCount(table)) DynArraySetItem(table, slot, &rec);
    return rec->number;
  }
  DynArrayPush(table, &rec);
  const int32_t slot = DynArrayCount(table) - 1;
  // Real numbers equal the slot and complex numbers are one higher: the third record pushed gets
  // number 2 in the real table and 3 in the complex one.
  rec->number = type == kTypeReal ? slot : slot + 1;
  rec->registered = 1;
  return rec->number;
}

int32_t CreateUnnamedSeries(int32_t count, uint16_t type) {
  if (count <= 0) return kSeriesNumberNone;
  DynArray* table = type == kTypeComplex ? g_complex : g_real;
  if (table == nullptr) RaiseError(type == kTypeComplex ? 502 : 501);
  // All the records share one block, so a single one can't be given back to the pool on its own.
  auto* recs = static_cast<SeriesRecord*>(MemAllocPerm(count, sizeof(SeriesRecord)));
  const int32_t next = DynArrayCount(table);
  int32_t first = kSeriesNumberNone;
  for (int32_t k = 0; k < count; ++k) {
    SeriesRecord* rec = &recs[k];
    // SeriesInitRecord reads the generation before it wipes the record, so a fresh record needs a
    // definite value here.
    rec->generation = 0;
    SeriesInitRecord(rec, type);
    const int32_t number = type == kTypeComplex ? next + k + 1 : next + k;
    FormatToBuffer(rec->name, sizeof rec->name, "No Label(%d)", number);
    const int32_t got = SeriesRegister(rec, type);
    if (k == 0) first = got;
  }
  return first;
}

void EnsureSeriesCount(int32_t n) {
  if (g_real == nullptr) RaiseError(501);
  // With 3 slots (0 to 2) and n = 5 this makes 5 - 3 + 1 = 3 series, numbered 3, 4 and 5. Empty
  // slots below n are not filled.
  if (n >= DynArrayCount(g_real)) CreateUnnamedSeries(n - DynArrayCount(g_real) + 1, kTypeReal);
}

SeriesRecord* SeriesRangeMarker() {
  EnsurePseudo();
  return &g_marker;
}
bool IsSeriesRangeMarker(const SeriesRecord* rec) { return rec == &g_marker; }
SeriesRecord* ConstantSeries() { return g_constant; }
SeriesRecord* ResidsSeries() {
  EnsurePseudo();
  return &g_resids;
}
SeriesRecord* MvgAvgeSeries() {
  EnsurePseudo();
  return &g_mvgAvge;
}
SeriesRecord* GarchVSeries() {
  EnsurePseudo();
  return &g_garchV;
}

void ResetResidsSeries() {
  EnsurePseudo();
  // Released rather than wiped, because the block is still live here, unlike in SeriesStateReset.
  // The defined range has to be reset separately.
  ReleaseStorage(&g_resids);
  g_resids.definedFirst = g_resids.definedLast = 0;
}

SeriesRecord* SeriesByNumber(int32_t n) {
  // The pseudo series are answered before the table test, so they can be had even when no table
  // exists.
  switch (n) {
    case kSeriesNumberMvgAvge: return MvgAvgeSeries();
    case kSeriesNumberGarchV: return GarchVSeries();
    case kSeriesNumberResids: return ResidsSeries();
    case kSeriesNumberTo: return SeriesRangeMarker();
    default: break;
  }
  if (g_real == nullptr) RaiseError(501);
  if (n < 0) RaiseError(504, n);
  if (n >= DynArrayCount(g_real)) RaiseError(503, n, DynArrayCount(g_real) - 1);
  SeriesRecord* rec = TableRecord(g_real, n);
  // An emptied slot and a deleted record look the same to the caller: both give null without an
  // error.
  return (rec == nullptr || rec->deleted) ? nullptr : rec;
}

SeriesRecord* ComplexSeriesByNumber(int32_t n) {
  if (n == kSeriesNumberTo) return SeriesRangeMarker();
  if (g_complex == nullptr) RaiseError(502);
  if (n < 1) RaiseError(504, n);
  if (n > DynArrayCount(g_complex)) RaiseError(503, n, DynArrayCount(g_complex));
  SeriesRecord* rec = TableRecord(g_complex, n - 1);
  return (rec == nullptr || rec->deleted) ? nullptr : rec;
}

void SeriesSetName(SeriesRecord* rec, const char* name) {
  std::memset(rec->name, 0, sizeof rec->name);
  // Longer names are cut to 32 characters; the wipe above guarantees the terminator.
  if (name != nullptr) std::strncpy(rec->name, name, sizeof rec->name - 1);
}
bool IsSeriesReference(const SeriesRecord* rec) {
  const auto raw = reinterpret_cast<intptr_t>(rec);
  // No record lives in the first page of the address space.
  return raw != 0 && raw > -4096 && raw < 4096;
}
const char* SeriesGetName(const SeriesRecord* rec) { return rec && !IsSeriesReference(rec) ? rec->name : ""; }
int32_t SeriesGetNumber(const SeriesRecord* rec) {
  return rec && !IsSeriesReference(rec) ? rec->number : kSeriesNumberNone;
}
void SeriesGetAllocatedRange(const SeriesRecord* rec, int32_t* first, int32_t* last) {
  *first = rec->allocFirst;
  *last = rec->allocLast;
}
void SeriesGetDefinedRange(const SeriesRecord* rec, int32_t* first, int32_t* last) {
  *first = rec->definedFirst;
  *last = rec->definedLast;
}
bool SeriesHasStorage(const SeriesRecord* rec) { return rec != nullptr && rec->base != nullptr; }

namespace {
// Gives the same view as SeriesGetData but leaves storedKnown alone, so Reallocate can return it
// without losing what is known about missing entries.
SeriesSpan DataSpan(const SeriesRecord* rec) {
  SeriesSpan s;
  if (rec == nullptr || rec->base == nullptr) return s;
  s.base = rec->base;
  s.first = rec->allocFirst;
  s.last = rec->allocLast;
  s.elementSize = rec->elementSize;
  return s;
}
}  // namespace

SeriesSpan SeriesGetData(const SeriesRecord* rec) {
  SeriesSpan s;
  if (rec == nullptr || rec->base == nullptr) return s;
  // The caller may write anywhere in the span.
  const_cast<SeriesRecord*>(rec)->storedKnown = 0;
  s.base = rec->base;
  s.first = rec->allocFirst;
  s.last = rec->allocLast;
  s.elementSize = rec->elementSize;
  return s;
}

void SeriesSetDataPointer(SeriesRecord* rec, void* base, int32_t first, int32_t last) {
  ReleaseStorage(rec);
  rec->base = static_cast<std::byte*>(base);
  // With this mark and no owned block, a later release only forgets the storage. If the series
  // must later grow beyond it, Reallocate copies the entries into a block of the record's own.
  rec->ownsStorage = 0;
  rec->allocFirst = base ? first : 0;
  rec->allocLast = base ? last : 0;
  // Borrowed storage has no spare room, so the capacity equals the allocated range.
  rec->capFirst = rec->allocFirst;
  rec->capLast = rec->allocLast;
}

namespace {
// Reallocates as SeriesReallocate; a new storage leaves entries leave_first ..
// leave_last (within first .. last) unset for a caller that writes them all.
SeriesSpan Reallocate(SeriesRecord* rec, int32_t first, int32_t last, int32_t leave_first, int32_t leave_last) {
  // Entries from 1 are cheap to include: a request for 3 to 50 allocates 1 to 50, and entries 1
  // and 2 are set to their initial value.
  if (first >= 2 && first <= 9) first = 1;
  if (last < first) last = first;
  const int32_t size = rec->elementSize;
  const bool growable = rec->elementType == kTypeReal && rec->base != nullptr && rec->ownsStorage == 0xFF &&
                        rec->ownedBlock != nullptr;
  // Taken only when the new range contains the old one and fits the room; a shrinking request
  // falls through and gets a new block.
  if (growable && first >= rec->capFirst && last <= rec->capLast && first <= rec->allocFirst &&
      last >= rec->allocLast) {
    // Widen inside the room already there. Arrays showing the old span are
    // detached as when the storage moves.
    const int64_t oldFirst = rec->allocFirst, oldLast = rec->allocLast;
    DetachArraysShowing(rec->base, rec->base + (oldLast - oldFirst + 1) * size);
    auto* block = static_cast<std::byte*>(rec->ownedBlock);
    // Offsets count from capFirst, the entry at the start of the block. With room 1 to 35, storage
    // 11 to 20 and a new range 5 to 25, this sets offsets 4 to 9 (entries 5 to 10), and the next
    // call sets offsets 20 to 24 (entries 21 to 25).
    InitEntries(rec, block, rec->capFirst, int64_t(first) - rec->capFirst, oldFirst - 1 - rec->capFirst);
    InitEntries(rec, block, rec->capFirst, oldLast + 1 - rec->capFirst, int64_t(last) - rec->capFirst);
    rec->base = block + (int64_t(first) - rec->capFirst) * size;
    rec->allocFirst = first;
    rec->allocLast = last;
    // No entry has moved, but base may now stand for a different entry and the arrays were
    // detached, so older views must count as out of date.
    rec->generation++;
    return DataSpan(rec);
  }
  // A storage widened again gets room to grow by half as much again on the
  // side it grows (the entry limit and entry 1 bound it).
  int32_t capFirst = first, capLast = last;
  if (growable) {
    // A series holding 1 to 100 that is widened to 101 gets room of 50, so its block reaches 151
    // and the next 50 single steps copy nothing. A first allocation gets no room, since it is not
    // growable.
    const int64_t room = std::max<int64_t>((int64_t(rec->allocLast) - rec->allocFirst + 1) / 2, 16);
    if (last > rec->allocLast) capLast = static_cast<int32_t>(std::min<int64_t>(int64_t(last) + room, INT32_MAX));
    if (first < rec->allocFirst) capFirst = static_cast<int32_t>(std::max<int64_t>(int64_t(first) - room, 1));
  }
  // Raises 1504 (and leaves the record as it was) when the pool refuses.
  auto* room_block = static_cast<std::byte*>(MemAllocPerm(int64_t(capLast) - capFirst + 1, rec->elementSize));
  // Entry `first` onwards; the room around it is set when it comes into use.
  std::byte* block = room_block + (int64_t(first) - capFirst) * size;
  const int64_t count = int64_t(last) - first + 1;
  if (rec->base != nullptr) {
    // Keep the old values; entries of the old range outside the new one are
    // dropped (callers only ever widen).
    const int64_t oldFirst = rec->allocFirst, oldLast = rec->allocLast;
    // The part common to the old and the new range. Everything in the new range outside it is set
    // to its initial value, before and after the copy.
    const int64_t lo = std::max<int64_t>(oldFirst, first), hi = std::min<int64_t>(oldLast, last);
    if (lo <= hi) {
      InitEntries(rec, block, first, 0, lo - first - 1);
      std::memcpy(block + (lo - first) * size, rec->base + (lo - oldFirst) * size, size_t(hi - lo + 1) * size);
      InitEntries(rec, block, first, hi - first + 1, count - 1);
    } else {
      InitEntries(rec, block, first, 0, count - 1);
    }
    const bool owned = rec->ownsStorage == 0xFF && rec->ownedBlock != nullptr;
    if (owned) {
      // Detaching and freeing wait until the values are copied, since the copy reads the old
      // block. For a series of arrays the descriptors were copied as they are, so their own
      // storage lives on in the new block and only the old block is freed.
      DetachArraysShowing(rec->base, rec->base + (oldLast - oldFirst + 1) * size);
      MemFreePerm(rec->ownedBlock);
    }
  } else if (leave_first >= first && leave_first <= leave_last && leave_last <= last) {
    InitEntries(rec, block, first, 0, int64_t(leave_first) - first - 1);
    InitEntries(rec, block, first, int64_t(leave_last) - first + 1, count - 1);
  } else {
    InitEntries(rec, block, first, 0, count - 1);
  }
  rec->base = block;
  // The block's own address is kept for freeing; base may lie further in when there is room in
  // front.
  rec->ownedBlock = room_block;
  rec->ownsStorage = 0xFF;
  rec->allocFirst = first;
  rec->allocLast = last;
  rec->capFirst = capFirst;
  rec->capLast = capLast;
  rec->generation++;
  return DataSpan(rec);
}

// CheckSeriesRange; with leave_unset a new storage leaves the range's entries unset
// (*unset tells whether it did).
void CheckRange(SeriesRecord* rec, EntryRange* range, const char* verb, bool leave_unset, bool* unset) {
  if (unset) *unset = false;
  if (rec == nullptr || rec->deleted) RaiseError(506);
  ApplyDefaultRange(range);
  // The first range used in a workspace becomes the default length for later ranges that give no
  // end.
  if (DefaultLength == kRangeUnset) DefaultLength = range->last;
  if (range->first <= 0) RaiseError(505, verb, range->first, range->last, rec->name);
  const int32_t first = range->first;
  // An end before the start is treated as the single entry first.
  const int32_t last = std::max(range->first, range->last);
  if (rec->base != nullptr && rec->allocFirst <= first && last <= rec->allocLast) return;
  if (rec->base != nullptr) {
    // The union with the old range is requested so that no existing value is dropped. Storage of 1
    // to 50 asked for 80 to 90 grows to 1 to 90, and entries 51 to 79 get their initial value.
    Reallocate(rec, std::min(rec->allocFirst, first), std::max(rec->allocLast, last), 1, 0);
  } else if (leave_unset && rec->elementType == kTypeReal) {
    Reallocate(rec, first, last, first, last);
    if (unset) *unset = true;
  } else {
    Reallocate(rec, first, last, 1, 0);
  }
}

void MarkWritten(SeriesRecord* rec, const EntryRange* range) {
  const int32_t first = range->first;
  const int32_t last = std::max(range->first, range->last);
  // 0, 0 can stand for "nothing written" because CheckRange has refused entries below 1.
  if (rec->definedFirst == 0 && rec->definedLast == 0) {
    rec->definedFirst = first;
    rec->definedLast = last;
  } else {
    // The defined range is a single stretch: writing 1 to 10 and then 50 to 60 gives 1 to 60,
    // although 11 to 49 were never written.
    rec->definedFirst = std::min(rec->definedFirst, first);
    rec->definedLast = std::max(rec->definedLast, last);
  }
}
}  // namespace

SeriesSpan SeriesReallocate(SeriesRecord* rec, int32_t first, int32_t last) {
  Reallocate(rec, first, last, 1, 0);
  return SeriesGetData(rec);
}

const void* SeriesElementPtr(SeriesRecord* rec, int32_t t) {
  if (rec == nullptr) RaiseError(615);
  // A name may outlive its series (REL): reading it is an error, not a missing value.
  if (rec->deleted) RaiseError(506);
  // A callback takes over completely: neither the allocated range nor the panel test applies to
  // it.
  if (rec->valueCallback != nullptr) return rec->valueCallback(rec, t);
  if (rec == g_constant) return &kOne;
  if (rec->base == nullptr || t < rec->allocFirst || t > rec->allocLast) return nullptr;
  // The lag is measured from the entry being evaluated: with CurrentEntry 13 and t 12 it is 1.
  // CurrentEntry must therefore be up to date whenever PanelLagCheck is set.
  if (PanelLagCheck && !LagStaysInIndividual(CurrentEntry, CurrentEntry - t)) return nullptr;
  return rec->base + (int64_t(t) - rec->allocFirst) * rec->elementSize;
}

void* SeriesElementAddr(SeriesRecord* rec, int32_t t) {
  if (rec == nullptr || rec == g_constant || rec->number == kSeriesNumberNone) return nullptr;
  if (rec->base == nullptr || t < rec->allocFirst || t > rec->allocLast) return nullptr;
  // A write inside the stored range keeps the promise that all else is missing; one outside may
  // break it, so the next clear has to cover everything. After a clear the range is 1 to 0, so any
  // entry counts as outside.
  if (t < rec->storedFirst || t > rec->storedLast) rec->storedKnown = 0;
  return rec->base + (int64_t(t) - rec->allocFirst) * rec->elementSize;
}

double SeriesValueAt(SeriesRecord* rec, int32_t t) {
  const void* p = SeriesElementPtr(rec, t);
  if (p == nullptr) return MissingValue;
  double v;
  // Reads the entry as a double, so the series must be REAL or have a callback that returns the
  // address of one.
  std::memcpy(&v, p, sizeof v);
  return v;
}

void CheckSeriesRange(SeriesRecord* rec, EntryRange* range, const char* verb) {
  CheckRange(rec, range, verb, false, nullptr);
}

SeriesSpan SeriesPrepareWrite(SeriesRecord* rec, EntryRange* range) {
  CheckRange(rec, range, "Writing", false, nullptr);
  // The defined range grows before the caller has stored anything, so it covers the whole
  // requested range even if the caller stops early.
  MarkWritten(rec, range);
  return SeriesGetData(rec);
}

SeriesSpan SeriesPrepareWriteUnset(SeriesRecord* rec, EntryRange* range, bool* unset) {
  CheckRange(rec, range, "Writing", true, unset);
  MarkWritten(rec, range);
  return SeriesGetData(rec);
}

void SeriesInitEntries(SeriesRecord* rec, int32_t first, int32_t last) {
  if (rec == nullptr || rec->base == nullptr) return;
  // The range is cut to the storage; if nothing is left, InitEntries gets from above to and
  // returns.
  first = std::max(first, rec->allocFirst);
  last = std::min(last, rec->allocLast);
  InitEntries(rec, rec->base, rec->allocFirst, int64_t(first) - rec->allocFirst, int64_t(last) - rec->allocFirst);
}

SeriesSpan SeriesPrepareOverwrite(SeriesRecord* rec, EntryRange* range) {
  // Tested here because SeriesClear accepts null silently and does not look at the deleted flag.
  if (rec == nullptr || rec->deleted) RaiseError(506);
  // Clearing first makes the defined range afterwards exactly the range written, instead of
  // joining it to the old one. The storage itself is kept and reused.
  SeriesClear(rec);
  return SeriesPrepareWrite(rec, range);
}

SeriesSpan SeriesPrepareRead(SeriesRecord* rec, EntryRange* range) {
  // Reading may allocate too: entries asked for beyond the storage come into being with their
  // initial value, but the defined range does not change.
  CheckSeriesRange(rec, range, "Using");
  return SeriesGetData(rec);
}

void SeriesClear(SeriesRecord* rec) {
  if (rec == nullptr) return;
  rec->definedFirst = rec->definedLast = 0;
  if (rec->base == nullptr || rec == g_constant) return;
  // Arrays held in a series of arrays keep their storage; scalars restart.
  if (AggregateAttributes(TypeAggregate(rec->elementType)) & kAggIsArray) return;
  int64_t from = 0, to = int64_t(rec->allocLast) - rec->allocFirst;
  if (rec->storedKnown) {
    // With storage 1 to 1000 and stored entries 101 to 110, only offsets 100 to 109 are reset. A
    // second clear in a row has stored range 1 to 0, which gives from 0 and to -1, so nothing is
    // touched.
    from = std::max<int64_t>(from, int64_t(rec->storedFirst) - rec->allocFirst);
    to = std::min<int64_t>(to, int64_t(rec->storedLast) - rec->allocFirst);
  }
  InitEntries(rec, rec->base, rec->allocFirst, from, to);
  // Everything is missing now.
  rec->storedKnown = rec->elementType == kTypeReal;
  rec->storedFirst = 1;
  rec->storedLast = 0;
}

void SeriesMarkStoredRange(SeriesRecord* rec, int32_t first, int32_t last) {
  // The range is taken on the caller's word: one that is too narrow would let old values survive
  // the next clear. Call this after the span has been obtained, since SeriesGetData drops the
  // mark.
  if (rec == nullptr || rec->base == nullptr || rec->elementType != kTypeReal) return;
  rec->storedKnown = 1;
  rec->storedFirst = first;
  rec->storedLast = last;
}

void ComplexSeriesClear(SeriesRecord* rec) {
  if (rec == nullptr) return;
  rec->definedFirst = rec->definedLast = 0;
  if (rec->base == nullptr) return;
  // All bits zero is the complex value 0, so one wipe resets every allocated entry.
  std::memset(rec->base, 0, size_t(int64_t(rec->allocLast) - rec->allocFirst + 1) * rec->elementSize);
}

void SeriesDelete(SeriesRecord* rec) {
  if (rec == nullptr || rec->deleted) return;
  ReleaseStorage(rec);
  rec->deleted = 1;
  // The slot is emptied only if it really holds this record. It is set to null and not removed, so
  // the numbers of later series don't shift. A complex record stays in its table and is recognised
  // by its deleted flag.
  if (rec->registered && rec->elementType == kTypeReal && g_real != nullptr && rec->number >= 0 &&
      rec->number < DynArrayCount(g_real) && TableRecord(g_real, rec->number) == rec) {
    SeriesRecord* none = nullptr;
    DynArraySetItem(g_real, rec->number, &none);
  }
  NotifySeriesListChanged();
}

void SeriesUnregister(SeriesRecord* rec) {
  if (rec == nullptr || !rec->registered) return;
  const bool complex = rec->elementType == kTypeComplex;
  DynArray* table = complex ? g_complex : g_real;
  const int32_t slot = complex ? rec->number - 1 : rec->number;
  if (table != nullptr && slot >= 0 && slot < DynArrayCount(table) && TableRecord(table, slot) == rec) {
    // The last slot is given back, so a procedure called in a loop reuses its numbers.
    if (slot == DynArrayCount(table) - 1 && slot > 0) {
      DynArraySetCount(table, slot);
    } else {
      SeriesRecord* none = nullptr;
      DynArraySetItem(table, slot, &none);
    }
  }
  rec->registered = 0;
  // The storage is not touched; the record can be registered again and then gets a new number.
  rec->number = kSeriesNumberNone;
  NotifySeriesListChanged();
}

SeriesRecord* SeriesIterBegin(int32_t n) {
  g_iterNext = std::max(n, 0);
  return SeriesIterNext();
}

SeriesRecord* SeriesIterNext() {
  if (g_real == nullptr) return nullptr;
  while (g_iterNext < DynArrayCount(g_real)) {
    // The cursor moves on before the record is returned, so the caller may delete that record and
    // continue. The table's count is read afresh at each step.
    SeriesRecord* rec = TableRecord(g_real, g_iterNext++);
    if (rec != nullptr && !rec->deleted) return rec;
  }
  return nullptr;
}

SeriesRecord* SeriesNthListed(int32_t k) {
  if (g_real == nullptr || k < 0) return nullptr;
  for (int32_t i = 0; i < DynArrayCount(g_real); ++i) {
    SeriesRecord* rec = TableRecord(g_real, i);
    if (rec == nullptr || rec->deleted || rec->local) continue;
    // k counts down only on records that pass the filter: with slot 1 local, k = 0 gives slot 0
    // and k = 1 gives slot 2. The constant counts as listed.
    if (k-- == 0) return rec;
  }
  return nullptr;
}

SeriesRecord* SeriesFindOrCreateByName(const char* name) {
  constexpr uint16_t kSeriesReal = 0x42;
  SymbolEntry e;
  if (SymLookup(name, &e, kLookupAll)) {
    // A name that exists with another kind or type is an error, never replaced.
    if (!SymIsVariableKind(e.kind) || e.type != kSeriesReal) RaiseSymbolTypeClash(e.kind, e.type, name);
    // The symbol's data is the record itself, so repeated calls with one name return the same
    // record.
    return static_cast<SeriesRecord*>(e.data);
  }
  auto* rec = static_cast<SeriesRecord*>(VarAllocStorageSub(kSeriesReal));
  SymDefine(name, kSymVariable, kSeriesReal, rec, kDefineGlobal);
  return rec;
}

ArrayDescriptor* SeriesAsVector(SeriesRecord* rec) {
  if (rec == nullptr || rec->deleted) RaiseError(506);
  EntryRange r;
  SeriesValidRange(rec, &r);
  if (RangeIsInvalid(&r) || rec->base == nullptr) RaiseError(510);
  ArrayDescriptor* v = NewWorkArray(0x12);
  rec->storedKnown = 0;  // the vector may be written
  ObjectSetName(v, rec->name);
  // With storage 1 to 100 and valid entries 5 to 20, the data starts 4 entries after base and the
  // vector has 16 rows.
  v->data = rec->base + (int64_t(r.first) - rec->allocFirst) * rec->elementSize;
  v->rows = r.last - r.first + 1;
  v->columns = 1;
  // Marks the elements as belonging to someone else; here they lie in the series' storage.
  v->outsideData = 1;
  v->viewOf = rec;
  // Compared with the record's current generation, this shows whether the storage has moved or
  // been freed since the view was made.
  v->viewGeneration = rec->generation;
  return v;
}

SeriesRecord** AllRealSeriesList(int32_t* count) {
  if (g_real == nullptr) RaiseError(501);
  const int32_t n = DynArrayCount(g_real);
  // At least one element is requested, so an empty table does not lead to a request of size zero.
  auto** list = static_cast<SeriesRecord**>(MemAllocTemp(std::max(n, 1), sizeof(SeriesRecord*)));
  int32_t k = 0;
  // Slot 0 is the constant and is left out. Local series are included, unlike in SeriesNthListed.
  for (int32_t i = 1; i < n; ++i) {
    SeriesRecord* rec = TableRecord(g_real, i);
    if (rec != nullptr && !rec->deleted) list[k++] = rec;
  }
  *count = k;
  return list;
}

SeriesRecord** AllComplexSeriesList(int32_t* count) {
  if (g_complex == nullptr) RaiseError(502);
  const int32_t n = DynArrayCount(g_complex);
  auto** list = static_cast<SeriesRecord**>(MemAllocTemp(std::max(n, 1), sizeof(SeriesRecord*)));
  // Slots are copied as they stand so that index i is always series i + 1. The list may therefore
  // hold null pointers and deleted records, which the caller has to test for.
  for (int32_t i = 0; i < n; ++i) list[i] = TableRecord(g_complex, i);
  *count = n;
  return list;
}

bool FormatRangeDates(const EntryRange* range, char* out, size_t size) {
  // Emptied before any test, so the caller has a valid string on the early false returns as well.
  if (size > 0) out[0] = '\0';
  if (range == nullptr) return false;
  if (g_rangeFormatHook != nullptr) return g_rangeFormatHook(range->first, range->last, out, size);
  if (!IsDatedScheme(CurrentCalendar) && CurrentCalendar.structure != kCalendarPanel) return false;
  const std::string text = FormatCalendarRange(CurrentCalendar, range->first, range->last, false);
  FormatToBuffer(out, size, "%s", text);
  return true;
}

void PrintRangeDates(const EntryRange* range) {
  char text[160];
  // Prints nothing when the calendar gives no dates.
  if (FormatRangeDates(range, text, sizeof text)) OutputPrintf("%s\n", text);
}
