/*
 * Exercises series records: finding them by number or name, preparing ranges for writing, reading
 * single entries, deleting, and storing residuals. A typical test makes a record by name, calls
 * SeriesPrepareWrite to get storage for a range, stores through the span it returns, and reads
 * back with SeriesValueAt, which gives a missing value outside the storage. Spans and prepared
 * values are indexed by entry number, so v[5] is entry 5. Refusals are checked by error number
 * through ErrorCode. Calendar fields, panel flags, hooks and the memory limit are shared state, so
 * a test sets them before the calls that depend on them.
 */
#include <cstring>
#include <functional>
#include <string>

#include "core/workspace/arrays.h"
#include "core/calendar/calendar.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "tests/core/workspace_fixture.h"

namespace {

using SeriesTest = WorkspaceTest;

TEST_F(SeriesTest, ConstantIsSeriesZeroAndReadsOneEverywhere) {
  SeriesRecord* c = SeriesByNumber(0);
  ASSERT_EQ(c, ConstantSeries());
  EXPECT_STREQ(c->name, "Constant");
  EXPECT_EQ(SeriesGetNumber(c), 0);
  // No storage backs the constant, so the entry number is free of any allocated range: even
  // 2000000000 reads 1.0. The last check would catch a read that allocated storage to answer.
  for (int32_t t : {1, 7, 2000000000}) {
    EXPECT_EQ(SeriesValueAt(c, t), 1.0) << t;
    EXPECT_FALSE(IsMissingAt(c, t, 0));
  }
  EXPECT_FALSE(SeriesHasStorage(c));
}

TEST_F(SeriesTest, PseudoNumbersAndNumberErrors) {
  EXPECT_STREQ(SeriesByNumber(-32762)->name, "Mvg Avge");
  EXPECT_STREQ(SeriesByNumber(-32761)->name, "%RESIDS");
  EXPECT_STREQ(SeriesByNumber(-32760)->name, "GARCH-V");
  // Residuals can hold missing entries, so their record alone of these three has neverMissing off.
  EXPECT_TRUE(SeriesByNumber(-32762)->neverMissing);
  EXPECT_TRUE(SeriesByNumber(-32760)->neverMissing);
  EXPECT_FALSE(SeriesByNumber(-32761)->neverMissing);
  EXPECT_TRUE(IsSeriesRangeMarker(SeriesByNumber(-32766)));
  // A null record is not an error here: it has a number of its own, distinct from those looked up
  // above.
  EXPECT_EQ(SeriesGetNumber(nullptr), -32765);

  // -3 is negative but not one of the special numbers, which gives 504. SeriesCount() is one past
  // the last slot, which gives 503. The complex table has not been set up in this test, which
  // gives 502.
  EXPECT_EQ(ErrorCode([] { SeriesByNumber(-3); }), 504);
  EXPECT_EQ(ErrorCode([] { SeriesByNumber(SeriesCount()); }), 503);
  EXPECT_EQ(ErrorCode([] { ComplexSeriesByNumber(1); }), 502);
  // The reset takes the series table away, so both looking up and creating fail with 501. It has
  // to come last, because the checks above need the table.
  SeriesStateReset();
  EXPECT_EQ(ErrorCode([] { SeriesByNumber(1); }), 501);
  EXPECT_EQ(ErrorCode([] { CreateUnnamedSeries(1, kTypeReal); }), 501);
}

TEST_F(SeriesTest, StorageGrowsToCoverWritesAndKeepsValues) {
  SeriesRecord* x = SeriesFindOrCreateByName("x");
  EXPECT_STREQ(x->name, "X");
  EXPECT_EQ(SeriesGetNumber(x), 1);
  EXPECT_EQ(g_seriesNotices, 1);  // registered once

  EntryRange r = Range(5, 10);
  EntryValues v = SeriesPrepareWrite(x, &r).As<double>();
  for (int t = 5; t <= 10; ++t) v[t] = t * 1.5;
  int32_t a, b;
  SeriesGetAllocatedRange(x, &a, &b);
  EXPECT_EQ(a, 1);  // a start of 2..9 is widened to 1
  EXPECT_EQ(b, 10);
  for (int t = 1; t <= 4; ++t) EXPECT_TRUE(IsMissing(SeriesValueAt(x, t))) << t;

  // This range leaves a gap at 11 to 19. Growing must fill the gap and the new range with missing
  // values while 5 to 10 keep theirs.
  r = Range(20, 30);
  SeriesPrepareWrite(x, &r);
  SeriesGetAllocatedRange(x, &a, &b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 30);
  for (int t = 5; t <= 10; ++t) EXPECT_EQ(SeriesValueAt(x, t), t * 1.5);
  for (int t = 11; t <= 30; ++t) EXPECT_TRUE(IsMissing(SeriesValueAt(x, t))) << t;
  // The defined range follows what was prepared, not what was stored: it runs from 5 to 30
  // although 11 to 30 still read as missing.
  SeriesGetDefinedRange(x, &a, &b);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 30);
  // Outside the storage entries read as missing, never as an error.
  EXPECT_TRUE(IsMissing(SeriesValueAt(x, 31)));
  // The address form returns null outside the storage, where the value form returns a missing
  // value, so callers of this one must test for null.
  EXPECT_EQ(SeriesElementPtr(x, 5000), nullptr);
}

// A writer that sets every entry itself gets a new series' range unset; the
// entries around it, and any it hands back, start missing as usual.
TEST_F(SeriesTest, RangeWrittenWholeIsLeftUnsetOnlyInANewSeries) {
  SeriesRecord* x = SeriesFindOrCreateByName("x");
  EntryRange r = Range(5, 12);
  bool unset = false;
  // The flag tells the caller who fills the range. When it comes back true, entries 5 to 12 hold
  // nothing usable until the caller sets them or hands them back through SeriesInitEntries.
  SeriesSpan span = SeriesPrepareWriteUnset(x, &r, &unset);
  EXPECT_TRUE(unset);
  int32_t a, b;
  SeriesGetAllocatedRange(x, &a, &b);
  EXPECT_EQ(a, 1);  // widened as SeriesPrepareWrite widens
  EXPECT_EQ(b, 12);
  SeriesGetDefinedRange(x, &a, &b);
  EXPECT_EQ(a, 5);
  EXPECT_EQ(b, 12);
  for (int t = 1; t <= 4; ++t) EXPECT_TRUE(IsMissing(SeriesValueAt(x, t))) << t;
  EntryValues v = span.As<double>();
  for (int t = 5; t <= 8; ++t) v[t] = t;
  // The writer stops after entry 8 and hands back the rest. Entries 9 to 12 become missing, 13 to
  // 40 lie past the storage, and 5 to 8 must not be touched.
  SeriesInitEntries(x, 9, 40);  // beyond the storage is ignored
  for (int t = 5; t <= 8; ++t) EXPECT_EQ(SeriesValueAt(x, t), t);
  for (int t = 9; t <= 12; ++t) EXPECT_TRUE(IsMissing(SeriesValueAt(x, t))) << t;
  // Existing storage, grown or not, keeps its values and sets new entries as before.
  r = Range(10, 20);
  // Storage ends at 12, so 10 to 20 needs growth. The false flag means that 13 to 20 have already
  // been set to missing and the caller may skip entries.
  SeriesPrepareWriteUnset(x, &r, &unset);
  EXPECT_FALSE(unset);
  EXPECT_EQ(SeriesValueAt(x, 8), 8.0);
  for (int t = 9; t <= 20; ++t) EXPECT_TRUE(IsMissing(SeriesValueAt(x, t))) << t;
  // Other element types are never left unset.
  SeriesRecord z;
  SeriesInitRecord(&z, kTypeComplex);
  r = Range(1, 4);
  SeriesPrepareWriteUnset(&z, &r, &unset);
  EXPECT_FALSE(unset);
  // Complex entries start at zero rather than at a missing value.
  EXPECT_EQ(static_cast<const Complex*>(SeriesElementPtr(&z, 4))->re, 0.0);
}

TEST_F(SeriesTest, RangesStartingBeforeEntryOneAreRefused) {
  SeriesRecord* x = MakeSeries("X", 1, {1, 2, 3});
  for (int32_t first : {0, -4}) {
    EntryRange r = Range(first, 3);
    EXPECT_EQ(ErrorCode([&] { SeriesPrepareRead(x, &r); }), 505);
    // The range is passed by address, so it is built again to give the second call the same input
    // as the first.
    r = Range(first, 3);
    EXPECT_EQ(ErrorCode([&] { SeriesPrepareWrite(x, &r); }), 505);
  }
  EntryRange r = Range(1, 3);
  // Each function has its own number for a null record: 506 when preparing a range, 615 when
  // asking for an element.
  EXPECT_EQ(ErrorCode([&] { SeriesPrepareRead(nullptr, &r); }), 506);
  EXPECT_EQ(ErrorCode([] { SeriesElementPtr(nullptr, 1); }), 615);
}

TEST_F(SeriesTest, DeleteEmptiesTheSlotAndNeverReusesTheNumber) {
  SeriesRecord* x = MakeSeries("X", 1, {1, 2});
  SeriesRecord* y = MakeSeries("Y", 1, {3});
  const int32_t nx = SeriesGetNumber(x);
  const int before = g_seriesNotices;
  // The record outlives its deletion, with its deleted flag set and its storage gone, which is why
  // x can still be inspected and passed in again below.
  SeriesDelete(x);
  EXPECT_EQ(g_seriesNotices, before + 1);
  SeriesDelete(x);  // already deleted: nothing happens
  EXPECT_EQ(g_seriesNotices, before + 1);
  EXPECT_EQ(SeriesByNumber(nx), nullptr);
  EXPECT_TRUE(x->deleted);
  EXPECT_FALSE(SeriesHasStorage(x));
  SeriesRecord* z = MakeSeries("Z", 1, {4});
  // Numbers are handed out from the end of the table. X's slot stays null, so a number kept from
  // before the deletion can't come to mean another series.
  EXPECT_EQ(SeriesGetNumber(z), SeriesGetNumber(y) + 1);
  EntryRange r = Range(1, 2);
  // Writing to a deleted record is refused with the same number as writing to a null one.
  EXPECT_EQ(ErrorCode([&] { SeriesPrepareWrite(x, &r); }), 506);

  // Iteration skips the empty slot.
  int n = 0;
  // Starting at 1 leaves out the constant in slot 0. SeriesIterNext takes no argument, so the
  // position is kept outside the loop and a second walk can't be nested in this one.
  for (SeriesRecord* s = SeriesIterBegin(1); s != nullptr; s = SeriesIterNext()) {
    EXPECT_NE(s, x);
    ++n;
  }
  EXPECT_EQ(n, 2);
  int32_t count;
  SeriesRecord** all = AllRealSeriesList(&count);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(all[0], y);
  EXPECT_EQ(all[1], z);
}

TEST_F(SeriesTest, UnnamedSeriesTakeTheNextNumbers) {
  EnsureSeriesCount(4);  // slots 0..4
  ASSERT_EQ(SeriesCount(), 5);
  // Slots 0 to 4 are taken, so the three new series get 5, 6 and 7, and the call returns the first
  // of them.
  EXPECT_EQ(CreateUnnamedSeries(3, kTypeReal), 5);
  EXPECT_STREQ(SeriesByNumber(5)->name, "No Label(5)");
  EXPECT_STREQ(SeriesByNumber(7)->name, "No Label(7)");
  EXPECT_EQ(SeriesGetNumber(SeriesByNumber(6)), 6);

  ComplexSeriesTableInit();
  // Complex series are numbered apart from real ones and start at 1. Two of them occupy 1 and 2,
  // so 0 is refused as invalid and 3 as past the end.
  EXPECT_EQ(CreateUnnamedSeries(2, kTypeComplex), 1);
  EXPECT_STREQ(ComplexSeriesByNumber(2)->name, "No Label(2)");
  EXPECT_EQ(ErrorCode([] { ComplexSeriesByNumber(0); }), 504);
  EXPECT_EQ(ErrorCode([] { ComplexSeriesByNumber(3); }), 503);
}

TEST_F(SeriesTest, NewEntriesStartDefinedForEveryElementType) {
  struct Case {
    uint16_t type;
    int32_t size;
  };
  for (Case c : {Case{kTypeInteger, 4}, Case{kTypeLabel, 16}, Case{kTypeComplex, 16}, Case{kTypeReal, 8}}) {
    SeriesRecord s{};
    SeriesInitRecord(&s, c.type);
    SeriesSetName(&s, "S");
    EXPECT_EQ(s.elementSize, c.size);
    EntryRange r = Range(3, 12);
    SeriesSpan span = SeriesPrepareWrite(&s, &r);
    // Entries 1 and 2 lie before the prepared range but inside the widened storage, so they need
    // starting values too.
    for (int t = 1; t <= 12; ++t) {
      const unsigned char* p = static_cast<const unsigned char*>(span.At(t));
      ASSERT_NE(p, nullptr);
      if (c.type == kTypeReal) {
        EXPECT_TRUE(IsMissing(*reinterpret_cast<const double*>(p)));
        continue;
      }
      // Checking byte by byte shows that labels are blank over their full width and that integers
      // and complex numbers are zero throughout.
      for (int k = 0; k < c.size; ++k) EXPECT_EQ(p[k], c.type == kTypeLabel ? ' ' : 0);
    }
    SeriesDelete(&s);
  }
}

TEST_F(SeriesTest, SeriesOfArraysNameTheirEntries) {
  SeriesRecord s{};
  SeriesInitRecord(&s, 0x12);  // entries are VECTOR[REAL]
  SeriesSetName(&s, "V");
  EntryRange r = Range(1, 3);
  SeriesPrepareWrite(&s, &r);
  auto* e3 = static_cast<ArrayDescriptor*>(SeriesElementAddr(&s, 3));
  EXPECT_EQ(e3, nullptr);  // an unregistered record has no writable entries
  // SeriesElementPtr works from the record alone and so serves an unregistered one. Its result is
  // const, and the cast lets the test dimension the entry.
  auto* a3 = static_cast<ArrayDescriptor*>(const_cast<void*>(SeriesElementPtr(&s, 3)));
  ASSERT_NE(a3, nullptr);
  EXPECT_STREQ(a3->name, "V(3)");
  EXPECT_EQ(a3->shape, kShapeVector);
  EXPECT_EQ(a3->elementType, kTypeReal);
  DimensionArray(a3, 4, 1, nullptr);
  // Growing keeps the dimensioned entry.
  r = Range(1, 40);
  SeriesPrepareWrite(&s, &r);
  // The address is fetched again because growing may have moved the storage. The descriptor must
  // arrive at its new place with its four rows.
  a3 = static_cast<ArrayDescriptor*>(const_cast<void*>(SeriesElementPtr(&s, 3)));
  EXPECT_EQ(a3->rows, 4);
  EXPECT_STREQ(static_cast<const ArrayDescriptor*>(SeriesElementPtr(&s, 40))->name, "V(40)");
  SeriesDelete(&s);
}

TEST_F(SeriesTest, WriteFarBeyondMemoryIsOutOfMemoryNotACrash) {
  SeriesRecord* x = MakeSeries("X", 1, {1, 2, 3});
  const int32_t gen = x->generation;
  // The limit is 64 MiB. Storage that already starts at entry 1 would need 2000000000 entries of 8
  // bytes, about 16 GB, so the request has to fail.
  MemSetLimit(64 << 20);
  EntryRange r = Range(2000000000, 2000000000);
  EXPECT_EQ(ErrorCode([&] { SeriesPrepareWrite(x, &r); }), 1504);
  // Nothing was lost.
  int32_t a, b;
  SeriesGetAllocatedRange(x, &a, &b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 3);
  // An unchanged generation shows that the failed growth did not replace the storage, so addresses
  // taken before it still hold.
  EXPECT_EQ(x->generation, gen);
  EXPECT_EQ(SeriesValueAt(x, 3), 3.0);
  r = Range(1, 1000);
  SeriesPrepareWrite(x, &r);
  EXPECT_EQ(SeriesValueAt(x, 2), 2.0);
  // The largest entry number does not overflow the size arithmetic either.
  SeriesRecord* y = SeriesFindOrCreateByName("Y");
  r = Range(INT32_MAX, INT32_MAX);
  // A new series starts its storage at the range itself when the start is this high, so even the
  // largest entry number costs a single entry.
  SeriesPrepareWrite(y, &r);  // one entry
  EXPECT_NE(SeriesElementPtr(y, INT32_MAX), nullptr);
  r = Range(1, INT32_MAX);
  // Extending back to entry 1 asks for 2147483647 entries of 8 bytes. That product doesn't fit in
  // 32 bits and must still come out as too large, not wrap to a small size.
  EXPECT_EQ(ErrorCode([&] { SeriesPrepareWrite(y, &r); }), 1504);
}

TEST_F(SeriesTest, PanelLagCheckHidesEntriesOfOtherIndividuals) {
  // Panel of 10 periods per individual.
  SetLagStaysInIndividualHook([](int32_t entry, int32_t lag) {
    // From entry 11 a lag of 1 gives position 0 - 1 = -1, which is outside 0 to 9 and so belongs
    // to another individual. A lag of -1, a lead, gives 1 and stays inside.
    const int32_t pos = (entry - 1) % 10 - lag;
    return pos >= 0 && pos <= 9;
  });
  SeriesRecord* x = MakeSeries("X", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  CurrentEntry = 11;  // first entry of the second individual
  // With the check still off, crossing into the first individual is allowed. The same read turns
  // missing once PanelLagCheck is set.
  EXPECT_EQ(SeriesValueAt(x, 10), 10.0);
  PanelLagCheck = 1;
  EXPECT_TRUE(IsMissing(SeriesValueAt(x, 10)));  // X{1} at entry 11
  EXPECT_EQ(SeriesValueAt(x, 11), 11.0);
  EXPECT_EQ(SeriesValueAt(x, 12), 12.0);
}

TEST_F(SeriesTest, PanelCalendarDrivesTheLagCheck) {
  CurrentCalendar.structure = kCalendarPanel;
  // Four periods each make entries 1 to 4 the first individual and 5 to 8 the second. This test
  // installs no hook, so the boundary has to come from the calendar.
  CurrentCalendar.per = 4;
  EXPECT_TRUE(CalendarIsPanel());
  SeriesRecord* x = MakeSeries("X", 1, {1, 2, 3, 4, 5, 6, 7, 8});
  PanelLagCheck = 1;
  CurrentEntry = 5;  // first entry of the second individual
  EXPECT_TRUE(IsMissing(SeriesValueAt(x, 4)));
  EXPECT_EQ(SeriesValueAt(x, 5), 5.0);
  // Entry 5 is now one lag back within the same individual, so it is visible.
  CurrentEntry = 6;
  EXPECT_EQ(SeriesValueAt(x, 5), 5.0);
  // The last argument is a lag: entry 5 lagged once falls on 4, in the first individual, while
  // entry 6 lagged once falls on 5, in the second.
  EXPECT_TRUE(IsMissingAt(x, 5, 1));
  EXPECT_FALSE(IsMissingAt(x, 6, 1));
}

TEST_F(SeriesTest, FindOrCreateByNameChecksTheKind) {
  FindOrCreateVariable("R", kTypeReal);
  // The name belongs to a real variable, so the call raises 101 instead of replacing it with a
  // series.
  EXPECT_EQ(ErrorCode([] { SeriesFindOrCreateByName("R"); }), 101);
  SeriesRecord* x = SeriesFindOrCreateByName("X");
  EXPECT_EQ(SeriesFindOrCreateByName("x"), x);
}

TEST_F(SeriesTest, SeriesAsVectorShowsTheValidEntriesWithoutCopying) {
  SeriesRecord* x = MakeSeries("X", 1, {MissingValue, 2, 3, 4, MissingValue});
  ArrayDescriptor* v = SeriesAsVector(x);
  EXPECT_STREQ(v->name, "X");
  int32_t rows, cols;
  auto* d = static_cast<double*>(ArrayGetData(v, &rows, &cols));
  // Missing entries at both ends are trimmed, leaving 2 to 4 as three rows of one column.
  EXPECT_EQ(rows, 3);
  EXPECT_EQ(cols, 1);
  // Equal addresses prove that the view shares the series' storage, so a write through the vector
  // changes the series.
  EXPECT_EQ(d, SeriesElementPtr(x, 2));
  SeriesRecord* y = MakeSeries("Y", 1, {MissingValue});
  // Without a single valid entry there is no range to show, and the call raises 510 rather than
  // giving an empty vector.
  EXPECT_EQ(ErrorCode([&] { SeriesAsVector(y); }), 510);
}

#ifndef NDEBUG
// Growing the series leaves the vector with the old address, so a view must be taken again after
// any write that may move storage. The check behind this is an assert, which disappears when
// NDEBUG is defined, hence the guard.
TEST_F(SeriesTest, VectorViewOfAMovedSeriesAssertsInDebugBuilds) {
  SeriesRecord* x = MakeSeries("X", 1, {1, 2, 3});
  ArrayDescriptor* v = SeriesAsVector(x);
  EntryRange r = Range(1, 500);
  SeriesPrepareWrite(x, &r);  // storage moves
  EXPECT_DEATH(ArrayGetData(v, nullptr, nullptr), "");
}
#endif

TEST_F(SeriesTest, ClearAndStoreResiduals) {
  SeriesRecord* x = MakeSeries("X", 1, {1, 2, 3});
  SeriesClear(x);
  EXPECT_TRUE(IsMissing(SeriesValueAt(x, 2)));
  int32_t a, b;
  SeriesGetDefinedRange(x, &a, &b);
  // An empty defined range is given as 0 to 0, which can't be mistaken for a real one because
  // entries start at 1.
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 0);

  EntryValues v = AllocEntryValues(4, 6);
  v[4] = 0.5, v[5] = -0.5, v[6] = 1.5;
  EntryRange r = Range(4, 6);
  StoreResidualsSeries(v, &r);
  EXPECT_EQ(SeriesValueAt(ResidsSeries(), 5), -0.5);
  EXPECT_TRUE(IsMissing(SeriesValueAt(ResidsSeries(), 3)));
  ResetResidsSeries();
  EXPECT_FALSE(SeriesHasStorage(ResidsSeries()));
}

// Residuals of a window moved one entry at a time: each store leaves exactly
// its window, whatever was written around it before.
TEST_F(SeriesTest, ResidualsOfMovingWindows) {
  SeriesRecord* resids = ResidsSeries();
  // Each window covers ten entries and shares nine with the one before, so every store after the
  // first must also turn the entry it leaves behind into a missing value.
  for (int32_t start = 1; start <= 300; ++start) {
    EntryValues v = AllocEntryValues(start, start + 9);
    for (int32_t t = start; t <= start + 9; ++t) v[t] = t;
    EntryRange r = Range(start, start + 9);
    StoreResidualsSeries(v, &r);
    // The window is now 150 to 159. Entry 152 lies inside it and is overwritten by the next store,
    // while 140 lies before it. Neither -1 may survive to the end.
    if (start == 150) {
      // Written behind the store's back, outside its window.
      *static_cast<double*>(SeriesElementAddr(resids, 152)) = -1;
      *static_cast<double*>(SeriesElementAddr(resids, 140)) = -1;
    }
  }
  for (int32_t t = 1; t <= 320; ++t) {
    if (t >= 300 && t <= 309)
      EXPECT_EQ(SeriesValueAt(resids, t), t);
    else
      EXPECT_TRUE(IsMissing(SeriesValueAt(resids, t))) << t;
  }
  EntryRange all;
  RangeInitUnset(&all);
  // Trimming an unset range asks the series for its own extent, which must be the last window and
  // nothing left over from earlier ones.
  TrimRangeToSeries(&all, resids, 0);
  EXPECT_EQ(all.first, 300);
  EXPECT_EQ(all.last, 309);
}

// A series widened an entry at a time keeps its values and is not copied at
// every step.
TEST_F(SeriesTest, WideningLeavesRoomToGrow) {
  SeriesRecord* x = MakeSeries("X", 1, {1, 2, 3});
  int moves = 0;
  const void* block = x->ownedBlock;
  for (int32_t last = 4; last <= 1000; ++last) {
    EntryRange r = Range(last, last);
    EntryValues v = SeriesPrepareWrite(x, &r).As<double>();
    v[last] = last;
    if (x->ownedBlock != block) ++moves, block = x->ownedBlock;
  }
  // There are 997 widenings, so fewer than 20 moves means that the spare room has to grow with the
  // series. Adding ten entries at a time, for example, would move it about a hundred times.
  EXPECT_LT(moves, 20);
  for (int32_t t = 1; t <= 1000; ++t) EXPECT_EQ(SeriesValueAt(x, t), t);
  // Spare room must stay invisible: entry 1001 reads as missing and the allocated range still ends
  // at 1000.
  EXPECT_TRUE(IsMissing(SeriesValueAt(x, 1001)));
  int32_t a, b;
  SeriesGetAllocatedRange(x, &a, &b);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1000);
}

TEST_F(SeriesTest, ValueCallbackReplacesStorage) {
  SeriesRecord* x = SeriesFindOrCreateByName("X");
  // The callback returns an address, so the value needs a home that outlives the call. Each call
  // overwrites it, and a caller must read it before the next.
  static double cell;
  x->valueCallback = [](SeriesRecord*, int32_t t) -> const void* {
    cell = t * 2.0;
    return &cell;
  };
  EXPECT_EQ(SeriesValueAt(x, 21), 42.0);
}

TEST_F(SeriesTest, RangeDatesOnlyForDatedCalendars) {
  EntryRange r = Range(1, 8);
  char text[100];
  EXPECT_FALSE(FormatRangeDates(&r, text, sizeof text));
  EXPECT_STREQ(text, "");
  // A dated calendar formats through the calendar.
  CurrentCalendar.kind = kFreqPerYear;
  // Four periods a year from 1990:1 put entry 8 at 1991:4, so both years must show up in the text.
  CurrentCalendar.param = 4;
  CurrentCalendar.start_year = 1990;
  CurrentCalendar.start_period = 1;
  EXPECT_TRUE(FormatRangeDates(&r, text, sizeof text));
  EXPECT_NE(std::strstr(text, " Data From "), nullptr) << text;
  EXPECT_NE(std::strstr(text, "1990"), nullptr) << text;
  EXPECT_NE(std::strstr(text, "1991"), nullptr) << text;
  SetFormatCalendarRangeHook([](int32_t first, int32_t last, char* out, size_t size) {
    // Entries 1 to 8 give 1990 + 0 for the first year and 1990 + 7 / 4 = 1991 for the last.
    std::snprintf(out, size, "Quarterly Data From %d:1 To %d:4", 1990 + first - 1, 1990 + (last - 1) / 4);
    return true;
  });
  EXPECT_TRUE(FormatRangeDates(&r, text, sizeof text));
  EXPECT_STREQ(text, "Quarterly Data From 1990:1 To 1991:4");
  SetFormatCalendarRangeHook(nullptr);
}

}  // namespace

namespace {

// Kept at namespace scope so that the message sink, a lambda without captures, can write to it.
std::string g_message;

TEST_F(SeriesTest, MessagesNameTheirArguments) {
  ASSERT_TRUE(OpenMessageFile(MOLV_SOURCE_DIR "/resources/molverrs.msg"));
  // The previous sink is kept and put back at the end, because the replacement would otherwise go
  // on receiving messages from later tests.
  MessageSink old = SetMessageSink([](const char* text) { g_message = text; });
  SeriesRecord* x = MakeSeries("X", 1, {1, 2, 3});
  struct Case {
    std::function<void()> raise;
    const char* text;
  };
  const Case cases[] = {
      {[&] {
         EntryRange r = Range(0, 3);
         SeriesPrepareRead(x, &r);
       },
       "Using entries 0 to 3 of X: a range must start at entry 1 or later"},
      {[] { SeriesByNumber(40); }, "Series number 40 is beyond the last series, 1"},
      {[] { FindOrCreateVariable("%PI", 0x42); }, "%PI is already defined as REAL"},
      {[] {
         ArrayDescriptor* a = NewWorkArray(0x22);
         DimensionArray(a, 2, 3, nullptr);
         ArrayGetDataOfSize(a, 3, 3);
       },
       "Dimensions do not match: wanted 3 x 3, found 2 x 3"},
  };
  // The error number is ignored here, as the text is what counts. Clearing it first keeps a case
  // that reports nothing from passing on the previous case's message.
  for (const Case& c : cases) {
    g_message.clear();
    ErrorCode(c.raise);
    EXPECT_EQ(g_message, c.text);
  }
  SetMessageSink(old);
  CloseMessageFile();
}

}  // namespace
