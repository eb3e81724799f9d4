#include "framework/model/export.h"

#include <algorithm>

#include "core/base/hooks.h"

#include "dataio/formats/difdbf.h"
#include "dataio/formats/excel.h"
#include "dataio/formats/lotus.h"

CellWriter TableWriterForKind(int kind) {
  switch (kind) {
    case tablewriter::kComma: return CdfCellWriter;
    case tablewriter::kTab: return TabCellWriter;
    case tablewriter::kHtml: return HtmlCellWriter;
    case tablewriter::kLotus: return LotusCellWriter;
    case tablewriter::kDif: return DifCellWriter;
    case tablewriter::kExcel: return ExcelCellWriter;
    case tablewriter::kDBase: return DbfCellWriter;
    case tablewriter::kTex: return TexCellWriter;
    default: return nullptr;
  }
}

bool IsBinaryTableKind(int kind) {
  return kind == tablewriter::kLotus || kind == tablewriter::kExcel || kind == tablewriter::kDBase;
}

int ExportKindForType(int type) {
  switch (type) {
    case 102: return tablewriter::kLotus;
    case 103: return tablewriter::kComma;
    case 104: return tablewriter::kTab;
    case 105: return tablewriter::kExcel;
    case 106: return tablewriter::kDBase;
    case 108: return tablewriter::kHtml;
    case 111: return tablewriter::kTex;
    default: return 0;
  }
}

namespace {
// Calls f(index, counter) for each included index, counter from 0 up to
// wanted; never past the last index there is.
template <class Included, class F>
void ForIncluded(int32_t wanted, int32_t last, Included included, F f) {
  int32_t counter = 0;
  for (int32_t i = 0; counter < wanted && i < last; ++i) {
    if (!included(i)) continue;
    f(i, counter);
    ++counter;
  }
}
}  // namespace

bool EExportDocument::WriteTable(int kind, bool selection_only, OutputTarget& out, bool keep_open) {
  const CellWriter writer = TableWriterForKind(kind);
  if (!writer) return false;
  static const char* const kFormat = "%lf";
  const int32_t columns = ColumnCount(selection_only), rows = RowCount(selection_only);
  const int32_t all_columns = ColumnCount(false), all_rows = RowCount(false);
  auto column_included = [&](int32_t c) { return IsColumnIncluded(selection_only, c); };
  writer(out, kCellBeginTable, rows + 1, columns, nullptr, nullptr, kFormat);
  writer(out, kCellBeginRow, 0, 0, nullptr, nullptr, kFormat);
  std::string text;
  ForIncluded(columns, all_columns, column_included, [&](int32_t column, int32_t i) {
    int32_t width = 0;
    char measure = 'N';
    GetColumnHeader(column, &text, &width, &measure);
    const CellHeaderRecord header{6, width, 0};
    writer(out, kCellHeader, 0, i, text.c_str(), &header, kFormat);
  });
  writer(out, kCellEndRow, 0, 0, nullptr, nullptr, kFormat);
  ForIncluded(rows, all_rows, [&](int32_t r) { return IsRowIncluded(selection_only, r); }, [&](int32_t row, int32_t j) {
    const int32_t line = j + 1;
    writer(out, kCellBeginRow, line, 0, nullptr, nullptr, kFormat);
    ForIncluded(columns, all_columns, column_included, [&](int32_t column, int32_t i) {
      double value = 0;
      switch (GetExportCell(row, column, &text, &value)) {
        case exportcell::kText: writer(out, kCellText, line, i, text.c_str(), nullptr, kFormat); break;
        case exportcell::kReal: writer(out, kCellReal, line, i, text.c_str(), &value, kFormat); break;
        case exportcell::kInteger: writer(out, kCellInteger, line, i, text.c_str(), &value, kFormat); break;
        default: writer(out, kCellEmpty, line, i, nullptr, nullptr, kFormat); break;
      }
    });
    writer(out, kCellEndRow, line, 0, nullptr, nullptr, kFormat);
  });
  writer(out, kCellEndTable, 0, 0, nullptr, nullptr, kFormat);
  if (!keep_open) writer(out, kCellEndOutput, 0, 0, nullptr, nullptr, kFormat);
  return true;
}

bool EExportDocument::PrintPageTop(int line, int page, bool selection_only, TablePrintSink& sink) {
  if (line == 0) {
    const std::string title = GetTitle();
    const size_t tab = title.find('\t');
    sink.PrintCell(title.substr(0, tab), 0, '0', 0, 0);
    const std::string right = tab == std::string::npos ? std::string() : title.substr(tab + 1);
    // Flush with the page's right edge.
    sink.PrintCell(FormatToString("%sPage %d", right, page), 0, '0', 3, 0);
    sink.EndLine();
    sink.EndLine();
    return true;
  }
  if (line == 1) {
    std::string text;
    ForIncluded(ColumnCount(selection_only), ColumnCount(false),
                [&](int32_t c) { return IsColumnIncluded(selection_only, c); }, [&](int32_t column, int32_t) {
                  int32_t width = 0;
                  char kind = 'N';
                  GetColumnHeader(column, &text, &width, &kind);
                  sink.PrintCell(text, width, kind, 2, 0);
                });
    sink.EndLine();
    return true;
  }
  return false;
}

bool AskSelectionOnly(EExportDocument& doc) {
  return doc.HasExportSelection() && Hooks().ask_yes_no && Hooks().ask_yes_no("Selection Only?", true) != 0;
}

TableClipboardCopy MakeTableClipboardCopy(EExportDocument& doc) {
  TableClipboardCopy copy;
  StringOutputTarget text, dif, wk1;
  doc.WriteTable(tablewriter::kTab, true, text);
  doc.WriteTable(tablewriter::kDif, true, dif);
  doc.WriteTable(tablewriter::kLotus, true, wk1);
  copy.text = text.text();
  copy.dif = dif.text();
  copy.wk1 = wk1.text();
  return copy;
}

void StringArray::Add(const std::string& text) {
  offsets_.push_back(static_cast<uint32_t>(pool_.size()));
  pool_.append(text, 0, std::min(text.size(), kMaxText));
  pool_.push_back('\0');
}

std::string StringArray::Get(int32_t index) const {
  if (index < 0 || index >= Count()) return {};
  return std::string(pool_.c_str() + offsets_[static_cast<size_t>(index)]);
}
