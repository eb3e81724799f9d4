/*
 * Drives the DEDIT editor through its public functions and checks the result on disk. A test
 * usually opens a file, stores, renames or deletes entries in the working list, saves, and then
 * reads the file back through a separate handle, so the editor's own view of the file is not what
 * is being trusted. The open file, its working list, the hooks, the sample range and the
 * write-failure counter are shared by the whole process, so they are set up and undone around the
 * tests. Later tests repeat saves under scripted answers, different write-gathering limits and a
 * failure at each write in turn.
 */
#include "dataio/editing/dedit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/base/hooks.h"
#include "core/io/iounits.h"
#include "core/base/missing.h"
#include "core/workspace/ranges.h"
#include "dataio/editing/datasession.h"
#include "dataio/instructions/datashared.h"
#include "dataio/native/fileops.h"
#include "tests/dataio/native/native_fixture.h"
#include "tests/output_capture.h"

namespace {

// Taken from the front, one for each question; once it is empty, questions get their default
// answer.
std::deque<int> g_answers;
// Kept in the order asked, so a test can check both the wording and that nothing more was asked.
std::vector<std::string> g_questions;

// Records the question before answering it, so questions answered by default are seen too. With
// g_answers = {1} the first question gets yes and a second one gets whatever yes_is_default says.
int AnswerYesNo(const char* question, bool yes_is_default) {
  g_questions.emplace_back(question);
  if (g_answers.empty()) return yes_is_default ? 1 : 0;
  const int a = g_answers.front();
  g_answers.pop_front();
  return a;
}

// Supplies the workspace and scratch folder, and puts the process-wide DEDIT state back after each
// test so that no open file, hook or armed failure reaches the next one.
class DeditTest : public ScratchTest<WorkspaceTest> {
 protected:
  void SetUp() override {
    ScratchTest<WorkspaceTest>::SetUp();
    g_answers.clear();
    g_questions.clear();
    // Must be in place before a test opens a file, because opening may already ask a question.
    Hooks().ask_yes_no = AnswerYesNo;
    // Monthly from 1990:1, so entry 3 of a series made by Series() is 1990:3.
    CurrentCalendar = PerYear(12, 1990, 1);
  }
  // The armed write failure is switched off before anything else is undone. DeditClose raises 1829
  // when no file is open, hence the check in front of it.
  void TearDown() override {
    FailDataFileWriteAt(0);
    if (DeditFileOpen()) DeditClose();
    ResetHooksToHeadless();
    DeleteAllIOUnits();
    ScratchTest<WorkspaceTest>::TearDown();
  }

  // Values rise in steps of 0.25, which binary doubles hold exactly for the small seeds used here,
  // so tests can compare with plain equality. Seq(5, 100.0) is 100, 100.25, 100.5, 100.75, 101.
  static std::vector<double> Seq(int n, double seed) {
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = seed + 0.25 * i;
    return v;
  }
  // Fills entries 1 to values.size() of the named workspace series. The written values are indexed
  // from 1, so values[0] lands in entry 1. A name used before gives the same record again, with
  // these entries overwritten.
  static SeriesRecord* Series(const char* name, const std::vector<double>& values) {
    SeriesRecord* s = SeriesFindOrCreateByName(name);
    EntryRange r = Range(1, static_cast<int32_t>(values.size()));
    EntryValues v = SeriesPrepareWrite(s, &r).As<double>();
    for (size_t i = 0; i < values.size(); ++i) v[static_cast<int32_t>(i) + 1] = values[i];
    return s;
  }
  // Rewinds the entry and then reads exactly count values. The reading place belongs to the entry,
  // so it is left at the end: whoever reads the entry next must set read_position again.
  static std::vector<double> WorkingValues(DeditSeriesEntry* e) {
    e->read_position = 0;
    std::vector<double> v;
    for (int32_t i = 0; i < e->count; ++i) v.push_back(NextWorkingValue(e));
    return v;
  }
  // The series of a saved file by name, with their values.
  std::vector<std::pair<std::string, std::vector<double>>> Saved(const std::string& name, int* version = nullptr) {
    // A handle of its own, opened for reading, so what is returned comes from the disk and not
    // from the working list. Names come back padded with blanks to 16 characters, which is why the
    // expected names carry trailing blanks.
    std::FILE* f = std::fopen(Path(name).c_str(), "rb");
    EXPECT_NE(f, nullptr);
    std::vector<std::pair<std::string, std::vector<double>>> out;
    // The expectation above only records a failure, so without this return the code below would
    // use a null file.
    if (!f) return out;
    DataFileHandle h;
    EXPECT_TRUE(OpenDataFile(f, &h));
    EXPECT_EQ(ErrorCode([&] { CheckDataFileStructure(&h); }), 0);
    if (version) *version = GetDataFileVersion(&h);
    // The structure check has used the same handle, so the walk is put back to the first entry
    // before the names are gathered.
    RewindDataFileDirectory(&h);
    while (NextDataFileEntry(&h)) out.emplace_back(EntryName(&h), ReadAll(&h));
    std::fclose(f);
    return out;
  }
};

// Declining the creation is not an error in itself: the open returns normally with no file open,
// and it is the later save and close that raise 1829.
TEST_F(DeditTest, MissingFileAnsweredNoLeavesNothingToSave) {
  g_answers = {0};
  DeditOpen(Path("missing.mol").c_str(), false, false);
  EXPECT_EQ(g_questions, std::vector<std::string>{"File Does Not Exist. Create?"});
  EXPECT_FALSE(DeditFileOpen());
  EXPECT_EQ(ErrorCode([] { DeditSave(); }), 1829);
  EXPECT_EQ(ErrorCode([] { DeditClose(); }), 1829);
  EXPECT_FALSE(Exists("missing.mol"));
}

// A name too long for the file system is a file that cannot be made: its
// save is a numbered error, the look-up throws nothing.
TEST_F(DeditTest, NameTooLongForTheSystemIsANumberedError) {
  // Agrees to create the file. Opening then succeeds, since the file itself is first made by the
  // save, and only there does the impossible name show up as 1803.
  g_answers = {1};
  const std::string name = Path(std::string(5000, 'n') + ".mol");
  EXPECT_EQ(ErrorCode([&] { DeditOpen(name.c_str(), false, false); }), 0);
  EXPECT_EQ(ErrorCode([] { DeditSave(); }), 1803);
}

// A file a writable data-file window holds, under any of its names, is
// refused by DEDIT (also NEW) and by a unit writing onto it, error 1802;
// released, it is DEDIT's again.
TEST_F(DeditTest, AFileAWindowHoldsIsRefused) {
  CopyOf("sample_v4.mol", "held.mol");
  // A second path to the same file, so a check that compared path strings alone would miss the
  // hold.
  std::filesystem::create_symlink(Path("held.mol"), Path("link.mol"));
  const std::vector<uint8_t> before = Bytes(Path("held.mol"));
  // Only the address of this variable matters: it identifies the holder when the file is held and
  // later released.
  int window = 0;
  HoldDataFile(&window, Path("held.mol"));
  for (bool new_file : {false, true}) {
    EXPECT_EQ(ErrorCode([&] { DeditOpen(Path("link.mol").c_str(), new_file, false); }), 1802);
    EXPECT_FALSE(DeditFileOpen());
  }
  AssignIOUnitFile("COPY", Path("held.mol").c_str(), 0);
  EXPECT_EQ(ErrorCode([] { datainstr::UnitWriteScope scope("COPY", kUnitBinary); }), 1802);
  // Stops here if nothing was reported, because back() on an empty list is undefined.
  ASSERT_FALSE(g_messages.empty());
  EXPECT_NE(g_messages.back().second.find("in use for the data-file window of " + Path("held.mol")), std::string::npos)
      << g_messages.back().second;
  // Another window's Save As or export onto it; its own file stays writable.
  CopyOf("sample_v4.mol", "other.mol");
  DataFileSession other;
  other.Open(Path("other.mol"));
  // The session is not the holder: the hold was taken under &window, so writing through the link
  // is refused although the session has a different file open.
  EXPECT_EQ(ErrorCode([&] { other.WriteSeriesTo(Path("link.mol"), {other.Entries()[0].record}); }), 1802);
  EXPECT_EQ(Bytes(Path("held.mol")), before);
  CopyOf("sample_v4.mol", "third.mol");
  EXPECT_EQ(ErrorCode([&] { other.WriteSeriesTo(Path("third.mol"), {other.Entries()[0].record}); }), 0);
  // Now the session's own address is the holder, and the write onto other.mol in the next step is
  // let through for that reason.
  HoldDataFile(&other, Path("other.mol"));
  EXPECT_EQ(ErrorCode([&] { other.WriteSeriesTo(Path("other.mol"), {other.Entries()[0].record}); }), 0);
  ReleaseDataFile(&other);
  ReleaseDataFile(&window);
  EXPECT_EQ(ErrorCode([&] { DeditOpen(Path("held.mol").c_str(), false, false); }), 0);
  EXPECT_TRUE(DeditFileOpen());
}

// Opening with the new-file flag over an existing file leaves that file in place. The stored
// series lives only in the working list, and closing without a save drops it, so the old bytes
// must still be there.
TEST_F(DeditTest, NewFileWritesNothingBeforeSave) {
  CopyOf("sample_v4.mol", "old.mol");
  const std::vector<uint8_t> before = Bytes(Path("old.mol"));
  DeditOpen(Path("old.mol").c_str(), true, false);
  ASSERT_TRUE(DeditFileOpen());
  ASSERT_NE(StoreSeriesInWorkingList("x", Series("X", Seq(3, 1.0)), kRangeUnset, kRangeUnset), nullptr);
  DeditClose();
  EXPECT_EQ(Bytes(Path("old.mol")), before);
  EXPECT_FALSE(HasTemporaries());
}

// Version 3 cuts names only in the file: CONSUMPTION_REAL is written as CONSUMPT, while the
// working list still answers to the full name after the save.
TEST_F(DeditTest, NewVersion3FileKeepsEightCharactersOfEachName) {
  DeditOpen(Path("new3.mol").c_str(), true, true);
  StoreSeriesInWorkingList("", Series("CONSUMPTION_REAL", Seq(14, 1.0)), kRangeUnset, kRangeUnset);
  // Starts at entry 3, so 38 of the 40 values are stored, the first being 2.0 + 0.25 * 2 = 2.5.
  StoreSeriesInWorkingList("", Series("INVESTMENT_TOTAL", Seq(40, 2.0)), 3, kRangeUnset);
  ASSERT_TRUE(DeditListChanged());
  DeditSave();
  EXPECT_FALSE(DeditListChanged());
  int version = 0;
  const auto saved = Saved("new3.mol", &version);
  EXPECT_EQ(version, 3);
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].first, "CONSUMPT        ");
  EXPECT_EQ(saved[0].second, Seq(14, 1.0));
  EXPECT_EQ(saved[1].first, "INVESTME        ");
  const std::vector<double> all = Seq(40, 2.0);
  EXPECT_EQ(saved[1].second, std::vector<double>(all.begin() + 2, all.end()));
  // The list now reads from the file; the second series starts in 1990:3.
  DeditSeriesEntry* e = FindWorkingEntry("INVESTMENT_TOTAL");
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->loaded);
  EXPECT_EQ(WorkingValues(e).back(), 2.0 + 0.25 * 39);
  int32_t start = 0, end = 0;
  WorkingSeriesRange("investment_total", &start, &end);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 40);
  EXPECT_EQ(ErrorCode([&] { WorkingSeriesRange("nothere", &start, &end); }), 1830);
}

// After the conversion the version-3 bytes are found under the same name with the extension .b30,
// and the new file takes over the original name. The deleted series is left out, the others keep
// their order and the added one comes last.
TEST_F(DeditTest, ConvertingAVersion3FileKeepsItsOldBytes) {
  CopyOf("sample_v3.mol", "old3.mol");
  const std::vector<uint8_t> before = Bytes(Path("old3.mol"));
  DeditOpen(Path("old3.mol").c_str(), false, false);
  StoreSeriesInWorkingList("added", Series("A", Seq(5, 7.0)), kRangeUnset, kRangeUnset);
  // Sets the flag directly. The store just before has already marked the list as changed, so the
  // save has work to do.
  FindWorkingEntry("WEEKLY")->deleted = true;
  g_answers = {1};
  DeditSave();
  EXPECT_EQ(g_questions, std::vector<std::string>{"Convert to version 4?"});
  EXPECT_EQ(Bytes(Path("old3.b30")), before);
  int version = 0;
  const auto saved = Saved("old3.mol", &version);
  EXPECT_EQ(version, 4);
  std::vector<std::string> names;
  for (const auto& s : saved) names.push_back(s.first);
  EXPECT_EQ(names, (std::vector<std::string>{"UNDATED1        ", "MONTHLY         ", "DAYS5           ",
                                             "DAYS7           ", "PANEL           ", "ADDED           "}));
  // Entries point at their series in the new file.
  EXPECT_EQ(WorkingValues(FindWorkingEntry("MONTHLY")), Seq(14, 10.0));
  EXPECT_EQ(WorkingValues(FindWorkingEntry("ADDED")), Seq(5, 7.0));
  EXPECT_EQ(FindWorkingEntry("WEEKLY"), nullptr);
}

// An existing .b30 is never overwritten here: the conversion stops with 1835, both files keep
// their bytes and the list stays changed, so the same edit can be saved again with another answer.
TEST_F(DeditTest, ConversionRefusedWhileAnOldCopyExists) {
  CopyOf("sample_v3.mol", "old3.mol");
  CopyOf("sample_v4.mol", "old3.b30");
  const std::vector<uint8_t> before = Bytes(Path("old3.mol"));
  DeditOpen(Path("old3.mol").c_str(), false, false);
  StoreSeriesInWorkingList("added", Series("A", Seq(5, 7.0)), kRangeUnset, kRangeUnset);
  g_answers = {1};
  EXPECT_EQ(ErrorCode([] { DeditSave(); }), 1835);
  EXPECT_EQ(Bytes(Path("old3.mol")), before);
  EXPECT_EQ(Bytes(Path("old3.b30")), Bytes(Fixture("sample_v4.mol")));
  EXPECT_TRUE(DeditListChanged());
  // Declined, the file stays version 3 and takes the series.
  g_answers = {0};
  DeditSave();
  int version = 0;
  EXPECT_EQ(Saved("old3.mol", &version).back().first, "ADDED           ");
  EXPECT_EQ(version, 3);
}

TEST_F(DeditTest, SeriesStoredUnderASampleSeriesKeepsOnlyItsValuesUndated) {
  // Entry i holds the value i, so the stored values show directly which entries were taken.
  Series("X", {1, 2, 3, 4, 5, 6});
  EntryRange smpl = Range(1, 6);
  // The mask marks which entries of 1 to 6 are in the sample. Clearing 2 and 5 leaves 1, 3, 4 and
  // 6.
  RangeAllocMask(&smpl);
  *smpl.mask.At(2) = 0;
  *smpl.mask.At(5) = 0;
  // Must come before the store: the sample is applied when the series enters the working list, as
  // the check of e->values before the save shows.
  SetSmplRange(&smpl);
  DeditOpen(Path("smpl.mol").c_str(), true, false);
  DeditSeriesEntry* e = StoreSeriesInWorkingList("", SeriesFindOrCreateByName("X"), kRangeUnset, kRangeUnset);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->values, (std::vector<double>{1, 3, 4, 6}));
  // With entries 2 and 5 gone the values are no longer evenly spaced in time, so the entry carries
  // an undated calendar that starts at 1 instead of the monthly one.
  EXPECT_EQ(e->calendar.kind, kFreqUndated0);
  EXPECT_EQ(e->calendar.base, 1);
  DeditSave();
  EXPECT_EQ(Saved("smpl.mol")[0].second, (std::vector<double>{1, 3, 4, 6}));
  // The sample range is global and would otherwise still limit later stores.
  ClearSmplRange();
}

// The working list accepts a name that starts with a digit; the name is refused when saving, with
// 113, before the existing file is touched.
TEST_F(DeditTest, InvalidNameStopsTheSaveAndKeepsTheListChanged) {
  CopyOf("sample_v4.mol", "names.mol");
  const std::vector<uint8_t> before = Bytes(Path("names.mol"));
  DeditOpen(Path("names.mol").c_str(), false, false);
  StoreSeriesInWorkingList("1BAD", Series("X", Seq(3, 1.0)), kRangeUnset, kRangeUnset);
  EXPECT_EQ(ErrorCode([] { DeditSave(); }), 113);
  EXPECT_EQ(Bytes(Path("names.mol")), before);
  EXPECT_TRUE(DeditListChanged());
}

TEST_F(DeditTest, EditingAnExistingFile) {
  CopyOf("sample_v4.mol", "edit.mol");
  DeditOpen(Path("edit.mol").c_str(), false, false);
  ASSERT_EQ(WorkingEntries().size(), 3u);
  DeditSeriesEntry* gdp = FindWorkingEntry("gdp");
  ASSERT_NE(gdp, nullptr);
  EXPECT_EQ(WorkingValues(gdp), Seq(5, 100.0));
  // Two comment lines of 80 characters each. The second starts at offset 80, and each is a
  // terminated string of its own.
  char comments[160];
  GetWorkingComments(gdp, comments);
  EXPECT_STREQ(comments, "Gross domestic product");
  EXPECT_STREQ(comments + 80, "Chained dollars");
  // Two entries streamed side by side keep their own places.
  DeditSeriesEntry* daily = FindWorkingEntry("DAILY5");
  daily->read_position = 0;
  gdp->read_position = 0;
  std::vector<double> a, b;
  // Alternates between the two entries, so a reading place or buffer shared by both would mix
  // their values.
  for (int i = 0; i < 5; ++i) {
    a.push_back(NextWorkingValue(daily));
    b.push_back(NextWorkingValue(gdp));
  }
  EXPECT_EQ(a, Seq(5, 1.0));
  EXPECT_EQ(b, Seq(5, 100.0));
  EXPECT_TRUE(IsMissing(NextWorkingValue(gdp)));  // past its end

  // Lower case finds the existing GDP entry, so this replaces it where it stands. It grows from 5
  // to 50 values and is still first in the saved file.
  StoreSeriesInWorkingList("gdp", Series("Y", Seq(50, -1.0)), kRangeUnset, kRangeUnset);
  daily->deleted = true;
  MarkWorkingListChanged();
  DeditSave();
  const auto saved = Saved("edit.mol");
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].first, "GDP             ");
  EXPECT_EQ(saved[0].second, Seq(50, -1.0));
  EXPECT_EQ(saved[1].first, "UND             ");
  // The entry must follow its series to wherever the save put it; a place remembered from before
  // the save would give wrong values.
  EXPECT_EQ(WorkingValues(FindWorkingEntry("GDP")), Seq(50, -1.0));
}

// Every file of the damaged corpus is refused with a numbered error, or read
// with a warning when only a calendar is unknown.
TEST_F(DeditTest, DamagedFilesAreNotEdited) {
  // Counted so that a missing or nearly empty corpus cannot let the test pass without testing
  // anything.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Fixture("corpus"))) {
    const std::string file = entry.path().filename().string();
    CopyOf("corpus/" + file, file);
    // Emptied for each file, so that the warning counted below belongs to this file and not to an
    // earlier one.
    g_messages.clear();
    const int32_t code = ErrorCode([&] { DeditOpen(Path(file).c_str(), false, false); });
    if (code == 0) {
      EXPECT_GE(Warnings(1852), 1) << file;
      DeditClose();
    } else {
      EXPECT_TRUE(code == 1827 || code == 1828) << file << " " << code;
      EXPECT_FALSE(DeditFileOpen()) << file;
    }
    ++files;
  }
  EXPECT_GT(files, 20);
}

// Opening a new file does not touch the folder, so the missing path goes unnoticed until the save.
// The list stays changed, and the stored series is not taken for saved.
TEST_F(DeditTest, FileThatCannotBeCreatedIsError1803) {
  DeditOpen(Path("no/such/folder/x.mol").c_str(), true, false);
  StoreSeriesInWorkingList("", Series("X", Seq(3, 1.0)), kRangeUnset, kRangeUnset);
  EXPECT_EQ(ErrorCode([] { DeditSave(); }), 1803);
  EXPECT_TRUE(DeditListChanged());
}

TEST_F(DeditTest, ChangesAreOfferedForSavingBeforeTheyAreLost) {
  DeditOpen(Path("first.mol").c_str(), true, false);
  StoreSeriesInWorkingList("", Series("X", Seq(3, 1.0)), kRangeUnset, kRangeUnset);
  // The first file has an unsaved series, so opening the second asks about it. No answer is
  // scripted, the default yes applies, and first.mol is on disk before the list is replaced.
  DeditOpen(Path("second.mol").c_str(), true, false);  // yes by default
  EXPECT_EQ(g_questions, std::vector<std::string>{"Save current file?"});
  EXPECT_EQ(Saved("first.mol").size(), 1u);
  StoreSeriesInWorkingList("", Series("X", Seq(3, 1.0)), kRangeUnset, kRangeUnset);
  OfferDeditSave();
  EXPECT_EQ(g_questions.back(), "Save Changes to DEDIT file?");
  EXPECT_EQ(Saved("second.mol").size(), 1u);
  EXPECT_FALSE(DeditListChanged());
}

// The questions at the end of a run and of a version-3 save, answered from a
// script: an answer that fits no button is reported and changes nothing.
TEST_F(DeditTest, ScriptedAnswersToTheClosingSave) {
  struct Case {
    const char* fixture;
    std::vector<std::string> answers;
    bool old_copy_exists;  // a ".b30" before the save
    int32_t error;         // reported, not raised
    int version;           // of the file afterwards; 0: unchanged
  } cases[] = {
      {"sample_v4.mol", {"no"}, false, 0, 0},
      {"sample_v4.mol", {"maybe"}, false, 1862, 0},
      {"sample_v3.mol", {"yes", "no"}, false, 0, 3},
      {"sample_v3.mol", {"YES", "yes"}, false, 0, 4},
      {"sample_v3.mol", {"yes", "ok"}, false, 1862, 0},
      {"sample_v3.mol", {"", "yes"}, true, 1835, 0},
  };
  // Replaces AnswerYesNo by the headless hook, which takes its answers from SetScriptedAnswers and
  // prints the questions to the output.
  ResetHooksToHeadless();
  int row = 0;
  for (const Case& c : cases) {
    // Each row has its own file name, so a .b30 left by one conversion cannot block the next.
    const std::string name = "row" + std::to_string(++row);
    SCOPED_TRACE(name);
    CopyOf(c.fixture, name + ".mol");
    if (c.old_copy_exists) CopyOf("sample_v4.mol", name + ".b30");
    const std::vector<uint8_t> before = Bytes(Path(name + ".mol"));
    DeditOpen(Path(name + ".mol").c_str(), false, false);
    StoreSeriesInWorkingList("added", Series("A", Seq(5, 7.0)), kRangeUnset, kRangeUnset);
    SetScriptedAnswers(c.answers);
    g_messages.clear();
    OutputCapture out;
    // Here the error comes back as a false result plus a message, not as a raised error. Answering
    // "no" counts as success, because nothing went wrong.
    EXPECT_EQ(OfferDeditSave(), c.error == 0);
    // Drops answers that were not used, so they cannot answer a question of the next row.
    SetScriptedAnswers({});

    // A version-4 file gives one question and a version-3 file a second one about converting. The
    // order is part of the check.
    std::string asked = "[YESNO] Save Changes to DEDIT file?\n";
    if (c.fixture == std::string("sample_v3.mol")) asked += "[YESNO] Convert to version 4?\n";
    std::string log;
    // Collects each printed question from its "[YESNO] " up to and including the line end, so
    // other output between the questions does not matter. Stepping at by one keeps the search from
    // finding the same place again.
    for (size_t at = 0; (at = out.text.find("[YESNO] ", at)) != std::string::npos; ++at)
      log += out.text.substr(at, out.text.find('\n', at) - at + 1);
    EXPECT_EQ(log, asked) << out.text;
    EXPECT_EQ(g_messages.empty() ? 0 : g_messages.back().first, c.error);
    if (c.version == 0) {
      EXPECT_EQ(Bytes(Path(name + ".mol")), before);
    } else {
      int version = 0;
      EXPECT_EQ(Saved(name + ".mol", &version).back().first, "ADDED           ");
      EXPECT_EQ(version, c.version);
    }
    // Three outcomes for the .b30: one that was there before is untouched, a conversion leaves the
    // old bytes in it, and in the other cases none appears.
    if (c.old_copy_exists)
      EXPECT_EQ(Bytes(Path(name + ".b30")), Bytes(Fixture("sample_v4.mol")));
    else if (c.version == 4)
      EXPECT_EQ(Bytes(Path(name + ".b30")), before);
    else
      EXPECT_FALSE(Exists(name + ".b30"));
    EXPECT_FALSE(HasTemporaries());
    DeditClose();
  }
}

// The list's index of names finds what a comparison of every name would:
// case, trailing blanks and characters past the 16th do not count; of two
// entries of one name the first in the list is found, also after one was
// renamed away and back; deleted entries are passed over; storing a name
// replaces its entry, in the file's order.
TEST_F(DeditTest, EntriesAreFoundByNameThroughEveryChange) {
  {
    // A file with two series named A, the second in lower case.
    std::FILE* f = std::fopen(Path("dup.mol").c_str(), "w+b");
    ASSERT_NE(f, nullptr);
    DataFileHandle h;
    CreateDataFile(f, &h, 4);
    AppendSeries(&h, "A", Annual(2000), 3, 1.0);
    AppendSeries(&h, "LONGNAME_SIXTEEN", Annual(2000), 3, 2.0);
    AppendSeries(&h, "A", Annual(2000), 3, 3.0);
    // The handle still has the series appended last as its current entry, so only the third name
    // changes. One byte is enough, as the blanks after it stay, and entry_changed makes the flush
    // write the entry out.
    std::memcpy(h.entry.name, "a", 1);
    h.entry_changed = true;
    ASSERT_TRUE(FlushDataFile(&h));
    std::fclose(f);
  }
  DeditOpen(Path("dup.mol").c_str(), false, false);
  ASSERT_EQ(WorkingEntries().size(), 3u);
  // Kept to rename and delete this entry later. With two entries named A, a look-up by name could
  // not say which one is meant.
  DeditSeriesEntry* first = WorkingEntries()[0];
  // The first value of the series found under each name (0: none found).
  auto found = [&](std::vector<const char*> names) {
    std::vector<double> v;
    for (const char* n : names) {
      DeditSeriesEntry* e = FindWorkingEntry(n);
      v.push_back(e ? WorkingValues(e)[0] : 0.0);
    }
    return v;
  };
  const std::vector<const char*> names = {"A", "a  ", "B", "longname_sixteen", "LONGNAME_SIXTEEN_AND_MORE",
                                          "LONGNAME_SIXTEE"};
  // The last name has 15 characters and finds nothing: only what lies past the 16th is ignored, a
  // shorter name is no match.
  EXPECT_EQ(found(names), (std::vector<double>{1, 1, 0, 2, 2, 0}));
  SetWorkingEntryName(first, "B");
  // Renaming the first entry uncovers the second A, so both spellings of A now give 3 and B gives
  // 1.
  EXPECT_EQ(found(names), (std::vector<double>{3, 3, 1, 2, 2, 0}));
  SetWorkingEntryName(first, "A");
  // Renamed back, it is found before the other A again, because the place in the list decides and
  // not the time of naming.
  EXPECT_EQ(found(names), (std::vector<double>{1, 1, 0, 2, 2, 0}));
  first->deleted = true;
  MarkWorkingListChanged();
  EXPECT_EQ(found(names), (std::vector<double>{3, 3, 0, 2, 2, 0}));
  // Stored names replace the entries they name.
  StoreSeriesInWorkingList("a", Series("X5", Seq(4, 5.0)), kRangeUnset, kRangeUnset);
  StoreSeriesInWorkingList("longname_sixteen_too", Series("X7", Seq(4, 7.0)), kRangeUnset, kRangeUnset);
  // Still three: the two stores replaced entries, and the deleted one stays in the list until a
  // save.
  EXPECT_EQ(WorkingEntries().size(), 3u);
  EXPECT_EQ(found(names), (std::vector<double>{5, 5, 0, 7, 7, 0}));
  EXPECT_STREQ(FindWorkingEntry("a")->name(), "A");
  DeditSave();
  auto saved = Saved("dup.mol");
  ASSERT_EQ(saved.size(), 2u);
  // LONGNAME_SIXTEEN comes first because the stored A took the place of the third entry; the first
  // was deleted.
  EXPECT_EQ(saved[0].first, "LONGNAME_SIXTEEN");
  EXPECT_EQ(saved[0].second, Seq(4, 7.0));
  EXPECT_EQ(saved[1].first, "A               ");
  EXPECT_EQ(found(names), (std::vector<double>{5, 5, 0, 7, 7, 0}));
  // Deleted and stored again: a new entry, at the end of the file.
  FindWorkingEntry("LONGNAME_SIXTEEN")->deleted = true;
  // A deleted entry is not found by name, so this store has nothing to replace and adds a new
  // entry at the end, behind A.
  StoreSeriesInWorkingList("LONGNAME_SIXTEEN", Series("X9", Seq(2, 9.0)), kRangeUnset, kRangeUnset);
  EXPECT_EQ(found(names), (std::vector<double>{5, 5, 0, 9, 9, 0}));
  DeditSave();
  saved = Saved("dup.mol");
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].first, "A               ");
  EXPECT_EQ(saved[1].first, "LONGNAME_SIXTEEN");
  EXPECT_EQ(saved[1].second, Seq(2, 9.0));
  EXPECT_EQ(WorkingEntries().size(), 2u);
}

// A save of more records than wait to be written at once gives the bytes of
// one that writes each record as it is made: for a new file, and for an edit
// that frees records, takes them back and appends.
TEST_F(DeditTest, GatheredWritesGiveTheBytesOfRecordByRecordWrites) {
  // Returns the limit that was in force, which is both the second setting to compare and the value
  // to restore at the end.
  const size_t limit = SetPendingRecordLimit(1);
  auto series = [](const char* prefix, int k) {
    std::string name = prefix;
    name += std::to_string(k);
    return name;
  };
  std::vector<std::vector<uint8_t>> made, edited;
  // The first pass, with one waiting record, makes the reference bytes; the second uses the normal
  // limit. All else but the file name is the same.
  for (size_t waiting : {size_t{1}, limit}) {
    SetPendingRecordLimit(waiting);
    const std::string name = series("big", static_cast<int>(waiting)) + ".mol";
    DeditOpen(Path(name).c_str(), true, false);
    for (int k = 0; k < 600; ++k)
      StoreSeriesInWorkingList(series("S", k).c_str(), Series("X200", Seq(200, k)), kRangeUnset,
                               kRangeUnset);
    DeditSave();
    made.push_back(Bytes(Path(name)));
    // Deletes S0, S7, ... S595, which is 86 series and frees records all over the file.
    for (int k = 0; k < 600; k += 7) FindWorkingEntry(series("S", k).c_str())->deleted = true;
    // Stores S1, S6, ... S596, 120 series, each now 250 values instead of 200. The 17 that were
    // just deleted (S21, S56, ... S581) come back as new entries, the others are replaced in
    // place.
    for (int k = 1; k < 600; k += 5)
      StoreSeriesInWorkingList(series("S", k).c_str(), Series("X250", Seq(250, -k)), kRangeUnset,
                               kRangeUnset);
    for (int k = 0; k < 50; ++k)
      StoreSeriesInWorkingList(series("N", k).c_str(), Series("X40", Seq(40, k)), kRangeUnset,
                               kRangeUnset);
    DeditSave();
    edited.push_back(Bytes(Path(name)));
    DeditClose();
  }
  SetPendingRecordLimit(limit);
  // Without this the whole file might fit into the waiting records, and the second pass would
  // never write in the middle of a save.
  ASSERT_GT(made[0].size(), limit * kDataRecordSize);
  EXPECT_TRUE(made[0] == made[1]);
  EXPECT_TRUE(edited[0] == edited[1]);
  // 600 - 86 + 17 + 50 = 581 series.
  EXPECT_EQ(Saved("big1.mol").size(), 600u - 86u + 17u + 50u);  // 17 deleted ones stored again
}

// Every save, rerun with its k-th write failing for each k: a numbered error,
// the file as it was, no temporary file, the list still changed. The last
// write is the sync of the folder after the rename: the file is then saved
// (the list follows it) and the error says it may not be durable.
TEST_F(DeditTest, SaveThatFailsAtAnyWriteLosesNothing) {
  struct Scenario {
    const char* name;
    const char* fixture;  // null: a new file
    // Run again after each reopening, since the working list is rebuilt from the file every time.
    std::function<void()> edit;
    std::deque<int> answers;
  } scenarios[] = {
      {"new3.mol", nullptr,
       [this] {
         StoreSeriesInWorkingList("", Series("CONSUMPTION_REAL", Seq(40, 1.0)), kRangeUnset, kRangeUnset);
         StoreSeriesInWorkingList("", Series("OTHER", Seq(3, 2.0)), kRangeUnset, kRangeUnset);
       },
       {}},
      {"conv.mol", "sample_v3.mol",
       [this] {
         StoreSeriesInWorkingList("added", Series("A", Seq(35, 7.0)), kRangeUnset, kRangeUnset);
         FindWorkingEntry("DAYS7")->deleted = true;
       },
       {1}},
      {"edit.mol", "sample_v4.mol",
       [this] {
         StoreSeriesInWorkingList("gdp", Series("Y", Seq(50, -1.0)), kRangeUnset, kRangeUnset);
         StoreSeriesInWorkingList("new", Series("Z", Seq(2, 5.0)), kRangeUnset, kRangeUnset);
         FindWorkingEntry("UND")->deleted = true;
       },
       {}},
  };
  for (const Scenario& s : scenarios) {
    std::vector<uint8_t> before;
    // Brings back the same starting point for each run: nothing open, no file or .b30 left from
    // the last run, a fresh copy of the fixture, and the edit made again. A leftover .b30 would
    // make the conversion fail with 1835 for the wrong reason.
    auto start = [&] {
      if (DeditFileOpen()) DeditClose();
      std::filesystem::remove(Path(s.name));
      // Swaps the last three characters of the name, so conv.mol becomes conv.b30.
      std::filesystem::remove(Path(std::string(s.name).replace(std::string(s.name).size() - 3, 3, "b30")));
      if (s.fixture) {
        CopyOf(s.fixture, s.name);
        before = Bytes(Path(s.name));
      }
      DeditOpen(Path(s.name).c_str(), s.fixture == nullptr, true);
      s.edit();
      // Assigned as a whole, which also discards an answer left over when the previous save failed
      // before asking.
      g_answers = s.answers;
    };
    start();
    FailDataFileWriteAt(0);
    DeditSave();
    // The undisturbed save tells how many writes there are to fail, and its bytes are what the
    // last run must produce.
    const int64_t writes = DataFileWriteCount();
    const std::vector<uint8_t> saved = Bytes(Path(s.name));
    ASSERT_GT(writes, 3) << s.name;
    for (int64_t k = 1; k <= writes; ++k) {
      start();
      // Armed only after start(), so that k counts the writes of the save and not those of
      // preparing it.
      FailDataFileWriteAt(k);
      const int32_t code = ErrorCode([] { DeditSave(); });
      // Switched off before the checks and before the next start().
      FailDataFileWriteAt(0);
      EXPECT_TRUE(code == 1808 || code == 1835) << s.name << " write " << k << ": " << code;
      if (k == writes) {
        EXPECT_EQ(code, 1808) << s.name;
        EXPECT_EQ(Bytes(Path(s.name)), saved) << s.name;
        EXPECT_FALSE(DeditListChanged()) << s.name;
        // A converted file's old copy is kept, as by any save that converts.
        std::filesystem::remove(Path(std::string(s.name).replace(std::string(s.name).size() - 3, 3, "b30")));
        continue;
      }
      if (s.fixture) {
        EXPECT_EQ(Bytes(Path(s.name)), before) << s.name << " write " << k;
      } else {
        // A new file must not be left half made: until the save is complete, its name does not
        // exist at all.
        EXPECT_FALSE(Exists(s.name)) << s.name << " write " << k;
      }
      EXPECT_FALSE(HasTemporaries()) << s.name << " write " << k;
      // Looks through the whole scratch folder. A conversion that fails has to leave the old file
      // under its own name, with no .b30 beside it.
      for (const auto& entry : std::filesystem::directory_iterator(Path("")))
        EXPECT_NE(entry.path().extension(), ".b30") << s.name << " write " << k;
      EXPECT_TRUE(DeditListChanged()) << s.name << " write " << k;
    }
  }
}

}  // namespace
