// Series names from the header cells of a table. Files written by other
// programs carry names the language cannot hold: they are read under a name
// it can, never dropped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

// The series name of a header text: upper case; every character a name may
// not hold (anything but letters, digits, '_', '$' and '%'; a UTF-8 character
// counts as one) becomes '_'; an 'X' goes in front of a name that does not
// begin with a letter or '%'; the first 16 characters are kept, as the
// language keeps them of a long name. Empty for an empty text. changed, when
// given, tells whether a character was replaced or added.
std::string ColumnSeriesName(const char* text, bool* changed = nullptr);

// The names of the table being read, so that two columns never land in one
// series.
class ColumnNames {
 public:
  // A new table of about expected columns; 0 gives the memory back.
  void Clear(size_t expected = 0) {
    seen_ = {};
    seen_.reserve(expected);
  }
  // Takes the header text of the next column: its series name goes to name.
  // A name that taken says no series can have (a function's, say) gets '_'
  // after it (in place of its last character at the length of a name) until
  // one is free. Warning 1856 when the name differs from the text other
  // than by case and length; warning 1857 naming both texts, and false, when
  // an earlier column has the name (the first column keeps it).
  bool Take(const char* text, std::string* name, bool (*taken)(const char* name) = nullptr);

 private:
  // name -> the header text of the column that has it; empty when the text
  // is the name itself (most are: no copy is kept).
  std::unordered_map<std::string, std::string> seen_;
};
