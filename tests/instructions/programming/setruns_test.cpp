// SET, SST and GSET computed a run of entries at a time must leave exactly what
// the entry-by-entry machine leaves: the same series bits (missing values
// included), the same defined ranges, the same variables and the same output,
// messages and errors included. Each program runs both ways from a reset
// workspace.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/lang/blockeval.h"
#include "core/workspace/series.h"
#include "tests/program_fixture.h"

namespace {

// What one run leaves behind. Values are kept as raw bytes and bits because comparing doubles
// would treat 0.0 and -0.0 as equal and a NaN as different from itself.
struct Snapshot {
  std::string output;
  int status = 0;
  std::vector<std::string> series;  // per name: ranges and storage bytes
  std::vector<uint64_t> reals;      // per name: the REAL variable's bits
};

// kEither leaves the count of runs unchecked; the results of the two ways must still agree.
enum class Path { kRuns, kEntries, kEither };

// X holds missing values, negatives and zeros; Y is shorter than the range.
const std::string kData =
    "ALLOCATE 700\n"
    "SET X = %IF(%MOD(T,11)==0, %NA, (T-200)*0.25)\n"
    "SET Y 3 650 = SIN(T*0.1)*100\n"
    "COMPUTE R1 = 1.5, [INTEGER] K1 = 2, [INTEGER] KZ = 300\n";


// Same drives RunWay three times: once to count the runs that the data and setup take by
// themselves, once with runs off for the reference, and once with runs on for the result under
// test.
class SetRunsTest : public ProgramRunTest {
 protected:
  SetRunsTest() : ProgramRunTest("setruns") {}
  void TearDown() override {
    // The switch lives outside the fixture, so leaving it off would change how later tests
    // compute.
    SetBlockEvaluation(true);
    ProgramRunTest::TearDown();
  }

  // Sets the switch, runs the text and copies the results out. The copy has to be complete before
  // the next call, whose END(RESET) clears the workspace it was read from.
  Snapshot RunWay(bool runs, const std::string& text, const std::vector<std::string>& series,
                  const std::vector<std::string>& reals, int64_t* runs_done) {
    SetBlockEvaluation(runs);
    Snapshot s;
    // The counter carries on from one program to the next, so only the difference belongs to this
    // run.
    const int64_t before = BlockRunsDone();
    s.output = Run("END(RESET)\n" + text, &s.status);
    *runs_done = BlockRunsDone() - before;
    for (const std::string& name : series) {
      auto* rec = Variable<SeriesRecord>(name.c_str());
      if (!rec) {
        // A series that does not exist still gets an item, so position k means the same name in
        // both snapshots.
        s.series.push_back(name + ": none");
        continue;
      }
      std::string d = name + ": " + std::to_string(rec->allocFirst) + ".." + std::to_string(rec->allocLast) +
                      " defined " + std::to_string(rec->definedFirst) + ".." + std::to_string(rec->definedLast) + " ";
      // Both ends of the allocated range count, hence the +1: entries 1 to 700 of 8 bytes give
      // 5600 bytes. Storage outside the defined range is copied too, so a stray write there shows
      // up as a difference.
      if (rec->base) d.append(reinterpret_cast<const char*>(rec->base),
                              static_cast<size_t>(rec->allocLast - rec->allocFirst + 1) * rec->elementSize);
      s.series.push_back(d);
    }
    for (const std::string& name : reals) {
      const double* v = Variable<double>(name.c_str());
      // Stands for a variable that does not exist. Read as a double these bits are about 2.8e-319,
      // so an absent variable differs from one holding 0.0.
      uint64_t bits = 0xDEAD;
      if (v) std::memcpy(&bits, v, sizeof bits);
      s.reals.push_back(bits);
    }
    return s;
  }

  // Runs the program both ways; the path says whether the runs must have been
  // taken (at least once) or must not have been.
  void Same(const std::string& setup, const std::string& text, const std::vector<std::string>& series,
            const std::vector<std::string>& reals, Path path) {
    int64_t entry_runs = 0, block_runs = 0, data_runs = 0;
    // The data and setup contain SET statements that may themselves go by runs. If they took 2
    // runs and the full program 5, the statements under test took 3; without this baseline a
    // kEntries case would be blamed for its setup.
    RunWay(true, kData + setup, {}, {}, &data_runs);
    const Snapshot plain = RunWay(false, kData + setup + text, series, reals, &entry_runs);
    const Snapshot runs = RunWay(true, kData + setup + text, series, reals, &block_runs);
    // The reference must come from the entry-by-entry machine alone, or the comparison would check
    // the runs against themselves.
    EXPECT_EQ(entry_runs, 0);
    if (path == Path::kRuns) { EXPECT_GT(block_runs, data_runs) << "computed entry by entry"; }
    if (path == Path::kEntries) { EXPECT_EQ(block_runs, data_runs) << "computed by runs"; }
    // Setting this environment variable to any value prints the output of the run way, for looking
    // at a case by eye.
    if (std::getenv("SETRUNS_SHOW")) std::printf("%s\n", runs.output.c_str());
    EXPECT_EQ(plain.status, runs.status);
    EXPECT_EQ(plain.output, runs.output);
    // The loop below indexes both vectors, so a difference in size has to end the function here.
    ASSERT_EQ(plain.series.size(), runs.series.size());
    // The strings hold raw storage bytes; comparing inside EXPECT_TRUE makes a failure print the
    // series name and not those bytes.
    for (size_t k = 0; k < plain.series.size(); ++k)
      EXPECT_TRUE(plain.series[k] == runs.series[k]) << series[k] << " differs";
    EXPECT_EQ(plain.reals, runs.reals);
  }
};

// Statements whose path should not count belong in setup, since Same subtracts the runs they take.
struct Case {
  const char* name;
  const char* setup;    // after kData
  const char* program;  // after the setup: the statements whose path counts
  std::vector<std::string> series;
  std::vector<std::string> reals;
  Path path;
};

// The path applies to a row as a whole: kRuns is met by one run beyond the baseline, so a row may
// mix in statements that go entry by entry. The equality of results covers the series and reals
// listed in the row, besides output and status.
TEST_F(SetRunsTest, EachFormGivesWhatEntryByEntryGives) {
  // Several rows sit on the edge of 32 bits over entries 1 to 700. T*3067833 reaches 2147483100 at
  // T=700 and still fits, and -T-2147482948 ends exactly at -2147483648. T*T*T*7 is 2143274168 at
  // T=674 and passes the limit at T=675, in the middle of the range. KZ is 300, so 1000/(T-KZ)
  // divides by zero at entry 300 alone.
  const Case cases[] = {
      {"arithmetic, functions, lags and leads", "",
       "SET A = 2*X+LOG(X)-SQRT(Y{2})*EXP(X/100)+ABS(Y{-3})\n"
       "SET B = X**2 - Y**0.5 + X/Y - X/0.0 + R1*K1\n",
       {"A", "B"}, {}, Path::kRuns},
      {"no value against the missing value", "",
       // X{1} outside the series has no value at all; %NA is a value that is missing.
       "SET A = X{1} == %NA\nSET B = %NA == X{1}\nSET C = X{1} >= Y{-60}\n"
       "SET D = (X{1} .AND. 0.0) + 0\nSET E = (0.0 .AND. X{1}) + 0\nSET F = %VALID(X{1})+%VALID(Y)\n"
       "SET G = %IF(X{1}>0, X{1}, Y{1})\n",
       {"A", "B", "C", "D", "E", "F", "G"}, {}, Path::kRuns},
      {"INTEGER and REAL mixed, up to the 32-bit limit", "",
       "SET A = T/3 + K1*T - T**2 + %MOD(T,7) - %IMAX(T,350) + 0.5*%CLOCK(T,12)\n"
       "SET B = FLOAT(T*3067833) + FIX(X) + %IABS(-T) + FLOAT(-T-2147482948)\n"
       "SET C = 2**(T/100) + T**-1 + (-2)**(T/200)\n"
       "SET D = (T>5) + (T==7) + (T<>8) + (T>=K1 .AND. T<=600) + .NOT.(T==3)\n"
       "SET E = X{K1} + X{-K1} + X(T-3) + X(5) + X(T+1000)\n",
       {"A", "B", "C", "D", "E"}, {}, Path::kRuns},
      {"functions on missing and out-of-domain values", "",
       "SET A = LOG(X) + %ROUND(X,1) + %MAX(X,Y) + %MIN(X,%NA) + %CDF(X/100) + %TANH(Y/10)\n"
       "SET B = EXP(X) + %SIGN(X) + %FRAC(X) + %GAMMA(X/50) + %ACOS(X/100)\n",
       {"A", "B"}, {}, Path::kRuns},
      {"%IF taking one branch, the other or both", "",
       "SET A = %IF(T>800, 1.0, X)\nSET B = %IF(T<2000, X, 1.0)\n"
       "SET C = %IF(X>0, %IF(Y>0, X*Y, -1.0), %IF(T>300, %NA, 2.0))\n"
       "SET D = %IF(X, T, -T) + 0.0\n",
       {"A", "B", "C", "D"}, {}, Path::kRuns},
      {"partial ranges, new and existing series", "",
       "SET A 20 500 = X+1\nSET A 400 700 = T\nSET B 5 6 = 1\nSET C 1 1 = X{-1}\nSET D 690 700 = 1\n"
       "SET D 250 600 = X*2\n",
       {"A", "B", "C", "D"}, {}, Path::kRuns},
      {"SMP masks and the SMPL", "",
       "SET(SMP=X>0) A = T\nSET A2 = 7\nSET(SMP=X>0) A2 = T\nSET(SMP=%VALID(Y)) B 1 700 = Y*2\n"
       "SMPL 10 600\nSET C = X\nSET C2 = 1\nSET C2 = T\nSMPL\n"
       "SMPL(SER=T<50.OR.T>515)\nSET D = X+1\nSET(SMP=T<>520) E = 1\nSMPL\n"
       "SET(SCR,SMP=X>0) F = T\n",
       {"A", "A2", "B", "C", "C2", "D", "E", "F"}, {}, Path::kRuns},
      {"the written series at a lag: earlier entries of the same run need the machine",
       "SET A = T\nSET B = T\n", "SET A 2 700 = A{1}+1\nSET B 2 700 = B{1}*0.5+B{2}\n",
       {"A", "B"}, {}, Path::kEntries},
      {"the written series at a lead, at its own entry, far back, with SCR", "",
       "SET A = T\nSET A = A{-1}+A+1\nSET B = T\nSET B = B{300}+1\nSET C = T\nSET(SCR) C 2 700 = C{1}+1\n"
       "SET D = X\nSET D = D(3)*2 + D(600)\nSET E = T\nSET E = E{K1}+1\n",
       {"A", "B", "C", "D", "E"}, {}, Path::kRuns},
      {"entries gathered through an INTEGER index series: drawn, shifted, out of range, with gaps",
       "SEED 7\nBOOT DRAW 1 700\nBOOT D2 20 650\nDECLARE SERIES[INTEGER] IX\n"
       "GSET IX 1 690 = FIX(%IF(%MOD(T,13)==0, 0, %IF(%MOD(T,17)==0, 900, 701-T)))\n",
       "SET A = X(DRAW(T))\nSET B = Y(DRAW(T)+1)*2 + X{1}\nSET C = X(IX(T)) + X(IX(T)-K1) + FLOAT(IX(T))\n"
       "SET D = X(D2(T))\nSET E 30 600 = LOG(Y(D2(T)))+T\nSET F = X(DRAW(701-T)) + FLOAT(DRAW{2})\n"
       "SET G = X\nSET G = G(DRAW(T))\nSST / X(DRAW(T))>>S1 Y(IX(T))>>S2\n",
       {"A", "B", "C", "D", "E", "F", "G"}, {"S1", "S2"}, Path::kRuns},
      {"a panel calendar: an index series that points into another individual", "",
       "CALENDAR(PANEL=100)\nALLOCATE 7//100\nSET P = T\nSEED 3\nBOOT DRAW 1 700\nSET Q = P(DRAW(T))\n"
       "SET R = P(DRAW(T{1}))\n",
       {"P", "Q", "R"}, {}, Path::kRuns},
      {"FIR and a one-entry range", "",
       "SET(FIR=100) A = T*2\nSET(FIR=5) B 3 3 = 1\nSET(FIR=1) C 1 700 = C{1}+1\n",
       {"A", "B", "C"}, {}, Path::kRuns},
      {"INTEGER results outside 32 bits are an error at the entry, inside a run", "",
       "SET A = FLOAT(T*T*T*7)\n", {"A"}, {}, Path::kEither},
      {"an INTEGER division by zero warns at its entry", "",
       "SET A = FLOAT(1000/(T-KZ))\nSET B = FLOAT(%MOD(T,5)/(T-650))\n",
       {"A", "B"}, {}, Path::kRuns},
      {"SST: sums, products, extremes, means, several expressions, masks", "",
       "SST / X>>S1 Y*2>>S2 T>>S3\nDISPLAY %NOBS\nSST(PRO) 1 20 X/10>>S4\nSST(MAX) / Y>>S5\nDISPLAY %MAXENT\n"
       "SST(MIN) / X>>S6\nDISPLAY %MINENT\nSST(MEA,SMP=X>0) / X>>S7\nDISPLAY %NOBS\n"
       "SST(SMP=T>9999) / X>>S8\nSST(MAX) 600 700 Y>>S9\nDISPLAY %MAXENT S1 S2 S3 S4 S5 S6 S7 S8 S9\n",
       {}, {"S1", "S2", "S3", "S4", "S5", "S6", "S7", "S8", "S9"}, Path::kRuns},
      {"GSET of a REAL series", "",
       "GSET A = X*2+T\nGSET(SMP=X>0) A = Y{1}\nGSET B 5 500 = X{1}\nGSET C = T\nGSET C 2 700 = C{1}+1\n",
       {"A", "B", "C"}, {}, Path::kRuns},
      {"a panel calendar: lags do not cross individuals", "",
       "CALENDAR(PANEL=100)\nALLOCATE 7//100\nSET P = T\nSET Q = P{1}+P{-2}+P(T-150)\nSST / P{3}>>S1\n",
       {"P", "Q"}, {"S1"}, Path::kRuns},
      {"code the runs do not take: a user function, a vector, an assignment", "",
       "FUNCTION DOUBLE V\nTYPE REAL DOUBLE V\nCOMPUTE DOUBLE = 2*V\nEND\n"
       "SET A = DOUBLE(X)\nDECLARE VECTOR VV(3)\nCOMPUTE VV = ||1,2,3||\nSET B 1 3 = VV(T)\nSET C = R1 += 1.0\n",
       {"A", "B", "C"}, {"R1"}, Path::kEither},
      {"errors raised at an entry in the middle of the range", "",
       "DECLARE VECTOR VV(300)\nCOMPUTE VV = %CONST(1.0)\nSET A = X\nSET A = VV(T)*2\n",
       {"A"}, {}, Path::kEither},
      {"a procedure's series parameter and locals", "",
       "PROCEDURE P S\nTYPE SERIES S\nLOCAL REAL L\nCOMPUTE L = 2.0\nSET A = X + S{1}*L\nSST / S*L>>S1\nEND\n"
       "@P Y\n",
       {"A"}, {"S1"}, Path::kRuns},
      {"an omitted series parameter is a series that is not there: each entry ends with no value", "",
       "PROCEDURE P S\nTYPE SERIES S\nSET A = X + S\nSET B = S{1}*2\nSST / S>>S1\nEND\n@P\n",
       {"A", "B"}, {"S1"}, Path::kEither},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Same(c.setup, c.program, c.series, c.reals, c.path);
  }
}

// An installed panel test is asked for every entry read, panel calendar or not.
TEST_F(SetRunsTest, AnInstalledPanelTestIsAskedAsByTheMachine) {
  // Pretends that individuals are 7 entries long, whatever the calendar says. Entry 8 with lag 1
  // gives 0-1=-1 and is refused, entry 9 gives 1-1=0 and is allowed, and entry 5 with lag -3 gives
  // 4+3=7, past the end.
  const LagStaysInIndividualFn old = SetLagStaysInIndividualHook([](int32_t entry, int32_t lag) {
    const int32_t at = (entry - 1) % 7 - lag;
    return at >= 0 && at < 7;
  });
  Same("", "SET Q = X{1}+X{-3}+X(T-9)\nSST / X{2}>>S1\nGSET G = X{1}\n", {"Q", "G"}, {"S1"}, Path::kRuns);
  // The hook has to stay in place through all runs inside Same. A fatal check there returns only
  // from Same, so this restore is still reached.
  SetLagStaysInIndividualHook(old);
}

// Random expressions over the pieces the runs know (and a few they do not),
// each set into a new series, into an existing one and summed.
std::string RandomExpression(std::mt19937& rng, int depth) {
  // Atoms are returned or passed as arguments, so a percent sign is written once. The two tables
  // below are format strings, where a literal percent sign has to be doubled.
  static const char* const kAtoms[] = {"X", "Y", "X{1}", "Y{-2}", "X{3}", "T", "2.5", "3", "%NA", "R1", "K1",
                                       "X(5)", "Y(T-2)", "0.0", "-1", "X{K1}", "(T-350)"};
  static const char* const kUnary[] = {"-(%s)", "LOG(%s)", "EXP((%s)/50)", "SQRT(%s)", "ABS(%s)", "%%VALID((%s)+0.0)",
                                       "FIX(%s)", "%%ROUND(%s,2)", ".NOT.(%s)", "SIN(%s)"};
  static const char* const kBinary[] = {"(%s)+(%s)", "(%s)-(%s)", "(%s)*(%s)", "(%s)/(%s)", "(%s)**(%s)",
                                        "(%s)==(%s)", "(%s)<(%s)", "(%s)>=(%s)", "(%s).AND.(%s)", "(%s).OR.(%s)",
                                        "%%MAX(%s,%s)", "%%IF(%s,%s,%s)", "%%MOD(FIX(%s),FIX(%s)+7)"};
  std::uniform_int_distribution<int> pick(0, 99);
  // Depth 0 forces an atom, which ends the recursion; above that a quarter of the draws stop
  // early, so the trees vary in shape.
  if (depth == 0 || pick(rng) < 25) return kAtoms[pick(rng) % std::size(kAtoms)];
  // The longest text at depth 4 is 982 characters, from three nested %IF levels around a %MOD. It
  // roughly triples with each level, so depth 6 could exceed this buffer and snprintf would cut
  // the expression short.
  char buf[4096];
  if (pick(rng) < 30) {
    const std::string a = RandomExpression(rng, depth - 1);
    std::snprintf(buf, sizeof buf, kUnary[pick(rng) % std::size(kUnary)], a.c_str());
  } else {
    // The operands are drawn in separate initializers, which run in order; as function arguments
    // their order would be unspecified and the seed would not fix the text. The third is drawn
    // even when the form takes two, so it uses up random numbers either way.
    const std::string a = RandomExpression(rng, depth - 1), b = RandomExpression(rng, depth - 1),
                      c = RandomExpression(rng, depth - 1);
    const char* form = kBinary[pick(rng) % std::size(kBinary)];
    // The table entry is compared before formatting, so both percent signs are still there. %IF is
    // the one form with three operands and needs its own call.
    if (std::strncmp(form, "%%IF", 4) == 0) std::snprintf(buf, sizeof buf, "%%IF(%s,%s,%s)", a.c_str(), b.c_str(), c.c_str());
    else std::snprintf(buf, sizeof buf, form, a.c_str(), b.c_str());
  }
  return buf;
}

TEST_F(SetRunsTest, RandomExpressionsGiveWhatEntryByEntryGives) {
  // A fixed seed repeats the same programs from run to run. The distribution's algorithm is left
  // to the standard library, so another library may produce different expressions.
  std::mt19937 rng(20261214);
  for (int program = 0; program < 8; ++program) {
    std::string text;
    std::vector<std::string> series, reals;
    // Each expression goes into a new series N, into W over entries 50 to 690, and into a sum S. W
    // is first filled with X, so its entries 1 to 49 and 691 to 700 show whether a partial SET
    // leaves its surroundings alone.
    for (int k = 0; k < 20; ++k) {
      const std::string e = RandomExpression(rng, 4);
      const std::string n = std::to_string(k);
      // A compile error in a random expression is the same both ways, and so is the rest.
      text += "SET N" + n + " = " + e + "\nSET W" + n + " = X\nSET W" + n + " 50 690 = " + e + "\nSST / " + e +
              ">>S" + n + "\n";
      series.push_back("N" + n);
      series.push_back("W" + n);
      reals.push_back("S" + n);
    }
    // A failure then prints the whole generated program, which can be run again on its own.
    SCOPED_TRACE(text);
    Same("", text, series, reals, Path::kRuns);
  }
}

}  // namespace
