#include "dataio/engine/exportengine.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/workers.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "dataio/engine/engineflags.h"
#include "dataio/engine/tablealign.h"

namespace {

ExportState g_export;

constexpr int32_t kSeriesColumnWidth = 14;

// Restores the options pointer when the write ends or unwinds.
struct OptionsScope {
  explicit OptionsScope(const CellWriterOptions* o) { g_export.options = o; }
  ~OptionsScope() { g_export.options = nullptr; }
};

struct ListHooks {
  std::vector<SeriesRecord*> series;
  size_t next = 0;
  int32_t first = kRangeUnset, last = kRangeUnset;
  CalendarScheme calendar;
  void (*header)(int32_t, SeriesHeader*) = nullptr;
};
ListHooks g_list;

void FetchListed(WriteItem* item, SeriesHeader* header) {
  *item = WriteItem{};
  const size_t i = g_list.next++;
  if (i >= g_list.series.size() || g_list.series[i] == nullptr) return;
  SeriesRecord* rec = g_list.series[i];
  item->calendar = g_list.calendar;
  NameUnpad(item->name, SeriesGetName(rec));
  EntryRange valid;
  SeriesValidRange(rec, &valid);
  item->data_first = valid.first;
  item->data_last = valid.last;
  item->first = g_list.first != kRangeUnset ? g_list.first : valid.first;
  item->last = g_list.last != kRangeUnset ? g_list.last : valid.last;
  item->defined = item->first != kRangeEmpty && item->last != kRangeEmpty && item->first <= item->last;
  const CalendarScheme& c = g_list.calendar;
  if (item->defined && c.structure == kCalendarIntraday && c.per >= 1) {
    // A day is written whole.
    const int64_t within = ((int64_t{item->first} - 1) % c.per + c.per) % c.per;
    item->first = static_cast<int32_t>(item->first - within);
  }
  item->data = SeriesGetData(rec).As<double>();
  if (header && g_list.header) g_list.header(static_cast<int32_t>(i), header);
}

void FetchListedValue(int32_t entry, WriteItem* item) {
  const bool inside = entry >= item->data_first && entry <= item->data_last && item->data.Covers(entry);
  item->value = inside ? item->data[entry] : MissingValue;
}

// Per series: where each key of the table lands.
struct Column {
  WriteItem item;
  int32_t Entry(const TableCalendar& cal, const TableKey& k) const {
    return item.defined ? cal.EntryOf(k, item.calendar, item.first, item.last) : kEntryNone;
  }
};

}  // namespace

ExportState& Export() { return g_export; }

void InstallSeriesListWriteHooks(SeriesRecord* const* series, int32_t count, int32_t first, int32_t last,
                                 const CalendarScheme& calendar, void (*header)(int32_t, SeriesHeader*)) {
  g_list.series.assign(series, series + (count > 0 ? count : 0));
  g_list.next = 0;
  g_list.first = first;
  g_list.last = last;
  g_list.calendar = calendar;
  g_list.header = header;
  g_export.hooks = ExportHooks{};
  g_export.hooks.fetch_series = FetchListed;
  g_export.hooks.fetch_value = FetchListedValue;
  g_export.hooks.fetch_value_anywhere = true;
}

void WriteSeriesBySeries(int32_t count, const SeriesWriter& writer, void* handle) {
  const ExportHooks& h = g_export.hooks;
  if (writer.begin) writer.begin(handle);
  ProgressBoxScope box("Copying Data");
  box.SetRange(1, count);
  for (int32_t i = 0; i < count; ++i) {
    box.SetPosition(i + 1);
    WriteItem item;
    SeriesHeader header;
    h.fetch_series(&item, &header);
    if (!item.defined) {
      ReportWarning(510);
      continue;
    }
    writer.begin_series(handle, &item, &header);
    for (int64_t e = item.first; e <= item.last; ++e) {
      h.fetch_value(static_cast<int32_t>(e), &item);
      writer.write_value(handle, &item);
    }
    if (writer.end_series) writer.end_series(handle, &item);
  }
  if (writer.finish) writer.finish(handle);
  box.SetPosition(count);
}

namespace {
// A column's value at a key; NaN for a missing one (any NaN would print as
// "nan", which no reader takes for missing). Leaves the value in the item.
double CellValue(const ExportHooks& h, const TableCalendar& cal, Column& col, const TableKey& k) {
  const int32_t e = col.Entry(cal, k);
  if (e == kEntryNone) return std::numeric_limits<double>::quiet_NaN();
  h.fetch_value(e, &col.item);
  const double v = col.item.value;
  return IsValidValue(v) && !std::isnan(v) ? v : std::numeric_limits<double>::quiet_NaN();
}

// Text a part of a block of lines is made into, kept between blocks; a zero
// ends it (the unit writers take it without a copy).
struct PartText {
  std::unique_ptr<char[]> data;
  size_t capacity = 0, size = 0;
  char* Reserve(size_t room) {
    if (room > capacity) {
      data.reset(new char[room]);
      capacity = room;
    }
    return data.get();
  }
};

// Lines of a table by observation through the writer's row appender, in
// blocks: the keys of a block (and their date labels) are taken here, in
// order; its lines are made on the worker threads, each part into text of
// its own, while this thread writes the previous block's parts in order. The
// values are fetched there too when the hooks allow it, else here first.
template <class ForEachKey>
void WriteRowsInBlocks(OutputTarget& out, RowAppender append_row, const std::vector<Column>& columns, bool dates,
                       const TableCalendar& cal, ProgressBoxScope& box, ForEachKey&& for_each_key) {
  constexpr size_t kBlockRows = 32768, kPartRows = 2048;
  const ExportHooks& h = Export().hooks;
  const size_t width = columns.size();
  const int32_t count = static_cast<int32_t>(width);
  // Series of the workspace on a calendar where each key is an entry plus a
  // fixed offset are read here directly, cell by cell alike.
  struct Direct {
    bool on = false;
    int64_t offset = 0;       // entry = key + offset
    int64_t low = 0, high = -1;  // the entries written that hold data
  };
  const bool listed = h.fetch_value == FetchListedValue;
  std::vector<Direct> direct(width);
  for (size_t i = 0; i < width; ++i) {
    const WriteItem& item = columns[i].item;
    Direct& d = direct[i];
    d.on = listed && item.defined && cal.EntryOffset(item.calendar, &d.offset);
    if (!d.on || !item.data) continue;
    d.low = std::max({item.first, item.data_first, item.data.first});
    d.high = std::min({item.last, item.data_last, item.data.last});
  }
  struct Block {
    std::vector<TableKey> keys;
    std::vector<std::string> labels;
    std::vector<double> values;  // fetched here: a block's, row by row
    std::vector<PartText> texts;
    int parts = 0;
  };
  Block blocks[2];
  int current = 0;     // the block being filled
  bool ready = false;  // the other block's lines wait to be written
  auto write_ready = [&] {
    if (!ready) return;
    Block& b = blocks[1 - current];
    for (int part = 0; part < b.parts; ++part) {
      const PartText& t = b.texts[static_cast<size_t>(part)];
      out.WriteZeroEnded(t.data.get(), t.size);
    }
    ready = false;
  };
  auto format_block = [&] {
    Block& b = blocks[current];
    const size_t rows = b.keys.size();
    if (!h.fetch_value_anywhere) {
      std::vector<Column> own = columns;  // fetching writes into the items
      b.values.resize(rows * width);
      for (size_t r = 0; r < rows; ++r)
        for (size_t i = 0; i < width; ++i) b.values[r * width + i] = CellValue(h, cal, own[i], b.keys[r]);
    }
    b.parts = static_cast<int>((rows + kPartRows - 1) / kPartRows);
    if (b.texts.size() < static_cast<size_t>(b.parts)) b.texts.resize(static_cast<size_t>(b.parts));
    // A part whose text cannot be had stops the block: the pool hands its
    // failure over once every part has finished, and it is told here.
    std::atomic<size_t> refused{0};
    auto make_part = [&](int part) {
      const size_t begin = static_cast<size_t>(part) * kPartRows, end = std::min(rows, begin + kPartRows);
      size_t room = kRowTextSlack;
      for (size_t r = begin; r < end; ++r) room += RowTextRoom(dates ? b.labels[r].size() : 0, count);
      PartText& text = b.texts[static_cast<size_t>(part)];
      char* first;
      try {
        first = text.Reserve(room);
      } catch (const std::bad_alloc&) {
        refused.store(room);
        throw;
      }
      char* at = first;
      std::vector<Column> own;
      std::vector<double> row;
      if (h.fetch_value_anywhere) {
        own = columns;
        row.resize(width);
      }
      for (size_t r = begin; r < end; ++r) {
        // Fetched rows fill their own buffer and leave the block empty: no
        // pointer arithmetic on it.
        const double* v = b.values.empty() ? nullptr : b.values.data() + r * width;
        if (h.fetch_value_anywhere) {
          const TableKey& k = b.keys[r];
          for (size_t i = 0; i < width; ++i) {
            const Direct& d = direct[i];
            if (!d.on) {
              row[i] = CellValue(h, cal, own[i], k);
              continue;
            }
            const int64_t e = k.key + d.offset;
            const double x = e >= d.low && e <= d.high ? own[i].item.data[e] : MissingValue;
            row[i] = IsValidValue(x) && !std::isnan(x) ? x : std::numeric_limits<double>::quiet_NaN();
          }
          v = row.data();
        }
        at = append_row(at, dates ? &b.labels[r] : nullptr, v, count);
      }
      *at = '\0';
      text.size = static_cast<size_t>(at - first);
    };
    try {
      RunPartsBeside(b.parts, make_part, write_ready);
    } catch (const std::bad_alloc&) {
      RaiseOutOfMemory(static_cast<int64_t>(refused.load()));
    }
    ready = true;
    current = 1 - current;
    blocks[current].keys.clear();
  };
  int32_t line = 0;
  for_each_key([&](const TableKey& k) {
    box.SetPosition(++line);
    Block& b = blocks[current];
    if (dates) {
      if (b.labels.size() <= b.keys.size()) b.labels.resize(b.keys.size() + 1);
      b.labels[b.keys.size()] = cal.Label(k);
    }
    b.keys.push_back(k);
    if (b.keys.size() == kBlockRows) format_block();
  });
  if (!blocks[current].keys.empty()) format_block();
  write_ready();
}
}  // namespace

void WriteSeriesTable(int32_t count, CellWriter writer, OutputTarget& target, const CellWriterOptions* options) {
  ExportState& s = g_export;
  const ExportHooks& h = s.hooks;
  OptionsScope options_scope(options);
  std::vector<Column> columns(static_cast<size_t>(count > 0 ? count : 0));
  TableCalendar cal;
  bool any = false;
  for (Column& col : columns) {
    h.fetch_series(&col.item, nullptr);
    if (!col.item.defined) continue;
    if (any)
      cal.Merge(col.item.calendar, col.item.first, col.item.last);
    else
      cal.Start(col.item.calendar, col.item.first, col.item.last);
    any = true;
  }
  if (!any) ReportWarning(510);
  s.common = any ? cal.Scheme() : UndatedCalendar();
  s.observations = any ? cal.CountKeys() : 0;
  if (h.pre_check && !h.pre_check()) return;

  const bool dates = DataEngine().dates;
  const int32_t d = dates ? 1 : 0;
  const int32_t per_block = options ? options->per_block : 0;
  const char* format = options ? options->format : nullptr;
  // The writers' many small pieces go out in larger ones.
  BufferedOutputTarget out(target);
  const int32_t obs = static_cast<int32_t>(s.observations);
  auto send = [&](int message, int32_t row, int32_t column, const char* text = nullptr,
                  const void* value = nullptr) { writer(out, message, row, column, text, value, format); };
  // Every existing key of the table, in order.
  auto for_each_key = [&](auto&& f) {
    if (!any) return;
    TableKey k = cal.First();
    do {
      if (cal.Exists(k)) f(k);
    } while (cal.Next(&k));
  };
  auto send_value = [&](Column& col, int32_t line, int32_t column, const TableKey& k) {
    if (std::isnan(CellValue(h, cal, col, k)))
      send(kCellMissing, line, column);
    else
      send(kCellReal, line, column, nullptr, &col.item);
  };

  ProgressBoxScope box("Copying Data");
  if (DataEngine().by_variable) {
    send(kCellBeginTable, count + d, obs + 1);
    if (dates && per_block == 0) {
      send(kCellBeginRow, 0, 0);
      send(kCellEmpty, 0, 0);
      int32_t column = 0;
      for_each_key([&](const TableKey& k) { send(kCellDateLabel, 0, ++column, cal.Label(k).c_str(), &s.common); });
      send(kCellEndRow, 0, 0);
    }
    box.SetRange(0, count);
    for (int32_t i = 0; i < count; ++i) {
      box.SetPosition(i);
      Column& col = columns[static_cast<size_t>(i)];
      const int32_t line = d + i;
      send(kCellBeginRow, line, 0);
      if (per_block == 0) send(kCellText, line, 0, col.item.name);
      int32_t n = 0;
      for_each_key([&](const TableKey& k) {
        if (per_block > 0 && n % per_block == 0) {
          send(kCellBlockBreak, line, n);
          if (dates) send(kCellDateLabel, line, n, cal.Label(k).c_str(), &s.common);
        }
        ++n;
        send_value(col, line, n, k);
      });
      send(kCellEndRow, line, 0);
    }
  } else {
    send(kCellBeginTable, obs + 1, count + d);
    if (per_block == 0) {
      send(kCellBeginRow, 0, 0);
      if (dates) {
        const CellHeaderRecord date_column{7, GetDateLabelLength(s.common, true), 0, &s.common};
        send(kCellHeader, 0, 0, "", &date_column);
      }
      const CellHeaderRecord series_column{8, kSeriesColumnWidth, 0, nullptr};
      for (int32_t i = 0; i < count; ++i)
        send(kCellHeader, 0, d + i, columns[static_cast<size_t>(i)].item.name, &series_column);
      send(kCellEndRow, 0, 0);
    }
    box.SetRange(1, obs);
    if (const RowAppender append_row = per_block == 0 ? RowAppenderFor(writer, format) : nullptr) {
      out.Flush();
      WriteRowsInBlocks(target, append_row, columns, dates, cal, box, for_each_key);
    } else {
      int32_t line = 0;
      for_each_key([&](const TableKey& k) {
        box.SetPosition(++line);
        send(kCellBeginRow, line, 0);
        if (dates) send(kCellDateLabel, line, 0, cal.Label(k).c_str(), &s.common);
        for (int32_t i = 0; i < count; ++i) {
          if (per_block > 0 && i % per_block == 0) send(kCellBlockBreak, line, i);
          send_value(columns[static_cast<size_t>(i)], line, d + i, k);
        }
        send(kCellEndRow, line, 0);
      });
    }
  }
  send(kCellEndTable, 0, 0);
  send(kCellEndOutput, 0, 0);
  out.Flush();
}
