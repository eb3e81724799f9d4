// The function and identifier lookups of the program windows: the fixed
// description of every built-in function and reserved variable (beside the
// interpreter's tables, whose names they show), the categories, the sorted
// index a lookup dialog lists, type-ahead in it, and the call text the
// function wizard pastes.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lookup {

// Function categories: value k from 1 on has the bit 1 << (k - 1); 0 is "All".
namespace fcat {
constexpr uint32_t kMath = 0x1, kTrig = 0x2, kMatrix = 0x4, kProbability = 0x8, kRandom = 0x10, kString = 0x20,
                   kDate = 0x40, kFinancial = 0x80, kComplex = 0x100, kLists = 0x200, kModel = 0x400,
                   kPolynomial = 0x800, kUtility = 0x1000;
}
namespace icat {
constexpr uint32_t kStandard = 0x1, kRegression = 0x2, kStatistical = 0x4, kTesting = 0x8, kNonlinear = 0x10,
                   kSpectral = 0x20, kUtility = 0x40, kSmoothing = 0x80, kFitted = 0x100, kMenu = 0x200,
                   kVar = 0x400, kForecast = 0x800, kPanel = 0x1000;
}
constexpr int kCategoryCount = 14;
extern const char* const kFunctionCategories[kCategoryCount];
extern const char* const kIdentifierCategories[kCategoryCount];
// The mask of a category list value: 0 ("All", or nothing selected) for
// every row, else 1 << (value - 1).
uint32_t CategoryMask(int value);

// One row per built-in function, in the function table's order.
struct FunctionDescription {
  int32_t code;
  uint32_t categories;
  const char* arguments;  // separated by ",", empty for none
  const char* description;
};
// One row per reserved variable, in kReservedVariables' order.
struct IdentifierDescription {
  uint32_t categories;
  const char* description;
};
std::span<const FunctionDescription> FunctionDescriptions();
std::span<const IdentifierDescription> IdentifierDescriptions();

// The argument names of a row, split at ",".
std::vector<std::string> SplitArguments(const char* arguments);

// Name order of the lookups: a leading "%" is ignored; of two names equal
// without it, the plain one comes first.
int CompareNames(const char* a, const char* b);

// The index a lookup dialog builds when it opens: every name (taken from the
// interpreter's tables) in a pool, and one entry per row, sorted by name.
class LookupIndex {
 public:
  struct Entry {
    int32_t row;             // of the description table
    int32_t name_offset;     // in the pool
    int32_t function_index;  // in the function table (-1 for identifiers)
    int32_t template_index;  // the function's signature list (-1 for identifiers)
  };
  static LookupIndex Functions();
  static LookupIndex Identifiers();

  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  const Entry& At(int32_t entry) const { return entries_.at(static_cast<size_t>(entry)); }
  const char* Name(int32_t entry) const { return pool_.data() + At(entry).name_offset; }
  uint32_t Categories(int32_t entry) const;
  const char* Description(int32_t entry) const;
  const char* Arguments(int32_t entry) const;  // "" for identifiers
  // "NAME(arguments)" as the function lookup shows it.
  std::string CallForm(int32_t entry) const;
  // The entries, in sorted order, that carry a bit of the mask (all for 0).
  std::vector<int32_t> Filter(uint32_t mask) const;
  // Type-ahead: the position in items (entry numbers in list order) of the
  // first name not below the typed text, both without a leading "%"; the
  // last position when every name is below it, -1 for an empty list.
  int32_t TypeAheadTarget(const std::vector<int32_t>& items, const std::string& typed) const;

 private:
  bool functions_ = false;
  std::vector<char> pool_;
  std::vector<Entry> entries_;
};

// The wizard's paste: name + "(" + the fields joined by "," + ")".
std::string CallText(const std::string& name, const std::vector<std::string>& fields);

}  // namespace lookup
