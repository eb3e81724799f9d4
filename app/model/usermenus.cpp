/*
 * Maps between item values, record slots and the command offsets of menu items. Define makes a
 * record current and AddItem appends to that one, so Define has to come first. count_ bounds the
 * searches; slots below it may have been freed, and Define fills those before it lets count_ grow.
 */
#include "app/model/usermenus.h"

int UserMenuTable::Define(int32_t id, int new_position, bool* replaced) {
  *replaced = false;
  for (int r = 0; r < count_; ++r) {
    Record& rec = records_[r];
    if (rec.used && rec.id == id) {
      // A redefined menu loses its items but keeps its slot and its position; new_position is
      // ignored here.
      rec.values.clear();
      current_ = r;
      *replaced = true;
      return r;
    }
  }
  int r = 0;
  while (r < count_ && records_[r].used) ++r;
  if (r >= kMaxMenus) return -1;
  if (r == count_) ++count_;
  Record& rec = records_[r];
  rec = Record{true, id, new_position, {}};
  current_ = r;
  return r;
}

int UserMenuTable::AddItem(int32_t value) {
  if (current_ < 0) return -1;
  Record& rec = records_[current_];
  if (static_cast<int>(rec.values.size()) >= kMaxItems) return -1;
  rec.values.push_back(value);
  return static_cast<int>(rec.values.size()) - 1;
}

bool UserMenuTable::Find(int32_t value, int* record, int* item) const {
  for (int r = 0; r < count_; ++r) {
    const Record& rec = records_[r];
    if (!rec.used) continue;
    for (size_t k = 0; k < rec.values.size(); ++k) {
      if (rec.values[k] == value) {
        *record = r;
        *item = static_cast<int>(k);
        return true;
      }
    }
  }
  return false;
}

std::vector<int> UserMenuTable::Remove(int32_t id) {
  std::vector<int> removed;
  for (int r = 0; r < count_; ++r) {
    Record& rec = records_[r];
    if (!rec.used || (id != 0 && rec.id != id)) continue;
    // Each position is taken after the earlier removals have shifted it: menus at 5, 6 and 7, all
    // removed, give 5, 5, 5.
    removed.push_back(rec.position);
    for (int k = 0; k < count_; ++k)
      if (records_[k].used && records_[k].position > rec.position) --records_[k].position;
    rec = Record{};
    if (current_ == r) current_ = -1;
  }
  if (id == 0) count_ = 0, current_ = -1;
  return removed;
}

bool UserMenuTable::ValueOfChoice(int n, int32_t* value) const {
  // Each record spans 100 offsets, so 203 is item 3 of record 2.
  const int r = n / 100, item = n % 100;
  if (n < 0 || r >= kMaxMenus || !records_[r].used || item >= static_cast<int>(records_[r].values.size())) return false;
  *value = records_[r].values[static_cast<size_t>(item)];
  return true;
}

bool UserMenuTable::Any() const {
  for (int r = 0; r < count_; ++r)
    if (records_[r].used) return true;
  return false;
}
