/*
 * Drives the graph recorder and checks the bytes it leaves behind, the page state and the errors
 * raised. A recording builds up in state shared by the Start, Place, Enter, Leave and Finish
 * calls, so the order of calls within a test matters. RecordingBytes can still be read after a
 * graph is finished, and the tests compare it with a fixture or decode it into records. The plot
 * test instead reads back the file that finished graphs were sent to.
 */
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "core/base/resethooks.h"
#include "core/io/iounits.h"
#include "graphics/graphics.h"
#include "graphics/format/graphdump.h"
#include "graphics/format/transform.h"
#include "tests/graphics/graph_fixture.h"

namespace {
GraphTransform TransformOf(const GraphRecord& r) {
  EXPECT_EQ(r.opcode, gop::ConcatTransform);
  return GraphTransform{r.operands[0].value, r.operands[1].value, r.operands[2].value,
                        r.operands[3].value, r.operands[4].value, r.operands[5].value};
}

// The cell transforms written by each PlaceGraphCell call.
std::vector<GraphTransform> CellTransforms(const std::vector<GraphRecord>& records) {
  std::vector<GraphTransform> cells;
  // The bound is written i + 1 < size because size() - 1 would wrap round on an empty list. A push
  // not directly followed by a concat is passed over, so other uses of PushTransform do not count
  // as cells.
  for (size_t i = 0; i + 1 < records.size(); ++i)
    if (records[i].opcode == gop::PushTransform && records[i + 1].opcode == gop::ConcatTransform)
      cells.push_back(TransformOf(records[i + 1]));
  return cells;
}

// Columns and rows count from 1 and 65536 stands for 1.0. Row 1 is at the top while y grows
// upwards, hence rows - row: Cell(2, 1, 2, 2) scales both axes by 32768 and shifts by 32768 in x
// and in y.
GraphTransform Cell(int32_t column, int32_t row, int32_t columns, int32_t rows) {
  const int32_t sx = 65536 / columns, sy = 65536 / rows;
  return GraphTransform{sx, 0, (column - 1) * sx, 0, sy, (rows - row) * sy};
}
}  // namespace

using RecorderTest = GraphTest;

TEST_F(RecorderTest, EmptyRecordingIsEighteenBytes) {
  StartGraphOrNextCell("");
  EXPECT_TRUE(CurrentGraphPageState().graph_open);
  FinishGraphIfNoPage();
  EXPECT_FALSE(CurrentGraphPageState().graph_open);
  EXPECT_FALSE(RecordingOpen());
  EXPECT_EQ(RecordingBytes(), ReadFixture("empty.kpx"));
  // Nothing is written while no recording is open.
  VgrWriteMoveTo(1, 2);
  VgrWriteText("x");
  EXPECT_EQ(RecordingBytes(), ReadFixture("empty.kpx"));
}

TEST_F(RecorderTest, EmittersWriteTheirRecords) {
  const int32_t quad[8] = {1, 2, 3, 4, 5, 6, 7, 65535};
  const std::vector<std::string> lines = Lines(Recorded([&] {
    VgrWriteGridMark();
    VgrWriteShadeMark();
    // The first two numbers are written through unchanged, but the blanks are trimmed here and
    // kept in the next call, where both fractions are 0.
    VgrWriteTextRecord(1, 2, 32768, 65535, "  centred  ");
    VgrWriteTextRecord(3, 2, 0, 0, "  kept  ");
    VgrWriteText("   ");
    VgrWriteQuad(quad);
    VgrWriteFontStyle(true, false);
    // A null transform is written as the identity, not left out.
    VgrWriteFrameTransform(nullptr);
    VgrWriteDefaultFrame();
  }));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "9 GridMark 0", "10 ShadeMark 0", "19 Text 1 2 32768 65535 \"centred\"",
                       "19 Text 3 2 0 0 \"  kept  \"",
                       "0 RecordStart",  // the blank text: one NUL, read as opcode 0
                       "14 Quad 1 2 3 4 5 6 7 65535", "16 FontStyle 1 0", "4 ConcatTransform 65536 0 0 0 65536 0",
                       "4 ConcatTransform 62244 0 1638 0 58968 3276"}));
}

TEST_F(RecorderTest, GraphParametersAndMeasuring) {
  int32_t block[kGraphParameterCount];
  SaveGraphParameters(block);
  EXPECT_EQ(std::vector<int32_t>(block, block + kGraphParameterCount),
            (std::vector<int32_t>{280, 530, 276, 276, 18, 14, 14, 274, 18, 0, 0, 0, 1}));

  // "0" in Helvetica 18 points: 0.556 em = 89 of the 6400 units across, the
  // em 150 of the 4800 up; in picture units of the whole frame.
  StartRecording(0, 0);
  VgrWriteFontSize(18);
  int32_t w = 0, h = 0;
  MeasureText("0", &w, &h);
  // In integers this is 911 across, and 150 * 65536 / 4800 gives 2048 up.
  EXPECT_EQ(w, 89 * 65536 / 6400);
  EXPECT_EQ(h, 150 * 65536 / 4800);
  // Portrait: the page turns a quarter, and with it the text (escapement 900).
  VgrWriteOrientation(1);
  int32_t pw = 0, ph = 0;
  MeasureText("0", &pw, &ph);
  // With the page turned, the two divisors change places: the same 89 and 150 units now come to
  // 1215 and 1536.
  EXPECT_EQ(pw, 89 * 65536 / 4800);
  EXPECT_EQ(ph, 150 * 65536 / 6400);
  EXPECT_EQ(SharedDrawingState().escapement, 900);
  // Direction 13 takes the text out of the quarter turn although the page is still portrait.
  VgrWriteTextDirection(13);
  EXPECT_EQ(SharedDrawingState().escapement, 0);
  DiscardRecording();
}

TEST_F(RecorderTest, PlaceGraphCell) {
  struct Case {
    const char* name;
    std::vector<std::pair<int32_t, int32_t>> places;  // column, row given to each graph
    std::vector<GraphTransform> cells;
  };
  // A place of 0, 0 asks for the next cell in turn. In a 2 by 2 page that runs (1,1), (1,2),
  // (2,1). After an explicit (2,2) the next cell is (1,2): the column starts again but the row
  // stays at 2.
  const Case cases[] = {
      {"filled down each column", {{0, 0}, {0, 0}, {0, 0}}, {Cell(1, 1, 2, 2), Cell(1, 2, 2, 2), Cell(2, 1, 2, 2)}},
      {"explicit lower right", {{2, 2}}, {Cell(2, 2, 2, 2)}},
      {"past the last cell back to the first column", {{2, 2}, {0, 0}}, {Cell(2, 2, 2, 2), Cell(1, 2, 2, 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartGraphOrNextCell("page");
    PlaceGraphCell(0, 0);
    EnterGraphPage(2, 2, false);
    VgrWritePushTransform();
    for (const auto& [column, row] : c.places) {
      StartGraphOrNextCell("ignored");
      PlaceGraphCell(column, row);
    }
    LeaveGraphPage();
    EXPECT_FALSE(CurrentGraphPageState().graph_open);
    std::vector<GraphTransform> cells = CellTransforms(DecodeRecords(RecordingBytes()));
    // Must stop the test on a mismatch, since front() and erase() below need at least one element.
    // The extra one comes from the PlaceGraphCell call made before the page was entered.
    ASSERT_EQ(cells.size(), c.cells.size() + 1);
    EXPECT_EQ(cells.front(), kIdentityTransform);  // the page itself, outside any page
    cells.erase(cells.begin());
    EXPECT_EQ(cells, c.cells);
  }
}

TEST_F(RecorderTest, PagesNestFourDeep) {
  StartGraphOrNextCell("");
  // Only the page at level 3 is entered with the same-scale flag, so leaving it below must bring
  // back the false of level 2.
  for (int i = 0; i < kGraphPageLevels; ++i) EnterGraphPage(1, 1, i == 3);
  EXPECT_TRUE(IsPageSameScale());
  const size_t before = RecordingBytes().size();
  // The refused page must change neither the level nor the recording, so the pages already open
  // can still be left normally.
  EXPECT_EQ(ErrorOf([] { EnterGraphPage(2, 2, false); }), 2003);
  EXPECT_EQ(CurrentGraphPageState().level, 3);
  EXPECT_EQ(RecordingBytes().size(), before);
  LeaveGraphPage();
  EXPECT_FALSE(IsPageSameScale());
}

TEST_F(RecorderTest, PlotCollectsEveryGraph) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("molv_plot_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "plots.kpx").string();
  RegisterStandardUnits();
  AssignIOUnitFile("PLOT", path.c_str(), 0x47);
  for (const char* title : {"one", "two"}) {
    StartGraphOrNextCell(title);
    PlaceGraphCell(0, 0);
    FinishGraphIfNoPage();
  }
  // The unit is closed before the file is opened a second time, so that what it wrote is complete
  // on disk.
  CloseIOUnit(FindIOUnit("PLOT", kFindMustExist));
  std::FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> bytes(4096);
  // Cuts the buffer to what was actually read; the 4096 bytes are an upper limit for both graphs
  // together.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
  std::fclose(f);
  std::string text, error;
  EXPECT_EQ(DumpGraphFile(bytes.data(), bytes.size(), &text, &error), GraphDumpStatus::kComplete);
  EXPECT_NE(text.find("graph 2 0 0\n0 RecordStart\n5 Orientation 0\n2 PushTransform"), std::string::npos) << text;
  // RecordingBytes holds just the last graph. Doubling it works because both graphs are made by
  // the same calls with titles of equal length.
  EXPECT_EQ(bytes.size(), 2 * RecordingBytes().size());

  // A write that fails is an error, not a graph reported as kept.
  if (std::filesystem::exists("/dev/full")) {
    // On Linux, writes to this device fail as if the disk were full. The error has to come out of
    // FinishGraph, and the graph must be closed all the same.
    AssignIOUnitFile("PLOT", "/dev/full", 0x47);
    StartGraphOrNextCell("full");
    EXPECT_EQ(ErrorOf([] { FinishGraph(); }), 1808);
    EXPECT_FALSE(CurrentGraphPageState().graph_open);
    CloseIOUnit(FindIOUnit("PLOT", kFindMustExist));
  }
  DeleteAllIOUnits();
  std::filesystem::remove_all(dir);
}

TEST_F(RecorderTest, AFailedGraphKeepsNothing) {
  RegisterGraphics();
  // Both ways of resetting must end in the same state: no recording, no bytes left over from the
  // unfinished graph, and level -1, which means no page is entered.
  for (void (*reset)() : {ResetAfterError, RunInterpreterResetHooks}) {
    StartGraphOrNextCell("");
    EnterGraphPage(2, 1, true);
    VgrWriteMoveTo(1, 1);
    reset();
    EXPECT_FALSE(RecordingOpen());
    EXPECT_TRUE(RecordingBytes().empty());
    EXPECT_FALSE(CurrentGraphPageState().graph_open);
    EXPECT_EQ(CurrentGraphPageState().level, -1);
  }
}
