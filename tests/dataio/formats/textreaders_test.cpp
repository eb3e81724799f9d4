// The PRN/CDF table reader over real files: its layout rules and, under the
// sanitizers, mutated tables that must end in a result or a numbered error.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "core/base/workers.h"

#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "dataio/formats/fixedformat.h"
#include "dataio/formats/textlines.h"
#include "dataio/formats/textreaders.h"
#include "dataio/instructions/datashared.h"
#include "tests/dataio/engine/engine_fixture.h"

namespace {

const double NA = MissingValue;

class PrnReaderTest : public FileEngineTest {
 protected:
  // Reads the text as DATA(FORMAT=PRN) into every series it names; the error
  // number it ended with (0 for none).
  int32_t Read(const std::string& text, bool by_observation = true, EntryRange range = EntryRange{}) {
    const std::string path = (dir_ / "t.prn").string();
    std::ofstream(path, std::ios::binary) << text;
    ResetImportState();
    DataEngine() = DataEngineFlags{};
    DataEngine().by_variable = !by_observation;
    Import().target = CurrentCalendar;
    OpenIOUnitFile("DATA", path.c_str(), 0);
    IOUnit* unit = OpenIOUnit("DATA", 0, 0);
    InstallDataHooks(nullptr, 0, range);
    return ErrorCode([&] {
      datainstr::ReadingUnitScope reading(unit, false);
      ReadPrnTable();
    });
  }
  SeriesRecord* Series(const char* name) { return SeriesFindOrCreateByName(name); }

  // All a read leaves: its error number, its messages, and every series with
  // its range and the bits of its values.
  struct Outcome {
    int32_t code = 0;
    std::vector<std::string> messages;
    std::string series;
    bool operator==(const Outcome&) const = default;
  };
  // Reads the text into a fresh workspace, with the lines of plain numbers
  // sorted beforehand or (plain false) every line through the field scanner.
  Outcome ReadOutcome(const std::string& text, bool by_observation, bool plain, const double* na_code = nullptr,
                      EntryRange range = EntryRange{}) {
    ResetWorkspace();
    CurrentCalendar = calendar_;
    Messages().clear();
    EnableTableLines(plain);
    Outcome o;
    DataReader().na_code = na_code;
    o.code = Read(text, by_observation, range);
    EnableTableLines(true);
    o.messages = Messages();
    for (int32_t n = 1; n <= SeriesCount(); ++n) {
      SeriesRecord* rec = nullptr;
      if (ErrorCode([&] { rec = SeriesByNumber(n); }) != 0) break;
      if (!rec) continue;
      int32_t first = 0, last = -1;
      SeriesGetDefinedRange(rec, &first, &last);
      o.series += std::string(SeriesGetName(rec)) + " " + std::to_string(first) + ".." + std::to_string(last) + ":";
      for (int32_t t = first; t <= last && last - first < 10000000; ++t) {
        const double v = SeriesValueAt(rec, t);
        uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        o.series += ' ';
        o.series += std::to_string(bits);
      }
      o.series += "\n";
    }
    return o;
  }
  static void ExpectSameOutcome(const Outcome& plain, const Outcome& scanner) {
    EXPECT_EQ(plain.code, scanner.code);
    EXPECT_EQ(plain.messages, scanner.messages);
    EXPECT_TRUE(plain.series == scanner.series);  // too long to print
  }
  // The read gives what the field scanner alone gives.
  void ExpectSameAsScanner(const std::string& text, bool by_observation, const double* na_code = nullptr) {
    const Outcome scanner = ReadOutcome(text, by_observation, false, na_code);
    const Outcome plain = ReadOutcome(text, by_observation, true, na_code);
    EXPECT_EQ(plain.series, scanner.series);
    ExpectSameOutcome(plain, scanner);
  }
  CalendarScheme calendar_ = UndatedCalendar();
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

// A missing value of a one-column table is an empty line (R's write.csv
// with na = "", spreadsheet exports): it is a row, so that the values after
// it keep their entries. Three in a row still end the table, with a warning
// when lines with data follow.
TEST_F(PrnReaderTest, EmptyLinesOfATableOfOneFieldAreMissingValues) {
  const struct {
    const char* text;
    std::vector<double> x;
    std::vector<std::string> messages;
  } cases[] = {
      {"X\n1\n\n3\n4\n", {1, NA, 3, 4}, {}},
      {"X\n\n2\n \n\n5\n", {NA, 2, NA, NA, 5}, {}},               // first row; blanks only
      {"X\r\n1\r\n\r\n3\r\n", {1, NA, 3}, {}},                     // written on Windows
      {"\n\n\"X\"\n1\n\n3\n\n\n", {1, NA, 3}, {}},                  // empty lines before and after
      {"X\n1\n\n\n\n5\n\n6\n", {1}, {"Three empty lines end the table after line 2: the rest, from line 6 on, is "
                                      "not read (lines with data: 2)"}},
      {"X\n1\n2\n\n\n\n\n\n", {1, 2}, {}},                          // nothing after them
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ResetWorkspace();
    Messages().clear();
    ASSERT_EQ(Read(c.text), 0);
    EXPECT_TRUE(SameValues(Values(Series("X"), 1, static_cast<int32_t>(c.x.size()) + 1), [&] {
      std::vector<double> v = c.x;
      v.push_back(NA);  // nothing past the table's last row
      return v;
    }()));
    EXPECT_EQ(Messages(), c.messages);
  }
  // Two fields keep their rule: an empty line is passed over, and the third
  // in a row ends the table as above.
  ResetWorkspace();
  Messages().clear();
  ASSERT_EQ(Read("A,B\n1,2\n\n3,4\n\n\n\n5,6\n"), 0);
  EXPECT_TRUE(SameValues(Values(Series("A"), 1, 3), {1, 3, NA}));
  EXPECT_EQ(Messages(), std::vector<std::string>{"Three empty lines end the table after line 4: the rest, from "
                                                 "line 8 on, is not read (lines with data: 1)"});
  // A column of one field among plain numbers reads as the scanner reads it,
  // also past the gaps (the lines are sorted beforehand).
  std::string long_column = "X\n";
  for (int i = 1; i <= 300000; ++i) long_column += i % 1009 == 0 || i % 2003 == 0 ? "\n" : std::to_string(i) + "\n";
  for (int threads : {1, 8}) {
    SetWorkerThreads(threads);
    ExpectSameAsScanner(long_column, true);
  }
  SetWorkerThreads(0);
  ReadOutcome(long_column, true, true);
  EXPECT_TRUE(SameValues(Values(Series("X"), 1008, 1010), {1008, NA, 1010}));
  EXPECT_TRUE(SameValues(Values(Series("X"), 299999, 300001), {299999, 300000, NA}));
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
      {"quoted years are numbers too", "\"\",\"A\"\n\"1949\",5\n\"1950\",6\n", 1, true},
      {"dates", "\"\",\"A\"\n\"1949:1\",5\n\"1950:1\",6\n", 3, false},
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

// Every field quoted (pandas' QUOTE_ALL, R's write.csv of text): a field is
// what the text inside its quotes is.
TEST_F(PrnReaderTest, AQuotedFieldIsWhatItsTextIs) {
  struct Case {
    const char* what;
    const char* text;
    CalendarScheme calendar;
    int32_t entry;  // where the values 5 and 6 of A land
  };
  const Case cases[] = {
      {"numbers", "\"X\",\"A\"\n\"1.5\",\"5\"\n\"3.25\",\"6\"\n", UndatedCalendar(), 1},
      {"numbers in blanks", "\"X\",\"A\"\n\" 1.5 \",\" 5\"\n' 3.25',\"6 \"\n", UndatedCalendar(), 1},
      {"months", "\"DATE\",\"A\"\n\"1999:11\",\"5\"\n\"1999:12\",\"6\"\n", PerYear(12, 1999, 1), 11},
      {"days", "\"DATE\",\"A\"\n\"1999-11-30\",\"5\"\n\"1999-12-01\",\"6\"\n", PerYear(12, 1999, 1), 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CurrentCalendar = c.calendar;
    Messages().clear();
    ASSERT_EQ(Read(c.text), 0);
    EXPECT_TRUE(SameValues(Values(Series("A"), c.entry, c.entry + 1), {5, 6}));
    EXPECT_TRUE(Messages().empty()) << Messages()[0];
  }
  CurrentCalendar = UndatedCalendar();
  ASSERT_EQ(Read("\"X\",\"A\"\n\"1.5\",\"5\"\n\"3.25\",\"6\"\n"), 0);
  EXPECT_TRUE(SameValues(Values(Series("X"), 1, 2), {1.5, 3.25}));
}

// Another program truncates, rewrites or replaces the file while DATA reads
// it: the read gives what the file held before (a file renamed over it is
// another file) or error 1893, never a bus error or a mixture of the two.
// The large table's parts are sorted and parsed on helper threads, which
// then meet the lost pages.
// Two columns, and one column (its lines read in runs straight into the
// series).
TEST_F(PrnReaderTest, AFileChangedWhileItIsReadGivesItsOldContentOrAnError) {
  for (bool one_column : {false, true}) {
  SCOPED_TRACE(one_column ? "one column" : "two columns");
  auto table = [one_column](int lines, int scale) {
    std::string t = one_column ? "A\n" : "A,B\n";
    for (int i = 1; i <= lines; ++i)
      t += one_column ? std::to_string(i * scale) + "\n" : std::to_string(i) + "," + std::to_string(i * scale) + "\n";
    return t;
  };
  SetWorkerThreads(4);
  const std::string path = (dir_ / "t.prn").string();
  for (int lines : {3000, 300000}) {
    const std::string old_text = table(lines, 3), new_text = table(lines * 2 / 3, 7);
    // The same length, other values: only the file's times tell it.
    std::string same_size = old_text;
    std::replace(same_size.begin(), same_size.end(), '1', '2');
    const Outcome old_read = ReadOutcome(old_text, true, true);
    const Outcome new_read = ReadOutcome(new_text, true, true);
    ASSERT_EQ(old_read.code, 0);
    enum Action { kTruncate, kCut, kRewrite, kSameSize, kReplace };
    auto act = [&](Action a) {
      switch (a) {
        case kTruncate: ASSERT_EQ(truncate(path.c_str(), 0), 0); break;
        case kCut: ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(old_text.size() / 2 + 3)), 0); break;
        case kRewrite: std::ofstream(path, std::ios::binary | std::ios::trunc) << new_text; break;
        case kSameSize: std::ofstream(path, std::ios::binary | std::ios::in) << same_size; break;
        case kReplace: {
          const std::string next = path + ".new";
          std::ofstream(next, std::ios::binary) << new_text;
          ASSERT_EQ(std::rename(next.c_str(), path.c_str()), 0);
          break;
        }
      }
    };
    // When the file is taken up, when its lines are sorted (the sizing pass)
    // and when the values are parsed (the pages read then are gone).
    for (int moment : {0, 1, 2}) {
      for (Action a : {kTruncate, kCut, kRewrite, kSameSize, kReplace}) {
        SCOPED_TRACE(std::to_string(lines) + " lines, moment " + std::to_string(moment) + ", action " +
                     std::to_string(a));
        bool done = false;
        SetTableReadHook([&](int m) {
          if (done || m != moment) return;
          done = true;
          act(a);
        });
        const Outcome got = ReadOutcome(old_text, true, true);
        SetTableReadHook(nullptr);
        EXPECT_TRUE(done);
        if (a == kReplace) {
          ExpectSameOutcome(got, old_read);
        } else {
          EXPECT_EQ(got.code, 1893);
        }
      }
    }
    // The unit was closed: the next read starts afresh.
    ExpectSameOutcome(ReadOutcome(new_text, true, true), new_read);
  }
  SetWorkerThreads(0);
  }
}

// Another program writes a table of another line layout over the file (cp
// truncates and writes; a rewrite in place keeps the length) after its lines
// were counted, or just before their values are parsed: the values parsed
// from the new bytes never overrun what was counted on the old ones, and
// the read gives the old content, the new content or error 1893.
TEST_F(PrnReaderTest, ATableOfAnotherLayoutWrittenOverTheFileWhileItIsRead) {
  auto table = [](const char* header, int lines, auto line) {
    std::string t = header;
    for (int i = 1; i <= lines; ++i) t += line(i);
    return t;
  };
  // A line in a thousand holds a blank: the scanner's (and the cursor walks
  // its part line by line).
  const std::string old_text = table("A,B\n", 200000, [](int i) {
    return std::to_string(i) + (i % 1000 == 0 ? ", " : ",") + std::to_string(2 * i) + "\n";
  });
  const std::string shorter = table("A,B\n", 200000, [](int i) { return std::to_string(i % 10) + "," + std::to_string(i % 7) + "\n"; });
  const std::string longer = table("A,B\n", 200000, [](int i) { return std::to_string(i * 1000003.25) + "," + std::to_string(i) + "e3\n"; });
  const std::string other = table("\"\",\"A\",\"B\",\"C\"\n", 150000, [](int i) {
    return "\"r" + std::to_string(i) + "\"," + std::to_string(i) + ",2,3\n";
  });
  // Shorter lines in the same bytes: more lines and values in each part.
  std::string same_length = shorter;
  while (same_length.size() < old_text.size()) same_length += "1,2\n";
  same_length.resize(old_text.size());
  const std::string path = (dir_ / "t.prn").string();
  SetWorkerThreads(4);
  const Outcome old_read = ReadOutcome(old_text, true, true);
  ASSERT_EQ(old_read.code, 0);
  struct Case {
    const char* what;
    const std::string* text;
    bool in_place;
  };
  const Case cases[] = {{"shorter lines", &shorter, false},
                        {"longer lines", &longer, false},
                        {"another table", &other, false},
                        {"shorter lines in place, the same length", &same_length, true}};
  for (const Case& c : cases) {
    const Outcome new_read = ReadOutcome(*c.text, true, true);
    for (int moment : {1, 2}) {
      SCOPED_TRACE(std::string(c.what) + ", moment " + std::to_string(moment));
      bool done = false;
      SetTableReadHook([&](int m) {
        if (done || m != moment) return;
        done = true;
        std::ofstream(path, std::ios::binary | (c.in_place ? std::ios::in : std::ios::trunc)) << *c.text;
      });
      const Outcome got = ReadOutcome(old_text, true, true);
      SetTableReadHook(nullptr);
      EXPECT_TRUE(done);
      EXPECT_TRUE(got.code == 1893 || got == old_read || got == new_read) << got.code;
    }
  }
  SetWorkerThreads(0);
}

// Another program writes shorter lines over the file in place, a block at
// a time, from the moment it is taken up: its parts are counted on old, new
// or mixed bytes, and walked and parsed on others. The read ends in error
// 1893 or a whole content, and soon (a walk that trusted a part's counted
// lines took the square of its lines).
TEST_F(PrnReaderTest, ATableRewrittenInPlaceWhileItsLinesAreCountedEndsSoon) {
  std::string old_text = "A,B,C,D,E\n";
  for (int i = 1; i <= 300000; ++i)
    old_text += std::to_string(i) + "," + std::to_string(i / 7.0) + "," + std::to_string(i * 1.5e3) + ",1,2\n";
  std::string shorter = "A,B,C,D,E\n";
  for (int i = 1; shorter.size() < old_text.size(); ++i)
    shorter += std::to_string(i % 10) + "," + std::to_string(i % 7) + ",1,2,3\n";
  shorter.resize(old_text.size());
  const std::string path = (dir_ / "t.prn").string();
  SetWorkerThreads(8);
  const Outcome old_read = ReadOutcome(old_text, true, true);
  const Outcome new_read = ReadOutcome(shorter, true, true);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    std::thread writer;
    SetTableReadHook([&](int m) {
      if (m != 0 || writer.joinable()) return;
      writer = std::thread([&] {
        std::ofstream f(path, std::ios::binary | std::ios::in);
        for (size_t at = 0; at < shorter.size(); at += 65536) {
          f.write(shorter.data() + at, static_cast<std::streamsize>(std::min<size_t>(65536, shorter.size() - at)));
          f.flush();
        }
      });
    });
    const Outcome got = ReadOutcome(old_text, true, true);
    SetTableReadHook(nullptr);
    ASSERT_TRUE(writer.joinable());
    writer.join();
    EXPECT_TRUE(got.code == 1893 || got == old_read || got == new_read) << got.code;
  }
  SetWorkerThreads(0);
}

// The reader's bus-error handler stands only while a file is read: a bus
// error that is not its own (here one sent to the thread) reaches the
// handler that was in place, which is put back afterwards.
std::atomic<int> g_foreign_bus_errors{0};
void CountForeignBusError(int, siginfo_t*, void*) { ++g_foreign_bus_errors; }

TEST_F(PrnReaderTest, TheBusErrorHandlerBeforeTheReadGetsOthersAndIsPutBack) {
  struct sigaction counting {}, before {};
  counting.sa_sigaction = CountForeignBusError;
  counting.sa_flags = SA_SIGINFO;
  sigemptyset(&counting.sa_mask);
  ASSERT_EQ(sigaction(SIGBUS, &counting, &before), 0);
  g_foreign_bus_errors = 0;
  bool reader_handler = false;
  SetTableReadHook([&](int m) {
    if (m != 1) return;
    struct sigaction now {};
    sigaction(SIGBUS, nullptr, &now);
    reader_handler = now.sa_sigaction != CountForeignBusError;
    raise(SIGBUS);
  });
  const Outcome got = ReadOutcome("A,B\n1,2\n3,4\n", true, true);
  SetTableReadHook(nullptr);
  EXPECT_EQ(got.code, 0);
  EXPECT_TRUE(reader_handler);
  EXPECT_EQ(g_foreign_bus_errors.load(), 1);
  struct sigaction after {};
  sigaction(SIGBUS, &before, &after);
  EXPECT_TRUE((after.sa_flags & SA_SIGINFO) && after.sa_sigaction == CountForeignBusError);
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

// Lines of plain numbers are parsed ahead of the field scanner: whatever
// the lines around them hold, the values, messages and line numbers are the
// scanner's own.
TEST_F(PrnReaderTest, PlainLinesReadAsTheScannerReadsThem) {
  const char* texts[] = {
      "A,B,C\n1,2.5,-3e-2\n4,5,6\n",
      "A,B,C\r\n1,2,3\r\n4,5,6\r\n",                        // written on Windows
      "A,B,C\n1,2,3\n4,5,6",                                  // no line end at the end
      "A,B,C\n1,2,3\n4,5\n7,8,9,10\n",                       // short and long rows
      "A,B\n1,2\n\n3,4\n \n5,6\n\n\n\n7,8\n",                  // empty lines; three end the table
      "A,B\n1, 2\n3 ,4\n\t5,6\n7,\n,8\n",                        // blanks, tabs, empty cells
      "A,B\n+1,2\n1D3,2d-1\n\"3\",'4'\nNA,.\n1e400,1e-400\n",    // signs, D exponents, quotes, NA, range
      "A,B\n.5,5.\n-.5e-3,-0\n00012,1E+05\n2147483648,-2147483649\n",
      "A,B\n1,x\n2,3\n4,y\n5\r7,6\n",                          // bad cells, a lone carriage return
      "A,B\n1,\x01\n2,3\x00\n",                                  // control characters
      "\xEF\xBB\xBF" "A,B\n1,2\n3,4\n",                          // a byte-order mark
      "\n\nA,B\n1,2\n",                                        // lines before the header
      "A,B\n1,2\n3,4\nA,B\n5,6\n",                              // a header again, inside
      "DATE,A\n1990:1,1\n1990:2,2\n1990:3,3\n",                 // dates
      "DATE,A,B\n1990:1,1,2\n1990:2,3,x\n1990:3 ,5,6\r\n\n1990:4,7\n1990:5,8,9,10\n",
      "DATE,A,B\n'1990:1',1,2\n\"1990:2\",3,4\n1990:3\t5,6\n1990:4,,8\n1990:5,1e,2\n",
      "DATE,A,B\n1990:1,1,2\n1990,3,4\n1990:3,5,6\n",            // a number among the dates
      "DATE,A,B\n1990:2,1,2\n1990:1,3,4\n",                      // dates that go back
      ",A\n0,5\n1,6\n",                                          // a column of row numbers
      "A,B,C\n1,2,3\n4,5,6\n",
      // Row labels under an empty header cell, as R and spreadsheets write them.
      "\"\",\"A\",\"B\"\n\"1\",1,2\n\"2\",3,4\n\"3\",5,6\n",
      "\"\",\"A\",\"B\"\n\"Mazda RX4\",1,2\n\"x,y\",3,4\n\"a\"b,5,6\n'q',7,8\n\"\",9,10\n^w^,11,12\n",
      "\"\",A,B\n\"a\tb\",1,2\n\"c\" ,3,4\n \"d\",5,6\n\"e\r\",7,8\n\"f\"\"g\",9,10\n",
      "\"\",A,B\n\"1\",1\n\"2\",1,2,3\n\"3\",x,4\n\n\"4\",NA,5\r\n\"5\",6,7",  // short, long, bad rows
      "\"\",\"A\"\n\"1949\",5\n\"1950\",6\n",                     // years: dates
      "\"\",A\nrow1,1\nrow2,2\nNA,3\n1990:1,4\n",               // unquoted labels, one a date
      // Names first (by variable), quoted or not.
      "\"A\",1,2,3\n\"B\",4,5,6\nC,7,8,9\n",
      "A,1,2,3\nB,4,5\nC,6,x,8\nD,9,10,11,12\n",
  };
  for (bool by_observation : {true, false}) {
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(by_observation ? "by observation: " : "by variable: ") + text);
      calendar_ = std::strstr(text, "1990:") ? PerYear(4, 1990, 1) : UndatedCalendar();
      ExpectSameAsScanner(text, by_observation);
    }
  }
  // A long field: the scanner cuts it and warns.
  ExpectSameAsScanner("A,B\n" + std::string(220, '1') + ",2\n" + std::string(300, '1') + ",3\n", true);
  // The MIS code reads as missing.
  const double mis = -99;
  ExpectSameAsScanner("A,B\n1,-99\n-99.0,2\n-9.9e1,3\n", true, &mis);
}

TEST_F(PrnReaderTest, MutatedPlainTablesReadAsTheScannerReadsThem) {
  const std::string bases[] = {"A,B,C\n1,2.5,-3e-2\n4,5,6\r\n7.25,8e10,9\n\n10,11,12\n13,14,15",
                               "DATE,A,B\n1990:1,2.5,-3e-2\n1990:2,5,6\r\n1990:3,8e10,9\n\n1990:4,11,12\n",
                               "\"\",\"A\",\"B\"\n\"r1\",2.5,-3e-2\n\"r 2\",5,6\r\n'3',8e10,9\n\n\"4\",11,12\n"};
  const std::string alphabet = std::string(",\t \n\r\"'^+-.0123456789eEDNAx") + '\0';
  std::mt19937 gen(11);
  for (int round = 0; round < 600; ++round) {
    std::string text = bases[round % 3];
    calendar_ = round % 3 == 1 ? PerYear(4, 1990, 1) : UndatedCalendar();
    const int edits = 1 + static_cast<int>(gen() % 4);
    for (int k = 0; k < edits && !text.empty(); ++k) {
      const size_t at = gen() % text.size();
      switch (gen() % 4) {
        case 0: text[at] = alphabet[gen() % alphabet.size()]; break;
        case 1: text.insert(at, 1, alphabet[gen() % alphabet.size()]); break;
        case 2: text.erase(at, 1); break;
        default: text.resize(at); break;
      }
    }
    SCOPED_TRACE(std::to_string(round) + ": " + text);
    ExpectSameAsScanner(text, gen() % 4 != 0);
  }
}

// Values written with up to 17 significant digits (and more), the ends of
// the range, subnormals, zeros and exponents, in lines long enough to be
// sorted sixteen bytes at a time, whole or damaged anywhere: the values are
// made from their digits here and by the scanner's own parse there, bit for
// bit alike.
TEST_F(PrnReaderTest, LongDigitsReadAsTheScannerReadsThem) {
  const char* texts[] = {
      "A,B,C\n80.878508071783841,0.80974275549527686,-358768.86109522404\n"
      "100.66256579220314,0.32096747907979217,386333.67460551113\n",
      "A,B,C\n1.7976931348623157e308,2.2250738585072014e-308,4.9406564584124654e-324\n"
      "1e308,1e309,-1e-400\n1.7976931348623159e308,2.4703282292062328e-324,-0.0\n",
      "A,B,C\n9007199254740993,9007199254740995,18014398509481985\n"
      "123456789012345678901234567890,0.000000000000000000000012345678901234567,00000000000000000000.5\n",
      "A,B,C\n0.1e1,5.e-3,-.25E+02\n1e22,1e23,8.589973e9\n4503599627370496.5,4503599627370497.5,1448997445238699\n",
      "A,B,C\n0.80974275549527686,0.80974275549527686e,1\n0.8097427554952768--6,0.8097427554952.7686,2\n"
      "0.80974275549527686,,3\n0.80974275549527686,0.80974275549527686,\n",
      "A,B,C\n0.80974275549527686,0.80974275549527686,x0.1234567890123456\n"
      "0.80974275549527686 ,0.1234567890123456789012,3\r\n0.80974275549527686,0.1,0.2\r\r\n",
  };
  for (bool by_observation : {true, false}) {
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(by_observation ? "by observation: " : "by variable: ") + text);
      ExpectSameAsScanner(text, by_observation);
    }
  }
  // Many random doubles as they are written with 15 to 17 digits, damaged.
  std::mt19937_64 gen(23);
  const std::string alphabet = std::string(",\n\r+-.0123456789eEx ") + '\0';
  for (int round = 0; round < 200; ++round) {
    std::string text = "A,B,C\n";
    for (int line = 0; line < 20; ++line) {
      for (int k = 0; k < 3; ++k) {
        const double v = std::ldexp(static_cast<double>(gen() >> 11), static_cast<int>(gen() % 200) - 150) *
                         (gen() % 2 ? 1 : -1);
        char buf[40];
        std::snprintf(buf, sizeof buf, k == 0 ? "%.17g" : k == 1 ? "%.16g" : "%.15g", v);
        text += buf;
        text += k < 2 ? "," : "\n";
      }
    }
    if (round % 2) {
      for (int k = 0; k < 3; ++k) {
        const size_t at = gen() % text.size();
        if (gen() % 2)
          text[at] = alphabet[gen() % alphabet.size()];
        else
          text.insert(at, 1, alphabet[gen() % alphabet.size()]);
      }
    }
    SCOPED_TRACE(std::to_string(round) + ": " + text);
    ExpectSameAsScanner(text, round % 4 != 3);
  }
}

// A table of several megabytes is sorted on several threads: the result, the
// messages and their line numbers never depend on how many; the file is read
// once (the sizing passes read it too: three times the bytes before).
TEST_F(PrnReaderTest, LargeTablesReadTheSameOnAnyNumberOfThreadsAndOnce) {
  std::mt19937_64 gen(5);
  std::uniform_real_distribution<double> u(-1e3, 1e3);
  std::string text = "A,B,C,D,E\n";
  char cell[32];
  for (int line = 2; line <= 80000; ++line) {
    if (line == 20000) {
      text += "1,2,x,4,5\n";  // a bad cell
    } else if (line == 41234) {
      text += "\n";  // an empty line
    } else if (line == 60001) {
      text += "1,NA,3\r\n";  // a short row
    } else if (line == 70000) {
      text += "1,2,3,4,y\n";
    } else {
      for (int k = 0; k < 5; ++k) {
        const double v = k == 3 ? double(line) : u(gen);
        const auto r = std::to_chars(cell, cell + sizeof cell, v);
        text.append(cell, r.ptr);
        text += k < 4 ? ',' : '\n';
      }
    }
  }
  ASSERT_GT(text.size(), size_t{3} << 20);
  const Outcome scanner = ReadOutcome(text, true, false);
  EXPECT_EQ(scanner.code, 0);
  EXPECT_EQ(scanner.messages, (std::vector<std::string>{"Missing value at line 60001 of D, 59999",
                                                        "Missing value at line 60001 of E, 59999",
                                                        "Bad value x at line 20000 of C, 19999: stored as NA",
                                                        "Bad value y at line 70000 of E, 69998: stored as NA"}));
  for (int threads : {1, 2, 8}) {
    SCOPED_TRACE(threads);
    SetWorkerThreads(threads);
    ExpectSameOutcome(ReadOutcome(text, true, true), scanner);
  }
  // The same rows under row labels, and the table turned (names first) read by variable.
  std::string labelled = "\"\"," + text;
  for (size_t at = labelled.find('\n') + 1, row = 1; at < labelled.size(); ++row) {
    const std::string label = '"' + std::to_string(row) + "\",";
    labelled.insert(at, label);
    at = labelled.find('\n', at) + 1;
  }
  std::string turned;
  for (int row = 0; row < 5; ++row) {
    turned += "\"S" + std::to_string(row + 1) + "\"";
    for (int k = 0; k < 200000; ++k) {
      const auto r = std::to_chars(cell, cell + sizeof cell, u(gen));
      turned += ',';
      if (row == 3 && k == 150000)
        turned += 'x';  // a bad cell
      else
        turned.append(cell, r.ptr);
    }
    turned += '\n';
  }
  const Outcome labelled_scanner = ReadOutcome(labelled, true, false);
  const Outcome turned_scanner = ReadOutcome(turned, false, false);
  EXPECT_EQ(labelled_scanner.code, 0);
  EXPECT_EQ(turned_scanner.code, 0);
  for (int threads : {1, 8}) {
    SCOPED_TRACE(threads);
    SetWorkerThreads(threads);
    ExpectSameOutcome(ReadOutcome(labelled, true, true), labelled_scanner);
    ExpectSameOutcome(ReadOutcome(turned, false, true), turned_scanner);
  }
  SetWorkerThreads(0);
  // Bytes taken from the system while reading, against the file's size.
  auto read_bytes = [] {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = -1;
    while (io >> key >> value)
      if (key == "rchar:") return value;
    return int64_t{-1};
  };
  const std::string path = (dir_ / "t.prn").string();
  ResetWorkspace();
  const int64_t before = read_bytes();
  if (before < 0) GTEST_SKIP() << "no /proc/self/io";
  ASSERT_EQ(Read(text), 0);
  const int64_t taken = read_bytes() - before;
  // The file is mapped (nothing read) or read into memory once.
  EXPECT_LE(static_cast<double>(taken), 1.05 * static_cast<double>(text.size()));
}


// Runs of plain lines broken every few lines by a field the scanner reads
// (NA, +5, a quoted number, an empty cell, a text with a blank inside it)
// and quoted fields that run across line breaks, some of whose inner lines
// look like plain rows: values, messages and line numbers are the scanner's
// on any number of threads, in one column and in several.
TEST_F(PrnReaderTest, RecurringScannerFieldsAndQuotedLineBreaksReadAsTheScannerReadsThem) {
  const char* const breaks[] = {"NA", "+5", "\"5\"", "", "New York"};
  std::string column = "X\n";
  std::string table = "A,B,C\n";
  for (int line = 2; line <= 150000; ++line) {
    const std::string n = std::to_string(line);
    column += (line % 10 == 0 ? std::string("NA") : n) + "\n";
    if (line % 7 == 0) {
      table += n + "," + breaks[(line / 7) % 5] + "," + n + "\n";
    } else if (line % 40001 == 0) {
      // The inner lines are plain numbers: they are the field's text.
      table += n + ",\"note\n1,2,3\n4\",5\n";
    } else {
      table += n + ",0.5," + n + "\n";
    }
  }
  ASSERT_GT(table.size(), size_t{2} << 20);
  for (const std::string* text : {&column, &table}) {
    const Outcome scanner = ReadOutcome(*text, true, false);
    EXPECT_EQ(scanner.code, 0);
    for (int threads : {1, 2, 8}) {
      SCOPED_TRACE(threads);
      SetWorkerThreads(threads);
      ExpectSameOutcome(ReadOutcome(*text, true, true), scanner);
    }
    SetWorkerThreads(0);
  }
  // A row is a record: the quoted field's inner lines are no rows of their own.
  ASSERT_EQ(Read(table), 0);
  EXPECT_EQ(SeriesValueAt(Series("A"), 40000), 40001.0);
  EXPECT_EQ(SeriesValueAt(Series("C"), 40000), 5.0);
  EXPECT_EQ(SeriesValueAt(Series("A"), 40001), 40002.0);
  EXPECT_EQ(SeriesValueAt(Series("C"), 149999), 150000.0);
}

// A long column, alone or under row labels, is read in runs of lines
// straight into its series: values, messages and line numbers are the
// scanner's whatever the lines among them hold, on any number of threads,
// over a range that starts past the first entry too.
TEST_F(PrnReaderTest, LongColumnsReadAsTheScannerReadsThem) {
  const char* odd[] = {"1e",  "",    "-0",   "1.5", "007",  "-12345678901234567", "1234567890123456",
                       "1e5", "NA",  "2\r",  "x",   "1-2",  ".5",                 "-.",
                       "1e400", "3 ", "+1"};
  std::string column = "X\n", labelled = "\"\",\"X\"\n";
  for (int i = 1; i <= 600000; ++i) {
    // Odd lines in some parts only (of about a megabyte): the others' lines
    // all sort alike.
    const bool odd_here = i % 997 == 0 && (i < 20000 || (i > 300000 && i < 310000));
    const std::string v = odd_here ? odd[(i / 997) % std::size(odd)] : std::to_string(i % 1000000 - 500000);
    column += v + "\n";
    labelled += "\"" + std::to_string(i) + "\"," + v + "\n";
  }
  const double mis = -499995;
  EntryRange later;
  later.first = 7;
  later.last = 450000;
  for (const std::string* text : {&column, &labelled}) {
    for (int variant = 0; variant < 3; ++variant) {
      SCOPED_TRACE(std::string(text == &column ? "column" : "labelled") + ", variant " + std::to_string(variant));
      const double* na = variant == 1 ? &mis : nullptr;
      const EntryRange range = variant == 2 ? later : EntryRange{};
      const Outcome scanner = ReadOutcome(*text, true, false, na, range);
      ASSERT_EQ(scanner.code, 0);
      ASSERT_GT(scanner.series.size(), 1000000u);
      for (int threads : {1, 8}) {
        SetWorkerThreads(threads);
        ExpectSameOutcome(ReadOutcome(*text, true, true, na, range), scanner);
      }
    }
  }
  SetWorkerThreads(0);
}

// Parts whose lines all sort alike are walked by their line ends and first
// commas: a dated table (its lines ended as on Windows, a bad cell in one
// part) reads as the scanner reads it.
TEST_F(PrnReaderTest, LargeDatedTablesReadAsTheScannerReadsThem) {
  std::mt19937_64 gen(7);
  std::uniform_real_distribution<double> u(-1e6, 1e6);
  std::string text = "DATE";
  for (int k = 1; k <= 20; ++k) text += ",V" + std::to_string(k);
  text += "\r\n";
  char cell[32];
  for (int line = 0; line < 9000; ++line) {
    text += std::to_string(1990 + line / 12) + ':' + std::to_string(line % 12 + 1);
    for (int k = 0; k < 20; ++k) {
      const auto r = std::to_chars(cell, cell + sizeof cell, u(gen));
      text += ',';
      if (line == 4321 && k == 7)
        text += 'x';  // a bad cell: its part is walked line by line
      else
        text.append(cell, r.ptr);
    }
    text += "\r\n";
  }
  ASSERT_GT(text.size(), size_t{3} << 20);
  // Under a workspace calendar, and with the calendar taken from the dates.
  for (const CalendarScheme& calendar : {PerYear(12, 1990, 1), UndatedCalendar()}) {
    calendar_ = calendar;
    const Outcome scanner = ReadOutcome(text, true, false);
    EXPECT_EQ(scanner.code, 0);
    EXPECT_EQ(scanner.series.substr(0, 11), "V1 1..9000:");
    SetWorkerThreads(8);
    ExpectSameOutcome(ReadOutcome(text, true, true), scanner);
  }
  SetWorkerThreads(0);
}
// Free-format and fixed-column reads of a file that another program rewrites
// in place (the same length, other values), truncates or empties while DATA
// reads it, at a value of the second series: error 1893 and no other word,
// never the old file's top over the new file's bottom or the rest read as
// whatever the lost pages hold. A file renamed over it is another file: the
// read goes on with the old one. The file is larger than a stream's buffer.
struct ChangeAtValue {
  static inline std::function<void()> act;
  static inline int64_t at = 0, stored = 0;
  static inline void (*store)(int32_t, ReadItem*) = nullptr;
  static void Store(int32_t entry, ReadItem* item) {
    store(entry, item);
    if (++stored == at && act) act();
  }
};

class ListedTableRewriteTest : public PrnReaderTest {
 protected:
  // DATA(FORMAT=FREE) or with the format 1 n A B; the error number.
  int32_t ReadListed(const char* format, bool by_observation, int32_t n) {
    ResetImportState();
    DataEngine() = DataEngineFlags{};
    DataEngine().by_variable = !by_observation;
    Import().target = CurrentCalendar;
    OpenIOUnitFile("DATA", path_.c_str(), 0);
    IOUnit* unit = OpenIOUnit("DATA", 0, 0);
    SeriesRecord* listed[] = {Series("A"), Series("B")};
    EntryRange range;
    range.first = 1;
    range.last = n;
    InstallDataHooks(listed, 2, range);
    ChangeAtValue::store = Import().hooks.store_value;
    Import().hooks.store_value = ChangeAtValue::Store;
    ChangeAtValue::stored = 0;
    return ErrorCode([&] {
      if (format) CompileFormat(format, nullptr);
      datainstr::ReadingUnitScope reading(unit, false);
      if (format)
        ReadFixedFormatTable(1, n);
      else
        ReadFreeFormatTable(1, n);
    });
  }
  struct Result {
    int32_t code;
    std::vector<std::string> messages;
    std::vector<double> a, b;
  };
  Result Run(const std::string& text, const char* format, bool by_observation, int32_t n) {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << text;
    ResetWorkspace();
    CurrentCalendar = UndatedCalendar();
    Messages().clear();
    Result r;
    r.code = ReadListed(format, by_observation, n);
    r.messages = Messages();
    if (r.code == 0) {
      r.a = Values(Series("A"), 1, n);
      r.b = Values(Series("B"), 1, n);
    }
    return r;
  }
  std::string path_;
};

TEST_F(ListedTableRewriteTest, AFileChangedWhileItIsReadIsRefused) {
  path_ = (dir_ / "t.txt").string();
  constexpr int32_t n = 30000;
  auto table = [](int scale) {
    std::string t;
    char line[64];
    for (int i = 1; i <= n; ++i) {
      std::snprintf(line, sizeof line, "%12.4f%12.4f\n", i * 0.25 * scale, -i * 0.5 * scale);
      t += line;
    }
    return t;
  };
  const std::string old_text = table(1), new_text = table(3);
  ASSERT_EQ(old_text.size(), new_text.size());
  enum Action { kSameSize, kTruncate, kEmpty, kReplace };
  const std::string changed = path_ + " changed while it was read: read it again once it is written";
  for (const char* format : {static_cast<const char*>(nullptr), "(2F12.4)"}) {
    for (bool by_observation : {true, false}) {
      SCOPED_TRACE(std::string(format ? format : "FREE") + (by_observation ? " by observation" : " by variable"));
      const Result old_read = Run(old_text, format, by_observation, n);
      const Result new_read = Run(new_text, format, by_observation, n);
      ASSERT_EQ(old_read.code, 0);
      ASSERT_EQ(new_read.code, 0);
      ASSERT_TRUE(old_read.messages.empty());
      ASSERT_NE(old_read.b, new_read.b);
      for (Action a : {kSameSize, kTruncate, kEmpty, kReplace}) {
        SCOPED_TRACE(a);
        ChangeAtValue::at = n + n / 3;  // a third into the second series
        ChangeAtValue::act = [&] {
          switch (a) {
            case kSameSize: std::ofstream(path_, std::ios::binary | std::ios::in) << new_text; break;
            case kTruncate: ASSERT_EQ(truncate(path_.c_str(), static_cast<off_t>(old_text.size() / 2)), 0); break;
            case kEmpty: ASSERT_EQ(truncate(path_.c_str(), 0), 0); break;
            case kReplace: {
              const std::string next = path_ + ".new";
              std::ofstream(next, std::ios::binary) << new_text;
              ASSERT_EQ(std::rename(next.c_str(), path_.c_str()), 0);
              break;
            }
          }
        };
        const Result got = Run(old_text, format, by_observation, n);
        ChangeAtValue::act = nullptr;
        EXPECT_EQ(ChangeAtValue::stored >= ChangeAtValue::at, true);
        if (a == kReplace) {
          EXPECT_EQ(got.code, 0);
          EXPECT_EQ(got.a, old_read.a);
          EXPECT_EQ(got.b, old_read.b);
        } else {
          EXPECT_EQ(got.code, 1893);
          EXPECT_EQ(got.messages, std::vector<std::string>{changed});
        }
      }
      // The unit was closed: the next read starts afresh, with the new bytes.
      const Result again = Run(new_text, format, by_observation, n);
      EXPECT_EQ(again.code, 0);
      EXPECT_EQ(again.b, new_read.b);
    }
  }
}

}  // namespace
