#include "core/program/toplevel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/mem.h"
#include "core/base/pump.h"
#include "core/program/instable.h"
#include "core/program/progcodes.h"
#include "tests/core/input_fixture.h"
#include "tests/output_capture.h"

namespace {

class TopLevelTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    MemInitialize(32768);
    InstallInputCallbacks();
  }
  void TearDown() override {
    SetMessageDispatcher(nullptr);
    ClearPendingBreak();
    InputTest::TearDown();
  }
  // Runs the text as a batch program; true when the run stopped on an error.
  bool RunBatch(const std::string& text) {
    IOUnit* input = PushFile("INPUT", WriteFile("prog.prg", text), kInputInteractive);
    (void)input;
    InteractiveFlag = 0;
    EXPECT_TRUE(PrepareInterpreterLoop());
    RunInterpreterLoop();
    return BatchStoppedOnError;
  }
};

// A user break that arrives while the rest of a failed line is dropped stops
// the run; it does not escape the interpreter loop.
TEST_F(TopLevelTest, BreakWhileDroppingAFailedLineStopsTheRun) {
  OutputCapture out;
  SetLastErrorNumber(0);
  SetMessageDispatcher([] {
    if (LastErrorNumber() != 0) SetPendingBreak();
  });
  EXPECT_TRUE(RunBatch("NOSUCHWORD " + std::string(3000, 'x') + "\nNOSUCHWORD\n"));
  EXPECT_EQ(LastErrorNumber(), 1506);
}

// A reset the pools cannot serve is reported and the run does not start.
TEST_F(TopLevelTest, ResetWithoutMemoryDoesNotStartTheRun) {
  OutputCapture out;
  MemFailRequestAt(1);
  EXPECT_FALSE(PrepareInterpreterLoop());
  MemFailRequestAt(0);
  EXPECT_EQ(LastErrorNumber(), 1504);
  EXPECT_TRUE(PrepareInterpreterLoop());
}

// Every instruction word, read again and again in another order, is
// recognised as the tables say (a word seen before is not looked up again),
// aliases with the text they give back.
TEST_F(TopLevelTest, RecognisesEachWordAsTheTablesSay) {
  std::vector<std::string> words;
  for (int i = 0; i < InstructionTableSize(); ++i) {
    const InstructionRecord& r = InstructionTable()[i];
    if (!std::strcmp(r.name, "END") || !std::strcmp(r.name, "RET")) continue;  // these read on after the word
    words.emplace_back(r.name);
  }
  for (const char* alias : {"EVAL", "IEVAL", "MATRIX", "GOTO", "MVFILTER"}) words.emplace_back(alias);
  std::string text;
  std::vector<std::string> order;
  for (int pass = 0; pass < 3; ++pass)
    for (size_t k = 0; k < words.size(); ++k) {
      const std::string& w = words[pass == 1 ? words.size() - 1 - k : (k * 7 + pass) % words.size()];
      order.push_back(w);
      text += w + " REST\n";
    }
  PushFile("INPUT", WriteFile("words.prg", text), kInputInteractive);
  for (const std::string& w : order) {
    char key[4] = {};
    std::strncpy(key, w.c_str(), 3);
    const InstructionAlias* alias = FindInstructionAlias(key);
    OptionList* options = nullptr;
    const ParamTemplateWord* tmpl = nullptr;
    ASSERT_TRUE(RecognizeInstruction(&options, &tmpl)) << w;
    EXPECT_EQ(CurrentInstructionIndex, FindInstructionRowByName(alias ? alias->replacement : key)) << w;
    EXPECT_EQ(tmpl, InstructionTable()[CurrentInstructionIndex].param_template) << w;
    char rest[64];
    ReadRawTextUntil(0, rest, 63);
    const std::string given_back = alias && alias->pushback ? alias->pushback : "";
    EXPECT_EQ(std::string(rest), given_back + " REST") << w;
    InputSkipLine(false);
  }
}

}  // namespace
