/*
 * Keeps a bounded list of undo steps with one cursor, current_, at the step Undo takes back; the
 * steps after it are those Redo can replay. Records gather in pending_ between BeginStep and
 * EndStep, and only EndStep moves them into the list. A subclass makes the actual changes in
 * UndoRecord and RedoRecord.
 */
#include "app/model/stepundo.h"

void StepUndoList::BeginStep(const char* name) {
  if (open_) EndStep();
  if (!name || !name[0]) return;
  pending_ = Step{name, {}};
  open_ = true;
}

bool StepUndoList::Record(int32_t kind, const void* data, int32_t length) {
  if (!open_ || replaying_ || length < 0) return false;
  const char* bytes = static_cast<const char*>(data);
  pending_.records.push_back(Entry{kind, std::vector<char>(bytes, bytes + length)});
  return true;
}

bool StepUndoList::EndStep() {
  if (!open_) return false;
  open_ = false;
  if (pending_.records.empty()) return false;
  // A new step drops what Redo could still replay, then the oldest step
  // when the list is full.
  steps_.resize(static_cast<size_t>(current_ + 1));
  // With 20 steps listed and none undone, the push makes 21, the front one goes and current_ is 19
  // again.
  steps_.push_back(std::move(pending_));
  if (static_cast<int>(steps_.size()) > kMaxSteps) steps_.pop_front();
  current_ = static_cast<int>(steps_.size()) - 1;
  pending_ = Step{};
  UndoStateChanged();
  return true;
}

void StepUndoList::CancelStep() {
  open_ = false;
  pending_ = Step{};
}

bool StepUndoList::GetUndoName(std::string* name) const {
  if (!CanUndo()) return false;
  *name = steps_[static_cast<size_t>(current_)].name;
  return true;
}

bool StepUndoList::GetRedoName(std::string* name) const {
  if (!CanRedo()) return false;
  *name = steps_[static_cast<size_t>(current_ + 1)].name;
  return true;
}

void StepUndoList::Undo() {
  if (open_) EndStep();
  if (!CanUndo()) return;
  const Step& step = steps_[static_cast<size_t>(current_)];
  replaying_ = true;
  // Last record first, since each was made on the state the earlier ones had left. step refers
  // into the list, so the callbacks must not call ClearAll.
  for (auto it = step.records.rbegin(); it != step.records.rend(); ++it)
    UndoRecord(it->kind, it->data.data(), static_cast<int32_t>(it->data.size()));
  replaying_ = false;
  --current_;
  UndoStateChanged();
}

void StepUndoList::Redo() {
  // Closing a step that holds records cuts off the steps after current_, so nothing is then left
  // to redo.
  if (open_) EndStep();
  if (!CanRedo()) return;
  ++current_;
  const Step& step = steps_[static_cast<size_t>(current_)];
  replaying_ = true;
  for (const Entry& e : step.records) RedoRecord(e.kind, e.data.data(), static_cast<int32_t>(e.data.size()));
  replaying_ = false;
  UndoStateChanged();
}

void StepUndoList::ClearAll() {
  steps_.clear();
  pending_ = Step{};
  current_ = -1;
  open_ = false;
}
