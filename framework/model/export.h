// How a list or table window exports, copies and prints itself as a table:
// the window answers a few questions (how many rows and columns, which are
// included, the header and the text of each cell) and WriteTable walks them
// through one of the engine's table writers. StringArray, a small list of
// texts the wizards use, lives here too.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/output.h"
#include "core/report/cellwriters.h"
#include "framework/model/printer.h"

// Table writer kinds.
namespace tablewriter {
constexpr int kComma = 1, kTab = 2, kHtml = 3, kLotus = 4, kDif = 5, kExcel = 6, kDBase = 7, kTex = 8;
}
// The writer of a kind (null for none); whether its output is binary.
CellWriter TableWriterForKind(int kind);
bool IsBinaryTableKind(int kind);
// The export file types of the Save dialog (102 Lotus, 103 comma, 104 tab,
// 105 Excel, 106 dBase, 108 HTML, 111 TeX) to writer kinds; 0 for others.
int ExportKindForType(int type);

// Cell kinds of GetExportCell.
namespace exportcell {
constexpr int kText = 0, kReal = 1, kInteger = 2, kEmpty = 3;
}

// Where a printed table's cells go: the application printer, or a fake.
class TablePrintSink {
 public:
  virtual ~TablePrintSink() = default;
  // A cell at the next tab stop: width in characters of the measuring
  // character kind ('0' or 'N'), alignment, decimals.
  virtual void PrintCell(const std::string& text, int32_t width, char kind, int alignment, int decimals) = 0;
  virtual void EndLine() = 0;
  // A line begun and ended with nothing on it.
  virtual void EmptyLine() { EndLine(); }
};

class EExportDocument {
 public:
  virtual ~EExportDocument() = default;

  // ---- The window's answers ----
  // The title line of printed pages (the title with its caption tag); a tab
  // splits it into a left part and a right part that the page number follows.
  virtual std::string GetTitle() { return {}; }
  virtual std::string GetJobTitle() { return {}; }
  // False ends the printed row.
  virtual bool GetPrintCell(int32_t /*row*/, int32_t /*column*/, std::string* /*text*/, int32_t* /*width*/,
                            char* /*kind*/, int* /*alignment*/, int* /*decimals*/) {
    return false;
  }
  virtual const char* PrintFontName() { return "Helvetica"; }
  virtual int PrintFontSize() { return 12; }
  // 1 portrait, 2 landscape, 3 portrait unless only landscape fits.
  virtual int PrintOrientation() { return 3; }
  virtual int32_t RowCount(bool /*selection_only*/) { return 0; }
  virtual int32_t ColumnCount(bool /*selection_only*/) { return 0; }
  virtual bool IsRowIncluded(bool /*selection_only*/, int32_t /*row*/) { return false; }
  virtual bool IsColumnIncluded(bool /*selection_only*/, int32_t /*column*/) { return false; }
  // Width in characters; kind '0' numeric, 'N' text.
  virtual void GetColumnHeader(int32_t /*column*/, std::string* text, int32_t* width, char* kind) {
    text->clear();
    *width = 0;
    *kind = 'N';
  }
  // The kind (exportcell::); value for reals and integers.
  virtual int GetExportCell(int32_t /*row*/, int32_t /*column*/, std::string* text, double* value) {
    text->clear();
    *value = 0;
    return exportcell::kEmpty;
  }
  // Lines that must fit on the page before the row prints (negative: no demand).
  virtual int32_t LinesToKeepTogether(int32_t /*row*/) { return 0; }
  // Something is selected: export and print then ask "Selection Only?".
  virtual bool HasExportSelection() { return false; }

  // ---- Walking the table ----
  // Sends the header line and every included row through the kind's writer
  // (row numbers 1, 2 ... over included rows); unless keep_open the output
  // is closed at the end. False for an unknown kind.
  bool WriteTable(int kind, bool selection_only, OutputTarget& out, bool keep_open = false);
  // The same walk through up to eight writers at once, each to its output.
  bool WriteTables(const int* kinds, OutputTarget* const* outs, int count, bool selection_only, bool keep_open);
  // The page top of a printed table at line 0 (the title line and an empty
  // line) and line 1 (the column headers); false for later lines.
  bool PrintPageTop(int line, int page, bool selection_only, TablePrintSink& sink);

  // ---- Printing ----
  // The largest size up to PrintFontSize at which the columns' tab stops fit
  // the page, and the orientation tried last (from PrintOrientation): both
  // kept for the job. A table too wide at every size prints at PrintFontSize.
  virtual void PreparePrintFont(BasePrinter* printer);
  // The font at the chosen size; no lines after the page top, 3 reserved at
  // the bottom.
  virtual void SetUpPrinterFont(BasePrinter* printer);
  // Prints the table, or its selection when something is selected and the
  // user answers Yes to "Selection Only?": the title and column headers on
  // every page, the footer, and each included row's cells. False when the
  // job did not start (no printer, the print dialog cancelled).
  bool PrintTable(BasePrinter* printer);

  // The print font size and orientation chosen for the current job.
  int chosen_font_size = 0;
  uint8_t chosen_orientation = 0;
};

// Writes the table in an export file type into the file, replaced whole
// (the old file stays when anything fails: error 1803 when no file can be
// made, 1871 when only its folder refuses one, 1808 when a write fails).
// False after the error's message.
bool ExportTableAs(EExportDocument& doc, int type, const std::string& path, bool selection_only);

// Export and print ask "Selection Only?" (Yes the default) when something is
// selected; with nothing selected they ask nothing and take everything.
bool AskSelectionOnly(EExportDocument& doc);

// The three clipboard formats of a copy (the selection when there is one,
// everything otherwise): tab-delimited text, DIF and Lotus WK1 bytes, written
// in one walk over the cells and then handed to put(kind, bytes) in that
// order.
template <class Put>
void WriteTableClipboardFormats(EExportDocument& doc, Put put);
struct TableClipboardCopy {
  std::string text, dif, wk1;
};
TableClipboardCopy MakeTableClipboardCopy(EExportDocument& doc);

// A list of texts of at most 255 characters each, kept in one pool.
class StringArray {
 public:
  static constexpr size_t kMaxText = 255;
  void Clear() {
    offsets_.clear();
    pool_.clear();
  }
  int32_t Count() const { return static_cast<int32_t>(offsets_.size()); }
  void Add(const std::string& text);
  template <class... A>
  void AddFormatted(const char* format, const A&... args) {
    Add(FormatToString(format, args...));
  }
  // The text at index (empty outside the list).
  std::string Get(int32_t index) const;

 private:
  std::vector<uint32_t> offsets_;
  std::string pool_;  // the texts, each with its terminating zero
};

// The buffer of a clipboard format, kept between copies (its pages stay
// mapped: on a loaded machine their first touch cost more than the writing),
// with room for the bytes.
std::string* ReserveClipboardBuffer(int kind, int64_t bytes);

template <class Put>
void WriteTableClipboardFormats(EExportDocument& doc, Put put) {
  // A generous guess of the bytes a cell takes in each format.
  // Sized up front, a large copy is never moved while it grows.
  const int64_t cells = (int64_t{doc.RowCount(true)} + 1) * doc.ColumnCount(true);
  StringOutputTarget text(ReserveClipboardBuffer(tablewriter::kTab, cells * 16 + 64)),
      dif(ReserveClipboardBuffer(tablewriter::kDif, cells * 24 + 256)),
      wk1(ReserveClipboardBuffer(tablewriter::kLotus, cells * 24 + 64));
  const int kinds[] = {tablewriter::kTab, tablewriter::kDif, tablewriter::kLotus};
  OutputTarget* outs[] = {&text, &dif, &wk1};
  doc.WriteTables(kinds, outs, 3, true, false);
  put(tablewriter::kTab, text.text());
  put(tablewriter::kDif, dif.text());
  put(tablewriter::kLotus, wk1.text());
}
