/*
 * Turns typed page ranges into a list and runs a print job as counted pages and lines over
 * overridable device operations. Text and table cells open a page or line only when one is needed;
 * BeginLine breaks full pages and prints the page top, and EndPage adds the footer. Pages outside
 * the ranges are still laid out and counted, with page_selected_ holding back positioned text and
 * rules. BeginJob resets the callbacks and ranges, so it must come before they are installed, and
 * EndJob closes what is still open.
 */
#include "framework/model/printer.h"

#include <cctype>

#include "core/calendar/calendar.h"
#include "core/program/toplevel.h"

namespace {
// Shared by all printers; while it is null, AskPageRanges accepts at once and the list stays as
// BeginJob cleared it.
BasePrinter::PageRangeDialog g_page_range_dialog = nullptr;

// Numbers past this are kept at it: no page count comes near.
constexpr int32_t kLargestPage = 999999;
}  // namespace

// ---- Page ranges -----------------------------------------------------------

std::string ParsePageRanges(const std::string& text, std::vector<int32_t>* ranges, size_t* error_at) {
  // "3-5, 10-" becomes 3, kRangeTo, 5, 10, kRangeTo, kRangesEnd. After an error the list holds
  // what was read so far without kRangesEnd, so use it only when the returned text is empty.
  ranges->clear();
  *error_at = 0;
  int32_t number = 0;
  bool in_number = false;
  bool have_item = false;  // a number since the last comma
  bool number_last = false;  // the last thing read was a number (blanks aside)
  int range = 0;  // 0 none, 1 after its minus, 2 its end read
  // Stores a number once the first non-digit or the end of the text shows it is complete. A 0
  // leaves the state untouched, so "4-0" still has an open range and reads like "4-".
  auto finish = [&] {
    if (!in_number) return;
    in_number = false;
    if (number == 0) return;  // counts as no number
    ranges->push_back(number);
    have_item = true;
    number_last = true;
    if (range == 1) range = 2;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (std::isdigit(static_cast<unsigned char>(c))) {
      if (!in_number) {
        in_number = true;
        number = 0;
        if (range == 2) range = 0;  // a new item after a closed range
        number_last = false;
      }
      // The test comes before the multiplication, so a long run of digits cannot overflow: from
      // 99999 on, a further digit gives 999999.
      number = number >= kLargestPage / 10 ? kLargestPage : number * 10 + (c - '0');
      continue;
    }
    finish();
    *error_at = i;
    // Blanks leave number_last alone, so "3 - 5" is read as one range.
    if (c == ' ' || c == '\t') continue;
    if (c == ',') {
      // An open range may only end the list.
      if (!have_item || range == 1) return "Misplaced ,";
      have_item = false;
      number_last = false;
      range = 0;
      continue;
    }
    if (c == '-') {
      // A range of 2 is refused as well, which makes the second minus of "3-5-7" an error.
      if (!number_last || range != 0) return "Misplaced -";
      ranges->push_back(pages::kRangeTo);
      number_last = false;
      range = 1;
      continue;
    }
    return std::string("Misplaced ") + c;
  }
  // A number that ends the text has no separator after it to store it.
  finish();
  ranges->push_back(pages::kRangesEnd);
  *error_at = 0;
  return "";
}

bool PageInRanges(const std::vector<int32_t>& ranges, int32_t page) {
  for (size_t i = 0; i < ranges.size() && ranges[i] != pages::kRangesEnd; ++i) {
    const int32_t first = ranges[i];
    if (i + 1 < ranges.size() && ranges[i + 1] == pages::kRangeTo) {
      const int32_t last = i + 2 < ranges.size() ? ranges[i + 2] : pages::kRangesEnd;
      // An open range can only be the last entry, so the answer is final here.
      if (last == pages::kRangesEnd) return page >= first;
      if (page >= first && page <= last) return true;
      // With the loop's own step this passes the start, kRangeTo and the end. Otherwise the end
      // would be tested again as a single page.
      i += 2;
    } else if (page == first) {
      return true;
    }
  }
  // Reached when nothing matched: true only for a list without entries.
  return ranges.empty() || ranges.front() == pages::kRangesEnd;
}

// ---- The footer of printed tables -------------------------------------------

bool PageFooterText(BasePrinter*, int32_t pages_started, std::string* text, void*, const std::string& date,
                    const std::string& time, int32_t) {
  *text = FormatToString("%s Version %s. Econometrics and time series. Printed: %s at %s. Page %d of document",
                         kProgramTitle, kProgramVersion, date, time, pages_started);
  return true;
}

// ---- Device operations of the character device ------------------------------

BasePrinter::BasePrinter() = default;
BasePrinter::~BasePrinter() = default;

int32_t BasePrinter::MeasureStop(int kind, int32_t size) { return WidthOfChars(size + 1, static_cast<char>(kind)); }

void BasePrinter::MeasurePage() {
  page_width_ = PageWidth();
  line_height_ = LineHeight();
  // Guards the division below against a device that reports no line height.
  if (line_height_ <= 0) line_height_ = 1;
  page_length_ = PageHeight() / line_height_;
}

bool BasePrinter::StartDevicePage() {
  MeasurePage();
  return true;
}

void BasePrinter::BeginDeviceLine() {
  x_ = 0;
  columns_output_ = 0;
  line_y_ = lines_used_;
}

bool BasePrinter::AskPageRanges() {
  if (!g_page_range_dialog) return true;
  return g_page_range_dialog(&ranges_);
}

void BasePrinter::SetPageRangeDialog(PageRangeDialog dialog) { g_page_range_dialog = dialog; }

void BasePrinter::PrintCharacters(const std::string& text) {
  PrintLine(text.data(), text.size());
  columns_output_ += static_cast<int32_t>(text.size());
}

void BasePrinter::PadToColumn(int32_t x) {
  // Padding only moves right; when the line is already past x, the text follows directly.
  if (x > columns_output_) PrintCharacters(std::string(static_cast<size_t>(x - columns_output_), ' '));
}

void BasePrinter::TextOutAt(int32_t x, int32_t, const std::string& text) {
  if (!page_selected_) return;
  PadToColumn(x);
  PrintCharacters(text);
}

void BasePrinter::DrawRule(char cell, int, char kind) {
  if (page_selected_) {
    PadToColumn(x_);
    PrintCharacters(std::string(1, kind == '|' ? '|' : ' '));
  }
  // The position advances on unselected pages too, so the layout does not depend on the selection.
  x_ += WidthOfChars(1, cell);
}

void BasePrinter::DrawLine(int32_t x1, int32_t x2) {
  if (page_selected_) {
    PadToColumn(x1);
    if (x2 > x1) PrintCharacters(std::string(static_cast<size_t>(x2 - x1), '-'));
  }
  x_ = x2;
}

int32_t BasePrinter::WidthOfChars(int32_t count, char c) {
  // PrintTableCell relies on this 0 to recognise a column that takes its text's width.
  if (count <= 0) return 0;
  const DeviceFont previous = SelectFont();
  const int32_t width = StringWidth(std::string(static_cast<size_t>(count), c));
  RestoreFont(previous);
  return width;
}

void BasePrinter::SetFont(const char* face, int size) {
  if (face) font_face_ = face;
  font_size_ = size;
}

void BasePrinter::PrintFooterLine(const std::string& text) {
  // The base device's page has no last line.
  if (PageHeight() >= 32767) return;
  const int size = font_size_;
  // Only the outermost SelectFont makes a font, so the size is set before it, and no line may
  // still hold one. EndPage ends the open line first for that reason.
  SetFont(nullptr, 8);
  const DeviceFont previous = SelectFont();
  TextOutAt(left_origin_, PageHeight() - line_height_, text);
  RestoreFont(previous);
  SetFont(nullptr, size);
}

void BasePrinter::PrintTableCell(int32_t count, char measure, int alignment, int decimals, const std::string& text) {
  // Page and line come first because beginning a line resets x_, from which the cell is placed.
  if (page_closed_) StartPage();
  if (line_pending_) BeginLine();
  int32_t column = WidthOfChars(count, measure);
  const int32_t width = StringWidth(text);
  if (column == 0) column = width;
  const int32_t free = column - width;
  int32_t tx = x_;
  switch (alignment) {
    case tab::kRight:
      tx = x_ + free;
      break;
    case tab::kCentred:
      tx = x_ + free / 2;
      break;
    case tab::kPageRight:
      tx = PageWidth() - width;
      break;
    case tab::kDecimal: {
      const size_t point = text.find('.');
      tx = x_ + free;
      // Shifts the text so that decimal points line up. With a column of 10, 2 decimals and one
      // unit per character, "3.5" starts at 7 + 1 - 2 = 6 and "3.14" at 6 + 2 - 2 = 6, both with
      // the point at 7. Text without a point ends at the column's edge.
      if (point != std::string::npos) tx += StringWidth(text.substr(point + 1)) - WidthOfChars(decimals, '0');
      break;
    }
    default:
      break;
  }
  TextOutAt(tx, line_y_, text);
  if (alignment == tab::kDotLeaders && free > 0) {
    const int32_t point = StringWidth(".");
    const int32_t n = point > 0 ? free / point : 0;
    // Whole dots are counted back from the column's right edge, so leaders of different rows end
    // together and any remainder is left beside the text.
    if (n > 0) TextOutAt(x_ + column - n * point, line_y_, std::string(static_cast<size_t>(n), '.'));
  }
  x_ += column + WidthOfChars(1, measure);
}

// ---- Jobs -----------------------------------------------------------------

bool BasePrinter::BeginJob(const char* title, int flags, int orientation) {
  if (!printer_open_ && !Open(0)) return false;
  page_top_ = footer_ = nullptr;
  page_top_data_ = footer_value_ = nullptr;
  pages_started_ = page_number_ = 0;
  bottom_reserved_ = lines_after_top_ = 0;
  copies_ = 1;
  selection_allowed_ = (flags & 1) != 0;
  selection_chosen_ = false;
  ask_page_ranges_ = (flags & 2) != 0;
  ranges_.clear();
  page_closed_ = true;
  line_pending_ = true;
  page_selected_ = true;
  if (ask_page_ranges_ && !AskPageRanges()) return false;
  // Taken once per job, so the callbacks of all pages get the same date and time; a SetDateTime
  // before BeginJob is overwritten.
  FormatCurrentDateTime(&date_, &time_);
  return StartDocument(title, orientation);
}

bool BasePrinter::EndJob() {
  if (!line_pending_) EndLine();
  if (!page_closed_) EndPage();
  EndDocument();
  return true;
}

bool BasePrinter::StartPage() {
  ++pages_started_;
  ++page_number_;
  // Decided before StartDevicePage, so a device can already ask PageSelected there. Unselected
  // pages have been counted above and keep their numbers.
  page_selected_ = PageInRanges(ranges_, page_number_);
  StartDevicePage();
  columns_output_ = 0;
  lines_used_ = 0;
  page_closed_ = false;
  line_pending_ = true;
  page_top_printed_ = false;
  return true;
}

bool BasePrinter::EndPage() {
  // A line still open is ended first: its device state (the font a line
  // holds) must not outlive the page.
  if (!line_pending_) EndLine();
  if (footer_) {
    std::string text;
    if (footer_(this, pages_started_, &text, footer_value_, date_, time_, 0) && !text.empty()) PrintFooterLine(text);
  }
  EndDevicePageOf();
  page_closed_ = true;
  return true;
}

void BasePrinter::BeginLine() {
  if (page_closed_) StartPage();
  // With 60 lines and 3 reserved, the break comes when 57 are used. The test for a used line lets
  // each page take at least one, even when the reserve is as large as the page.
  if (lines_used_ + bottom_reserved_ >= page_length_ && lines_used_ > 0) {
    EndPage();
    StartPage();
  }
  if (!page_top_printed_) {
    // Set before the callback runs, because the callback prints through BeginLine itself and would
    // otherwise start the page top again.
    page_top_printed_ = true;
    const int32_t x = x_, columns = columns_output_;
    if (page_top_) {
      std::string scratch;
      // The callback does its own printing and the scratch text is ignored; it must return false
      // at some point to end the loop.
      for (int32_t n = 0; page_top_(this, pages_started_, &scratch, page_top_data_, date_, time_, n); ++n) {
      }
    }
    lines_used_ += lines_after_top_;
    x_ = x;
    columns_output_ = columns;
  }
  BeginDeviceLine();
  ++lines_used_;
  line_pending_ = false;
}

void BasePrinter::EndLine() {
  EndDeviceLine();
  line_pending_ = true;
}

void BasePrinter::ReserveLines(int32_t n) {
  // Only marks the page as full; the next BeginLine makes the break. With 60 lines, 3 reserved and
  // 55 used, 2 more lines fit and 3 do not.
  if (lines_used_ + n + bottom_reserved_ > page_length_) lines_used_ = page_length_;
}

void BasePrinter::SetPageMargins(int32_t lines_after_top, int32_t bottom_reserved) {
  lines_after_top_ = lines_after_top;
  bottom_reserved_ = bottom_reserved;
}

void BasePrinter::PrintPiece(const char* text, size_t length) {
  if (page_closed_) StartPage();
  // Done even for a length of 0, so an empty line still takes up its place on the page.
  if (line_pending_) BeginLine();
  if (length > 0) PrintLine(text, length);
}

void BasePrinter::PrintText(const char* text, int64_t length) {
  if (!text) text = "";
  const size_t n = length < 0 ? std::char_traits<char>::length(text) : static_cast<size_t>(length);
  if (n == 0) {
    if (!line_pending_) EndLine();
    return;
  }
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    if (text[i] != '\n' && text[i] != '\f') continue;
    // A line feed always makes a line, a form feed only when text precedes it: "a\n\fb" prints no
    // blank line before the break.
    if (text[i] == '\n' || i > start) {
      PrintPiece(text + start, i - start);
      EndLine();
    }
    if (text[i] == '\f') {
      if (!line_pending_) EndLine();
      // A form feed on a closed page does nothing, so repeated ones produce no empty pages.
      if (!page_closed_) EndPage();
    }
    start = i + 1;
  }
  if (start < n) {
    PrintPiece(text + start, n - start);
    EndLine();
  }
}

int BasePrinter::FitTabStopsToPage(const char* face, int* orientation, int largest) {
  const bool either = *orientation == 3;
  int found = 0;
  for (int tried = either ? 1 : *orientation;; tried = 2) {
    *orientation = tried;
    found = 0;
    if (ReopenDevice(tried)) {
      for (int size = largest; size >= 1 && found == 0; --size) {
        SetFont(face, size);
        // LayoutStops has to run again for each size, since the stops are measured in the current
        // font. The size that fits stays set.
        if (LayoutStops() <= PageWidth()) found = size;
      }
      CloseDevice();
    }
    // With largest 10, portrait is kept at 9 or 10. At 8 or less landscape is tried, and its
    // result replaces portrait's even when it is smaller.
    if (!either || tried == 2 || found >= largest - 1) break;
  }
  return found;
}
