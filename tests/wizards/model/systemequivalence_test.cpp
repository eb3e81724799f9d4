// The VAR, forecast, graph and DREV wizards' texts do what the same
// instructions written by hand in another form do: the same estimates,
// forecasts, responses, graph recordings and graph fonts, bit for bit.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "graphics/record/recorder.h"
#include "graphics/style/fonts.h"
#include "tests/wizards/equivalence_fixture.h"
#include "wizards/model/drevwizard.h"
#include "wizards/model/graphfonts.h"
#include "wizards/model/graphwizards.h"
#include "wizards/model/varwizards.h"

namespace {

// Model M is estimated from 1990:3, the first month with two lags of data, to 1995:6, so the
// forecasts below start at 1995:7, past the sample. S is given by its lower triangle, one row
// after another, and serves as the covariance of the impulse responses.
const std::string kVarWorkspace = std::string(kMonthlyWorkspace) +
                                  "SYSTEM(MODEL=M)\nVARIABLES X Y\nLAGS 1 2\nDET CONSTANT\nEND(SYSTEM)\n"
                                  "ESTIMATE(NOPRINT) 1990:3 1995:6\n"
                                  "DECLARE SYMMETRIC S(2,2)\nCOMPUTE S = ||1.0|0.5,2.0||\n";
// With a named equation (a plain SYSTEM would take its number).
const std::string kEquationWorkspace =
    kVarWorkspace + "LINREG(NOPRINT,DEFINE=EQ) Y 1990:2 1995:6\n# CONSTANT X X{1}\n";

// The series of VECTOR and RECTANGULAR arrays to the last digit.
const std::string kFullPrint = "PRINT(PICTURE=\"*.#################\") ";

// Starts from an empty memory, so what an earlier case made the wizard remember can't reach the
// next case's fields.
VARState Var(const char* lags) {
  VARState s = VARInitialState(VARMemory{}, {"X", "Y"});
  s.lags = lags;
  s.deterministic = "Constant";
  return s;
}

TEST_F(WizardEquivalence, VARSetupAndForecasts) {
  const std::string& w = kVarWorkspace;
  // Reserved values of the last estimate, copied into REALs.
  const std::string fit = "COMPUTE LL = %LOGL, NO = 1.0*%NOBS\n";
  // The hand-written texts differ on purpose in form: entry numbers for dates, shortened option
  // names, defaults spelled out or left out. The calendar starts at 1990:1, so 1995:7 is entry
  // 5*12+7 = 67. Rows for single series name them; arrays of series are printed in full instead,
  // and estimates are compared through the REALs that `fit` sets.
  const Equivalence cases[] = {
      {"VAR by lag count", w, [] { return AcceptVAR(Var("2"), &RememberedVAR()); },
       "SYSTEM\nVARIABLES X Y\nLAGS 1 2\nDET CONSTANT\nEND(SYSTEM)\nESTIMATE", {}, fit, {"LL", "NO"}},
      {"VAR with a range", w,
       [] {
         VARState s = Var("1 TO 2");
         s.name = "W";
         s.start = "1991:1";
         s.end = "1995:6";
         return AcceptVAR(s, &RememberedVAR());
       },
       "SYSTEM(MODEL=W)\nVARIABLES X Y\nLAGS 1 2\nDET CONSTANT\nEND(SYSTEM)\nESTIMATE 13 66", {}, fit, {"LL", "NO"}},
      {"Bayesian VAR", w,
       [] {
         // The hand text names TYPE=SYMMETRIC but no LAGTYPE, so this row holds only while
         // harmonic decay and the symmetric prior are the defaults of SPECIFY.
         VARState s = Var("2");
         s.model_type = kVarBayesian;
         s.tight = "0.2";
         s.relative = "0.5";
         s.decay_type = kVarDecayHarmonic;
         s.decay = "1";
         return AcceptVAR(s, &RememberedVAR());
       },
       "SYSTEM\nVARIABLES X Y\nLAGS 1 TO 2\nDET CONSTANT\nSPECIFY(TYPE=SYMMETRIC,TIGHT=0.2,DECAY=1.0) 0.5\n"
       "END(SYSTEM)\nESTIMATE",
       {}, fit, {"LL", "NO"}},
      {"single-equation forecast", kEquationWorkspace,
       [] {
         // No equation is chosen here, so the wizard uses the last regression. The workspace ends
         // with the LINREG that defines EQ, which makes EQUATION=EQ in the hand text the same
         // equation. Six steps from 1995:7 end at 1995:12.
         UForecastState s = UForecastInitialState(UForecastMemory{});
         s.output = "F";
         s.other = "SE";
         s.start = "1995:7";
         s.steps = "6";
         return AcceptUForecast(s, &RememberedUForecast());
       },
       "UFORECAST(EQUATION=EQ,STDERRS=SE) F 1995:7 1995:12", {"F", "SE"}},
      {"static single-equation forecast", kEquationWorkspace,
       [] {
         // The reverse of the row above: the wizard names EQ and the hand text relies on the last
         // regression. 1994:1 is entry 4*12+1 = 49.
         UForecastState s = UForecastInitialState(UForecastMemory{});
         s.equation = "EQ";
         s.action = kUfStatic;
         s.output = "F";
         s.other = "E";
         s.start = "1994:1";
         s.end = "1995:6";
         return AcceptUForecast(s, &RememberedUForecast());
       },
       "UFORECAST(STATIC,ERRORS=E) F 49 66", {"F", "E"}},
      {"VAR forecast", w,
       [] {
         VARForecastState s = VARForecastInitialState(VARForecastMemory{});
         s.start = "1995:7";
         s.steps = "6";
         s.output = "FC";
         s.other = "SE";
         return AcceptVARForecast(s, &RememberedVARForecast());
       },
       "DECLARE VECTOR[SERIES] FC SE\nFORECAST(MODEL=M,FROM=67,TO=72,RESULTS=FC,STDERRS=SE)",
       {}, kFullPrint + "1995:7 1995:12 FC SE\n"},
      {"impulse responses", w,
       [] {
         VARForecastState s = VARForecastInitialState(VARForecastMemory{});
         s.action = kVfImpulse;
         s.steps = "12";
         s.covariance = kCvInputCovariance;
         s.matrix = "S";
         s.output = "IR";
         return AcceptVARForecast(s, &RememberedVARForecast());
       },
       "DECLARE RECTANGULAR[SERIES] IR\nIMPULSE(MOD=M,STE=12,CV=S,RES=IR)", {}, kFullPrint + "1 12 IR\n"},
  };
  for (const Equivalence& e : cases) Check(e);
}

TEST_F(WizardEquivalence, GraphRecordingsAndFonts) {
  const std::string plot = (dir_ / "g.rgf").string();
  const std::string setup = std::string(kMonthlyWorkspace) + "OPEN PLOT '" + plot + "'\n";
  // The old file is removed first, so a run that records nothing can't be compared by the bytes of
  // the run before. CLOSE PLOT comes before the read so that the recording is complete.
  auto recording = [&](const std::string& text) {
    std::filesystem::remove(plot);
    RunOk(setup + text + "CLOSE PLOT\n");
    std::ifstream in(plot, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  };
  RunOk(setup);
  GraphState s = GraphInitialState(GraphMemory{});
  s.base = {"X", "Y"};
  s.overlay = {"Z"};
  s.header = "say \"hi\"";
  s.key = 2;
  s.max = "300";
  WizardOutcome o = AcceptGraph(s, &RememberedGraph());
  ASSERT_TRUE(o.accepted) << Describe(o);
  const std::string by_wizard = recording(o.text);
  // A recording that could not be opened reads as an empty string, and two empty strings are
  // equal; the size check keeps that from passing.
  EXPECT_GT(by_wizard.size(), 100u);
  // The count 3 covers two base series and one overlay. Comparing inside EXPECT_TRUE makes a
  // failure show the wizard's text and not the binary recordings.
  EXPECT_TRUE(by_wizard == recording("GRAPH(HEADER='say \"hi\"',KEY=UPR,MAX=300.0,OVERLAY=LINE) 3\n# X\n# Y\n# Z\n"))
      << o.text;

  // Graph Settings: the fonts GRPARM leaves, as %GRPARM shows them.
  RunOk(std::string(kMonthlyWorkspace) + "GRPARM(BOLD) HEADER 24\n");
  // Built after GRPARM has run, because the list starts from the fonts in force and only rows that
  // differ from them are written.
  GraphFontList fonts;
  fonts.SetCode(0, PackFontCode(30, true, false, 0));
  fonts.SetCode(2, PackFontCode(11, false, true, FontTableFind("Times-Roman")));
  o = AcceptGrparm(fonts);
  ASSERT_TRUE(o.accepted);
  const std::string show = "COMPUTE G = %GRPARM()\nDISPLAY G\n";
  const std::string before = std::string(kMonthlyWorkspace) + "GRPARM(BOLD) HEADER 24\n";
  // Each call starts again from the bold 24 point header. The output is cut at DISPLAY G, since
  // the echoed GRPARM lines before it differ between the two forms.
  auto shown = [&](const std::string& text) {
    const std::string out = RunOk(before + text + "COMPUTE G = %GRPARM()\nDISPLAY G\n");
    return out.substr(out.find("DISPLAY G"));
  };
  EXPECT_EQ(shown(o.text), shown("GRPARM(BOLD) HEA 30\nGRPARM(ITALIC,FONT=\"Times-Roman\") FOOT 11\n")) << o.text;
  ResetFontTable();
}

// The DREV wizard's whole text runs: its SOURCE line loads the procedure from
// the folder of the setting (a path with blanks), and the call hands it the
// options and the card of variables.
TEST_F(WizardEquivalence, DrevSourceLineLoadsTheProcedure) {
  const std::filesystem::path folder = dir_ / "drev procs";
  std::filesystem::create_directories(folder);
  // The procedure takes the call's options and reads its card.
  std::ofstream(folder / "drev.src") << "PROCEDURE DREV\n"
                                        "OPTION INTEGER LAGS 1\n"
                                        "OPTION CHOICE DETTREND 1 NONE CIMEAN DRIFT CIDRIFT\n"
                                        "DECLARE VECTOR[INTEGER] V\n"
                                        "ENTER(VARYING) V\n"
                                        "DISPLAY \"DREV loaded\" LAGS DETTREND %ROWS(V)\n"
                                        "END\n";
  RunOk(kMonthlyWorkspace);
  // The monthly workspace defines no DREV, so the wizard has to find the file and write a SOURCE
  // line.
  DREVState s = DREVInitialState(DREVMemory{}, {"X", "Y"});
  DREVLookup lookup;
  const WizardOutcome o = AcceptDREV(s, folder.string(), &lookup, &RememberedDREV());
  ASSERT_TRUE(o.accepted) << Describe(o);
  const std::string source = o.text.substr(0, o.text.find('\n') + 1);
  EXPECT_EQ(source, "SOURCE '" + (folder / "drev.src").string() + "'\n");
  const std::string out = RunOk(std::string(kMonthlyWorkspace) + o.text);
  // The numbers are LAGS=2, DETTREND as the fourth choice (CIDRIFT) and two variables on the card.
  // Both options default to 1 in the procedure, so 2 and 4 show that the call's values arrived.
  EXPECT_NE(out.find("DREV loaded 2 4 2"), std::string::npos) << out;
}

}  // namespace
