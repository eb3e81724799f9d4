// The rows of the list of global variables: every name of the interpreter's
// global table with its kind and, for numbers and arrays, its value or
// dimensions. The rows are the items of an EList whose values are entry
// numbers, sorted by name; a window keeps its own entries.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class EList;

struct GlobalEntry {
  char name[17];
  int16_t kind;
  uint16_t type;
};

class GlobalsRows {
 public:
  static constexpr int kColumns = 3;
  // "Name", "Type", "Value"; widths in characters and kind characters.
  static const char* ColumnHeader(int column);
  static int ColumnWidth(int column);
  static char ColumnKind(int column);

  // Takes every name of the global table, in table order, and gives the
  // list one item per entry (values = entry numbers), sorted by name.
  void Refill(EList& list);
  // Sorts the list's items by their entries' names.
  void Sort(EList& list) const;
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  // Null when entry is out of range.
  const GlobalEntry* Entry(intptr_t entry) const;
  // Column 0 the name, 1 the kind's text, 2 the value: "%ld x %ld" for an
  // array, "%ld" for an INTEGER, "%lg" for a REAL, empty otherwise. The value
  // is read from the name's current symbol, so a name deleted or redefined
  // since the refill shows what it is now (nothing when gone).
  std::string CellText(intptr_t entry, int column) const;

  struct DeleteOutcome {
    int32_t deleted = 0;
    int32_t reserved = 0;  // built-in functions and reserved variables, passed over
  };
  // Removes the entries' names from the global table.
  DeleteOutcome Delete(const std::vector<intptr_t>& entries) const;

 private:
  std::vector<GlobalEntry> entries_;
};

// The value column of a global name (see CellText).
std::string GlobalValueText(const char* name);
