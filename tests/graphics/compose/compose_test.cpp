/*
 * Runs the graph composing functions on small hand-made data and compares what they record with
 * expected values. SeriesSetup and Map build the input; Recorded runs a call and gives back its
 * records, which Lines turns into text for comparison. Positions are integers on a scale of 0 to
 * 65535, with fractions cut off in the expected values of the axis maps. Most tests therefore
 * trace data from a value, through an axis map, to an operand of a record. One test instead
 * compares a whole recording with a stored fixture, byte for byte.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/base/debugflags.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "graphics/compose/compose.h"
#include "tests/graphics/graph_fixture.h"
#include "tests/graphics/graph_order.h"
#include "tests/output_capture.h"

namespace {
// Series of values at entries first, first + 1, ... (the vectors outlive the setup).
GraphSetup SeriesSetup(std::initializer_list<const std::vector<double>*> series, int32_t first = 1) {
  // The setup's range of entries follows the length of the first series, while each series keeps
  // its own last entry. With first = 1 and four values the range is 1 to 4; an empty list gives
  // last = first - 1, an empty range.
  GraphSetup s;
  s.first = first;
  s.last = first + static_cast<int32_t>(series.size() == 0 ? 0 : (*series.begin())->size()) - 1;
  for (const std::vector<double>* v : series) {
    const int32_t last = first + static_cast<int32_t>(v->size()) - 1;
    // EntryValues takes a pointer to non-const data, hence the cast; the values themselves are not
    // copied here.
    s.series.push_back({EntryValues{const_cast<double*>(v->data()), first, last}, first, last});
  }
  return s;
}

GraphAxisMap Map(double min, double max, bool log = false) {
  GraphAxisMap m;
  GraphAxisMapInit(&m, 0, 65535, min, max, log);
  return m;
}

// Built by a lambda called on the spot, so that the fields can be set one by one and the object
// still be const. It has four periods a year, starting with the first of 1990.
const CalendarScheme kQuarterly1990 = [] {
  CalendarScheme s;
  s.base = 0;
  s.kind = kFreqPerYear;
  s.param = 4;
  s.start_year = 1990;
  s.start_period = 1;
  return s;
}();
}  // namespace

using ComposeTest = GraphTest;

// GRAPH(HEADER="Sales", KEY=NON) 1 of a quarterly series, in GRAPH's record
// order, against the bytes the file layout gives.
TEST_F(ComposeTest, SalesGraphGolden) {
  const std::vector<double> x = {2.45, 3.15, 7.85, 5.65};
  GraphSetup setup = SeriesSetup({&x});
  setup.styles = {1};
  EXPECT_EQ(RecordOneSeriesGraph(setup, kQuarterly1990, "Sales", "X"), "%2.0lf");
  // The decoded records are compared before the raw bytes, so that a mismatch shows up as readable
  // lines too. Both checks are EXPECTs, so the byte comparison runs even if this one fails.
  EXPECT_EQ(Lines(DecodeRecords(RecordingBytes())), Lines(DecodeRecords(ReadFixture("sales.kpx"))));
  EXPECT_EQ(RecordingBytes(), ReadFixture("sales.kpx"));
}

TEST_F(ComposeTest, ValueAxes) {
  struct Case {
    double lo, hi, log_base;
    std::vector<double> labels;
    const char* format;  // null: not checked
    int32_t zero;        // position of the zero line, -1 for none
  };
  const Case cases[] = {
      {0, 100, 1, {0, 25, 50, 75, 100}, "%4.0lf", -1},
      {-3.2, 7.9, 1, {-4, -2, 0, 2, 4, 6, 8}, nullptr, 21845},
      {5, 5, 1, {4, 4.25, 4.5, 4.75, 5, 5.25, 5.5, 5.75, 6}, nullptr, -1},
      {0, 0, 1, {-1, -0.75, -0.5, -0.25, 0, 0.25, 0.5, 0.75, 1}, nullptr, 32767},  // nothing counts: (0, 0)
      {0.013, 0.087, 1, {0.01, 0.02, 0.03, 0.04, 0.05, 0.06, 0.07, 0.08, 0.09}, nullptr, -1},
      {2, 50, 10, {1, 10, 100}, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lo) + " " + std::to_string(c.hi));
    // Scaling widens both ends in place to the outermost labels, so it works on copies: -3.2 and
    // 7.9 become -4 and 8.
    double lo = c.lo, hi = c.hi;
    AxisScale scale;
    scale.log_base = c.log_base;
    GraphAxisMap map;
    const std::vector<GraphRecord> records = Recorded([&] {
      GraphScaleValueAxis(&lo, &hi, &scale, 3, 9, true, 1, 1, false, nullptr);
      // The map has to be made after the scaling, from the widened ends. Made from the raw data
      // range it would put the first and last labels off the ends of the axis.
      GraphAxisMapInit(&map, 0, 65535, lo, hi, scale.log_base > 1);
      VgrWriteValueAxis(scale, 1, 0, 1, 1, &map, nullptr);
    });
    ASSERT_EQ(records.size(), 1u);  // measure only: no AxisLabelSpace
    const std::vector<std::string> texts = Texts(records[0]);
    // The record holds the first and last label ahead of the full list, which accounts for the two
    // extra texts and for the j + 2 below.
    ASSERT_EQ(texts.size(), c.labels.size() + 2) << Lines(records)[0];
    for (size_t j = 0; j < c.labels.size(); ++j) EXPECT_NEAR(std::stod(texts[j + 2]), c.labels[j], 1e-9) << j;
    EXPECT_EQ(texts[0], texts[2]);
    EXPECT_EQ(texts[1], texts.back());
    EXPECT_DOUBLE_EQ(lo, c.labels.front());
    EXPECT_DOUBLE_EQ(hi, c.labels.back());
    if (c.format) {
      EXPECT_EQ(GraphAxisLabelFormat(scale, nullptr), c.format);
    }
    const std::vector<GraphOperand>& ops = records[0].operands;
    // Without a zero line the record ends in -1; with one it ends in 1 and the position. On -4 to
    // 8, zero lies at 4 / 12 * 65535 = 21845. On 0 to 100 zero is the end of the axis and gets no
    // line.
    if (c.zero < 0) {
      EXPECT_EQ(ops.back().value, -1);
    } else {
      EXPECT_EQ(ops[ops.size() - 2].value, 1);
      EXPECT_EQ(ops.back().value, c.zero);
    }
  }
  // The log map is natural-log: 2 and 50 on 1 .. 100.
  const GraphAxisMap log_map = Map(1, 100, true);
  // The position is ln 2 / ln 100 = 0.1505 of the scale, or 9864. Since 2 * 50 = 100, the value 50
  // lies equally far from the other end.
  EXPECT_EQ(GraphAxisMapValue(2, log_map), 9864);
  EXPECT_EQ(GraphAxisMapValue(50, log_map), 55670);
  // Maps that cannot place values put them at the low end, never divide by 0.
  EXPECT_EQ(GraphAxisMapValue(5, Map(3, 3)), 0);
  // A logarithmic axis cannot start at 0, so the map is unusable and even the ordinary value 5
  // goes to the low end.
  EXPECT_EQ(GraphAxisMapValue(5, Map(0, 10, true)), 0);
  EXPECT_EQ(GraphAxisMapValue(-1, log_map), 0);
  EXPECT_EQ(GraphAxisMapValue(NAN, Map(0, 10)), 0);
  // Values beyond the axis are held at its ends, however large they are.
  EXPECT_EQ(GraphAxisMapValue(1e300, Map(0, 10)), 65535);
  GraphAxisMap inset;
  GraphAxisMapInit(&inset, 3276, 62259, 0, 10, false);
  // The low end is the map's own 3276, not 0, so values below the range stay inside the inset.
  EXPECT_EQ(GraphAxisMapValue(-5, inset), 3276);
}

TEST_F(ComposeTest, DataRangesAndEntryMap) {
  const std::vector<double> two = {2}, minus_one = {-1}, nowhere = {MissingValue, NAN};
  GraphSetup stacked = SeriesSetup({&two, &minus_one});
  stacked.style = 4;
  // Starting values that no case expects, so that outputs left unwritten would show.
  double lo = 9, hi = 9;
  EXPECT_TRUE(GraphComputeDataRange(stacked, &lo, &hi));
  // The range runs from 0 to the stacked total 2 + (-1) = 1.
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 1);

  GraphSetup nothing = SeriesSetup({&nowhere});
  // Missing values and NaN do not count. With nothing left the result is false, and both ends are
  // set to 0 rather than left as they were.
  EXPECT_FALSE(GraphComputeDataRange(nothing, &lo, &hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 0);

  const std::vector<double> xs = {1, 2, 3, 4}, ys = {5, 1, 7, 3};
  GraphSetup scatter = SeriesSetup({&xs});
  // The second list holds the vertical values, paired by entry with the horizontal ones in series.
  scatter.second = SeriesSetup({&ys}).series;
  double xmin, xmax, ymin, ymax;
  EXPECT_TRUE(GraphComputeScatterRanges(scatter, &xmin, &xmax, &ymin, &ymax, true));
  // The horizontal range 1 to 4 is widened by 0.5 on both sides here, while the vertical range
  // stays at the data's 1 and 7.
  EXPECT_EQ(xmin, 0.5);
  EXPECT_EQ(xmax, 4.5);
  EXPECT_EQ(ymin, 1);
  EXPECT_EQ(ymax, 7);

  const EntryAxisMap four = MakeEntryAxisMap(1, 4);
  // The slots fill 3276 to 62259: 58983 / 4 = 14745.75, which gives centres 14746 apart. The first
  // lies half a slot in, at 3276 + 7373 = 10649.
  EXPECT_EQ((std::vector<int32_t>{EntryCentre(four, 1), EntryCentre(four, 2), EntryCentre(four, 3), EntryCentre(four, 4)}),
            (std::vector<int32_t>{10649, 25395, 40141, 54887}));
  // With far more entries than positions the last slot still starts no further right than 62259.
  EXPECT_EQ(EntrySlotStart(MakeEntryAxisMap(1, 100000), 100000), 62259);
}

TEST_F(ComposeTest, StraightLines) {
  struct Case {
    double a, b;
    std::vector<std::string> lines;
  };
  // A line is y = a + b * x, cut to the plot. For a = -31.3 and b = 4.1 it enters at x = 31.3 /
  // 4.1 = 7.63, position 25015, and leaves at y = 10, x = 10.07, position 33007. The row 12, 0
  // lies above the plot and draws nothing. The slope 1e9 crosses the plot so fast that both ends
  // fall on position 0.
  const Case cases[] = {
      {1.5, 0.3, {"9 GridMark 0", "6 MoveTo 0 9830", "7 LineTo 65535 49151", "48 StrokePath"}},
      {-31.3, 4.1, {"9 GridMark 0", "6 MoveTo 25015 0", "7 LineTo 33007 65535", "48 StrokePath"}},
      {12, 0, {}},
      {-5, 0.1, {}},  // below the plot everywhere
      {-5, 1e9, {"9 GridMark 0", "6 MoveTo 0 0", "7 LineTo 0 65535", "48 StrokePath"}},
  };
  const GraphAxisMap x = Map(0, 20), y = Map(0, 10);
  for (const Case& c : cases) {
    const double rows[2] = {c.a, c.b};
    EXPECT_EQ(Lines(Recorded([&] { VgrWriteStraightLines(rows, 1, x, y); })), c.lines) << c.a;
  }
}

TEST_F(ComposeTest, BoxPlot) {
  std::vector<double> values = {1, 2, 3, 4, 5, 6, 7, 8, 9, 30};
  std::vector<const double*> sorted;
  // The loop takes references, because the plot needs pointers to the elements in the vector;
  // pointers to loop copies would dangle. The values already stand in ascending order, as the plot
  // expects.
  for (const double& v : values) sorted.push_back(&v);
  // Quartiles 3.25, 5.5, 7.75 (R quantile type 7) at 5324, 9011, 12697.
  EXPECT_EQ(Lines(Recorded([&] { VgrWriteBoxPlot(sorted.data(), 10, 1000, 3000, Map(0, 40)); })),
            (std::vector<std::string>{
                "24 LineWeight 1", "6 MoveTo 1000 5324", "7 LineTo 3000 5324", "7 LineTo 3000 12697",
                "7 LineTo 1000 12697", "7 LineTo 1000 5324", "48 StrokePath",             // the box
                "6 MoveTo 1000 9011", "7 LineTo 3000 9011", "48 StrokePath",              // the median
                "6 MoveTo 1000 1638", "7 LineTo 3000 1638", "48 StrokePath",              // 1: whisker end
                "6 MoveTo 2000 1638", "7 LineTo 2000 5324", "48 StrokePath",              // whisker to q1
                "6 MoveTo 1750 49151", "7 LineTo 2250 49151", "48 StrokePath",            // 30: a mark
                "6 MoveTo 1000 14745", "7 LineTo 3000 14745", "48 StrokePath",            // 9: whisker end
                "6 MoveTo 2000 14745", "7 LineTo 2000 12697", "48 StrokePath"}));         // whisker to q3
  // One value: a flat box, no marks.
  const std::vector<std::string> one = Lines(Recorded([&] { VgrWriteBoxPlot(sorted.data(), 1, 0, 8, Map(0, 40)); }));
  // The full plot above has 25 records; the three of the mark are absent here. The rest all lie at
  // 1 / 40 * 65535 = 1638, as quartiles, median and whisker ends coincide.
  EXPECT_EQ(one.size(), 22u);
  for (const std::string& l : one) EXPECT_TRUE(l.find(" 1638") != std::string::npos || l == "48 StrokePath" ||
                                               l == "24 LineWeight 1") << l;
}

TEST_F(ComposeTest, Contours) {
  const double xy[2] = {0, 1};
  const double sloped[4] = {0, 1, 1, 2};  // f(i, j) = i + j, stored by columns
  // The NaN level is skipped, leaving two levels of two segments with three records each, the 12
  // lines expected below.
  const double levels[3] = {NAN, 1.5, 0.5};
  const GraphAxisMap unit = Map(0, 1);
  const std::vector<std::string> lines =
      Lines(Recorded([&] { VgrWriteContours(xy, xy, 2, 2, sloped, levels, 3, unit, unit); }));
  ASSERT_EQ(lines.size(), 12u);
  // These six lines belong to level 0.5, which comes out first although it stands last in the
  // array. The contour runs from (0.5, 0) to (0, 0.5) in two pieces that meet on the cell's
  // diagonal at (0.25, 0.25), position 16383.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
            (std::vector<std::string>{"6 MoveTo 16383 16383", "7 LineTo 32767 0", "48 StrokePath",
                                      "6 MoveTo 0 32767", "7 LineTo 16383 16383", "48 StrokePath"}));
  const double flat[4] = {1, 1, 1, 1};
  const double one = 1;
  // A field that equals the level everywhere has no crossing, so nothing is drawn.
  EXPECT_TRUE(Recorded([&] { VgrWriteContours(xy, xy, 2, 2, flat, &one, 1, unit, unit); }).empty());
  const double gap[4] = {0, 1, MissingValue, 2};
  // One missing corner is enough to leave out the whole cell, even where the other corners
  // straddle a level.
  EXPECT_TRUE(Recorded([&] { VgrWriteContours(xy, xy, 2, 2, gap, levels, 3, unit, unit); }).empty());
}

TEST_F(ComposeTest, SeriesLabels) {
  const std::vector<double> upper(12, 7.9), lower(12, 2.1);
  GraphSetup setup = SeriesSetup({&upper, &lower});
  setup.value_map = Map(0, 10);
  OutputCapture out;
  // The flag is global, so it is set just for this call and cleared before any check.
  AlternativeMethodFlag = true;
  const std::vector<std::string> lines = Lines(Recorded([&] { VgrWriteSeriesLabels(setup, {"Up", "Down"}); }));
  AlternativeMethodFlag = false;
  // Each label goes to the side of its line with more room, 512 away from it. The upper line lies
  // at 51772 and its label below it at 51260; the lower line lies at 13762 and its label above it
  // at 14274.
  EXPECT_EQ(lines, (std::vector<std::string>{"41 PlacedText 14 \"Helvetica\" 22 10648 51260 \"Up\"",
                                             "41 PlacedText 14 \"Helvetica\" 32 10648 14274 \"Down\""}));
  // The room above the upper line is 65536 - 51772 = 13764, and below it, down to the other line,
  // 51772 - 13762 = 38010.
  const std::string first = "0(2), above 13764.000000, below 38010.000000\nPicking This One\n0(3), above ";
  EXPECT_EQ(out.text.compare(0, first.size(), first), 0) << out.text;
  EXPECT_NE(out.text.find("1(2), above 38010.000000, below 13762.000000\nPicking This One\n1(3)"), std::string::npos);
  size_t picks = 0;
  for (size_t at = out.text.find("Picking"); at != std::string::npos; at = out.text.find("Picking", at + 1)) ++picks;
  EXPECT_EQ(picks, 2u);  // equal room everywhere: the first entry stays the best
  // Each series prints eleven lines of room, starting at entry 2, and one line for its pick.
  EXPECT_EQ(std::count(out.text.begin(), out.text.end(), '\n'), 2 * 11 + 2);

  // Two lines over the whole height leave neither any room: no labels.
  std::vector<double> zigzag(12);
  for (size_t i = 0; i < zigzag.size(); ++i) zigzag[i] = i % 2 ? 10 : 0;
  GraphSetup crowded = SeriesSetup({&zigzag, &zigzag});
  crowded.value_map = Map(0, 10);
  EXPECT_TRUE(Recorded([&] { VgrWriteSeriesLabels(crowded, {"a", "b"}); }).empty());

  // The search's arrays come from the pools.
  std::vector<double> long_series(20000, 1.0);
  GraphSetup big = SeriesSetup({&long_series});
  big.value_map = Map(0, 10);
  const int level = MemCurrentLevel();
  // Leaves just 1000 bytes beyond what is in use, too little for a search over 20000 entries, so
  // the call must fail with error 1504.
  MemSetLimit(MemGetUsed() + 1000);
  StartRecording(0, 0);
  EXPECT_EQ(ErrorOf([&] { VgrWriteSeriesLabels(big, {"x"}); }), 1504);
  MemSetLimit(0);
  // The failed call must also have given back its pool memory, leaving the level where it was.
  EXPECT_EQ(MemCurrentLevel(), level);
  // The error cut the recording short, so it is thrown away here instead of being read.
  DiscardRecording();
}

TEST_F(ComposeTest, DataRecords) {
  const std::vector<double> a = {1, MissingValue, 3}, b = {2, 2, -1};
  GraphSetup setup = SeriesSetup({&a, &b});
  setup.value_map = Map(-2, 4);
  setup.style = 4;
  const std::vector<std::string> bars = Lines(Recorded([&] { VgrWriteBarData(setup); }));
  // Stacked: the running sums 1, 3; 2; 3, 2.
  EXPECT_EQ(bars, (std::vector<std::string>{"38 GroupedData 2 1 3 4 1 2 21845 1 2 0 32767 1 54612 -1 1 43690 -1 0 54612 1 "
                                            "43690 -1"}));
  setup.style = 1;
  setup.styles = {5, 6};
  // Each series gives its style, then pairs of entry and position up to -1; the missing entry 2 of
  // the first series is left out. With zero off the axis, the check below finds -65536 in place of
  // its position.
  EXPECT_EQ(Lines(Recorded([&] { VgrWriteSeriesData(setup); })),
            (std::vector<std::string>{"37 SeriesData 2 1 3 1 1 2 21845 5 1 32767 3 54612 -1 6 1 43690 2 43690 3 10922 -1"}));
  setup.value_map = Map(1, 4);  // 0 outside the axis
  EXPECT_EQ(Lines(Recorded([&] { VgrWriteSeriesData(setup); }))[0].substr(0, 32), "37 SeriesData 2 1 3 1 1 2 -65536");

  GraphSetup scatter = SeriesSetup({&a});
  scatter.second = SeriesSetup({&b}).series;
  scatter.horizontal_map = Map(0, 4);
  scatter.value_map = Map(-2, 4);
  scatter.style = 4;
  // Entry 2 has no horizontal value, so a -1 stands between the two points. The first point, (1,
  // 2), lies at 1 / 4 and 4 / 6 of the scales: 16383 and 43690.
  EXPECT_EQ(Lines(Recorded([&] { VgrWriteScatterData(scatter); })),
            (std::vector<std::string>{"36 ScatterData 4 1 3 1 21845 1 1 16383 43690 -1 1 49151 10922 0"}));

  const std::vector<double> shade = {0, 1, 1, 0, 1}, grid = {0, 0, 1, MissingValue, 2};
  EXPECT_EQ(Lines(Recorded([&] {
              VgrWriteShading(EntryValues{const_cast<double*>(grid.data()), 3, 7},
                              EntryValues{const_cast<double*>(shade.data()), 3, 7}, 3, 7);
            })),
            (std::vector<std::string>{"44 Shading 1 3 4 5 -1 2 4 -1"}));
}

TEST_F(ComposeTest, TextAndLabelRecords) {
  const std::vector<double> a = {1, 2};
  GraphSetup setup = SeriesSetup({&a, &a, &a});
  setup.styles = {4, 5, 6};
  setup.colour = false;
  // The missing position draws no line, so only 2 appears, in the middle of 0 to 4 at 32767.
  const double grid[2] = {2, MissingValue};
  const double bands[2] = {1, 3};  // one row: 1 to 3
  EXPECT_EQ(Lines(Recorded([&] {
              // Null texts, and empty ones in the label settings below, write no record. Each text
              // that is present is followed by an EnterFreeArea.
              VgrWriteTitles(nullptr, "Sub", "Foot");
              VgrWriteAxisLabels("H", nullptr, "R", 3);
              VgrWriteLabelSettings("", "S", "", "V");
              // There are three series but two names: the third key entry gets an empty text, and
              // the name of 70 characters is cut to 63.
              VgrWriteKey({"a", std::string(70, 'k')}, setup, 9, 3, 1, 1, 3, 2.0, 0.5, false);
              VgrWriteLabelAxis(1, 2, 1, true, 4, 3);
              // The label axis record takes its texts from the VgrWriteText calls that follow it,
              // so they must come before any other record is started. The grid labels below work
              // the same way.
              for (const char* label : {"a", "b", "c"}) VgrWriteText(label);
              VgrWriteGridLabels(2, 2, 1, 1, 1, 2);
              for (const char* label : {"r1", "r2", "c1"}) VgrWriteText(label);
              VgrWriteGridLines(true, grid, 2, Map(0, 4));
              // With false the band spans the full width and its limits lie on the vertical scale:
              // 1 and 3 of 4 become 16383 and 49151.
              VgrWriteShadeBands(false, bands, 1, Map(0, 4));
            })),
            (std::vector<std::string>{
                "33 Subheader 530 \"Helvetica\" \"Sub\"", "31 EnterFreeArea", "45 Footer 18 \"Helvetica\" \"Foot\"",
                "31 EnterFreeArea", "34 HorizontalLabel 276 \"Helvetica\" \"H\"", "31 EnterFreeArea",
                "35 VerticalLabels 276 \"Helvetica\" 3 \"\" \"R\"", "31 EnterFreeArea",
                "33 Subheader 530 \"Helvetica\" \"S\"", "31 EnterFreeArea",
                "35 VerticalLabels 276 \"Helvetica\" 1 \"V\" \"\"", "31 EnterFreeArea",
                "40 Key 14 \"Helvetica\" 3 9 0 0 65536 32767 4 1 \"a\" 5 1 \"" + std::string(63, 'k') + "\" 6 3 \"\"",
                "42 LabelAxis 18 \"Helvetica\" 2 1 1 1 4 3 \"a\" \"b\" \"c\"",
                "43 GridLabels 274 \"Helvetica\" 2 2 1 1 1 2 \"r1\" \"r2\" \"c1\"",
                "9 GridMark 0", "6 MoveTo 32767 0", "7 LineTo 32767 65535", "48 StrokePath", "10 ShadeMark 0",
                "13 Rectangle 0 16383 65535 49151"}));

  // An undated copy numbers entry e as e + offset.
  const CalendarScheme numbered = MakeUndatedScheme(kQuarterly1990, false, 1989);
  EXPECT_EQ(numbered.kind, kFreqUndated);
  DateRecord date;
  int32_t sub = 0;
  EntryToDate(5, numbered, &date, &sub);
  // Entry 5 plus the offset 1989 gives 1994.
  EXPECT_EQ(date.ordinal, 1994);
  // Passing true keeps the dated kind, so the offset does not turn the copy into a numbered one.
  EXPECT_EQ(MakeUndatedScheme(kQuarterly1990, true, 7).kind, kFreqPerYear);
}
