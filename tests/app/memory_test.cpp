// What a run keeps of its memory: blocks typed at top level give theirs back
// once they have run, and memory that runs out outside the pools ends the
// run with the out-of-memory error.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>

#include "core/base/mem.h"
#include "core/program/instable.h"
#include "tests/program_fixture.h"

namespace {

class MemoryRunTest : public ProgramRunTest {
 protected:
  MemoryRunTest() : ProgramRunTest("memory") {}
};

// n top-level blocks of every kind.
std::string Blocks(int n) {
  std::string text = "ENV NOECHO\nDECLARE INTEGER N\n";
  for (int i = 0; i < n; ++i) {
    text += "DO K=1,2\nCOMPUTE A = K\nEND DO\n";
    text += "DOFOR [REAL] R = 1.5 2.5\nCOMPUTE B = R\nEND DOFOR\n";
    text += "LOOP\nCOMPUTE N = N + 1\nBREAK\nEND LOOP\n";
    text += "{\nCOMPUTE J = 3\n}\n";
    text += "IF N > 0\nCOMPUTE C = 1\nEND\n";
    text += "WHILE N < 0\nCOMPUTE N = 0\nEND\n";
  }
  return text + "DISPLAY N A B C\n";
}

// The pools hold as much after many blocks as after one of each kind: a long
// run does not grow with the blocks it has run.
TEST_F(MemoryRunTest, BlocksGiveTheirMemoryBack) {
  int status = -1;
  EXPECT_NE(Run(Blocks(1)).find("\n1 2       2.50000 1\n"), std::string::npos);
  const int64_t after_one = MemGetUsed();
  const std::string out = Run(Blocks(400), &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(out.find("\n400 2       2.50000 1\n"), std::string::npos) << out;
  EXPECT_EQ(MemGetUsed(), after_one);
}

// A request refused outside the pools (operator new's) ends the run with
// error 1504 naming its size, like a refusal of the pools, and the reserve
// for the next report is held again.
int g_failures = 0;
void RefusedRequest() {
  ++g_failures;
  void* p = ::operator new(size_t{1} << 60);
  ::operator delete(p);
}

TEST_F(MemoryRunTest, RefusalOutsideThePoolsIsTheOutOfMemoryError) {
#ifdef MOLV_POOL_MALLOC_EACH
  GTEST_SKIP() << "the sanitizer's allocator answers operator new";
#else
  constexpr int32_t kCode = 220;  // INFO
  InstructionRecord& row = InstructionTable()[FindInstructionRowByCode(kCode)];
  const std::string word = row.name;
  const InstructionRecord saved = row;
  row.handler = RefusedRequest;
  int status = -1;
  const std::string out =
      Run("DISPLAY \"before\"\nDO I=1,3\n" + word + "\nDISPLAY \"not reached\"\nEND DO\nDISPLAY \"not reached\"\n", &status);
  row = saved;
  EXPECT_EQ(status, 1);
  EXPECT_EQ(g_failures, 1);
  EXPECT_NE(out.find("before\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\n## Out of memory: request of 1152921504606846976 bytes refused\n"), std::string::npos) << out;
  EXPECT_NE(out.find("Line 2 of loop/block\n"), std::string::npos) << out;
  EXPECT_EQ(out.find("\nnot reached"), std::string::npos) << out;
  EXPECT_TRUE(MemReserveHeld());
#endif
}

}  // namespace
