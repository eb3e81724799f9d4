// Files the user names are replaced whole or not at all: a failed COPY or SAV
// leaves the old file as it was, links and modes survive a save, a file
// changed under DEDIT is not overwritten, and no failed write passes silently.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "dataio/editing/dedit.h"
#include "dataio/native/datafile.h"
#include "dataio/native/fileops.h"
#include "tests/error_of.h"
#include "tests/program_fixture.h"

namespace {

namespace fs = std::filesystem;

class SafeWriteTest : public ProgramRunTest {
 protected:
  SafeWriteTest() : ProgramRunTest("safewrite") {}
  // Programs name their files relative to the scratch folder.
  void SetUp() override {
    ProgramRunTest::SetUp();
    home_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    FailDataFileWriteAt(0);
    if (DeditFileOpen()) DeditClose();
    fs::current_path(home_);
    ProgramRunTest::TearDown();
  }
  fs::path home_;
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  void Write(const std::string& name, const std::string& text) const { std::ofstream(dir_ / name) << text; }
  // Files left beside the target by a replacement that did not finish.
  bool HasTemporaries() const {
    for (const auto& f : fs::directory_iterator(dir_))
      if (f.path().filename().string().find("$$$") != std::string::npos) return true;
    return false;
  }
};

const char* const kThreeSeries =
    "ALLOCATE 50\nSET A = T\nSET B = -T\nSET C = T*T\nOPEN COPY keep.mol\nCOPY(FORMAT=MOL) / A B C\nCLOSE COPY\n";

// Every write of a COPY to a native file fails in turn: error 1808 each
// time, and the old file still opens with its three series.
TEST_F(SafeWriteTest, FailedCopyLeavesTheOldFile) {
  int status = 0;
  Run(kThreeSeries, &status);
  ASSERT_EQ(status, 0);
  const std::string before = Read("keep.mol");
  ASSERT_GT(before.size(), 256u);
  const std::string copy = "ALLOCATE 50\nSET Z = 1\nOPEN COPY keep.mol\nCOPY(FORMAT=MOL) / Z\n";
  FailDataFileWriteAt(0);
  Run(copy, &status);
  const int64_t writes = DataFileWriteCount();
  ASSERT_GT(writes, 2);
  Run(kThreeSeries, &status);
  for (int64_t k = 1; k < writes; ++k) {
    FailDataFileWriteAt(k);
    const std::string out = Run(copy, &status);
    FailDataFileWriteAt(0);
    EXPECT_EQ(status, 1) << "write " << k;
    EXPECT_TRUE(out.find("Write to file failed") != std::string::npos ||
                out.find("Cannot rename") != std::string::npos)
        << "write " << k << out;
    EXPECT_EQ(Read("keep.mol"), before) << "write " << k;
    EXPECT_FALSE(HasTemporaries()) << "write " << k;
  }
  const std::string out = Run("OPEN DATA keep.mol\nDATA(FORMAT=MOL)\nDISPLAY %AVG(A) %AVG(B) %AVG(C)\n", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("##"), std::string::npos) << out;
}

// Every write of a SAVE into an existing file fails in turn, the copy of its
// old bytes made inside the system among them: error 1808 (1835 for the
// rename) each time, the file as it was and no temporary left. The last write,
// the folder's sync, follows the rename: the file is then saved.
TEST_F(SafeWriteTest, FailedSaveLeavesTheOldFile) {
  int status = 0;
  Run(kThreeSeries, &status);
  ASSERT_EQ(status, 0);
  const std::string before = Read("keep.mol");
  int64_t writes = 0;
  auto save = [&](int64_t k) {
    DeditOpen("keep.mol", false, false);
    StoreSeriesInWorkingList("Z", SeriesFindOrCreateByName("C"), kRangeUnset, kRangeUnset);
    FailDataFileWriteAt(k);
    const int32_t code = ErrorOf([] { DeditSave(); });
    if (k == 0) writes = DataFileWriteCount();
    FailDataFileWriteAt(0);
    DeditClose();
    return code;
  };
  ASSERT_EQ(save(0), 0);
  const std::string saved = Read("keep.mol");
  ASSERT_GT(writes, 3);
  for (int64_t k = 1; k < writes; ++k) {
    fs::remove(dir_ / "keep.mol");
    Write("keep.mol", before);
    const int32_t code = save(k);
    EXPECT_TRUE(code == 1808 || code == 1835) << "write " << k << ": " << code;
    EXPECT_EQ(Read("keep.mol"), before) << "write " << k;
    EXPECT_FALSE(HasTemporaries()) << "write " << k;
  }
  fs::remove(dir_ / "keep.mol");
  Write("keep.mol", before);
  EXPECT_EQ(save(writes), 1808);
  EXPECT_EQ(Read("keep.mol"), saved);
}

// SAV writes the records it makes in gathered runs: the files must be byte
// for byte those of a writer that puts each record out as it is made
// (saved_*.mol, written by this program before the writes were gathered),
// however many records wait before they go out (one: each at once; a few:
// runs that cross series and are cut mid-chain, with entries rewritten after
// their records went out). The program makes a new file; an edit of it that
// deletes a series, replaces one (its blocks freed and taken back), adds one
// (in the deleted one's records) and renames one; a new version-3 file.
TEST_F(SafeWriteTest, SavedFilesAreTheBytesOfARecordByRecordWriter) {
  const char* const saves =
      "CALENDAR(M) 1990 1\nALLOCATE 2000:12\nSET A = T*0.5\nSET B = -T\nSET C = T*T/7\nSET E = 1/T\n"
      "DEDIT(NEW) made.mol\nSTORE A B C E\nSAVE\nQUIT\n"
      "DOS \"cp made.mol edited.mol\"\nDEDIT edited.mol\nSET D = 100+T\nSET C = T/3\nDELETE A\nSTORE D C\n"
      "RENAME B BB\nSAVE\nQUIT\n"
      "DEDIT(NEW,V3) made3.mol\nSTORE C D E\nSAVE\nQUIT\n";
  const size_t limit = SetPendingRecordLimit(1);
  const std::string data = std::string(MOLV_TEST_DATA_DIR) + "/native/";
  auto fixture = [&](const char* name) {
    std::ifstream in(data + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  for (size_t waiting : {size_t{1}, size_t{3}, size_t{7}, limit}) {
    SCOPED_TRACE(waiting);
    for (const char* f : {"made.mol", "edited.mol", "made3.mol"}) fs::remove(dir_ / f);
    SetPendingRecordLimit(waiting);
    int status = 0;
    const std::string out = Run(saves, &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_TRUE(Read("made.mol") == fixture("saved_new.mol"));
    EXPECT_TRUE(Read("edited.mol") == fixture("saved_edited.mol"));
    EXPECT_TRUE(Read("made3.mol") == fixture("saved_new_v3.mol"));
  }
  SetPendingRecordLimit(limit);
}

// Appending records to a native file would leave them out of its directory.
TEST_F(SafeWriteTest, AppendingToANativeFileIsRefused) {
  int status = 0;
  Run(kThreeSeries, &status);
  const std::string before = Read("keep.mol");
  const std::string out = Run("ALLOCATE 5\nSET Z = 1\nOPEN(APPEND) COPY keep.mol\nCOPY(FORMAT=MOL) / Z\n", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("cannot be appended"), std::string::npos) << out;
  EXPECT_EQ(Read("keep.mol"), before);
}

// A unit named by OPEN stays open after a COPY: a second COPY writes after
// the first rather than asking for a file; a COPY without any file says so.
TEST_F(SafeWriteTest, SecondCopyWritesTheSameFile) {
  int status = 0;
  std::string out = Run(
      "ALLOCATE 3\nSET X = T\nOPEN COPY x.prn\nCOPY(FORMAT=PRN) / X\nSET X = 10*T\nCOPY(FORMAT=PRN) / X\n", &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(out.find("##"), std::string::npos) << out;
  EXPECT_EQ(Read("x.prn"), "\"X\" 1 2 3 \n\"X\" 10 20 30 \n");  // by variable, both COPYs' values in order
  out = Run("ALLOCATE 3\nSET X = T\nCOPY(UNIT=NOFILE) / X\n", &status);
  EXPECT_NE(out.find("Cannot open file of unit NOFILE"), std::string::npos) << out;
}

// Text that cannot be written stops the run, for a free-format COPY (which
// leaves its unit open) and for the capture file alike.
TEST_F(SafeWriteTest, WritesToAFullDeviceAreErrors) {
  for (const char* program : {"ALLOCATE 3\nSET X = T\nOPEN COPY /dev/full\nCOPY / X\nDISPLAY \"after\"\n",
                              "CAP /dev/full\nDISPLAY \"captured\"\nDISPLAY \"after\"\n"}) {
    int status = 0;
    const std::string out = Run(program, &status);
    EXPECT_EQ(status, 1) << program;
    EXPECT_NE(out.find("Write to file failed"), std::string::npos) << out;
    EXPECT_EQ(out.find("\nafter"), std::string::npos) << out;
  }
}

// SAV through a symbolic link updates the file it points to and keeps the
// link; a second name (hard link) sees the new content; mode is kept; a
// temporary left by an earlier killed save is reported.
TEST_F(SafeWriteTest, SaveUpdatesTheFileTheUserNamed) {
  int status = 0;
  Run(kThreeSeries, &status);
  fs::create_directory(dir_ / "real");
  fs::rename(dir_ / "keep.mol", dir_ / "real" / "keep.mol");
  fs::create_symlink("real/keep.mol", dir_ / "link.mol");
  fs::create_hard_link(dir_ / "real" / "keep.mol", dir_ / "other.mol");
  fs::permissions(dir_ / "real" / "keep.mol", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  Write("real/keep.mol.$$$AbC123", "left by a killed save");
  const std::string out =
      Run("ALLOCATE 50\nSET W = 2*T\nDEDIT link.mol\nSTORE W\nSAVE\nQUIT\n"
          "OPEN DATA other.mol\nDATA(FORMAT=MOL) / W\nDISPLAY %AVG(W)\n",
          &status);
  EXPECT_EQ(status, 0) << out;
  EXPECT_NE(out.find("keep.mol.$$$AbC123 is left from an unfinished save"), std::string::npos) << out;
  EXPECT_NE(out.find("51"), std::string::npos) << out;  // the mean of 2*T over 1..50
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.mol"));
  EXPECT_EQ(Read("link.mol"), Read("other.mol"));
  EXPECT_EQ(fs::status(dir_ / "real" / "keep.mol").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Only the stale temporary is left, nothing of this save.
  int temporaries = 0;
  for (const auto& f : fs::directory_iterator(dir_ / "real"))
    if (f.path().filename().string().find("$$$") != std::string::npos) ++temporaries;
  EXPECT_EQ(temporaries, 1);
}

// SAV after the file changed under DEDIT refuses (nothing lost); COPY to the
// file being edited is refused before it writes.
TEST_F(SafeWriteTest, FileRewrittenUnderDeditIsNotOverwritten) {
  int status = 0;
  Run(kThreeSeries, &status);
  std::string out = Run("ALLOCATE 50\nSET W = 1\nSET Z = 2\nDEDIT keep.mol\nSTORE W\nOPEN COPY keep.mol\n"
                        "COPY(FORMAT=MOL) / Z\n",
                        &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("Unit DEDIT is in use for editing"), std::string::npos) << out;
  const std::string before = Read("keep.mol");
  // Another program rewrites the file while it is edited.
  fs::copy_file(dir_ / "keep.mol", dir_ / "copy.mol");
  out = Run("ALLOCATE 50\nSET W = 1\nDEDIT keep.mol\nSTORE W\nDOS \"cp copy.mol keep.mol; echo x >> keep.mol\"\n"
            "SAVE\n",
            &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("has changed since DEDIT opened it"), std::string::npos) << out;
  EXPECT_EQ(Read("keep.mol"), before + "x\n");
}

// Damaged native files are refused before anything is read or written: the
// whole-file check runs before DATA reads and before DEDIT edits, so
// cross-linked chains and broken back links never yield values, and an
// impossible calendar is refused at once.
TEST_F(SafeWriteTest, DamagedNativeFilesAreRefused) {
  struct Case {
    const char* file;
    const char* program;
    const char* message;
  } cases[] = {
      {"record_on_two_chains.mol", "OPEN DATA d.mol\nDATA(FORMAT=MOL)\n", "is used twice"},
      {"v3_block_back_link.mol", "ALLOCATE 5\nSET TWO = 1\nDEDIT d.mol\nSTORE TWO\nSAVE\n", "link back to -253"},
      {"every_n_days_huge.mol", "OPEN DATA d.mol\nDATA(FORMAT=MOL)\n", "impossible calendar"},
  };
  for (const Case& c : cases) {
    fs::copy_file(fs::path(MOLV_TEST_DATA_DIR) / "native" / "corpus" / c.file, dir_ / "d.mol",
                  fs::copy_options::overwrite_existing);
    const std::string before = Read("d.mol");
    int status = 0;
    const std::string out = Run(c.program, &status);
    EXPECT_EQ(status, 1) << c.file;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.file << "\n" << out;
    EXPECT_EQ(out.find("Program Bug"), std::string::npos) << out;
    EXPECT_EQ(Read("d.mol"), before) << c.file;
    EXPECT_FALSE(HasTemporaries()) << c.file;
  }
}

}  // namespace
