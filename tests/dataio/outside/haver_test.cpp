// DATA and STORE with FORMAT=HAVER through a fake of the DLX calls.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "dataio/outside/haver.h"
#include "tests/program_fixture.h"

namespace {

// Tests reading and storing HAVER data against a small data base held in a map. The fixture fills
// the map and points a global at it, because the fake calls are plain functions without state. A
// read looks up a variable's information record first, with its start, length and frequency, and
// then asks for the values. A walk over the base passes the last name back in to get the next one.
// Some variables are bad on purpose, to show that they are skipped while the others go through.
struct FakeVariable {
  int32_t start = 0, frequency = 40;
  std::vector<double> values;
  std::string description;
  bool data_fails = false;
};
std::map<std::string, FakeVariable>* g_base = nullptr;
bool g_open_fails = false;
std::string g_opened;

// Stores the lowest byte first on any machine: 9001 is 0x2329 and becomes 29 23 00 00. The
// unsigned copy keeps the shifts well defined for negative values.
void Put32(unsigned char* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = u & 0xFF, p[1] = (u >> 8) & 0xFF, p[2] = (u >> 16) & 0xFF, p[3] = u >> 24;
}

const HaverCalls kFake = {
    [](const char* path) {
      g_opened = path;
      return g_open_fails ? 7 : 0;
    },
    [](int32_t, const char* current, unsigned char* record) {
      // An empty name starts the walk, and any other gives the next name in map order; 1 ends it.
      // The name is the only position kept, so the walk needs no state in the fake.
      auto it = *current ? g_base->upper_bound(current) : g_base->begin();
      if (it == g_base->end()) return 1;
      std::strcpy(reinterpret_cast<char*>(record), it->first.c_str());
      return 0;
    },
    [](int32_t, const char* name, char* out, int32_t size) {
      std::strncpy(out, g_base->at(name).description.c_str(), static_cast<size_t>(size));
      return 0;
    },
    [](int32_t, const char* name, unsigned char* info) {
      auto it = g_base->find(name);
      if (it == g_base->end()) return 1;
      // Fills only the fields used here: start at byte 12, count at 20, frequency at 24 and
      // description at 66. The rest of the record is left alone.
      Put32(info + 12, it->second.start);
      Put32(info + 20, static_cast<int32_t>(it->second.values.size()));
      Put32(info + 24, it->second.frequency);
      std::strcpy(reinterpret_cast<char*>(info + 66), it->second.description.c_str());
      return 0;
    },
    [](int32_t, const char* name, int32_t*, int32_t*, double* values) {
      const FakeVariable& v = g_base->at(name);
      // Fails before any value is written, while the information call for the same variable
      // succeeds.
      if (v.data_fails) return 3;
      std::memcpy(values, v.values.data(), v.values.size() * 8);
      return 0;
    },
    [] {},
};

class HaverTest : public ProgramRunTest {
 protected:
  HaverTest() : ProgramRunTest("haver") {}
  void SetUp() override {
    ProgramRunTest::SetUp();
    // The start codes differ by frequency: 9001 is month 1 of 1990, 902 quarter 2 of 1990, 900105
    // a full date and 85 the year 1985.
    base_["MONTHLY"] = {9001, 40, {1.5, 1.0e9, 999999999.0}, "Monthly from 1990:1"};
    base_["WEEKLY"] = {900105, 55, {1, 2, 3}, "Weekly"};
    base_["ANNUAL"] = {85, 10, {7, 8}, ""};
    base_["QUARTER"] = {902, 30, {4, 5}, ""};
    base_["ODDFREQ"] = {9001, 99, {1}, ""};
    base_["NODATA"] = {9001, 40, {1}, "", true};
    g_base = &base_;
    // Reset for each test, since the test of a failed open leaves it true.
    g_open_fails = false;
    SetHaverCalls(&kFake);
  }
  void TearDown() override {
    SetHaverCalls(nullptr);
    g_base = nullptr;
    ProgramRunTest::TearDown();
  }
  std::map<std::string, FakeVariable> base_;
};

TEST_F(HaverTest, DatesMissingValuesAndRefusedVariables) {
  // Each calendar begins one period before its data, so the first value must land in entry 2. The
  // weekly one starts on 29 December 1989, and 7 days later is 5 January 1990.
  const std::string out = Run(
      "OPEN HAVER usecon.dat\nCALENDAR(M) 1989 12\nALLOCATE 1990:4\n"
      "DATA(FORMAT=HAVER) / MONTHLY ODDFREQ NODATA ABSENT\nPRINT / MONTHLY\n"
      "CALENDAR(W) 1989:12:29\nALLOCATE 4\nDATA(FORMAT=HAVER) / WEEKLY\nPRINT / WEEKLY\n"
      "CALENDAR(Q) 1990 1\nALLOCATE 1990:4\nDATA(FORMAT=HAVER) / QUARTER\nDISPLAY QUARTER(2) QUARTER(3)\n"
      "CALENDAR(A) 1984\nALLOCATE 1987:1\nDATA(FORMAT=HAVER) / ANNUAL\nDISPLAY ANNUAL(2) ANNUAL(3)\n");
  // Coded 9001: 1990:1. 1.0e9 is NA, 999999999 a number.
  EXPECT_NE(out.find(" 1990:01            1.5\n 1990:02        NA\n 1990:03    999999999.0"),
            std::string::npos)
      << out;
  // Coded 900105: every 7 days from 5 January 1990.
  EXPECT_NE(out.find(" 1990:01:05         1\n"), std::string::npos) << out;
  // Code 902 is 1990:2, which is entry 2 of a calendar that starts in 1990:1.
  EXPECT_NE(out.find("4.00000       5.00000"), std::string::npos) << out;
  EXPECT_NE(out.find("7.00000       8.00000"), std::string::npos) << out;
  EXPECT_NE(out.find("Series ODDFREQ is skipped: unknown frequency code"), std::string::npos) << out;
  EXPECT_NE(out.find("Series NODATA is skipped: its data could not be read"), std::string::npos) << out;
  EXPECT_NE(out.find("Series ABSENT is not in the data file"), std::string::npos) << out;
  EXPECT_EQ(std::filesystem::path(g_opened).filename(), "usecon.dat");
}

TEST_F(HaverTest, StoreWalksEveryVariable) {
  const std::string out = Run(
      "OPEN HAVER usecon.dat\nDEDIT(NEW) " + (dir_ / "h.mol").string() +
      "\nSTORE(CONVERT=HAVER)\nCATALOG\n");
  // Every variable that can be read, and none that cannot. (Not anchored on
  // the echoed CATALOG: whether instructions echo is the process's state.)
  EXPECT_NE(out.find("\nANNUAL            MONTHLY           QUARTER           WEEKLY\n"), std::string::npos)
      << out;
  EXPECT_NE(out.find("Series ODDFREQ is skipped"), std::string::npos) << out;
  EXPECT_NE(out.find("Series NODATA is skipped"), std::string::npos) << out;
}

TEST_F(HaverTest, ADataBaseThatDoesNotOpenIs1803) {
  // The fake now answers 7 to the open call, and any variable lookup would still succeed, so the
  // error must come from the open.
  g_open_fails = true;
  int status = 0;
  const std::string out =
      Run("OPEN HAVER nothere.dat\nCALENDAR(M) 1990 1\nALLOCATE 2\nDATA(FORMAT=HAVER) / MONTHLY\n", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("Cannot open file nothere.dat"), std::string::npos) << out;
}

}  // namespace
