// The undo list: twenty steps, redo dropped by a new step, empty steps
// leaving no trace, records chained over blocks and replayed in order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/model/undo.h"

namespace {
// Logs each callback as one line of text, so that the tests can compare which records were
// replayed or freed, and in which order.
class Recorder : public EUndo {
 public:
  Recorder() : EUndo(100) {}
  // Clearing has to happen here: once the base destructor runs, log is destroyed and virtual calls
  // no longer reach FreeUndoRecord of this class.
  ~Recorder() override { ClearAll(); }
  std::vector<std::string> log;

 protected:
  void UndoRecord(int32_t kind, const void* data, int32_t length) override {
    // The length bounds the text, because the records are stored without a terminating zero.
    log.push_back("undo " + std::to_string(kind) + " " + std::string(static_cast<const char*>(data), length));
  }
  void RedoRecord(int32_t kind, const void* data, int32_t length) override {
    log.push_back("redo " + std::to_string(kind) + " " + std::string(static_cast<const char*>(data), length));
  }
  void FreeUndoRecord(int32_t kind, const void*, int32_t) override { log.push_back("free " + std::to_string(kind)); }
  void UndoStateChanged() override { ++changes; }

 public:
  int changes = 0;
};

// Makes a complete step of one record of kind 1, whose data is the step's own name.
void Step(EUndo* u, const std::string& name) {
  u->BeginStep(name.c_str());
  u->Record(1, name.data(), static_cast<int32_t>(name.size()));
  u->EndStep();
}

TEST(Undo, TwentyStepsAreKept) {
  Recorder u;
  for (int i = 1; i <= 21; ++i) Step(&u, "s" + std::to_string(i));
  int undone = 0;
  std::string name;
  while (u.CanUndo()) {
    // The name is read before Undo, which takes the step off the undo side; after the loop it is
    // that of the last step undone.
    u.GetUndoName(&name);
    u.Undo();
    ++undone;
  }
  EXPECT_EQ(undone, 20);
  EXPECT_EQ(name, "s2");  // the oldest went
  EXPECT_EQ(u.log.front(), "free 1");
}

TEST(Undo, AnEmptyStepLeavesNoTraceAndANewStepDropsTheRedo) {
  Recorder u;
  Step(&u, "Typing");
  u.BeginStep("Delete");
  EXPECT_FALSE(u.EndStep());
  std::string name;
  ASSERT_TRUE(u.GetUndoName(&name));
  EXPECT_EQ(name, "Typing");
  EXPECT_EQ(u.StepCount(), 1);

  Step(&u, "b");
  u.Undo();
  ASSERT_TRUE(u.GetRedoName(&name));
  EXPECT_EQ(name, "b");
  // Drops the "undo 1 b" line, so that only what the new step frees is left in the log.
  u.log.clear();
  Step(&u, "c");
  EXPECT_FALSE(u.CanRedo());
  EXPECT_EQ(u.log, std::vector<std::string>{"free 1"});  // b's record went with it
  // Undoes c and then Typing; the one Redo brings Typing back and leaves c as the next to redo.
  u.Undo();
  u.Undo();
  u.Redo();
  ASSERT_TRUE(u.GetUndoName(&name));
  EXPECT_EQ(name, "Typing");
  ASSERT_TRUE(u.GetRedoName(&name));
  EXPECT_EQ(name, "c");
}

TEST(Undo, RecordsChainOverBlocksAndReplayInOrder) {
  Recorder u;
  EXPECT_EQ(u.FirstBlockSize(), 125);
  u.BeginStep("x");
  const std::string big(300, 'b'), mid(60, 'm');
  u.Record(2, "one", 3);
  u.Record(3, big.data(), 300);  // larger than a first block: its own block
  u.Record(4, mid.data(), 60);   // fits there no more: a block of the first size
  u.Record(5, "two", 3);
  u.EndStep();
  ASSERT_EQ(u.BlockCount(0), 3);
  EXPECT_EQ(u.BlockSize(0, 0), 125);
  EXPECT_EQ(u.BlockSize(0, 1), 300 + 36);
  EXPECT_EQ(u.BlockSize(0, 2), 125);
  u.log.clear();
  u.Undo();
  // Undo goes through the records newest first, across all three blocks; Redo below takes them in
  // the order they were recorded.
  ASSERT_EQ(u.log.size(), 4u);
  EXPECT_EQ(u.log[0], "undo 5 two");
  EXPECT_EQ(u.log[1], "undo 4 " + mid);
  EXPECT_EQ(u.log[3], "undo 2 one");
  u.log.clear();
  u.Redo();
  EXPECT_EQ(u.log.front(), "redo 2 one");
  EXPECT_EQ(u.log.back(), "redo 5 two");
}

TEST(Undo, RecordsAreRefusedOutsideAStepAndWhileReplaying) {
  Recorder u;
  EXPECT_FALSE(u.Record(1, "a", 1));
  u.BeginStep("");  // an empty name only closes the list
  EXPECT_FALSE(u.Record(1, "a", 1));
  EXPECT_FALSE(u.CanUndo());
  u.BeginStep("s");
  EXPECT_TRUE(u.Record(1, "a", 1));
  // Cancelling drops the step together with the record it already holds.
  u.CancelStep();
  EXPECT_FALSE(u.CanUndo());
  EXPECT_EQ(u.StepCount(), 0);
}
}  // namespace
