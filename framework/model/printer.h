// The line printer: page and line bookkeeping (pages, lines per page, page
// ranges, page-top and footer callbacks, table cells and rules) over a set of
// virtual device operations.
//
// The operations' own behaviour here is that of an 80-column character
// device with an unlimited page: what it prints goes through PrintLine, which
// a character device overrides; every position is a column and every line
// one unit high. The windowed program prints through ApplPrinter
// (framework/win32/printer.h), which draws the same calls on a printer's
// device context.
//
// A job: BeginJob, then PrintText (or StartPage, BeginLine, PrintTableCell,
// EndLine ... EndPage) as often as needed, then EndJob. Pages start and lines
// begin on demand: the first text of a closed page starts it, and a line that
// would reach the bottom reserve breaks the page.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/output.h"
#include "framework/model/tabstops.h"

class BasePrinter;

// Page ranges: page numbers; kRangeTo after a number makes it the start of a
// range that ends at the next entry; kRangesEnd ends the list (kRangeTo
// followed by kRangesEnd is a range open to the end).
namespace pages {
constexpr int32_t kRangeTo = -32000;
constexpr int32_t kRangesEnd = -32001;
}  // namespace pages

// Reads typed page ranges ("1, 3-5, 10-"): digits form a number; a blank or
// comma ends it; a minus after a number starts a range. A comma with no
// number since the previous one is "Misplaced ,", a minus with no number
// directly before it or a second minus in one range "Misplaced -", any other
// character "Misplaced <c>". A number 0 counts as no number. Returns the
// error text ("" when none) with *error_at the offending position; the list
// ends with kRangesEnd. A list that holds only kRangesEnd selects every page.
std::string ParsePageRanges(const std::string& text, std::vector<int32_t>* ranges, size_t* error_at);
// Whether the page is in the list; every page is in an empty list.
bool PageInRanges(const std::vector<int32_t>& ranges, int32_t page);

// Callbacks a printing document installs after BeginJob. The page-top
// callback is called with n = 0, 1, 2 ... at the top of each page until it
// returns false; it prints the page's title and column headers itself. The
// footer callback leaves the footer's text in *text (n is 0); a non-empty
// text is printed on the page's last line in 8-point type.
using PrintPageCallback = bool (*)(BasePrinter* printer, int32_t pages_started, std::string* text, void* data,
                                   const std::string& date, const std::string& time, int32_t n);

// The footer of printed tables: the program's title and version, a notice,
// then "Printed: <date> at <time>. Page <n> of document". Returns true.
bool PageFooterText(BasePrinter* printer, int32_t pages_started, std::string* text, void* data,
                    const std::string& date, const std::string& time, int32_t n);

// An opaque font of a device, handed back to RestoreFont.
using DeviceFont = void*;

class BasePrinter : public ETabStops {
 public:
  BasePrinter();
  ~BasePrinter() override;

  // ---- Device operations (the first is ETabStops's) -----------------------
  // The width of size + 1 measure characters of the kind.
  int32_t MeasureStop(int kind, int32_t size) override;
  // Readies the printer; a non-zero option runs the page set-up. False here.
  virtual bool Open(int option) { return false; }
  // A device context in orientation 1 portrait or 2 landscape; false when none.
  virtual bool ReopenDevice(int orientation) { return true; }
  virtual bool CloseDevice() { return true; }
  // The print dialog and the document's start; false stops the job.
  virtual bool StartDocument(const char* title, int orientation) { return false; }
  virtual bool EndDocument() { return true; }
  // Measures the page (width, line height, lines per page) and starts it
  // on the device; false when it cannot.
  virtual bool StartDevicePage();
  virtual bool EndDevicePage() { return true; }
  virtual void BeginDeviceLine();
  virtual bool EndDeviceLine() { return true; }
  // Asks for the page ranges; false cancels the job. Here: the page-range
  // dialog installed by SetPageRangeDialog (every page without one).
  virtual bool AskPageRanges();
  // Prints a piece of a line at the current position; a character device
  // writes it and a drawing device also advances the current x.
  virtual void PrintLine(const char* text, size_t length) {}
  virtual void EndDevicePageOf() {}
  // One cell of a table row: the column is count measure characters wide
  // (the text's width when that is 0); alignment by tab:: codes, decimals
  // for tab::kDecimal. The current x then moves past the column and one
  // measure character.
  virtual void PrintTableCell(int32_t count, char measure, int alignment, int decimals, const std::string& text);
  // A rule cell one cell character wide: a bar for kind '|', else blank.
  // Ends bit 0 starts the bar half a line higher, bit 1 ends it half a line lower.
  virtual void DrawRule(char cell, int ends, char kind);
  // A horizontal line from x1 to x2 (minus signs here); x becomes x2.
  virtual void DrawLine(int32_t x1, int32_t x2);
  // The x of the middle of the text's first character.
  virtual int32_t CellMiddleX(const std::string& text) { return x_; }
  virtual void PrintFooterLine(const std::string& text);
  // The width of count copies of the character in the printer font.
  virtual int32_t WidthOfChars(int32_t count, char c);
  // Draws the text at (x, y) when the page is selected (blanks up to column
  // x here; y is the line).
  virtual void TextOutAt(int32_t x, int32_t y, const std::string& text);
  virtual int32_t PageHeight() { return 32767; }
  virtual int32_t LineHeight() { return 1; }
  virtual int32_t PageWidth() { return 80; }
  virtual int32_t StringWidth(const std::string& text) { return static_cast<int32_t>(text.size()); }
  // Selects the printer font (nests; only the outermost call makes a
  // font); returns what RestoreFont needs. Nothing here.
  virtual DeviceFont SelectFont() { return nullptr; }
  virtual void RestoreFont(DeviceFont previous) {}
  // A null face keeps the face.
  virtual void SetFont(const char* face, int size);

  // ---- Jobs, pages and lines ---------------------------------------------
  // Flag 1 allows printing only the selection, flag 2 asks for page ranges;
  // orientation 1 portrait, 2 landscape, 0 as the printer is set. False when
  // the printer cannot be opened, the ranges or the print dialog are
  // cancelled or the document cannot start.
  bool BeginJob(const char* title, int flags, int orientation);
  // Ends the open line and page, then the document. True.
  bool EndJob();
  bool StartPage();
  bool EndPage();
  // Prints text cut at line feeds (end the line) and form feeds (end the
  // page); text after the last separator is printed and its line ended.
  // length -1: up to the terminating zero. An empty text ends an open line.
  void PrintText(const char* text, int64_t length = -1);
  void BeginLine();
  void EndLine();
  // Breaks the page now when n more lines would not fit above the bottom reserve.
  void ReserveLines(int32_t n);
  void SetPageMargins(int32_t lines_after_top, int32_t bottom_reserved);
  bool SelectionChosen() const { return selection_chosen_; }
  // Formats with the output engine and prints with PrintTableCell (no decimals).
  template <class... A>
  void PrintCellFormat(int32_t count, char measure, int alignment, const char* format, const A&... args) {
    PrintTableCell(count, measure, alignment, 0, FormatToString(format, args...));
  }
  // The largest font size from largest down at which the tab stops fit the
  // page width (0 when none). Orientation 3 tries portrait, then landscape
  // when portrait's size is below largest - 1; the orientation tried last
  // comes back through *orientation.
  int FitTabStopsToPage(const char* face, int* orientation, int largest);

  void SetPageTopCallback(PrintPageCallback callback, void* data) {
    page_top_ = callback;
    page_top_data_ = data;
  }
  void SetFooterCallback(PrintPageCallback callback, void* value) {
    footer_ = callback;
    footer_value_ = value;
  }
  // The page-range dialog of AskPageRanges: fills the list, false when cancelled.
  using PageRangeDialog = bool (*)(std::vector<int32_t>* ranges);
  static void SetPageRangeDialog(PageRangeDialog dialog);

  // ---- State read by devices, callbacks and tests -------------------------
  int32_t PagesStarted() const { return pages_started_; }
  int32_t PageNumber() const { return page_number_; }
  int32_t LinesUsed() const { return lines_used_; }
  int32_t PageLength() const { return page_length_; }
  bool PageSelected() const { return page_selected_; }
  bool PageClosed() const { return page_closed_; }
  bool IsOpen() const { return printer_open_; }
  int32_t CurrentX() const { return x_; }
  int32_t LineY() const { return line_y_; }
  const std::string& FontFace() const { return font_face_; }
  int FontSize() const { return font_size_; }
  int FontDepth() const { return font_depth_; }
  int32_t Copies() const { return copies_; }
  const std::vector<int32_t>& PageRanges() const { return ranges_; }
  const std::string& DateText() const { return date_; }
  const std::string& TimeText() const { return time_; }
  // The job's date and time texts (set by BeginJob from the clock).
  void SetDateTime(const std::string& date, const std::string& time) {
    date_ = date;
    time_ = time;
  }

 protected:
  // Font nesting for SelectFont and RestoreFont: true when this call is the
  // outermost (the one that makes or removes the font).
  bool EnterFont() { return ++font_depth_ == 1; }
  bool LeaveFont() { return font_depth_ > 0 && --font_depth_ == 0; }
  // Pads a character device's line with blanks up to column x.
  void PadToColumn(int32_t x);
  void PrintCharacters(const std::string& text);
  // Page width, line height and page length from the device's measures.
  void MeasurePage();

  int32_t pages_started_ = 0;
  int32_t page_number_ = 0;
  int32_t lines_used_ = 0;
  int32_t page_length_ = 0;
  int32_t top_origin_ = 0;
  int32_t left_origin_ = 0;
  int32_t bottom_reserved_ = 0;
  int32_t lines_after_top_ = 0;
  int32_t page_width_ = 0;
  bool page_closed_ = true;
  bool line_pending_ = true;
  bool printer_open_ = false;
  std::string font_face_ = "Courier New";
  int font_size_ = 9;
  PrintPageCallback page_top_ = nullptr;
  PrintPageCallback footer_ = nullptr;
  void* page_top_data_ = nullptr;
  void* footer_value_ = nullptr;
  bool page_top_printed_ = false;
  int32_t line_y_ = 0;
  int32_t x_ = 0;
  int32_t line_height_ = 1;
  int32_t columns_output_ = 0;
  std::string date_, time_;
  bool ask_page_ranges_ = false;
  std::vector<int32_t> ranges_;  // empty: every page
  bool page_selected_ = true;
  int32_t copies_ = 1;
  bool selection_allowed_ = false;
  bool selection_chosen_ = false;
  int font_depth_ = 0;

 private:
  void PrintPiece(const char* text, size_t length);
};
