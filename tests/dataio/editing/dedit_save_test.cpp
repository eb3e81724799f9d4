// SAV writes the records it makes in gathered runs: the files must be byte
// for byte those of a writer that puts each record out as it is made. The
// fixtures saved_*.mol were written by such a writer (the program below, run
// before the writes were gathered).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dataio/editing/dedit.h"
#include "dataio/native/datafile.h"
#include "tests/program_fixture.h"

namespace {

namespace fs = std::filesystem;

// A new file; an edit of it that deletes a series, replaces one (its blocks
// freed and taken back), adds one (in the deleted one's records) and renames
// one; a new version-3 file.
const char* const kSaves =
    "CALENDAR(M) 1990 1\n"
    "ALLOCATE 2000:12\n"
    "SET A = T*0.5\n"
    "SET B = -T\n"
    "SET C = T*T/7\n"
    "SET E = 1/T\n"
    "DEDIT(NEW) made.mol\n"
    "STORE A B C E\n"
    "SAVE\n"
    "QUIT\n"
    "DOS \"cp made.mol edited.mol\"\n"
    "DEDIT edited.mol\n"
    "SET D = 100+T\n"
    "SET C = T/3\n"
    "DELETE A\n"
    "STORE D C\n"
    "RENAME B BB\n"
    "SAVE\n"
    "QUIT\n"
    "DEDIT(NEW,V3) made3.mol\n"
    "STORE C D E\n"
    "SAVE\n"
    "QUIT\n";

class DeditSaveTest : public ScratchFolderRunTest {
 protected:
  DeditSaveTest() : ScratchFolderRunTest("deditsave") {}
  void TearDown() override {
    SetPendingRecordLimit(limit_);
    if (DeditFileOpen()) DeditClose();
    ScratchFolderRunTest::TearDown();
  }
  static std::vector<char> Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  size_t limit_ = SetPendingRecordLimit(4096);
};

// However many records wait before they are written (one: each at once; a
// few: runs that cross series and are cut mid-chain, with entries rewritten
// after their records went out), the files are the same bytes.
TEST_F(DeditSaveTest, SavedFilesAreTheBytesOfARecordByRecordWriter) {
  for (size_t limit : {size_t{1}, size_t{3}, size_t{7}, limit_}) {
    SCOPED_TRACE(limit);
    for (const char* f : {"made.mol", "edited.mol", "made3.mol"}) fs::remove(dir_ / f);
    SetPendingRecordLimit(limit);
    int status = 0;
    const std::string out = Run(kSaves, &status);
    ASSERT_EQ(status, 0) << out;
    const std::string data = std::string(MOLV_TEST_DATA_DIR) + "/native/";
    EXPECT_EQ(Bytes(dir_ / "made.mol"), Bytes(data + "saved_new.mol"));
    EXPECT_EQ(Bytes(dir_ / "edited.mol"), Bytes(data + "saved_edited.mol"));
    EXPECT_EQ(Bytes(dir_ / "made3.mol"), Bytes(data + "saved_new_v3.mol"));
  }
}

}  // namespace
