/*
 * Keeps a snapshot of the global symbol table for a sorted list window. Refill copies names, kinds
 * and types into entries_ and gives the list items that are indexes into it; sorting moves the
 * items and leaves entries_ alone. Cell texts and deletions start from the stored name and look
 * the symbol up again, so the snapshot may be out of date without harm to them.
 */
#include "app/model/globalslist.h"

#include <cstdio>
#include <cstring>

#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/symbols.h"
#include "framework/model/elist.h"

namespace {
struct Column {
  const char* header;
  int width;
  char kind;
};
constexpr Column kColumnTable[GlobalsRows::kColumns] = {{"Name", 16, 'N'}, {"Type", 20, 'N'}, {"Value", 15, '0'}};

bool ValidColumn(int column) { return column >= 0 && column < GlobalsRows::kColumns; }
}  // namespace

const char* GlobalsRows::ColumnHeader(int column) { return ValidColumn(column) ? kColumnTable[column].header : ""; }
int GlobalsRows::ColumnWidth(int column) { return ValidColumn(column) ? kColumnTable[column].width : 0; }
char GlobalsRows::ColumnKind(int column) { return ValidColumn(column) ? kColumnTable[column].kind : 'N'; }

void GlobalsRows::Refill(EList& list) {
  entries_.clear();
  SymIterBegin();
  GlobalEntry e{};
  void* data = nullptr;
  while (SymIterNext(e.name, &e.kind, &e.type, &data)) entries_.push_back(e);
  const auto n = static_cast<int32_t>(entries_.size());
  list.SetCount(n, false);
  // Each item starts as its own entry number; after the sort an item's position no longer tells
  // its entry, so callers must go by its value.
  for (int32_t i = 0; i < n; ++i) list.SetItem(i, i);
  Sort(list);
}

void GlobalsRows::Sort(EList& list) const {
  list.SortItems([this](EList::Value a, EList::Value b) {
    const GlobalEntry* x = Entry(a);
    const GlobalEntry* y = Entry(b);
    return std::strcmp(x ? x->name : "", y ? y->name : "");
  });
}

// The range check covers negative numbers too, and the pointer it returns holds only until the
// next Refill changes entries_.
const GlobalEntry* GlobalsRows::Entry(intptr_t entry) const {
  if (entry < 0 || entry >= static_cast<intptr_t>(entries_.size())) return nullptr;
  return &entries_[static_cast<size_t>(entry)];
}

std::string GlobalValueText(const char* name) {
  SymbolEntry e;
  if (!SymFind(name, &e, GlobalSymbolTable()) || e.kind != kSymVariable || e.data == nullptr) return "";
  char text[64] = "";
  // Arrays are tested before the scalar types because their data is a descriptor, which must not
  // be read as a number. Types that match no branch leave the text empty.
  if (AggregateAttributes(TypeAggregate(e.type)) & kAggIsArray) {
    const auto* a = static_cast<const ArrayDescriptor*>(e.data);
    std::snprintf(text, sizeof text, "%ld x %ld", static_cast<long>(a->rows), static_cast<long>(a->columns));
  } else if (e.type == kTypeInteger) {
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(*static_cast<const int32_t*>(e.data)));
  } else if (e.type == kTypeReal) {
    const double v = *static_cast<const double*>(e.data);
    // The missing value reads as the language writes it, not as a NaN.
    if (IsMissing(v)) return "NA";
    std::snprintf(text, sizeof text, "%lg", v);
  }
  return text;
}

std::string GlobalsRows::CellText(intptr_t entry, int column) const {
  const GlobalEntry* e = Entry(entry);
  if (!e) return "";
  switch (column) {
    case 0: return e->name;
    case 1: {
      // The kind and type come from this fresh lookup, not from the entry, so a redefined name
      // shows its present type.
      SymbolEntry now;
      if (!SymFind(e->name, &now, GlobalSymbolTable())) return "";
      char text[64] = "";
      SymKindText(now.kind, now.type, text);
      return text;
    }
    case 2: return GlobalValueText(e->name);
    default: return "";
  }
}

// entries_ is not changed, so the remaining entry numbers stay valid during the loop; the rows go
// away with the next Refill. Names already gone are counted in neither total.
GlobalsRows::DeleteOutcome GlobalsRows::Delete(const std::vector<intptr_t>& entries) const {
  DeleteOutcome out;
  for (intptr_t i : entries) {
    const GlobalEntry* e = Entry(i);
    SymbolEntry now;
    if (!e || !SymFind(e->name, &now, GlobalSymbolTable())) continue;
    if (now.reserved || now.kind == kSymBuiltinFunction) {
      ++out.reserved;
      continue;
    }
    if (SymDelete(e->name)) ++out.deleted;
  }
  return out;
}
