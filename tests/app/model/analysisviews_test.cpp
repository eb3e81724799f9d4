// The analysis views of selected series: their counts and slots, the
// recordings they make (decoded and played), the statistics and
// autocorrelations of R's LakeHuron and lynx against R 4.2.2
// (tests/programs/make_datafile_hl_reference.R), and the series window's
// rows, covariance report and %SELSERIES.
#include "app/model/analysisviews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "app/model/serieslist.h"
#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "dataio/engine/engineflags.h"
#include "core/report/report.h"
#include "core/report/reportrender.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "graphics/play/picture.h"
#include "graphics/play/player.h"
#include "tests/graphics/graph_fixture.h"
#include "tests/graphics/histogram_view.h"
#include "tests/hook_recorder.h"
#include "tests/program_fixture.h"

namespace {

// Checks analysis views through the one recording they share: a Record call fills it, and
// RecordingBytes() hands it to a decoder, a histogram reader or a player that counts what it
// draws. Figures that go into report tables are read back cell by cell and compared with reference
// values from CSV files. The helpers build series in memory for the views, while the series list
// tests first run a program that sets the calendar and then work on the workspace's series. Loops
// that record case after case discard the recording before the next one.
const std::string kFixtures = std::string(MOLV_SOURCE_DIR) + "/tests/programs/datafile_hl.files/";

// The second column of a CSV with a header line.
std::vector<double> CsvColumn(const std::string& file) {
  // A file that cannot be opened records a failure but does not stop the test; the loop then reads
  // nothing and an empty vector comes back.
  std::ifstream in(kFixtures + file);
  EXPECT_TRUE(in.good()) << file;
  std::string line;
  std::getline(in, line);
  // The text after the first comma is parsed, so "1875,580.38" gives 580.38. A line without a
  // comma is parsed whole, because npos + 1 wraps to 0.
  std::vector<double> values;
  while (std::getline(in, line)) values.push_back(std::stod(line.substr(line.find(',') + 1)));
  return values;
}

// The lambda runs on the first call and the table stays for the rest of the process, so later
// lookups do not read the file again. If the file cannot be opened the table is empty, and the
// failure shows up in Ref.
const std::map<std::string, double>& Reference() {
  static const std::map<std::string, double> table = [] {
    std::map<std::string, double> t;
    std::ifstream in(kFixtures + "reference.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
      const size_t comma = line.find(',');
      // Keys are the text before the first comma, such as HURON.acf1; a key that occurs twice
      // keeps its last value.
      t[line.substr(0, comma)] = std::stod(line.substr(comma + 1));
    }
    return t;
  }();
  return table;
}
// An unknown key records a failure and returns NAN instead of dereferencing end(). Comparisons
// with NAN fail as well, so a misspelt key cannot pass unnoticed.
double Ref(const std::string& key) {
  auto it = Reference().find(key);
  EXPECT_NE(it, Reference().end()) << key;
  return it == Reference().end() ? NAN : it->second;
}

// Entry 1 falls in the given year and holds values[0], so entry e is dated year + e - 1: with
// 1875, entry 98 is 1972. Tests that need another frequency change the calendar afterwards.
ViewSeries Annual(const std::string& name, int32_t year, std::vector<double> values) {
  ViewSeries s;
  s.name = name;
  s.calendar.kind = kFreqPerYear;
  s.calendar.param = 1;
  s.calendar.base = 0;
  s.calendar.start_year = year;
  s.calendar.start_period = 1;
  s.first = 1;
  s.values = std::move(values);
  return s;
}
// The cells of a CSV of tests/gui/data (R's write.csv), quotes removed.
std::vector<std::vector<std::string>> GuiDataCells(const std::string& file) {
  std::ifstream in(std::string(MOLV_SOURCE_DIR) + "/tests/gui/data/" + file);
  EXPECT_TRUE(in.good()) << file;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> cells;
    std::stringstream fields(line);
    std::string cell;
    // The line is split at every comma before quotes are looked at, so a quoted cell must not
    // contain one. An empty last field yields no cell, which can leave a row shorter than the
    // header.
    while (std::getline(fields, cell, ',')) {
      // The size test keeps a lone quote character from being cut as if it were a quoted pair.
      if (cell.size() >= 2 && cell.front() == '"') cell = cell.substr(1, cell.size() - 2);
      cells.push_back(cell);
    }
    rows.push_back(cells);
  }
  return rows;
}
// A column by its header ("NA" is missing).
std::vector<double> GuiDataColumn(const std::string& file, const std::string& name) {
  const auto rows = GuiDataCells(file);
  std::vector<double> values;
  if (rows.empty()) return values;
  // A header that is not found gives k equal to the header's length. Rows no longer than the
  // header then fail the bounds test below, and the column comes back all missing.
  const size_t k = static_cast<size_t>(std::find(rows[0].begin(), rows[0].end(), name) - rows[0].begin());
  for (size_t r = 1; r < rows.size(); ++r)
    values.push_back(k < rows[r].size() && rows[r][k] != "NA" ? std::stod(rows[r][k]) : MissingValue);
  return values;
}
// The numbers of the rows after the header.
std::vector<std::vector<double>> GuiDataRows(const std::string& file) {
  std::vector<std::vector<double>> out;
  const auto rows = GuiDataCells(file);
  // Starting at 1 skips the header and also covers a file that gave no rows. The cells must all be
  // numeric: std::stod throws on "NA", which only GuiDataColumn handles.
  for (size_t r = 1; r < rows.size(); ++r) {
    std::vector<double> row;
    for (const std::string& cell : rows[r]) row.push_back(std::stod(cell));
    out.push_back(row);
  }
  return out;
}

// HURON has 98 values, 1875-1972, and LYNX 114, 1821-1934; the entry numbers expected in the tests
// below rest on these lengths and start years.
ViewSeries Huron() { return Annual("HURON", 1875, CsvColumn("lakehuron.csv")); }
ViewSeries Lynx() { return Annual("LYNX", 1821, CsvColumn("lynx.csv")); }
// A sine whose swing grows with i: repeatable, free of missing values and of both signs once n
// passes 8, so no random numbers are needed.
ViewSeries Ramp(const std::string& name, int32_t n) {
  std::vector<double> v;
  for (int32_t i = 1; i <= n; ++i) v.push_back(std::sin(0.37 * i) * i);
  return Annual(name, 1990, v);
}

// Integer and real cells both come back as double. NAN stands for a cell that does not exist,
// which makes equality checks fail and lets a test ask for an empty place with isnan.
double Cell(const ReportTable& t, int32_t row, int32_t column) {
  ReportCell c;
  if (!ReportGetCell(t, row, column, &c)) return NAN;
  return c.kind == kReportCellInteger ? c.integer : c.real;
}
std::string Text(const ReportTable& t, int32_t row, int32_t column) {
  ReportCell c;
  return ReportGetCell(t, row, column, &c) ? c.text : std::string();
}

// Counts what a recording draws when played.
class CountingPlayer : public GraphPlayer {
 public:
  // Only LineTo and DrawText are tallied; the positions they are given are ignored, so the counts
  // tell that something was drawn and not where.
  CountingPlayer() : GraphPlayer(1001, 1001, 720, 576, false, 1) {}
  int lines = 0;
  std::vector<std::string> texts;
  bool BeginGraph() override {
    ComputeAspect();
    return true;
  }
  void LineTo(PlayPoint) override { ++lines; }
  void DrawText(const std::string& text, int, int, PlayPoint) override { texts.push_back(text); }
};
struct PlayedCounts {
  int lines = 0;
  std::vector<std::string> texts;
};
// The picture is declared before the player, so it is destroyed after the player that was given
// its address. The counts are copied out because the player ends with this function.
PlayedCounts Played(const std::vector<uint8_t>& bytes) {
  PictureMem picture(bytes.data(), bytes.size());
  CountingPlayer player;
  // EXPECT is used because gtest's ASSERT macros return without a value and so do not compile in a
  // function that returns one.
  EXPECT_TRUE(player.SetPicture(&picture));
  player.Play();
  return {player.lines, player.texts};
}

// The records of the finished view's recording (header and RecordStart left out).
std::vector<GraphRecord> ViewRecords() {
  // Erasing begin() needs at least one record, so call this only after a view has reported that it
  // recorded.
  std::vector<GraphRecord> all = DecodeRecords(RecordingBytes());
  all.erase(all.begin());
  return all;
}
// The result points into the vector passed in. Keep that vector in a variable, as the callers do:
// a temporary such as ViewRecords() passed directly would leave the pointers dangling.
std::vector<const GraphRecord*> OfKind(const std::vector<GraphRecord>& records, int opcode) {
  std::vector<const GraphRecord*> out;
  for (const GraphRecord& r : records)
    if (r.opcode == opcode) out.push_back(&r);
  return out;
}

using AnalysisViews = GraphTest;

// A lag argument of 0 asks for the default, and the expected defaults fit n / 6 rounded down with
// a ceiling of 30: 98 gives 16, 300 gives 30. An explicit 12 is taken instead of the default.
TEST(AnalysisViewCounts, BinsLagsAndBoxSlots) {
  const struct {
    int32_t n;
    int bins;
    int32_t lags;
  } kCases[] = {{100, 11, 16}, {20, 6, 3}, {98, 11, 16}, {300, 20, 30}, {60, 9, 10}, {0, 6, 0}, {1000, 37, 30}};
  for (const auto& c : kCases) {
    EXPECT_EQ(FrequencyPlotBins(c.n), c.bins) << c.n;
    EXPECT_EQ(AutocorrelationLags(c.n, 0), c.lags) << c.n;
  }
  EXPECT_EQ(AutocorrelationLags(300, 12), 12);
  // The expected widths fit 65535 divided by the number of boxes, with at least 4 slots assumed:
  // 1, 3 and 4 boxes share 16383, while 6 get 10922. The margin is a fifth of the width, rounded
  // down: 10922 / 5 = 2184.
  const struct {
    int32_t count, width, margin;
  } kSlots[] = {{1, 16383, 3276}, {3, 16383, 3276}, {4, 16383, 3276}, {5, 13107, 2621}, {6, 10922, 2184}};
  for (const auto& s : kSlots) {
    const BoxSlot slot = BoxPlotSlot(s.count);
    EXPECT_EQ(slot.width, s.width) << s.count;
    EXPECT_EQ(slot.margin, s.margin) << s.count;
  }
}

// Each bar spans its bin's edges on the printed value axis, within a
// pixel; USMacroG's GDP (R, AER) in the 16 bins of 500 from 1500 with R's
// table(cut(..., right = FALSE)) counts (tests/gui/data/make_r_exports.R).
TEST_F(AnalysisViews, FrequencyPlotBarsStandOnTheirBins) {
  struct Case {
    ViewSeries series;
    std::vector<double> edges;  // expected, when known
    std::vector<int> counts;
  };
  std::vector<Case> cases;
  // The made-up series leave edges and counts empty because no reference exists for them; their
  // bars are still checked against their own bins and the bin limits.
  for (int32_t n : {20, 100, 300}) cases.push_back({Ramp("R" + std::to_string(n), n), {}, {}});
  Case gdp{Annual("GDP", 1950, GuiDataColumn("usmacrog.csv", "gdp")), {}, {}};
  // Each row holds a bin's lower edge, upper edge and count. Only the first lower edge is kept,
  // then each upper one, so 16 adjoining bins give 17 edges.
  for (const std::vector<double>& row : GuiDataRows("gdp_bins.csv")) {
    if (gdp.edges.empty()) gdp.edges.push_back(row[0]);
    gdp.edges.push_back(row[1]);
    gdp.counts.push_back(static_cast<int>(row[2]));
  }
  // The sizes are asserted first, so an incomplete data file stops the test here rather than
  // showing up as a wrong histogram.
  ASSERT_EQ(gdp.series.values.size(), 204u);
  ASSERT_EQ(gdp.counts.size(), 16u);
  cases.push_back(gdp);
  for (const Case& c : cases) {
    ASSERT_TRUE(RecordFrequencyPlot(c.series).recorded) << c.series.name;
    const HistogramView view = ViewHistogram(RecordingBytes(), 1000, 700);
    ExpectBarsOnTheirBins(view, c.series.name, 1.0, c.counts);
    if (!c.edges.empty()) EXPECT_EQ(view.edges, c.edges);
    // At least the bins asked, at most half as many again.
    const int b = FrequencyPlotBins(static_cast<int32_t>(c.series.values.size()));
    // For 100 values b is 11, so 11 to 16 bars pass, since 33 / 2 rounds down to 16.
    EXPECT_GE(static_cast<int>(view.bars.size()), b) << c.series.name;
    EXPECT_LE(static_cast<int>(view.bars.size()), b * 3 / 2) << c.series.name;
    DiscardRecording();
  }
}

// One of HURON's 98 values is made missing, so the bars must add up to 97. A value counted in two
// bins or dropped at an edge would change the sum.
TEST_F(AnalysisViews, FrequencyPlotCountsEveryValidValueOnce) {
  ViewSeries s = Huron();
  s.values[3] = MissingValue;
  const ViewOutcome o = RecordFrequencyPlot(s);
  ASSERT_TRUE(o.recorded);
  EXPECT_EQ(o.title, "Frequency Plot: HURON");
  // The bins hold the 97 valid values.
  const HistogramView view = ViewHistogram(RecordingBytes(), 1000, 700);
  ASSERT_FALSE(view.bars.empty());
  long total = 0;
  // A bar's height is known only to the pixel, so the count read back from its top is rounded to
  // the nearest whole number.
  for (const HistogramView::Bar& bar : view.bars) total += std::lround(view.CountAt(bar.top));
  EXPECT_EQ(total, 97);
  // No valid value: "No Data", nothing recorded.
  ViewSeries empty = Annual("E", 1990, {MissingValue, MissingValue});
  const ViewOutcome none = RecordFrequencyPlot(empty);
  EXPECT_FALSE(none.recorded);
  EXPECT_EQ(none.message, "No Data");
}

TEST_F(AnalysisViews, TimeGraphOfNineButNotTen) {
  std::vector<ViewSeries> nine;
  // The lengths run from 20 to 28, so the nine series do not end together.
  for (int i = 0; i < 9; ++i) nine.push_back(Ramp("S" + std::to_string(i), 20 + i));
  const ViewOutcome ok = RecordTimeGraph(nine);
  ASSERT_TRUE(ok.recorded);
  EXPECT_EQ(ok.title, "Time:S0..");
  const auto records = ViewRecords();
  const auto data = OfKind(records, gop::SeriesData);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0]->operands[0].value, 9);
  // Discarding the first graph matters for the last check: the bytes must be empty because the
  // refusal recorded nothing, not hold the earlier graph.
  DiscardRecording();
  std::vector<ViewSeries> ten = nine;
  ten.push_back(Ramp("S9", 10));
  const ViewOutcome refused = RecordTimeGraph(ten);
  EXPECT_FALSE(refused.recorded);
  EXPECT_EQ(refused.message, "Sorry.  I Can Graph At Most 9");
  EXPECT_FALSE(RecordingOpen());
  EXPECT_TRUE(RecordingBytes().empty());
}

TEST_F(AnalysisViews, TimeGraphPutsSeriesOnTheFirstOnesCalendar) {
  // LYNX from 1821 and HURON from 1875: the common range 1821-1972 runs
  // from entry 1, HURON's values from entry 55; the date axis runs 1821-1972.
  const ViewOutcome o = RecordTimeGraph({Lynx(), Huron()});
  ASSERT_TRUE(o.recorded);
  EXPECT_EQ(o.title, "Time:LYNX..");
  const auto records = ViewRecords();
  const auto data = OfKind(records, gop::SeriesData);
  ASSERT_EQ(data.size(), 1u);
  const auto& ops = data[0]->operands;
  // Operands 1 and 2 are the first and last entry drawn, counted on LYNX's calendar: 1972 - 1821 +
  // 1 = 152. HURON starts at 1875 - 1821 + 1 = 55.
  EXPECT_EQ(ops[1].value, 1);
  EXPECT_EQ(ops[2].value, 152);
  // After the head (7 operands): LYNX's style, 114 pairs and -1, then HURON's style and its first entry.
  const size_t huron = 7 + 1 + 114 * 2 + 1;
  // The index comes to 237 for HURON's style and 238 for its first entry. The size is asserted
  // first because the next line reads operand 238.
  ASSERT_GT(ops.size(), huron + 1);
  EXPECT_EQ(ops[huron + 1].value, 55);
  const auto dates = OfKind(records, gop::DateAxis);
  ASSERT_EQ(dates.size(), 1u);
  // The dates are checked as a player prints them. The "|" after each text ties the year to the
  // end of a label.
  PlayedCounts p = Played(RecordingBytes());
  std::string all;
  for (const std::string& t : p.texts) all += t + "|";
  EXPECT_NE(all.find("1840|"), std::string::npos) << all;
  EXPECT_NE(all.find("1960|"), std::string::npos) << all;
  // The single-series graph of the series window takes its own title.
  EXPECT_EQ(RecordTimeGraph({Huron()}, 0, "Graph: HURON").title, "Graph: HURON");
  // A daily series cannot be put on an annual one's calendar.
  ViewSeries daily = Ramp("D", 8);
  // Only the calendar changes; the eight values stay, so the error comes from the frequency and
  // not from the data.
  daily.calendar.kind = kFreqDaysPerWeek;
  daily.calendar.param = 5;
  EXPECT_EQ(ErrorOf([&] { RecordTimeGraph({Huron(), daily}); }), 1838);
}

TEST_F(AnalysisViews, BoxPlotsSitInTheirSlots) {
  struct Case {
    int count;
    int32_t width, margin;
  };
  // Three boxes use the widest slot and six the narrowed one, so both ways of sizing are covered.
  for (const Case c : {Case{3, 16383, 3276}, Case{6, 10922, 2184}}) {
    std::vector<ViewSeries> series;
    for (int i = 0; i < c.count; ++i) series.push_back(Ramp("BOX" + std::to_string(i), 30));
    ASSERT_TRUE(RecordBoxPlots(series).recorded);
    const auto records = ViewRecords();
    // Each box starts with LineWeight, MoveTo (left), LineTo (right).
    std::vector<std::pair<int32_t, int32_t>> boxes;
    for (size_t i = 0; i + 2 < records.size(); ++i)
      if (records[i].opcode == gop::LineWeight && records[i + 1].opcode == gop::MoveTo)
        boxes.emplace_back(records[i + 1].operands[0].value, records[i + 2].operands[0].value);
    ASSERT_EQ(boxes.size(), static_cast<size_t>(c.count));
    for (int i = 0; i < c.count; ++i) {
      // With six boxes, box 1 runs from 10922 + 2184 = 13106 to 21844 - 2184 = 19660, leaving a
      // margin on both sides of its slot.
      EXPECT_EQ(boxes[i].first, i * c.width + c.margin) << c.count << " " << i;
      EXPECT_EQ(boxes[i].second, (i + 1) * c.width - c.margin) << c.count << " " << i;
    }
    const auto labels = OfKind(records, gop::LabelAxis);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(Texts(*labels[0]).size(), static_cast<size_t>(c.count));
    DiscardRecording();
  }
  // The progress box tells both passes over the series.
  {
    HookRecorder hooks;
    ASSERT_TRUE(RecordBoxPlots({Huron(), Lynx()}).recorded);
    // Each pass sends its own message and restarts the range, here 1 to 2 for two series, and one
    // closing pop answers the one begin.
    EXPECT_EQ(hooks.events,
              (std::vector<std::string>{"begin Generating Box Plots", "message Scanning Data", "range 1 2", "position 1",
                                        "position 2", "message Drawing Plots", "range 1 2", "position 1", "position 2",
                                        "pop"}));
    DiscardRecording();
  }
  // The series window's single box plot: the slot from 16383 to 32766.
  ASSERT_TRUE(RecordBoxPlot(Huron()).recorded);
  const auto records = ViewRecords();
  for (size_t i = 0; i + 2 < records.size(); ++i)
    if (records[i].opcode == gop::LineWeight && records[i + 1].opcode == gop::MoveTo) {
      // The lone box takes the second slot, with the usual margins: 19659 to 29490. The loop stops
      // at the first match because that is the only box.
      EXPECT_EQ(records[i + 1].operands[0].value, 16383 + 3276);
      EXPECT_EQ(records[i + 2].operands[0].value, 32766 - 3276);
      break;
    }
  EXPECT_EQ(RecordBoxPlots({Annual("E", 1990, {MissingValue})}).message, "No Data");
}

TEST(AnalysisViewFigures, HuronAgainstR) {
  const AutocorrelationFigures f = ComputeAutocorrelationFigures(Huron(), 0);
  // The reference table holds reals, hence the cast. The lag count is asserted because the loop
  // below uses it to index the figures' arrays.
  ASSERT_EQ(f.lags, static_cast<int32_t>(Ref("HURON.lags")));
  EXPECT_EQ(f.used, 98);
  // The arrays are indexed by lag, so element 0 is the series with itself, exactly 1, and the
  // comparison with R starts at lag 1.
  EXPECT_EQ(f.acf[0], 1.0);
  for (int k = 1; k <= f.lags; ++k) {
    const std::string n = std::to_string(k);
    EXPECT_NEAR(f.acf[k], Ref("HURON.acf" + n), 1e-12) << k;
    EXPECT_NEAR(f.pacf[k], Ref("HURON.pacf" + n), 1e-10) << k;
    EXPECT_NEAR(f.band[k], Ref("HURON.band" + n), 1e-12) << k;
  }
  EXPECT_NEAR(f.partial_band, Ref("HURON.pband"), 1e-15);
  const AutocorrelationFigures l = ComputeAutocorrelationFigures(Lynx(), 0);
  ASSERT_EQ(l.lags, static_cast<int32_t>(Ref("LYNX.lags")));
  for (int k = 1; k <= l.lags; ++k) {
    const std::string n = std::to_string(k);
    EXPECT_NEAR(l.acf[k], Ref("LYNX.acf" + n), 1e-12) << k;
    EXPECT_NEAR(l.pacf[k], Ref("LYNX.pacf" + n), 1e-10) << k;
    EXPECT_NEAR(l.band[k], Ref("LYNX.band" + n), 1e-12) << k;
  }
}

TEST_F(AnalysisViews, AutocorrelationsRecordBothHalves) {
  const ViewOutcome o = RecordAutocorrelations(Huron());
  ASSERT_TRUE(o.recorded);
  EXPECT_EQ(o.title, "Autocorrelations of HURON");
  const auto records = ViewRecords();
  // The correlations (style 3) and their bands (style 2) in each half.
  const auto data = OfKind(records, gop::SeriesData);
  // Each half gives two blocks, the correlations and then their band, so the styles alternate 3,
  // 2, 3, 2.
  ASSERT_EQ(data.size(), 4u);
  const int styles[4] = {3, 2, 3, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(data[i]->operands[3].value, styles[i]) << i;
  // The last entry drawn is the lag count, and 98 values give 16 lags.
  EXPECT_EQ(data[0]->operands[2].value, 16);
  EXPECT_EQ(OfKind(records, gop::VerticalAxis).size(), 2u);
  EXPECT_GT(Played(RecordingBytes()).lines, 0);
  EXPECT_EQ(RecordAutocorrelations(Annual("E", 1990, {MissingValue, MissingValue})).message, "No Data");
}

TEST(AnalysisViewReports, DescriptiveStatisticsAgainstRAndNoRowWithoutData) {
  ReportTable t;
  const int32_t rows =
      DescriptiveStatisticsReport(t, {Huron(), Annual("NAONLY", 1990, {MissingValue, MissingValue}), Lynx()});
  // The all-missing series in the middle gets no row and leaves no gap, so LYNX stands in row 1.
  ASSERT_EQ(rows, 2);
  for (int32_t row = 0; row < 2; ++row) {
    const std::string name = row == 0 ? "HURON" : "LYNX";
    EXPECT_EQ(Text(t, row, 0), name);
    EXPECT_EQ(Cell(t, row, 1), Ref(name + ".obs"));
    // The tolerance scales with the reference value, since the two series differ widely in size.
    // Count, minimum and maximum are taken over without rounding and must match exactly.
    EXPECT_NEAR(Cell(t, row, 2), Ref(name + ".mean"), 1e-12 * std::fabs(Ref(name + ".mean")));
    EXPECT_NEAR(Cell(t, row, 3), Ref(name + ".sd"), 1e-12 * Ref(name + ".sd"));
    EXPECT_EQ(Cell(t, row, 4), Ref(name + ".min"));
    EXPECT_EQ(Cell(t, row, 5), Ref(name + ".max"));
  }
  ReportDescriptor d;
  ASSERT_TRUE(ReportGetColumn(t, 3, &d));
  EXPECT_EQ(d.label, "Std Error");
  // The printed digits: what a copy of the report shows.
  EXPECT_NE(ReportGetCellFormat(t, 0, 2), "");
  ReportFree(t);
  // A single valid value: standard error 0.
  ReportTable one;
  // With one value the usual divisor n - 1 is 0; the report must show 0 there, not a missing value
  // or NaN. The missing entry is left out of the count.
  ASSERT_EQ(DescriptiveStatisticsReport(one, {Annual("ONE", 1990, {MissingValue, 4.5})}), 1);
  EXPECT_EQ(Cell(one, 0, 1), 1);
  EXPECT_EQ(Cell(one, 0, 3), 0.0);
  ReportFree(one);
}

// The series window's rows and reports over the workspace.
class SeriesListTest : public ProgramRunTest {
 protected:
  SeriesListTest() : ProgramRunTest("serieslist") {}
  // Puts values[0] at entry first, creating the series if the name is new. The writable view is
  // indexed by entry number, not from 0: 98 values from 55 fill entries 55 to 152.
  static void Store(const char* name, int32_t first, const std::vector<double>& values) {
    SeriesRecord* s = SeriesFindOrCreateByName(name);
    EntryRange r;
    r.first = first;
    r.last = first + static_cast<int32_t>(values.size()) - 1;
    EntryValues v = SeriesPrepareWrite(s, &r).As<double>();
    for (size_t i = 0; i < values.size(); ++i) v[first + static_cast<int32_t>(i)] = values[i];
  }
};

TEST_F(SeriesListTest, RowsShowNamesAndDatedRanges) {
  Run("CALENDAR(Q) 1990 1\nALLOCATE 1992:4\nSET A = T\n");
  // The test looks the series up by name, since its number depends on what else the workspace
  // lists. If A is not listed, a stays -1 and the assertion stops the test.
  int32_t a = -1;
  for (int32_t n : ListedSeriesNumbers())
    if (SeriesRowCell(n, 0) == "A") a = n;
  ASSERT_GE(a, 0);
  EXPECT_EQ(SeriesRowCell(a, 0) + " " + SeriesRowCell(a, 1) + " " + SeriesRowCell(a, 2), "A 1990:01 1992:04");
  ViewSeries v;
  ASSERT_TRUE(ViewSeriesOf(a, &v));
  EXPECT_EQ(v.first, 1);
  EXPECT_EQ(v.values.size(), 12u);
  EXPECT_EQ(v.values[11], 12.0);
  // A series without data is skipped by the views.
  Run("SET(INIT=NA) B 1 4 = %NA\n");
  for (int32_t n : ListedSeriesNumbers())
    if (SeriesRowCell(n, 0) == "B") {
      EXPECT_FALSE(ViewSeriesOf(n, &v));
    }
}

TEST_F(SeriesListTest, CovarianceReportAgainstR) {
  // Annual from 1821: LYNX at entries 1-114, HURON 1875-1972 at 55-152.
  Run("CALENDAR(A) 1821\nALLOCATE 1972\n");
  Store("LYNX", 1, CsvColumn("lynx.csv"));
  Store("HURON", 55, CsvColumn("lakehuron.csv"));
  // HURON is passed first, so it takes column 1 of the report and LYNX column 2. The two overlap
  // in entries 55 to 114, the 60 years 1875-1934.
  const int32_t huron = SeriesGetNumber(SeriesFindOrCreateByName("HURON"));
  const int32_t lynx = SeriesGetNumber(SeriesFindOrCreateByName("LYNX"));
  ReportTable t;
  ASSERT_TRUE(CovarianceReport(t, {huron, lynx}));
  // Find the cells by their row and column labels.
  std::map<std::string, std::pair<int32_t, int32_t>> at;
  int32_t header = -1;
  // The header row is found by its text rather than by a fixed number, so title lines above it do
  // not disturb the test.
  for (int32_t r = 0; r < t.rows && header < 0; ++r)
    if (Text(t, r, 1) == "HURON") header = r;
  ASSERT_GE(header, 0);
  // Returns the cell of the first row below the header with this label, or NAN when there is none,
  // which makes EXPECT_NEAR fail.
  auto value = [&](const char* row, int32_t column) {
    for (int32_t r = header + 1; r < t.rows; ++r)
      if (Text(t, r, 0) == row) return Cell(t, r, column);
    return double(NAN);
  };
  EXPECT_NEAR(value("HURON", 1), Ref("cov.HURON.HURON"), 1e-12 * Ref("cov.HURON.HURON"));
  EXPECT_NEAR(value("LYNX", 1), Ref("cov.HURON.LYNX"), 1e-12 * std::fabs(Ref("cov.HURON.LYNX")));
  EXPECT_NEAR(value("LYNX", 2), Ref("cov.LYNX.LYNX"), 1e-12 * Ref("cov.LYNX.LYNX"));
  // Covariances stand on and below the diagonal and the correlation above it, so HURON's row in
  // LYNX's column is compared with the cor value.
  EXPECT_NEAR(value("HURON", 2), Ref("cor.HURON.LYNX"), 1e-12);
  ReportFree(t);
  // No common entry: nothing to compute.
  Store("EARLY", 1, {1, 2, 3});
  Store("LATE", 100, {1, 2, 3});
  ReportTable none;
  EXPECT_FALSE(CovarianceReport(none, {SeriesGetNumber(SeriesFindOrCreateByName("EARLY")),
                                       SeriesGetNumber(SeriesFindOrCreateByName("LATE"))}));
  ReportFree(none);
}

TEST_F(SeriesListTest, DataViewSpansEverySeriesWithEmptyCellsOutsideEach) {
  // EARLY ends in 1990, LATE starts in 1995: one table 1985-1997.
  Run("CALENDAR(A) 1980\nALLOCATE 2000\n");
  // Entry 6 is 1985, so EARLY covers 1985-1990 and LATE, from entry 16, 1995-1997. Report row r is
  // entry 6 + r: row 5 is 1990, row 10 is 1995 and row 12 is 1997.
  Store("EARLY", 6, {1, 2, 3, 4, 5, 6});
  Store("LATE", 16, {7, 8, 9});
  Store("EMPTY", 1, {MissingValue});
  ReportTable t;
  ASSERT_TRUE(DataViewReport(t, {SeriesGetNumber(SeriesFindOrCreateByName("EARLY")),
                                 SeriesGetNumber(SeriesFindOrCreateByName("LATE"))}));
  EXPECT_EQ(Text(t, 0, 0), "1985:01");
  EXPECT_EQ(Text(t, 12, 0), "1997:01");
  EXPECT_EQ(Cell(t, 5, 1), 6.0);
  EXPECT_TRUE(std::isnan(Cell(t, 5, 2)));  // no cell
  EXPECT_TRUE(std::isnan(Cell(t, 10, 1)));
  EXPECT_EQ(Cell(t, 12, 2), 9.0);
  ReportFree(t);
  ReportTable none;
  // A series with nothing but missing values gives no span of dates to show, so the report is
  // refused.
  EXPECT_FALSE(DataViewReport(none, {SeriesGetNumber(SeriesFindOrCreateByName("EMPTY"))}));
  ReportFree(none);
}

TEST_F(SeriesListTest, ExportWritesTheSelectedSeriesDownThePage) {
  Run("CALENDAR(Q) 1990 1\nALLOCATE 1990:4\nSET A = T\nSET B = 10*T\n");
  std::vector<int32_t> numbers;
  // B is selected before A, the reverse of their creation, so the column order in the file shows
  // that the selection's order is kept.
  for (const char* name : {"B", "A"}) numbers.push_back(SeriesGetNumber(SeriesFindOrCreateByName(name)));
  const std::string path = (dir_ / "out.csv").string();
  // The data-file window's remembered choices (kept in the engine's flags) survive.
  DataEngine() = DataEngineFlags{true, true, false};
  ASSERT_TRUE(ExportSeries(path, 103, numbers));
  EXPECT_TRUE(DataEngine().by_variable && DataEngine().dates);
  // The flags are global, so they go back to their defaults here and later tests do not inherit
  // these choices.
  DataEngine() = DataEngineFlags{};
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string csv = text.str();
  EXPECT_LT(csv.find("B"), csv.find("A")) << csv;
  // B is ten times the entry number, so 40 is its value at 1990:4 and shows that the last row was
  // written.
  EXPECT_NE(csv.find("40"), std::string::npos) << csv;
  EXPECT_NE(csv.find("1990"), std::string::npos) << csv;
  // A type that writes nothing leaves no file.
  EXPECT_FALSE(ExportSeries((dir_ / "none").string(), 999, numbers));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "none"));
}

TEST_F(SeriesListTest, SelSeriesWithoutAndWithTheWindow) {
  const std::string none = Run("DECLARE VECTOR[INTEGER] V\nCOMPUTE V = %SELSERIES()\nDISPLAY %ROWS(V) %COLS(V)\n");
  EXPECT_NE(none.find("0 0"), std::string::npos) << none;
  GuiHooks().selected_series = [](std::vector<int32_t>* numbers) {
    *numbers = {3, 5};
    return true;
  };
  const std::string two = Run("COMPUTE V = %SELSERIES()\nDISPLAY %ROWS(V) %COLS(V) V(1) V(2)\n");
  // The hook is global, so it is cleared before the check, and tests that follow run without a
  // window again.
  GuiHooks().selected_series = nullptr;
  EXPECT_NE(two.find("2 1 3 5"), std::string::npos) << two;
}

}  // namespace
