// What the wizards write does what the instruction written by hand in
// another form does: every accepted state's text, run headless on a fixture
// workspace, leaves the same series bit for bit (and the same printed
// results and reserved values) as the hand-written form run on the same
// workspace.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "wizards/model/datawizards.h"
#include "wizards/model/statistics.h"
#include "wizards/model/transform.h"
#include "tests/wizards/equivalence_fixture.h"

namespace {

// The arguments run in the order the wizard is filled in: result name, kind, source series,
// formula, start, end. Empty start and end dates leave the range to AcceptTransform, and the
// hand-written forms below show the outcome: "1 *" or "1 72" with both empty, "13 72" with only
// the start 1991:1 given.
TransformState Transform(const char* create, int by, const char* from, const char* formula = "",
                         const char* start = "", const char* end = "") {
  TransformState s;
  s.create = create;
  s.by = by;
  s.from = from;
  s.formula = formula;
  s.start = start;
  s.end = end;
  return s;
}

// Begins from the initial state over an empty memory, so a field that a case does not set has the
// value a first opening of the wizard would give it. The input is X in all the cases.
DifferState Differ(const char* output, int type) {
  DifferState s = DifferInitialState(DifferMemory{});
  s.input = "X";
  s.output = output;
  s.type = type;
  return s;
}

// Sets only what the cases have in common. Width, tuning, weights or end treatment must be added
// by the case whose filter type needs them, before AcceptFilter is called.
FilterState Filter(const char* output, int type) {
  FilterState s;
  s.input = "X";
  s.output = output;
  s.type = type;
  return s;
}

// Leaves the dates empty. The dummy and trend cases add theirs, while the random and seasonal
// cases rely on the range AcceptCreate picks by itself.
CreateState Create(const char* name, int as) {
  CreateState s;
  s.create = name;
  s.as = as;
  return s;
}

// A case gives its name, the workspace, the call that accepts the wizard, the hand-written
// instruction and the series to compare. The workspace is monthly from 1990:1 with 72 entries, so
// 1990:2 to 1990:4 are entries 2 to 4, 1991:1 is 12+1 = 13 and 1995:12 is 6*12 = 72. Dates on one
// side against entry numbers on the other check that conversion too.
TEST_F(WizardEquivalence, Transformations) {
  const std::string m = kMonthlyWorkspace;
  const Equivalence cases[] = {
      {"growth", m, [] { return AcceptTransform(Transform("GX", kTransformGrowth, "X")); }, "SET GX = X/X{1}-1.0",
       {"GX"}},
      {"formula with dates", m,
       [] { return AcceptTransform(Transform("LX", kTransformFormula, "", "LOG(X)", "1990:2", "1990:4")); },
       "SET LX 2 4 = LOG(X)", {"LX"}},
      {"log", m, [] { return AcceptTransform(Transform("LX", kTransformLog, "Y")); }, "SET LX 1 * = LOG(Y)", {"LX"}},
      {"square root", m, [] { return AcceptTransform(Transform("QX", kTransformSqrt, "X", "", "1991:1")); },
       "SET QX 13 72 = SQRT(X)", {"QX"}},
      {"difference", m, [] { return AcceptTransform(Transform("DX", kTransformDifference, "X")); }, "DIF X 1 * DX",
       {"DX"}},
      {"removed mean", m, [] { return AcceptTransform(Transform("XC", kTransformRemoveMean, "X")); },
       "DIF(CEN) X 1 72 XC", {"XC"}},
      {"partial sums", m, [] { return AcceptTransform(Transform("AC", kTransformPartialSums, "Z", "", "1991:1")); },
       "ACC Z 13 72 AC", {"AC"}},
  };
  for (const Equivalence& e : cases) Check(e);
}

// The instruction differs in kind where it can: the wizard's differencing is held against a SET
// with explicit lags. For one regular and one seasonal difference the product (1-L)(1-L^12)
// multiplies out to 1-L-L^12+L^13, which gives X-X{1}-X{12}+X{13}.
TEST_F(WizardEquivalence, Differencing) {
  const std::string m = kMonthlyWorkspace;
  // Weekly data has no seasonal span as evident as the 12 of monthly data, so the case that uses
  // this workspace types its own span, 52. The seed in the text makes the random part of X the
  // same in each run.
  const std::string weekly = "END(RESET)\nCALENDAR(W) 1990:1:5\nALLOCATE 300\nSEED 3\nSET X = T+%RAN(1.0)\n";
  const Equivalence cases[] = {
      {"other 0/0", m,
       [] {
         // Zero regular and zero seasonal differences are expected to give a first difference,
         // X-X{1}, and not a copy of X.
         DifferState s = Differ("D0", kDifferOther);
         s.regular = s.seasonal = "0";
         // The accept call gets the memory by pointer and may write to it. A fresh one inside each
         // lambda keeps the cases independent of their order.
         DifferMemory memory;
         return AcceptDiffer(s, &memory);
       },
       "SET D0 = X-X{1}", {"D0"}},
      {"two regular", m,
       [] {
         DifferMemory memory;
         return AcceptDiffer(Differ("D2", kDifferTwoRegular), &memory);
       },
       "DIF(DIF=2) X 1 * D2", {"D2"}},
      {"one seasonal, monthly", m,
       [] {
         // No span is typed here. The 12 in the hand-written form is the span the wizard must find
         // from the monthly calendar.
         DifferMemory memory;
         return AcceptDiffer(Differ("S", kDifferOneSeasonal), &memory);
       },
       "SET S = X-X{12}", {"S"}},
      {"regular and seasonal", m,
       [] {
         DifferMemory memory;
         return AcceptDiffer(Differ("S", kDifferRegularSeasonal), &memory);
       },
       "SET S = X-X{1}-X{12}+X{13}", {"S"}},
      {"seasonal span of a year of weeks", weekly,
       [] {
         DifferState s = Differ("S", kDifferOneSeasonal);
         s.span = "52";
         DifferMemory memory;
         return AcceptDiffer(s, &memory);
       },
       "SET S = X-X{52}", {"S"}},
      {"fractional", m,
       [] {
         DifferState s = Differ("DF", kDifferFractional);
         // Typed with a leading zero but written by hand as .3333333: both spellings must reach
         // the instruction as the same double, or the bit-for-bit comparison fails.
         s.fraction = "0.3333333";
         DifferMemory memory;
         return AcceptDiffer(s, &memory);
       },
       "DIF(D=.3333333) X 1 * DF", {"DF"}},
  };
  for (const Equivalence& e : cases) Check(e);
}

// These filters lose entries at the ends unless an end treatment is chosen, so the ranges matter
// as much as the options. A wrong default range would show up as a series defined over different
// entries.
TEST_F(WizardEquivalence, FilterAndMovingWindows) {
  const std::string m = kMonthlyWorkspace;
  const Equivalence cases[] = {
      {"Hodrick-Prescott", m,
       [] {
         FilterState s = Filter("H", kFilterHodrickPrescott);
         s.tuning = "1600";
         FilterMemory memory;
         return AcceptFilter(s, &memory);
       },
       "FIL(TYP=HP,TUN=1600.0) X 1 * H", {"H"}},
      {"Spencer", m,
       [] {
         FilterState s = Filter("S", kFilterSpencer);
         s.width = "15";
         // Choice 2 is matched by EXT=REP in the hand-written form. The moving medians below use
         // choice 3, matched by EXT=SHO.
         s.end_point = 2;
         FilterMemory memory;
         return AcceptFilter(s, &memory);
       },
       "FIL(TYP=SPE,WID=15,EXT=REP) X 1990:1 1995:12 S", {"S"}},
      {"weights", m,
       [] {
         FilterState s = Filter("W", kFilterCenteredWeights);
         // The list is typed with spaces and has to become a ||1,2,1|| vector, with normalize
         // turning into UNI. The range 3 to 70 leaves out two entries at each end of 1 to 72.
         s.weights = "1 2 1";
         s.normalize = true;
         FilterMemory memory;
         return AcceptFilter(s, &memory);
       },
       "FIL(TYP=CEN,WEI=||1,2,1||,UNI) X 3 70 W", {"W"}},
      {"trend and seasonal removed", m,
       [] {
         FilterState s = Filter("R", kFilterRemoval);
         // Two separate check marks become the single option value BOTH.
         s.trend = s.seasonal = true;
         FilterMemory memory;
         return AcceptFilter(s, &memory);
       },
       "FIL(REM=BOTH) X 1 72 R", {"R"}},
      {"Henderson", m,
       [] {
         FilterState s = Filter("HN", kFilterHenderson);
         s.width = "13";
         FilterMemory memory;
         return AcceptFilter(s, &memory);
       },
       "FIL(TYP=HEN,WID=13) X 1 72 HN", {"HN"}},
      {"moving medians", m,
       [] {
         MVStatsState s;
         s.input = "X";
         s.width = "5";
         s.centered = true;
         s.end_point = 3;
         // Filling one name in outputs is what asks for that statistic. The other entries stay
         // empty, and the hand-written form accordingly has MED= alone.
         s.outputs[kMVMedians] = "MD";
         MVStatsMemory memory;
         return AcceptMVStats(s, &memory);
       },
       "MVS(SPAN=5,CENTERED,EXT=SHO,MED=MD) X 1 *", {"MD"}},
      {"all six moving statistics", m,
       [] {
         MVStatsState s;
         s.input = "X";
         s.width = "4";
         s.start = "1991:1";
         // The order in this list is the meaning: mean, variance, minimum, maximum, median,
         // interquartile range. The hand-written form names each result by its option, so two
         // swapped positions would put the wrong numbers under a name and fail the comparison.
         s.outputs = {"M1", "V1", "N1", "X1", "D1", "Q1"};
         MVStatsMemory memory;
         return AcceptMVStats(s, &memory);
       },
       "MVSTATS(SPAN=4,MEA=M1,VAR=V1,MIN=N1,MAX=X1,MED=D1,IQR=Q1) X 13 72", {"M1", "V1", "N1", "X1", "D1", "Q1"}},
  };
  for (const Equivalence& e : cases) Check(e);
}

// In entries, 1991:2 is 12+2 = 14 and 1992:1 is 24+1 = 25, the bounds in the dummy conditions;
// both ends are inclusive. The seasonal dummy is expected to run to entry 83, which is 11 past the
// last of the 72 data entries.
TEST_F(WizardEquivalence, DataCreation) {
  const std::string m = kMonthlyWorkspace;
  // The seed stands last in the workspace text, directly before the instruction under test, so
  // both forms start drawing from the same point of the generator.
  const std::string seeded = m + "SEED 5\n";
  const Equivalence cases[] = {
      {"dummy from a date", m,
       [] {
         CreateState s = Create("D", kCreateDummy);
         s.dummy_start = "1991:2";
         CreateMemory memory;
         return AcceptCreate(s, &memory);
       },
       "SET D = T>=14", {"D"}},
      {"dummy between dates", m,
       [] {
         CreateState s = Create("D2", kCreateDummy);
         s.dummy_start = "1991:2";
         s.dummy_end = "1992:1";
         CreateMemory memory;
         return AcceptCreate(s, &memory);
       },
       "SET D2 = (T>=14)*(T<=25)", {"D2"}},
      {"random", seeded,
       [] {
         CreateMemory memory;
         return AcceptCreate(Create("R", kCreateRandom), &memory);
       },
       "SET R 1 72 = %RAN(1.)", {"R"}},
      {"trend", m,
       [] {
         CreateState s = Create("TRD", kCreateTrend);
         // The trend keeps the entry number and does not restart at 1: the hand-written form is T
         // over 13 to 24, so its first value is 13.
         s.start = "1991:1";
         s.end = "1991:12";
         CreateMemory memory;
         return AcceptCreate(s, &memory);
       },
       "SET TRD 13 24 = 1.0*T", {"TRD"}},
      {"seasonal", m,
       [] {
         CreateMemory memory;
         return AcceptCreate(Create("SEAS", kCreateSeasonal), &memory);
       },
       "SEA SEAS 1 83", {"SEAS"}},
  };
  for (const Equivalence& e : cases) Check(e);
}

// Statistics leave more than series behind. A case may therefore add instructions that run
// afterwards and copy reserved values such as %MEAN into variables, followed by the names of the
// variables to compare.
TEST_F(WizardEquivalence, Statistics) {
  const std::string m = kMonthlyWorkspace;
  const Equivalence cases[] = {
      {"univariate", m,
       [] {
         StatsState s;
         s.series = "X";
         // Three marks on one dialog must produce three instructions. The sample condition goes to
         // the first two only, since the hand-written COR carries no SMP.
         s.basic = s.extreme = s.autocorrelations = true;
         s.number = "8";
         // Burg needs no METHOD in the hand-written COR, whereas the next case leaves method unset
         // and has to be matched by METHOD=YULE. The wizard's default and the instruction's
         // default thus differ.
         s.method = kStatsBurg;
         s.partials = "PP";
         s.smpl = "X>0";
         StatsMemory memory;
         return AcceptStats(s, &memory);
       },
       "STA(SMP=X>0.0) X 1 72\nEXT(SMP=X>0.0) X 1990:1 1995:12\nCOR(NUM=8,PAR=PP) X 1 72", {"PP"},
       "COMPUTE MN = %MEAN, VR = %VARIANCE\n", {"MN", "VR"}},
      {"autocorrelations by Yule-Walker", m,
       [] {
         StatsState s;
         s.series = "Y";
         s.autocorrelations = true;
         s.correlations = "CC";
         s.start = "1991:1";
         StatsMemory memory;
         return AcceptStats(s, &memory);
       },
       "COR(METHOD=YULE,COR=CC) Y 13 72", {"CC"}},
      {"cross covariances", m,
       [] {
         CrossState s;
         s.series1 = "X";
         s.series2 = "Y";
         s.from_lag = "-4";
         s.to_lag = "4";
         // Clearing this mark must write NOCENTER. The case saves no series, so its list is empty
         // and the comparison rests on the printed output.
         s.subtract_means = false;
         s.covariances = true;
         CrossMemory memory;
         return AcceptCross(s, &memory);
       },
       "CRO(FRO=-4,TO=4,NOCENTER,COV) X Y 1 72", {}},
      {"cross correlations saved", m,
       [] {
         CrossState s;
         s.series1 = "X";
         s.series2 = "Z";
         s.results = "CXZ";
         CrossMemory memory;
         return AcceptCross(s, &memory);
       },
       "CRO(RES=CXZ) X Z 1 *", {"CXZ"}},
      {"covariance matrix", m,
       [] {
         VCVState s;
         s.variables = "X Y Z";
         s.smpl = "X>0";
         // With printing off there is no table to compare, so two elements of %SIGMA and %LOGDET
         // are copied out instead. The end date 1995:4 is entry 5*12+4 = 64.
         s.print = false;
         s.center = true;
         s.start = "1990:1";
         s.end = "1995:4";
         VCVMemory memory;
         return AcceptVCV(s, &memory);
       },
       "VCV(SMP=X>0.0,NOPRINT,CEN) 1 64\n# X Y Z", {}, "COMPUTE S11 = %SIGMA(1,1), S32 = %SIGMA(3,2), LD = %LOGDET\n",
       {"S11", "S32", "LD"}},
  };
  for (const Equivalence& e : cases) Check(e);
}

// A native data file with a monthly and a quarterly series, read through
// the calendar the wizard proposes.
TEST_F(WizardEquivalence, DataFromANativeFile) {
  const std::string path = (dir_ / "mq.mol").string();
  // The monthly series is stored with 24 entries, 1990:1 to 1991:12. The calendar is then changed
  // before Q is made, which gives it 8 quarters, 1989:1 to 1990:4. The file must be saved before
  // the wizard's text can open it.
  RunOk("END(RESET)\nCALENDAR(M) 1990:1\nALLOCATE 1991:12\nSET M = T*1.5\nDEDIT(NEW) '" + path +
        "'\nSTORE M\nCALENDAR(Q) 1989:1\nALLOCATE 1990:4\nSET Q = T+0.25\nSTORE Q\nSAVE\nQUIT\n");
  // These schemes repeat by hand what the file holds. Base 0 marks a calendar by periods, and
  // param is the number of periods in a year.
  CalendarScheme monthly, quarterly;
  monthly.kind = quarterly.kind = kFreqPerYear;
  monthly.base = quarterly.base = 0;
  monthly.param = 12;
  quarterly.param = 4;
  monthly.start_year = 1990;
  quarterly.start_year = 1989;
  monthly.start_period = quarterly.start_period = 1;
  const std::vector<DataFileSeries> picked{{"M", monthly, 24}, {"Q", quarterly, 8}};
  CalendarScheme proposed;
  int32_t count = 0;
  std::string message;
  ASSERT_TRUE(ProposeDataCalendar(picked, &proposed, &count, &message)) << message;
  // The proposal takes the lower frequency, quarterly, and the earlier start, 1989. Its range must
  // reach the later end, 1991:12, so the count is three years of four quarters, 12.
  EXPECT_EQ(BuildCalendarLine(proposed), "CALENDAR(Q) 1989\n");
  EXPECT_EQ(count, 12);
  // The count is in entries of the proposed calendar, the fourth argument; the last argument is
  // the calendar to be written. Here they are the same, so 12 quarters from 1989:1 end at 1991:4.
  const WizardOutcome o = MolvDataText(path, picked, proposed, count, proposed);
  ASSERT_TRUE(o.accepted) << Describe(o);
  EXPECT_EQ(o.text, "OPEN DATA \"" + path + "\"\nCALENDAR(Q) 1989\nALL 1991:04\nDATA(FORMAT=MOLV) / M Q\n");
  Check({"native data file", "END(RESET)\n", [&] { return o; },
         "CALENDAR(Q) 1989:1\nALLOCATE 12\nOPEN DATA '" + path + "'\nDATA(FOR=MOL) 1989:1 1991:4 M Q", {"M", "Q"}});
  // The user may choose another calendar in the date dialog: the range goes with it.
  CalendarScheme chosen = monthly;
  // Twelve quarters from 1989:1 cover the same three years as 36 months, so the end is expected as
  // 1991:12, not as the twelfth month.
  chosen.start_year = 1989;
  const WizardOutcome by_months = MolvDataText(path, picked, proposed, count, chosen);
  EXPECT_EQ(by_months.text,
            "OPEN DATA \"" + path + "\"\nCALENDAR(M) 1989\nALL 1991:12\nDATA(FORMAT=MOLV) / M Q\n");
  // A path that cannot be quoted is never written.
  EXPECT_FALSE(MolvDataText("/tmp/a'b\"c.mol", picked, proposed, count, proposed).accepted);
}

// A comma-separated file as a spreadsheet or R writes it, with a header line.
TEST_F(WizardEquivalence, DataFromALabelledTextFile) {
  const std::string path = (dir_ / "ab.csv").string();
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before anything reads it.
  std::ofstream(path) << "\"A\",\"B\"\n1.5,10\n2.25,20\n3,30.125\n0.1,-4\n";
  // Filled by hand as if the file had been scanned: four rows of data, with the header line
  // already recognised and its names taken.
  OtherDataPreview preview;
  preview.calendar = UndatedCalendar();
  preview.last_entry = 4;
  preview.labels_found = true;
  preview.names = {"A", "B"};
  const WizardOutcome o = OtherDataText(path, OtherDataType::kComma, preview);
  ASSERT_TRUE(o.accepted);
  EXPECT_EQ(o.text, "OPEN DATA \"" + path + "\"\nALL 4\nDATA(FORMAT=PRN,ORG=COLUMNS) 1 4 A B\n");
  Check({"labelled text file", "END(RESET)\n", [&] { return o; },
         "ALLOCATE 4\nOPEN DATA '" + path + "'\nDATA(FOR=PRN,ORG=COL) 1 4 A B", {"A", "B"}});
  // A decimal such as 0.1 has no exact binary form. Plain equality demands that reading the file
  // gives the same double as the C++ literal.
  EXPECT_EQ(SeriesValueAt(Variable<SeriesRecord>("A"), 4), 0.1);
  EXPECT_EQ(SeriesValueAt(Variable<SeriesRecord>("B"), 3), 30.125);

  // The same preview is changed and used again, so names and last_entry carry over. Four quarters
  // from 2001:2 are 2001:2, 2001:3, 2001:4 and 2002:1, hence the end 2002:01.
  preview.labels_found = false;
  preview.by_rows = true;
  preview.skips = 2;
  preview.calendar.kind = kFreqPerYear;
  preview.calendar.param = 4;
  preview.calendar.base = 0;
  preview.calendar.start_year = 2001;
  preview.calendar.start_period = 2;
  EXPECT_EQ(OtherDataText(path, OtherDataType::kText, preview).text,
            "OPEN DATA \"" + path +
                "\"\nCALENDAR(Q) 2001:2\nALL 2002:01\nDATA(FORMAT=FREE,ORG=ROWS,SKIPS=2) 2001:02 2002:01 A B\n");
  EXPECT_NE(OtherDataText(path, OtherDataType::kExcel, preview).text.find("\nDATA(FORMAT=XLS,ORG=ROWS,SKIPS=2) "),
            std::string::npos);
  // This type produces no text at all, even with a completely filled preview.
  EXPECT_EQ(OtherDataText(path, OtherDataType::kDif, preview).text, "");
}

// An annual calendar confirmed in the date dialog is written too: R's
// write.csv(longley), its rows the years 1947 to 1962, reads as annual data.
TEST_F(WizardEquivalence, DataFromAnAnnualTableKeepsItsCalendar) {
  const std::string path = std::string(MOLV_SOURCE_DIR) + "/tests/gui/data/longley.csv";
  OtherDataPreview preview;
  preview.calendar.kind = kFreqPerYear;
  preview.calendar.param = 1;
  preview.calendar.base = 0;
  preview.calendar.start_year = 1947;
  preview.calendar.start_period = 1;
  // Sixteen rows starting in 1947 end in 1947+15 = 1962. Annual dates are still written with a
  // period, as 1962:01.
  preview.last_entry = 16;
  preview.labels_found = true;
  preview.names = {"GNP", "EMPLOYED"};
  const WizardOutcome o = OtherDataText(path, OtherDataType::kComma, preview);
  ASSERT_TRUE(o.accepted);
  EXPECT_EQ(o.text, "OPEN DATA \"" + path +
                        "\"\nCALENDAR(A) 1947\nALL 1962:01\nDATA(FORMAT=PRN,ORG=COLUMNS) 1947:01 1962:01 GNP EMPLOYED\n");
  // The PRINT that runs afterwards puts dated rows into the output, so a lost or shifted calendar
  // would differ there even if the values agreed.
  Check({"annual table", "END(RESET)\n", [&] { return o; },
         "CALENDAR(A) 1947\nALLOCATE 1962:1\nOPEN DATA '" + path + "'\nDATA(FOR=PRN,ORG=COL) 1947:1 1962:1 GNP EMPLOYED",
         {"GNP", "EMPLOYED"}, "PRINT 1961:1 1962:1 EMPLOYED\n"});
}

}  // namespace
