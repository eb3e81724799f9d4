#include "dataio/engine/exportengine.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

// Lines of a table by observation through the writer's row appender, in
// blocks: the keys of a block (and their date labels) are taken here, in
// order; its lines are made on the worker threads, each part into text of
// its own, and written in order. The values are fetched there too when the
// hooks allow it, else here first.
template <class ForEachKey>
void WriteRowsInBlocks(OutputTarget& out, RowAppender append_row, std::vector<Column>& columns, bool dates,
                       const TableCalendar& cal, ProgressBoxScope& box, ForEachKey&& for_each_key) {
  constexpr size_t kBlockRows = 32768, kPartRows = 2048;
  const ExportHooks& h = Export().hooks;
  const size_t width = columns.size();
  const int32_t count = static_cast<int32_t>(width);
  std::vector<TableKey> keys;
  std::vector<std::string> labels, texts;
  std::vector<double> values;  // fetched here: a block's, row by row
  keys.reserve(kBlockRows);
  auto write_block = [&] {
    const size_t rows = keys.size();
    if (!h.fetch_value_anywhere) {
      values.resize(rows * width);
      for (size_t r = 0; r < rows; ++r)
        for (size_t i = 0; i < width; ++i) values[r * width + i] = CellValue(h, cal, columns[i], keys[r]);
    }
    const int parts = static_cast<int>((rows + kPartRows - 1) / kPartRows);
    if (texts.size() < static_cast<size_t>(parts)) texts.resize(static_cast<size_t>(parts));
    RunParts(parts, [&](int part) {
      std::string& text = texts[static_cast<size_t>(part)];
      text.clear();
      std::vector<Column> own;
      std::vector<double> row;
      if (h.fetch_value_anywhere) {
        own = columns;  // fetching writes into the items
        row.resize(width);
      }
      const size_t end = std::min(rows, (static_cast<size_t>(part) + 1) * kPartRows);
      for (size_t r = static_cast<size_t>(part) * kPartRows; r < end; ++r) {
        // Fetched rows fill their own buffer and leave the block empty: no
        // pointer arithmetic on it.
        const double* v = values.empty() ? nullptr : values.data() + r * width;
        if (h.fetch_value_anywhere) {
          for (size_t i = 0; i < width; ++i) row[i] = CellValue(h, cal, own[i], keys[r]);
          v = row.data();
        }
        append_row(text, dates ? labels[r].c_str() : nullptr, v, count);
      }
    });
    for (int part = 0; part < parts; ++part) out.Write(texts[static_cast<size_t>(part)]);
    keys.clear();
  };
  int32_t line = 0;
  for_each_key([&](const TableKey& k) {
    box.SetPosition(++line);
    if (dates) {
      if (labels.size() <= keys.size()) labels.resize(keys.size() + 1);
      labels[keys.size()] = cal.Label(k);
    }
    keys.push_back(k);
    if (keys.size() == kBlockRows) write_block();
  });
  if (!keys.empty()) write_block();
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
