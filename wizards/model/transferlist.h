// The transfer-function inputs of a Box-Jenkins model as a dialog keeps
// them: records are only marked removed, and the list's items are the
// records still shown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SeriesRecord;

class TransferItemList {
 public:
  struct Record {
    SeriesRecord* series = nullptr;
    int32_t r = 0;  // denominator lags
    int32_t s = 0;  // numerator lags
    int32_t b = 0;  // delay
    bool removed = false;
  };
  void Add(const Record& record);
  // Marks the records of the given items removed.
  void RemoveItems(const std::vector<int>& items);
  void Clear();
  int Count() const { return static_cast<int>(items_.size()); }
  const Record& At(int item) const { return records_[items_[static_cast<size_t>(item)]]; }
  // The columns' header and an item's text: series, s, r, b by tabs.
  static const char* Header() { return "Series\ts\tr\tb"; }
  std::string ItemText(int item) const;
  // The item as its supplementary line writes it: the tabs turned into blanks.
  std::string LineText(int item) const;

 private:
  void Rebuild();
  std::vector<Record> records_;
  std::vector<size_t> items_;
};
