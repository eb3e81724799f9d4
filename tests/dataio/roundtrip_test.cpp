// A series written to a file and read back is the series it was, bit for bit:
// every kind of calendar through every way of writing and reading, with the
// series defined from entry 3 to 37 of 40 (so it starts inside an individual,
// a day or an undated range) and holding missing values, the largest doubles,
// subnormals and negative zero.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/missing.h"
#include "core/workspace/series.h"
#include "tests/program_fixture.h"

namespace {

// Checks that a series survives being written and read back, by crossing a table of calendars with
// a table of write and read programs. For each calendar the series is first set and checked on its
// own, which separates a wrong start from a loss on the way. Each path then sets it again, writes
// it, clears it and reads it back. Comparison is made on the 64-bit patterns of all 40 entries,
// with entries outside the defined range counted as missing.
struct CalendarCase {
  const char* name;
  const char* statement;
};

const CalendarCase kCalendars[] = {
    {"undated", "CALENDAR"},
    {"irregular", "CALENDAR(IRREGULAR)"},
    {"annual", "CALENDAR(A) 1990"},
    {"semiannual", "CALENDAR(PPY=2) 1990 2"},
    {"quarterly", "CALENDAR(Q) 1990 3"},
    {"monthly", "CALENDAR(M) 1990 11"},
    {"13_a_year", "CALENDAR(PPY=13) 1990 5"},
    {"five_days", "CALENDAR(D) 2001 3 7"},
    {"six_days", "CALENDAR(PPW=6) 2001 3 7"},
    {"daily", "CALENDAR(7) 2001 2 27"},
    {"weekly", "CALENDAR(W) 2001 3 2"},
    {"biweekly", "CALENDAR(B) 2001 3 2"},
    {"every_3_days", "CALENDAR(DPP=3) 2001 3 2"},
    {"every_2_years", "CALENDAR(YPP=2) 1990 1"},
    {"panel", "CALENDAR(A,PANEL=6) 1990"},
    {"undated_panel", "CALENDAR(PANEL=6)"},
    {"intraday", "CALENDAR(Q,PPD=4) 2000 1"},
    {"daily_panel", "CALENDAR(7,PANEL=9) 2001 2 27"},
    {"business_day_intraday", "CALENDAR(D,PPD=3) 2001 3 7"},
};

// One way out and back. The two parts run in a single program with CLEAR X between them, so a
// value found afterwards has come from the file.
struct PathCase {
  const char* name;
  const char* write;  // writes X
  const char* read;   // reads X back after CLEAR X
};

// MOL and PORTABLE files and those written with DATES are read back with "/", so no range is given
// to the reader. The other paths name entries 1 to 40 on both sides. Some go through a second file
// (c.mol, e.mol, c.por) before the final one.
const PathCase kPaths[] = {
    {"copy_mol", "OPEN COPY t.mol\nCOPY(FORMAT=MOL) / X\nCLOSE COPY\n",
     "OPEN DATA t.mol\nDATA(FORMAT=MOL) / X\nCLOSE DATA\n"},
    {"store_save", "DEDIT(NEW) t.mol\nSTORE X\nSAVE\nQUIT\n", "OPEN DATA t.mol\nDATA(FORMAT=MOL) / X\nCLOSE DATA\n"},
    {"prtdata_mol", "DEDIT(NEW) e.mol\nSTORE X\nOPEN COPY t.mol\nPRTDATA(FORMAT=MOL) X\nCLOSE COPY\nQUIT\n",
     "OPEN DATA t.mol\nDATA(FORMAT=MOL) / X\nCLOSE DATA\n"},
    {"store_convert",
     "OPEN COPY c.mol\nCOPY(FORMAT=MOL) / X\nCLOSE COPY\nOPEN DATA c.mol\nDEDIT(NEW) t.mol\n"
     "STORE(CONVERT=MOL)\nSAVE\nQUIT\nCLOSE DATA\n",
     "OPEN DATA t.mol\nDATA(FORMAT=MOL) / X\nCLOSE DATA\n"},
    {"prn_obs_dates", "OPEN COPY t.prn\nCOPY(FORMAT=PRN,ORG=OBS,DATES) 1 40 X\nCLOSE COPY\n",
     "OPEN DATA t.prn\nDATA(FORMAT=PRN,ORG=OBS) / X\nCLOSE DATA\n"},
    {"prn_var_dates", "OPEN COPY t.prn\nCOPY(FORMAT=PRN,ORG=VAR,DATES) 1 40 X\nCLOSE COPY\n",
     "OPEN DATA t.prn\nDATA(FORMAT=PRN,ORG=VAR) / X\nCLOSE DATA\n"},
    {"cdf_obs_dates", "OPEN COPY t.cdf\nCOPY(FORMAT=CDF,ORG=OBS,DATES) 1 40 X\nCLOSE COPY\n",
     "OPEN DATA t.cdf\nDATA(FORMAT=CDF,ORG=OBS) / X\nCLOSE DATA\n"},
    {"cdf_var_dates", "OPEN COPY t.cdf\nCOPY(FORMAT=CDF,ORG=VAR,DATES) 1 40 X\nCLOSE COPY\n",
     "OPEN DATA t.cdf\nDATA(FORMAT=CDF,ORG=VAR) / X\nCLOSE DATA\n"},
    {"prn_obs", "OPEN COPY t.prn\nCOPY(FORMAT=PRN,ORG=OBS) 1 40 X\nCLOSE COPY\n",
     "OPEN DATA t.prn\nDATA(FORMAT=PRN,ORG=OBS) 1 40 X\nCLOSE DATA\n"},
    {"cdf_var", "OPEN COPY t.cdf\nCOPY(FORMAT=CDF,ORG=VAR) 1 40 X\nCLOSE COPY\n",
     "OPEN DATA t.cdf\nDATA(FORMAT=CDF,ORG=VAR) 1 40 X\nCLOSE DATA\n"},
    {"free_obs", "OPEN COPY t.txt\nCOPY(ORG=OBS) 1 40 X\nCLOSE COPY\n",
     "OPEN DATA t.txt\nDATA(ORG=OBS) 1 40 X\nCLOSE DATA\n"},
    {"free_var", "OPEN COPY t.txt\nCOPY(ORG=VAR) 1 40 X\nCLOSE COPY\n",
     "OPEN DATA t.txt\nDATA(ORG=VAR) 1 40 X\nCLOSE DATA\n"},
    {"binary_var", "OPEN COPY t.bin\nCOPY(FORMAT=BINARY) 1 40 X\nCLOSE COPY\n",
     "OPEN DATA t.bin\nDATA(FORMAT=BINARY) 1 40 X\nCLOSE DATA\n"},
    {"binary_obs", "OPEN COPY t.bin\nCOPY(FORMAT=BINARY,ORG=OBS) 1 40 X\nCLOSE COPY\n",
     "OPEN DATA t.bin\nDATA(FORMAT=BINARY,ORG=OBS) 1 40 X\nCLOSE DATA\n"},
    {"portable", "OPEN COPY t.por\nCOPY(FORMAT=PORTABLE) / X\nCLOSE COPY\n",
     "OPEN DATA t.por\nDATA(FORMAT=PORTABLE) / X\nCLOSE DATA\n"},
    {"portable_store_prtdata",
     "OPEN COPY c.por\nCOPY(FORMAT=PORTABLE) / X\nCLOSE COPY\nOPEN DATA c.por\nDEDIT(NEW) e.mol\n"
     "STORE(CONVERT=PORTABLE)\nOPEN COPY t.por\nPRTDATA(UNIT=COPY) X\nCLOSE COPY\nQUIT\nCLOSE DATA\n",
     "OPEN DATA t.por\nDATA(FORMAT=PORTABLE) / X\nCLOSE DATA\n"},
    {"fortran_var", "OPEN COPY t.txt\nCOPY(FORMAT=\"(3E26.17)\") 1 40 X\nCLOSE COPY\n",
     "OPEN DATA t.txt\nDATA(FORMAT=\"(3E26.17)\") 1 40 X\nCLOSE DATA\n"},
};

// 35 of the 40 entries are defined, which leaves two missing at the start and three at the end.
constexpr int32_t kLength = 40, kFirst = 3, kLast = 37;

// The values stored in entries 3..37, in turn, as doubles and as the
// program writes them.
struct Value {
  double v;
  const char* text;
};
// Thirteen values fill 35 entries, so they run through twice and then as far as 1.0/3.0 in entry
// 37. Both ends of the defined range are therefore numbers, not NA. The subnormals are the
// smallest positive one and the largest in magnitude, with a minus sign. Each text must give
// exactly the double beside it, so 1/3 is written as a division.
const Value kValues[] = {{1.5, "1.5"},
                         {MissingValue, "%NA"},
                         {DBL_MAX, "1.7976931348623157E308"},
                         {-DBL_MAX, "-1.7976931348623157E308"},
                         {4.9406564584124654e-324, "4.9406564584124654E-324"},
                         {-0.0, "-0.0"},
                         {-2.2250738585072009e-308, "-2.2250738585072009E-308"},
                         {0.1, "0.1"},
                         {1.0 / 3.0, "1.0/3.0"},
                         {123456789.125, "123456789.125"},
                         {-1e-300, "-1E-300"},
                         {DBL_MIN, "2.2250738585072014E-308"},
                         {7.0, "7"}};
// Entry 3 gives the first value and entry 16 gives it again, as (16 - 3) % 13 = 0. Callers keep t
// at kFirst or above: a negative difference would turn into a huge unsigned number before the
// remainder is taken.
const Value& ValueAt(int32_t t) { return kValues[(t - kFirst) % (sizeof kValues / sizeof kValues[0])]; }

std::vector<uint64_t> Expected() {
  std::vector<uint64_t> out;
  for (int32_t t = 1; t <= kLength; ++t) {
    // Entries 1, 2 and 38 to 40 are expected as missing.
    const double v = t >= kFirst && t <= kLast ? ValueAt(t).v : MissingValue;
    uint64_t b;
    // Bits are compared because == would accept 0.0 in place of -0.0.
    std::memcpy(&b, &v, sizeof b);
    out.push_back(b);
  }
  return out;
}

// The same form as Expected, taken from a series in the workspace. A null record gives 40 missing
// values, so a series that was not read back shows as a mismatch and not as a crash.
std::vector<uint64_t> Bits(const SeriesRecord* rec) {
  std::vector<uint64_t> out;
  for (int32_t t = 1; t <= kLength; ++t) {
    double v = MissingValue;
    // Entries outside the defined range count as missing without being looked up. A path may thus
    // bring X back defined over 1 to 40 with NA at the ends, or over 3 to 37, and both compare
    // equal.
    if (rec && t >= rec->definedFirst && t <= rec->definedLast)
      v = SeriesValueAt(const_cast<SeriesRecord*>(rec), t);
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    out.push_back(b);
  }
  return out;
}

// Supplies the scratch folder that the programs' bare file names, such as t.mol, are meant for.
class RoundTripTest : public ScratchFolderRunTest {
 protected:
  RoundTripTest() : ScratchFolderRunTest("roundtrip") {}
};

TEST_F(RoundTripTest, EveryCalendarThroughEveryPathReadsBackBitForBit) {
  // One SET for each entry, for example "SET X 3 3 = 1.5".
  std::string set;
  for (int32_t t = kFirst; t <= kLast; ++t)
    set += "SET X " + std::to_string(t) + " " + std::to_string(t) + " = " + ValueAt(t).text + "\n";
  const std::vector<uint64_t> expected = Expected();
  for (const CalendarCase& cal : kCalendars) {
    const std::string setup = "ENV NOECHO\n" + std::string(cal.statement) + "\nALLOCATE " + std::to_string(kLength) +
                              "\n" + set;
    int status = 0;
    std::string out = Run(setup, &status);
    ASSERT_EQ(status, 0) << cal.name << "\n" << out;
    // Shows that the texts were read as the exact doubles before any file is involved. A failure
    // here ends the whole test, since no path could then be judged.
    ASSERT_EQ(Bits(Variable<SeriesRecord>("X")), expected) << cal.name << ": the values as set";
    for (const PathCase& path : kPaths) {
      SCOPED_TRACE(std::string(cal.name) + " through " + path.name);
      // Many paths share names such as t.mol. Without this, a path that wrote nothing could read
      // the file of the one before and pass.
      for (const auto& f : std::filesystem::directory_iterator(dir_))
        if (f.path().extension() != ".prg" && f.path().extension() != ".OUT") std::filesystem::remove(f.path());
      // The setup is repeated for every path, because CLEAR X and the read have replaced the
      // series by then.
      out = Run(setup + path.write + "CLEAR X\n" + path.read, &status);
      ASSERT_EQ(status, 0) << out;
      // A status of 0 is not enough: output with ## anywhere in it also fails.
      EXPECT_EQ(out.find("##"), std::string::npos) << out;
      EXPECT_EQ(Bits(Variable<SeriesRecord>("X")), expected) << out;
    }
  }
}

}  // namespace
