// The DIF, dBase, Lotus and Excel readers over damaged and mutated files, and
// the numbers the dBase writer puts into fields of a fixed width.
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "dataio/formats/difdbf.h"
#include "dataio/formats/excel.h"
#include "dataio/formats/lotus.h"
#include "dataio/instructions/datashared.h"
#include "tests/dataio/engine/engine_fixture.h"

namespace {

enum Kind { kDif, kDbf, kLotus, kExcel };

// Goes by the ending of the name alone. Whatever is not .dbf, .xls or .dif counts as Lotus, which
// is how the .wk1 fixtures get there.
Kind KindOf(const std::string& file) {
  if (file.ends_with(".dbf")) return kDbf;
  if (file.ends_with(".xls")) return kExcel;
  if (file.ends_with(".dif")) return kDif;
  return kLotus;
}

class TableFileTest : public FileEngineTest {
 protected:
  // Reads the bytes as DATA(FORMAT=DIF, DBF, WKS or XLS); the error number
  // it ended with (0 for none).
  int32_t Read(const std::string& bytes, Kind kind, bool by_observation = true) {
    // DIF is the one text format here; the flag has to agree between opening the unit and the
    // reading scope below.
    const bool binary = kind != kDif;
    const std::string path = (dir_ / "t.dat").string();
    // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
    // before the unit is opened. Each call overwrites the same t.dat.
    std::ofstream(path, std::ios::binary) << bytes;
    // The readers take their settings from shared state rather than arguments. It is set afresh
    // here so that a read which broke off cannot influence the next. CurrentCalendar is the
    // exception: the test must set it before calling Read.
    ResetImportState();
    DataEngine() = DataEngineFlags{};
    DataEngine().by_variable = !by_observation;
    Import().target = CurrentCalendar;
    OpenIOUnitFile("DATA", path.c_str(), 0);
    IOUnit* unit = OpenIOUnit("DATA", binary ? kUnitBinary : 0, 0);
    InstallDataHooks(nullptr, 0, EntryRange{});
    // Only the read itself is inside ErrorCode; opening the unit and installing the hooks happen
    // before it and do not count towards the returned number.
    return ErrorCode([&] {
      datainstr::ReadingUnitScope reading(unit, binary);
      switch (kind) {
        case kDbf: ReadDbfTable(); break;
        case kDif: ReadDifTable(); break;
        case kLotus: ReadLotusTable(); break;
        case kExcel: ReadExcelTable(); break;
      }
    });
  }
  // The path must begin with a slash, as it is joined straight to the source folder. A file that
  // cannot be opened gives an empty string, not an error.
  static std::string Load(const std::string& path) {
    std::ifstream in(MOLV_SOURCE_DIR + path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Fixture(const std::string& name) { return Load("/tests/dataio/data/sheets/damaged/" + name); }
  static std::string Good(const std::string& name) { return Load("/tests/programs/sheets_difdbf.files/" + name); }
};

TEST_F(TableFileTest, DamagedFilesGiveTheirNumberedError) {
  CurrentCalendar = UndatedCalendar();
  const struct {
    const char* file;
    int32_t code;
  } cases[] = {
      {"notable.dif", 1840},      {"type5.dif", 1840},       {"tuples0.dif", 1502},
      {"eof_header.dif", 1840},   {"eof_tuple.dif", 1810},   {"notdbf.dbf", 1858},      {"short.dbf", 1858},
      {"header_past.dbf", 1859},  {"records_past.dbf", 1859}, {"lengths.dbf", 1859},
      // Containers.
      {"fat_cycle.xls", 1859},    {"directory_cycle.xls", 1859}, {"difat_cycle.xls", 1859},
      {"minifat_cycle.xls", 1859}, {"fat_count.xls", 1859},   {"shift30.xls", 1859},     {"name200.xls", 1859},
      {"cut_stream.xls", 1859},   {"stream_size.xls", 1859},
      // Workbook streams.
      {"record_past.xls", 1859},  {"sst_past.xls", 1859},    {"labelsst_past.xls", 1859},
      {"odd_mulrk.xls", 1859},    {"boundsheet_loop.xls", 1859}, {"bundle_loop.xls", 1859},
      {"notexcel.xls", 1858},
      // Lotus.
      {"record_past.wk1", 1859},  {"label_nozero.wk1", 1859}, {"notlotus.wk1", 1858},    {"nocells.wk1", 1820},
  };
  // The expected codes separate a file that is not of the format at all, such as notexcel.xls with
  // 1858, from one whose inner structure is broken, such as fat_cycle.xls with 1859.
  for (const auto& c : cases) {
    const std::string bytes = Fixture(c.file);
    // Without this a missing fixture would be read as an empty file, and its error could pass for
    // the expected one.
    ASSERT_FALSE(bytes.empty()) << c.file;
    EXPECT_EQ(Read(bytes, KindOf(c.file)), c.code) << c.file;
  }
}

TEST_F(TableFileTest, MutatedFilesEndInAResultOrANumberedError) {
  CurrentCalendar = PerYear(12, 2010, 1);
  const struct {
    std::string bytes;
    Kind kind;
  } bases[] = {
      {Good("monthly.dbf"), kDbf},
      {Good("short.dif"), kDif},
      {Good("gnumeric.dif"), kDif},
      {Load("/tests/programs/sheets_excel.files/xlwt.xls"), kExcel},
      {Load("/tests/programs/sheets_excel.files/gnumeric.xls"), kExcel},
      {Load("/tests/dataio/data/sheets/biff4.xls"), kExcel},
      {Load("/tests/programs/sheets_lotus.files/dated.wk1"), kLotus},
      {Load("/tests/programs/sheets_lotus.files/values.wk3"), kLotus},
  };
  // A fixed seed and plain remainders of mt19937 give the same edits on each platform, which the
  // standard distributions do not promise. The round number in a failure message is therefore
  // enough to find the case again.
  std::mt19937 gen(11);
  for (int round = 0; round < 800; ++round) {
    const auto& base = bases[gen() % std::size(bases)];
    std::string bytes = base.bytes;
    const int edits = 1 + static_cast<int>(gen() % 6);
    // An earlier edit can leave nothing, by cutting at 0 or erasing the last byte; the check also
    // keeps the remainder by bytes.size() from dividing by zero.
    for (int k = 0; k < edits && !bytes.empty(); ++k) {
      const size_t at = gen() % bytes.size();
      // One byte is replaced, inserted or erased, or the file is cut to its first at bytes.
      // Inserting and erasing shift all that follows, so stored offsets and lengths no longer fit.
      switch (gen() % 4) {
        case 0: bytes[at] = static_cast<char>(gen()); break;
        case 1: bytes.insert(at, 1, static_cast<char>(gen())); break;
        case 2: bytes.erase(at, 1); break;
        default: bytes.resize(at); break;
      }
    }
    const int32_t code = Read(bytes, base.kind, gen() % 2 == 0);
    // Either outcome will do, a table or a number from 100 to 8999; a crash or an endless loop
    // would show as the test not finishing.
    EXPECT_TRUE(code == 0 || (code >= 100 && code < 9000)) << round << ": " << code;
  }
}

// Six decimals, right-aligned, are used when they fit and lose nothing. 123456.789 would need 13
// characters that way, so width 8 gets 123456.8, while 1e20 would need 28 and goes to exponent
// form. Asterisks fill a field too narrow for the value.
TEST(DbfNumberText, KeepsTheValueWholeWithinTheWidth) {
  const struct {
    double value;
    int width;
    const char* text;
  } cases[] = {
      {1.5, 14, "      1.500000"},
      {-0.125, 14, "     -0.125000"},
      {1.0 / 3, 20, "  0.3333333333333333"},  // six decimals would lose it
      {1e20, 14, "         1e+20"},           // cut, it would read 10000000000000
      {123456.789, 8, "123456.8"},            // the most digits that fit
      {-1e300, 3, "***"},                     // not one digit fits
  };
  for (const auto& c : cases) EXPECT_EQ(DbfNumberText(c.value, c.width), c.text) << c.value;
}

}  // namespace
