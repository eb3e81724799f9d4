/*
 * Builds sorted indexes of the built-in functions or the reserved variables for a lookup dialog,
 * and the texts shown for them. Both factories copy names into one character pool and sort small
 * entries that point into it; an entry also keeps its description row, through which the accessors
 * reach the tables. Filter yields entry numbers in sorted order, and TypeAheadTarget relies on
 * that order.
 */
#include "app/model/lookup.h"

#include <algorithm>
#include <cstring>

#include "core/lang/functable.h"
#include "core/workspace/reserved.h"

namespace lookup {

// Category 3 gives bit 2, the mask 4. Values outside 1 to kCategoryCount - 1 give 0, which Filter
// takes as no restriction.
uint32_t CategoryMask(int value) { return value <= 0 || value >= kCategoryCount ? 0 : 1u << (value - 1); }

// Empty arguments between or after commas are kept: "a,,b" gives three strings and "a," gives two.
// Null or empty text gives none.
std::vector<std::string> SplitArguments(const char* arguments) {
  std::vector<std::string> out;
  if (arguments == nullptr || *arguments == '\0') return out;
  std::string current;
  for (const char* p = arguments; *p; ++p) {
    if (*p == ',') {
      out.push_back(current);
      current.clear();
    } else {
      current += *p;
    }
  }
  out.push_back(current);
  return out;
}

namespace {
const char* WithoutPercent(const char* name) { return name[0] == '%' ? name + 1 : name; }
}  // namespace

// The percent sign counts only as a tie-break, so %LOG stands next to LOG instead of ahead of the
// letters.
int CompareNames(const char* a, const char* b) {
  const int c = std::strcmp(WithoutPercent(a), WithoutPercent(b));
  if (c != 0) return c;
  // LOG before %LOG.
  return (a[0] == '%') - (b[0] == '%');
}

LookupIndex LookupIndex::Functions() {
  LookupIndex index;
  index.functions_ = true;
  index.pool_.reserve(5000);
  index.entries_.reserve(300);
  const std::span<const BuiltinFunction> table = FunctionTable();
  const std::span<const FunctionDescription> rows = FunctionDescriptions();
  for (size_t row = 0; row < rows.size(); ++row) {
    const BuiltinFunction* f = BuiltinFunctionByCode(rows[row].code);
    // A description without a function is skipped, so entry numbers and row numbers can differ
    // even before the sort.
    if (f == nullptr) continue;
    // An offset stays right when the pool grows and moves its memory; a pointer into it would not.
    // The terminating zero is copied as well, so each offset starts a C string.
    const auto offset = static_cast<int32_t>(index.pool_.size());
    index.pool_.insert(index.pool_.end(), f->name, f->name + std::strlen(f->name) + 1);
    index.entries_.push_back(
        {static_cast<int32_t>(row), offset, static_cast<int32_t>(f - table.data()), f->signature});
  }
  std::stable_sort(index.entries_.begin(), index.entries_.end(), [&](const Entry& a, const Entry& b) {
    return CompareNames(index.pool_.data() + a.name_offset, index.pool_.data() + b.name_offset) < 0;
  });
  return index;
}

LookupIndex LookupIndex::Identifiers() {
  LookupIndex index;
  index.pool_.reserve(6000);
  index.entries_.reserve(300);
  // Descriptions and reserved variables are paired by position, so the shorter table sets the
  // limit and both must keep the same order.
  const size_t rows = std::min(IdentifierDescriptions().size(), static_cast<size_t>(kReservedVariableCount));
  for (size_t row = 0; row < rows; ++row) {
    const char* name = kReservedVariables[row].name;
    const auto offset = static_cast<int32_t>(index.pool_.size());
    index.pool_.insert(index.pool_.end(), name, name + std::strlen(name) + 1);
    index.entries_.push_back({static_cast<int32_t>(row), offset, -1, -1});
  }
  std::stable_sort(index.entries_.begin(), index.entries_.end(), [&](const Entry& a, const Entry& b) {
    return CompareNames(index.pool_.data() + a.name_offset, index.pool_.data() + b.name_offset) < 0;
  });
  return index;
}

uint32_t LookupIndex::Categories(int32_t entry) const {
  const auto row = static_cast<size_t>(At(entry).row);
  return functions_ ? FunctionDescriptions()[row].categories : IdentifierDescriptions()[row].categories;
}

const char* LookupIndex::Description(int32_t entry) const {
  const auto row = static_cast<size_t>(At(entry).row);
  return functions_ ? FunctionDescriptions()[row].description : IdentifierDescriptions()[row].description;
}

const char* LookupIndex::Arguments(int32_t entry) const {
  return functions_ ? FunctionDescriptions()[static_cast<size_t>(At(entry).row)].arguments : "";
}

std::string LookupIndex::CallForm(int32_t entry) const {
  return std::string(Name(entry)) + "(" + Arguments(entry) + ")";
}

std::vector<int32_t> LookupIndex::Filter(uint32_t mask) const {
  std::vector<int32_t> out;
  for (int32_t e = 0; e < Count(); ++e)
    if (mask == 0 || (Categories(e) & mask) != 0) out.push_back(e);
  return out;
}

// Returns a position in items, not an entry number: the first name not below the typed text, the
// last item if there is none, or -1 for an empty list. The comparison is case-sensitive and
// ignores a leading percent sign on both sides.
int32_t LookupIndex::TypeAheadTarget(const std::vector<int32_t>& items, const std::string& typed) const {
  if (items.empty()) return -1;
  const char* key = WithoutPercent(typed.c_str());
  for (size_t i = 0; i < items.size(); ++i)
    if (std::strcmp(WithoutPercent(Name(items[i])), key) >= 0) return static_cast<int32_t>(i);
  return static_cast<int32_t>(items.size()) - 1;
}

// Empty fields keep their commas, so the positions of later arguments hold: "F" with "x", "" and
// "y" gives "F(x,,y)".
std::string CallText(const std::string& name, const std::vector<std::string>& fields) {
  std::string text = name + "(";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) text += ",";
    text += fields[i];
  }
  return text + ")";
}

}  // namespace lookup
