// The series table: series records, their numbers and their entry storage.
//
// Every series has a SeriesRecord. Real series are numbered by their slot in
// the real table (slot 0 is the constant series); complex series by their
// slot in the complex table plus one. A few pseudo series have fixed negative
// numbers. Storage grows to cover whatever range is written or read; new
// entries are missing (REAL), 0 (COMPLEX, INTEGER), blank (LABEL) or empty
// arrays (series of arrays). Every change of the list of series calls the
// series-list hook so that series windows can refresh.
//
// Storage addressing: a record keeps the address of its first allocated
// entry (`base`) and that entry's number (`allocFirst`); entry t lies at
// base + (t - allocFirst) * elementSize. Use SeriesElementPtr,
// SeriesElementAddr, SeriesValueAt or the SeriesSpan returned by the
// prepare operations; never form an address outside allocFirst..allocLast.
//
// Lifetime: the tables and every record live in the permanent pool until the
// next interpreter reset, which calls MemFreePermAll, then SeriesStateReset
// (forget, never free, what the pool reset already gave back), then
// SeriesTableInit. A record, once registered, keeps its number for ever; a
// deleted record stays (other objects may still point at it) but has no
// storage and an empty slot.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/base/entryvec.h"

struct EntryRange;
struct SeriesRecord;

// Series numbers with a fixed meaning.
constexpr int32_t kSeriesNumberNone = -32765;    // no series (number of a null record)
constexpr int32_t kSeriesNumberTo = -32766;      // the TO marker of series lists
constexpr int32_t kSeriesNumberMvgAvge = -32762; // "Mvg Avge"
constexpr int32_t kSeriesNumberResids = -32761;  // "%RESIDS"
constexpr int32_t kSeriesNumberGarchV = -32760;  // "GARCH-V"

// When set, reading entry t calls the callback instead of reading storage;
// the callback finds its context in rec->valueContext. It returns the
// address of the value, or null for a missing entry.
using SeriesValueCallback = const void* (*)(SeriesRecord* rec, int32_t t);

struct SeriesRecord {
  char name[33];             // 32 characters and a terminator
  uint16_t elementType;      // type of one entry: 2 REAL, 3 COMPLEX, 1 INTEGER, 4 LABEL or an array type
  int32_t number;            // table number; kSeriesNumberNone until registered
  int32_t elementSize;       // bytes per entry
  uint8_t ownsStorage;       // 0xFF when the storage block belongs to the record
  uint8_t registered;        // set once the record is in its table
  uint8_t neverMissing;      // the constant and the Mvg Avge / GARCH-V pseudo series
  uint8_t local;             // local to a procedure
  uint8_t deleted;
  int32_t allocFirst, allocLast;      // entries the storage covers (0, 0: none)
  int32_t definedFirst, definedLast;  // entries ever written (0, 0: none)
  std::byte* base;           // address of entry allocFirst; null before any allocation
  void* ownedBlock;          // the permanent block holding the storage (when owned)
  int32_t solverWords[3];    // model solver: 0, -1 (determining equation), 0
  void* valueContext;
  SeriesValueCallback valueCallback;
  int32_t spare;
  uint32_t generation;       // bumped each time the storage moves or is freed (view checks)
  // An owned REAL storage may hold room for entries capFirst .. capLast around
  // allocFirst .. allocLast, so that a series widened a little at a time (the
  // residuals of rolling regressions) is not copied at every step.
  int32_t capFirst, capLast;
  // Set when every entry outside storedFirst .. storedLast is known to be
  // missing (the residual store's clear then only resets those); cleared by
  // anything that hands out a writable address into the storage.
  uint8_t storedKnown;
  int32_t storedFirst, storedLast;
};

// A writable view of a series' storage as returned by the prepare operations.
struct SeriesSpan {
  std::byte* base = nullptr;  // address of entry `first`
  int32_t first = 0, last = -1;
  int32_t elementSize = 0;
  void* At(int64_t t) const {
    return (base && t >= first && t <= last) ? base + (t - first) * elementSize : nullptr;
  }
  template <class T>
  EntryVector<T> As() const {
    return EntryVector<T>{reinterpret_cast<T*>(base), first, last};
  }
};

// ---- Workspace state kept with the series table --------------------------
// Entries used when a range end is not given; kRangeUnset (-32766) when unset.
extern int32_t DefaultLength;
extern int32_t DefaultComplexLength;
// Set by instructions that compute formulas entry by entry: lags that cross a
// panel individual then read as missing.
extern uint8_t PanelLagCheck;
// The entry at which series references in expressions are evaluated (T).
extern int32_t CurrentEntry;

// ---- Hooks ----------------------------------------------------------------
// Called after series are created, registered or deleted (the series windows
// refresh on it). Null: nobody listens.
using SeriesListHook = void (*)();
SeriesListHook SetSeriesListChangedHook(SeriesListHook hook);
void NotifySeriesListChanged();

// The panel test: true unless the current calendar is a panel and
// entry - lag lies in another individual than entry. Without a hook the
// current calendar (CurrentCalendar) answers; a hook replaces it (tests).
using LagStaysInIndividualFn = bool (*)(int32_t entry, int32_t lag);
LagStaysInIndividualFn SetLagStaysInIndividualHook(LagStaysInIndividualFn fn);
bool LagStaysInIndividual(int32_t entry, int32_t lag);
// False when LagStaysInIndividual is true for every entry and lag (no panel test installed, no panel calendar).
bool LagsMayLeaveIndividual();
bool CalendarIsPanel();  // whether a panel test is installed and reports a panel
using CalendarIsPanelFn = bool (*)();
CalendarIsPanelFn SetCalendarIsPanelHook(CalendarIsPanelFn fn);

// The range formatter: writes "<freq> Data From <date> To <date>" into out
// and returns true when the calendar is dated or a panel; false (nothing
// printed) otherwise. Without a hook the current calendar formats.
using FormatCalendarRangeFn = bool (*)(int32_t first, int32_t last, char* out, size_t size);
FormatCalendarRangeFn SetFormatCalendarRangeHook(FormatCalendarRangeFn fn);

// ---- Tables ---------------------------------------------------------------
// New real table with the constant series in slot 0; empties %RESIDS and the
// other pseudo series; announces the change. Frees the old table's array
// when one is still known (after SeriesStateReset it is not).
void SeriesTableInit();
void ComplexSeriesTableInit();
void ComplexSeriesTableFree();
// Forgets (does not free) both tables and the pseudo series' storage, sets
// DefaultLength unset and DefaultComplexLength 0, forgets the SMPL. Called by
// the interpreter reset right after MemFreePermAll.
void SeriesStateReset();
int32_t SeriesCount();         // slots of the real table (0 without a table)
int32_t ComplexSeriesCount();  // slots of the complex table

// ---- Records --------------------------------------------------------------
// Initialises a record for entries of elementType: no storage, ranges 0,
// owns storage, flags clear, solver words 0, -1, 0, no callback, unnamed.
void SeriesInitRecord(SeriesRecord* rec, uint16_t elementType);
// Registers a record of type 2 (real table) or 3 (complex table) and returns
// its number; a registered record is written back to its slot. Another type
// returns kSeriesNumberNone. Errors 501/502 when the table does not exist.
int32_t SeriesRegister(SeriesRecord* rec, uint16_t type);
// Makes count unnamed series ("No Label(%d)") of type 2 or 3 in one block and
// registers them; returns the first one's number.
int32_t CreateUnnamedSeries(int32_t count, uint16_t type);
// Creates unnamed real series until series n exists.
void EnsureSeriesCount(int32_t n);
// The record of real series n (null for an empty slot or a deleted series);
// the pseudo records for their numbers; SeriesRangeMarker() for -32766.
// Errors 501 (no table), 504 (other negative number), 503 (beyond the table).
SeriesRecord* SeriesByNumber(int32_t n);
// Complex series n (1 .. count). Errors 502, 504 (n < 1), 503.
SeriesRecord* ComplexSeriesByNumber(int32_t n);
// The marker record that stands for "a TO b" in series lists.
SeriesRecord* SeriesRangeMarker();
bool IsSeriesRangeMarker(const SeriesRecord* rec);
// The pseudo records.
SeriesRecord* ConstantSeries();  // series 0 (null without a table)
SeriesRecord* ResidsSeries();
SeriesRecord* MvgAvgeSeries();
SeriesRecord* GarchVSeries();
// Empties %RESIDS (frees its storage; defined range 0, 0).
void ResetResidsSeries();

void SeriesSetName(SeriesRecord* rec, const char* name);
// The terms of an error-correction model's equations hold small numbers in
// place of records: -k for the difference of the model's k-th dependent
// variable, an identity's index from 0 (null for the first). They are no
// record's address; the two accessors below treat them as no series.
bool IsSeriesReference(const SeriesRecord* rec);
const char* SeriesGetName(const SeriesRecord* rec);
int32_t SeriesGetNumber(const SeriesRecord* rec);
void SeriesGetAllocatedRange(const SeriesRecord* rec, int32_t* first, int32_t* last);
void SeriesGetDefinedRange(const SeriesRecord* rec, int32_t* first, int32_t* last);
bool SeriesHasStorage(const SeriesRecord* rec);
// The whole allocated storage as a view (empty without storage).
SeriesSpan SeriesGetData(const SeriesRecord* rec);
// Makes the record show storage it does not own: base is the address of
// entry first. The storage must outlive the record's use of it (until the
// next SeriesSetDataPointer, SeriesReallocate or SeriesDelete). Frees owned
// storage first.
void SeriesSetDataPointer(SeriesRecord* rec, void* base, int32_t first, int32_t last);

// Reallocates the storage to cover first .. last (a first entry of 2 to 9 is
// widened to 1), keeping the old values. Error 1504 when the pool cannot
// give the block; the record is then unchanged.
SeriesSpan SeriesReallocate(SeriesRecord* rec, int32_t first, int32_t last);

// Address of entry t for reading: the callback's answer, the constant's 1.0,
// null outside the storage or across a panel individual (PanelLagCheck).
// Error 615 for a null record, 506 for a deleted one.
const void* SeriesElementPtr(SeriesRecord* rec, int32_t t);
// Writable address of entry t of a numbered series (not the constant), null
// outside the allocated range.
void* SeriesElementAddr(SeriesRecord* rec, int32_t t);
// The REAL value at entry t, the missing value where there is none.
double SeriesValueAt(SeriesRecord* rec, int32_t t);

// Applies the range defaults and makes the storage cover the range.
// Errors 506 (null or deleted record), 505 (first entry <= 0, with the verb,
// first, last and name).
void CheckSeriesRange(SeriesRecord* rec, EntryRange* range, const char* verb);
SeriesSpan SeriesPrepareWrite(SeriesRecord* rec, EntryRange* range);
// As SeriesPrepareWrite, for a caller that writes every entry of the range
// itself: when the series had no storage, the range's entries are left unset
// (*unset true) instead of being set to their initial value first, and the
// caller must write each of them, or set the rest with SeriesInitEntries,
// before anything else reads the series.
SeriesSpan SeriesPrepareWriteUnset(SeriesRecord* rec, EntryRange* range, bool* unset);
// Sets entries first .. last (as far as the storage holds them) to their initial value.
void SeriesInitEntries(SeriesRecord* rec, int32_t first, int32_t last);
SeriesSpan SeriesPrepareOverwrite(SeriesRecord* rec, EntryRange* range);
SeriesSpan SeriesPrepareRead(SeriesRecord* rec, EntryRange* range);
// Defined range 0, 0; every allocated entry set to its initial value.
void SeriesClear(SeriesRecord* rec);
// Tells the record that every entry outside first .. last is missing (made
// true by the caller: a clear followed by a store of that range), so that the
// next clear resets only those entries.
void SeriesMarkStoredRange(SeriesRecord* rec, int32_t first, int32_t last);
void ComplexSeriesClear(SeriesRecord* rec);
// Frees owned storage, marks deleted, empties a real series' slot, announces.
void SeriesDelete(SeriesRecord* rec);
// Empties the table slot that holds a registered record and clears its number;
// a procedure's local series leaves the table this way when the call ends.
// A record in the table's last slot gives the slot back.
void SeriesUnregister(SeriesRecord* rec);

// Iteration over the real table from number n, skipping empty slots and
// deleted series; null at the end.
SeriesRecord* SeriesIterBegin(int32_t n);
SeriesRecord* SeriesIterNext();
// The k-th (from 0) listed series that is not local; null when none.
SeriesRecord* SeriesNthListed(int32_t k);
// Finds the SERIES[REAL] variable called name, or makes, names, registers
// and defines it (kind 507). Error 101 when the name is something else.
SeriesRecord* SeriesFindOrCreateByName(const char* name);

struct ArrayDescriptor;
// A temporary VECTOR[REAL] named like the series that shows, without
// copying, its entries over its valid range. The view must not be used after
// the series' storage moves (reallocation, delete): debug builds assert it.
// Error 510 when the series has no valid entries.
ArrayDescriptor* SeriesAsVector(SeriesRecord* rec);

// Every real series in number order except the constant (the list form
// without parameters); count out. Error 501 without a table. The list is
// temporary storage.
SeriesRecord** AllRealSeriesList(int32_t* count);
// The whole complex table. Error 502 without one.
SeriesRecord** AllComplexSeriesList(int32_t* count);

// When the calendar is dated or a panel: the range as "%s Data From %s To %s"
// into out (true); otherwise false and out is empty.
bool FormatRangeDates(const EntryRange* range, char* out, size_t size);
// Prints that text and "\n" to the output unit when the calendar is dated.
void PrintRangeDates(const EntryRange* range);
