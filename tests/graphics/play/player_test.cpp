#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/base/paths.h"
#include "graphics/compose/compose.h"
#include "graphics/play/export.h"
#include "graphics/play/picture.h"
#include "graphics/play/player.h"
#include "graphics/play/plotters.h"
#include "graphics/play/postscript.h"
#include "graphics/record/recorder.h"
#include "tests/graphics/graph_fixture.h"

namespace {

// Every line of text is x_per_char wide and y high (measuring units).
class FixedMeasurer : public TextMeasurer {
 public:
  int64_t x_per_char = 100, y = 200;
  void Extent(std::string_view text, const DrawingState&, int64_t* x, int64_t* out_y) const override {
    *x = x_per_char * static_cast<int64_t>(text.size());
    *out_y = y;
  }
};

// Logs the primitives with their device points.
class LoggingPlayer : public GraphPlayer {
 public:
  explicit LoggingPlayer(int32_t w = 1001, int32_t h = 1001) : GraphPlayer(w, h, 720, 576, false, 1) {}
  std::vector<std::string> log;
  bool BeginGraph() override {
    ComputeAspect();
    return true;
  }
  void MoveTo(PlayPoint p) override { Log("M", p); }
  void LineTo(PlayPoint p) override { Log("L", p); }
  void DrawText(const std::string& text, int h, int v, PlayPoint p) override {
    Log("T" + std::to_string(h) + std::to_string(v) + ":" + text + "@" + std::to_string(state_.escapement), p);
  }
  void DrawSymbol(PlayPoint p) override { Log("S", p); }
  void DrawRectangle(PlayPoint a, PlayPoint b, bool outlined) override {
    Log(outlined ? "R+" : "R", a);
    Log("r", b);
  }
  bool EndGraph() override {
    log.push_back("end");
    return true;
  }
  void SetLineStyle(int style, int, int kind) override {
    log.push_back("Y" + std::to_string(style) + " " + std::to_string(kind));
  }
  size_t Count(const std::string& prefix) const {
    size_t n = 0;
    for (const std::string& l : log) n += l.compare(0, prefix.size(), prefix) == 0;
    return n;
  }

 private:
  void Log(const std::string& what, PlayPoint p) {
    const DevicePoint d = MapPoint(p);
    log.push_back(what + " " + std::to_string(d.x) + "," + std::to_string(d.y));
  }
};

class PlayerTest : public GraphTest {
 protected:
  void SetUp() override {
    GraphTest::SetUp();
    SetTextMeasurer(&measurer_);
  }
  void TearDown() override {
    SetTextMeasurer(nullptr);
    GraphTest::TearDown();
  }
  // A recording of what `record` writes, as a graph file.
  std::vector<uint8_t> Recording(const std::function<void()>& record, int32_t w = 0, int32_t h = 0) {
    StartRecording(w, h);
    record();
    FinishRecording();
    return RecordingBytes();
  }
  std::vector<std::string> Play(const std::vector<uint8_t>& bytes, int32_t w = 1001, int32_t h = 1001) {
    PictureMem picture(bytes.data(), bytes.size());
    LoggingPlayer player(w, h);
    EXPECT_TRUE(player.SetPicture(&picture));
    player.Play();
    return player.log;
  }
  FixedMeasurer measurer_;
};

TEST(PictureTest, SourcesAndSaving) {
  PictureMem empty(nullptr, 0);
  EXPECT_EQ(empty.ReadByte(), -1);
  EXPECT_FALSE(empty.ReadHeader());

  // A first header of 640 x 0 has no fixed aspect: saved as 0 and 0. The
  // second graph's header stays byte for byte.
  std::vector<uint8_t> two;
  GraphByteWriter w(&two);
  w.Header(640, 0);
  w.Byte(gop::RecordStart);
  w.Header(7, 9);
  w.Byte(gop::RecordEnd);
  PictureMem picture(two.data(), two.size());
  ASSERT_TRUE(picture.ReadHeader());
  EXPECT_FALSE(picture.fixed_aspect());
  std::string saved;
  picture.SaveAs(&saved);
  ASSERT_EQ(saved.size(), two.size());
  EXPECT_EQ(saved.substr(4, 8), std::string(8, '\0'));
  EXPECT_EQ(saved.substr(12), std::string(two.begin() + 12, two.end()));

  // 256 bytes asked with 10 left: 10 copied, the position moves past the end.
  std::vector<uint8_t> data(30, 1);
  PictureMem tail(data.data(), data.size());
  tail.Seek(20);
  uint8_t buffer[256];
  EXPECT_EQ(tail.Read(256, buffer), 10);
  EXPECT_EQ(tail.position(), 276);
  EXPECT_EQ(tail.ReadByte(), -1);
}

TEST(PlayerSymbols, SizesFromCounts) {
  const struct {
    int64_t count;
    int32_t size;
  } cases[] = {{0, 768}, {1, 768}, {16, 768}, {4096, 255}, {4097, 0}, {100000, 0}};
  for (const auto& c : cases) EXPECT_EQ(SymbolSizeForCount(c.count), c.size) << c.count;
}

TEST_F(PlayerTest, FramesAspectAndOrientation) {
  // The default frame puts (0, 0) 2.5 % from the left and 5 % from the bottom.
  std::vector<std::string> log = Play(Recording([] {
    VgrWriteDefaultFrame();
    VgrWriteMoveTo(0, 0);
  }));
  ASSERT_GE(log.size(), 1u);
  EXPECT_EQ(log[0], "M 25,50");

  // A fixed aspect of 640 x 480 on 1000 x 1000: 1000 wide, 750 high, centred
  // (device positions count from 1 at the picture's 0).
  log = Play(Recording(
                 [] {
                   VgrWriteMoveTo(0, 0);
                   VgrWriteLineTo(65535, 65535);
                 },
                 640, 480),
             1000, 1000);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "M 1,125");
  EXPECT_EQ(log[1], "L 999,875");

  // In portrait a horizontal label is drawn with escapement 900.
  log = Play(Recording([] {
    VgrWriteOrientation(1);
    VgrWriteTitles(nullptr, nullptr, nullptr);
    VgrWriteAxisLabels("X", nullptr, nullptr, 1);
  }));
  ASSERT_GE(log.size(), 1u);
  EXPECT_NE(log[0].find("T13:X@900"), std::string::npos) << log[0];
}

TEST_F(PlayerTest, FrameBoxStyles) {
  const struct {
    int style;
    size_t lines;
  } cases[] = {{1, 4}, {2, 0}, {3, 2}, {4, 1}};
  for (const auto& c : cases) {
    const std::vector<std::string> log = Play(Recording([&] { VgrWriteFrame(c.style); }));
    size_t lines = 0;
    for (const std::string& l : log) lines += l[0] == 'L';
    EXPECT_EQ(lines, c.lines) << c.style;
  }
}

TEST_F(PlayerTest, VerticalAxisLabelsEveryMth) {
  // Ten intervals over the whole frame: 6553 units each. Label heights of a
  // third, one and two intervals label every, every second and every third.
  const struct {
    int64_t y;
    size_t drawn;
  } cases[] = {{160, 11}, {480, 6}, {960, 4}};
  for (const auto& c : cases) {
    measurer_.y = c.y;
    const std::vector<std::string> log = Play(Recording([] {
      VgrWriteOpcode(gop::VerticalAxis);
      VgrWriteFont(18);
      VgrWriteInt16(10);
      VgrWriteInt16(1);
      VgrWriteInt16(1);
      VgrWriteText("0");
      VgrWriteText("10");
      for (int i = 0; i <= 10; ++i) VgrWriteText(std::to_string(i));
      VgrWriteInt16(0xFF);
    }));
    size_t texts = 0, ticks = 0;
    for (const std::string& l : log) {
      texts += l[0] == 'T';
      ticks += l[0] == 'L';
    }
    EXPECT_EQ(texts, c.drawn) << c.y;
    EXPECT_EQ(ticks, 11u) << c.y;
  }
}

TEST_F(PlayerTest, DamagedRecordingsAreInput) {
  // An unmatched PopTransform is ignored; more than 1,000 pushes end the graph.
  std::vector<std::string> log = Play(Recording([] {
    VgrWritePopTransform();
    VgrWriteMoveTo(0, 0);
  }));
  ASSERT_GE(log.size(), 1u);
  EXPECT_EQ(log[0], "M 1,1");
  log = Play(Recording([] {
    for (int i = 0; i < 1001; ++i) VgrWritePushTransform();
    VgrWriteMoveTo(0, 0);
  }));
  EXPECT_EQ(log.size(), 0u);
  // A date axis with an unknown scheme is numbered instead.
  log = Play(Recording([] {
    CalendarScheme bad;
    bad.kind = 99;
    bad.param = 0;
    bad.base = 1;
    VgrWriteDateAxis(bad, true, 1, 12);
  }));
  EXPECT_GT(log.size(), 1u);
}

TEST_F(PlayerTest, GapsInDataLines) {
  // Series style 1 bridges a gap with a dashed segment (kind 2); scatter
  // style 3 joins the neighbours of a missing point with an ordinary line.
  std::vector<std::string> log = Play(Recording([] {
    VgrWriteOpcode(gop::SeriesData);
    VgrWriteInt16(1);
    VgrWriteInt32(1);
    VgrWriteInt32(3);
    for (int v : {1, 1, 2}) VgrWriteInt16(v);
    VgrWriteInt32(-65536);
    VgrWriteInt16(5);
    VgrWriteInt32(1);
    VgrWriteInt16(100);
    VgrWriteInt32(3);
    VgrWriteInt16(300);
    VgrWriteInt32(-1);
  }));
  EXPECT_NE(std::find(log.begin(), log.end(), "Y5 2"), log.end());
  log = Play(Recording([] {
    VgrWriteOpcode(gop::ScatterData);
    for (int v : {3, 1}) VgrWriteInt16(v);
    VgrWriteInt32(3);
    VgrWriteInt16(1);
    VgrWriteInt16(5);
    VgrWriteInt16(1);
    VgrWriteInt16(0);
    VgrWriteInt16(0);
    VgrWriteInt16(-1);
    VgrWriteInt16(1);
    VgrWriteInt16(65535);
    VgrWriteInt16(65535);
    VgrWriteInt16(0);
  }));
  EXPECT_EQ(std::find(log.begin(), log.end(), "Y5 2"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "L 1000,1000"), log.end());
}

TEST_F(PlayerTest, KeyLayout) {
  // Five short entries at the upper right fit one column at full size: every
  // label starts at the same x. Twenty long ones below the graph take
  // several columns.
  const auto label_xs = [&](int count, int position, const std::string& label) {
    const std::vector<std::string> log = Play(Recording([&] {
      std::vector<std::string> labels(static_cast<size_t>(count), label);
      GraphSetup setup;
      VgrWriteKey(labels, setup, position, count, 0, 2, 2, 0.0, 0.0, true);
    }));
    std::vector<std::string> xs;
    for (const std::string& l : log)
      if (l[0] == 'T') xs.push_back(l.substr(l.find('@') + 1));
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    return xs.size();
  };
  measurer_.x_per_char = 20;
  measurer_.y = 60;
  EXPECT_EQ(label_xs(5, 3, "abc"), 5u);  // one column: five rows, one x each
  EXPECT_GT(label_xs(20, 7, "a rather long key label"), 1u);
}

TEST_F(PlayerTest, DateAxisOfThirtyYears) {
  // Thirty years of monthly data: labels are years, every 5 or 10, and no
  // month names. (This width of "_1980" asks for one label in 4 years: 5.)
  measurer_.x_per_char = 150;
  const std::vector<std::string> log = Play(Recording([] {
    CalendarScheme monthly;
    monthly.base = 0;
    monthly.kind = kFreqPerYear;
    monthly.param = 12;
    monthly.start_year = 1970;
    monthly.start_period = 1;
    VgrWriteDateAxis(monthly, true, 1, 360);
  }));
  std::vector<int> years;
  for (const std::string& l : log) {
    if (l[0] != 'T') continue;
    const std::string text = l.substr(l.find(':') + 1, l.find('@') - l.find(':') - 1);
    ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(text[0]))) << text;
    years.push_back(std::stoi(text));
  }
  ASSERT_GE(years.size(), 2u);
  const int step = years[1] - years[0];
  EXPECT_TRUE(step == 5 || step == 10) << step;
  for (const int y : years) EXPECT_EQ(y % step, 0);
}

// The texts a played recording draws, in order.
std::vector<std::string> DrawnTexts(const std::vector<std::string>& log) {
  std::vector<std::string> texts;
  for (const std::string& l : log)
    if (l[0] == 'T') texts.push_back(l.substr(l.find(':') + 1, l.find('@') - l.find(':') - 1));
  return texts;
}

TEST_F(PlayerTest, DateAxisOfDaysNumbersTheDays) {
  // Twenty trading days from Monday 1 March 2021, and twenty weeks: day
  // numbers under the month names and no row of years; every day's number
  // while a day has room for it, else each week's first day from the first
  // Monday.
  const auto days = [](int16_t kind, int32_t param, int32_t day) {
    CalendarScheme s;
    s.base = static_cast<int32_t>(DayNumberFromDate(2021, 3, day));
    s.kind = kind;
    s.param = param;
    s.start_year = 2021;
    s.start_period = 3;
    s.start_day = day;
    return s;
  };
  const struct {
    const char* name;
    CalendarScheme scheme;
    int64_t char_width;
    std::vector<std::string> texts;
  } cases[] = {
      {"every trading day", days(kFreqDaysPerWeek, 5, 1), 20,
       {"March", "1", "2", "3", "4", "5", "8", "9", "10", "11", "12", "15", "16", "17", "18", "19", "22", "23",
        "24", "25", "26"}},
      {"Mondays", days(kFreqDaysPerWeek, 5, 1), 150, {"March", "1", "8", "15", "22"}},
      {"Mondays from a Wednesday", days(kFreqDaysPerWeek, 5, 3), 150, {"March", "8", "15", "22", "29"}},
      {"weeks", days(kFreqEveryNDays, 7, 1), 12,
       {"March", "April", "May", "June", "July", "1", "8", "15", "22", "29", "5", "12", "19", "26", "3", "10",
        "17", "24", "31", "7", "14", "21", "28", "5", "12"}},
  };
  for (const auto& c : cases) {
    measurer_.x_per_char = c.char_width;
    const CalendarScheme scheme = c.scheme;
    const std::vector<std::string> texts =
        DrawnTexts(Play(Recording([&scheme] { VgrWriteDateAxis(scheme, true, 1, 20); })));
    EXPECT_EQ(texts, c.texts) << c.name;
  }
}

// A date axis over entries first..last of its calendar labels them with the
// calendar's own dates of those entries, whatever entry the range starts at:
// its first and last years (or, for days and weeks, the days of the month and
// the first month's name) are those of entries first and last. A panel's
// range within one individual is dated as that individual's periods; one
// across individuals is numbered with the entries' own numbers.
TEST_F(PlayerTest, DateAxisOverASubRangeDatesItsOwnEntries) {
  measurer_.x_per_char = 4;
  const auto scheme = [](int16_t kind, int32_t param, int32_t year, int32_t period, int32_t day) {
    CalendarScheme s;
    s.kind = kind;
    s.param = param;
    s.start_year = static_cast<int16_t>(year);
    s.start_period = static_cast<int16_t>(period);
    s.start_day = static_cast<int16_t>(day);
    s.base = kind == kFreqDaysPerWeek || kind == kFreqEveryNDays
                 ? static_cast<int32_t>(DayNumberFromDate(year, period, day))
                 : 0;
    return s;
  };
  const auto panel = [](CalendarScheme s, int32_t per) {
    s.structure = kCalendarPanel;
    s.per = per;
    return s;
  };
  const char* const kFullMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
  const struct {
    const char* name;
    CalendarScheme scheme;
    int32_t first, last;
  } cases[] = {
      {"annual from 1900, 1920-1930", scheme(kFreqPerYear, 1, 1900, 1, 0), 21, 31},
      {"annual from 1900, whole", scheme(kFreqPerYear, 1, 1900, 1, 0), 1, 31},
      {"quarterly from 1990, 2000:1-2010:4", scheme(kFreqPerYear, 4, 1990, 1, 0), 41, 84},
      {"quarterly from 1990:3, 1995:2-1999:1", scheme(kFreqPerYear, 4, 1990, 3, 0), 20, 34},
      {"monthly from 1970, 1985:7-1988:2", scheme(kFreqPerYear, 12, 1970, 1, 0), 187, 218},
      {"daily (5 a week) from 2021:3:1, 2021:4:13-2021:5:7", scheme(kFreqDaysPerWeek, 5, 2021, 3, 1), 31, 49},
      {"daily (7 a week) from 2020:1:1, 2020:2:10-2020:3:2", scheme(kFreqDaysPerWeek, 7, 2020, 1, 1), 41, 62},
      {"weekly from 2019:1:7, 2019:6:3-2019:11:25", scheme(kFreqEveryNDays, 7, 2019, 1, 7), 22, 47},
      {"panel of 10 years from 1990, individual 2", panel(scheme(kFreqPerYear, 1, 1990, 1, 0), 10), 11, 20},
      {"panel of 12 quarters from 2001, inside individual 3", panel(scheme(kFreqPerYear, 4, 2001, 1, 0), 12), 27,
       34},
  };
  for (const auto& c : cases) {
    const CalendarScheme s = c.scheme;
    const std::vector<std::string> texts =
        DrawnTexts(Play(Recording([&] { VgrWriteDateAxis(s, true, c.first, c.last); })));
    std::vector<int> numbers;
    std::vector<std::string> names;
    for (const std::string& t : texts) {
      if (std::isdigit(static_cast<unsigned char>(t[0]))) numbers.push_back(std::stoi(t));
      else names.push_back(t);
    }
    ASSERT_GE(numbers.size(), 2u) << c.name;
    DateRecord first, last;
    EntryToDate(c.first, s, &first, nullptr);
    EntryToDate(c.last, s, &last, nullptr);
    const bool days = s.kind == kFreqDaysPerWeek || s.kind == kFreqEveryNDays;
    EXPECT_EQ(numbers.front(), days ? first.day : first.year) << c.name;
    EXPECT_EQ(numbers.back(), days ? last.day : last.year) << c.name;
    if (days) {
      ASSERT_FALSE(names.empty()) << c.name;
      EXPECT_EQ(names.front(), kFullMonths[first.period - 1]) << c.name;
      EXPECT_EQ(names.back(), kFullMonths[last.period - 1]) << c.name;
    }
  }
}

TEST_F(PlayerTest, PanelAxisAcrossIndividualsNumbersItsEntries) {
  measurer_.x_per_char = 4;
  CalendarScheme s;
  s.kind = kFreqPerYear;
  s.param = 1;
  s.start_year = 1990;
  s.start_period = 1;
  s.structure = kCalendarPanel;
  s.per = 10;
  const std::vector<std::string> texts = DrawnTexts(Play(Recording([&] { VgrWriteDateAxis(s, true, 15, 34); })));
  ASSERT_FALSE(texts.empty());
  for (const std::string& t : texts) {
    EXPECT_GE(std::stoi(t), 15) << t;
    EXPECT_LE(std::stoi(t), 34) << t;
  }
}

// A damaged count of days a week is read as the calendar reads it (at most
// seven): the axis is the seven-day one, and finding its runs stays cheap.
TEST_F(PlayerTest, DateAxisOfDamagedDaysPerWeek) {
  measurer_.x_per_char = 150;
  const auto axis = [this](int32_t param) {
    CalendarScheme s;
    s.base = static_cast<int32_t>(DayNumberFromDate(2021, 3, 1));
    s.kind = kFreqDaysPerWeek;
    s.param = param;
    s.start_year = 2021;
    s.start_period = 3;
    s.start_day = 1;
    return Play(Recording([&s] { VgrWriteDateAxis(s, true, 1, 40); }));
  };
  const std::vector<std::string> seven = axis(7);
  EXPECT_EQ(axis(16777216), seven);
  EXPECT_EQ(DrawnTexts(seven), (std::vector<std::string>{"March", "April", "1", "8", "15", "22", "29", "5"}));
}

TEST_F(PlayerTest, HpglTakesTheFirstGraphOnly) {
  std::vector<uint8_t> two = Recording([] { VgrWriteMoveTo(0, 0); });
  const std::vector<uint8_t> one = two;
  two.insert(two.end(), one.begin(), one.end());
  for (const int32_t type : {kGraphTypeHpgl, kGraphTypePic}) {
    std::string out;
    const GraphExportResult r = ExportGraph(type, two.data(), two.size(), &out);
    EXPECT_TRUE(r.first_only);
    if (type == kGraphTypeHpgl) {
      EXPECT_EQ(out, "INSP1;PAPU1,1SP0");
    } else {
      ASSERT_EQ(out.size(), 17u + 5u + 1u);
      EXPECT_EQ(static_cast<uint8_t>(out.back()), 0x60);
    }
  }
  std::string out;
  EXPECT_FALSE(ExportGraph(kGraphTypeHpgl, one.data(), one.size(), &out).first_only);
}

TEST_F(PlayerTest, PlotterTextAndShapes) {
  // Label origins: (horizontal, vertical) -> LO digit; ending and centred is 8.
  const struct {
    int h, v;
    const char* lo;
  } cases[] = {{2, 1, "LO8"}, {1, 2, "LO6"}, {3, 3, "LO1"}, {1, 3, "LO4"}};
  for (const auto& c : cases) {
    std::string out;
    HpglPlayer hpgl(true, &out);
    hpgl.DrawText("a\x03" "b", c.h, c.v, {0, 0});
    EXPECT_NE(out.find(c.lo), std::string::npos) << out;
    EXPECT_NE(out.find("LBab\x03;"), std::string::npos) << out;
  }
  // A filled, outlined rectangle in PIC: D0 03 and four corner pairs.
  std::string pic;
  PicPlayer player(&pic);
  player.DrawRectangle({0, 0}, {65535, 65535}, true);
  ASSERT_EQ(pic.size(), 18u);
  EXPECT_EQ(static_cast<uint8_t>(pic[0]), 0xD0);
  EXPECT_EQ(static_cast<uint8_t>(pic[1]), 0x03);
}

TEST(PostScriptTest, TextsNamesAndDates) {
  EXPECT_EQ(PostScriptText("a(b)"), "(a\\(b\\))");
  EXPECT_EQ(PostScriptText("c\\d\n"), "(c\\\\d\\012)");
  EXPECT_EQ(PostScriptFaceName("Times Roman/(x)"), "Times-Romanx");
  const struct {
    const char* epoch;
    const char* line;
  } cases[] = {{"0", "%%CreationDate: Thu Jan  1 12:00:00 AM\n"},
               {"43200", "%%CreationDate: Thu Jan  1 12:00:00 PM\n"},
               {"46800", "%%CreationDate: Thu Jan  1 01:00:00 PM\n"}};
  for (const auto& c : cases) {
    setenv("SOURCE_DATE_EPOCH", c.epoch, 1);
    EXPECT_EQ(PostScriptCreationDate(), c.line);
  }
  unsetenv("SOURCE_DATE_EPOCH");
}

TEST_F(PlayerTest, PostScriptPagesAndStyles) {
  std::vector<uint8_t> three;
  for (int i = 0; i < 3; ++i) {
    const std::vector<uint8_t> g = Recording([] {
      // Line style 4 in black and white: a dash array of four lengths.
      VgrWriteOpcode(gop::SeriesData);
      VgrWriteInt16(1);
      VgrWriteInt32(1);
      VgrWriteInt32(2);
      for (int v : {1, 0, 2}) VgrWriteInt16(v);
      VgrWriteInt32(-65536);
      VgrWriteInt16(4);
      VgrWriteInt32(1);
      VgrWriteInt16(100);
      VgrWriteInt32(2);
      VgrWriteInt16(200);
      VgrWriteInt32(-1);
    });
    three.insert(three.end(), g.begin(), g.end());
  }
  std::string out;
  const GraphExportResult r = ExportGraph(kGraphTypePortrait, three.data(), three.size(), &out);
  ASSERT_EQ(r.status, GraphExportStatus::kDone) << r.message;
  EXPECT_EQ(out.find("%!PS-Adobe-1.0"), 0u);
  EXPECT_EQ(out.find("%!PS-Adobe-1.0", 1), std::string::npos);  // the measuring pass wrote nothing
  for (const char* page : {"%%Page: ? 1\n", "%%Page: ? 2\n", "%%Page: ? 3\n", "%%Pages: 3\n"})
    EXPECT_NE(out.find(page), std::string::npos) << page;
  const size_t dash = out.find("] 0 setdash", out.find("%%Page: ? 1"));
  ASSERT_NE(dash, std::string::npos);
  const size_t open = out.rfind('[', dash);
  std::istringstream lengths(out.substr(open + 1, dash - open - 1));
  int n = 0;
  double d;
  while (lengths >> d) ++n;
  EXPECT_EQ(n, 4);
}

TEST_F(PlayerTest, PostScriptWithoutItsPrologWritesNothing) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("molv_noprolog_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::filesystem::path cwd = std::filesystem::current_path();
  const std::string program_dir = ProgramDirectory();
  std::filesystem::current_path(dir);
  SetProgramDirectory(dir.string());
  const std::vector<uint8_t> g = Recording([] { VgrWriteMoveTo(0, 0); });
  std::string out;
  const GraphExportResult r = ExportGraph(kGraphTypeLandscape, g.data(), g.size(), &out);
  std::filesystem::current_path(cwd);
  SetProgramDirectory(program_dir);
  std::filesystem::remove_all(dir);
  EXPECT_EQ(r.status, GraphExportStatus::kNoPrologue);
  EXPECT_EQ(r.message, "Missing PostScript file prolog.pst");
  EXPECT_TRUE(out.empty());
}

}  // namespace
