// Each wizard's OK: the exact text of accepted states, the refusals with the
// field they focus, and what the wizards remember.
#include <gtest/gtest.h>

#include <string>

#include "wizards/model/datawizards.h"
#include "wizards/model/statistics.h"
#include "wizards/model/transform.h"
#include "wizards/model/workspace.h"
#include "core/base/hooks.h"
#include "tests/wizards/wizard_fixture.h"

namespace {

// Runs the monthly workspace before each test, because the wizards check names, dates and formulas
// against it and use its calendar to write dates. The tests then change one state step by step and
// press OK repeatedly, so a value set early stays in force until a later line replaces it.
class WizardTexts : public WizardWorkspaceTest {
 protected:
  void SetUp() override {
    WizardWorkspaceTest::SetUp();
    RunOk(kMonthlyWorkspace);
  }
};

// The transformation is either chosen from a list or typed as a formula. The list entries lead to
// different instructions: SET for growth, DIFF for removing the mean, ACCUM for partial sums.
TEST_F(WizardTexts, Transformations) {
  TransformState s;
  // Typed in lower case and written as GX.
  s.create = "gx";
  s.by = kTransformGrowth;
  s.from = "X";
  ExpectText(AcceptTransform(s), "SET GX = (X/X{1}-1)\n");
  s.by = kTransformRemoveMean;
  s.create = "XC";
  // The slash stands for the default range and is needed because the new series follows it on the
  // line.
  ExpectText(AcceptTransform(s), "DIFF(CENTER) X / XC\n");
  s.by = kTransformPartialSums;
  // With a start and no end, the end is written as * so that the output name keeps its place.
  s.start = "1991:1";
  ExpectText(AcceptTransform(s), "ACCUM X 1991:01 * XC\n");

  // The base for the refusals below: it is accepted as it stands, so each refusal comes from the
  // row's own change. The blanks around the formula are trimmed.
  TransformState f;
  f.create = "LX";
  f.start = "1990:2";
  f.end = "1990:4";
  f.formula = " LOG(X) ";
  ExpectText(AcceptTransform(f), "SET LX 1990:02 1990:04 = LOG(X)\n");

  struct Refused {
    void (*change)(TransformState*);
    const char* message;
    int field;
  };
  // A semicolon or line break in the formula would start a second instruction, so both are
  // refused. The last rows test the dates against their lower limits: 1989:12 lies before the
  // calendar's start, and the end 1990:1 lies before the start 1990:2 set in the base.
  const Refused refused[] = {
      {[](TransformState* t) { t->by = -1; }, "Please Select a Transformation", transform_ids::kBy},
      {[](TransformState* t) { t->by = kTransformLog, t->from = ""; }, "Please Select a Series", transform_ids::kFrom},
      {[](TransformState* t) { t->create = "RR"; }, "RR is already in use as a REAL", transform_ids::kCreate},
      {[](TransformState* t) { t->create = ""; }, "Name must be provided", transform_ids::kCreate},
      {[](TransformState* t) { t->create = "1X"; }, "Start Name with Letter", transform_ids::kCreate},
      {[](TransformState* t) { t->formula = ""; }, "This field must not be empty", transform_ids::kFormula},
      {[](TransformState* t) { t->formula = "LOG(X); DISPLAY 1"; }, "Only one expression is allowed here",
       transform_ids::kFormula},
      {[](TransformState* t) { t->formula = "LOG(X)\nDISPLAY 1"; }, "This field must not hold a line break",
       transform_ids::kFormula},
      {[](TransformState* t) { t->start = "1989:12"; }, "Date Too Small", transform_ids::kStart},
      {[](TransformState* t) { t->end = "1990:1"; }, "Date Too Small", transform_ids::kEnd},
      {[](TransformState* t) { t->start = "soon"; }, "Illegal Date", transform_ids::kStart},
  };
  for (const Refused& r : refused) {
    TransformState t = f;
    r.change(&t);
    ExpectRefusal(AcceptTransform(t), r.message, r.field);
  }
  // A formula that does not compile gives the compiler's message.
  f.formula = "LOG(QQQ)";
  const WizardOutcome o = AcceptTransform(f);
  EXPECT_FALSE(o.accepted);
  // The wording belongs to the compiler, so the test asks just for the unknown name in it.
  EXPECT_NE(o.refusal.message.find("QQQ"), std::string::npos) << o.refusal.message;
  EXPECT_EQ(o.refusal.field, transform_ids::kFormula);
}

// One state and one memory go through all the types. Only the fields of the chosen type are
// written, so values left over from earlier steps must not show up in later texts.
TEST_F(WizardTexts, Differencing) {
  DifferMemory memory;
  DifferState s = DifferInitialState(memory);
  EXPECT_EQ(s.fraction, "0.5");
  EXPECT_EQ(s.span, "12");
  EXPECT_EQ(s.regular, "");
  s.input = "X";
  s.output = "D0";
  s.type = kDifferOther;
  s.regular = "0";
  s.seasonal = "0";
  // Counts of 0 are valid and leave both options out, which gives a plain DIFF.
  ExpectText(AcceptDiffer(s, &memory), "DIFF X / D0\n");
  // The fraction of a count is cut off, not rounded: 2.7 becomes 2 in the text and in the memory.
  s.regular = "2.7";
  s.seasonal = "1";
  ExpectText(AcceptDiffer(s, &memory), "DIFF(DIFFS=2,SDIFFS=1) X / D0\n");
  EXPECT_EQ(DifferInitialState(memory).regular, "2");
  s.type = kDifferTwoRegular;
  s.output = "D2";
  ExpectText(AcceptDiffer(s, &memory), "DIFF(DIFFS=2) X / D2\n");
  // A monthly calendar has its own span: never shown, never written.
  s.type = kDifferOneSeasonal;
  // An empty span would be refused if it were read; on monthly data the text comes out without
  // SPAN.
  s.span = "";
  ExpectText(AcceptDiffer(s, &memory), "DIFF(SDIFFS=1) X / D2\n");
  EXPECT_FALSE(DifferShowsSpan(kDifferOneSeasonal, CurrentCalendar.kind));
  s.type = kDifferRegularSeasonal;
  ExpectText(AcceptDiffer(s, &memory), "DIFF(DIFFS=1,SDIFFS=1) X / D2\n");
  s.type = kDifferFractional;
  // The digits are written as typed, not after a round trip through a shorter number format. An
  // empty padding field drops PADDING, while -1 is a valid padding value.
  s.fraction = "0.3333333";
  s.pad = "";
  ExpectText(AcceptDiffer(s, &memory), "DIFF(FRACTION=0.3333333) X / D2\n");
  s.pad = "-1";
  ExpectText(AcceptDiffer(s, &memory), "DIFF(FRACTION=0.3333333,PADDING=-1) X / D2\n");
  // The refusals from here on change no more than is needed for the next message.
  s.fraction = "1.5";
  ExpectRefusal(AcceptDiffer(s, &memory), "Value is too Large", differ_ids::kFraction);
  s.fraction = "";
  ExpectRefusal(AcceptDiffer(s, &memory), "Value must be provided", differ_ids::kFraction);
  s.type = kDifferOther;
  s.regular = "-1";
  ExpectRefusal(AcceptDiffer(s, &memory), "Value is too Small", differ_ids::kRegular);
  // Larger than a 32-bit integer can hold (2147483647), so it must be refused and not wrap round
  // to some valid count.
  s.regular = "99999999999";
  ExpectRefusal(AcceptDiffer(s, &memory), "Value is too Large", differ_ids::kRegular);
  // The count is still too large here, but the message is about the series: the input is checked
  // first.
  s.input = "";
  ExpectRefusal(AcceptDiffer(s, &memory), "Please Select a Series", differ_ids::kInput);
}

TEST_F(WizardTexts, SeasonalSpanOnWeeklyData) {
  // Resetting drops the monthly calendar. Weekly data has no seasonal span of its own, so the
  // field is shown and its value is written.
  RunOk("END(RESET)\nCALENDAR(W) 1990:1:5\nALLOCATE 300\nSET X = T*T\n");
  DifferMemory memory;
  DifferState s = DifferInitialState(memory);
  EXPECT_TRUE(DifferShowsSpan(kDifferOneSeasonal, CurrentCalendar.kind));
  EXPECT_TRUE(DifferShowsSpan(kDifferOther, CurrentCalendar.kind));
  s.input = "X";
  s.output = "S";
  s.type = kDifferOneSeasonal;
  s.span = "52";
  ExpectText(AcceptDiffer(s, &memory), "DIFF(SDIFFS=1,SPAN=52) X / S\n");
  EXPECT_EQ(memory.span, 52);
  s.span = "0";
  ExpectRefusal(AcceptDiffer(s, &memory), "Value is too Small", differ_ids::kSpan);
  // "Other" writes the span only with a seasonal count.
  s.type = kDifferOther;
  // The span is still "0", which was refused a moment ago. It passes now because it is not read
  // without a seasonal count.
  s.regular = "1";
  s.seasonal = "";
  ExpectText(AcceptDiffer(s, &memory), "DIFF(DIFFS=1) X / S\n");
}

// Each filter type reads its own set of fields. The base state has nothing but the input series
// filled in, and each row sets the type together with the fields it needs.
TEST_F(WizardTexts, FilterSmooth) {
  FilterMemory memory;
  FilterState base = FilterInitialState(memory);
  EXPECT_EQ(base.width, "");
  EXPECT_EQ(base.by, "2");
  base.input = "X";
  struct Accepted {
    void (*set)(FilterState*);
    const char* text;
  };
  // An empty tuning value leaves TUNING out. The choice for the end points is written as EXTEND
  // except at its first value, 0, which is the default.
  const Accepted accepted[] = {
      {[](FilterState* f) { f->type = kFilterHodrickPrescott, f->tuning = "1600", f->output = "H"; },
       "FILTER(TYPE=HP,TUNING=1600) X / H\n"},
      {[](FilterState* f) { f->type = kFilterHodrickPrescott, f->output = "H"; }, "FILTER(TYPE=HP) X / H\n"},
      {[](FilterState* f) { f->type = kFilterSpencer, f->width = "15", f->end_point = 2, f->output = "S"; },
       "FILTER(TYPE=SPENCER,WIDTH=15,EXTEND=REPEAT) X / S\n"},
      {[](FilterState* f) {
         // The weights may be separated by blanks, commas or semicolons, as the lagging row below
         // shows, and are written as a matrix literal with commas.
         f->type = kFilterCenteredWeights, f->weights = "1 2 1", f->normalize = true, f->output = "W";
       },
       "FILTER(TYPE=CENTERED,WEIGHTS=||1,2,1||,UNITSUM) X / W\n"},
      {[](FilterState* f) { f->type = kFilterRemoval, f->trend = f->seasonal = true, f->output = "R"; },
       "FILTER(REMOVE=BOTH) X / R\n"},
      {[](FilterState* f) { f->type = kFilterRemoval, f->seasonal = true, f->output = "R"; },
       "FILTER(REMOVE=SEASONAL) X / R\n"},
      {[](FilterState* f) { f->type = kFilterHenderson, f->width = "13", f->end_point = 4, f->output = "HN"; },
       "FILTER(TYPE=HENDERSON,WIDTH=13,EXTEND=MSEREWEIGHT) X / HN\n"},
      {[](FilterState* f) { f->type = kFilterCenteredNxM, f->width = "3", f->by = "2", f->output = "F"; },
       "FILTER(TYPE=FLAT,WIDTH=3,BY=2) X / F\n"},
      {[](FilterState* f) {
         f->type = kFilterLaggingWeights, f->weights = "0.5;0.25,0.25", f->end_point = 1, f->output = "L";
       },
       "FILTER(TYPE=LAGGING,WEIGHTS=||0.5,0.25,0.25||,EXTEND=ZEROS) X / L\n"},
  };
  // The memory is shared on purpose; what it holds after the last row is tested next.
  for (const Accepted& a : accepted) {
    FilterState f = base;
    a.set(&f);
    ExpectText(AcceptFilter(f, &memory), a.text);
  }
  EXPECT_EQ(memory.type, kFilterLaggingWeights);
  // The width comes from the 3x2 row, not from the last one: lagging weights have no width, so an
  // OK with them leaves the remembered width as it was.
  EXPECT_EQ(memory.width, 3);
  EXPECT_EQ(memory.end_point, 1);

  struct Refused {
    void (*set)(FilterState*);
    const char* message;
    int field;
  };
  // Width 12 is odd-rule bait for Henderson and 3 is below its minimum of 5, so the two rows test
  // both halves of one message. A double ends near 1.8e308, which 400 digits exceed.
  const Refused refused[] = {
      {[](FilterState* f) { f->type = kFilterSpencer, f->width = "13"; }, "Spencer MA must be width 15 or 21",
       filter_ids::kWidth},
      {[](FilterState* f) { f->type = kFilterHenderson, f->width = "12"; }, "Henderson MA must have odd width >= 5",
       filter_ids::kWidth},
      {[](FilterState* f) { f->type = kFilterHenderson, f->width = "3"; }, "Henderson MA must have odd width >= 5",
       filter_ids::kWidth},
      {[](FilterState* f) { f->type = kFilterCenteredFlat, f->width = ""; }, "Value must be provided",
       filter_ids::kWidth},
      {[](FilterState* f) { f->type = kFilterRemoval; }, "Choose Component(s) to Remove", filter_ids::kTrend},
      {[](FilterState* f) { f->type = kFilterCenteredWeights, f->weights = "1 x 2"; },
       "Ill-Formatted Number. Note: you can't use expressions here", filter_ids::kWeights},
      {[](FilterState* f) { f->type = kFilterHodrickPrescott, f->tuning = "0.5"; }, "Value is too Small",
       filter_ids::kTuning},
      // Digits enough to overflow a double would be written as "inf".
      {[](FilterState* f) { f->type = kFilterHodrickPrescott, f->tuning = "1" + std::string(400, '0'); },
       "Value is too Large", filter_ids::kTuning},
      {[](FilterState* f) { f->type = kFilterLaggingWeights, f->weights = "1 " + std::string(400, '9'); },
       "Value is too Large", filter_ids::kWeights},
      {[](FilterState* f) { f->type = kFilterHodrickPrescott, f->output = "RR"; }, "RR is already in use as a REAL",
       filter_ids::kOutput},
  };
  for (const Refused& r : refused) {
    FilterState f = base;
    // A valid output name keeps the name check from being the cause of a refusal; the last row
    // replaces it by RR to test that check.
    f.output = "OUT";
    r.set(&f);
    ExpectRefusal(AcceptFilter(f, &memory), r.message, r.field);
  }
  FilterState bad = base;
  bad.output = "W";
  bad.type = kFilterCenteredWeights;
  bad.weights = "1 x 2";
  const WizardOutcome o = AcceptFilter(bad, &memory);
  // The refusal also marks the offending token: in "1 x 2" the x is at position 2, and the
  // selection ends before position 3.
  EXPECT_EQ(o.refusal.select_start, 2);
  EXPECT_EQ(o.refusal.select_end, 3);
  // The controls are listed in the order of the dialog, and a label is included with the field it
  // belongs to.
  EXPECT_EQ(FilterVisibleControls(kFilterCenteredNxM),
            (std::vector<int>{filter_ids::kWidthLabel, filter_ids::kWidth, filter_ids::kByLabel, filter_ids::kBy,
                              filter_ids::kEndPointLabel, filter_ids::kEndPoint}));
  EXPECT_EQ(FilterVisibleControls(kFilterRemoval), (std::vector<int>{filter_ids::kTrend, filter_ids::kSeasonal}));
}

// Each statistic has an output name of its own, and an empty name means that the statistic is not
// wanted.
TEST_F(WizardTexts, MovingWindowStatistics) {
  MVStatsMemory memory;
  MVStatsState s = MVStatsInitialState(memory);
  s.input = "X";
  s.width = "5";
  s.centered = true;
  s.end_point = 3;
  s.outputs[kMVMedians] = "MD";
  ExpectText(AcceptMVStats(s, &memory), "MVStats(WIDTH=5,CENTERED,EXTEND=SHORTEN,MEDIANS=MD) X\n");
  EXPECT_EQ(MVStatsInitialState(memory).width, "5");
  EXPECT_TRUE(MVStatsInitialState(memory).centered);
  // The names stand in the order of the kMV indices: means, variances, minima, maxima, medians and
  // interquartile ranges. The options are written in that order too.
  s.outputs = {"M1", "V1", "MIN1", "MAX1", "MED1", "IQ1"};
  s.centered = false;
  s.end_point = 0;
  s.start = "1991:1";
  ExpectText(AcceptMVStats(s, &memory),
             // The closing parenthesis does not count: the line breaks once it is past 100.
             "MVStats(WIDTH=5,MEANS=M1,VARIANCES=V1,MINIMUMS=MIN1,MAXIMUMS=MAX1,MEDIANS=MED1,IQRANGES=IQ1) X "
             "1991:01 $\n *\n");
  // Maxima are checked before minima.
  s.outputs[kMVMinima] = "RR";
  // Both names are wrong at once, which makes the order of the checks visible; clearing the maxima
  // then brings up the message for the minima.
  s.outputs[kMVMaxima] = "1A";
  ExpectRefusal(AcceptMVStats(s, &memory), "Start Name with Letter", mvstats_ids::kMaxima);
  s.outputs[kMVMaxima] = "";
  ExpectRefusal(AcceptMVStats(s, &memory), "RR is already in use as a REAL", mvstats_ids::kMinima);
  s.outputs[kMVMinima] = "";
  s.width = "0";
  ExpectRefusal(AcceptMVStats(s, &memory), "Value is too Small", mvstats_ids::kWidth);
}

// The dummy range is open at either side: with one limit the SET compares T with it, with two it
// joins both comparisons with .AND., and without any it is refused.
TEST_F(WizardTexts, DataCreation) {
  CreateMemory memory;
  CreateState s = CreateInitialState(memory);
  EXPECT_EQ(s.as, kCreateTrend);
  s.create = "D";
  s.as = kCreateDummy;
  s.dummy_start = "1991:2";
  ExpectText(AcceptCreate(s, &memory), "SET D = T>=1991:02\n");
  EXPECT_EQ(CreateInitialState(memory).as, kCreateDummy);
  s.create = "D2";
  s.dummy_end = "1992:1";
  ExpectText(AcceptCreate(s, &memory), "SET D2 = T>=1991:02.AND.T<=1992:01\n");
  s.dummy_start = "";
  ExpectText(AcceptCreate(s, &memory), "SET D2 = T<=1992:01\n");
  s.dummy_end = "";
  ExpectRefusal(AcceptCreate(s, &memory), "Give the start or the end of the 1.0 values (or both)",
                create_ids::kDummyStart);
  // The end is tested against the start, so 1991:1 is too small after 1992:1, although it is a
  // valid date of the calendar.
  s.dummy_start = "1992:1";
  s.dummy_end = "1991:1";
  ExpectRefusal(AcceptCreate(s, &memory), "Date Too Small", create_ids::kDummyEnd);
  s.create = "R";
  // The dummy range is still the wrong way round here and in the trend step below. Both are
  // accepted, because those fields count for the dummy alone.
  s.as = kCreateRandom;
  ExpectText(AcceptCreate(s, &memory), "SET R = %RAN(1.0)\n");
  s.create = "TRD";
  s.as = kCreateTrend;
  s.start = "1991:1";
  s.end = "1991:12";
  ExpectText(AcceptCreate(s, &memory), "SET TRD 1991:01 1991:12 = T\n");
  // A new state also clears the range of the trend, so SEASONAL is written without one.
  s = CreateState{};
  s.create = "SEAS";
  s.as = kCreateSeasonal;
  ExpectText(AcceptCreate(s, &memory), "SEASONAL SEAS\n");
  EXPECT_TRUE(CreateShowsDummyRange(kCreateDummy));
  EXPECT_FALSE(CreateShowsDummyRange(kCreateSeasonal));
}

TEST_F(WizardTexts, SeasonalDummyNeedsPeriodsAYear) {
  // Without a CALENDAR there are no periods per year from which a seasonal dummy could be made.
  RunOk("END(RESET)\nALLOCATE 100\nSET X = T\n");
  CreateMemory memory;
  CreateState s;
  s.create = "SEAS";
  s.as = kCreateSeasonal;
  const WizardOutcome o = AcceptCreate(s, &memory);
  ExpectRefusal(o,
                "Wizard can't create a seasonal dummy unless the work space\nis set for a 'years per period' "
                "seasonal. If you haven't done so yet,\nrun the Calendar wizard to set this",
                create_ids::kAs);
  // The refused choice is not remembered: the next opening still offers the trend.
  EXPECT_EQ(memory.as, kCreateTrend);
}

TEST_F(WizardTexts, NoEntryRangeYet) {
  // A range given to one instruction becomes the default: only a fresh
  // workspace has none.
  RunOk("END(RESET)\n");
  TransformState s;
  s.create = "Y";
  s.formula = "T*2";
  // Both range fields are empty and there is no default to fall back on. The focus goes to the
  // end, since giving that alone is enough: the next OK writes the start as *.
  ExpectRefusal(AcceptTransform(s), "You need to include an entry range.\nNo previous instruction has set one",
                transform_ids::kEnd);
  s.end = "10";
  ExpectText(AcceptTransform(s), "SET Y * 10 = T*2\n");
}

// Each chosen operation writes an instruction of its own, so one OK can give several lines.
TEST_F(WizardTexts, UnivariateStatistics) {
  StatsMemory memory;
  StatsState s = StatsInitialState(memory);
  s.series = "X";
  // The warning is given once and kept in the memory, not in the state, so the second OK with the
  // same state behaves differently.
  ExpectRefusal(AcceptStats(s, &memory), "You didn't select an operation", stats_ids::kBasic);
  EXPECT_TRUE(memory.warned);
  // Once warned, an OK without operations closes and writes nothing.
  ExpectText(AcceptStats(s, &memory), "");
  // The sample condition goes into STATS and EXTREMUM but not into CORRELATE. Burg is the default
  // method and is not written; Yule further down is.
  s.basic = s.extreme = s.autocorrelations = true;
  s.number = "8";
  s.method = kStatsBurg;
  s.partials = "PP";
  s.smpl = "X>0";
  ExpectText(AcceptStats(s, &memory),
             "STATS(SMPL=X>0) X\nEXTREMUM(SMPL=X>0) X\nCORRELATE(NUMBER=8,PARTIALS=PP) X\n");
  StatsState again = StatsInitialState(memory);
  EXPECT_TRUE(again.basic && again.extreme && again.autocorrelations);
  EXPECT_EQ(again.number, "8");
  EXPECT_EQ(again.method, kStatsBurg);
  s.basic = s.extreme = false;
  s.method = kStatsYule;
  s.number = "";
  s.partials = "";
  s.correlations = "CC";
  s.start = "1991:1";
  s.end = "1994:12";
  ExpectText(AcceptStats(s, &memory), "CORRELATE(CORRS=CC,METHOD=YULE) X 1991:01 1994:12\n");
  s.number = "0";
  ExpectRefusal(AcceptStats(s, &memory), "Value is too Small", stats_ids::kNumber);
  // The number is cleared again, because the 0 would otherwise be refused before the condition is
  // reached.
  s.number = "";
  s.smpl = "X>";
  EXPECT_FALSE(AcceptStats(s, &memory).accepted);
  EXPECT_EQ(AcceptStats(s, &memory).refusal.field, stats_ids::kSmpl);
  // The parenthesis would close SMPL early and let the rest pass as another option, so the field
  // takes a single expression.
  s.smpl = "X>0),NOPRINT";
  ExpectRefusal(AcceptStats(s, &memory), "Only one expression is allowed here", stats_ids::kSmpl);
  s.smpl = "";
  s.series = "";
  ExpectRefusal(AcceptStats(s, &memory), "Please Select a Series", stats_ids::kSeries);
}

// Subtracting the means is the default, so the text speaks up when it is switched off, with
// NOCENTER.
TEST_F(WizardTexts, CrossCorrelations) {
  CrossMemory memory;
  CrossState s = CrossInitialState(memory);
  EXPECT_TRUE(s.subtract_means);
  EXPECT_FALSE(s.covariances);
  s.series1 = "X";
  s.series2 = "Y";
  s.from_lag = "-4";
  s.to_lag = "4";
  s.subtract_means = false;
  s.covariances = true;
  ExpectText(AcceptCross(s, &memory), "CROSS(FROM=-4,TO=4,NOCENTER,COVARIANCES) X Y\n");
  EXPECT_EQ(CrossInitialState(memory).from_lag, "-4");
  // Empty lags leave out FROM and TO, and they are remembered as empty. A 0 in their place would
  // be a real lag at the next opening.
  s.from_lag = s.to_lag = "";
  s.subtract_means = true;
  s.covariances = false;
  s.results = "CXY";
  ExpectText(AcceptCross(s, &memory), "CROSS(RESULTS=CXY) X Y\n");
  EXPECT_EQ(CrossInitialState(memory).from_lag, "");
  EXPECT_EQ(CrossInitialState(memory).to_lag, "");
  s.series2 = "";
  ExpectRefusal(AcceptCross(s, &memory), "Please Select a Series", cross_ids::kSeries2);
  s.series2 = "Y";
  s.to_lag = "four";
  ExpectRefusal(AcceptCross(s, &memory), "Ill-Formatted Number", cross_ids::kToLag);
}

// What the series window reports as selected, in row order.
std::vector<int32_t> g_window_rows;
// The hook is a plain function, so the test steers its answers through these two variables.
bool g_window_open = false;
// The rows are filled in even when the window is reported closed. A caller that ignored the result
// would then pick up a selection it must not use.
bool WindowSelection(std::vector<int32_t>* numbers) {
  *numbers = g_window_rows;
  return g_window_open;
}

TEST_F(WizardTexts, SeriesWindowSelectionPreselects) {
  const auto NumberOf = [](const char* name) { return SeriesGetNumber(Variable<SeriesRecord>(name)); };
  // The headless program has no series window.
  GuiHooks().selected_series = nullptr;
  EXPECT_TRUE(SelectedSeriesNames().empty());
  GuiHooks().selected_series = WindowSelection;
  g_window_open = false;
  // X is reported but the window is closed, so the selection counts as empty.
  g_window_rows = {NumberOf("X")};
  EXPECT_TRUE(SelectedSeriesNames().empty());
  // Row order, not table order; numbers the workspace no longer has are
  // skipped rather than read past the table.
  g_window_open = true;
  // Z comes before X although X stands first in the table. The numbers -1 and 99999 test both ends
  // of the range check.
  g_window_rows = {NumberOf("Z"), -1, 99999, NumberOf("X")};
  const std::vector<std::string> selected = SelectedSeriesNames();
  EXPECT_EQ(selected, (std::vector<std::string>{"Z", "X"}));

  // The variables field of the VCV wizard holds the selection and writes it.
  VCVMemory memory;
  VCVState s = VCVInitialState(memory, selected);
  ExpectText(AcceptVCV(s, &memory), "VCV\n# Z X\n");
  g_window_rows.clear();
  EXPECT_EQ(VCVInitialState(memory, SelectedSeriesNames()).variables, "");
  // The hook belongs to the whole process and must not stay set for the tests that follow.
  GuiHooks().selected_series = nullptr;

  const std::vector<std::string> combo = ComboSeriesNames();
  ASSERT_EQ(combo, (std::vector<std::string>{"Constant", "X", "Y", "Z"}));
  // An index of -1 means that nothing is preselected. The entry is looked up by name, since the
  // position in the window says nothing about the position in the list, where Constant comes
  // first.
  struct Case {
    std::vector<std::string> combo, selected;
    int index;
  } cases[] = {
      {combo, {"Z", "X"}, 3},      // the first selected row, found by name
      {combo, {}, -1},             // nothing selected, several series: none
      {combo, {"GONE", "Y"}, -1},  // only the first selected row counts
      {{"X"}, {}, 0},              // a lone series is chosen
      {{"X"}, {"Y"}, 0},
      {{}, {"X"}, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PreselectedComboIndex(c.combo, c.selected), c.index) << ::testing::PrintToString(c.selected);
}

// The variables field is free text: it is filled from the selected series, may be edited, and is
// split into names and checked again on OK.
TEST_F(WizardTexts, CovarianceMatrix) {
  VCVMemory memory;
  VCVState s = VCVInitialState(memory, {"X", "Y", "Z"});
  EXPECT_EQ(s.variables, "X Y Z ");
  EXPECT_TRUE(s.print);
  s.smpl = "X>0";
  s.print = false;
  s.center = true;
  s.start = "1990:1";
  s.end = "1995:4";
  ExpectText(AcceptVCV(s, &memory), "VCV(SMPL=X>0,NOPRINT,CENTER) 1990:01 1995:04\n# X Y Z\n");
  EXPECT_FALSE(VCVInitialState(memory, {}).print);
  EXPECT_TRUE(VCVInitialState(memory, {}).center);
  // A fresh memory brings printing back and clears centering, so the text has no options. The
  // names may be separated by a semicolon and typed in lower case.
  s = VCVInitialState(VCVMemory{}, {});
  s.variables = "x; y";
  ExpectText(AcceptVCV(s, &memory), "VCV\n# X Y\n");
  s.variables = " ";
  ExpectRefusal(AcceptVCV(s, &memory), "You need at least one variable", vcv_ids::kVariables);
  s.variables = "X RR";
  ExpectRefusal(AcceptVCV(s, &memory), "RR is a REAL, not a SERIES", vcv_ids::kVariables);
  // RR starts at position 2 of "X RR", so the user sees which name was refused.
  EXPECT_EQ(AcceptVCV(s, &memory).refusal.select_start, 2);
}

}  // namespace
