/*
 * Keeps undo steps in an array of slots, with current_ the last step in place and count_ the
 * number kept; the slots after current_ and below count_ are what Redo can replay. BeginStep makes
 * a slot's first block, Record appends to the last block or chains another, and EndStep closes the
 * step. Undo and Redo read the same bytes through WalkStep and hand them to the derived class's
 * handlers.
 */
#include "framework/model/undo.h"

#include <algorithm>
#include <cstring>

#include "core/base/mem.h"

namespace {
// Header fields of a block, 32 bits each.
constexpr int32_t kNext = 0, kPrev = 4, kFirstRecord = 8, kSize = 12, kFree = 16;
// A step's first block: the index of its last block, then the name.
constexpr int32_t kLast = 20, kName = 24;

int32_t Field(const char* block, int32_t at) {
  int32_t v;
  std::memcpy(&v, block + at, sizeof v);
  return v;
}
void SetField(char* block, int32_t at, int32_t v) { std::memcpy(block + at, &v, sizeof v); }

char* NewBlock(int32_t size) {
  char* block = static_cast<char*>(MemAllocPerm(size, 1));
  MemLockPerm(block);
  return block;
}

// Whether the pool can give size bytes more without passing its cap: a
// refused record then leaves the step as it was instead of raising the
// interpreter's out-of-memory error from inside a window.
bool PoolHasRoom(int64_t size) {
  // The 64 bytes are kept over the size asked for; a limit of zero or less means no cap. With a
  // limit of 10000 and 9000 in use, 936 bytes still pass and 937 do not.
  const int64_t limit = MemGetLimit();
  return limit <= 0 || MemGetUsed() + size + 64 <= limit;
}
}  // namespace

// The 25 bytes are the 24 before the name and its terminator, so name and records share
// record_size bytes: with 1000 the block has 1025, and a six-letter name leaves 994 for records.
EUndo::EUndo(int32_t record_size) : first_block_size_(record_size + 25) {}

EUndo::~EUndo() {
  for (int slot = 0; slot < kMaxSteps; ++slot) FreeStep(slot, false);
}

template <class Visit>
void EUndo::WalkStep(int slot, bool backwards, Visit visit) {
  const std::vector<char*>& blocks = steps_[slot].blocks;
  if (blocks.empty()) return;
  if (!backwards) {
    for (int b = 0; b >= 0; b = Field(blocks[b], kNext)) {
      const char* block = blocks[b];
      for (int32_t at = Field(block, kFirstRecord); at < Field(block, kFree);) {
        const int32_t kind = Field(block, at), length = Field(block, at + 4);
        visit(kind, block + at + 8, length);
        at += kRecordOverhead + length;
      }
    }
    return;
  }
  for (int b = Field(blocks[0], kLast); b >= 0; b = Field(blocks[b], kPrev)) {
    const char* block = blocks[b];
    for (int32_t end = Field(block, kFree); end > Field(block, kFirstRecord);) {
      // The kind and length repeated after the data are the last eight bytes before end, which is
      // how the start is found: a record of 5 data bytes ending at 60 starts at 60 - 16 - 5 = 39.
      const int32_t kind = Field(block, end - 8), length = Field(block, end - 4);
      const int32_t at = end - kRecordOverhead - length;
      visit(kind, block + at + 8, length);
      end = at;
    }
  }
}

void EUndo::FreeStep(int slot, bool call_free) {
  Step& step = steps_[slot];
  // Handlers read the record data in place, so they must run before the blocks are freed.
  if (call_free)
    WalkStep(slot, false, [this](int32_t kind, const void* data, int32_t length) { FreeUndoRecord(kind, data, length); });
  for (char* block : step.blocks) MemFreePerm(block);
  step.blocks.clear();
}

void EUndo::BeginStep(const char* name) {
  recorded_ = false;
  if (!name || !*name) {
    closed_ = true;
    return;
  }
  // A longer name is cut so that it and its terminator still fit the first block.
  const size_t name_length = std::min<size_t>(std::strlen(name), static_cast<size_t>(first_block_size_ - kName - 1));
  if (!PoolHasRoom(first_block_size_)) {
    closed_ = true;
    return;
  }
  ++current_;
  if (current_ >= kMaxSteps) {
    // The oldest step makes room.
    FreeStep(0, true);
    // The emptied slot 0 moves to the end, where the new step takes it as slot 19.
    std::rotate(steps_.begin(), steps_.begin() + 1, steps_.end());
    current_ = kMaxSteps - 1;
  }
  // The redo steps go now rather than when their slots are reused.
  for (int slot = current_; slot < kMaxSteps; ++slot) FreeStep(slot, true);
  char* block = NewBlock(first_block_size_);
  SetField(block, kNext, -1);
  SetField(block, kPrev, -1);
  SetField(block, kSize, first_block_size_);
  SetField(block, kLast, 0);
  std::memcpy(block + kName, name, name_length);
  block[kName + name_length] = '\0';
  const int32_t records = kName + static_cast<int32_t>(name_length) + 1;
  SetField(block, kFirstRecord, records);
  SetField(block, kFree, records);
  steps_[current_].blocks.push_back(block);
  count_ = current_ + 1;
  closed_ = false;
  UndoStateChanged();
}

bool EUndo::Record(int32_t kind, const void* data, int32_t length) {
  if (replaying_ || closed_ || current_ < 0 || steps_[current_].blocks.empty() || length < 0) return false;
  std::vector<char*>& blocks = steps_[current_].blocks;
  const int last_index = Field(blocks[0], kLast);
  char* last = blocks[last_index];
  const int64_t need = int64_t{kRecordOverhead} + length;
  if (Field(last, kFree) + need > Field(last, kSize)) {
    // A record never spans blocks: one too big for the usual size gets a block of its own size, so
    // 5000 bytes take 5000 + 20 + 16 = 5036 when that is larger.
    const int64_t size = std::max<int64_t>(first_block_size_, int64_t{length} + kBlockHeader + kRecordOverhead);
    if (size > INT32_MAX || !PoolHasRoom(size)) return false;
    char* block = NewBlock(static_cast<int32_t>(size));
    const int index = static_cast<int>(blocks.size());
    SetField(block, kNext, -1);
    SetField(block, kPrev, last_index);
    SetField(block, kFirstRecord, kBlockHeader);
    SetField(block, kSize, static_cast<int32_t>(size));
    SetField(block, kFree, kBlockHeader);
    SetField(last, kNext, index);
    SetField(blocks[0], kLast, index);
    blocks.push_back(block);
    last = block;
  }
  int32_t at = Field(last, kFree);
  SetField(last, at, kind);
  SetField(last, at + 4, length);
  if (length > 0) std::memcpy(last + at + 8, data, static_cast<size_t>(length));
  SetField(last, at + 8 + length, kind);
  SetField(last, at + 12 + length, length);
  SetField(last, kFree, at + kRecordOverhead + length);
  recorded_ = true;
  return true;
}

bool EUndo::EndStep() {
  if (closed_) return false;
  if (!recorded_) {
    CancelStep();
    return false;
  }
  closed_ = true;
  return true;
}

void EUndo::CancelStep() {
  if (closed_) return;
  closed_ = true;
  // Takes the history back to the step before; redo steps that BeginStep freed do not come back.
  if (current_ >= 0) FreeStep(current_, true);
  --current_;
  --count_;
  UndoStateChanged();
}

bool EUndo::GetUndoName(std::string* name) const {
  if (!CanUndo()) return false;
  *name = steps_[current_].blocks[0] + kName;
  return true;
}

bool EUndo::GetRedoName(std::string* name) const {
  if (!CanRedo()) return false;
  *name = steps_[current_ + 1].blocks[0] + kName;
  return true;
}

void EUndo::Undo() {
  if (!CanUndo()) return;
  // While this is set Record refuses, so changes the handlers make do not add records to the
  // history being replayed.
  replaying_ = true;
  WalkStep(current_, true, [this](int32_t kind, const void* data, int32_t length) { UndoRecord(kind, data, length); });
  replaying_ = false;
  --current_;
  UndoStateChanged();
}

void EUndo::Redo() {
  if (!CanRedo()) return;
  replaying_ = true;
  // Redo moves first and then walks, Undo walks and then moves, since current_ names the step
  // whose changes are in place.
  ++current_;
  WalkStep(current_, false, [this](int32_t kind, const void* data, int32_t length) { RedoRecord(kind, data, length); });
  replaying_ = false;
  UndoStateChanged();
}

void EUndo::ClearAll() {
  // Ends with no open step, so Record refuses until the next BeginStep; UndoStateChanged is not
  // called.
  for (int slot = 0; slot < kMaxSteps; ++slot) FreeStep(slot, true);
  current_ = -1;
  count_ = 0;
  recorded_ = false;
  closed_ = true;
}

int EUndo::BlockCount(int step) const {
  return step >= 0 && step < kMaxSteps ? static_cast<int>(steps_[step].blocks.size()) : 0;
}

int32_t EUndo::BlockSize(int step, int block) const {
  if (block < 0 || block >= BlockCount(step)) return 0;
  // Chain order: follow the next indices from the first block.
  const std::vector<char*>& blocks = steps_[step].blocks;
  int b = 0;
  for (int i = 0; i < block; ++i) b = Field(blocks[b], kNext);
  return Field(blocks[b], kSize);
}
