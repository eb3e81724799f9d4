// The regression, test and time-series model wizards' texts do what the
// same instructions written by hand in another form do: the same printed
// results, coefficients, log likelihoods, test statistics, forecasts and
// series, bit for bit.
#include <gtest/gtest.h>

#include <string>

#include "tests/wizards/equivalence_fixture.h"
#include "wizards/model/regression.h"
#include "wizards/model/regtests.h"
#include "wizards/model/tsmodels.h"

namespace {

// Copies the estimates into REALs: B1..Bn and LL.
std::string Estimates(int n) {
  // The reserved values are copied because the comparison goes by variable name. The names made
  // here must match kB2 for n = 2 and kB3 for n = 3, with LL last.
  std::string after;
  for (int i = 1; i <= n; ++i) after += "COMPUTE B" + std::to_string(i) + " = %BETA(" + std::to_string(i) + ")\n";
  return after + "COMPUTE LL = %LOGL\n";
}
const std::vector<const char*> kB3 = {"B1", "B2", "B3", "LL"};
const std::vector<const char*> kB2 = {"B1", "B2", "LL"};
const std::vector<const char*> kTestValues = {"CD", "SG"};
const char* const kAfterTest = "COMPUTE CD = %CDSTAT\nCOMPUTE SG = %SIGNIF\n";

// The monthly workspace with a censored, a binary and an ordered variable.
const std::string kModels = std::string(kMonthlyWorkspace) +
                            "SET YC = %MAX(Y-X,0.0)\n"
                            "SET YB = Y>X\n"
                            "SET R = (Z>-0.5)+(Z>0.5)\n";

// Takes the remaining fields from the initial state over the given memory. Regress passes the same
// memory on to AcceptRegression, as one opening and OK of the dialog would.
RegressionState Regression(int method, const char* regressors, RegressionMemory* memory) {
  RegressionState s = RegressionInitialState(*memory);
  s.dependent = "Y";
  s.method = method;
  s.regressors = regressors;
  return s;
}

// Runs one regression of Y on Constant and X{1}, altered by the case. The parameter is a plain
// function pointer, so the case lambdas cannot capture anything. The change comes last and may
// replace what was set before it.
WizardOutcome Regress(void (*change)(RegressionState*)) {
  RegressionMemory memory;
  RegressionState s = Regression(kRegressLeastSquares, "Constant X{1}", &memory);
  // Given in all the cases, though only the two-stage and GMM forms have an INST line. The others
  // thereby show that unused instruments are not written out.
  s.instruments = "Constant Z{1} Z{2}";
  change(&s);
  return AcceptRegression(s, &memory);
}

// The hand-written side uses shortened options and other spellings of the same numbers, such as
// .40 for 0.4. Coefficients and log likelihood are copied after each run, so the fit is compared
// as values as well as in print.
TEST_F(WizardEquivalence, Regressions) {
  const std::string m = kModels;
  const Equivalence cases[] = {
      {"least squares", m, [] { return Regress([](RegressionState*) {}); }, "LIN Y * *\n# CONSTANT X{1}", {},
       Estimates(2), kB2},
      {"residuals", m, [] { return Regress([](RegressionState* s) { s->residuals = "U"; }); },
       "LIN(PRI) Y * * U\n# CONSTANT X{1}", {"U"}, Estimates(2), kB2},
      {"two stage", m, [] { return Regress([](RegressionState* s) { s->method = kRegressTwoStage; }); },
       "INST CONSTANT Z{1} Z{2}\nLIN(INS) Y\n# CONSTANT X{1}", {}, Estimates(2), kB2},
      {"GMM", m, [] { return Regress([](RegressionState* s) { s->method = kRegressGMM; }); },
       "INST CONSTANT Z{1} Z{2}\nLIN(INS,OPT) Y\n# CONSTANT X{1}", {}, Estimates(2), kB2},
      {"Newey-West", m,
       [] { return Regress([](RegressionState* s) { s->robust = true, s->lags = "4", s->window = 1; }); },
       "LIN(ROB,LAG=4,LWI=NEW) Y\n# CONSTANT X{1}", {}, Estimates(2), kB2},
      {"AR1 user rho", m,
       [] { return Regress([](RegressionState* s) { s->method = kRegressAR1, s->ar1_method = kAR1User, s->rho = "0.4"; }); },
       "AR1(RHO=.40) Y\n# CONSTANT X{1}", {}, Estimates(2), kB2},
      {"AR1 CORC", m,
       [] { return Regress([](RegressionState* s) { s->method = kRegressAR1, s->ar1_method = kAR1Corc; }); },
       "AR1(MET=COR) Y\n# CONSTANT X{1}", {}, Estimates(2), kB2},
      {"quantile", m,
       [] {
         return Regress([](RegressionState* s) {
           s->method = kRegressRobust, s->estimator = kRobustQuantile, s->quantile = "0.25";
         });
       },
       "RREG(MET=QUA,QUA=.25) Y\n# CONSTANT X{1}", {}, Estimates(2), kB2},
      {"forward stepwise", m,
       [] {
         return Regress([](RegressionState* s) {
           s->method = kRegressStepwise, s->selection = kStepwiseForward, s->enter = "0.1";
           // The lags of X are typed apart, with Z between them, and must end up as one item: the
           // hand-written card reads X{1 2} Z. For this case LL holds %RSS, not a log likelihood.
           s->regressors = "Constant X{1} Z X{2}";
         });
       },
       "STW(MET=FOR,SLE=.1) Y\n# CONSTANT X{1 2} Z", {}, "COMPUTE B1 = %BETA(1)\nCOMPUTE LL = %RSS\n", {"B1", "LL"}},
  };
  for (const Equivalence& e : cases) Check(e);
}

TEST_F(WizardEquivalence, LimitedAndPanel) {
  const std::string m = kModels;
  // Six individuals with ten years each, 1990 to 1999, make 60 entries. The %INDIV term shifts Y
  // by 0.1 times the individual's number, so there is an effect for the panel estimator to find.
  const std::string panel =
      "END(RESET)\nCALENDAR(A,PAN=10) 1990 1\nALLOCATE 6//1999:1\nSEED 11\n"
      "SET X = %RAN(1.0)\nSET E = %RAN(1.0)\nSET Y = 1.0+0.5*X+E+%INDIV(T)*0.1\n";
  const Equivalence cases[] = {
      {"censored", m,
       [] {
         DDVState s;
         // YC is Y-X cut off at zero, so the lower limit 0 is where the data are in fact censored.
         // The typed 0 must become LOW=0.0 together with CEN=LOW.
         s.dependent = "YC", s.regressors = "Constant X", s.method = kDDVCensored, s.extra1 = "0";
         DDVMemory memory;
         return AcceptDDV(s, &memory);
       },
       "LDV(LOW=0.0,CEN=LOW) YC\n# CONSTANT X", {}, Estimates(2), kB2},
      {"probit", m,
       [] {
         DDVState s;
         // Method and distribution stay at their defaults, which have to agree with a DDV that
         // names neither. The residuals field turns into the GRE option, not into a series after
         // the range.
         s.dependent = "YB", s.regressors = "Constant Z", s.residuals = "G";
         DDVMemory memory;
         return AcceptDDV(s, &memory);
       },
       "DDV(GRE=G) YB\n# CONSTANT Z", {"G"}, Estimates(2), kB2},
      {"ordered logit", m,
       [] {
         DDVState s;
         // R takes the values 0, 1 and 2, as it adds two comparisons of Z. No Constant is among
         // the regressors.
         s.dependent = "R", s.regressors = "X Y", s.method = kDDVOrdered, s.distribution = kDDVLogistic;
         DDVMemory memory;
         return AcceptDDV(s, &memory);
       },
       "DDV(TYP=ORD,DIS=LOG) R\n# X Y", {}, Estimates(2), kB2},
      {"random effects", panel,
       [] {
         PRegState s;
         // The two typed variances count because fix_variances is on: random 1 becomes VRA=1.0 and
         // individual 0.5 becomes VIN=.5.
         s.dependent = "Y", s.regressors = "Constant X", s.method = kPRegRandom, s.fix_variances = true;
         s.random = "1", s.individual = "0.5", s.residuals = "RP";
         PRegMemory memory;
         return AcceptPReg(s, &memory);
       },
       "PREG(MET=RAN,VRA=1.0,VIN=.5) Y * * RP\n# CONSTANT X", {"RP"}, Estimates(2), kB2},
  };
  for (const Equivalence& e : cases) Check(e);
}

TEST_F(WizardEquivalence, EquationsAndTests) {
  const std::string m = kModels;
  // The tests act on the last regression, so it belongs to the workspace and both forms find the
  // same one. Its coefficients are Constant 1, X 2 and Z 3. AcceptExclusion counts from 0, so {1,
  // 2} there is the card "2 3".
  const std::string fitted = std::string(kModels) + "LINREG(NOPRINT) Y\n# Constant X Z\n";
  const Equivalence cases[] = {
      {"FRML from a linear specification", m + "DECLARE VECTOR BV(2)\n",
       [] {
         // A formula leaves nothing to compare until it is evaluated. BV is therefore filled
         // afterwards and FV computed as 1.5+0.25*X. The vector must be declared in the workspace
         // beforehand.
         EquationState s;
         s.kind = kEquationFromLinear, s.name = "F2", s.dependent = "Y", s.formula = "Constant X";
         s.parameters = "BV";
         EquationMemory memory;
         return AcceptEquation(s, &memory);
       },
       "FRML F2 Y = BV(1)+BV(2)*X", {"FV"}, "COMPUTE BV = ||1.5,0.25||\nSET FV = F2(T)\n"},
      {"general FRML estimated", m,
       [] {
         // The wizard has to write the NONL line before the FRML. Estimating with NLLS from A = 0
         // and B = 1 shows that both the parameter list and the formula work.
         EquationState s;
         s.kind = kEquationGeneral, s.name = "F", s.dependent = "Y", s.formula = "A+B*X", s.parameters = "A B";
         EquationMemory memory;
         return AcceptEquation(s, &memory);
       },
       "NONL A B\nFRML F Y = A+B*X", {}, "COMPUTE A = 0.0, B = 1.0\nNLLS(FRML=F) Y\nCOMPUTE LL = %LOGL\n",
       {"A", "B", "LL"}},
      {"exclusion", fitted, [] { return AcceptExclusion({1, 2}, ""); }, "TEST(ZER)\n# 2 3", {}, kAfterTest,
       kTestValues},
      {"constant values", fitted,
       [] {
         // Column 0 is coefficient 1, so typing "1" there restricts the constant to 1.0. Cells
         // left empty add no restriction.
         RestrictionTable t(3, false);
         t.TypeCell(0, 0, "1");
         return AcceptRestrictions(t, "");
       },
       "TEST\n# 1\n# 1.0", {}, kAfterTest, kTestValues},
      {"general restrictions", fitted,
       [] {
         // Columns 0 to 2 are the coefficients and column 3 the right-hand side. Row 0 says X-Z =
         // 0 and row 1 says Constant = 0.5. The hand-written card lists coefficient 3 before 2,
         // with the weights -1.0 and 1.0 turned round to match.
         RestrictionTable t(3, true);
         t.SetCell(0, 1, 1), t.SetCell(0, 2, -1);
         t.SetCell(1, 0, 1), t.SetCell(1, 3, 0.5);
         return AcceptRestrictions(t, "");
       },
       "RESTRICT 2\n# 3 2\n# -1.0 1.0 0.0\n# 1\n# 1.0 .5", {}, kAfterTest, kTestValues},
  };
  for (const Equivalence& e : cases) Check(e);
}

// The hand-written forms also spell out values that come from the initial states, such as CON and
// P=1,Q=1. A change to one of those defaults makes the case fail here.
TEST_F(WizardEquivalence, TimeSeriesModels) {
  const std::string m = kModels;
  const Equivalence cases[] = {
      {"ARMA", m,
       [] {
         BoxJenkState s = BoxJenkInitialState(BoxJenkMemory{});
         // The moving average lags 1 TO 3 12 must expand to 1, 2, 3, 12. With a constant and two
         // AR terms that makes seven coefficients; B1 to B3 cover the first three and LL the fit
         // as a whole.
         s.series = "Y", s.ar = "2", s.ma_lags = "1 TO 3 12", s.residuals = "E";
         BoxJenkMemory memory;
         return AcceptBoxJenk(s, &memory);
       },
       "BOX(CON,AR=2,MA=||1,2,3,12||) Y * * E", {"E"}, Estimates(3), kB3},
      {"transfer input", m,
       [] {
         BoxJenkState s = BoxJenkInitialState(BoxJenkMemory{});
         s.series = "Y", s.differencing = kBJDiffRegular, s.ar = "1";
         // X is looked up when the lambda runs, so the workspace must already have made it. The
         // card reads "X 1 0 2" for the numbers 0, 1, 2 here: the first two change places.
         s.transfers.Add(TransferItemList::Record{Variable<SeriesRecord>("X"), 0, 1, 2, false});
         BoxJenkMemory memory;
         return AcceptBoxJenk(s, &memory);
       },
       "BOX(DIF=1,CON,AR=1,INP=1,APP) Y\n# X 1 0 2", {}, Estimates(3), kB3},
      {"GARCH of two", m,
       [] {
         GarchMemory memory;
         // The list of series decides between the one-variable and the multivariate form; with Y
         // and X the model type DCC becomes MV=DCC.
         GarchState s = GarchInitialState(memory, {"Y", "X"});
         s.model_type = kGarchDCC;
         return AcceptGarch(s, &memory);
       },
       "GARCH(P=1,Q=1,MV=DCC) * * Y X", {}, Estimates(3), kB3},
      {"E-GARCH", m,
       [] {
         GarchMemory memory;
         GarchState s = GarchInitialState(memory, {"Z"});
         s.model_type = kGarchEAsymmetric, s.variance_series = "H";
         return AcceptGarch(s, &memory);
       },
       "GARCH(EXP,ASY,P=1,Q=1,HSE=H) * * Z", {"H"}, Estimates(3), kB3},
      {"smoothing, selected trend, forecasts", m,
       [] {
         ESmoothMemory memory;
         ESmoothState s = ESmoothInitialState(memory);
         s.series = "X", s.trend = kFormSelect, s.forecasts = "F", s.steps = "8";
         return AcceptESmooth(s, &memory);
       },
       "ESM(TRE=SEL,FOR=F,STE=8) X", {"F"}},
      {"smoothing with given parameters", m,
       [] {
         ESmoothMemory memory;
         ESmoothState s = ESmoothInitialState(memory);
         // Only the level is typed. GAM=.1 and DEL=.1 stand for what the initial state supplies.
         // The same kFormFirst means LIN for the trend and ADD for the seasonal.
         s.series = "X", s.trend = kFormFirst, s.seasonal = kFormFirst, s.level = "0.5", s.smoothed = "SM";
         s.fitted = "FI";
         return AcceptESmooth(s, &memory);
       },
       "ESM(TRE=LIN,SEA=ADD,ALP=.5,GAM=.1,DEL=.1,SMO=SM,FIT=FI) X", {"SM", "FI"}},
      {"X11 without graduation", m,
       [] {
         X11WizardState s = X11InitialState();
         s.series = "X", s.graduate = false, s.adjusted = "SA", s.factors = "SF";
         return AcceptX11(s);
       },
       "X11(NOGRA,ADJ=SA,FAC=SF) X", {"SA", "SF"}},
      {"X11 multiplicative, trading days", m,
       [] {
         X11WizardState s = X11InitialState();
         // Only the lower limit is changed, yet the hand-written form gives UPP and TDS as 2.5
         // too, the values of the initial state.
         s.series = "X", s.multiplicative = s.trade_day = s.easter = true, s.lower = "1.75", s.adjusted = "SA";
         return AcceptX11(s);
       },
       "X11(MUL,TRA=APP,EAS,LOW=1.75,UPP=2.5,TDS=2.5,ADJ=SA) X", {"SA"}},
  };
  for (const Equivalence& e : cases) Check(e);
}

}  // namespace
