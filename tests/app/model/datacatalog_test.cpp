/*
 * Checks the catalogue list of a series data file, and the session that changes the file, against
 * real scratch files. The tests build files through Make and open them in a DataFileSession; those
 * about the list put a DataFileCatalog on that session and call Refresh before reading it.
 * Catalogue deletions change the list at once but reach the file only through Commit, while the
 * session's own changes write straight away. Byte images taken beforehand show whether a refused,
 * undone or failed change touched the file. The planned write failure is state outside the
 * sessions, so it is switched off after use.
 */
#include "app/model/datacatalog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/model/datafileexport.h"
#include "dataio/engine/engineflags.h"
#include "tests/dataio/native/native_fixture.h"
#include "tests/framework/model/line_printer.h"
#include "tests/hook_recorder.h"

namespace {

// One series for Make to write. None of the pointers may be null, since Make dereferences them; an
// empty string stands for an absent comment line.
struct SeriesSpec {
  const char* name;
  CalendarScheme calendar;
  int n;
  const char* comment1;
  const char* comment2;
};

class DataFileCatalogTest : public ScratchTest<WorkspaceTest> {
 protected:
  void TearDown() override {
    // A test that leaves early on a failed ASSERT would otherwise hand its planned write failure
    // to the next test in the process.
    FailDataFileWriteAt(0);
    ScratchTest<WorkspaceTest>::TearDown();
  }
  // A file of the series (values 1, 1.25, ...), each with its comments.
  std::string Make(const std::string& file, const std::vector<SeriesSpec>& series) {
    std::FILE* f = NewFile(file);
    DataFileHandle h;
    CreateDataFile(f, &h, 4);
    for (const SeriesSpec& s : series) {
      // Selecting entry 0 starts a new entry, so each pass adds a series instead of overwriting
      // the one before.
      SelectDataFileEntry(&h, 0);
      SetDataFileEntryName(&h, s.name);
      SetDataFileEntryCalendar(&h, s.calendar);
      // std::string::copy adds no terminating zero. The zeroed array and the limit of
      // kCommentLength - 1 together guarantee one, even for a comment that has to be cut.
      char lines[2][kCommentLength] = {};
      std::string(s.comment1).copy(lines[0], kCommentLength - 1);
      std::string(s.comment2).copy(lines[1], kCommentLength - 1);
      // The count reaches to the last line in use, so a series with only a second comment gets 2
      // and keeps its blank first line.
      SetDataFileEntryComments(&h, *s.comment2 ? 2 : *s.comment1 ? 1 : 0, lines);
      std::vector<double> v(static_cast<size_t>(s.n));
      // Steps of a quarter are exact in binary, so tests can compare values read back with plain
      // equality.
      for (int i = 0; i < s.n; ++i) v[static_cast<size_t>(i)] = 1 + 0.25 * i;
      WriteDataFileValues(&h, s.n, v.data());
      WriteDataFileEntry(&h);
    }
    EXPECT_TRUE(FlushDataFile(&h));
    // Sessions and Bytes reach the file by its path, so nothing may remain in this stream's buffer
    // when the path is returned.
    std::fflush(f);
    return Path(file);
  }
  static std::vector<std::string> Names(const DataFileCatalog& c) {
    std::vector<std::string> out;
    // These are the names as listed, after filter, sort and pending deletions. FileNames gives the
    // session's entries instead, so comparing the two tells a change in the list from one in the
    // file.
    for (int32_t i = 0; i < c.Count(); ++i) out.push_back(c.Listed(i).info.name);
    return out;
  }
  static std::vector<std::string> FileNames(DataFileSession& s) {
    std::vector<std::string> out;
    for (const DataFileSeriesInfo& e : s.Entries()) out.push_back(e.name);
    return out;
  }
};

TEST_F(DataFileCatalogTest, LinesAndCellsOfTheCatalogue) {
  const std::string path = Make("hl.mol", {{"HURON", Annual(1875), 98, "Lake Huron level, feet", ""},
                                           {"EMPTY", PerYear(4, 2000, 1), 0, "", ""}});
  DataFileSession s;
  s.Open(path);
  DataFileCatalog c(&s);
  c.Refresh(true);
  ASSERT_EQ(c.Count(), 2);
  // The last date follows from the count: 98 yearly values from 1875 end in 1875 + 97 = 1972.
  EXPECT_EQ(c.LineText(0), "HURON\t98\tA 1875:01 1972:01\tLake Huron level, feet");
  EXPECT_EQ(DataFileCatalog::HeaderLine(), "Name\tObs\tF Dates\tComments");
  EXPECT_EQ(c.Cell(0, 0), "HURON");
  // A cell is padded for display, here to six characters with the number at the right, while
  // LineText leaves the same number unpadded between tabs.
  EXPECT_EQ(c.Cell(0, 1), "    98");
  EXPECT_EQ(c.Cell(0, 3), "Lake Huron level, feet");
  // A series without values has no range.
  EXPECT_EQ(c.LineText(1), "EMPTY\t0\t\t");
}

TEST_F(DataFileCatalogTest, CommentWordsAreCutAtBlanksAndQuotes) {
  EXPECT_EQ(CompileCommentWords("  real  gdp "), (std::vector<std::string>{"real", "gdp"}));
  // Either quote mark opens a phrase and only the same mark closes it, so the double quote inside
  // 'a "b' is kept as text. A phrase left open runs to the end of the input.
  EXPECT_EQ(CompileCommentWords("\"real gdp\" index 'a \"b' \"open end"),
            (std::vector<std::string>{"real gdp", "index", "a \"b", "open end"}));
  EXPECT_TRUE(CompileCommentWords("").empty());
}

TEST_F(DataFileCatalogTest, FilterAndSort) {
  const std::string path = Make("f.mol", {{"GNP", Annual(1990), 3, "Real GDP chain index", ""},
                                          {"GDP", Annual(1990), 3, "real output index", ""},
                                          {"a", Annual(1990), 3, "", "second line: Index of real gdp"},  // stored as A
                                          {"B", Annual(1990), 3, "", ""},
                                          {"A_1", Annual(1990), 3, "", ""}});
  DataFileSession s;
  s.Open(path);
  struct Case {
    const char* what;
    bool names, comments;
    const char* pattern;
    const char* words;
    std::vector<std::string> listed;
  } cases[] = {
      {"no test", false, false, "*", "", {"GNP", "GDP", "A", "B", "A_1"}},
      {"name ?NP", true, false, "?NP", "", {"GNP"}},
      {"name prefix, case ignored", true, false, "g*", "", {"GNP", "GDP"}},
      {"quoted phrase", false, true, "*", "\"real gdp\" index", {"GNP", "A"}},
      {"every word must occur", false, true, "*", "real chain", {"GNP"}},
      {"comments ticked, no words", false, true, "*", "  ", {}},
      {"both tests", true, true, "G*", "index", {"GNP", "GDP"}},
  };
  for (const Case& k : cases) {
    DataFileCatalog c(&s);
    c.Filter().test_names = k.names;
    c.Filter().test_comments = k.comments;
    c.Filter().name_pattern = k.pattern;
    c.Filter().comment_text = k.words;
    HookRecorder hooks;
    c.Refresh(true);
    // In the phrase case GDP drops out because "real output index" has the words but not "real
    // gdp" together, while A qualifies through its second comment line. Ticking the comment test
    // with only blanks for words lists nothing, not everything.
    EXPECT_EQ(Names(c), k.listed) << k.what;
    EXPECT_EQ(c.FindTyped("G"), -1) << "type-ahead needs a sorted list";
    EXPECT_TRUE(hooks.events.empty()) << "no sort, no progress box";
  }
  DataFileCatalog c(&s);
  c.Filter().sort_on_name = true;
  {
    HookRecorder hooks;
    c.Refresh(true);
    // Sorting is what brings up the progress box; the unsorted refreshes above recorded no event
    // at all.
    EXPECT_EQ(hooks.events, (std::vector<std::string>{"begin Reindexing File", "pop"}));
  }
  // Names compare blank-padded: A before A_1.
  EXPECT_EQ(Names(c), (std::vector<std::string>{"A", "A_1", "B", "GDP", "GNP"}));
  // The result is the position of the first listed name that begins with the typed text: "G" stops
  // at GDP in position 3, and "GN" moves on to GNP in position 4.
  EXPECT_EQ(c.FindTyped("A_"), 1);
  EXPECT_EQ(c.FindTyped("G"), 3);
  EXPECT_EQ(c.FindTyped("GN"), 4);
  EXPECT_EQ(c.FindTyped("B"), 2);
  EXPECT_EQ(c.FindTyped("Z"), -1);
  // Lookup ignores case and finds items the filter left out.
  c.Filter().test_names = true;
  c.Filter().name_pattern = "B";
  c.Refresh(true);
  // The result is a record of the file, not a list position, which is why it can name GNP while
  // only B is listed. 0 means no such series.
  EXPECT_EQ(c.FindByName("gnp"), s.FindSeries("GNP"));
  EXPECT_EQ(c.FindByName("NONE"), 0);
}

// Print: the lines as listed (filter and sort applied) under the title line
// and the column headers; with a selection and Yes to "Selection Only?",
// only the selected lines.
TEST_F(DataFileCatalogTest, PrintedCatalogueIsTheListAsShown) {
  const std::string path = Make("p.mol", {{"LYNX", Annual(1821), 114, "Annual lynx trappings", ""},
                                          {"HURON", Annual(1875), 98, "Lake Huron level, feet", ""},
                                          {"GDP", PerYear(4, 1990, 2), 7, "", "second line only"},
                                          {"HARES", Annual(1900), 3, "Snowshoe hares", ""}});
  DataFileSession s;
  s.Open(path);
  DataFileCatalog c(&s);
  c.Filter().test_names = true;
  c.Filter().name_pattern = "H*";
  c.Filter().sort_on_name = true;
  c.Refresh(true);
  ASSERT_EQ(Names(c), (std::vector<std::string>{"HARES", "HURON"}));
  HookRecorder hooks;
  // The second argument holds the selected list positions; an empty one prints the whole list
  // without a question.
  DataFileCatalogTable all(c, {}, "p.mol");
  LinePrinter p;
  ASSERT_TRUE(all.PrintTable(&p));
  EXPECT_TRUE(hooks.events.empty());  // nothing selected: nothing asked
  const std::string huron = "HURON                98 A 1875:01 1972:01       Lake Huron level, feet";
  EXPECT_EQ(p.lines, (std::vector<std::string>{
                         "p.mol" + std::string(55, ' ') + "File Catalog  Page 1",
                         "",
                         "      Name        Obs           F Dates" + std::string(45, ' ') + "Comments",
                         "HARES                 3 A 1900:01 1902:01       Snowshoe hares",
                         huron,
                     }));
  // Position 1 counts in the filtered and sorted list, where HARES is 0 and HURON is 1.
  DataFileCatalogTable selected(c, {1}, "p.mol");
  LinePrinter q;
  ASSERT_TRUE(selected.PrintTable(&q));
  EXPECT_EQ(hooks.events, std::vector<std::string>{"yesno Selection Only?"});
  // The title, a blank line and the column headers come first, which leaves one line for the
  // selected series.
  ASSERT_EQ(q.lines.size(), 4u);
  EXPECT_EQ(q.lines[3], huron);
}

TEST_F(DataFileCatalogTest, DeletionsStayPendingUntilCommitted) {
  const std::string path =
      Make("f.mol", {{"A", Annual(1990), 5, "", ""}, {"B", Annual(1990), 6, "", ""}, {"C", Annual(1990), 7, "", ""}});
  const std::vector<uint8_t> before = Bytes(path);
  {
    // Delete, Undo, then the window closes (commits): nothing deleted.
    DataFileSession s;
    s.Open(path);
    DataFileCatalog c(&s);
    c.Refresh(true);
    // Delete takes list positions, so 0 and 2 are A and C here.
    c.Delete({0, 2});
    EXPECT_EQ(Names(c), (std::vector<std::string>{"B"}));
    c.Undo();
    EXPECT_EQ(c.PendingChange(), DataFileCatalog::kUndone);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"A", "B", "C"}));
    c.Redo();
    EXPECT_EQ(Names(c), (std::vector<std::string>{"B"}));
    c.Undo();
    // An undone deletion leaves nothing to write, so Commit returns false. It also drops the
    // undone state, after which there is nothing left to redo.
    EXPECT_FALSE(c.Commit());
    EXPECT_EQ(c.PendingChange(), DataFileCatalog::kNone);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"A", "B", "C"}));
  }
  // Compared after the block ends, so that anything written while the catalogue and session are
  // destroyed would show up too.
  EXPECT_EQ(Bytes(path), before);
  {
    // Delete A, Undo, Delete B: the second delete commits the undone first.
    DataFileSession s;
    s.Open(path);
    DataFileCatalog c(&s);
    c.Refresh(true);
    c.Delete({0});
    c.Undo();
    // Undo has put A back in the list, so position 1 is B. Were A still left out, the same
    // position would mean C.
    c.Delete({1});
    EXPECT_EQ(Names(c), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(Bytes(path), before);
    EXPECT_TRUE(c.Commit());
    EXPECT_EQ(FileNames(s), (std::vector<std::string>{"A", "C"}));
    // C lies behind the deleted B in the file, so its full count of 7 shows that its values are
    // still found after the commit.
    EXPECT_EQ(s.ReadSeries(s.FindSeries("C")).size(), 7u);
    EXPECT_EQ(Names(c), (std::vector<std::string>{"A", "C"}));
  }
}

TEST_F(DataFileCatalogTest, AFailedCommitKeepsTheFileAndTheDeletion) {
  const std::string path = Make("f.mol", {{"A", Annual(1990), 5, "", ""}, {"B", Annual(1990), 6, "", ""}});
  const std::vector<uint8_t> before = Bytes(path);
  DataFileSession s;
  s.Open(path);
  DataFileCatalog c(&s);
  c.Refresh(true);
  c.Delete({1});
  // The first write succeeds and the second fails, so the commit breaks off after it has begun
  // writing.
  FailDataFileWriteAt(2);
  EXPECT_EQ(ErrorCode([&] { c.Commit(); }), 1808);
  // Switched off before the second Commit below, which has to succeed with the same deletion still
  // pending.
  FailDataFileWriteAt(0);
  EXPECT_EQ(Bytes(path), before);
  EXPECT_EQ(c.PendingChange(), DataFileCatalog::kDeletion);
  // The window reads the list again after the failure: still pending.
  c.Refresh(true);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(c.Commit());
  EXPECT_EQ(FileNames(s), (std::vector<std::string>{"A"}));
}

// The session's changes: what each does, and each failing at every write in
// turn leaves the file byte-identical.
TEST_F(DataFileCatalogTest, SessionChangesAreWholeOrNothing) {
  const std::string other = Make("o.mol", {{"B", Annual(2000), 2, "from o", ""}, {"X", Annual(2000), 3, "", ""}});
  DataFileNewSeries q{"Q", PerYear(4, 2001, 2), 1, {1.5, 2.5}, {}};
  // The lower-case name must match the stored B. Its comment replaces the old one, "b", and the
  // monthly calendar replaces the annual one.
  DataFileNewSeries b{"b", PerYear(12, 2001, 1), 1, {9}, {"dropped"}};
  struct Case {
    const char* what;
    // Each run opens a new session, so a change looks up its series by name and keeps no record
    // number from an earlier run.
    std::function<void(DataFileSession&)> change;
    std::function<void(DataFileSession&)> check;
  } cases[] = {
      {"rename with one comment line",
       [](DataFileSession& s) { s.SetNameAndComments(s.FindSeries("A"), "RENAMED", {"line 1", ""}); },
       [](DataFileSession& s) {
         // The blank second line is not counted, because nothing follows it.
         const DataFileSeriesInfo e = s.Entry(s.FindSeries("RENAMED"));
         EXPECT_EQ(e.comment_count, 1);
         EXPECT_EQ(e.comments[0], "line 1");
         EXPECT_EQ(s.ReadSeries(e.record).size(), 5u);
       }},
      {"delete", [](DataFileSession& s) { s.DeleteSeries({s.FindSeries("A")}); },
       [](DataFileSession& s) { EXPECT_EQ(FileNames(s), (std::vector<std::string>{"B"})); }},
      {"paste adds a second entry",
       [&](DataFileSession& s) { s.AppendSeriesFrom(other, {}); },
       [](DataFileSession& s) {
         // Pasting does not replace by name: the B from the other file goes in behind the existing
         // one, and index 2 below is that copy.
         EXPECT_EQ(FileNames(s), (std::vector<std::string>{"A", "B", "B", "X"}));
         EXPECT_EQ(s.Entries()[2].comments[0], "from o");
       }},
      {"store replaces by name and appends",
       [&](DataFileSession& s) { s.StoreSeries({q, b}); },
       [](DataFileSession& s) {
         // B keeps its place although Q comes first in the request; only the name not yet in the
         // file is added at the end.
         EXPECT_EQ(FileNames(s), (std::vector<std::string>{"A", "B", "Q"}));
         const DataFileSeriesInfo e = s.Entry(s.FindSeries("B"));
         EXPECT_EQ(s.ReadSeries(e.record), std::vector<double>{9});
         EXPECT_EQ(e.calendar.param, 12);
         EXPECT_EQ(e.comments[0], "dropped");
         EXPECT_EQ(s.Entry(s.FindSeries("Q")).calendar.start_period, 2);
       }},
  };
  for (const Case& k : cases) {
    const std::string path = Make("f.mol", {{"A", Annual(1990), 5, "", ""}, {"B", Annual(1990), 6, "b", ""}});
    const std::vector<uint8_t> before = Bytes(path);
    int64_t writes = 0;
    {
      DataFileSession s;
      s.Open(path);
      // Called after Open, as in the failing runs below, so that writes are numbered from the
      // start of the change in both.
      FailDataFileWriteAt(0);
      k.change(s);
      writes = DataFileWriteCount();
      k.check(s);
    }
    for (int64_t w = 1; w < writes; ++w) {
      // The successful run and any earlier attempt may have altered the file, so each attempt
      // starts from the same bytes. Truncating removes a longer tail, and the temporary stream
      // closes at the end of the statement, before the session opens the path.
      std::ofstream(path, std::ios::binary | std::ios::trunc)
          .write(reinterpret_cast<const char*>(before.data()), static_cast<std::streamsize>(before.size()));
      DataFileSession s;
      s.Open(path);
      FailDataFileWriteAt(w);
      const int32_t code = ErrorCode([&] { k.change(s); });
      FailDataFileWriteAt(0);
      // Which of the two codes arrives depends on the write that failed. A code of 0 would mean
      // the failure went unnoticed.
      EXPECT_TRUE(code == 1808 || code == 1835) << k.what << " write " << w << ": " << code;
      EXPECT_EQ(Bytes(path), before) << k.what << " write " << w;
      EXPECT_FALSE(HasTemporaries()) << k.what;
    }
  }
}

TEST_F(DataFileCatalogTest, BadNamesAndTakenNamesAreRefused) {
  const std::string path = Make("f.mol", {{"A", Annual(1990), 5, "", ""}, {"B", Annual(1990), 6, "", ""}});
  const std::vector<uint8_t> before = Bytes(path);
  DataFileSession s;
  s.Open(path);
  // Names clash without regard to case, so "b" is taken by B.
  EXPECT_EQ(ErrorCode([&] { s.SetNameAndComments(s.FindSeries("A"), "b", {}); }), 1831);
  // Record 0 asks for a new entry, and the name is still checked: one that starts with a digit is
  // refused.
  EXPECT_EQ(ErrorCode([&] { s.SetNameAndComments(0, "1X", {}); }), 113);
  // The valid first series must not be stored when the second name is bad, which the byte
  // comparison below confirms.
  EXPECT_EQ(ErrorCode([&] { s.StoreSeries({{"OK", Annual(1), 1, {1}, {}}, {"NOT OK", Annual(1), 1, {1}, {}}}); }),
            113);
  EXPECT_EQ(Bytes(path), before);
  // Its own name is no clash; a new entry from the rename dialog has no values.
  s.SetNameAndComments(s.FindSeries("A"), "a", {"", "second only"});
  // The blank first line counts here because a used line follows it.
  EXPECT_EQ(s.Entry(s.FindSeries("A")).comment_count, 2);
  const int32_t fresh = s.SetNameAndComments(0, "FRESH", {});
  EXPECT_EQ(s.Entry(fresh).count, 0);
  // Save As of two series in the order asked, counted in its progress box.
  {
    HookRecorder hooks;
    // FRESH is the newest entry but is asked for first, so the copy's order shows that the request
    // decides, not the source file. It has no values and is copied all the same.
    s.WriteSeriesTo(Path("copy.mol"), {s.FindSeries("FRESH"), s.FindSeries("A")});
    EXPECT_EQ(hooks.events, (std::vector<std::string>{"begin Saving File", "range 1 2", "position 1", "position 2",
                                                      "pop"}));
  }
  DataFileSession t;
  t.Open(Path("copy.mol"));
  EXPECT_EQ(FileNames(t), (std::vector<std::string>{"FRESH", "A"}));
  EXPECT_EQ(t.ReadSeries(t.FindSeries("A")).size(), 5u);
}

// Export of file series: a dated CSV table down the page over the series'
// common years; a cancelled organisation writes nothing; the native type
// copies the series.
TEST_F(DataFileCatalogTest, ExportWritesTheSeriesAsATable) {
  const std::string path = Make("f.mol", {{"A", Annual(1990), 3, "", ""}, {"B", Annual(1991), 3, "", ""}});
  DataFileSession s;
  s.Open(path);
  const std::vector<int32_t> records = {s.FindSeries("A"), s.FindSeries("B")};
  // Static, so that the lambda can reach both without capturing anything.
  static int asked = 0;
  static bool answer = false;
  auto organize = [] {
    ++asked;
    // The dialog's choices travel through the shared engine flags, not the return value, which
    // only says whether to go on. These settings put each series in a column with the dates in
    // front.
    DataEngine().by_variable = false;
    DataEngine().dates = true;
    return answer;
  };
  EXPECT_FALSE(ExportDataFileSeries(s, records, Path("x.csv"), 103, organize));
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(std::ifstream(Path("x.csv")).good());
  answer = true;
  ASSERT_TRUE(ExportDataFileSeries(s, records, Path("x.csv"), 103, organize));
  std::ifstream in(Path("x.csv"));
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The table spans every year that either series covers. A runs from 1990 to 1992 and B from 1991
  // to 1993, so B is NA in 1990 and A is NA in 1993.
  EXPECT_EQ(text, "\"\",\"A\",\"B\"\n\"1990:01\",1,NA\n\"1991:01\",1.25,1\n\"1992:01\",1.5,1.25\n\"1993:01\",NA,1.5\n");
  // dBase asks nothing; the native type copies.
  EXPECT_TRUE(ExportDataFileSeries(s, records, Path("x.dbf"), 106, organize));
  EXPECT_EQ(asked, 2);
  // PORTABLE writes series by series: nothing to organise. A code that
  // writes no series writes nothing.
  EXPECT_TRUE(ExportDataFileSeriesAs(s, records, Path("x.por"), 7, organize));
  EXPECT_EQ(asked, 2);
  const std::vector<uint8_t> portable = Bytes(Path("x.por"));
  // Looks for a value of the series as text, which shows that data was written and not just a
  // header.
  EXPECT_NE(std::string(portable.begin(), portable.end()).find("1.25"), std::string::npos);
  EXPECT_FALSE(ExportDataFileSeriesAs(s, records, Path("x.none"), 11, organize));
  EXPECT_FALSE(std::ifstream(Path("x.none")).good());
  // Only B's record is passed, so the new file must hold B alone although the source also has A.
  ASSERT_TRUE(ExportDataFileSeries(s, {records[1]}, Path("x.mol"), 101, organize));
  DataFileSession t;
  t.Open(Path("x.mol"));
  EXPECT_EQ(FileNames(t), (std::vector<std::string>{"B"}));
}

}  // namespace
