// The user menus that USERMENU puts on the menu bar, without the menus
// themselves: 8 records of up to 30 items each, their place on the bar, the
// value of each item and the command ids of the items.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class UserMenuTable {
 public:
  static constexpr int kMaxMenus = 8;
  static constexpr int kMaxItems = 30;
  static constexpr int kFirstCommand = 30001;
  static constexpr int kLastCommand = 31000;

  struct Record {
    bool used = false;
    int32_t id = 0;
    int position = 0;  // on the menu bar, 0-based
    std::vector<int32_t> values;
  };

  // The command id of an item (record and item from 0).
  static int CommandId(int record, int item) { return kFirstCommand + 100 * record + item; }

  // DEFINE: the record of this identifier is reused in place (replaced is
  // set); otherwise a free record takes the position new_position. -1 when
  // all records are in use.
  int Define(int32_t id, int new_position, bool* replaced);
  // Appends an item to the current menu: its index, -1 when the menu is full
  // or none is current.
  int AddItem(int32_t value);
  // The first item holding this value, records in order.
  bool Find(int32_t value, int* record, int* item) const;
  // REMOVE: the records of this identifier (every record for 0), each freed,
  // the positions of the records right of it lowered; returns the freed
  // records' positions at their removal, in order.
  std::vector<int> Remove(int32_t id);
  // The value that the command offset n (command id - 30001) stands for;
  // false when it names no item.
  bool ValueOfChoice(int n, int32_t* value) const;
  bool Any() const;
  int Current() const { return current_; }
  const Record& At(int record) const { return records_[static_cast<size_t>(record)]; }
  int Count() const { return count_; }

 private:
  Record records_[kMaxMenus];
  int count_ = 0;
  int current_ = -1;
};
