// DATA and COPY with FORMAT=FAME through a fake of FAME's interface: an
// in-memory data base, a log of the calls made, and statuses injected into
// chosen calls.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/calendar/calendar.h"
#include "dataio/outside/fame.h"
#include "tests/program_fixture.h"

namespace {

// Runs FAME reads and writes against an in-memory data base and checks both the values and the
// calls made. Objects live in a map by name, and each fake function logs its name with some
// arguments, works on that map and hands back a status. Tests plant objects or statuses first, run
// a program, then look at the log, the map and the printed output. The fake functions reach the
// current data base through one global pointer, which must be set before the calls are installed.
// Dates travel as an index range, so reading, writing and the reported last date share the same
// conversion.
struct FakeObject {
  int32_t cls = 1, type = 5, freq = 129, first_year = -1, first_period = -1;
  std::vector<double> doubles;
  std::vector<float> floats;
  std::vector<int32_t> integers;
  std::string description, documentation;
  size_t Count() const { return type == 5 ? doubles.size() : type == 3 ? integers.size() : floats.size(); }
};

// State of one fake data base. Objects and injected statuses are set up by a test; the log and the
// opened name are filled in by the calls.
struct FakeFame {
  std::map<std::string, FakeObject> objects;
  std::vector<std::string> log;
  std::map<std::string, std::deque<int32_t>> inject;  // call -> statuses to give, in turn
  std::string opened;                                 // data base name

  // Takes the next injected status for a call, or 0 when none is left. With {5} the first call
  // gets 5 and the second 0, which is how a retry is tested.
  int32_t Status(const std::string& call) {
    auto it = inject.find(call);
    if (it == inject.end() || it->second.empty()) return 0;
    const int32_t s = it->second.front();
    it->second.pop_front();
    return s;
  }
};
// The table below holds plain function pointers that cannot carry state, so they find the fake
// here. It is valid only between SetUp and TearDown.
FakeFame* g_fake = nullptr;

// Periods a year for a frequency code. A result of 0 tells Index and FromIndex that the period
// alone is the index, as for 9, 17, 74 and 232.
int PeriodsAYear(int32_t f) {
  if (f == 32) return 36;
  if (f == 128) return 24;
  if (f == 129) return 12;
  if (f == 144 || f == 145) return 6;
  if (f >= 160 && f <= 162) return 4;
  if (f >= 192 && f <= 203) return 1;
  if (f >= 204 && f <= 209) return 2;
  return 0;
}

// A range is {frequency, first index, last index}; an index is year * periods
// + period - 1 for periods a year, else the period (days are day numbers).
int32_t Index(int32_t f, int32_t year, int32_t period) {
  // For quarters (162), 1990:1 is 1990 * 4 + 1 - 1 = 7960 and 1990:2 is 7961, so adding to an
  // index moves across years.
  const int p = PeriodsAYear(f);
  return p > 0 ? year * p + period - 1 : period;
}
// The inverse of Index: 7961 for quarters gives 7961 / 4 = 1990 and 7961 % 4 + 1 = 2. Without
// periods a year the year comes back as 1, whatever year went in.
void FromIndex(int32_t f, int32_t index, int32_t* year, int32_t* period) {
  const int p = PeriodsAYear(f);
  if (p > 0) {
    *year = index / p;
    *period = index % p + 1;
  } else {
    *year = 1;
    *period = index;
  }
}

void Log(const std::string& s) { g_fake->log.push_back(s); }

// The entries are matched by position with the members of FameCalls, so their order matters. Most
// log themselves before anything else, so a call that returns a bad status still shows in the log.
const FameCalls kFake = {
    [](int32_t* s) { Log("cfmini"), *s = g_fake->Status("cfmini"); },
    [](int32_t* s, int32_t* key) { Log("cfmopwk"), *key = 99, *s = g_fake->Status("cfmopwk"); },
    [](int32_t* s, char* c) { Log(std::string("cfmfame ") + c), *s = g_fake->Status("cfmfame"); },
    [](int32_t* s) { Log("cfmfin"), *s = 0; },
    [](int32_t* s, int32_t* key, char* name, int32_t mode) {
      Log("cfmopdb " + std::to_string(mode));
      // Keeps only the latest name. The log entry holds the mode alone, which lets tests compare
      // it without knowing the path.
      g_fake->opened = name;
      *key = 7;
      *s = g_fake->Status("cfmopdb");
    },
    [](int32_t* s, int32_t) { Log("cfmcldb"), *s = g_fake->Status("cfmcldb"); },
    [](int32_t* s, int32_t, char* o, int32_t* dl, int32_t* ol) {
      Log(std::string("cfmdlen ") + o);
      // A name that is not there gives 13 and leaves both lengths untouched. The calls that use
      // at() throw for such a name instead, so the existence check has to come before them.
      auto it = g_fake->objects.find(o);
      if (it == g_fake->objects.end()) {
        *s = 13;
        return;
      }
      *dl = static_cast<int32_t>(it->second.description.size());
      *ol = static_cast<int32_t>(it->second.documentation.size());
      *s = 0;
    },
    [](int32_t* s, int32_t, char* o, int32_t* cls, int32_t* type, int32_t* freq, int32_t* basis, int32_t* obs,
       int32_t* fy, int32_t* fp, int32_t* ly, int32_t* lp, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*,
       int32_t*, char* des, char* doc) {
      Log(std::string("cfmwhat ") + o);
      const FakeObject& x = g_fake->objects.at(o);
      *cls = x.cls, *type = x.type, *freq = x.freq, *basis = 1, *obs = 4;
      *fy = x.first_year, *fp = x.first_period;
      // The last date is the first index plus the count less 1: two quarters from 1990:1 give 7960
      // + 2 - 1 = 7961, which is 1990:2.
      FromIndex(x.freq, Index(x.freq, x.first_year, x.first_period) + static_cast<int32_t>(x.Count()) - 1, ly, lp);
      // Only the characters are copied, with no terminating zero. Their number is what cfmdlen
      // reported.
      std::memcpy(des, x.description.data(), x.description.size());
      std::memcpy(doc, x.documentation.data(), x.documentation.size());
      *s = 0;
    },
    [](int32_t* s, int32_t f, int32_t* fy, int32_t* fp, int32_t* ly, int32_t* lp, int32_t* range, int32_t* n) {
      Log("cfmsrng " + std::to_string(f));
      range[0] = f;
      range[1] = Index(f, *fy, *fp);
      // A count of -1 asks for the count from both dates; any other count asks for the last date.
      // Months 2000:1 to 2000:3 have the indexes 24000 to 24002, which makes 3.
      if (*n == -1) {
        range[2] = Index(f, *ly, *lp);
        *n = range[2] - range[1] + 1;
      } else {
        range[2] = range[1] + *n - 1;
        FromIndex(f, range[2], ly, lp);
      }
      *s = g_fake->Status("cfmsrng");
    },
    [](int32_t* s, int32_t, char* o, int32_t* range, void* values, int32_t, void*) {
      Log(std::string("cfmrrng_f ") + o);
      const FakeObject& x = g_fake->objects.at(o);
      // Both ends of the range count. The copy starts at the object's first value whatever
      // range[1] is, so the range must begin where the object does and be no longer than it.
      const size_t n = static_cast<size_t>(range[2] - range[1] + 1);
      if (x.type == 5) std::memcpy(values, x.doubles.data(), n * 8);
      if (x.type == 3) std::memcpy(values, x.integers.data(), n * 4);
      if (x.type == 1) std::memcpy(values, x.floats.data(), n * 4);
      *s = g_fake->Status("cfmrrng_f");
    },
    [](int32_t* s, int32_t, char* o, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*, int32_t*) {
      // Answers only whether the object exists; the size arguments are left as they were.
      Log(std::string("cfmosiz ") + o);
      *s = g_fake->objects.count(o) ? 0 : 13;
    },
    [](int32_t* s, int32_t, char* o) {
      Log(std::string("cfmdlob ") + o);
      g_fake->objects.erase(o);
      *s = 0;
    },
    [](int32_t* s, int32_t, char* o, int32_t cls, int32_t f, int32_t type, int32_t basis, int32_t observed) {
      Log(std::string("cfmnwob ") + o + " " + std::to_string(cls) + " " + std::to_string(f) + " " +
          std::to_string(type) + " " + std::to_string(basis) + " " + std::to_string(observed));
      // Starts from an empty object and replaces one of the same name, so no old values or dates
      // survive.
      FakeObject x;
      x.cls = cls, x.freq = f, x.type = type;
      g_fake->objects[o] = x;
      *s = g_fake->Status("cfmnwob");
    },
    [](int32_t* s, int32_t, char* o, int32_t* range, void* values, int32_t, void*) {
      Log(std::string("cfmwrng_f ") + o);
      FakeObject& x = g_fake->objects.at(o);
      const size_t n = static_cast<size_t>(range[2] - range[1] + 1);
      // Values are taken as doubles whatever the object's type. The first date comes from the
      // range, so a later read finds the object where it was written.
      x.doubles.assign(static_cast<double*>(values), static_cast<double*>(values) + n);
      FromIndex(range[0], range[1], &x.first_year, &x.first_period);
      *s = g_fake->Status("cfmwrng_f");
    },
    [](int32_t* s, int32_t, char* o, char* text) {
      Log(std::string("cfmsdes ") + o + " " + text);
      *s = 0;
    },
    [](int32_t* s, int32_t, char* o, char* text) {
      Log(std::string("cfmsdoc ") + o + " " + text);
      *s = 0;
    },
    [](int32_t* s, int32_t* f, int32_t base, int32_t units, int32_t, int32_t) {
      // The code handed out, 1000 + units, is none that PeriodsAYear knows, so it would be indexed
      // by period alone.
      Log("cfmpfrq " + std::to_string(base) + " " + std::to_string(units));
      *f = 1000 + units;
      *s = 0;
    },
    [](int32_t* s, int32_t f, int32_t* date, int32_t y, int32_t m, int32_t d) {
      Log("cfmddat " + std::to_string(f));
      *date = static_cast<int32_t>(DayNumberFromDate(y, m, d));
      // Of the two 14-day frequencies of a weekday, the fake takes the second.
      *s = f >= 64 && f <= 70 ? 17 : 0;
    },
    [](int32_t* s, int32_t, int32_t date, int32_t* y, int32_t* p) {
      *y = 1;
      *p = date;
      *s = 0;
    },
    [](int32_t* s, int32_t, int32_t* date, int32_t, int32_t p) {
      *date = p;
      *s = 0;
    },
    [](int32_t* s, int32_t, int32_t date, int32_t* y, int32_t* m, int32_t* d) {
      // For a date made from a day number, the period member holds the month.
      DateRecord r;
      DateFromDayNumber(date, &r);
      *y = r.year, *m = r.period, *d = r.day;
      *s = 0;
    },
};

// Installs the fake and works inside the test's own folder, so the programs can use bare names
// such as alias.txt.
class FameTest : public ProgramRunTest {
 protected:
  FameTest() : ProgramRunTest("fame") {}
  void SetUp() override {
    ProgramRunTest::SetUp();
    // Must be taken before the folder changes, as TearDown goes back to it.
    home_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    g_fake = &fake_;
    SetFameCalls(&kFake);
  }
  void TearDown() override {
    // The calls are removed before the pointer is cleared, since each logging function writes
    // through g_fake.
    SetFameCalls(nullptr);
    g_fake = nullptr;
    std::filesystem::current_path(home_);
    ProgramRunTest::TearDown();
  }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a program runs.
  void WriteFile(const char* name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  // Matches a whole log entry, arguments included.
  bool Logged(const std::string& entry) const {
    for (const std::string& s : fake_.log)
      if (s == entry) return true;
    return false;
  }
  // The log entries that start with the prefix, in order.
  std::vector<std::string> LogOf(const std::string& prefix) const {
    // The match is on leading characters only, so "cfmnwob X" would also take an object named XY.
    std::vector<std::string> out;
    for (const std::string& s : fake_.log)
      if (s.compare(0, prefix.size(), prefix) == 0) out.push_back(s);
    return out;
  }
  FakeFame fake_;
  std::filesystem::path home_;
};

TEST_F(FameTest, AliasLineMapsBothWaysAndALoneNameMapsToItself) {
  // The second line has a leading blank, lower case and a single name, and must still lead to
  // object CPI. The line after the blank one must have no effect, so IGNORED is looked up under
  // its own name.
  WriteFile("alias.txt", "GDP GDP_REAL_Q\n cpi\n\nIGNORED AFTER_BLANK\n");
  FakeObject real;
  real.freq = 162, real.first_year = 1990, real.first_period = 1, real.doubles = {1.5, 2.5};
  real.description = "  Real GDP  ";
  fake_.objects["GDP_REAL_Q"] = real;
  fake_.objects["CPI"] = real;
  fake_.objects["IGNORED"] = real;
  const std::string out = Run(
      "CALENDAR(Q) 1990 1\nALLOCATE 1990:4\nOPEN FAME alias.txt\nOPEN DATA base.db\n"
      "DATA(FORMAT=FAME) / GDP CPI IGNORED\nDISPLAY GDP(2) CPI(1) IGNORED(2)\n"
      "OPEN COPY out.db\nCOPY(FORMAT=FAME) / GDP\n");
  EXPECT_TRUE(Logged("cfmdlen GDP_REAL_Q")) << out;
  EXPECT_TRUE(Logged("cfmdlen CPI"));
  EXPECT_TRUE(Logged("cfmdlen IGNORED"));  // the blank line ends the file
  EXPECT_NE(out.find("2.50000       1.50000       2.50000"), std::string::npos) << out;
  // The numbers are class, frequency, type, basis and observed, in that order. The copy goes out
  // under the alias GDP_REAL_Q, not under GDP.
  EXPECT_TRUE(Logged("cfmnwob GDP_REAL_Q 1 162 5 1 4"));
  // Four quarters are allocated but only the two defined values are written.
  ASSERT_EQ(fake_.objects["GDP_REAL_Q"].doubles.size(), 2u);
  EXPECT_EQ(fake_.objects["GDP_REAL_Q"].doubles[1], 2.5);
  EXPECT_EQ(std::filesystem::path(fake_.opened).filename(), "out.db");
}

TEST_F(FameTest, MissingCodesOfEachTypeReadAsNA) {
  FakeObject ints;
  ints.type = 3, ints.freq = 203, ints.first_year = 2000, ints.first_period = 1;
  // 252 and 256 sit just outside the three missing codes and must stay numbers.
  ints.integers = {252, 253, 254, 255, 256};
  FakeObject floats = ints;
  floats.type = 1;
  // The outer patterns are 1.5 and 2.5. The three between are finite floats, not NaN, so the
  // reader has to recognise them by value, and they are built from bits to keep them exact.
  for (uint32_t bits : {0x3FC00000u, 0x7F000008u, 0x7F000010u, 0x7F000018u, 0x40200000u}) {
    float f;
    std::memcpy(&f, &bits, 4);
    floats.floats.push_back(f);
  }
  FakeObject doubles = ints;
  doubles.type = 5;
  // Widening a float to a double is exact, so the missing codes for doubles are the float ones
  // widened.
  for (float f : floats.floats) doubles.doubles.push_back(f);
  fake_.objects["SI"] = ints;
  fake_.objects["SF"] = floats;
  fake_.objects["SD"] = doubles;
  const std::string out = Run(
      "CALENDAR(A) 2000\nALLOCATE 2004:1\nOPEN DATA base.db\nDATA(FORMAT=FAME) / SI SF SD\n"
      "PRINT / SI SF SD\n");
  EXPECT_NE(out.find("2000:01        252             1.5             1.5"), std::string::npos) << out;
  EXPECT_NE(out.find("2001:01        NA              NA              NA"), std::string::npos) << out;
  EXPECT_NE(out.find("2003:01        NA              NA              NA"), std::string::npos) << out;
  EXPECT_NE(out.find("2004:01        256             2.5             2.5"), std::string::npos) << out;
}

TEST_F(FameTest, NAIsWrittenAsFamesMissingDouble) {
  Run("CALENDAR(M) 2000 1\nALLOCATE 2000:3\nSET X = T\nSET X 2 2 = %NA\nOPEN COPY out.db\n"
      "COPY(FORMAT=FAME) / X\n");
  ASSERT_EQ(fake_.objects["X"].doubles.size(), 3u);
  uint64_t bits;
  std::memcpy(&bits, &fake_.objects["X"].doubles[1], 8);
  // This is the float 0x7F000010 widened: the exponent 254 becomes 254 - 127 + 1023 = 1150, or
  // 0x47E, and the fraction 0x10 moves up 29 bits to 0x200000000.
  EXPECT_EQ(bits, 0x47E0000200000000ull);
  EXPECT_EQ(fake_.objects["X"].doubles[2], 3.0);
}

TEST_F(FameTest, AnObjectThatIsNoSeriesIs1840) {
  FakeObject scalar;
  // The dates and the value are in order, which leaves the class, 2 instead of 1, as what the
  // message is about.
  scalar.cls = 2, scalar.first_year = 2000, scalar.first_period = 1, scalar.doubles = {1};
  fake_.objects["S"] = scalar;
  int status = 0;
  const std::string out = Run("CALENDAR(A) 2000\nALLOCATE 2004:1\nOPEN DATA base.db\nDATA(FORMAT=FAME) / S\n", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("object with class = 2, type = 5, frequency = 129"), std::string::npos) << out;
  // The data base is closed on the way out.
  EXPECT_EQ(LogOf("cfmcldb").size(), 1u);
}

TEST_F(FameTest, RewriteDeletesAndRecreatesInOrder) {
  FakeObject old;
  // The old object differs in start and length, so values or dates left over from it would show in
  // the last two checks.
  old.freq = 129, old.first_year = 1990, old.first_period = 1, old.doubles = {9, 9};
  fake_.objects["X"] = old;
  Run("CALENDAR(M) 2000 1\nALLOCATE 2000:3\nSET X = T\nOPEN COPY out.db\nCOPY(FORMAT=FAME) / X\n");
  std::vector<std::string> calls;
  // Keeps the five calls that touch the object and cuts each entry at its first blank, so only the
  // order of the names is compared.
  for (const std::string& s : fake_.log)
    if (s.rfind("cfmosiz", 0) == 0 || s.rfind("cfmdlob", 0) == 0 || s.rfind("cfmnwob", 0) == 0 ||
        s.rfind("cfmsrng", 0) == 0 || s.rfind("cfmwrng_f", 0) == 0)
      calls.push_back(s.substr(0, s.find(' ')));
  EXPECT_EQ(calls, (std::vector<std::string>{"cfmosiz", "cfmdlob", "cfmnwob", "cfmsrng", "cfmwrng_f"}));
  EXPECT_EQ(fake_.objects["X"].doubles, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(fake_.objects["X"].first_year, 2000);
}

TEST_F(FameTest, OpenModesAndTheRetryAfterStatus5) {
  FakeObject x;
  x.freq = 203, x.first_year = 2000, x.first_period = 1, x.doubles = {1};
  fake_.objects["X"] = x;
  // The first open gets 5 and the second 0, so one retry in the same mode succeeds.
  fake_.inject["cfmopdb"] = {5};
  Run("CALENDAR(A) 2000\nALLOCATE 2001:1\nOPEN DATA base.db\nDATA(FORMAT=FAME) / X\n");
  EXPECT_EQ(LogOf("cfmopdb"), (std::vector<std::string>{"cfmopdb 1", "cfmopdb 1"}));
  EXPECT_EQ(LogOf("cfmcldb").size(), 2u);  // after the 5, and at the end
  // A second 5 is the error.
  fake_.log.clear();
  fake_.inject["cfmopdb"] = {5, 5};
  int status = 0;
  const std::string out = Run("DATA(FORMAT=FAME) / X\n", &status);
  EXPECT_EQ(status, 1);
  EXPECT_NE(out.find("Function: cfmopdb"), std::string::npos) << out;
  // APP updates (mode 4); a base that is not there yet (22, 23) is created (3).
  for (int32_t missing : {22, 23}) {
    fake_.log.clear();
    fake_.inject["cfmopdb"] = {missing};
    const std::string out = Run("CALENDAR(A) 2000\nALLOCATE 2001:1\nSET X = T\nOPEN(APP) COPY out.db\nCOPY(FORMAT=FAME) / X\nCLOSE COPY\n");
    EXPECT_EQ(LogOf("cfmopdb"), (std::vector<std::string>{"cfmopdb 4", "cfmopdb 3"})) << missing << out;
  }
  fake_.log.clear();
  // No status is injected here, so mode 4 succeeds for out.db. The 3 comes from the plain OPEN
  // COPY of new.db, not from a second try.
  Run("CALENDAR(A) 2000\nALLOCATE 2001:1\nSET X = T\nOPEN(APP) COPY out.db\nCOPY(FORMAT=FAME) / X\nCLOSE COPY\nOPEN COPY new.db\nCOPY(FORMAT=FAME) / X\n");
  EXPECT_EQ(LogOf("cfmopdb"), (std::vector<std::string>{"cfmopdb 4", "cfmopdb 3"}));
}

// Each calendar kind goes out with its frequency code and comes back
// unchanged: values, missing values and dates.
TEST_F(FameTest, CalendarKindsRoundTripWithTheirCodes) {
  // Y is read from object X, so the original X stays in the workspace to be compared with it.
  WriteFile("alias.txt", "Y X\n");
  const std::vector<std::pair<std::string, int>> kinds = {
      {"CALENDAR(A) 1990", 203},        {"CALENDAR(PPY=2) 1990 2", 209}, {"CALENDAR(Q) 1990 3", 162},
      {"CALENDAR(PPY=6) 1990 2", 145},  {"CALENDAR(M) 1990 5", 129},     {"CALENDAR(PPY=24) 1990 7", 128},
      {"CALENDAR(PPY=36) 1990 9", 32},  {"CALENDAR(W) 2024:1:1", 17},    {"CALENDAR(DPP=14) 2024:1:3", 74},
      {"CALENDAR(7) 2024:1:6", 8},      {"CALENDAR(D) 2024:1:8", 9},     {"CALENDAR", 232},
  };
  for (const auto& [calendar, code] : kinds) {
    // Each kind starts with an empty data base and log, so exactly one cfmnwob entry is expected
    // below.
    fake_.objects.clear();
    fake_.log.clear();
    // Of 12 entries the fourth is NA, so D2 must count 11 valid ones. D1 sums the squared
    // differences and D3 counts entries valid in only one of the two series; both must be 0.
    const std::string out = Run(calendar +
                                "\nALLOCATE 12\nSET X = T * 1.25 - 3\nSET X 4 4 = %NA\nOPEN FAME alias.txt\n"
                                "OPEN COPY out.db\nCOPY(FORMAT=FAME) / X\nOPEN DATA out.db\n"
                                "DATA(FORMAT=FAME) / Y\nSSTATS(SMPL=%VALID(X)) / (X-Y)^2>>D1 %VALID(Y)>>D2\n"
                                "SSTATS / %VALID(X)<>%VALID(Y)>>D3\nDISPLAY \"check\" D1 D2 D3\n");
    EXPECT_NE(out.find("check       0.00000      11.00000       0.00000"), std::string::npos)
        << calendar << "\n" << out;
    const std::vector<std::string> created = LogOf("cfmnwob X");
    ASSERT_EQ(created.size(), 1u) << calendar;
    EXPECT_EQ(created[0], "cfmnwob X 1 " + std::to_string(code) + " 5 1 4") << calendar;
    // Weekly from a Monday is 17; 14 days from a Wednesday is 67, which the
    // fake refuses, then 74.
    if (code == 17) { EXPECT_EQ(LogOf("cfmddat"), (std::vector<std::string>{"cfmddat 17"})); }
    if (code == 74) { EXPECT_EQ(LogOf("cfmddat"), (std::vector<std::string>{"cfmddat 67", "cfmddat 74"})); }
  }
}

}  // namespace
