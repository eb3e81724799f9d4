/*
 * Tests the parsing of typed page ranges and the device-independent printing of BasePrinter: page
 * breaks, line ends, font nesting, table cells, tab stop fitting and footers. Small derived
 * printers replace the device calls with recorders, so a test begins a job, prints, usually ends
 * the job, and then compares what was recorded. The page range dialog is a static callback shared
 * by all printers, so the test that sets it must clear it again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/model/printer.h"

namespace {
// A character device that keeps what it prints: each ended line with the
// device page it went to, and the device pages started (selected ones only,
// as a printer starts them).
class RecordingPrinter : public BasePrinter {
 public:
  struct Line {
    int device_page;
    int32_t y;
    std::string text;
  };
  bool Open(int) override {
    printer_open_ = true;
    return true;
  }
  bool StartDocument(const char*, int) override { return true; }
  // An unselected page still reports success, so the job goes on counting pages and breaking lines
  // while no device page is recorded.
  bool StartDevicePage() override {
    MeasurePage();
    if (PageSelected()) ++device_pages;
    return true;
  }
  // Takes one font selection per line and keeps it on a stack, to be given back in EndDeviceLine.
  void BeginDeviceLine() override {
    BasePrinter::BeginDeviceLine();
    held.push_back(SelectFont());
    current.clear();
  }
  bool EndDeviceLine() override {
    ++device_line_ends;
    // A line end may come without a held font, and back() on an empty vector is undefined.
    if (!held.empty()) {
      RestoreFont(held.back());
      held.pop_back();
    }
    // The y and the page are recorded at the line's end, so they must still be those of the line
    // just finished.
    if (PageSelected()) lines.push_back({device_pages, line_y_, current});
    return true;
  }
  void PrintLine(const char* text, size_t length) override {
    if (PageSelected()) current.append(text, length);
  }
  void TextOutAt(int32_t x, int32_t y, const std::string& text) override {
    if (y == PageHeight() - LineHeight()) {
      if (PageSelected()) footers.push_back({device_pages, y, text});
      return;
    }
    BasePrinter::TextOutAt(x, y, text);
  }
  int32_t PageHeight() override { return page_height; }
  // EnterFont is true only for the outermost selection, so nested calls count one font. The handle
  // is null, as the tests need only the balance of selecting and restoring.
  DeviceFont SelectFont() override {
    if (EnterFont()) ++fonts_made;
    return nullptr;
  }
  // Mirrors SelectFont: LeaveFont is true only when the outermost selection ends.
  void RestoreFont(DeviceFont) override {
    if (LeaveFont()) ++fonts_deleted;
  }

  int32_t page_height = 60;
  int device_pages = 0;
  int device_line_ends = 0;
  int fonts_made = 0;
  int fonts_deleted = 0;
  std::string current;
  std::vector<DeviceFont> held;
  std::vector<Line> lines;
  std::vector<Line> footers;
};

bool PageNumberFooter(BasePrinter*, int32_t pages, std::string* text, void*, const std::string&, const std::string&,
                      int32_t) {
  *text = "page " + std::to_string(pages);
  return true;
}

std::string Numbered(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += "L" + std::to_string(i) + "\n";
  return s;
}

TEST(PageRanges, TypedRangesAndTheirErrors) {
  std::vector<int32_t> list;
  size_t at = 99;
  EXPECT_EQ(ParsePageRanges("1, 3-5, 10-", &list, &at), "");
  // -32000 between two numbers marks a range and -32001 ends the list. Where -32001 directly
  // follows -32000, the range has no upper end, which is why page 500 is accepted below.
  EXPECT_EQ(list, (std::vector<int32_t>{1, 3, -32000, 5, 10, -32000, -32001}));
  for (int32_t page : {1, 3, 4, 5, 10, 11, 500}) EXPECT_TRUE(PageInRanges(list, page)) << page;
  for (int32_t page : {2, 6, 9}) EXPECT_FALSE(PageInRanges(list, page)) << page;

  struct Case {
    const char* text;
    const char* error;
    // The offset of the offending character, counted from 0: in "2-3-4" it is the second dash, at
    // 3.
    size_t at;
  } errors[] = {
      {"3,,4", "Misplaced ,", 2},
      {",3", "Misplaced ,", 0},
      {"-3", "Misplaced -", 0},
      {"2-3-4", "Misplaced -", 3},
      {"2--3", "Misplaced -", 2},
      {"4-,7", "Misplaced ,", 2},
      {"1;2", "Misplaced ;", 1},
  };
  for (const Case& c : errors) {
    EXPECT_EQ(ParsePageRanges(c.text, &list, &at), c.error) << c.text;
    EXPECT_EQ(at, c.at) << c.text;
  }
  // Blanks end numbers; a blank before a comma is no error.
  EXPECT_EQ(ParsePageRanges(" 2 ,4 - 6 ", &list, &at), "");
  EXPECT_EQ(list, (std::vector<int32_t>{2, 4, -32000, 6, -32001}));
  // Nothing, or only 0: every page.
  for (const char* every : {"", "0", " 0 "}) {
    EXPECT_EQ(ParsePageRanges(every, &list, &at), "") << every;
    // A list holding only the end mark admits any page; a typed 0 adds no entry of its own.
    EXPECT_EQ(list, std::vector<int32_t>{-32001});
    EXPECT_TRUE(PageInRanges(list, 7));
  }
  // A list that was never filled also lets a page through.
  EXPECT_TRUE(PageInRanges({}, 1));
}

TEST(BasePrinter, PagesHold57LinesWithTheFooterOnLine60) {
  RecordingPrinter p;
  ASSERT_TRUE(p.BeginJob("t", 0, 0));
  // Three lines are kept free at the bottom, so 60 - 3 = 57 lines fit a page, and 120 lines split
  // into 57, 57 and 6.
  p.SetPageMargins(0, 3);
  p.SetFooterCallback(PageNumberFooter, nullptr);
  p.PrintText(Numbered(1, 120).c_str());
  EXPECT_TRUE(p.EndJob());
  ASSERT_EQ(p.lines.size(), 120u);
  EXPECT_EQ(p.device_pages, 3);
  EXPECT_EQ(p.lines[56].device_page, 1);
  EXPECT_EQ(p.lines[56].y, 56);
  EXPECT_EQ(p.lines[57].device_page, 2);
  EXPECT_EQ(p.lines[57].y, 0);
  EXPECT_EQ(p.lines[57].text, "L58");
  ASSERT_EQ(p.footers.size(), 3u);
  EXPECT_EQ(p.footers[0].y, 59);
  // The last page holds just six lines, yet its footer is still printed when the job ends.
  EXPECT_EQ(p.footers[2].text, "page 3");
  EXPECT_EQ(p.FontDepth(), 0);
}

TEST(BasePrinter, UnselectedPagesCountButAreNotPrinted) {
  RecordingPrinter p;
  p.page_height = 10;
  // The callback's result decides whether the job may start: true here, since "2-3" parses without
  // an error.
  BasePrinter::SetPageRangeDialog([](std::vector<int32_t>* ranges) {
    size_t at = 0;
    return ParsePageRanges("2-3", ranges, &at).empty();
  });
  ASSERT_TRUE(p.BeginJob("t", 2, 0));
  BasePrinter::SetPageRangeDialog(nullptr);
  p.SetFooterCallback(PageNumberFooter, nullptr);
  p.PrintText(Numbered(1, 50).c_str());
  p.EndJob();
  EXPECT_EQ(p.PagesStarted(), 5);
  EXPECT_EQ(p.device_pages, 2);
  ASSERT_EQ(p.lines.size(), 20u);
  EXPECT_EQ(p.lines.front().text, "L11");
  EXPECT_EQ(p.lines.back().text, "L30");
  ASSERT_EQ(p.footers.size(), 2u);
  EXPECT_EQ(p.footers[0].text, "page 2");
  EXPECT_EQ(p.footers[1].text, "page 3");
  // Cancelled ranges stop the job before it starts.
  BasePrinter::SetPageRangeDialog([](std::vector<int32_t>*) { return false; });
  EXPECT_FALSE(p.BeginJob("t", 2, 0));
  BasePrinter::SetPageRangeDialog(nullptr);
}

TEST(BasePrinter, TextPiecesAndLineEnds) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
    int pages;
  } cases[] = {
      {"a\nb", {"a", "b"}, 1},
      {"\n", {""}, 1},
      {"abc", {"abc"}, 1},
      {"x\fy\n", {"x", "y"}, 2},
      {"", {}, 0},
  };
  for (const Case& c : cases) {
    RecordingPrinter p;
    ASSERT_TRUE(p.BeginJob("t", 0, 0));
    p.PrintText(c.text);
    p.EndJob();
    std::vector<std::string> got;
    for (const auto& line : p.lines) got.push_back(line.text);
    EXPECT_EQ(got, c.lines) << c.text;
    EXPECT_EQ(p.device_pages, c.pages) << c.text;
    // Counting the ends themselves shows that EndJob closes an open last line, as in "a\nb", but
    // adds none after a final newline.
    EXPECT_EQ(p.device_line_ends, static_cast<int>(c.lines.size())) << c.text;
    EXPECT_EQ(p.fonts_made, p.fonts_deleted) << c.text;
  }
  // An empty text ends an open line, and only then.
  RecordingPrinter p;
  ASSERT_TRUE(p.BeginJob("t", 0, 0));
  p.PrintText("");
  EXPECT_EQ(p.device_line_ends, 0);
  // A table cell opens a line and leaves it open, so the first empty text below has something to
  // end and the second does not.
  p.PrintTableCell(0, '0', tab::kLeft, 0, "a");
  p.PrintText("", 0);
  EXPECT_EQ(p.device_line_ends, 1);
  p.PrintText("", 0);
  EXPECT_EQ(p.device_line_ends, 1);
  p.EndJob();
  EXPECT_EQ(p.lines.back().text, "a");
}

TEST(BasePrinter, NestedFontSelectionMakesOneFont) {
  RecordingPrinter p;
  const DeviceFont outer = p.SelectFont();
  const DeviceFont inner = p.SelectFont();
  p.RestoreFont(inner);
  p.RestoreFont(outer);
  EXPECT_EQ(p.fonts_made, 1);
  EXPECT_EQ(p.fonts_deleted, 1);
  EXPECT_EQ(p.FontDepth(), 0);
}

// The base device: what it prints is collected line by line.
class CharacterPrinter : public BasePrinter {
 public:
  bool Open(int) override { return printer_open_ = true; }
  bool StartDocument(const char*, int) override { return true; }
  // Collects the text of the whole job without line breaks, so padding shows up as plain blanks.
  void PrintLine(const char* text, size_t length) override { line.append(text, length); }
  std::string line;
};

TEST(BasePrinter, TableCellAlignments) {
  struct Case {
    int alignment;
    int decimals;
    std::string want;
  } cases[] = {
      {tab::kRight, 0, "       3.5"},
      {tab::kCentred, 0, "   3.5"},
      {tab::kDecimal, 2, "      3.5"},
      {tab::kDecimal, 0, "        3.5"},  // the digits after the point stick out
      {tab::kDotLeaders, 0, "3.5......."},
      {tab::kLeft, 0, "3.5"},
      {tab::kPageRight, 0, std::string(77, ' ') + "3.5"},
  };
  for (const Case& c : cases) {
    CharacterPrinter p;
    ASSERT_TRUE(p.BeginJob("t", 0, 0));
    // The cell is 10 wide. Centring puts (10 - 3) / 2 = 3 blanks in front. Decimal alignment ends
    // the point at 10 less the decimals, column 8 for two of them, and page-right counts from the
    // 80-column page instead of the cell.
    p.PrintTableCell(10, '0', c.alignment, c.decimals, "3.5");
    EXPECT_EQ(p.line, c.want) << c.alignment << "/" << c.decimals;
    // The position moves on by the cell's width plus one column of gap, whatever the alignment and
    // even if the text sticks out.
    EXPECT_EQ(p.CurrentX(), 11);
    p.EndJob();
  }
  // Cells follow one another; a rule and a line pad to their columns.
  CharacterPrinter p;
  ASSERT_TRUE(p.BeginJob("t", 0, 0));
  p.PrintCellFormat(4, 'N', tab::kLeft, "%s", "ab");
  p.DrawRule('|', 0, '|');
  p.PrintTableCell(0, '0', tab::kRight, 0, "7");
  // The cell of width 4 and its gap put the rule at column 5 and the "7" at column 6. The line
  // pads to column 12 and draws dashes in 12 to 14, its end column being excluded.
  p.DrawLine(12, 15);
  EXPECT_EQ(p.line, "ab   |7     ---");
  p.EndJob();
}

// Stops measured on a device whose characters are as wide as the font size.
class FittingPrinter : public CharacterPrinter {
 public:
  bool ReopenDevice(int orientation) override {
    reopened.push_back(orientation);
    return true;
  }
  // Depends on the last orientation opened, so the device must be reopened before its width is
  // asked for; back() needs an entry.
  int32_t PageWidth() override { return reopened.back() == 2 ? 120 : 80; }
  int32_t StringWidth(const std::string& text) override { return static_cast<int32_t>(text.size()) * FontSize(); }
  std::vector<int> reopened;
};

TEST(BasePrinter, FitTabStopsTriesLandscapeWhenPortraitFallsShort) {
  FittingPrinter p;
  p.AddStop('0', 9, tab::kRight);  // 10 characters: portrait fits size 8, landscape 12
  int orientation = 3;
  // Portrait reaches only size 8 (10 * 8 = 80), too far below 10, so landscape is tried. It has
  // room for 12, but the result stays at the 10 asked for.
  EXPECT_EQ(p.FitTabStopsToPage("Courier New", &orientation, 10), 10);
  EXPECT_EQ(orientation, 2);
  EXPECT_EQ(p.reopened, (std::vector<int>{1, 2}));
  p.reopened.clear();
  orientation = 3;
  // With 9 asked for, the same portrait size 8 is accepted and landscape is not opened.
  EXPECT_EQ(p.FitTabStopsToPage("Courier New", &orientation, 9), 8);
  EXPECT_EQ(orientation, 1);
  EXPECT_EQ(p.reopened, std::vector<int>{1});
  EXPECT_EQ(p.FontFace(), "Courier New");
  p.AddStop('0', 200, tab::kLeft);
  orientation = 1;
  // More than 200 characters pass the 80 of portrait even at size 1, so 0 reports that no size
  // fits.
  EXPECT_EQ(p.FitTabStopsToPage("Courier New", &orientation, 7), 0);
}

TEST(BasePrinter, FooterText) {
  std::string text;
  EXPECT_TRUE(PageFooterText(nullptr, 4, &text, nullptr, "03/07/2027", "09:05", 0));
  const std::string tail = "Printed: 03/07/2027 at 09:05. Page 4 of document";
  // Stops the test if the text is too short, as the subtraction below would otherwise wrap and
  // substr would throw.
  ASSERT_GE(text.size(), tail.size());
  EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}
}  // namespace
