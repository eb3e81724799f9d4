/*
 * Keeps added records in order until Clear and, beside them, the indices of those not marked
 * removed; adding and removing both end in Rebuild, so an item number may shift at the next
 * change.
 */
#include "wizards/model/transferlist.h"

#include <algorithm>

#include "core/workspace/series.h"

void TransferItemList::Add(const Record& record) {
  records_.push_back(record);
  records_.back().removed = false;
  Rebuild();
}

void TransferItemList::RemoveItems(const std::vector<int>& items) {
  // Only the flags change in this loop; items_ stays as it was until Rebuild, so the numbers of
  // one call all refer to the same list.
  for (const int item : items) {
    if (item >= 0 && item < Count()) records_[items_[static_cast<size_t>(item)]].removed = true;
  }
  Rebuild();
}

void TransferItemList::Clear() {
  records_.clear();
  items_.clear();
}

void TransferItemList::Rebuild() {
  items_.clear();
  for (size_t i = 0; i < records_.size(); ++i) {
    if (!records_[i].removed) items_.push_back(i);
  }
}

std::string TransferItemList::ItemText(int item) const {
  const Record& r = At(item);
  const auto shown = [](int32_t v) { return std::to_string(v); };
  return std::string(SeriesGetName(r.series)) + "\t" + shown(r.s) + "\t" + shown(r.r) + "\t" + shown(r.b);
}

std::string TransferItemList::LineText(int item) const {
  std::string text = ItemText(item);
  std::replace(text.begin(), text.end(), '\t', ' ');
  return text;
}
