// The PRN/CDF table reader over real files: its layout rules and, under the
// sanitizers, mutated tables that must end in a result or a numbered error.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "dataio/formats/textreaders.h"
#include "dataio/instructions/datashared.h"
#include "tests/dataio/engine/engine_fixture.h"

namespace {

const double NA = MissingValue;

class PrnReaderTest : public FileEngineTest {
 protected:
  // Reads the text as DATA(FORMAT=PRN) into every series it names; the error
  // number it ended with (0 for none).
  int32_t Read(const std::string& text, bool by_observation = true) {
    const std::string path = (dir_ / "t.prn").string();
    std::ofstream(path, std::ios::binary) << text;
    ResetImportState();
    DataEngine() = DataEngineFlags{};
    DataEngine().by_variable = !by_observation;
    Import().target = CurrentCalendar;
    OpenIOUnitFile("DATA", path.c_str(), 0);
    IOUnit* unit = OpenIOUnit("DATA", 0, 0);
    InstallDataHooks(nullptr, 0, EntryRange{});
    return ErrorCode([&] {
      datainstr::ReadingUnitScope reading(unit, false);
      ReadPrnTable();
    });
  }
  SeriesRecord* Series(const char* name) { return SeriesFindOrCreateByName(name); }
};

TEST_F(PrnReaderTest, HeaderWithOrWithoutALabelOverTheDateColumn) {
  CurrentCalendar = PerYear(4, 1990, 1);
  for (const char* header : {"A B", "DATE A B"}) {
    ASSERT_EQ(Read(std::string(header) + "\n1990:1 1 2\n1990:2 3 4\n"), 0) << header;
    EXPECT_TRUE(SameValues(Values(Series("A"), 1, 2), {1, 3})) << header;
    EXPECT_TRUE(SameValues(Values(Series("B"), 1, 2), {2, 4})) << header;
  }
}

TEST_F(PrnReaderTest, WidthsThatCannotBeMatchedAreRefused) {
  CurrentCalendar = PerYear(4, 1990, 1);
  EXPECT_EQ(Read("A,B,C\n1990:1,1,2,3,4\n"), 1817);
  EXPECT_EQ(Read("A B C\n1 2\n3 4\n"), 0);  // the widest line decides; a short row is padded
}

TEST_F(PrnReaderTest, ByVariableWithADateLine) {
  CurrentCalendar = PerYear(4, 1990, 1);
  ASSERT_EQ(Read(",1990:1,1990:2,1990:3\nX,1,2,3\nY,4,,6\n", false), 0);
  EXPECT_TRUE(SameValues(Values(Series("X"), 1, 3), {1, 2, 3}));
  EXPECT_TRUE(SameValues(Values(Series("Y"), 1, 3), {4, MissingValue, 6}));
}

TEST_F(PrnReaderTest, EmptyLinesInsideATableAreNoRows) {
  CurrentCalendar = PerYear(4, 1990, 1);
  ASSERT_EQ(Read("DATE A\n1990:1 1\n\n  \n1990:2 2\n\n"), 0);
  EXPECT_TRUE(SameValues(Values(Series("A"), 1, 2), {1, 2}));
  ASSERT_EQ(Read("\n,1990:1,1990:2\n\nX,1,2\n\n\nY,3,4\n", false), 0);
  EXPECT_TRUE(SameValues(Values(Series("X"), 1, 2), {1, 2}));
  EXPECT_TRUE(SameValues(Values(Series("Y"), 1, 2), {3, 4}));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(PrnReaderTest, AByteOrderMarkIsPassedOver) {
  CurrentCalendar = PerYear(4, 1990, 1);
  ASSERT_EQ(Read("\xEF\xBB\xBF\"DATE\",\"A\"\n\"1990:1\",1\n"), 0);
  EXPECT_TRUE(SameValues(Values(Series("A"), 1, 1), {1}));
  EXPECT_TRUE(Messages().empty());
}

// The first column under an empty header cell: row labels as R, pandas and
// spreadsheets write them, or the dates of the rows.
TEST_F(PrnReaderTest, RowLabelsUnderAnEmptyHeaderCellAreSkipped) {
  const char* skipped = "The first column has no name: its row labels are skipped";
  struct Case {
    const char* what;
    const char* text;
    int32_t entry;  // of an annual calendar from 1947, where the values 5 and 6 land
    bool labels;
  };
  const Case cases[] = {
      {"R's row numbers", "\"\",\"A\"\n\"1\",5\n\"2\",6\n", 1, true},
      {"R's row numbers after a subset", "\"\",\"A\"\n\"3\",5\n\"1100\",6\n\"4\",7\n", 1, true},
      {"text labels", "\"\",\"A\"\n\"Mazda RX4\",5\n\"Mazda RX4 Wag\",6\n", 1, true},
      {"pandas' index", ",A\n0,5\n1,6\n", 1, true},
      {"years are dates", "\"\",\"A\"\n\"1949\",5\n\"1950\",6\n", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CurrentCalendar = PerYear(1, 1947, 1);
    Messages().clear();
    ASSERT_EQ(Read(c.text), 0);
    EXPECT_TRUE(SameValues(Values(Series("A"), c.entry, c.entry + 1), {5, 6}));
    EXPECT_EQ(Messages(), c.labels ? std::vector<std::string>{skipped} : std::vector<std::string>{});
  }
}

TEST_F(PrnReaderTest, DamagedFieldsAreBadValuesOnTheirLine) {
  CurrentCalendar = UndatedCalendar();
  // 1.1e299 written out: cut at 255 characters it would read as 1.1e254.
  const std::string huge = "11" + std::string(298, '0');
  ASSERT_EQ(Read("A,B\n" + huge + ",7\n2,8\n"), 0);
  EXPECT_TRUE(SameValues(Values(Series("A"), 1, 2), {NA, 2}));
  EXPECT_TRUE(SameValues(Values(Series("B"), 1, 2), {7, 8}));
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[0], "Field longer than 255 characters cut at line 2");
  EXPECT_EQ(Messages()[1], "Bad value " + huge.substr(0, 255) + " at line 2 of A, 1: stored as NA");
  // A NUL byte neither ends its line nor vanishes.
  Messages().clear();
  ASSERT_EQ(Read(std::string("A,B,C\n1,2\0" "3,4\n5,6,7\n", 20)), 0);
  EXPECT_TRUE(SameValues(Values(Series("B"), 1, 2), {NA, 6}));
  EXPECT_TRUE(SameValues(Values(Series("C"), 1, 2), {4, 7}));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Bad value 2?3 at line 2 of B, 1: stored as NA");
}

TEST_F(PrnReaderTest, MutatedTablesEndInAResultOrANumberedError) {
  CurrentCalendar = PerYear(12, 2000, 1);
  const std::string base = "DATE,A,B,\"C D\"\r\n2000:01,1,2.5,NA\n2000:02,3,,4\n\n2000:03,\"5\",6e2,.\n";
  const std::string alphabet = std::string(",\t \n\r\"'^.:-0123456789eENAx\x01\xff\xef\xbb") + '\0';
  std::mt19937 gen(7);
  for (int round = 0; round < 300; ++round) {
    std::string text = base;
    const int edits = 1 + static_cast<int>(gen() % 6);
    for (int k = 0; k < edits && !text.empty(); ++k) {
      const size_t at = gen() % text.size();
      switch (gen() % 4) {
        case 0: text[at] = alphabet[gen() % alphabet.size()]; break;
        case 1: text.insert(at, 1, alphabet[gen() % alphabet.size()]); break;
        case 2: text.erase(at, 1); break;
        default: text.resize(at); break;
      }
    }
    const int32_t code = Read(text, gen() % 2 == 0);
    EXPECT_TRUE(code == 0 || (code >= 100 && code < 9000)) << round << ": " << code;
  }
}

}  // namespace
