// The undo and redo history of the series grid: at most 20 named steps of
// typed records, replayed last to first by Undo and first to last by Redo.
// It has the interface of the framework's undo list (EUndo) and stands in
// for it until that is available here.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class StepUndoList {
 public:
  static constexpr int kMaxSteps = 20;
  explicit StepUndoList(int32_t /*record_size*/) {}
  virtual ~StepUndoList() = default;
  StepUndoList(const StepUndoList&) = delete;
  StepUndoList& operator=(const StepUndoList&) = delete;

  // Opens a step of that name; an empty name only marks the list closed.
  void BeginStep(const char* name);
  // Adds a record to the open step; ignored (false) while replaying or when
  // no step is open.
  bool Record(int32_t kind, const void* data, int32_t length);
  // Closes the open step; one with nothing recorded is cancelled.
  bool EndStep();
  void CancelStep();
  bool CanUndo() const { return current_ >= 0; }
  bool CanRedo() const { return current_ + 1 < static_cast<int>(steps_.size()); }
  bool GetUndoName(std::string* name) const;
  bool GetRedoName(std::string* name) const;
  void Undo();
  void Redo();
  void ClearAll();
  bool StepOpen() const { return open_; }
  bool Replaying() const { return replaying_; }
  int StepCount() const { return static_cast<int>(steps_.size()); }

 protected:
  virtual void UndoStateChanged() {}
  virtual void UndoRecord(int32_t /*kind*/, const void* /*data*/, int32_t /*length*/) {}
  virtual void RedoRecord(int32_t /*kind*/, const void* /*data*/, int32_t /*length*/) {}

 private:
  struct Entry {
    int32_t kind;
    std::vector<char> data;
  };
  struct Step {
    std::string name;
    std::vector<Entry> records;
  };
  std::deque<Step> steps_;
  Step pending_;
  int current_ = -1;  // the step Undo replays
  bool open_ = false;
  bool replaying_ = false;
};
