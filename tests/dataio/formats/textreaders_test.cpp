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

class PrnReaderTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() / ("molv_prn_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    ResetInputStack();
    DeleteAllIOUnits();
    std::filesystem::remove_all(dir_);
    EngineTest::TearDown();
  }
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
  std::filesystem::path dir_;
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

TEST_F(PrnReaderTest, MutatedTablesEndInAResultOrANumberedError) {
  CurrentCalendar = PerYear(12, 2000, 1);
  const std::string base = "DATE,A,B,\"C D\"\r\n2000:01,1,2.5,NA\n2000:02,3,,4\n\n2000:03,\"5\",6e2,.\n";
  const std::string alphabet = ",\t \n\r\"'^.:-0123456789eENAx\x01\xff";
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
