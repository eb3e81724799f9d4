/*
 * Checks the graph-file reader, writer, dump and fixed-point transforms against stored bytes and
 * hand-worked numbers. Record samples go from hex text through GraphFileReader to a formatted
 * line, and through EncodeGraphRecord back to bytes, so reading and writing are held to the same
 * layout. Whole files are dumped and compared with stored dump texts, and altered or shortened
 * copies of them must give a set status and message.
 */
#include <fstream>
#include <sstream>

#include "graphics/format/graphdump.h"
#include "graphics/format/graphfile.h"
#include "graphics/format/transform.h"
#include "tests/graphics/graph_bytes.h"

namespace {
struct Sample {
  std::vector<uint8_t> bytes;
  std::string dump;
};

// Each line needs its tab: without one, find gives npos, and npos + 1 wraps to 0, so the whole
// line would serve as both hex and dump.
std::vector<Sample> RecordSamples() {
  std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + "/records.txt");
  std::vector<Sample> samples;
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    samples.push_back({FromHex(line.substr(0, tab)), line.substr(tab + 1)});
  }
  // A records.txt that fails to open yields no lines, and the loop over the samples would then
  // pass without testing anything.
  EXPECT_GE(samples.size(), 55u);
  return samples;
}

std::string Dump(const std::vector<uint8_t>& bytes, GraphDumpStatus* status, std::string* error) {
  std::string out;
  *status = DumpGraphFile(bytes.data(), bytes.size(), &out, error);
  return out;
}

std::string FixtureText(const std::string& name) {
  const std::vector<uint8_t> b = ReadFixture(name);
  return std::string(b.begin(), b.end());
}
}  // namespace

// Every record sample: read as the dump line the layout gives, exactly its
// bytes consumed (reserved opcodes one byte), written back byte for byte,
// and every shorter prefix reported as cut without consuming anything.
TEST(GraphFile, EveryRecordReadsAndWritesItsBytes) {
  for (const Sample& s : RecordSamples()) {
    SCOPED_TRACE(s.dump);
    std::vector<uint8_t> stream = s.bytes;
    stream.push_back(gop::RecordStart);  // the stream stays in step after the record
    GraphFileReader reader(stream.data(), stream.size());
    GraphRecord r;
    ASSERT_EQ(reader.Next(&r), GraphReadStatus::kRecord);
    EXPECT_EQ(FormatGraphRecord(r), s.dump);
    EXPECT_EQ(reader.position(), s.bytes.size());
    ASSERT_EQ(reader.Next(&r), GraphReadStatus::kRecord);
    EXPECT_EQ(r.opcode, gop::RecordStart);
    EXPECT_EQ(reader.Next(&r), GraphReadStatus::kEnd);

    // The record is read again because r now holds the RecordStart that followed it. This reader
    // also has no spare byte, so a record must be complete when it ends exactly at the buffer's
    // end.
    GraphFileReader again(s.bytes.data(), s.bytes.size());
    ASSERT_EQ(again.Next(&r), GraphReadStatus::kRecord);
    std::vector<uint8_t> written;
    EncodeGraphRecord(r, &written);
    EXPECT_EQ(written, s.bytes);

    // Starts at 1 because an empty stream holds no record to cut; one-byte records skip the loop.
    for (size_t cut = 1; cut < s.bytes.size(); ++cut) {
      GraphFileReader part(s.bytes.data(), cut);
      ASSERT_EQ(part.Next(&r), GraphReadStatus::kCut) << cut;
      EXPECT_EQ(part.position(), 0u);
    }
  }
}

TEST(GraphFile, WriterTrimsAndCutsTexts) {
  struct Case {
    std::string text;
    bool trim;
    // Counts characters without the closing zero: 300 letters under kGraphTextMax keep 255, and
    // the zero follows as byte 256.
    size_t limit;
    std::string stored;
  };
  const Case cases[] = {
      {"   ", true, kGraphTextMax, ""},
      {"  Sales  ", true, kGraphTextMax, "Sales"},
      {"  Sales  ", false, kGraphTextMax, "  Sales  "},
      {std::string(300, 'a'), true, kGraphTextMax, std::string(255, 'a')},
      {std::string(70, 'k'), true, 63, std::string(63, 'k')},
      {std::string("ab\0cd", 5), true, kGraphTextMax, "ab"},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> out;
    GraphByteWriter(&out).Text(c.text, c.trim, c.limit);
    std::string expected = c.stored;
    expected.push_back('\0');
    EXPECT_EQ(std::string(out.begin(), out.end()), expected) << c.text.size();
  }
  // A reader keeps a longer text of a damaged file whole, and writes it back whole.
  std::vector<uint8_t> header = {gop::Header, 0x12, 0x00, 'H', 0};
  header.insert(header.end(), 300, 'x');
  header.push_back(0);
  GraphFileReader reader(header.data(), header.size());
  GraphRecord r;
  ASSERT_EQ(reader.Next(&r), GraphReadStatus::kRecord);
  EXPECT_EQ(r.operands.back().text.size(), 300u);
  std::vector<uint8_t> again;
  EncodeGraphRecord(r, &again);
  EXPECT_EQ(again, header);

  // Positions and codes share the i16 field: clamped, then the low 16 bits.
  std::vector<uint8_t> out;
  GraphByteWriter w(&out);
  // Values are held to -32768..65535 and stored low byte first: -54 is 0xFFCA, so CA FF; 70000
  // becomes 65535, so FF FF; -40000 becomes -32768, so 00 80.
  for (const int32_t v : {65535, -54, 70000, -40000}) w.Int16(v);
  EXPECT_EQ(out, (std::vector<uint8_t>{0xFF, 0xFF, 0xCA, 0xFF, 0xFF, 0xFF, 0x00, 0x80}));
}

TEST(GraphFile, DumpReadsGraphsBackToBack) {
  GraphDumpStatus status;
  std::string error;
  EXPECT_EQ(Dump(ReadFixture("two.kpx"), &status, &error), FixtureText("two.dump"));
  EXPECT_EQ(status, GraphDumpStatus::kComplete);
  EXPECT_EQ(Dump(ReadFixture("sales.kpx"), &status, &error), FixtureText("sales.dump"));

  const std::vector<uint8_t> sales = ReadFixture("sales.kpx");
  struct Bad {
    std::vector<uint8_t> bytes;
    GraphDumpStatus status;
    std::string error;
  };
  std::vector<uint8_t> bad_magic = sales;
  bad_magic[0] = 0x57;
  std::vector<uint8_t> two = ReadFixture("two.kpx");
  std::vector<uint8_t> bad_next = two;
  bad_next[20] = 0x00;  // the second header's third byte
  // The offset in a message is where the unfinished header or record starts, not where the bytes
  // stop: 25 bytes of two.kpx end 7 bytes into the header at 18, and 18 is reported.
  const Bad bad[] = {
      {{}, GraphDumpStatus::kNotGraphFile, "not a graph file"},
      {bad_magic, GraphDumpStatus::kNotGraphFile, "not a graph file"},
      {{sales.begin(), sales.begin() + 9}, GraphDumpStatus::kCut, "cut inside the header at offset 0"},
      {{sales.begin(), sales.begin() + 40}, GraphDumpStatus::kCut, "cut inside a record at offset 17"},
      {bad_next, GraphDumpStatus::kNotGraphFile, "no graph header at offset 18"},
      {{two.begin(), two.begin() + 25}, GraphDumpStatus::kCut, "cut inside the header at offset 18"},
  };
  for (const Bad& b : bad) {
    // Keeps the previous case's message from satisfying this one.
    error.clear();
    Dump(b.bytes, &status, &error);
    EXPECT_EQ(status, b.status) << b.error;
    EXPECT_EQ(error, b.error);
  }
}

TEST(GraphTransforms, ComposeAppliesTheFirstFirst) {
  // The default frame inside a quarter turn: (0, 0) -> (0.025, 0.05) -> (0.95, 0.025).
  const GraphTransform frame{62244, 0, 1638, 0, 58968, 3276};
  // The order shows in the result: turning first would send (0, 0) to (1, 0) and then into the
  // frame, giving c = 62244 + 1638 = 63882 and f = 3276.
  const GraphTransform t = ComposeTransforms(frame, kQuarterTurn);
  EXPECT_EQ(t.c, 0x10000 - 3276);
  EXPECT_EQ(t.f, 1638);
  EXPECT_EQ(ComposeTransforms(kIdentityTransform, frame), frame);
  EXPECT_EQ(ComposeTransforms(kVerticalFlip, kVerticalFlip), kIdentityTransform);
  EXPECT_EQ(FixedMul16(INT32_MIN, INT32_MIN), INT32_MAX);  // clamped, not wrapped
}
