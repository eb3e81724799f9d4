// Preparing a file chosen in a dialog for the import engine.
#include "dataio/engine/importfile.h"

#include <cstdio>
#include <string>

#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "tests/dataio/engine/engine_fixture.h"

namespace {

using ImportFileTest = EngineTest;

bool FakeOpen() { return true; }

std::string TempFile(const char* bytes) {
  std::string path = ::testing::TempDir() + "import_file_test.dat";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs(bytes, f);
  std::fclose(f);
  return path;
}

TEST_F(ImportFileTest, TheChosenFileBecomesTheDataUnit) {
  RegisterImportFormat(kImportExcel, FakeOpen);
  RegisterImportFormat(kImportCommaText, FakeOpen);
  const std::string path = TempFile("AB\r\nC");

  // A binary format reads the file again in binary mode.
  IOUnit unit;
  unit.file = path;
  ImportOpenFn open = nullptr;
  ASSERT_TRUE(ImportDataFile(kImportExcel, &unit, &open, std::fopen(path.c_str(), "r")));
  EXPECT_EQ(open, FakeOpen);
  EXPECT_STREQ(unit.name, "DATA IMPORT");
  EXPECT_EQ(unit.file, path);
  EXPECT_EQ(unit.mode, 0);
  EXPECT_EQ(DataReader().unit, &unit);
  EXPECT_EQ(DataReader().stream, unit.stream);
  char bytes[4] = {};
  EXPECT_EQ(std::fread(bytes, 1, 3, unit.stream), 3u);
  EXPECT_STREQ(bytes, "AB\r");
  std::fclose(unit.stream);

  // A text format keeps the stream and reads the unit as input.
  IOUnit text;
  text.file = path;
  FILE* stream = std::fopen(path.c_str(), "r");
  const int depth = GetInputDepth();
  ASSERT_TRUE(ImportDataFile(kImportCommaText, &text, &open, stream));
  EXPECT_EQ(text.stream, stream);
  EXPECT_EQ(text.writer, FileTextWriter);
  EXPECT_EQ(text.reader, FileCharReader);
  EXPECT_EQ(GetInputDepth(), depth + 1);
  EndReadingIOUnit();
  EXPECT_EQ(GetInputDepth(), depth);
  std::fclose(stream);

  // A type no reader takes: nothing is touched.
  IOUnit none;
  EXPECT_FALSE(ImportDataFile(107, &none, &open, stream));
  EXPECT_EQ(open, nullptr);
  DataReader().unit = nullptr;
  std::remove(path.c_str());
}

}  // namespace
