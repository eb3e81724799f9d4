/*
 * Turns a document's answers about its rows, columns and cells into files, clipboard data or
 * printed pages. For files and the clipboard, WriteTables walks the included cells once and sends
 * each step as a message to one or more cell writers. Printing takes its own path: PrintTable sets
 * tab stops from the column headers, fits the font, starts the job and prints the rows, while a
 * callback supplies the title and header lines. Both paths number rows and columns through
 * ForIncluded, which skips what the selection leaves out.
 */
#include "framework/model/export.h"

#include <algorithm>

#include "core/base/errors.h"
#include "core/base/hooks.h"

#include "dataio/formats/difdbf.h"
#include "dataio/formats/excel.h"
#include "dataio/formats/lotus.h"
#include "dataio/native/fileops.h"

// An unknown kind gives null, which WriteTables takes as a reason to refuse the whole request.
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
  // Writer kinds start at 1, so 0 is free to mean no match. DIF has no file type here and is
  // reached through the clipboard formats.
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
  // If 1, 4 and 6 are included out of 8 and three are wanted, f gets (1, 0), (4, 1) and (6, 2),
  // and index 7 is not tested.
  for (int32_t i = 0; counter < wanted && i < last; ++i) {
    if (!included(i)) continue;
    f(i, counter);
    ++counter;
  }
}
}  // namespace

bool EExportDocument::WriteTable(int kind, bool selection_only, OutputTarget& out, bool keep_open) {
  OutputTarget* outs[] = {&out};
  return WriteTables(&kind, outs, 1, selection_only, keep_open);
}

bool EExportDocument::WriteTables(const int* kinds, OutputTarget* const* outs, int count, bool selection_only,
                                  bool keep_open) {
  CellWriter writers[8];
  if (count < 1 || count > 8) return false;
  // All writers are looked up before the first message, so one unknown kind leaves every output
  // untouched.
  for (int k = 0; k < count; ++k)
    if (!(writers[k] = TableWriterForKind(kinds[k]))) return false;
  static const char* const kFormat = "%lf";
  auto emit = [&](int message, int32_t row, int32_t column, const char* text, const void* value) {
    // The text and value pointers refer to variables reused for the next cell, so a writer must
    // finish with them before it returns.
    for (int k = 0; k < count; ++k) writers[k](*outs[k], message, row, column, text, value, kFormat);
  };
  const int32_t columns = ColumnCount(selection_only), rows = RowCount(selection_only);
  const int32_t all_columns = ColumnCount(false), all_rows = RowCount(false);
  auto column_included = [&](int32_t c) { return IsColumnIncluded(selection_only, c); };
  // The header line counts as a row: three included rows are announced as four.
  emit(kCellBeginTable, rows + 1, columns, nullptr, nullptr);
  emit(kCellBeginRow, 0, 0, nullptr, nullptr);
  std::string text;
  ForIncluded(columns, all_columns, column_included, [&](int32_t column, int32_t i) {
    int32_t width = 0;
    char measure = 'N';
    GetColumnHeader(column, &text, &width, &measure);
    const CellHeaderRecord header{6, width, 0};
    // Writers get the position among included columns, not the document's column number: if only
    // columns 2 and 5 are included, they arrive as 0 and 1.
    emit(kCellHeader, 0, i, text.c_str(), &header);
  });
  emit(kCellEndRow, 0, 0, nullptr, nullptr);
  // Each cell is asked for once, whatever the number of writers.
  ForIncluded(rows, all_rows, [&](int32_t r) { return IsRowIncluded(selection_only, r); }, [&](int32_t row, int32_t j) {
    const int32_t line = j + 1;
    emit(kCellBeginRow, line, 0, nullptr, nullptr);
    ForIncluded(columns, all_columns, column_included, [&](int32_t column, int32_t i) {
      double value = 0;
      // Numbers travel both as text and as a value, so a writer has both forms at hand. Any kind
      // not listed is written as empty.
      switch (GetExportCell(row, column, &text, &value)) {
        case exportcell::kText: emit(kCellText, line, i, text.c_str(), nullptr); break;
        case exportcell::kReal: emit(kCellReal, line, i, text.c_str(), &value); break;
        case exportcell::kInteger: emit(kCellInteger, line, i, text.c_str(), &value); break;
        default: emit(kCellEmpty, line, i, nullptr, nullptr); break;
      }
    });
    emit(kCellEndRow, line, 0, nullptr, nullptr);
  });
  emit(kCellEndTable, 0, 0, nullptr, nullptr);
  // The table itself is ended either way; keep_open holds back only the closing of the output.
  if (!keep_open) emit(kCellEndOutput, 0, 0, nullptr, nullptr);
  // True means the walk was made, not that the bytes were written; callers ask the output target
  // about failures, as ExportTableAs does.
  return true;
}

bool EExportDocument::PrintPageTop(int line, int page, bool selection_only, TablePrintSink& sink) {
  if (line == 0) {
    const std::string title = GetTitle();
    // The first tab splits the title. On page 3, "Sales", a tab and "North " print as "Sales" on
    // the left and "North Page 3" on the right; the space must come from the title. Without a tab
    // the whole title goes left.
    const size_t tab = title.find('\t');
    sink.PrintCell(title.substr(0, tab), 0, '0', 0, 0);
    const std::string right = tab == std::string::npos ? std::string() : title.substr(tab + 1);
    // Flush with the page's right edge.
    sink.PrintCell(FormatToString("%sPage %d", right, page), 0, '0', 3, 0);
    sink.EndLine();
    sink.EmptyLine();
    return true;
  }
  if (line == 1) {
    std::string text;
    // The headers follow the same order as the tab stops PrintTable adds, so each one lands on its
    // own column's stop.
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

namespace {
// The printer as the page top's sink.
class PrinterSink : public TablePrintSink {
 public:
  explicit PrinterSink(BasePrinter* printer) : printer_(printer) {}
  void PrintCell(const std::string& text, int32_t width, char kind, int alignment, int decimals) override {
    printer_->PrintTableCell(width, kind, alignment, decimals, text);
  }
  void EndLine() override { printer_->EndLine(); }
  void EmptyLine() override {
    // No cell has been printed on this line, so it is begun explicitly before it is ended.
    printer_->BeginLine();
    printer_->EndLine();
  }

 private:
  BasePrinter* printer_;
};

struct PageTopJob {
  EExportDocument* doc;
  bool selection_only;
};

bool TablePageTop(BasePrinter* printer, int32_t, std::string*, void* data, const std::string&, const std::string&,
                  int32_t n) {
  // The callback's untyped data pointer is the PageTopJob that PrintTable registered; n is the
  // line of the page top, from 0.
  const auto* job = static_cast<const PageTopJob*>(data);
  PrinterSink sink(printer);
  return job->doc->PrintPageTop(n, printer->PageNumber(), job->selection_only, sink);
}
}  // namespace

void EExportDocument::PreparePrintFont(BasePrinter* printer) {
  int orientation = PrintOrientation();
  // Measures the tab stops already set on the printer, so they must be added first. The
  // orientation goes in as the wish and comes back as the choice.
  const int size = printer->FitTabStopsToPage(PrintFontName(), &orientation, PrintFontSize());
  chosen_font_size = size > 0 ? size : PrintFontSize();
  chosen_orientation = static_cast<uint8_t>(orientation);
}

void EExportDocument::SetUpPrinterFont(BasePrinter* printer) {
  printer->SetFont(PrintFontName(), chosen_font_size);
  printer->SetPageMargins(0, 3);
}

bool EExportDocument::PrintTable(BasePrinter* printer) {
  if (!printer) return false;
  // Asked once, before anything is measured, so the stops, page tops and rows all describe the
  // same selection.
  const bool selection_only = AskSelectionOnly(*this);
  const int32_t columns = ColumnCount(selection_only), rows = RowCount(selection_only);
  const int32_t all_columns = ColumnCount(false);
  auto column_included = [&](int32_t c) { return IsColumnIncluded(selection_only, c); };
  // Stops left from an earlier table would shift the columns and spoil the fitting.
  printer->ClearStops();
  std::string text;
  ForIncluded(columns, all_columns, column_included, [&](int32_t column, int32_t) {
    int32_t width = 0;
    char kind = 'N';
    GetColumnHeader(column, &text, &width, &kind);
    printer->AddStop(kind, width, tab::kCentred);
  });
  PreparePrintFont(printer);
  // Needs the orientation from PreparePrintFont, so the fitting has to come before the job begins.
  if (!printer->BeginJob(GetJobTitle().c_str(), 0, chosen_orientation)) return false;
  SetUpPrinterFont(printer);
  PageTopJob job{this, selection_only};
  printer->SetPageTopCallback(TablePageTop, &job);
  printer->SetFooterCallback(PageFooterText, nullptr);
  if (!printer->StartPage()) return false;
  ForIncluded(rows, RowCount(false), [&](int32_t r) { return IsRowIncluded(selection_only, r); },
              [&](int32_t row, int32_t) {
                const int32_t keep = LinesToKeepTogether(row);
                if (keep >= 0) printer->ReserveLines(keep);
                int32_t printed = 0;
                // The loop has no column limit of its own: it ends when enough cells are printed
                // or GetPrintCell returns false. A document must therefore return false past its
                // last column.
                for (int32_t column = 0; printed < columns; ++column) {
                  int32_t width = 0;
                  char kind = 'N';
                  int alignment = 0, decimals = 0;
                  if (!GetPrintCell(row, column, &text, &width, &kind, &alignment, &decimals)) break;
                  // Excluded columns are tested only after GetPrintCell was asked, so a false
                  // answer for one of them also ends the row.
                  if (!column_included(column)) continue;
                  printer->PrintTableCell(width, kind, alignment, decimals, text);
                  ++printed;
                }
                // A row with nothing to print is an empty line.
                if (printed == 0) printer->BeginLine();
                printer->EndLine();
              });
  printer->EndPage();
  printer->EndJob();
  printer->SetPageTopCallback(nullptr, nullptr);
  return true;
}

bool ExportTableAs(EExportDocument& doc, int type, const std::string& path, bool selection_only) {
  const int kind = ExportKindForType(type);
  if (!kind) return false;
  // Errors raised below unwind to the catch at the end, which turns them into a false result.
  ErrorTrapScope trap;
  try {
    FileReplacement file;
    if (!file.Begin(path, IsBinaryTableKind(kind), false)) {
      if (file.TargetWritable()) RaiseError(1871, FolderOf(file.target()), path);
      RaiseError(1803, path);
    }
    {
      // The inner block ends the output target before Commit, so it no longer holds the stream
      // when the new file takes the old one's place.
      FileOutputTarget out(file.stream(), false);
      // The result can be ignored: every kind ExportKindForType returns has a writer.
      doc.WriteTable(kind, selection_only, out);
      if (out.failed()) RaiseError(1808);
    }
    if (!file.Commit(nullptr)) RaiseError(1808);
    return true;
  } catch (const InterpreterUnwind&) {
    return false;
  }
}

bool AskSelectionOnly(EExportDocument& doc) {
  // Without a hook to ask the question, the answer is no and the whole table is taken.
  return doc.HasExportSelection() && Hooks().ask_yes_no && Hooks().ask_yes_no("Selection Only?", true) != 0;
}

std::string* ReserveClipboardBuffer(int kind, int64_t bytes) {
  static std::string buffers[3];
  // Each format has its own buffer, so the three can be filled in the same walk. Any kind other
  // than tab or DIF gets the third one.
  std::string* b = &buffers[kind == tablewriter::kTab ? 0 : kind == tablewriter::kDif ? 1 : 2];
  // The size is only a reservation, held between 0 and 1 GiB; longer output can still grow the
  // string. For 1000 rows of 10 columns the tab format asks for 10010 * 16 + 64 = 160224 bytes.
  b->reserve(static_cast<size_t>(std::clamp<int64_t>(bytes, 0, int64_t{1} << 30)));
  return b;
}

TableClipboardCopy MakeTableClipboardCopy(EExportDocument& doc) {
  TableClipboardCopy copy;
  // The assignment copies the bytes out of the shared buffers, so the result stays intact when a
  // later copy reuses them.
  WriteTableClipboardFormats(doc, [&copy](int kind, const std::string& bytes) {
    (kind == tablewriter::kTab ? copy.text : kind == tablewriter::kDif ? copy.dif : copy.wk1) = bytes;
  });
  return copy;
}

void StringArray::Add(const std::string& text) {
  // The offset is taken before the text goes in: adding "ab" and then "c" gives offsets 0 and 3,
  // the zero after "ab" taking one place.
  offsets_.push_back(static_cast<uint32_t>(pool_.size()));
  pool_.append(text, 0, std::min(text.size(), kMaxText));
  pool_.push_back('\0');
}

std::string StringArray::Get(int32_t index) const {
  if (index < 0 || index >= Count()) return {};
  // Reads up to the first zero, so a text that contains one comes back cut there. The caller gets
  // its own copy, which later additions do not disturb.
  return std::string(pool_.c_str() + offsets_[static_cast<size_t>(index)]);
}
