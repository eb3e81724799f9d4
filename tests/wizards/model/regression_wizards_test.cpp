// The regression, regression-test and time-series model wizards' OK: exact
// texts of accepted states, refusals with the field they focus, and the
// dialogs' visibility rules.
#include <gtest/gtest.h>

#include <string>

#include "core/calendar/calendar.h"
#include "tests/wizards/wizard_fixture.h"
#include "wizards/model/regression.h"
#include "wizards/model/regtests.h"
#include "wizards/model/tsmodels.h"

namespace {

class ModelWizardTexts : public WizardWorkspaceTest {
 protected:
  void SetUp() override {
    WizardWorkspaceTest::SetUp();
    RunOk(kMonthlyWorkspace);
  }
};

RegressionState Regression(int method, const char* regressors = "Constant X{1}") {
  RegressionState s;
  s.dependent = "Y";
  s.method = method;
  s.regressors = regressors;
  s.rho = s.quantile = "0.5";
  s.enter = s.stay = "0.2";
  return s;
}

TEST_F(ModelWizardTexts, Regressions) {
  using namespace regression_ids;
  struct Case {
    const char* what;
    void (*change)(RegressionState*);
    const char* text;
  };
  const Case cases[] = {
      {"least squares", [](RegressionState*) {}, "LINREG Y\n# Constant X{1}\n"},
      {"two stage", [](RegressionState* s) { s->method = kRegressTwoStage, s->instruments = "Constant Z{1} Z{2}"; },
       "INSTRUMENTS Constant Z{1 2}\nLINREG(INST) Y\n# Constant X{1}\n"},
      {"GMM never ROBUST", [](RegressionState* s) { s->method = kRegressGMM, s->instruments = "Constant Z"; },
       "INSTRUMENTS Constant Z\nLINREG(INST,OPTIMALWEIGHTS) Y\n# Constant X{1}\n"},
      {"GMM with lags",
       [](RegressionState* s) { s->method = kRegressGMM, s->instruments = "Z", s->lags = "4", s->window = 1; },
       "INSTRUMENTS Z\nLINREG(INST,OPTIMALWEIGHTS,LAGS=4,LWINDOW=NEWEY) Y\n# Constant X{1}\n"},
      {"panel clustered, no LAGS", [](RegressionState* s) { s->robust = true, s->lags = "3", s->window = kLagWindowPanel; },
       "LINREG(ROBUST,LWINDOW=PANEL) Y\n# Constant X{1}\n"},
      {"robust, flat window", [](RegressionState* s) { s->robust = true, s->lags = "2"; },
       "LINREG(ROBUST,LAGS=2) Y\n# Constant X{1}\n"},
      {"lags unused without robust", [](RegressionState* s) { s->lags = "x"; }, "LINREG Y\n# Constant X{1}\n"},
      {"AR1 user rho", [](RegressionState* s) { s->method = kRegressAR1, s->ar1_method = kAR1User, s->rho = "0.4"; },
       "AR1(RHO=0.4) Y\n# Constant X{1}\n"},
      {"AR1 Prais-Winsten", [](RegressionState* s) { s->method = kRegressAR1, s->ar1_method = kAR1PraisWinsten; },
       "AR1(METHOD=PW) Y\n# Constant X{1}\n"},
      {"AR1 IV, CORC",
       [](RegressionState* s) { s->method = kRegressAR1IV, s->ar1_method = kAR1Corc, s->instruments = "Constant Z"; },
       "INSTRUMENTS Constant Z\nAR1(INST,METHOD=CORC) Y\n# Constant X{1}\n"},
      {"LAD", [](RegressionState* s) { s->method = kRegressRobust; }, "RREG Y\n# Constant X{1}\n"},
      {"quantile",
       [](RegressionState* s) { s->method = kRegressRobust, s->estimator = kRobustQuantile, s->quantile = "0.25"; },
       "RREG(METHOD=QUANTILE,QUANTILE=0.25) Y\n# Constant X{1}\n"},
      {"forward",
       [](RegressionState* s) { s->method = kRegressStepwise, s->selection = kStepwiseForward, s->enter = "0.1"; },
       "STWISE(METHOD=FORWARD,SLENTER=0.1) Y\n# Constant X{1}\n"},
      {"stepwise both", [](RegressionState* s) { s->method = kRegressStepwise, s->stay = "0.3"; },
       "STWISE(METHOD=STEPWISE,SLSTAY=0.3,SLENTER=0.2) Y\n# Constant X{1}\n"},
      {"everything",
       [](RegressionState* s) {
         s->start = "1991:1", s->end = "1995:6", s->smpl = "Z>0", s->spread = "X", s->residuals = "res";
         s->show_output = false, s->show_vcv = true, s->define = "eq1";
       },
       "LINREG(SMPL=Z>0,SPREAD=X,NOPRINT,VCV,DEFINE=EQ1) Y 1991:01 1995:06 RES\n# Constant X{1}\n"},
      {"residuals without a range", [](RegressionState* s) { s->residuals = "R1"; }, "LINREG Y / R1\n# Constant X{1}\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RegressionState s = Regression(kRegressLeastSquares);
    c.change(&s);
    RegressionMemory memory;
    ExpectText(AcceptRegression(s, &memory), c.text);
  }

  struct Refused {
    void (*change)(RegressionState*);
    const char* message;
    int field;
  };
  const Refused refused[] = {
      {[](RegressionState* s) { s->dependent = ""; }, "Please Select a Series", kDependent},
      // A name is looked up whole, not up to a NUL in it.
      {[](RegressionState* s) { s->dependent = std::string("Y\0Z", 3); }, "", kDependent},
      {[](RegressionState* s) { s->regressors = "Constant QQ"; }, "", kRegressors},
      {[](RegressionState* s) { s->method = kRegressTwoStage, s->instruments = "X{"; }, "{ is Never Closed",
       kInstruments},
      {[](RegressionState* s) { s->robust = true, s->lags = "-1"; }, "", kLags},
      {[](RegressionState* s) { s->define = "RR"; }, "RR is already in use as a REAL", kDefine},
      {[](RegressionState* s) { s->residuals = "RR"; }, "RR is already in use as a REAL", kResiduals},
      {[](RegressionState* s) { s->method = kRegressAR1IV, s->ar1_method = kAR1MaxL; },
       "With IV, you can't use a maximum likelihood or Prais-Winsten AR1 method", kAR1Method},
      {[](RegressionState* s) { s->method = kRegressAR1, s->ar1_method = kAR1User, s->rho = "1.5"; }, "", kRho},
      {[](RegressionState* s) { s->method = kRegressRobust, s->estimator = kRobustQuantile, s->quantile = ""; }, "",
       kQuantile},
      {[](RegressionState* s) { s->method = kRegressStepwise, s->stay = "0.1"; },
       "Sig Level to Stay must be >= Sig Level to Enter", kEnter},
      {[](RegressionState* s) { s->smpl = "QQQ>0"; }, "", kSmpl},
  };
  for (const Refused& r : refused) {
    RegressionState s = Regression(kRegressLeastSquares);
    r.change(&s);
    RegressionMemory memory;
    const WizardOutcome o = AcceptRegression(s, &memory);
    EXPECT_FALSE(o.accepted) << Describe(o);
    if (*r.message) {
      EXPECT_EQ(o.refusal.message, r.message);
    }
    EXPECT_EQ(o.refusal.field, r.field) << Describe(o);
  }
  // Forward ignores the stay level; Backward the enter level.
  RegressionState s = Regression(kRegressStepwise);
  s.selection = kStepwiseBackward;
  s.enter = "x";
  RegressionMemory memory;
  ExpectText(AcceptRegression(s, &memory), "STWISE(METHOD=BACKWARD,SLSTAY=0.2) Y\n# Constant X{1}\n");
  EXPECT_EQ(memory.method, kRegressStepwise);
  EXPECT_EQ(memory.selection, kStepwiseBackward);
}

TEST_F(ModelWizardTexts, RegressionViewsAndInitialState) {
  RegressionState s = Regression(kRegressGMM);
  RegressionView v = RegressionViewFor(s);
  EXPECT_TRUE(v.robust_group && v.instruments && v.robust_checked && v.lags);
  EXPECT_FALSE(v.robust_enabled || v.ar1_group || v.estimator_group || v.stepwise_group);
  s.method = kRegressAR1IV;
  v = RegressionViewFor(s);
  EXPECT_TRUE(v.ar1_group && v.instruments);
  EXPECT_FALSE(v.robust_group || v.rho);
  s.method = kRegressLeastSquares;
  v = RegressionViewFor(s);
  EXPECT_FALSE(v.instruments || v.robust_checked || v.lags);

  // OnInit takes the last regression's regressors and dependent variable,
  // and the instruments in force.
  RunOk(std::string(kMonthlyWorkspace) + "INSTRUMENTS Constant Z{0 to 2}\nLINREG(NOPRINT) X\n# Constant Y{1} Y{2} Z\n");
  const RegressionState init = RegressionInitialState(RegressionMemory{});
  EXPECT_EQ(init.dependent, "X");
  EXPECT_EQ(init.regressors, "Constant Y{1 2} Z ");
  EXPECT_EQ(init.instruments, "Constant Z{0 to 2} ");
  EXPECT_EQ(init.rho, "0.5");
  EXPECT_EQ(init.enter, "0.2");
}

TEST_F(ModelWizardTexts, LimitedDependentVariables) {
  struct Case {
    int method, distribution;
    const char *extra1, *extra2, *text;
  };
  const Case cases[] = {
      {kDDVProbit, kDDVLogistic, "", "", "DDV(DIST=PROBIT) Y\n# Constant X\n"},
      {kDDVLogit, kDDVNormal, "", "", "DDV(DIST=LOGIT) Y\n# Constant X\n"},
      {kDDVBinary, kDDVExtreme, "", "", "DDV(DIST=EXTREME) Y\n# Constant X\n"},
      {kDDVOrdered, kDDVLogistic, "", "", "DDV(TYPE=ORDERED,DIST=LOGIT) Y\n# Constant X\n"},
      {kDDVMultinomial, kDDVNormal, "", "", "DDV(TYPE=MULTINOMIAL) Y\n# Constant X\n"},
      {kDDVConditional, kDDVNormal, "Z", "X", "DDV(TYPE=CONDITIONAL,INDIV=Z,MODES=X) Y\n# Constant X\n"},
      {kDDVConditional, kDDVNormal, "Z", "", "DDV(TYPE=CONDITIONAL,INDIV=Z) Y\n# Constant X\n"},
      {kDDVCount, kDDVNormal, "", "", "DDV(TYPE=COUNT) Y\n# Constant X\n"},
      {kDDVCensored, kDDVNormal, "0", "", "LDV(LOWER=0,CENSOR=LOWER) Y\n# Constant X\n"},
      {kDDVCensored, kDDVNormal, "", "100", "LDV(UPPER=100,CENSOR=UPPER) Y\n# Constant X\n"},
      {kDDVTruncated, kDDVNormal, "0", "X+1", "LDV(LOWER=0,UPPER=X+1,TRUNCATE=BOTH) Y\n# Constant X\n"},
      {kDDVTruncated, kDDVNormal, "", "", "LDV(TRUNCATE=NEITHER) Y\n# Constant X\n"},
  };
  for (const Case& c : cases) {
    DDVState s;
    s.dependent = "Y";
    s.regressors = "Constant X";
    s.method = c.method;
    s.distribution = c.distribution;
    s.extra1 = c.extra1;
    s.extra2 = c.extra2;
    DDVMemory memory;
    ExpectText(AcceptDDV(s, &memory), c.text);
  }
  DDVState s;
  s.dependent = "Y";
  s.regressors = "Constant X";
  s.method = kDDVProbit;
  s.show_output = false, s.show_vcv = true, s.robust = true, s.lags = "2", s.window = kLagWindowParzen;
  s.smpl = "X>1";
  s.residuals = "GR";
  DDVMemory memory;
  ExpectText(AcceptDDV(s, &memory),
             "DDV(DIST=PROBIT,NOPRINT,SMPL=X>1,ROBUST,LAGS=2,LWINDOW=PARZEN,VCV,GRESIDS=GR) Y\n# Constant X\n");
  s.method = kDDVCensored;
  s.extra1 = "QQ+1";
  ExpectRefusal(AcceptDDV(s, &memory), AcceptDDV(s, &memory).refusal.message, ddv_ids::kExtra1);
  s.residuals = "RR";
  ExpectRefusal(AcceptDDV(s, &memory), "RR is already in use as a REAL", ddv_ids::kResiduals);

  // A method sets the distribution and the two fields' labels.
  EXPECT_EQ(DDVViewForMethod(kDDVLogit).distribution, kDDVLogistic);
  EXPECT_FALSE(DDVViewForMethod(kDDVLogit).distribution_enabled);
  EXPECT_TRUE(DDVViewForMethod(kDDVOrdered).distribution_enabled);
  EXPECT_EQ(DDVViewForMethod(kDDVOrdered).distribution, -1);
  EXPECT_EQ(DDVViewForMethod(kDDVConditional).label1, "Individual ID's");
  EXPECT_EQ(DDVViewForMethod(kDDVTruncated).label2, "Upper Limit");
  EXPECT_EQ(DDVViewForMethod(kDDVTruncated).distribution, kDDVNormal);
  EXPECT_FALSE(DDVViewForMethod(kDDVCount).extras_shown);
}

TEST_F(ModelWizardTexts, PanelRegressions) {
  using namespace preg_ids;
  PRegState s;
  s.dependent = "Y";
  s.regressors = "Constant X";
  s.method = kPRegRandom;
  s.fix_variances = true;
  s.random = "1";
  s.individual = "0.5";
  s.residuals = "RP";
  PRegMemory memory;
  ExpectText(AcceptPReg(s, &memory), "PREG(METHOD=RANDOM,VRANDOM=1,VINDIV=0.5,EFFECTS=INDIV) Y / RP\n# Constant X\n");
  s.effects = kPRegBoth;
  ExpectRefusal(AcceptPReg(s, &memory), "Value must be provided", kTime);
  s.time = "-1";
  EXPECT_EQ(AcceptPReg(s, &memory).refusal.field, kTime);
  s.effects = kPRegTime;
  s.individual = "x";  // hidden: not read
  s.time = "2";
  ExpectText(AcceptPReg(s, &memory), "PREG(METHOD=RANDOM,VRANDOM=1,VTIME=2,EFFECTS=TIME) Y / RP\n# Constant X\n");
  s.method = kPRegFirstDifferences;
  s.residuals = "";
  s.show_output = false;
  s.smpl = "X>0";
  ExpectText(AcceptPReg(s, &memory), "PREG(METHOD=FD,NOPRINT,SMPL=X>0) Y\n# Constant X\n");
  EXPECT_EQ(memory.effects, kPRegTime);  // not a choice of first differences

  PRegView v = PRegViewFor(s);
  EXPECT_FALSE(v.effects || v.fix_variances || v.random);
  s.method = kPRegRandom;
  s.effects = kPRegIndividual;
  v = PRegViewFor(s);
  EXPECT_TRUE(v.effects && v.fix_variances && v.random && v.individual);
  EXPECT_FALSE(v.time);
}

TEST_F(ModelWizardTexts, EquationsAndFormulas) {
  using namespace equation_ids;
  RunOk(std::string(kMonthlyWorkspace) + "COMPUTE A = 1.0, B = 2.0\n");
  EquationState s;
  s.name = "eq";
  s.dependent = "Y";
  s.formula = "Constant X";
  EquationMemory memory;
  ExpectText(AcceptEquation(s, &memory), "EQUATION EQ Y\n# Constant X\n");
  s.variance = "2.5";
  ExpectText(AcceptEquation(s, &memory), "EQUATION(VARIANCE=2.5) EQ Y\n# Constant X\n");
  s.identity = true;
  ExpectText(AcceptEquation(s, &memory), "EQUATION(IDENTITY) EQ Y\n# Constant X\n");
  s.identity = false;
  s.variance = "";
  s.kind = kEquationFromLinear;
  s.name = "F2";
  s.parameters = "BV";
  ExpectText(AcceptEquation(s, &memory), "FRML(REGRESSORS,VECTOR=BV) F2 Y\n# Constant X\n");
  s.parameters = "";
  ExpectRefusal(AcceptEquation(s, &memory), "Name must be provided", kParameters);
  s.parameters = "RR";
  ExpectRefusal(AcceptEquation(s, &memory), "RR is already in use as a REAL", kParameters);
  s.kind = kEquationGeneral;
  s.name = "F";
  s.parameters = "";
  s.formula = "A+B*X";
  ExpectText(AcceptEquation(s, &memory), "FRML F Y = A+B*X\n");
  s.parameters = " A  B ";
  ExpectText(AcceptEquation(s, &memory), "NONLIN A  B\nFRML F Y = A+B*X\n");
  s.parameters = "A 3";
  EXPECT_EQ(AcceptEquation(s, &memory).refusal.field, kParameters);
  s.parameters = "A";
  s.formula = "A+";
  EXPECT_EQ(AcceptEquation(s, &memory).refusal.field, kFormula);
  s.formula = "A";
  s.name = "RR";
  ExpectRefusal(AcceptEquation(s, &memory), "RR is already in use as a REAL", kName);
  s.name = "F";
  s.dependent = "";
  ExpectRefusal(AcceptEquation(s, &memory), "Please Select a Series", kDependent);
}

TEST_F(ModelWizardTexts, RegressionTests) {
  EXPECT_FALSE(LastRegressionTestTarget().usable);
  RunOk(std::string(kMonthlyWorkspace) + "LINREG(NOPRINT) Y\n# Constant X Z\n");
  const RegressionTestTarget target = LastRegressionTestTarget();
  ASSERT_TRUE(target.usable);
  EXPECT_EQ(target.labels, (std::vector<std::string>{"Constant", "X", "Z"}));

  ExpectText(AcceptExclusion({1, 2}, ""), "TEST(ZEROS)\n# 2 3\n");
  ExpectText(AcceptExclusion({0}, " it's "), "TEST(ZEROS,TITLE=\"it's\")\n# 1\n");
  ExpectRefusal(AcceptExclusion({}, ""), "No Regressors Selected", exclusion_ids::kList);
  EXPECT_EQ(AcceptExclusion({0}, "it's \"x\"").refusal.field, exclusion_ids::kTitle);

  RestrictionTable constant(3, false);
  EXPECT_EQ(constant.Rows(), 1);
  EXPECT_EQ(constant.RowHeader(0), "Test Value");
  ExpectRefusal(AcceptRestrictions(constant, ""), "No Test Values Provided", restriction_ids::kTable);
  EXPECT_TRUE(constant.TypeCell(0, 0, "1"));
  EXPECT_FALSE(constant.TypeCell(0, 1, "x"));
  EXPECT_TRUE(constant.TypeCell(0, 2, "NA"));
  EXPECT_EQ(constant.CellText(0, 0), "       1.000000");
  ExpectText(AcceptRestrictions(constant, ""), "TEST(NOZEROS)\n# 1\n# 1\n");
  EXPECT_TRUE(constant.TypeCell(0, 2, "-0.5"));
  ExpectText(AcceptRestrictions(constant, "T"), "TEST(NOZEROS,TITLE='T')\n# 1 3\n# 1 -0.5\n");

  RestrictionTable general(3, true);
  EXPECT_EQ(general.Columns(), 4);
  EXPECT_EQ(general.ColumnHeader(3, target.labels), "=");
  EXPECT_EQ(general.ColumnHeader(1, target.labels), "X");
  EXPECT_EQ(general.RowHeader(1), "Restr 2");
  ExpectRefusal(AcceptRestrictions(general, ""), "No Restrictions Provided", restriction_ids::kTable);
  general.SetCell(0, 1, 1), general.SetCell(0, 2, -1);
  general.SetCell(1, 0, 1), general.SetCell(1, 3, 0.5);
  ExpectText(AcceptRestrictions(general, ""), "RESTRICT 2\n# 2 3\n# 1 -1 0\n# 1\n# 1 0.5\n");
  // A row of zeros ends the restrictions there.
  general.SetCell(1, 0, 0);
  general.SetCell(2, 2, 1);
  ExpectText(AcceptRestrictions(general, "R"), "RESTRICT(TITLE='R') 1\n# 2 3\n# 1 -1 0\n");
  EXPECT_TRUE(general.TypeCell(0, 3, "NA"));
  ExpectRefusal(AcceptRestrictions(general, ""), "A restriction can't hold a missing value", restriction_ids::kTable);
}

BoxJenkState BoxJenk() {
  BoxJenkState s = BoxJenkInitialState(BoxJenkMemory{});
  s.series = "Y";
  return s;
}

TEST_F(ModelWizardTexts, BoxJenkins) {
  using namespace boxjenk_ids;
  BoxJenkMemory memory;
  BoxJenkState s = BoxJenk();
  s.ar = "2";
  s.ma_lags = "1 TO 3 12";
  ExpectText(AcceptBoxJenk(s, &memory), "BOXJENK(CONST,AR=2,MA=||1,2,3,12||) Y\n");
  EXPECT_EQ(memory.ar, 2);

  // A transfer input with differencing: INPUTS, APPLYDIFFS, one line per item.
  BJTransferState t;
  t.series = "X";
  t.numerator = "1";
  t.delay = "2.7";
  TransferItemList::Record record;
  ASSERT_TRUE(AcceptBJTransfer(t, &record).accepted);
  s = BoxJenk();
  s.differencing = kBJDiffRegular;
  EXPECT_FALSE(BoxJenkApplyEnabled(s));
  s.transfers.Add(record);
  EXPECT_TRUE(BoxJenkApplyEnabled(s));
  EXPECT_EQ(s.transfers.ItemText(0), "X\t1\t0\t2");
  ExpectText(AcceptBoxJenk(s, &memory), "BOXJENK(DIFFS=1,CONST,INPUTS=1,APPLYDIFFS) Y\n# X 1 0 2\n");
  s.regressors = "Constant Z";
  ExpectRefusal(AcceptBoxJenk(s, &memory), "You can't use both transfer terms and other regressors", kRegressors);
  // Removing every item disables Apply and writes no INPUTS.
  s.transfers.RemoveItems({0});
  EXPECT_FALSE(BoxJenkApplyEnabled(s));
  ExpectText(AcceptBoxJenk(s, &memory), "BOXJENK(DIFFS=1,CONST,REGRESSORS) Y\n# Constant Z\n");

  s = BoxJenk();
  s.differencing = kBJDiffBoth;
  s.constant = kBJDemean;
  s.estimation = kBJMaximum;
  s.sar_lags = "12";
  s.sma = "1";
  s.residuals = "E";
  s.define = "BJ";
  s.start = "1991:1";
  ExpectText(AcceptBoxJenk(s, &memory),
             "BOXJENK(DIFFS=1,SDIFFS=1,DEMEAN,MAXL,SAR=||12||,SMA=1,DEFINE=BJ) Y 1991:01 * E\n");
  struct Refused {
    void (*change)(BoxJenkState*);
    int field;
  };
  const Refused refused[] = {
      {[](BoxJenkState* b) { b->series = ""; }, kSeries},
      {[](BoxJenkState* b) { b->ma = "-1"; }, kMA},
      {[](BoxJenkState* b) { b->sma_lags = "5 TO 1"; }, kSMALags},
      {[](BoxJenkState* b) { b->ar_lags = "1 x"; }, kARLags},
      {[](BoxJenkState* b) { b->residuals = "RR"; }, kResiduals},
      {[](BoxJenkState* b) { b->define = "RR"; }, kDefine},
  };
  for (const Refused& r : refused) {
    BoxJenkState b = BoxJenk();
    r.change(&b);
    EXPECT_EQ(AcceptBoxJenk(b, &memory).refusal.field, r.field) << Describe(AcceptBoxJenk(b, &memory));
  }
  t.series = "";
  EXPECT_EQ(AcceptBJTransfer(t, &record).refusal.field, bjtransfer_ids::kSeries);
  t.series = "X";
  t.denominator = "-1";
  EXPECT_EQ(AcceptBJTransfer(t, &record).refusal.field, bjtransfer_ids::kDenominator);
}

GarchState Garch(const char* variables) {
  GarchState s = GarchInitialState(GarchMemory{}, {});
  s.variables = variables;
  return s;
}

TEST_F(ModelWizardTexts, Garch) {
  using namespace garch_ids;
  GarchMemory memory;
  ExpectText(AcceptGarch(Garch("Y X"), &memory), "GARCH(P=1,Q=1) / Y X\n");
  GarchState s = Garch("Y X");
  s.model_type = kGarchDCC;
  ExpectText(AcceptGarch(s, &memory), "GARCH(P=1,Q=1,MV=DCC) / Y X\n");
  s.univariate = kGarchUniExponential;
  s.igarch = kIGarchDrift;
  s.residuals = "RV";
  ExpectText(AcceptGarch(s, &memory),
             "GARCH(P=1,Q=1,I=DRIFT,MV=DCC,VARIANCES=EXPONENTIAL,RVECTORS=RV) / Y X\n");
  s.model_type = kGarchBEKK;  // I-GARCH and univariate models not shown
  ExpectText(AcceptGarch(s, &memory), "GARCH(P=1,Q=1,MV=BEKK,RVECTORS=RV) / Y X\n");
  s = Garch("Y");
  s.model_type = kGarchEAsymmetric;
  ExpectText(AcceptGarch(s, &memory), "GARCH(P=1,Q=1,EXP,ASYMMETRIC) / Y\n");
  s.model_type = kGarchESymmetric;
  s.distribution = kGarchStudent;
  s.shape = "5";
  s.residuals = "U", s.variance_series = "H";
  s.robust = true, s.lags = "3", s.window = kLagWindowQuadratic;
  s.show_output = false, s.show_vcv = true;
  s.variances = "";
  s.start = "1990:6";
  s.end = "1995:12";
  ExpectText(AcceptGarch(s, &memory),
             "GARCH(P=0,Q=1,EXP,RESIDS=U,HSERIES=H,DIST=T,SHAPE=5,NOPRINT,VCV,ROBUST,LAGS=3,LWINDOW=QUADRATIC) 1990:06 $\n"
             " 1995:12 Y\n");
  s = Garch("");
  ExpectRefusal(AcceptGarch(s, &memory), "You need at least one variable", kVariables);
  s = Garch("Y");
  s.squares = "0";
  EXPECT_EQ(AcceptGarch(s, &memory).refusal.field, kSquares);
  s = Garch("Y X");
  s.residuals = "RR";
  ExpectRefusal(AcceptGarch(s, &memory), "RR is already in use as a REAL", kResiduals);

  // The type list refills when the count crosses between one and more.
  EXPECT_EQ(GarchModelTypeNames(1).size(), 3u);
  EXPECT_EQ(GarchModelTypeNames(2)[5], "DCC (Dynamic Conditional)");
  EXPECT_TRUE(GarchTypesRefill(1, 2));
  EXPECT_TRUE(GarchTypesRefill(3, 0));
  EXPECT_FALSE(GarchTypesRefill(2, 3));
  EXPECT_FALSE(GarchTypesRefill(0, 1));
  EXPECT_EQ(GarchVariableCount("Y X Y"), 2);
}

TEST_F(ModelWizardTexts, ExponentialSmoothing) {
  using namespace esmooth_ids;
  ESmoothMemory memory;
  ESmoothState s = ESmoothInitialState(memory);
  s.series = "Y";
  s.trend = kFormSelect;
  ExpectText(AcceptESmooth(s, &memory), "ESMOOTH(TREND=SELECT) Y\n");
  s.trend = kFormFirst;
  s.level = "0.5";
  ExpectText(AcceptESmooth(s, &memory), "ESMOOTH(TREND=LINEAR,ALPHA=0.5,GAMMA=0.1) Y\n");
  s.steps = "12";
  ExpectRefusal(AcceptESmooth(s, &memory), "Name must be provided", kForecasts);
  s.forecasts = "F";
  s.seasonal = kFormSecond;
  s.estimate = true, s.constrain = true, s.initial_start = true;
  s.factors = "SF", s.smoothed = "SM", s.fitted = "FI", s.residuals = "RE";
  ExpectText(AcceptESmooth(s, &memory),
             "ESMOOTH(TREND=LINEAR,SEASONAL=MULTIPLICATIVE,ESTIMATE,CONSTRAIN,INITIAL=START,SMOOTHED=SM,FITTED=FI,RESIDS=RE,$\n"
             " FACTORS=SF,FORECAST=F,STEPS=12) Y\n");
  EXPECT_EQ(memory.steps, 12);
  s = ESmoothInitialState(ESmoothMemory{});
  s.series = "Y";
  s.level = "2.5";
  EXPECT_EQ(AcceptESmooth(s, &memory).refusal.field, kLevel);
  s.level = "1";
  s.seasonal = kFormFirst;
  s.seasonal_parameter = "";
  EXPECT_EQ(AcceptESmooth(s, &memory).refusal.field, kSeasonal);

  // The span applies off periods-a-year calendars, with a seasonal form.
  ESmoothState v = s;
  EXPECT_FALSE(ESmoothViewFor(v, kFreqPerYear).span);
  EXPECT_TRUE(ESmoothViewFor(v, kFreqDaysPerWeek).span);
  v.trend = kFormSelect;
  EXPECT_TRUE(ESmoothViewFor(v, kFreqPerYear).estimate_forced);
  EXPECT_FALSE(ESmoothViewFor(v, kFreqPerYear).level);
}

TEST_F(ModelWizardTexts, X11) {
  using namespace x11_ids;
  X11WizardState s = X11InitialState();
  s.series = "Y";
  s.graduate = false;
  ExpectText(AcceptX11(s), "X11(NOGRADUATE) Y\n");
  s = X11InitialState();
  s.series = "Y";
  ExpectText(AcceptX11(s), "X11(GRADUATE) Y\n");
  s.multiplicative = s.easter = s.labor_day = s.thanksgiving = s.trade_day = true;
  s.lower = "1.75";
  s.outlier_limit = "3";
  s.factors = "SF";
  s.adjusted = "SA";
  s.start = "1991:1";
  s.end = "1995:12";
  ExpectText(AcceptX11(s),
             "X11(MULTIPLICATIVE,EASTER,LABORDAY,THANKSGIVING,GRADUATE,LOWER=1.75,TRADEDAY=APPLY,TDS=3,FACTORS=SF,ADJUSTED=SA) $\n"
             " Y 1991:01 1995:12\n");
  s.upper = "1.5";
  EXPECT_EQ(AcceptX11(s).refusal.field, kUpper);
  s.upper = " 2.5";
  s.outlier_limit = "";
  EXPECT_EQ(AcceptX11(s).refusal.field, kOutlierLimit);
  s.series = "";
  EXPECT_EQ(AcceptX11(s).refusal.field, kSeries);
}

}  // namespace
