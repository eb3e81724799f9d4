// MicroTSP series files: what the export writes, what the import reads, that
// one reads back the other, and how damaged files are passed over.
#include "dataeditor/formats/microtsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "core/base/missing.h"
#include "tests/dataio/engine/engine_fixture.h"
#include "tests/error_of.h"

namespace {

// A series to export: its values follow `offset` entries of its calendar.
using Out = ImportedSeries;

// Files held in memory, listed in name order.
class MemoryFolder : public MicroTspFolder {
 public:
  std::map<std::string, std::string> files;
  // Names come out in the map's byte order, in which capitals sort before small letters. The test
  // of two files with one cut name relies on this to know which of them is read first.
  std::vector<std::string> ListSeriesFiles() override {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) names.push_back(name);
    return names;
  }
  // Name of the one file whose read is made to fail, so that a failure can be placed between two
  // good files.
  std::string unreadable;
  // A failed read leaves `bytes` alone and fills only `reason`. A name that is not in the map
  // makes `at` throw, where operator[] would quietly add an empty file.
  bool ReadFile(const std::string& name, std::string* bytes, std::string* reason) override {
    if (name == unreadable) {
      *reason = "Permission denied";
      return false;
    }
    *bytes = files.at(name);
    return true;
  }
};

// Consecutive values counting up by one: Seq(3, 29) gives 29, 30, 31.
std::vector<double> Seq(int n, double from = 1) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(from + i);
  return v;
}

CalendarScheme Undated() { return UndatedCalendar(); }

class MicroTspTest : public FileEngineTest {
 protected:
  // Writes the list into dir_ and returns the text of the last file written. The source is given a
  // pointer to `list`, so the parameter has to stay alive until WriteSeriesBySeries returns.
  std::string Export(std::vector<Out> list) {
    const int32_t n = static_cast<int32_t>(list.size());
    InstallImportedSeriesSource(&list);
    MicroTspExport e;
    e.folder = dir_.string();
    WriteSeriesBySeries(n, MicroTspSeriesWriter(), &e);
    // Skipped when the write raises an error, so after a failed export written_ still holds the
    // paths of the export before it. Tests of failures look at the folder instead.
    written_ = e.written;
    return written_.empty() ? std::string() : Slurp(written_.back());
  }
  static std::string Slurp(const std::string& path) {
    // Binary mode keeps line ends as they are on disk, so the comparisons see the exact bytes that
    // were written.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Collects the series through the hook in the order they are handed over. An error raised by the
  // read unwinds past `got` and the series gathered so far are lost with it; a test that wants
  // them has to install its own hook.
  std::vector<ImportedSeries> Import(MicroTspFolder& folder) {
    std::vector<ImportedSeries> got;
    ResetImportState();
    InstallImportedSeriesHooks([&](ImportedSeries&& s) { got.push_back(std::move(s)); });
    ReadMicroTspFolder(folder);
    return got;
  }
  std::vector<ImportedSeries> ImportDisk() {
    MicroTspDiskFolder folder(dir_.string());
    return Import(folder);
  }
  std::vector<std::string> written_;
};

TEST_F(MicroTspTest, ExportWritesHeadRangeAndValuesByCalendar) {
  // One value for each way of writing a number: a missing value and a NaN both become 1.e+39, a
  // nonzero size below 0.001 takes the exponent form, and zero and the larger values take six
  // fixed decimals.
  const std::vector<double> q = {2.5, MissingValue, 0.0004, -0.0004, 0, 1e6, std::nan(""), -3.25};
  // Each `text` is the expected start of a file. The range follows from calendar, offset and
  // count: A skips two entries from 1990 and so covers 1992 to 1993, and S has periods 2 to 6 of
  // 1990 and then 1991.1. W and P have calendars the format is not given a date head for, so they
  // get the undated head and a count.
  const struct {
    Out series;
    std::string text;
  } cases[] = {
      {{"Q", PerYear(4, 1990, 1), 0, q, {}},
       "-4\n1990.1 1991.4\n 2.500000\n 1.e+39\n 4.000000e-04\n -4.000000e-04\n 0.000000\n 1000000.000000\n"
       " 1.e+39\n -3.250000\n"},
      {{"M", PerYear(12, 1990, 1), 0, Seq(12), {}}, "-12\n1990.01 1990.12\n"},
      {{"A", PerYear(1, 1990, 1), 2, Seq(2), {}}, "-1\n1992 1993\n"},
      {{"U", Undated(), 0, Seq(25), {}}, " 1\n25\n"},
      {{"S", PerYear(6, 1990, 2), 0, Seq(6), {}}, "-6\n1990.2 1991.1\n"},
      {{"W", DayBased(kFreqEveryNDays, 7, 1990, 1, 1), 0, Seq(3), {}}, " 1\n3\n"},
      {{"P", PerYear(100, 1990, 1), 0, Seq(3), {}}, " 1\n3\n"},
      {{"C", Undated(), 0, Seq(1), {"First line", "Second line"}}, "cFirst line\ncSecond line\n 1\n1\n"},
      // Six digits would make it the old missing code.
      {{"T", Undated(), 0, {1.0000001e-37}, {}}, " 1\n1\n 1.0000001e-37\n"},
  };
  for (const auto& c : cases) {
    const std::string text = Export({c.series});
    // Only as many characters as the case lists are compared; a case that stops after the range
    // line says nothing about its values.
    EXPECT_EQ(text.substr(0, c.text.size()), c.text) << c.series.name;
    EXPECT_EQ(written_.at(0), (dir_ / (c.series.name + ".DB")).string());
  }
  // A long name keeps its whole length in the file name.
  Export({{"GDPGROWTHRATE", Undated(), 0, Seq(2), {}}});
  // The cut to eight characters belongs to the import, where this same name comes back as
  // GDPGROWT.
  EXPECT_TRUE(std::filesystem::exists(dir_ / "GDPGROWTHRATE.DB"));
}

TEST_F(MicroTspTest, ExportStopsAtAFileThatCannotBeMade) {
  std::filesystem::create_directory(dir_ / "B.DB");  // a folder where the file would go
  const int32_t code = ErrorOf([&] {
    Export({{"A", Undated(), 0, Seq(2), {}}, {"B", Undated(), 0, Seq(2), {}}, {"C", Undated(), 0, Seq(2), {}}});
  });
  // The export goes in list order and stops at B: A is already in place and C is never reached.
  EXPECT_EQ(code, 4103);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "A.DB"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "C.DB"));
  // Past the first batch of files written together: every file before the
  // failing one is in place, none after it, and no temporary is left.
  std::vector<Out> many;
  // Series number i holds i, i+1, i+2, so the content of a file shows which series it came from.
  for (int i = 0; i < 40; ++i) many.push_back({"S" + std::to_string(i), Undated(), 0, Seq(3, i), {}});
  std::filesystem::create_directory(dir_ / "S30.DB");
  EXPECT_EQ(ErrorOf([&] { Export(many); }), 4103);
  // The bound includes 30 because the folder made above answers to the name S30.DB; the last real
  // file is S29.DB.
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(std::filesystem::exists(dir_ / ("S" + std::to_string(i) + ".DB")), i <= 30) << i;
  EXPECT_EQ(Slurp((dir_ / "S29.DB").string()), " 1\n3\n 29.000000\n 30.000000\n 31.000000\n");
  for (const auto& entry : std::filesystem::directory_iterator(dir_))
    EXPECT_EQ(entry.path().string().find("$$$"), std::string::npos) << entry.path();
}

TEST_F(MicroTspTest, ImportReadsCalendarsNamesAndCommentsOfEachFile) {
  MemoryFolder f;
  f.files["Q.DB"] = "-4\n1990.1 1991.4\n" + std::string(" 1\n 2\n 3\n 4\n 5\n 6\n 7\n 8\n");
  f.files["M.DB"] = "-12\n1990.01 1990.12\n1 2 3 4 5 6 7 8 9 10 11 12\n";
  f.files["A.DB"] = "-1\n1990 1992\n1\n2\n3\n";
  f.files["U.DB"] = " 1\n25\n" + [] {
    std::string s;
    for (int i = 1; i <= 25; ++i) s += " " + std::to_string(i) + "\n";
    return s;
  }();
  // A head of 0 with the range 3 to 7 means five undated values, 7 - 3 + 1.
  f.files["Z.DB"] = "0\n3 7\n1\n2\n3\n4\n5\n";
  // Lines opening with c or C are comments and keep what follows the letter, blank included. The
  // line opening with a quote mark is passed over and does not appear among the comments. The
  // count of 2 then covers two different codes for a missing value.
  f.files["GDPGROWTHRATE.DB"] = "c one\nC two\n\"three\n 1\n2\n1e-37\n 1.e+39\n";
  // Both the name and the extension are in small letters; the file is still listed and its series
  // is named CPI.
  f.files["cpi.db"] = " 1\n1\n1\n-2e40\n";
  const std::vector<ImportedSeries> got = Import(f);
  ASSERT_EQ(got.size(), 7u) << ::testing::PrintToString(Messages());
  // The map points into `got`, which therefore has to stay unchanged while `by` is in use.
  std::map<std::string, const ImportedSeries*> by;
  for (const auto& s : got) by[s.name] = &s;
  const ImportedSeries& q = *by.at("Q");
  EXPECT_EQ(q.calendar.kind, kFreqPerYear);
  EXPECT_EQ(q.calendar.param, 4);
  EXPECT_EQ(q.calendar.start_year, 1990);
  EXPECT_EQ(q.calendar.start_period, 1);
  EXPECT_EQ(q.values, Seq(8));
  EXPECT_EQ(by.at("M")->calendar.param, 12);
  EXPECT_EQ(by.at("M")->values.size(), 12u);
  EXPECT_EQ(by.at("A")->calendar.param, 1);
  EXPECT_EQ(by.at("A")->calendar.start_year, 1990);
  EXPECT_EQ(by.at("A")->values, Seq(3));
  EXPECT_FALSE(IsDatedScheme(by.at("U")->calendar));
  EXPECT_EQ(by.at("U")->values.size(), 25u);
  EXPECT_FALSE(IsDatedScheme(by.at("Z")->calendar));
  EXPECT_EQ(by.at("Z")->values, Seq(5));
  const ImportedSeries& g = *by.at("GDPGROWT");
  EXPECT_EQ(g.comments, (std::vector<std::string>{" one", " two"}));
  ASSERT_EQ(g.values.size(), 2u);
  EXPECT_TRUE(IsMissing(g.values[0]) && IsMissing(g.values[1]));
  // The count says 1: the values after it are ignored.
  const ImportedSeries& cpi = *by.at("CPI");
  EXPECT_EQ(cpi.values, std::vector<double>{1});

  // Three spellings of a missing value: the old code 1e-37, the code the export writes, and a
  // negative number of huge size.
  MemoryFolder m;
  m.files["X.DB"] = " 1\n3\n1e-37\n 1.e+39\n-2e40\n";
  const auto x = Import(m);
  ASSERT_EQ(x.size(), 1u);
  for (double v : x[0].values) EXPECT_TRUE(IsMissing(v)) << v;
  EXPECT_TRUE(Messages().empty()) << ::testing::PrintToString(Messages());
}

TEST_F(MicroTspTest, RoundTripKeepsCalendarAndSixDecimals) {
  std::vector<Out> list;
  // Covers a plain fraction, a large negative value, two sizes that need the exponent form, a
  // missing value, an exact zero and a whole number.
  const std::vector<double> values = {1.234567, -7654321.5, 0.0004321, MissingValue, 0, 1e-7, 42};
  list.push_back({"ANNUAL", PerYear(1, 1950, 1), 0, values, {"yearly"}});
  // Every frequency from 2 to 99 periods a year. The start period p / 2 + 1 stays within 1 to p,
  // being 2 for p = 2 and 50 for p = 99, so each series starts inside a year and the period has to
  // survive the trip as well.
  for (int p = 2; p <= 99; ++p)
    list.push_back({"P" + std::to_string(p), PerYear(p, 1990, p / 2 + 1), 0, values, {}});
  list.push_back({"WEEKLY", DayBased(kFreqEveryNDays, 7, 1990, 1, 1), 0, values, {}});
  list.push_back({"DAILY", DayBased(kFreqDaysPerWeek, 5, 1990, 1, 1), 0, values, {}});
  list.push_back({"UNDATED", Undated(), 0, values, {}});
  list.push_back({"PPY120", PerYear(120, 1990, 1), 0, values, {}});
  const std::vector<Out> sent = list;
  Export(list);
  const std::vector<ImportedSeries> got = ImportDisk();
  ASSERT_EQ(got.size(), sent.size()) << ::testing::PrintToString(Messages());
  std::map<std::string, const ImportedSeries*> by;
  for (const auto& s : got) by[s.name] = &s;
  for (const Out& o : sent) {
    // The import names a series by its cut name, so the lookup passes the sent name through the
    // same function.
    const ImportedSeries& s = *by.at(MicroTspSeriesName(o.name));
    // Only calendars of at most 99 periods a year keep their dates. The weekly, daily and
    // 120-a-year series come back undated, but with all their values.
    const bool dated = o.calendar.kind == kFreqPerYear && o.calendar.param <= 99;
    EXPECT_EQ(IsDatedScheme(s.calendar), dated) << o.name;
    if (dated) {
      EXPECT_EQ(s.calendar.param, o.calendar.param) << o.name;
      EXPECT_EQ(s.calendar.start_year, o.calendar.start_year) << o.name;
      EXPECT_EQ(s.calendar.start_period, o.calendar.start_period) << o.name;
    }
    ASSERT_EQ(s.values.size(), o.values.size()) << o.name;
    for (size_t i = 0; i < values.size(); ++i) {
      if (IsMissing(o.values[i])) {
        EXPECT_TRUE(IsMissing(s.values[i])) << o.name;
      } else {
        // Six decimals, and six significant digits below 1e-3.
        const double tol = std::fabs(o.values[i]) < 1e-3 ? std::fabs(o.values[i]) * 1e-6 : 5e-7;
        EXPECT_NEAR(s.values[i], o.values[i], tol) << o.name << " " << i;
      }
    }
  }
  EXPECT_EQ(by.at("ANNUAL")->comments, std::vector<std::string>{"yearly"});
}

TEST_F(MicroTspTest, DamagedFilesAreNamedWithTheirLineAndSkipped) {
  const struct {
    const char* file;
    const char* text;
    int line;
  } cases[] = {
      {"A0.DB", "-4\n1990.0 1991.4\n1\n", 2},
      {"A1.DB", "-4\n1990.5 1991.4\n1\n", 2},
      {"A2.DB", "-12\n1990.01 1990.13\n1\n", 2},
      {"A3.DB", "-1\n1995 1990\n1\n", 2},
      {"A4.DB", " 1\n0\n", 2},
      {"A5.DB", " 1\n-3\n1\n", 2},
      {"A6.DB", " 1\n2000000000\n1\n2\n3\n", 5},
      {"A7.DB", "c note\n 1\n3\n1\n2\n", 5},
      {"A8.DB", " 1\n3\n1\nx\n3\n", 4},
      {"A9.DB", "7\n1990 1991\n1\n", 1},
      {"B0.DB", "", 0},
      {"B1.DB", "-4\n1990.1\n", 2},
      {"B2.DB", "one\n3\n", 1},
  };
  MemoryFolder f;
  // The messages are matched to the cases by position below, and the map hands the files out in
  // name order. A new case must therefore be placed in the table by its name.
  for (const auto& c : cases) f.files[c.file] = c.text;
  // A good file that sorts after all the damaged ones: it arrives only if the import carries on
  // past each of them.
  f.files["ZZ.DB"] = " 1\n2\n1\n2\n";
  const auto got = Import(f);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].name, "ZZ");
  ASSERT_EQ(Messages().size(), std::size(cases)) << ::testing::PrintToString(Messages());
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string want = std::string("MicroTSP file ") + cases[i].file + ", line " + std::to_string(cases[i].line) + ":";
    EXPECT_NE(Messages()[i].find(want), std::string::npos) << Messages()[i];
    EXPECT_NE(Messages()[i].find("the file is skipped"), std::string::npos) << Messages()[i];
  }
}

TEST_F(MicroTspTest, ASecondFileOfTheSameCutNameIsSkipped) {
  MemoryFolder f;
  // This name sorts first since capitals come before small letters, so its value 1 is kept. Both
  // names cut to GDPGROWT once case is set aside.
  f.files["GDPGROWTHRATE.DB"] = " 1\n1\n1\n";
  f.files["gdpgrowth.db"] = " 1\n1\n2\n";
  const auto got = Import(f);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].values, std::vector<double>{1});
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("GDPGROWTHRATE.DB and gdpgrowth.db both give series GDPGROWT"), std::string::npos)
      << Messages()[0];
}

TEST_F(MicroTspTest, AFileThatCannotBeReadEndsTheImportKeepingWhatWasRead) {
  MemoryFolder f;
  f.files["A.DB"] = " 1\n1\n1\n";
  f.files["B.DB"] = " 1\n1\n2\n";
  f.files["C.DB"] = " 1\n1\n3\n";
  f.unreadable = "B.DB";
  std::vector<ImportedSeries> got;
  // The error leaves Import before it returns, so `got` is never assigned here; the message is
  // what this first run checks.
  EXPECT_EQ(ErrorOf([&] { got = Import(f); }), 4104);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].find("MicroTSP file B.DB cannot be read: Permission denied"), std::string::npos);
  // The series before it were handed over as they were read.
  std::vector<ImportedSeries> kept;
  ResetImportState();
  InstallImportedSeriesHooks([&](ImportedSeries&& s) { kept.push_back(std::move(s)); });
  EXPECT_EQ(ErrorOf([&] { ReadMicroTspFolder(f); }), 4104);
  // C.DB is readable but comes after the failing file. Unlike a damaged file, which is skipped, an
  // unreadable one ends the whole import.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].name, "A");
}

TEST_F(MicroTspTest, DiskFolderListsDbFilesOfAnyCaseInNameOrder) {
  for (const char* name : {"b.db", "A.DB", "c.Db", "notes.txt", "d.DBX"}) std::ofstream(dir_ / name) << " 1\n1\n1\n";
  // A folder with a matching name must not be listed as a file. Among the files above, d.DBX shows
  // that the extension has to match in full.
  std::filesystem::create_directory(dir_ / "E.DB");
  MicroTspDiskFolder folder(dir_.string());
  EXPECT_EQ(folder.ListSeriesFiles(), (std::vector<std::string>{"A.DB", "b.db", "c.Db"}));
  // A folder that does not exist lists no files and raises no error, so importing from it gives
  // nothing.
  MicroTspDiskFolder empty((dir_ / "none").string());
  EXPECT_TRUE(empty.ListSeriesFiles().empty());
  EXPECT_TRUE(Import(empty).empty());
}

}  // namespace
