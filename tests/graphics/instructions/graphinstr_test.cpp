#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "graphics/record/pages.h"
#include "graphics/record/recorder.h"
#include "tests/graphics/graph_bytes.h"
#include "tests/program_fixture.h"

namespace {

class GraphInstructionTest : public ProgramRunTest {
 protected:
  GraphInstructionTest() : ProgramRunTest("graphinstr") {}
  // The records of the last graph the program finished.
  std::vector<GraphRecord> Graph(const std::string& program) {
    int status = 0;
    const std::string out = Run(program, &status);
    EXPECT_EQ(status, 0) << out;
    return DecodeRecords(RecordingBytes());
  }
  static std::vector<const GraphRecord*> Find(const std::vector<GraphRecord>& records, int opcode) {
    std::vector<const GraphRecord*> found;
    for (const GraphRecord& r : records)
      if (r.opcode == opcode) found.push_back(&r);
    return found;
  }
};

const char* const kData =
    "ALLOCATE 10\n"
    "SET A = T\n"
    "SET B = 100+T\n";

TEST_F(GraphInstructionTest, GraphOverlayRangeKeyAndIntervals) {
  // OVCOUNT above the series less one puts one series on the overlay.
  auto records = Graph(std::string(kData) + "GRAPH(OVERLAY=LINE,OVCOUNT=5) 2\n# A\n# B\n");
  EXPECT_EQ(Find(records, gop::SeriesData).size(), 2u);
  EXPECT_EQ(Find(records, gop::VerticalAxis).size(), 2u);

  // Bars of positive values: the value range starts at 0.
  records = Graph(std::string(kData) + "GRAPH(STYLE=BAR) 1\n# B\n");
  auto axes = Find(records, gop::VerticalAxis);
  ASSERT_EQ(axes.size(), 1u);
  EXPECT_EQ(std::atof(axes[0]->operands[5].text.c_str()), 0.0);

  // KEY=ATT with bars becomes a key below the graph.
  records = Graph(std::string(kData) + "GRAPH(STYLE=BAR,KEY=ATT) 1\n# A\n");
  auto keys = Find(records, gop::Key);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0]->operands[3].value, 7);

  // VTI below 3 searches exactly 3 intervals.
  records = Graph(std::string(kData) + "GRAPH(VTI=1) 1\n# A\n");
  axes = Find(records, gop::VerticalAxis);
  ASSERT_EQ(axes.size(), 1u);
  EXPECT_EQ(axes[0]->operands[2].value, 3);
}

TEST_F(GraphInstructionTest, ScatterLineLabelAndContourLevel) {
  auto records = Graph(std::string(kData) + "SCATTER 1\n# A B 1 4 3 \"Pair\"\n");
  auto keys = Find(records, gop::Key);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0]->operands.back().text, "Pair");
  EXPECT_EQ(keys[0]->operands[keys[0]->operands.size() - 3].value, 3);  // the line's style
  auto data = Find(records, gop::ScatterData);
  ASSERT_EQ(data.size(), 1u);
  EXPECT_EQ(data[0]->operands[2].value, 4);  // the points of entries 1 to 4

  // NUM=1: one level halfway between the smallest and largest value: f grows
  // along x from 0 to 4, so the level 2 lies at x = 0.5, the middle.
  records = Graph(
      "DECLARE VECTOR GX GY\nDECLARE RECTANGULAR F(2,2)\nCOMPUTE GX = ||0,1||\nCOMPUTE GY = ||0,1||\n"
      "COMPUTE F = ||0,0|4,4||\nGCONTOUR(X=GX,Y=GY,F=F,NUM=1)\n");
  const size_t frame = static_cast<size_t>(Find(records, gop::FrameBox)[0] - records.data());
  std::vector<int32_t> xs;
  for (size_t i = frame + 1; i < records.size(); ++i)
    if (records[i].opcode == gop::MoveTo || records[i].opcode == gop::LineTo) xs.push_back(records[i].operands[0].value);
  ASSERT_FALSE(xs.empty());
  for (const int32_t x : xs) EXPECT_NEAR(x, 32767, 2);
}

TEST_F(GraphInstructionTest, CardsTakeDefaultRangesAndEmptyFields) {
  // '/' is the default range and '*' an empty field, on a typed card and on
  // one compiled in a loop: the same graph as the card written out.
  const struct {
    const char* instruction;
    const char* written_out;
    const char* short_form;
  } cases[] = {
      {"GRAPH 1", "# A 1 10 2", "# A / 2"},
      {"GRAPH 1", "# A 1 10 2", "# A * * 2"},
      {"SCATTER 1", "# A B 1 10 2 \"lab\"", "# A B * * 2 \"lab\""},
      {"SCATTER 1", "# A B 1 10 2 \"lab\"", "# A B / 2 \"lab\""},
  };
  for (const auto& c : cases) {
    const std::string head = std::string(kData) + c.instruction + "\n";
    Graph(head + c.written_out + "\n");
    const std::vector<uint8_t> expected = RecordingBytes();
    Graph(head + c.short_form + "\n");
    EXPECT_EQ(RecordingBytes(), expected) << c.short_form << " typed";
    Graph(std::string(kData) + "DO I=1,1\n" + c.instruction + "\n" + c.short_form + "\nEND DO\n");
    EXPECT_EQ(RecordingBytes(), expected) << c.short_form << " in a loop";
  }
}

TEST_F(GraphInstructionTest, FailuresKeepNothing) {
  // GRTEXT without a graph records nothing; a failed graph leaves no recording
  // open and no page; GRPARM whose style unit cannot be read changes nothing.
  int status = 0;
  Run("GRTEXT \"alone\"\n", &status);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(RecordingOpen());
  Run(std::string(kData) + "SPGRAPH(VFI=2)\nGRAPH 1\n# A\nGRAPH 21\n", &status);
  EXPECT_EQ(status, 1);
  EXPECT_FALSE(RecordingOpen());
  EXPECT_EQ(CurrentGraphPageState().level, -1);
  const int32_t header = GraphParameters()[kGpHeaderFont];
  Run("GRPARM(IMP=NOSUCH,BOLD,PAT) HEA 40\n", &status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(GraphParameters()[kGpHeaderFont], header);
  EXPECT_EQ(GraphParameters()[kGpColour], 1);
}

}  // namespace
