// Graph-file fixtures of the tests: the byte files of data/ (written by
// data/make_graph_fixtures.py) and graphs decoded record by record.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/format/graphfile.h"

inline std::vector<uint8_t> ReadFixture(const std::string& name) {
  std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<uint8_t> FromHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

// The records of one graph's bytes after its header.
inline std::vector<GraphRecord> DecodeRecords(const std::vector<uint8_t>& bytes) {
  GraphFileReader reader(bytes.data(), bytes.size());
  int32_t w = 0, h = 0;
  EXPECT_TRUE(reader.ReadHeader(&w, &h));
  std::vector<GraphRecord> out;
  GraphRecord r;
  while (reader.Next(&r) == GraphReadStatus::kRecord) out.push_back(r);
  EXPECT_EQ(reader.position(), bytes.size()) << "the recording ends inside a record";
  return out;
}

inline std::vector<std::string> Lines(const std::vector<GraphRecord>& records) {
  std::vector<std::string> lines;
  for (const GraphRecord& r : records) lines.push_back(FormatGraphRecord(r));
  return lines;
}

// The text operands of a record, in order, without the face name of its font.
inline std::vector<std::string> Texts(const GraphRecord& r) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < r.operands.size(); ++i)
    if (r.operands[i].kind == OperandKind::kText && (i == 0 || r.operands[i - 1].kind != OperandKind::kFontCode))
      texts.push_back(r.operands[i].text);
  return texts;
}
