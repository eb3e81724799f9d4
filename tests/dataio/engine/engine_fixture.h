// A format reader over a table of cells held in memory, for driving the import
// engine without files: the cells pass through the field token, so the token
// classes and parsers apply as they do to every format. Also the workspace
// and message set-up the engine tests share.
#pragma once
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/base/errors.h"
#include "core/io/fieldtokens.h"
#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/base/output.h"
#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "dataio/engine/calinfer.h"
#include "dataio/engine/datahooks.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/exportengine.h"
#include "dataio/engine/importengine.h"
#include "tests/core/calendar/calendar_schemes.h"
#include "tests/core/workspace_fixture.h"
#include "tests/output_capture.h"

using CellRows = std::vector<std::vector<std::string>>;

// The table and the read position; rows count from 0, lines from 1.
struct MemoryCells {
  static CellRows& Rows() {
    static CellRows rows;
    return rows;
  }
  static size_t& Row() {
    static size_t row;
    return row;
  }
  static size_t& Column() {
    static size_t column;
    return column;
  }
  static void MoveTo(size_t row, size_t column) {
    Row() = row;
    Column() = column;
    DataReader().line = static_cast<int32_t>(row + 1);
    DataReader().end_of_line = DataReader().end_of_file = false;
  }
  static bool NextItem() {
    DataReader().end_of_line = false;
    if (Row() >= Rows().size()) {
      DataReader().end_of_file = true;
      FieldToken[0] = '\0';
      return false;
    }
    const auto& row = Rows()[Row()];
    if (Column() >= row.size()) {
      DataReader().end_of_line = true;
      FieldToken[0] = '\0';
      return false;
    }
    const std::string& cell = row[Column()++];
    SetFieldToken(cell.data(), cell.size());
    return true;
  }
  static void SkipLine() { MoveTo(Row() + 1, 0); }
  static void Install() {
    SetReaderCallbacks(NextItem, SkipLine, ClassifyFieldToken, ParseFieldNumber, ParseFieldEntry,
                       [](DateRecord* d) { return ParseFieldDate(d); });
  }

  // Table shapes. By observation: row 0 holds a corner cell (with dates) and
  // the names, each later row a date (with dates) and one value per series.
  // By variable: with dates row 0 holds a corner cell and the dates, each
  // later row a name and the values. Without names (`named` false) the first
  // row already holds data and the names come from the DATA list.
  static bool& Named() {
    static bool named = true;
    return named;
  }
  // Rows before the data: the date row by variable, the name row by observation.
  static size_t Head() {
    return DataEngine().by_variable ? (DataEngine().dates ? 1 : 0) : (Named() ? 1 : 0);
  }
  static bool Open() {
    Install();
    const size_t head = Head(), n = Rows().size();
    const auto width = [&](size_t r) { return r < n ? static_cast<int32_t>(Rows()[r].size()) : 0; };
    ImportState& s = Import();
    if (DataEngine().by_variable) {
      s.table_lines = static_cast<int32_t>(n - head);
      s.observations = width(head) - (Named() ? 1 : 0);
    } else {
      s.observations = static_cast<int32_t>(n - head);
      s.line_items = width(0) - (DataEngine().dates ? 1 : 0);
    }
    MoveTo(0, 0);
    return true;
  }
  // Records the dates and infers the source calendar, then stands before the
  // first name (or value).
  static bool AfterOpen() {
    const size_t head = Head();
    if (DataEngine().dates) {
      bool first = true;
      auto record = [&]() {
        if (first) {
          first = false;
          return RecordFirstDate();
        }
        RecordNextDate();
        return true;
      };
      if (DataEngine().by_variable) {
        MoveTo(0, 1);
        while (NextItem())
          if (!record()) return false;
      } else {
        for (size_t r = head; r < Rows().size(); ++r) {
          MoveTo(r, 0);
          NextItem();
          if (!record()) return false;
        }
      }
    }
    InferSourceCalendar();
    // As the sheet readers do: storage only for the dates the read takes.
    if (DataEngine().dates && !DataEngine().by_variable)
      BoundObservationsByDates(Import().observations, [](int32_t i) {
        MoveTo(Head() + static_cast<size_t>(i) - 1, 0);
        return NextItem();
      });
    if (DataEngine().by_variable)
      MoveTo(head, 0);
    else
      MoveTo(0, Named() && DataEngine().dates ? 1 : 0);
    return true;
  }
};

// Whole series with their own calendars, read series by series: the values
// pass through the field token one cell at a time.
struct MemorySeries {
  struct Entry {
    std::string name;
    CalendarScheme calendar;
    std::vector<std::string> cells;
    std::vector<std::string> comments;
  };
  static std::vector<Entry>& List() {
    static std::vector<Entry> list;
    return list;
  }
  static int& Current() {
    static int current;
    return current;
  }
  static size_t& Cell() {
    static size_t cell;
    return cell;
  }
  static int& Skipped() {
    static int skipped;
    return skipped;
  }
  static bool Open() {
    SetReaderCallbacks(NextItem, [] {}, ClassifyFieldToken, ParseFieldNumber, nullptr, nullptr);
    Import().series_count = static_cast<int32_t>(List().size());
    Import().progress_position = -1;
    Current() = -1;
    Skipped() = 0;
    return true;
  }
  static bool NextSeries(SeriesHeader*) {
    if (++Current() >= static_cast<int>(List().size())) return false;
    const std::string& name = List()[Current()].name;
    SetFieldToken(name.data(), name.size());
    return true;
  }
  static bool ReadSeries(SeriesHeader* header) {
    const Entry& e = List()[Current()];
    Import().source = e.calendar;
    Import().observations = static_cast<int32_t>(e.cells.size());
    StrCopyN(header->name, e.name.c_str(), kImportNameLength);
    header->comment_count = static_cast<int16_t>(e.comments.size());
    for (size_t c = 0; c < e.comments.size() && c < 2; ++c)
      StrCopyN(header->comments[c], e.comments[c].c_str(), kHeaderCommentLength - 1);
    Cell() = 0;
    return true;
  }
  static bool NextItem() {
    const Entry& e = List()[Current()];
    if (Cell() >= e.cells.size()) return false;
    const std::string& cell = e.cells[Cell()++];
    SetFieldToken(cell.data(), cell.size());
    return true;
  }
  static void Read() {
    ReadSeriesBySeries(Open, NextSeries, [] { ++Skipped(); }, ReadSeries, ReportUnreadSeries, nullptr);
  }
};

// Series with calendars of their own, fetched in order.
struct MemoryWriteList {
  struct Entry {
    std::string name;
    CalendarScheme calendar;
    std::vector<double> values;  // entries first..; empty: nothing to write
    int32_t first = 1;
  };
  static std::vector<Entry>& List() {
    static std::vector<Entry> list;
    return list;
  }
  static size_t& Next() {
    static size_t next;
    return next;
  }
  static void Fetch(WriteItem* item, SeriesHeader* header) {
    Entry& e = List()[Next()++];
    *item = WriteItem{};
    item->calendar = e.calendar;
    StrCopyN(item->name, e.name.c_str(), kImportNameLength);
    item->defined = !e.values.empty();
    item->first = item->data_first = e.first;
    item->last = item->data_last = e.first + static_cast<int32_t>(e.values.size()) - 1;
    item->data = EntryValues{e.values.data(), e.first, item->last};
    if (header) {
      StrCopyN(header->comments[0], ("about " + e.name).c_str(), kHeaderCommentLength - 1);
      header->comment_count = 1;
    }
  }
  static void FetchValue(int32_t entry, WriteItem* item) { item->value = item->data[entry]; }
  static void Install(std::vector<Entry> list) {
    List() = std::move(list);
    Next() = 0;
    Export().hooks = ExportHooks{};
    Export().hooks.fetch_series = Fetch;
    Export().hooks.fetch_value = FetchValue;
  }
};

// Workspace, messages and a clean engine state for each test.
class EngineTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    ASSERT_TRUE(OpenMessageFile(MOLV_SOURCE_DIR "/resources/molverrs.msg"));
    old_sink_ = SetMessageSink(&EngineTest::Collect);
    Messages().clear();
    ResetImportState();
    DataEngine() = DataEngineFlags{};
    DataReader().na_code = nullptr;
    MemoryCells::Named() = true;
  }
  void TearDown() override {
    SetMessageSink(old_sink_);
    DataReader() = DataReaderState{};
    WorkspaceTest::TearDown();
  }
  static std::vector<std::string>& Messages() {
    static std::vector<std::string> lines;
    return lines;
  }
  static void Collect(const char* text) { Messages().emplace_back(text); }

  // Reads a table of cells into the listed series (all unset range unless given).
  static void ReadTable(CellRows rows, std::vector<SeriesRecord*> listed, EntryRange range = EntryRange{}) {
    MemoryCells::Rows() = std::move(rows);
    InstallDataHooks(listed.data(), static_cast<int32_t>(listed.size()), range);
    const bool named = MemoryCells::Named();
    ReadTableData(MemoryCells::Open, MemoryCells::AfterOpen, named ? ReadSeriesNameItem : SelectListedItem,
                  named ? ReportUnreadSeries : nullptr, nullptr, named && !DataEngine().by_variable);
  }

  static std::vector<double> Values(SeriesRecord* s, int32_t first, int32_t last) {
    std::vector<double> v;
    for (int64_t t = first; t <= last; ++t) v.push_back(SeriesValueAt(s, static_cast<int32_t>(t)));
    return v;
  }

 private:
  MessageSink old_sink_ = nullptr;
};

// EngineTest with a scratch folder for data files; the I/O units and input
// sources are dropped after each test.
class FileEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("molv_engine_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    ResetInputStack();
    DeleteAllIOUnits();
    std::filesystem::remove_all(dir_);
    EngineTest::TearDown();
  }
  std::filesystem::path dir_;
};

// Doubles equal to a relative tolerance, missing matching missing.
inline ::testing::AssertionResult SameValues(const std::vector<double>& got, const std::vector<double>& want,
                                             double rel = 0) {
  if (got.size() != want.size()) return ::testing::AssertionFailure() << "lengths " << got.size() << " " << want.size();
  for (size_t i = 0; i < got.size(); ++i) {
    const bool gm = IsMissing(got[i]), wm = IsMissing(want[i]);
    if (gm != wm || (!gm && std::fabs(got[i] - want[i]) > rel * std::fabs(want[i])))
      return ::testing::AssertionFailure() << "at " << i << ": got " << got[i] << " want " << want[i];
  }
  return ::testing::AssertionSuccess();
}
