// A fresh workspace for each test: pools, series table and reserved names as
// the interpreter reset makes them, with the series-list and symbol-list
// notices counted.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "core/calendar/calendar.h"
#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/workspace/equations.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"

inline int g_seriesNotices = 0;
inline int g_symbolNotices = 0;

template <class F>
int32_t ErrorCode(F&& f) {
  ErrorTrapScope trap;
  try {
    f();
  } catch (const InterpreterUnwind& u) {
    return u.code;
  }
  return 0;
}

class WorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    MemSetLimit(0);
    MemInitialize(32768);
    SetSeriesListChangedHook([] { ++g_seriesNotices; });
    SetSymbolListChangedHook([] { ++g_symbolNotices; });
    ResetWorkspace();
  }
  void TearDown() override {
    SetSeriesListChangedHook(nullptr);
    SetSymbolListChangedHook(nullptr);
    SetSymbolUseHook(nullptr);
    SetLagStaysInIndividualHook(nullptr);
    SetCalendarIsPanelHook(nullptr);
    SetExpressionRunner(nullptr);
    SetCurrentLocalTable(nullptr);
    SetFormatCalendarRangeHook(nullptr);
    SetReservedMessageHook(nullptr);
    ResetCurrentCalendar();
    PanelLagCheck = 0;
    MemSetLimit(0);
    MemTerminate();
    EquationRegistryReset();
    SeriesStateReset();
  }
  // What the interpreter reset does to the workspace.
  static void ResetWorkspace() {
    MemFreeTemp();
    MemFreePermAll();
    // The interpreter's reset hook does this; an equation left registered
    // from an earlier test would point into the freed pool.
    EquationRegistryReset();
    SeriesStateReset();
    SeriesTableInit();
    DefineReservedNames();
    g_seriesNotices = 0;
    g_symbolNotices = 0;
  }
  static EntryRange Range(int32_t first, int32_t last) {
    EntryRange r;
    r.first = first;
    r.last = last;
    return r;
  }
  // A new registered REAL series holding values at first .. first+n-1.
  static SeriesRecord* MakeSeries(const char* name, int32_t first, std::initializer_list<double> values) {
    SeriesRecord* s = SeriesFindOrCreateByName(name);
    EntryRange r = Range(first, first + static_cast<int32_t>(values.size()) - 1);
    EntryValues v = SeriesPrepareWrite(s, &r).As<double>();
    int32_t t = first;
    for (double x : values) v[t++] = x;
    return s;
  }
};
