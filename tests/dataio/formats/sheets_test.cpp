// Codings of the Lotus and Excel cells, and the OLE2 container against
// olefile's readings of the same files (make_sheets.py, readings.txt).
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/base/missing.h"
#include "core/calendar/calendar.h"
#include "core/report/cellwriters.h"
#include "dataio/formats/compound.h"
#include "dataio/formats/excel.h"
#include "dataio/formats/lotus.h"
#include "dataio/formats/sheetgrid.h"

namespace {

std::vector<uint8_t> Load(const std::string& path) {
  std::ifstream in(MOLV_SOURCE_DIR + path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

uint32_t Crc32(const std::vector<uint8_t>& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

TEST(SheetCodings, RkNumbers) {
  EXPECT_EQ(DecodeRk(0x3FF00001u), 0.01);
  EXPECT_EQ(DecodeRk(6), 1.0);
  EXPECT_EQ(DecodeRk((35u << 2) | 3), 0.35);  // an integer divided by 100
  EXPECT_EQ(DecodeRk(static_cast<uint32_t>(-4 << 2) | 2), -4.0);
  EXPECT_EQ(DecodeRk(0x3FF00000u), 1.0);
}

TEST(SheetCodings, DayCounts) {
  const struct {
    double days;
    bool base_1904;
    const char* label;
  } cases[] = {
      {1, false, "1900/01/01"},      {59, false, "1900/02/28"}, {61, false, "1900/03/01"},
      {32874, false, "1990/01/01"},  {32874.75, false, "1990/01/01"}, {40179, false, "2010/01/01"},
      {0, true, "1904/01/01"},       {1462, true, "1908/01/02"},  {2958465, false, "9999/12/31"},
      {73110, false, "2100/03/01"},  // 2100 is no leap year
  };
  for (const auto& c : cases) {
    std::string label;
    ASSERT_TRUE(SheetDayLabel(c.days, c.base_1904, &label)) << c.days;
    EXPECT_EQ(label, c.label) << c.days;
  }
  std::string label;
  EXPECT_FALSE(SheetDayLabel(0, false, &label));
  EXPECT_FALSE(SheetDayLabel(60, false, &label));  // 29 February 1900
  EXPECT_FALSE(SheetDayLabel(-1, true, &label));
  EXPECT_FALSE(SheetDayLabel(1e12, false, &label));
  double days = 0;
  ASSERT_TRUE(SheetDayNumber("1990:01:01", &days));
  EXPECT_EQ(days, 32874);
}

TEST(SheetCodings, LotusNumbers) {
  // 0.1 in 80 bits: cut to 52 bits it would read 0.09999999999999999.
  const uint8_t tenth[10] = {0xCD, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xFB, 0x3F};
  EXPECT_EQ(LotusExtended(tenth), 0.1);
  const uint8_t minus_two[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0};
  EXPECT_EQ(LotusExtended(minus_two), -2.0);
  const uint8_t zero[10] = {};
  EXPECT_EQ(LotusExtended(zero), 0.0);
  const uint8_t missing[10] = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
  EXPECT_FALSE(IsValidValue(LotusExtended(missing)));
  const struct {
    int n, factor;
    double value;
  } smalls[] = {{3, 0, 15000}, {3, 1, 1500}, {3, 2, 0.15},      {3, 3, 0.015},
                {3, 4, 0.0015}, {3, 5, 0.00015}, {3, 6, 0.1875}, {-3, 7, -0.046875}};
  for (const auto& c : smalls)
    EXPECT_EQ(LotusSmallNumber(static_cast<uint16_t>((c.n * 16) | (c.factor << 1) | 1)), c.value) << c.factor;
  EXPECT_EQ(LotusSmallNumber(static_cast<uint16_t>(-7 * 2)), -7.0);
}

TEST(SheetWriters, LotusIntegersAndMissingValues) {
  StringOutputTarget out;
  const double values[] = {123, 40000, -32768, 2.5, MissingValue};
  for (int i = 0; i < 5; ++i) LotusCellWriter(out, kCellInteger, 1, i, nullptr, &values[i], nullptr);
  // COPY sends a missing value as its own message.
  LotusCellWriter(out, kCellMissing, 1, 5, nullptr, nullptr, nullptr);
  const std::string& b = out.text();
  // INTEGER records (type 13, 7 bytes) for whole numbers that fit 16 bits,
  // else NUMBER records (type 14, 13 bytes); a missing value is -infinity.
  size_t at = 0;
  const int types[] = {13, 14, 13, 14, 14, 14};
  for (int i = 0; i < 6; ++i) {
    ASSERT_LE(at + 4, b.size());
    const auto* p = reinterpret_cast<const uint8_t*>(b.data() + at);
    EXPECT_EQ(GetLe16(p), static_cast<uint32_t>(types[i])) << i;
    EXPECT_EQ(GetLe16(p + 2), types[i] == 13 ? 7u : 13u) << i;
    if (i >= 4) {
      EXPECT_EQ(GetLeDouble(p + 9), -HUGE_VAL) << i;
    }
    at += 4 + GetLe16(p + 2);
  }
  EXPECT_EQ(at, b.size());
  std::vector<uint8_t> file(b.begin(), b.end());
  // Read back: the missing value is missing again.
  std::vector<uint8_t> wk1 = {0, 0, 2, 0, 0x06, 0x04};
  wk1.insert(wk1.end(), file.begin(), file.end());
  SheetGrid grid;
  std::string fault;
  bool second = false;
  ASSERT_EQ(ParseLotusFile(wk1, &grid, &fault, &second), 0) << fault;
  ASSERT_EQ(grid.cells.size(), 6u);
  EXPECT_EQ(grid.cells[2].number, -32768);
  EXPECT_FALSE(std::isfinite(grid.cells[4].number));
  EXPECT_FALSE(std::isfinite(grid.cells[5].number));
}

TEST(SheetWriters, ExcelMissingCellIsAnNaErrorCell) {
  // COPY sends a missing value as its own message: a BOOLERR record (0x0205)
  // of 8 bytes, row and column, XF 15, error code 42 (#N/A) with the error
  // flag 1, which xlrd reads as #N/A (check_written.py).
  StringOutputTarget out;
  ExcelCellWriter(out, kCellMissing, 2, 3, nullptr, nullptr, nullptr);
  const std::string want("\x05\x02\x08\x00\x02\x00\x03\x00\x0F\x00\x2A\x01", 12);
  EXPECT_EQ(out.text(), want);
}

TEST(SheetWriters, DayDatesAreDateCellsWhateverTheLayout) {
  // The date labels come with the table's calendar (by variable no header
  // cell over them tells it): a day calendar's dates are day counts in date
  // formats, other calendars' labels stay text.
  CalendarScheme days;
  days.kind = kFreqDaysPerWeek;
  days.param = 5;
  CalendarScheme weeks;
  weeks.kind = kFreqEveryNDays;
  weeks.param = 7;
  CalendarScheme quarters;
  quarters.kind = kFreqPerYear;
  quarters.param = 4;
  for (const CalendarScheme* c : {&days, &weeks}) {
    StringOutputTarget xls, wks;
    ExcelCellWriter(xls, kCellDateLabel, 0, 2, "2010:01:04", c, nullptr);
    LotusCellWriter(wks, kCellDateLabel, 0, 2, "2010:01:04", c, nullptr);
    const auto* x = reinterpret_cast<const uint8_t*>(xls.text().data());
    ASSERT_EQ(xls.text().size(), 18u);
    EXPECT_EQ(GetLe16(x), 0x0203u);     // NUMBER
    EXPECT_EQ(GetLe16(x + 8), 16u);     // XF 16: mm/dd/yyyy
    EXPECT_EQ(GetLeDouble(x + 10), 40182.0);
    const auto* l = reinterpret_cast<const uint8_t*>(wks.text().data());
    ASSERT_EQ(wks.text().size(), 17u);
    EXPECT_EQ(GetLe16(l), 14u);         // NUMBER
    EXPECT_EQ(l[4], 114);               // a date format
    EXPECT_EQ(GetLeDouble(l + 9), 40182.0);
  }
  StringOutputTarget xls, wks;
  ExcelCellWriter(xls, kCellDateLabel, 0, 2, "1990:1", &quarters, nullptr);
  LotusCellWriter(wks, kCellDateLabel, 0, 2, "1990:1", &quarters, nullptr);
  EXPECT_EQ(GetLe16(reinterpret_cast<const uint8_t*>(xls.text().data())), 0x0204u);  // LABEL
  EXPECT_EQ(GetLe16(reinterpret_cast<const uint8_t*>(wks.text().data())), 15u);      // LABEL
}

TEST(CompoundFile, StreamsEqualOlefiles) {
  const struct {
    const char* file;
    size_t size;
    uint32_t crc;
  } cases[] = {
      {"/tests/dataio/data/sheets/sector4096.xls", 4096, 0x6834f2b6},  // 4096-byte blocks
      {"/tests/dataio/data/sheets/difat.xls", 4096, 0x6834f2b6},       // 240 depot blocks, 2 index blocks
      {"/tests/dataio/data/sheets/block0.xls", 4096, 0x6834f2b6},      // a chain through block 0
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> bytes = Load(c.file);
    std::vector<uint8_t> stream;
    std::string fault;
    ASSERT_EQ(ReadWorkbookStream(bytes, &stream, &fault), CompoundFile::kOpened) << c.file << ": " << fault;
    EXPECT_EQ(stream.size(), c.size) << c.file;
    EXPECT_EQ(Crc32(stream), c.crc) << c.file;
  }
}

TEST(CompoundFile, SmallStreamsComeFromTheRootsBlocks) {
  // gnumeric's "Book" stream is under 4096 bytes; the readings of this copy
  // of the file are not kept (gnumeric stamps the time), so the stream is
  // checked for its BIFF head and tail.
  const std::vector<uint8_t> bytes = Load("/tests/programs/sheets_excel.files/gnumeric.xls");
  std::vector<uint8_t> stream;
  std::string fault;
  ASSERT_EQ(ReadWorkbookStream(bytes, &stream, &fault), CompoundFile::kOpened) << fault;
  ASSERT_GT(stream.size(), 8u);
  EXPECT_LT(stream.size(), 4096u);
  EXPECT_EQ(GetLe16(stream.data()), 0x0809u);
  EXPECT_EQ(GetLe16(stream.data() + stream.size() - 4), 0x000Au);  // the last record is EOF
}

TEST(CompoundFile, SeekTellAndEnd) {
  const std::vector<uint8_t> bytes = Load("/tests/dataio/data/sheets/sector4096.xls");
  CompoundFile file;
  ASSERT_EQ(file.Open(bytes.data(), bytes.size()), CompoundFile::kOpened);
  size_t book = 0;
  while (book < file.entries().size() && file.entries()[book].name != "Workbook") ++book;
  ASSERT_LT(book, file.entries().size());
  EXPECT_EQ(file.entries()[0].name, "Root Entry");
  CompoundStream s;
  std::string fault;
  ASSERT_TRUE(s.Open(file, book, &fault)) << fault;
  EXPECT_FALSE(s.Open(file, 0, &fault));  // the root is no stream
  ASSERT_TRUE(s.Open(file, book, &fault));
  const auto size = static_cast<int64_t>(s.size());
  EXPECT_EQ(s.Seek(size, 0), 0);
  EXPECT_TRUE(s.AtEnd());
  EXPECT_EQ(s.Tell(), size);
  EXPECT_EQ(s.Seek(0, 3), -1);
  EXPECT_EQ(s.Seek(size + 1, 0), -1);
  EXPECT_EQ(s.Seek(-2, 2), 0);
  uint8_t tail[8] = {};
  EXPECT_EQ(s.Read(tail, 1, sizeof tail), 2u);  // clipped to what is left
  EXPECT_EQ(s.Seek(-size, 1), 0);
  uint8_t head[4];
  EXPECT_EQ(s.Read(head, 2, 2), 4u);
  EXPECT_EQ(GetLe16(head), 0x0809u);
}

TEST(CompoundFile, OtherBytesAreNoContainer) {
  const std::vector<uint8_t> biff2 = Load("/tests/dataio/data/sheets/biff2.xls");
  std::vector<uint8_t> stream;
  std::string fault;
  EXPECT_EQ(ReadWorkbookStream(biff2, &stream, &fault), CompoundFile::kNotCompound);
  EXPECT_EQ(ReadWorkbookStream(Load("/tests/dataio/data/sheets/nobook.xls"), &stream, &fault),
            CompoundFile::kOpened);
  EXPECT_TRUE(stream.empty());
}

// The cells of a parsed sheet: row, column, value (labels by text).
struct Parsed {
  SheetGrid grid;
  int32_t code = 0;
  std::string fault;
  const SheetCell* At(uint32_t row, uint32_t column) const {
    const SheetCell* found = nullptr;
    for (const SheetCell& c : grid.cells)
      if (c.row == row && c.column == column) found = &c;
    return found;
  }
};

Parsed ParseBiff(const std::string& path, const std::optional<std::string>& sheet = std::nullopt) {
  Parsed p;
  p.code = ParseBiffStream(Load(path), sheet, &p.grid, &p.fault);
  return p;
}

TEST(ExcelStreams, Biff2SheetWithAttributeFormats) {
  const Parsed p = ParseBiff("/tests/dataio/data/sheets/biff2.xls");
  ASSERT_EQ(p.code, 0) << p.fault;
  ASSERT_NE(p.At(0, 1), nullptr);
  EXPECT_EQ(p.grid.texts[p.At(0, 1)->text], "X");
  ASSERT_NE(p.At(2, 0), nullptr);
  EXPECT_TRUE(p.At(2, 0)->dated);  // format 1 (m/d/yy) from the attribute byte
  EXPECT_EQ(p.At(2, 0)->number, 32881);
  EXPECT_FALSE(p.At(3, 1)->dated);
  EXPECT_EQ(p.At(3, 1)->number, 30);  // an INTEGER record
}

TEST(ExcelStreams, Biff4BundlePassesTheMacroSheet) {
  const Parsed p = ParseBiff("/tests/dataio/data/sheets/biff4.xls");
  ASSERT_EQ(p.code, 0) << p.fault;
  ASSERT_NE(p.At(4, 1), nullptr);
  EXPECT_EQ(p.At(4, 1)->number, 1.5);
  EXPECT_TRUE(p.At(1, 0)->dated);  // XF 1 has the FORMAT counted second
  EXPECT_FALSE(p.At(1, 1)->dated);
}

TEST(ExcelStreams, SheetsByName) {
  const std::vector<uint8_t> bytes = Load("/tests/programs/sheets_excel.files/xlwt.xls");
  std::vector<uint8_t> stream;
  std::string fault;
  ASSERT_EQ(ReadWorkbookStream(bytes, &stream, &fault), CompoundFile::kOpened);
  for (const char* name : {"Prices", "VOLUMES"}) {
    SheetGrid grid;
    ASSERT_EQ(ParseBiffStream(stream, std::string(name), &grid, &fault), 0) << name;
    EXPECT_FALSE(grid.cells.empty());
  }
  SheetGrid grid;
  EXPECT_EQ(ParseBiffStream(stream, std::string("Other"), &grid, &fault), 1820);
}

// BIFF8 records written here.
void Put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v & 0xFF));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void Record(std::vector<uint8_t>* out, uint32_t type, const std::vector<uint8_t>& body) {
  Put16(out, type);
  Put16(out, static_cast<uint32_t>(body.size()));
  out->insert(out->end(), body.begin(), body.end());
}
std::vector<uint8_t> Bof8(uint32_t substream) { return {0x00, 0x06, static_cast<uint8_t>(substream), 0, 0, 0, 0, 0}; }

TEST(ExcelStreams, DateModeAndDateFormats) {
  std::vector<uint8_t> s;
  Record(&s, 0x0809, Bof8(0x10));
  Record(&s, 0x0022, {1, 0});                                   // DATEMODE 1904
  Record(&s, 0x00E0, {0, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});  // XF 0: built-in date format 14
  Record(&s, 0x00E0, std::vector<uint8_t>(20, 0));             // XF 1: General
  Record(&s, 0x0203, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});           // A2: day 0, XF 0
  Record(&s, 0x027E, {1, 0, 1, 0, 1, 0, 0x01, 0x00, 0xF0, 0x3F});           // B2: RK 0.01, XF 1
  Record(&s, 0x000A, {});
  Parsed p;
  ASSERT_EQ(ParseBiffStream(s, std::nullopt, &p.grid, &p.fault), 0) << p.fault;
  EXPECT_TRUE(p.grid.base_1904);
  ASSERT_NE(p.At(1, 0), nullptr);
  EXPECT_TRUE(p.At(1, 0)->dated);
  std::string label;
  ASSERT_TRUE(SheetDayLabel(p.At(1, 0)->number, p.grid.base_1904, &label));
  EXPECT_EQ(label, "1904/01/01");
  EXPECT_FALSE(p.At(1, 1)->dated);
  EXPECT_EQ(p.At(1, 1)->number, 0.01);
}

TEST(ExcelStreams, SharedStringsRunAcrossContinueRecords) {
  std::vector<uint8_t> s;
  Record(&s, 0x0809, Bof8(0x10));
  // "abcde" cut after "ab"; the CONTINUE goes on in 16-bit characters after
  // its own option byte; then "Z", and a 3-character string whose header
  // ends one record and whose characters open the next with an option byte.
  Record(&s, 0x00FC, {3, 0, 0, 0, 3, 0, 0, 0, 5, 0, 0, 'a', 'b'});
  Record(&s, 0x003C, {1, 'c', 0, 'd', 0, 'e', 0, 1, 0, 0, 'Z', 3, 0, 0});
  Record(&s, 0x003C, {0, 'x', 'y', 'z'});
  for (uint8_t k = 0; k < 3; ++k) Record(&s, 0x00FD, {0, 0, k, 0, 0, 0, k, 0, 0, 0});
  Record(&s, 0x000A, {});
  Parsed p;
  ASSERT_EQ(ParseBiffStream(s, std::nullopt, &p.grid, &p.fault), 0) << p.fault;
  ASSERT_NE(p.At(0, 2), nullptr);
  EXPECT_EQ(p.grid.texts[p.At(0, 0)->text], "abcde");
  EXPECT_EQ(p.grid.texts[p.At(0, 1)->text], "Z");
  EXPECT_EQ(p.grid.texts[p.At(0, 2)->text], "xyz");
}

}  // namespace
