/*
 * Drives the editors for workspace series, dedit working lists and data files with typed text and
 * navigation keys, then checks what Save stored. The fixture swaps the question, alert and date
 * dialogs for functions that log to g_asked and reply from g_answers and g_date, so replies must
 * be set before the call that asks. A typical case opens a series, loads the edit bar, edits,
 * saves and reads the values back from where they are kept.
 */
#include "app/model/serieseditors.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/model/datedialog.h"
#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "core/io/iounits.h"
#include "dataio/editing/datasession.h"
#include "dataio/editing/dedit.h"
#include "dataio/native/fileops.h"
#include "tests/dataio/native/native_fixture.h"

namespace {

std::deque<int> g_answers;
std::vector<std::string> g_asked;
// The date dialog: OK with this calendar, or Cancel when unset.
bool g_date_ok = false;
CalendarScheme g_date;

class EditorsTest : public ScratchTest<WorkspaceTest> {
 protected:
  void SetUp() override {
    ScratchTest<WorkspaceTest>::SetUp();
    g_answers.clear();
    g_asked.clear();
    g_date_ok = false;
    Hooks().ask_yes_no = [](const char* q, bool yes) {
      g_asked.emplace_back(q);
      // With no reply queued, the flag passed by the caller decides.
      if (g_answers.empty()) return yes ? 1 : 0;
      const int a = g_answers.front();
      g_answers.pop_front();
      return a;
    };
    Hooks().show_alert = [](const char* text) { g_asked.emplace_back(std::string("alert ") + text); };
    old_runner_ = SetDateDialogRunner([](const std::string& name, CalendarScheme* c, bool) {
      // Logged before the reply, so a cancelled dialog leaves its entry too.
      g_asked.push_back("date " + name);
      if (g_date_ok) *c = g_date;
      return g_date_ok;
    });
    CurrentCalendar = PerYear(4, 1990, 1);
  }
  void TearDown() override {
    SetDateDialogRunner(old_runner_);
    FailDataFileWriteAt(0);
    if (DeditFileOpen()) DeditClose();
    ResetHooksToHeadless();
    DeleteAllIOUnits();
    ScratchTest<WorkspaceTest>::TearDown();
  }
  // f.mol: Q1 quarterly from 1990:1 (4 values), M2 monthly (3 values).
  void MakeFile() {
    std::FILE* f = NewFile("f.mol");
    DataFileHandle h;
    CreateDataFile(f, &h, 4);
    // Values rise by 0.25 from the last argument: Q1 holds 1, 1.25, 1.5, 1.75 and M2 holds 10,
    // 10.25, 10.5.
    AppendSeries(&h, "Q1", PerYear(4, 1990, 1), 4, 1.0);
    AppendSeries(&h, "M2", PerYear(12, 1995, 11), 3, 10.0);
    ASSERT_TRUE(FlushDataFile(&h));
    // The stream stays open here, so its buffer must be emptied before a test opens the same file
    // by path.
    std::fflush(f);
  }
  static std::vector<double> Values(const TSEditModel& m) {
    return std::vector<double>(m.EditedValues(), m.EditedValues() + m.Count());
  }
  DateDialogRunner old_runner_ = nullptr;
};

TEST_F(EditorsTest, SavingAWorkspaceSeriesWidensIt) {
  SeriesRecord* x = MakeSeries("X", 3, {1.5, 2.5, 3.5, 4.5});  // 1990:3 to 1991:2
  SeriesEditModel m;
  ASSERT_TRUE(m.Open("x"));
  // The row begins at 1990:01 and the series at the third quarter, which leaves two cells free
  // before the first value.
  EXPECT_EQ(m.RowOffset(), 2);
  EXPECT_EQ(m.RowHeader(m.RowStartOf(0)), "1990:01");
  m.LoadEditBar();
  // Left from the first value adds a missing entry in front. First becomes -1, so the stored range
  // starts at 3 - 1 = 2 and the old values keep their places.
  m.NavigationKey(navkey::kLeft);
  ASSERT_EQ(m.First(), -1);
  ASSERT_TRUE(m.Save());
  int32_t first = 0, last = 0;
  SeriesGetDefinedRange(x, &first, &last);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 6);
  EXPECT_FALSE(IsValidValue(SeriesValueAt(x, 2)));
  for (int32_t t = 3; t <= 6; ++t) EXPECT_EQ(SeriesValueAt(x, t), 1.5 + (t - 3)) << t;
  EXPECT_FALSE(m.Modified());
}

TEST_F(EditorsTest, AWorkspaceSeriesGoneOrBeforeTheFirstEntryIsNotStored) {
  MakeSeries("Y", 1, {1, 2});
  SeriesEditModel m;
  EXPECT_FALSE(m.Open("NOSUCH"));
  ASSERT_TRUE(m.Open("Y"));
  m.LoadEditBar();
  // Y already starts at entry 1, so one step further left would need entry 0.
  m.NavigationKey(navkey::kLeft);
  EXPECT_FALSE(m.Save());
  EXPECT_EQ(g_asked, std::vector<std::string>{"alert Y cannot start before the first entry of the workspace"});
  // Takes back the added entry, so the next Save fails for the deleted series and not for its
  // start.
  m.UndoEdit();
  SeriesDelete(static_cast<SeriesRecord*>(SymFind("Y", nullptr, GlobalSymbolTable())->data));
  g_asked.clear();
  EXPECT_FALSE(m.Save());
  EXPECT_EQ(g_asked, std::vector<std::string>{"alert Series Y no longer exists: the edits were not stored"});
}

TEST_F(EditorsTest, ADeditSeriesIsSavedIntoTheWorkingList) {
  MakeFile();
  DeditOpen(Path("f.mol").c_str(), false, false);
  DeditEditModel m;
  ASSERT_TRUE(m.Open("Q1"));
  m.LoadEditBar();
  m.TypeText("2.75");
  m.NavigationKey(navkey::kReturn);
  m.NavigationKey(navkey::kEnd);
  // Right from the last value steps past the end, so the 8 becomes a fifth value.
  m.NavigationKey(navkey::kRight);
  m.TypeText("8");
  m.NavigationKey(navkey::kReturn);
  ASSERT_TRUE(m.Save());
  EXPECT_TRUE(DeditListChanged());
  // Save on the model only reached the working list; this call writes the file that the new
  // session reads.
  DeditSave();
  DataFileSession s;
  s.Open(Path("f.mol"));
  const std::vector<double> q1 = s.ReadSeries(s.FindSeries("Q1"));
  EXPECT_EQ(q1, (std::vector<double>{2.75, 1.25, 1.5, 1.75, 8}));
  EXPECT_EQ(s.Entry(s.FindSeries("Q1")).calendar.start_year, 1990);
}

TEST_F(EditorsTest, EntriesAddedBeforeTheFirstMoveTheStartBack) {
  MakeFile();
  DeditOpen(Path("f.mol").c_str(), false, false);
  DeditEditModel m;
  ASSERT_TRUE(m.Open("m2"));
  m.LoadEditBar();
  // Two steps back from 1995:11 give 1995:09. The count grows from 3 to 5 and the old first value,
  // 10, moves to index 2.
  m.NavigationKey(navkey::kLeft);
  m.NavigationKey(navkey::kLeft);
  ASSERT_EQ(m.First(), -2);
  ASSERT_TRUE(m.Save());
  DeditSeriesEntry* e = FindWorkingEntry("M2");
  EXPECT_EQ(e->count, 5);
  EXPECT_EQ(e->calendar.start_year, 1995);
  EXPECT_EQ(e->calendar.start_period, 9);
  EXPECT_FALSE(IsValidValue(e->values[0]));
  EXPECT_EQ(e->values[2], 10.0);
}

TEST_F(EditorsTest, ANewDeditSeriesIsAskedForAndDroppedWhenNeverSaved) {
  MakeFile();
  DeditOpen(Path("f.mol").c_str(), false, false);
  {
    // No: nothing opens.
    g_answers = {0};
    DeditEditModel m;
    EXPECT_FALSE(m.Open("NEWS"));
    EXPECT_EQ(g_asked, std::vector<std::string>{"Series NEWS\nis not on File. Create?"});
    // Yes, then Cancel in the date dialog.
    g_asked.clear();
    // The queued 0 is used up, so the question takes its default, and the date entry in the log
    // shows that this is yes.
    EXPECT_FALSE(m.Open("NEWS"));
    EXPECT_EQ(g_asked, (std::vector<std::string>{"Series NEWS\nis not on File. Create?", "date NEWS"}));
  }
  EXPECT_EQ(FindWorkingEntry("NEWS"), nullptr);
  g_date_ok = true;
  g_date = PerYear(12, 1999, 11);
  DeditEditModel m;
  ASSERT_TRUE(m.Open("NEWS"));
  EXPECT_EQ(m.Count(), 1);
  EXPECT_FALSE(IsValidValue(m.Value(0)));
  // Rows begin at fixed periods, not at the series start: 1999:11 lies in the row headed 1999:09.
  EXPECT_EQ(m.RowHeader(m.RowStartOf(0)), "1999:09");
  ASSERT_NE(FindWorkingEntry("NEWS"), nullptr);
  m.OnClosing();
  EXPECT_EQ(FindWorkingEntry("NEWS"), nullptr);
  EXPECT_FALSE(DeditListChanged());
}

TEST_F(EditorsTest, ADataFileSeriesIsWrittenIntoItsFile) {
  MakeFile();
  DataFileSession s;
  s.Open(Path("f.mol"));
  DataEditModel m(&s);
  ASSERT_TRUE(m.Open(s.FindSeries("M2")));
  m.LoadEditBar();
  m.MoveTo(1);
  m.TypeText("-3");
  // No Return was pressed, so Save itself must take in the text still in the edit bar.
  ASSERT_TRUE(m.Save());
  DataFileSession fresh;
  fresh.Open(Path("f.mol"));
  EXPECT_EQ(fresh.ReadSeries(fresh.FindSeries("M2")), (std::vector<double>{10, -3, 10.5}));
}

// A new series is named by the window's dialog at its first save only.
class NamedDataEdit : public DataEditModel {
 public:
  using DataEditModel::DataEditModel;
  int asked = 0;
  std::string answer = "NEWS";
  std::vector<std::string> comments;

 protected:
  bool AskNewSeriesName(std::string* name, std::vector<std::string>* lines) override {
    ++asked;
    if (answer.empty()) return false;
    *name = answer;
    *lines = comments;
    return true;
  }
};

TEST_F(EditorsTest, ANewDataFileSeriesIsNamedOnce) {
  MakeFile();
  DataFileSession s;
  s.Open(Path("f.mol"));
  NamedDataEdit m(&s);
  // Record 0 asks for a new series. The date dialog is still set to Cancel here, so nothing opens.
  EXPECT_FALSE(m.Open(0));
  g_date_ok = true;
  g_date = PerYear(4, 2000, 2);
  ASSERT_TRUE(m.Open(0));
  EXPECT_EQ(m.Name().rfind("NewEdit", 0), 0u);
  m.LoadEditBar();
  m.TypeText("5");
  // Cancel in the name dialog: nothing written, the edits kept.
  m.answer.clear();
  const std::vector<uint8_t> before = Bytes(Path("f.mol"));
  EXPECT_FALSE(m.Save());
  EXPECT_EQ(Bytes(Path("f.mol")), before);
  EXPECT_EQ(m.Value(0), 5);
  m.answer = "NEWS";
  // The dialog's empty second line is not stored.
  m.comments = {"typed by hand", ""};
  ASSERT_TRUE(m.Save());
  EXPECT_EQ(m.asked, 2);
  EXPECT_NE(m.Record(), 0);
  const DataFileSeriesInfo named = s.Entry(m.Record());
  EXPECT_EQ(named.comment_count, 1);
  EXPECT_EQ(named.comments[0], "typed by hand");
  // Adds a second value. The record is no longer 0, so this save goes to the existing series
  // without asking: the count stays at 2, one cancelled and one accepted, and the file ends with
  // three series.
  m.NavigationKey(navkey::kRight);
  ASSERT_TRUE(m.Save());
  EXPECT_EQ(m.asked, 2);
  EXPECT_EQ(s.ReadSeries(s.FindSeries("NEWS")).size(), 2u);
  // A later save keeps the comment.
  EXPECT_EQ(s.Entry(m.Record()).comments[0], "typed by hand");
  EXPECT_EQ(s.Entries().size(), 3u);
}

}  // namespace
