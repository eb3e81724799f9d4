// The VAR, forecast, graph and DREV wizards' OK: exact texts of accepted
// states, refusals with the field they focus, what they remember.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "graphics/record/recorder.h"
#include "graphics/style/fonts.h"
#include "tests/wizards/wizard_fixture.h"
#include "wizards/model/drevwizard.h"
#include "wizards/model/graphfonts.h"
#include "wizards/model/graphwizards.h"
#include "wizards/model/varwizards.h"

namespace {

// The monthly workspace with a regression, a defined and estimated VAR M, a
// named equation EQ and a SYMMETRIC S.
const std::string kSystemWorkspace = std::string(kMonthlyWorkspace) +
                                     "SYSTEM(MODEL=M)\nVARIABLES X Y\nLAGS 1 2\nDET CONSTANT\nEND(SYSTEM)\n"
                                     "ESTIMATE(NOPRINT)\n"
                                     "LINREG(NOPRINT,DEFINE=EQ) Y\n# CONSTANT X\n"
                                     "DECLARE SYMMETRIC S(2,2)\nCOMPUTE S = ||1.0|0.5,2.0||\n"
                                     "DECLARE RECTANGULAR FM(2,2)\nCOMPUTE FM = ||1.0,0.0|0.5,2.0||\n";

// Gives each test a workspace holding something of every kind the wizards look up: series, a REAL,
// a model, a named equation and matrices. Most tests build one valid base state, let a table of
// rows change a copy of it, and hand the result to the wizard's accept function. That function
// checks names and formulas against the workspace as it stands, so the workspace has to be run
// before a state is made.
class SystemWizardTexts : public WizardWorkspaceTest {
 protected:
  void SetUp() override {
    WizardWorkspaceTest::SetUp();
    RunOk(kSystemWorkspace);
  }
};

// One row of a table: `change` edits a copy of the base state, and `what` names the row in a
// failure. A field of 0 or more makes the row a refusal and is the control that must get the
// focus.
template <class State>
struct Case {
  const char* what;
  std::function<void(State*)> change;
  const char* text;  // the accepted text, or the refusal's message
  int field = -1;    // -1: accepted
};

// Takes the accept call as a parameter because each wizard has its own memory type; the caller
// decides whether its rows share one memory or get a new one each. Every row starts from an
// untouched copy of the base, so rows can be added or moved without changing what the others test.
template <class State, class Accept>
void CheckCases(const State& base, const std::vector<Case<State>>& cases, Accept accept) {
  for (const Case<State>& c : cases) {
    SCOPED_TRACE(c.what);
    State s = base;
    c.change(&s);
    const WizardOutcome o = accept(s);
    if (c.field < 0) {
      EXPECT_TRUE(o.accepted) << Describe(o);
      EXPECT_EQ(o.text, c.text);
    } else {
      // "!": the message is another part's (a field or compile check).
      EXPECT_FALSE(o.accepted) << Describe(o);
      if (c.text[0] != '!') {
        EXPECT_EQ(o.refusal.message, c.text);
      }
      // Also holds for the "!" rows: their wording is left open, but the refusal must still say
      // something and point at the right field.
      EXPECT_FALSE(o.refusal.message.empty());
      EXPECT_EQ(o.refusal.field, c.field) << o.refusal.message;
    }
  }
}

// Follows one wizard through its three stages: the state and the visible fields it opens with, the
// text or refusal on OK, and the values the next opening gets back from memory.
TEST_F(SystemWizardTexts, VARSetup) {
  using namespace var_ids;
  VARMemory memory;
  VARState base = VARInitialState(memory, {"X", "Y"});
  // Each name is followed by a blank, so the user can type the next one at once; the VARIABLES
  // line is written without the last blank.
  EXPECT_EQ(base.endogenous, "X Y ");
  EXPECT_EQ(base.tight, "0.15");
  // Visibility also decides what OK reads. The rows below put values into hidden fields, and these
  // must neither appear in the text nor cause a refusal.
  EXPECT_FALSE(VARVisible(kVarDefineOnly, kVarStandardOLS, kVarDecayNone).sample);
  EXPECT_FALSE(VARVisible(kVarDefineAndEstimate, kVarBayesian, kVarDecayNone).decay);
  EXPECT_TRUE(VARVisible(kVarDefineAndEstimate, kVarBayesian, kVarDecayGeometric).decay);
  // A single count above 1 stands for all lags up to it, so "4" becomes LAGS 1 TO 4 in each row
  // that leaves this field alone.
  base.lags = "4";
  // EQ holds equation number 1, so an unnamed system of two variables is written as SYSTEM 2 TO 3;
  // rows with a model name need no numbers. In the lags field a lone "1" stays 1, several tokens
  // are kept as typed in upper case, and an empty field drops the LAGS line. The DET line is
  // written even when it is empty.
  const std::vector<Case<VARState>> cases = {
      {"one lag count", [](VARState*) {}, "SYSTEM 2 TO 3\nVARIABLES X Y\nLAGS 1 TO 4\nDET\nEND(SYSTEM)\nESTIMATE\n"},
      {"three numbers", [](VARState* s) { s->lags = "1 2 4"; },
       "SYSTEM 2 TO 3\nVARIABLES X Y\nLAGS 1 2 4\nDET\nEND(SYSTEM)\nESTIMATE\n"},
      {"range tokens", [](VARState* s) { s->lags = "1 to 2 6"; },
       "SYSTEM 2 TO 3\nVARIABLES X Y\nLAGS 1 TO 2 6\nDET\nEND(SYSTEM)\nESTIMATE\n"},
      {"lag 1 alone", [](VARState* s) { s->lags = "1"; },
       "SYSTEM 2 TO 3\nVARIABLES X Y\nLAGS 1\nDET\nEND(SYSTEM)\nESTIMATE\n"},
      {"no lags", [](VARState* s) { s->lags = ""; }, "SYSTEM 2 TO 3\nVARIABLES X Y\nDET\nEND(SYSTEM)\nESTIMATE\n"},
      {"define only, named, deterministic",
       [](VARState* s) {
         // Defining without estimating leaves out ESTIMATE, and with it the range. The name is put
         // in upper case, and the lag range Z{1 TO 2} comes out as the list Z{1 2}.
         s->action = kVarDefineOnly;
         s->name = "vm";
         s->deterministic = "constant Z{1 TO 2}";
         s->start = "1991:1";  // hidden: not read
       },
       "SYSTEM(MODEL=VM)\nVARIABLES X Y\nLAGS 1 TO 4\nDET Constant Z{1 2}\nEND(SYSTEM)\n"},
      {"range", [](VARState* s) { s->start = "1991:1"; },
       "SYSTEM 2 TO 3\nVARIABLES X Y\nLAGS 1 TO 4\nDET\nEND(SYSTEM)\nESTIMATE 1991:01 *\n"},
      {"bayesian",
       [](VARState* s) {
         // SPECIFY has to stand inside the system, between DET and END(SYSTEM). The relative
         // tightness is its parameter after the parentheses, not an option.
         s->model_type = kVarBayesian;
         s->tight = "0.2";
         s->relative = "0.5";
         s->decay_type = kVarDecayHarmonic;
         s->decay = "1";
       },
       "SYSTEM 2 TO 3\nVARIABLES X Y\nLAGS 1 TO 4\nDET\nSPECIFY(TIGHT=0.2,LAGTYPE=HARMONIC,DECAY=1) 0.5\nEND(SYSTEM)\nESTIMATE\n"},
      {"bayesian, mean, no decay",
       [](VARState* s) {
         // Without a decay type neither LAGTYPE nor DECAY is written, so the -3 does no harm.
         // TIGHT=0.15 and the closing 1 are the values the wizard opens with.
         s->model_type = kVarBayesian;
         s->mean = "0.9";
         s->decay = "-3";  // hidden: not read
       },
       "SYSTEM 2 TO 3\nVARIABLES X Y\nLAGS 1 TO 4\nDET\nSPECIFY(TIGHT=0.15,MEAN=0.9) 1\nEND(SYSTEM)\nESTIMATE\n"},
      {"no variables", [](VARState* s) { s->endogenous = " "; }, "You need at least one endogenous variable",
       kEndogenous},
      {"variable not a series", [](VARState* s) { s->endogenous = "X RR"; }, "RR is a REAL, not a SERIES",
       kEndogenous},
      {"bad lags", [](VARState* s) { s->lags = "TO 3"; }, "Improperly positioned TO", kLags},
      {"backward lags", [](VARState* s) { s->lags = "5 TO 1"; }, "!", kLags},
      {"name of a REAL", [](VARState* s) { s->name = "RR"; }, "RR is already in use as a REAL", kName},
      {"name of a model", [](VARState* s) { s->name = "M"; },
       "SYSTEM(MODEL=M)\nVARIABLES X Y\nLAGS 1 TO 4\nDET\nEND(SYSTEM)\nESTIMATE\n"},
      {"deterministic unknown", [](VARState* s) { s->deterministic = "QQ"; }, "Identifier QQ Isn't Recognizable",
       kDeterministic},
      {"relative above 1",
       [](VARState* s) {
         s->model_type = kVarBayesian;
         s->relative = "1.5";
       },
       "!", kRelative},
      {"tight empty",
       [](VARState* s) {
         s->model_type = kVarBayesian;
         s->tight = "";
       },
       "!", kTight},
      {"geometric decay above 1",
       [](VARState* s) {
         // The same field took 1 under harmonic decay in the row above; 1.5 under geometric decay
         // is out of range.
         s->model_type = kVarBayesian;
         s->decay_type = kVarDecayGeometric;
         s->decay = "1.5";
       },
       "!", kDecay},
  };
  // Each row gets its own memory, so `memory` still holds its starting values when the remembering
  // is tested below.
  CheckCases(base, cases, [](const VARState& s) {
    VARMemory m;
    return AcceptVAR(s, &m);
  });
  // The prior's numbers and the choices are remembered on OK.
  VARState b = base;
  // The state holds text while the memory holds numbers: "0.25" is read into 0.25 on OK and
  // written back as "0.25" for the next opening. Comparing the doubles exactly works because both
  // sides come from the same decimal digits.
  b.model_type = kVarBayesian;
  b.action = kVarDefineOnly;
  b.tight = "0.3";
  b.decay_type = kVarDecayGeometric;
  b.decay = "0.25";
  ASSERT_TRUE(AcceptVAR(b, &memory).accepted);
  EXPECT_EQ(memory.tight, 0.3);
  EXPECT_EQ(memory.decay, 0.25);
  EXPECT_EQ(memory.action, kVarDefineOnly);
  EXPECT_EQ(VARInitialState(memory, {}).decay, "0.25");
}

// Without a model name the system's equations go past the named ones a plain
// SYSTEM would take (EQ holds 1 here): the text runs, and EQ is left whole.
TEST_F(SystemWizardTexts, VARWithoutNameLeavesNamedEquations) {
  // An unnamed equation 1, EQ then at 2.
  const std::string eq_second = std::string(kMonthlyWorkspace) +
                                "SYSTEM\nVARIABLES X\nLAGS 1\nEND(SYSTEM)\nLINREG(NOPRINT,DEFINE=EQ) Y\n# CONSTANT X\n";
  // Each row pairs a workspace with the first line that its free equation numbers call for. In
  // `eq_second`, number 1 is unnamed and EQ sits at 2. Two variables would need 1 and 2 and so
  // would hit EQ, which moves them to 3 and 4; one variable fits at 1.
  struct Row {
    std::string setup;
    const char* endogenous;
    const char* first_line;
  } rows[] = {
      {kSystemWorkspace, "X Y", "SYSTEM 2 TO 3\n"},
      {kSystemWorkspace, "X", "SYSTEM 2\n"},
      {eq_second, "X Y", "SYSTEM 3 TO 4\n"},
      // Equation 1 is free for one variable: plain SYSTEM.
      {eq_second, "X", "SYSTEM\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.endogenous) + " after " + r.setup);
    const std::string& setup = r.setup;
    // The workspace must be in force before AcceptVAR is called, because the equation numbers it
    // writes depend on the equations defined at that moment.
    RunOk(setup);
    VARState s = VARInitialState(VARMemory{}, {});
    s.endogenous = r.endogenous;
    s.lags = "2";
    VARMemory m;
    const WizardOutcome o = AcceptVAR(s, &m);
    ASSERT_TRUE(o.accepted) << Describe(o);
    EXPECT_EQ(o.text.substr(0, o.text.find('\n') + 1), r.first_line);
    // The setup is run again together with the text, so the text meets the same numbering it was
    // written for. EQ has two regressors, the constant and X. An equation of the X Y system with
    // two lags would have 2*2 = 4, so a size of 2 shows that EQ was not overwritten in those rows.
    const std::string out = RunOk(setup + o.text + "DISPLAY %EQNSIZE(EQ)\n");
    EXPECT_EQ(out.find("##"), std::string::npos) << out;
    EXPECT_NE(out.find("\n2\n"), std::string::npos) << out;
  }
}

// The range rule is the main thing here: OK wants an end or a number of steps, and the end wins
// when both are given.
TEST_F(SystemWizardTexts, SingleEquationForecasts) {
  using namespace uforecast_ids;
  const UForecastState base = UForecastInitialState(UForecastMemory{});
  EXPECT_EQ(base.equation, "Last Regression");
  // The choice for the last regression comes first, then the named equations; the model M is not
  // among them.
  EXPECT_EQ(EquationChoiceNames(), (std::vector<std::string>{"Last Regression", "EQ"}));
  // The second output changes its meaning with the action. A null label means that the action has
  // no such field, and then its content is not read.
  EXPECT_STREQ(UForecastShown(kUfStatic, kShowNone).other, "Forecast errors");
  EXPECT_EQ(UForecastShown(kUfBootstrap, kShowNone).other, nullptr);
  // The last regression writes no EQUATION option, and dates are written with two-digit months.
  // When the range is incomplete, the focus depends on what was typed: with a start it goes to the
  // end, without one to the steps. The bootstrap row passes with neither.
  const std::vector<Case<UForecastState>> cases = {
      {"start and steps",
       [](UForecastState* s) {
         s->output = "F";
         s->start = "1995:1";
         s->steps = "8";
       },
       "UFORECAST(FROM=1995:01,STEPS=8) F\n"},
      {"end wins over steps",
       [](UForecastState* s) {
         // Eight steps from 1995:1 would end at 1995:8; the end 1995:6 is used and STEPS is left
         // out. With no output name the line ends at the parenthesis.
         s->start = "1995:1";
         s->end = "1995:6";
         s->steps = "8";
         s->other = "SE";
       },
       "UFORECAST(FROM=1995:01,TO=1995:06,STDERRS=SE)\n"},
      {"static, named equation, printed",
       [](UForecastState* s) {
         s->equation = "EQ";
         s->action = kUfStatic;
         s->output = "F";
         s->other = "E";
         s->print = kShowOutput;
       },
       "UFORECAST(EQUATION=EQ,STATIC,ERRORS=E,PRINT) F\n"},
      {"simulation in a window",
       [](UForecastState* s) {
         // RR is a REAL and would be refused as an output, so acceptance shows that the hidden
         // field was skipped. The apostrophe in the title makes the wizard choose double quotes.
         s->action = kUfSimulate;
         s->other = "RR";  // hidden: not read
         s->steps = "3";
         s->print = kShowWindow;
         s->title = "Y's paths";
       },
       "UFORECAST(STEPS=3,SIMULATE,WINDOW=\"Y's paths\")\n"},
      {"bootstrap", [](UForecastState* s) { s->action = kUfBootstrap; }, "UFORECAST(BOOTSTRAP)\n"},
      {"neither end nor steps", [](UForecastState*) {}, "You need to provide either a range or number of steps",
       kSteps},
      {"start without end or steps", [](UForecastState* s) { s->start = "1995:1"; },
       "You need to provide either a range or number of steps", kEnd},
      {"steps below 1", [](UForecastState* s) { s->steps = "0"; }, "!", kSteps},
      {"output a REAL",
       [](UForecastState* s) {
         s->steps = "2";
         s->output = "RR";
       },
       "RR is already in use as a REAL", kOutput},
      {"no title",
       [](UForecastState* s) {
         s->steps = "2";
         s->print = kShowWindow;
       },
       "Need window title", kTitle},
      {"title with both quotes",
       [](UForecastState* s) {
         // A title is delimited by whichever quote it does not contain; with both kinds inside,
         // neither delimiter works.
         s->steps = "2";
         s->print = kShowWindow;
         s->title = "it's \"odd\"";
       },
       "!", kTitle},
      {"title too long",
       [](UForecastState* s) {
         // One character past the limit of 255.
         s->steps = "2";
         s->print = kShowWindow;
         s->title = std::string(256, 'a');
       },
       "The window title has at most 255 characters", kTitle},
  };
  CheckCases(base, cases, [](const UForecastState& s) {
    UForecastMemory m;
    return AcceptUForecast(s, &m);
  });
  // Without a usable last regression.
  RunOk(kMonthlyWorkspace);
  // This state was made while a regression existed. The workspace has since been replaced by one
  // without, so the refusal shows that the last regression is checked on OK and not just when the
  // wizard opens. The steps are filled in so that the range can't be the reason.
  UForecastState s = base;
  s.steps = "2";
  const WizardOutcome o = AcceptUForecast(s, &RememberedUForecast());
  EXPECT_EQ(o.refusal.message, "No Preceding Regression or Last Regression\nIsn't in a Form Usable by UFORECAST");
  EXPECT_EQ(o.refusal.field, kEquation);
}

// One dialog writes five instructions, and the action decides which of its fields count.
TEST_F(SystemWizardTexts, VARForecasts) {
  using namespace varforecast_ids;
  VARForecastMemory memory;
  const VARForecastState base = VARForecastInitialState(memory);
  // M is the one model of the workspace, and the wizard opens with it chosen.
  EXPECT_EQ(base.model, "M");
  // Impulse responses are counted in steps from the shock, so the date fields go away; the matrix
  // field appears because the covariance is to be typed in.
  const VARForecastShown impulse = VARForecastVisible(kVfImpulse, kCvInputCovariance, kShowNone);
  EXPECT_FALSE(impulse.dates);
  EXPECT_TRUE(impulse.matrix);
  EXPECT_STREQ(impulse.output_label, "Results to");
  EXPECT_STREQ(VARForecastVisible(kVfStatic, 0, 0).other_label, "Errors to");
  // Dynamic and static forecasts both write FORECAST; the other actions write IMPULSE, ERRORS,
  // SIMULATE and HISTORY. The matrix becomes CV or FACTOR according to the covariance choice, and
  // is left out when it comes from the model.
  const std::vector<Case<VARForecastState>> cases = {
      {"dynamic",
       [](VARForecastState* s) {
         s->start = "1996:1";
         s->steps = "8";
         s->output = "FC";
         s->other = "SE";
       },
       "FORECAST(MODEL=M,FROM=1996:01,STEPS=8,RESULTS=FC,STDERRS=SE)\n"},
      {"static",
       [](VARForecastState* s) {
         // The second output is written as ERRORS here and as STDERRS in the dynamic row, although
         // both come from the same field.
         s->action = kVfStatic;
         s->start = "1994:1";
         s->end = "1995:12";
         s->other = "ER";
         s->print = kShowOutput;
       },
       "FORECAST(MODEL=M,FROM=1994:01,TO=1995:12,STATIC,ERRORS=ER,PRINT)\n"},
      {"impulse never dated",
       [](VARForecastState* s) {
         // Both dates are filled in and valid, yet STEPS alone is written, since this action takes
         // no dates.
         s->action = kVfImpulse;
         s->start = "1994:1";
         s->end = "1995:12";
         s->steps = "12";
         s->covariance = kCvInputCovariance;
         s->matrix = "S";
       },
       "IMPULSE(MODEL=M,STEPS=12,CV=S)\n"},
      {"errors with a factor",
       [](VARForecastState* s) {
         // FM is RECTANGULAR, which is accepted as a factor; a covariance, as in the row with S,
         // has to be SYMMETRIC.
         s->action = kVfErrors;
         s->steps = "6";
         s->covariance = kCvInputFactor;
         s->matrix = "FM";
         s->other = "ESE";
         s->print = kShowWindow;
         s->title = "Shares";
       },
       "ERRORS(MODEL=M,STEPS=6,FACTOR=FM,STDERRS=ESE,WINDOW='Shares')\n"},
      {"simulation", [](VARForecastState* s) {
         s->action = kVfSimulate;
         s->steps = "4";
         s->matrix = "junk";  // matrix from the model: not read
       },
       "SIMULATE(MODEL=M,STEPS=4)\n"},
      {"history",
       [](VARForecastState* s) {
         s->action = kVfHistory;
         s->start = "1995:1";
         s->end = "1995:12";
         s->output = "HD";
       },
       "HISTORY(MODEL=M,FROM=1995:01,TO=1995:12,RESULTS=HD)\n"},
      {"no model", [](VARForecastState* s) { s->model = ""; }, "This field must not be empty", kModel},
      {"model not a model", [](VARForecastState* s) { s->model = "RR"; }, "!", kModel},
      {"impulse without steps", [](VARForecastState* s) { s->action = kVfImpulse; }, "!", kSteps},
      {"neither end nor steps", [](VARForecastState*) {}, "You need to provide either a range or number of steps",
       kSteps},
      {"covariance not symmetric",
       [](VARForecastState* s) {
         s->action = kVfImpulse;
         s->steps = "2";
         s->covariance = kCvInputCovariance;
         s->matrix = "%LABEL(X)";
       },
       "!", kMatrix},
      {"covariance empty",
       [](VARForecastState* s) {
         s->action = kVfImpulse;
         s->steps = "2";
         s->covariance = kCvInputCovariance;
       },
       "This field must not be empty", kMatrix},
      {"output of the wrong kind",
       [](VARForecastState* s) {
         // S exists already as a SYMMETRIC, so it can't take the forecasts. New names such as FC
         // are accepted without a DECLARE.
         s->steps = "2";
         s->output = "S";
       },
       "S is already in use as a SYMMETRIC", kOutput},
      {"title too long",
       [](VARForecastState* s) {
         // The limit is 32 characters in this wizard, not the 255 of the single-equation one, and
         // 33 is the first length past it.
         s->steps = "2";
         s->print = kShowWindow;
         s->title = std::string(33, 'w');
       },
       "The window title has at most 32 characters", kTitle},
  };
  CheckCases(base, cases, [&memory](const VARForecastState& s) { return AcceptVARForecast(s, &memory); });
  // The rows share one memory, and the last accepted one is the history row. Refused rows after it
  // choose impulse responses, so this also shows that a refusal leaves the memory alone.
  EXPECT_EQ(memory.action, kVfHistory);
}

// The number after the options counts the cards that follow, base and overlay series together, and
// the cards keep that order.
TEST_F(SystemWizardTexts, Graph) {
  using namespace graph_ids;
  GraphState base = GraphInitialState(GraphMemory{});
  base.base = {"X", "Y"};
  // A series may be listed twice and then gets two cards. Texts are put in single quotes when they
  // hold a double quote, and in double quotes when they hold an apostrophe. The maximum must be a
  // plain decimal number: "1e3" is refused.
  const std::vector<Case<GraphState>> cases = {
      {"two base series", [](GraphState*) {}, "GRAPH(STYLE=LINE) 2\n# X\n# Y\n"},
      {"header with a double quote", [](GraphState* s) { s->header = "say \"hi\""; },
       "GRAPH(STYLE=LINE,HEADER='say \"hi\"') 2\n# X\n# Y\n"},
      {"series twice", [](GraphState* s) { s->base = {"X", "X"}; }, "GRAPH(STYLE=LINE) 2\n# X\n# X\n"},
      {"overlay and every option",
       [](GraphState* s) {
         // Style 2 is BAR and overlay style 10 is SPIKE. Two overlay series need OVCOUNT=2 so that
         // GRAPH knows how many of the four cards belong to the overlay. The long option list is
         // continued with $ after a comma, and the next line starts with a blank.
         s->base_style = 2;
         s->overlay = {"Z", "X"};
         s->overlay_style = 10;
         s->same_scale = true;
         s->footer = "it's";
         s->key = 2;
         s->key_box = false;
         s->axis_style = kAxisNumbers;
         s->first_number = "1990";
         s->grid = "T==12";
         s->value_labels = 2;
         s->ticks = 1;
         s->max = "200";
         s->min = "-1.5";
       },
       "GRAPH(STYLE=BAR,OVERLAY=SPIKE,OVCOUNT=2,OVSAME,FOOTER=\"it's\",KEY=UPRIGHT,NOKBOX,NODATES,NUMBER=1990,GRID=T==12,$\n"
       " SCALE=BOTH,EXTEND,MAX=200,MIN=-1.5) 4\n# X\n# Y\n# Z\n# X\n"},
      {"one overlay, no ticks",
       [](GraphState* s) {
         // A single overlay series needs no OVCOUNT. The first number "x" would not be valid, but
         // it counts only when the axis shows numbers.
         s->overlay = {"Z"};
         s->axis_style = kAxisNone;
         s->first_number = "x";  // hidden: not read
         s->log = "10";
         s->key = 5;
       },
       "GRAPH(STYLE=LINE,OVERLAY=LINE,KEY=ATTACHED,NOTICKS,LOG=10) 3\n# X\n# Y\n# Z\n"},
      {"no series",
       [](GraphState* s) { s->base.clear(); },
       "Select a series first", kSeries},
      {"both quotes", [](GraphState* s) { s->subheader = "a'b\"c"; }, "!", kSubheader},
      {"grid not a formula", [](GraphState* s) { s->grid = "T=="; }, "!", kGrid},
      {"negative log base", [](GraphState* s) { s->log = "-2"; }, "!", kLog},
      {"bad maximum", [](GraphState* s) { s->max = "1e3"; }, "!", kMax},
  };
  CheckCases(base, cases, [](const GraphState& s) {
    GraphMemory m;
    return AcceptGraph(s, &m);
  });
}

TEST(GraphItemList, AddAppendsAndRemoveClosesGaps) {
  // The addresses are made up and must not be dereferenced; the list is only asked to hold and
  // compare them.
  SeriesRecord* a = reinterpret_cast<SeriesRecord*>(0x10);
  SeriesRecord* b = reinterpret_cast<SeriesRecord*>(0x20);
  GraphItemList list;
  list.Add(a);
  list.Add(b);
  list.Add(a);
  EXPECT_EQ(list.GetCount(), 3);
  // The list is a, b, a. Index 1 takes out b, its repetition takes out nothing more, and 7 lies
  // past the end and is skipped, which leaves a, a.
  list.RemoveItems({1, 1, 7});
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.At(0), a);
  EXPECT_EQ(list.At(1), a);
  EXPECT_EQ(list.GetItem(1), 1);
  // Both indices refer to the list as it was before the call. If removing 0 moved the rest up
  // first, index 1 would miss its item and one would stay.
  list.RemoveItems({0, 1});
  EXPECT_EQ(list.GetCount(), 0);
}

// The graph parameters and the font table are shared by the whole process, so both are reset
// before the test and after it.
TEST(GraphSettings, ChangedRowsAreWrittenWholeGroupedByStyle) {
  ResetGraphParameters();
  ResetFontTable();
  GraphParameters()[kGpHeaderFont] = PackFontCode(24, true, false, 0);
  GraphParameters()[kGpFooterFont] = PackFontCode(10, false, false, 0);
  GraphParameters()[kGpKeyFont] = PackFontCode(9, false, false, 0);
  // Created once the three parameters are set, because the list takes its starting fonts from
  // them. An OK without changes therefore gives an empty text.
  GraphFontList fonts;
  const WizardOutcome unchanged = AcceptGrparm(fonts);
  EXPECT_TRUE(unchanged.accepted);
  EXPECT_EQ(unchanged.text, "");
  // The bold header at 30; the footer changed only in face; the key labels
  // made bold, so they join the header's line.
  fonts.SetCode(0, PackFontCode(30, true, false, 0));
  fonts.SetCode(2, PackFontCode(10, false, false, FontTableFind("Times-Roman")));
  fonts.SetCode(7, PackFontCode(9, true, false, 0));
  // Rows with the same style share one GRPARM line. The size is written even where only the style
  // or the face changed, as with KEYLABELS 9 and FOOTER 10.
  EXPECT_EQ(AcceptGrparm(fonts).text, "GRPARM(BOLD) HEADER 30 KEYLABELS 9\nGRPARM(FONT=\"Times-Roman\") FOOTER 10\n");
  // Footer and key labels go back to their starting fonts and drop out of the text: the comparison
  // is with the parameters in force, which the earlier OK did not change. The header differs just
  // in the italics, but its bold face and size are written too.
  fonts.SetCode(0, PackFontCode(24, true, true, 0));
  fonts.SetCode(2, PackFontCode(10, false, false, 0));
  fonts.SetCode(7, PackFontCode(9, false, false, 0));
  EXPECT_EQ(AcceptGrparm(fonts).text, "GRPARM(BOLD,ITALIC) HEADER 24\n");
  ResetGraphParameters();
  ResetFontTable();
}

// The search for the procedure also looks in the current directory, so each test moves to an empty
// folder of its own, where no stray procedure file can be found.
class DrevWizard : public WizardWorkspaceTest {
 protected:
  void SetUp() override {
    WizardWorkspaceTest::SetUp();
    RunOk(kMonthlyWorkspace);
    home_ = std::filesystem::current_path();
    std::filesystem::create_directories(dir_ / "cwd");
    std::filesystem::current_path(dir_ / "cwd");
  }
  // Goes back to the old directory before the base class cleans up, so that the process is not
  // left standing in a folder under `dir_`.
  void TearDown() override {
    std::filesystem::current_path(home_);
    WizardWorkspaceTest::TearDown();
  }
  std::filesystem::path home_;
};

// The stages build on each other: no file, a file in the current directory, one in the folder of
// the setting as well, then a workspace that has DREV as a procedure and one that has it as a
// REAL.
TEST_F(DrevWizard, SourceLineCallAndRefusals) {
  using namespace drev_ids;
  DREVMemory memory;
  DREVState s = DREVInitialState(memory, {"X", "Y"});
  EXPECT_EQ(s.lags, "2");
  const std::string folder = (dir_ / "procs").string();
  std::filesystem::create_directories(folder);
  // The lookup carries the result of the search from one OK to the next. A failed search leaves it
  // as not looked up, so the user can put the file in place and press OK again.
  DREVLookup lookup;
  // No file anywhere: refused, and a second OK searches again.
  WizardOutcome o = AcceptDREV(s, folder, &lookup, &memory);
  EXPECT_EQ(o.refusal.message, "Can't find DREV procedure");
  EXPECT_EQ(lookup.state, kDrevNotLookedUp);
  std::ofstream(dir_ / "cwd" / "DREV.SRC") << "* here\n";
  // The folder of the setting is still empty, so the search goes on to the current directory and
  // accepts the upper-case name. Both variables go on one card.
  o = AcceptDREV(s, folder, &lookup, &memory);
  EXPECT_EQ(o.text, "SOURCE '" + (dir_ / "cwd" / "DREV.SRC").string() + "'\n@DREV(LAGS=2,DETTREND=CIDRIFT)\n# X Y\n");
  // The folder of the setting comes first, and the lower-case name.
  std::ofstream(std::filesystem::path(folder) / "drev.src") << "* here\n";
  // A new lookup forces a new search. The old one already holds the result from the current
  // directory, while this step tests which of two files is found first.
  lookup = DREVLookup{};
  s.lags = "3";
  s.components = kDrevCiMean;
  s.start = "1991:1";
  s.end = "1995:12";
  o = AcceptDREV(s, folder, &lookup, &memory);
  EXPECT_EQ(o.text, "SOURCE '" + folder + "/drev.src'\n@DREV(LAGS=3,DETTREND=CIMEAN) 1991:01 1995:12\n# X Y\n");
  EXPECT_EQ(lookup.state, kDrevFromFile);
  EXPECT_EQ(memory.lags, 3);
  EXPECT_EQ(memory.components, kDrevCiMean);

  // Defined in the workspace: no SOURCE.
  RunOk(std::string(kMonthlyWorkspace) + "PROCEDURE DREV\nEND\n");
  lookup = DREVLookup{};
  // A procedure that is already defined is called directly, although files with its name still lie
  // in both folders.
  s = DREVInitialState(DREVMemory{}, {"Y"});
  o = AcceptDREV(s, folder, &lookup, &memory);
  EXPECT_EQ(o.text, "@DREV(LAGS=2,DETTREND=CIDRIFT)\n# Y\n");
  EXPECT_EQ(lookup.state, kDrevDefined);

  RunOk(std::string(kMonthlyWorkspace) + "COMPUTE DREV = 1.0\n");
  lookup = DREVLookup{};
  // A variable has taken the name DREV, so loading the procedure could not work; the wizard
  // refuses before it writes anything.
  o = AcceptDREV(s, folder, &lookup, &memory);
  EXPECT_EQ(o.refusal.message, "Can't use. DREV is already in use as a REAL");

  const std::vector<Case<DREVState>> cases = {
      {"no variables", [](DREVState* d) { d->variables = ""; }, "You need at least one endogenous variable",
       kVariables},
      {"lags 0", [](DREVState* d) { d->lags = "0"; }, "!", kLags},
      {"lags empty", [](DREVState* d) { d->lags = ""; }, "!", kLags},
  };
  // The workspace still has DREV as a REAL, yet each row gets the refusal of its own field. The
  // fields are therefore checked before the procedure is looked up.
  CheckCases(s, cases, [&](const DREVState& d) {
    DREVLookup fresh;
    return AcceptDREV(d, folder, &fresh, &memory);
  });
}

}  // namespace
