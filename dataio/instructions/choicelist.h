// The entries a program offers to pick from (SELECT, and the drop-down,
// combo and list controls of user dialogs), taken from one source.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ArrayDescriptor;

// One entry: its text (at most 251 characters) and the value picking it gives.
struct ChoiceEntry {
  std::string text;
  int32_t value = 0;
};
constexpr size_t kChoiceTextLimit = 251;

struct ChoiceSources {
  bool series = false;                        // every series that is not local: its name and number
  const ArrayDescriptor* strings = nullptr;   // VECTOR[STRING]: each text, its 1-based position
  const ArrayDescriptor* integers = nullptr;  // VECTOR[INTEGER]: "%16ld" of each, the number
  bool regressors = false;                    // the last regression's labels, their 1-based position
  int32_t limit = 0;                          // > 0: at most this many entries
};

// Appends the entries of the first source given, in the order above, and
// returns the length of the longest entry text. Error 1221 when no source is
// given, 1401 when the last regression is asked for and none is stored.
int32_t BuildChoiceList(const ChoiceSources& sources, std::vector<ChoiceEntry>* out);
