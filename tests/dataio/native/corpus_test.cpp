// Damaged files, one fault each (written by make_native_files.py from the
// record layouts): opening, walking the directory and reading every series
// ends in a numbered error (or reads with a warning); so does the whole-file
// check made before a file is edited. Never a crash or a hang.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "dataio/native/datafile.h"
#include "native_fixture.h"

namespace {

struct Fault {
  const char* file;
  int32_t walk;   // open, walk and read every series
  int32_t check;  // open and check the whole file (before editing)
  int32_t warning;
};

const Fault kFaults[] = {
    {"wrong_magic.mol", 1827, 1827, 0},
    {"version_5.mol", 1827, 1827, 0},
    {"short_header.mol", 1827, 1827, 0},
    {"in_use_zero.mol", 1827, 1827, 0},
    {"in_use_past_file.mol", 1827, 1827, 0},
    {"truncated.mol", 1827, 1827, 0},
    {"first_is_record_1.mol", 1827, 1827, 0},
    {"last_past_in_use.mol", 1827, 1827, 0},
    {"free_is_record_1.mol", 1827, 1827, 0},
    {"free_past_in_use.mol", 1827, 1827, 0},
    {"directory_cycle.mol", 1828, 1828, 0},
    {"directory_self_link.mol", 1828, 1828, 0},
    {"block_chain_cycle.mol", 1828, 1828, 0},
    {"free_chain_cycle.mol", 1828, 1828, 0},
    {"comment_count_7.mol", 1828, 1828, 0},
    {"observations_negative.mol", 1828, 1828, 0},
    {"observations_huge.mol", 1828, 1828, 0},
    {"chain_shorter_than_count.mol", 1828, 1828, 0},
    {"block_link_past_in_use.mol", 1828, 1828, 0},
    {"entry_link_to_header.mol", 1828, 1828, 0},
    {"v3_negative_link.mol", 1828, 1828, 0},
    {"every_n_days_huge.mol", 1827, 1827, 0},
    // Readable, but not fit to edit: handing out its records again would
    // overwrite data.
    {"series_count_wrong.mol", 0, 1827, 0},
    {"back_link_wrong.mol", 0, 1827, 0},
    {"record_on_two_chains.mol", 0, 1828, 0},
    {"block_back_link_wrong.mol", 0, 1828, 0},
    {"v3_block_back_link.mol", 0, 1828, 0},
    // No calendar: read undated with a warning.
    {"v3_type3_count0.mol", 0, 0, 1852},
    {"v3_type9.mol", 0, 0, 1852},
};

class CorpusTest : public NativeFileTest {};

TEST_F(CorpusTest, EveryDamagedFileEndsInANumberedError) {
  std::set<std::string> listed;
  for (const Fault& f : kFaults) {
    listed.insert(f.file);
    const std::string fixture = std::string("corpus/") + f.file;
    g_messages.clear();
    EXPECT_EQ(ErrorCode([&] {
                DataFileHandle h;
                OpenDataFileOrRaise(CopyOf(fixture, f.file), &h, f.file);
                RewindDataFileDirectory(&h);
                while (NextDataFileEntry(&h)) {
                  std::vector<double> v(static_cast<size_t>(GetDataFileEntryObsCount(&h)));
                  ReadDataFileValues(&h, static_cast<int32_t>(v.size()), v.data());
                }
              }),
              f.walk)
        << f.file;
    if (f.warning) {
      EXPECT_GE(Warnings(f.warning), 1) << f.file;
    }
    EXPECT_EQ(ErrorCode([&] {
                DataFileHandle h;
                OpenDataFileOrRaise(CopyOf(fixture, f.file), &h, f.file);
                CheckDataFileStructure(&h);
              }),
              f.check)
        << f.file;
  }
  // Every committed file is in the table.
  for (const auto& entry : std::filesystem::directory_iterator(Fixture("corpus")))
    if (entry.path().extension() == ".mol") {
      EXPECT_TRUE(listed.count(entry.path().filename().string())) << entry.path();
    }
}

// The messages say what is wrong and where.
TEST_F(CorpusTest, MessagesNameTheFault) {
  struct Case {
    const char* file;
    const char* text;
  } cases[] = {
      {"in_use_past_file.mol", "Not a native data file, or its header is damaged: records in use 20 past the end of the file (7 records)"},
      {"observations_huge.mol", "Damaged data file: entry B at record 5 has 1000000000 observations"},
      {"block_chain_cycle.mol", "Damaged data file: the data of A loop at record 3"},
  };
  for (const Case& c : cases) {
    g_messages.clear();
    ErrorCode([&] {
      DataFileHandle h;
      OpenDataFileOrRaise(CopyOf(std::string("corpus/") + c.file, c.file), &h, c.file);
      while (NextDataFileEntry(&h)) {
        std::vector<double> v(static_cast<size_t>(GetDataFileEntryObsCount(&h)));
        ReadDataFileValues(&h, static_cast<int32_t>(v.size()), v.data());
      }
    });
    ASSERT_FALSE(g_messages.empty()) << c.file;
    EXPECT_EQ(g_messages.back().second, c.text);
  }
}

}  // namespace
