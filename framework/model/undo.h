// The undo and redo history of a window: at most 20 named steps, each a chain
// of blocks from the locked permanent pool (so an interpreter reset keeps
// them) holding typed records whose meaning belongs to the derived class.
//
// A step is opened with BeginStep, receives records with Record and is closed
// with EndStep; a step in which nothing was recorded disappears. Undo replays
// the current step's records last to first (UndoRecord), Redo the next step's
// first to last (RedoRecord). A new step drops the steps that Redo could
// still replay.
//
// Block layout (32-bit fields): next block, previous block (indices into the
// step's block table, -1 for none), offset of the first record, block size,
// offset of the free space; a step's first block adds the index of its last
// block and the step's name, terminated. A record is its kind, its data
// length, the data, then the kind and the length again, so that a step can
// be walked both ways. Record data are not aligned: copy them out.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class EUndo {
 public:
  static constexpr int kMaxSteps = 20;
  // Bytes a record takes besides its data; a chained block's header.
  static constexpr int32_t kRecordOverhead = 16;
  static constexpr int32_t kBlockHeader = 20;

  // A step's first block holds record_size + 25 bytes.
  explicit EUndo(int32_t record_size);
  // Frees the blocks. FreeUndoRecord is not called from here (the derived
  // part is gone): a class whose records own memory calls ClearAll in its
  // own destructor.
  virtual ~EUndo();
  EUndo(const EUndo&) = delete;
  EUndo& operator=(const EUndo&) = delete;

  // Opens a step of that name; an empty name only marks the list closed.
  void BeginStep(const char* name);
  // Adds a record to the open step; ignored (false) while replaying, when no
  // step is open, or when the pool cannot take it.
  bool Record(int32_t kind, const void* data, int32_t length);
  // Closes the open step; one with nothing recorded is cancelled. True when
  // something was recorded.
  bool EndStep();
  // Drops the open step (nothing when none is open).
  void CancelStep();
  bool CanUndo() const { return current_ >= 0 && current_ < count_; }
  bool CanRedo() const { return current_ + 1 < count_; }
  bool GetUndoName(std::string* name) const;
  bool GetRedoName(std::string* name) const;
  void Undo();
  void Redo();
  // Frees every step (FreeUndoRecord for each record).
  void ClearAll();

  bool StepOpen() const { return !closed_; }
  bool Replaying() const { return replaying_; }
  bool RecordedInStep() const { return recorded_; }
  int CurrentStep() const { return current_; }
  int StepCount() const { return count_; }
  int32_t FirstBlockSize() const { return first_block_size_; }
  // The blocks of a step slot, in chain order (for tests).
  int BlockCount(int step) const;
  int32_t BlockSize(int step, int block) const;

 protected:
  virtual void UndoStateChanged() {}
  virtual void UndoRecord(int32_t /*kind*/, const void* /*data*/, int32_t /*length*/) {}
  virtual void RedoRecord(int32_t /*kind*/, const void* /*data*/, int32_t /*length*/) {}
  virtual void FreeUndoRecord(int32_t /*kind*/, const void* /*data*/, int32_t /*length*/) {}

 private:
  struct Step {
    std::vector<char*> blocks;  // the chain's blocks; index 0 is the first
  };
  void FreeStep(int slot, bool call_free);
  // Calls visit(kind, data, length) for each record, forwards or backwards.
  template <class Visit>
  void WalkStep(int slot, bool backwards, Visit visit);

  std::array<Step, kMaxSteps> steps_;
  int current_ = -1;
  int count_ = 0;
  int32_t first_block_size_;
  bool recorded_ = false;
  bool replaying_ = false;
  bool closed_ = true;
};
