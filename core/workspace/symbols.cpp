#include "core/workspace/symbols.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "core/workspace/arrays.h"
#include "core/base/asciichars.h"
#include "core/base/errors.h"
#include "core/io/fieldtokens.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/names.h"
#include "core/base/output.h"
#include "core/workspace/series.h"
#include "core/base/typecodes.h"

// The buckets and their chains give the order in which listings walk the
// table. Lookups go through an index of open addressing keyed by the padded
// name: the character sum sends names like C1 ... C60000 to a few dozen
// buckets, whose chains would otherwise be walked on every use. Entries come
// from blocks of the table's own and never move; a removed one is kept for
// the next definition. A reset's table of some 600 names then takes a few
// blocks instead of a 500-entry bucket array and a request for each name
// that shares a bucket.
// A block of entries, chained so that a table can give its blocks back.
struct alignas(16) EntryBlock {
  EntryBlock* older;
};

struct SymbolTable {
  int32_t count;
  SymbolEntry** heads;     // the first entry of each bucket's chain (null: empty bucket)
  SymbolEntry** tails;     // the last entry of each bucket's chain
  SymbolEntry** slots;     // the index: null never used, kRemovedSlot emptied
  int32_t slotCount;       // a power of two
  int32_t slotsTaken;      // entries and emptied slots
  SymbolEntry* spare;      // removed entries, chained by link
  SymbolEntry* block;      // the rest of the newest block of entries
  int32_t blockLeft;
  EntryBlock* blocks;      // every block of entries, the newest first
};

namespace {

SymbolTable* g_global = nullptr;
SymbolTable* g_local = nullptr;
SymbolListHook g_symbolListHook = nullptr;
GlobalsChangedHook g_globalsChangedHook = nullptr;
SymbolUseHook g_useHook = nullptr;

int32_t g_iterBucket = 0;
SymbolEntry* g_iterEntry = nullptr;

// The journal of definitions in one table (SetSymbolJournal).
const SymbolTable* g_journal_table = nullptr;
std::vector<SymbolChange>* g_journal = nullptr;

// Objects whose records other modules own: until they install their ops the
// object is zero-filled storage of this size.
constexpr int32_t kPlaceholderObjectSize = 64;
VarObjectOps g_ops[9];
bool g_opsSet[9];
VarObjectOps g_frmlOps;
bool g_frmlOpsSet = false;

// Bumped whenever an entry joins or leaves a table or a table is made: an
// entry found by name stays the one of that name while it is unchanged (its
// fields may still be redefined in place).
uint64_t g_table_changes = 0;

// Global entries found by SymLookup with no entry of that name in the local
// table: the compiler looks the same names up line after line. The entry is
// read afresh on every use.
struct FoundGlobal {
  char name[kNameLength + 1];
  SymbolEntry* entry = nullptr;
  const SymbolTable* global = nullptr;
  const SymbolTable* local = nullptr;
  uint64_t changes = 0;
};
FoundGlobal g_found[32];

SymbolEntry* Bucket(const SymbolTable* t, int32_t i) { return t->heads[i]; }

// Room for one entry: a removed one, else the next of the current block.
SymbolEntry* NewEntry(SymbolTable* t) {
  ++g_table_changes;
  if (SymbolEntry* e = t->spare) {
    t->spare = e->link;
    return e;
  }
  if (t->blockLeft == 0) {
    const int32_t n = std::min(t->count, 128);
    auto* b = static_cast<EntryBlock*>(MemAllocPerm(1, sizeof(EntryBlock) + n * sizeof(SymbolEntry)));
    b->older = t->blocks;
    t->blocks = b;
    t->block = reinterpret_cast<SymbolEntry*>(b + 1);
    t->blockLeft = n;
  }
  --t->blockLeft;
  return t->block++;
}

void KeepSpare(SymbolTable* t, SymbolEntry* e) {
  ++g_table_changes;
  e->link = t->spare;
  t->spare = e;
}

// ---- The index ------------------------------------------------------------
SymbolEntry* const kRemovedSlot = reinterpret_cast<SymbolEntry*>(alignof(SymbolEntry));

struct NameKey {
  char text[kNameLength];  // padded, upper case
};

NameKey KeyOf(const char* name) {
  NameKey key;
  NamePadUpper(key.text, name);
  return key;
}

// The key without its padding, terminated.
void KeyText(char* out, const NameKey& key) {
  int n = kNameLength;
  while (n > 0 && key.text[n - 1] == ' ') --n;
  std::memcpy(out, key.text, static_cast<size_t>(n));
  out[n] = '\0';
}

uint64_t KeyHash(const NameKey& key) {
  uint64_t a, b;
  std::memcpy(&a, key.text, 8);
  std::memcpy(&b, key.text + 8, 8);
  uint64_t h = a * 0x9E3779B97F4A7C15ULL ^ ((b * 0xC2B2AE3D27D4EB4FULL) >> 7 | (b * 0xC2B2AE3D27D4EB4FULL) << 57);
  h ^= h >> 31;
  h *= 0xD6E8FEB86659FD93ULL;
  h ^= h >> 32;
  return h;
}

bool KeyIs(const SymbolEntry* e, const NameKey& key) { return std::memcmp(e->name, key.text, kNameLength) == 0; }

// The slot holding the entry with the key, or null.
SymbolEntry** IndexFind(const SymbolTable* t, const NameKey& key) {
  const uint64_t mask = static_cast<uint64_t>(t->slotCount) - 1;
  for (uint64_t i = KeyHash(key) & mask;; i = (i + 1) & mask) {
    SymbolEntry* e = t->slots[i];
    if (e == nullptr) return nullptr;
    if (e != kRemovedSlot && KeyIs(e, key)) return &t->slots[i];
  }
}

// Adds an entry whose name is not in the index; room was made first.
void IndexAdd(SymbolTable* t, SymbolEntry* e) {
  const uint64_t mask = static_cast<uint64_t>(t->slotCount) - 1;
  NameKey key;
  std::memcpy(key.text, e->name, kNameLength);
  for (uint64_t i = KeyHash(key) & mask;; i = (i + 1) & mask) {
    if (t->slots[i] == nullptr) ++t->slotsTaken;
    if (t->slots[i] == nullptr || t->slots[i] == kRemovedSlot) {
      t->slots[i] = e;
      return;
    }
  }
}

void IndexRemove(SymbolTable* t, const char* padded) {
  NameKey key;
  std::memcpy(key.text, padded, kNameLength);
  if (SymbolEntry** slot = IndexFind(t, key)) *slot = kRemovedSlot;
}

// Rebuilds the index from the chains at a size kept under half full.
void IndexRebuild(SymbolTable* t, int32_t live) {
  int32_t size = 64;
  while (size < 4 * static_cast<int64_t>(live) + 4 && size < (1 << 30)) size *= 2;
  auto* slots = static_cast<SymbolEntry**>(MemAllocPerm(size, sizeof(SymbolEntry*)));
  std::memset(slots, 0, sizeof(SymbolEntry*) * static_cast<size_t>(size));
  if (t->slots != nullptr) MemFreePerm(t->slots);
  t->slots = slots;
  t->slotCount = size;
  t->slotsTaken = 0;
  for (int32_t i = 0; i < t->count; ++i)
    for (SymbolEntry* e = Bucket(t, i); e != nullptr; e = e->link) IndexAdd(t, e);
}

int32_t LiveEntries(const SymbolTable* t) {
  int32_t n = 0;
  for (int32_t i = 0; i < t->slotCount; ++i)
    if (t->slots[i] != nullptr && t->slots[i] != kRemovedSlot) ++n;
  return n;
}

// Room for one more entry; done before the table changes, so a refused
// request leaves it as it was.
void IndexMakeRoom(SymbolTable* t) {
  if (2 * (static_cast<int64_t>(t->slotsTaken) + 1) <= t->slotCount) return;
  IndexRebuild(t, LiveEntries(t) + 1);
}

void FillEntry(SymbolEntry* e, const NameKey& key, int kind, uint16_t type, void* data, bool reserved) {
  std::memset(e, 0, sizeof *e);
  std::memcpy(e->name, key.text, kNameLength);
  e->name[kNameLength] = '\0';
  e->data = data;
  e->kind = static_cast<int16_t>(kind);
  e->type = type;
  e->reserved = reserved ? 1 : 0;
}

void ReportUse(SymbolEntry* e, bool local) {
  if (g_useHook != nullptr) g_useHook(e, local);
}

bool RemoveEntry(SymbolTable* table, const char* name) {
  const int32_t bucket = SymbolHash(name, table->count);
  SymbolEntry* before = nullptr;
  for (SymbolEntry* e = table->heads[bucket]; e != nullptr; before = e, e = e->link) {
    if (!NameEqual(e->name, name)) continue;
    IndexRemove(table, e->name);
    (before != nullptr ? before->link : table->heads[bucket]) = e->link;
    if (table->tails[bucket] == e) table->tails[bucket] = before;
    KeepSpare(table, e);
    if (table == g_global) g_iterEntry = nullptr;
    return true;
  }
  return false;
}

}  // namespace

// ---- Tables ---------------------------------------------------------------

SymbolTable* SymTableCreate(int32_t buckets) {
  ++g_table_changes;
  auto* t = static_cast<SymbolTable*>(MemAllocPerm(1, sizeof(SymbolTable)));
  t->count = std::max(buckets, 1);
  t->heads = static_cast<SymbolEntry**>(MemAllocPerm(2 * static_cast<int64_t>(t->count), sizeof(SymbolEntry*)));
  std::memset(t->heads, 0, 2 * sizeof(SymbolEntry*) * static_cast<size_t>(t->count));
  t->tails = t->heads + t->count;
  t->spare = nullptr;
  t->block = nullptr;
  t->blockLeft = 0;
  t->blocks = nullptr;
  t->slots = nullptr;
  IndexRebuild(t, t->count);
  return t;
}

void SymTableClear(SymbolTable* table, bool freeChains) {
  if (table == nullptr) return;
  // The entries are kept for the next definitions (freeChains or not: they
  // belong to the table's blocks).
  (void)freeChains;
  for (int32_t i = 0; i < table->count; ++i) {
    for (SymbolEntry* e = table->heads[i]; e != nullptr;) {
      SymbolEntry* next = e->link;
      KeepSpare(table, e);
      e = next;
    }
    table->heads[i] = nullptr;
    table->tails[i] = nullptr;
  }
  std::memset(table->slots, 0, sizeof(SymbolEntry*) * static_cast<size_t>(table->slotCount));
  table->slotsTaken = 0;
}

void SymTableFree(SymbolTable* table) {
  if (table == nullptr) return;
  ++g_table_changes;
  if (g_local == table) g_local = nullptr;
  if (g_journal_table == table) {
    g_journal_table = nullptr;
    g_journal = nullptr;
  }
  for (EntryBlock* b = table->blocks; b != nullptr;) {
    EntryBlock* older = b->older;
    MemFreePerm(b);
    b = older;
  }
  MemFreePerm(table->slots);
  MemFreePerm(table->heads);
  MemFreePerm(table);
}

int32_t SymTableBuckets(const SymbolTable* table) { return table ? table->count : 0; }
SymbolTable* GlobalSymbolTable() { return g_global; }
SymbolTable* CurrentLocalTable() { return g_local; }
void SetCurrentLocalTable(SymbolTable* table) { g_local = table; }

SymbolTable* NewLocalTable() {
  ClearGlobalUseMarks();
  return SymTableCreate(kLocalBuckets);
}

void ClearGlobalUseMarks() {
  if (g_global == nullptr) return;
  for (int32_t i = 0; i < g_global->count; ++i)
    for (SymbolEntry* e = Bucket(g_global, i); e != nullptr; e = e->link) e->useReported = 0;
}

void NewGlobalTable() {
  g_global = SymTableCreate(kGlobalBuckets);
  g_local = nullptr;
  g_iterEntry = nullptr;
}

int32_t SymbolHash(const char* name, int32_t buckets) {
  uint32_t sum = 0;
  for (int i = 0; i < kNameLength && name[i] != '\0' && name[i] != ' '; ++i) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
    sum += c;
  }
  return static_cast<int32_t>(sum % static_cast<uint32_t>(std::max(buckets, 1)));
}

SymbolEntry* SymFind(const char* name, SymbolEntry* copyOut, const SymbolTable* table) {
  if (table == nullptr || name == nullptr) return nullptr;
  SymbolEntry** slot = IndexFind(table, KeyOf(name));
  if (slot == nullptr) return nullptr;
  if (copyOut != nullptr) *copyOut = **slot;
  return *slot;
}

bool SymLookup(const char* name, SymbolEntry* copyOut, int mode) {
  const bool compiling = g_local != nullptr;
  FoundGlobal* found = nullptr;
  size_t n = 0;
  if (mode == kLookupAll && g_global != nullptr && name != nullptr) {
    n = strnlen(name, kNameLength + 1);
    if (n >= 1 && n <= kNameLength) {
      found = &g_found[(static_cast<unsigned char>(name[0]) * 5u + static_cast<unsigned char>(name[n - 1]) + n) & 31u];
      SymbolEntry* e = found->entry;
      if (e != nullptr && found->changes == g_table_changes && found->global == g_global && found->local == g_local &&
          std::memcmp(found->name, name, n + 1) == 0 && e->kind != kSymProcedureFailed) {
        if (compiling) ReportUse(e, false);
        if (copyOut != nullptr) *copyOut = *e;
        return true;
      }
    }
  }
  bool no_local = true;
  if (mode != kLookupGlobal && compiling) {
    SymbolEntry* e = SymFind(name, nullptr, g_local);
    no_local = e == nullptr;
    if (e != nullptr && e->kind != kSymProcedureFailed) {
      ReportUse(e, true);
      if (copyOut != nullptr) *copyOut = *e;
      return true;
    }
  }
  if (mode != kLookupAll && mode != kLookupGlobal) return false;
  SymbolEntry* e = SymFind(name, nullptr, g_global);
  if (e == nullptr || e->kind == kSymProcedureFailed) return false;
  if (found != nullptr && no_local) {
    std::memcpy(found->name, name, n + 1);
    found->entry = e;
    found->global = g_global;
    found->local = g_local;
    found->changes = g_table_changes;
  }
  if (compiling) ReportUse(e, false);
  if (copyOut != nullptr) *copyOut = *e;
  return true;
}

SymbolEntry* SymDefine(const char* name, int kind, uint16_t type, void* data, int mode) {
  if (mode == kDefineLocal && g_local == nullptr) MOLV_PROGRAM_BUG();
  if (mode != kDefineLocal && g_global == nullptr) NewGlobalTable();
  SymbolTable* table = mode == kDefineLocal ? g_local : g_global;
  const bool reserved = mode == kDefineReserved;
  const bool journaled = g_journal_table == table && g_journal != nullptr;
  bool made = false;
  // The name padded and upper-cased once, for the search, the bucket and the entry.
  const NameKey key = KeyOf(name);
  SymbolEntry** slot = IndexFind(table, key);
  SymbolEntry* e = slot != nullptr ? *slot : nullptr;
  if (e != nullptr) {
    if (journaled) g_journal->push_back(SymbolChange{*e, true});
    e->data = data;
    e->kind = static_cast<int16_t>(kind);
    e->type = type;
    e->reserved = reserved ? 1 : 0;
  } else {
    // Every request first: a refused one leaves the table as it was.
    IndexMakeRoom(table);
    const int32_t bucket = SymbolHash(key.text, table->count);
    e = NewEntry(table);
    FillEntry(e, key, kind, type, data, reserved);
    (table->tails[bucket] != nullptr ? table->tails[bucket]->link : table->heads[bucket]) = e;
    table->tails[bucket] = e;
    IndexAdd(table, e);
    if (journaled) g_journal->push_back(SymbolChange{*e, false});
    made = true;
  }
  if (made && kind == kSymVariable) {
    char plain[kNameLength + 1];
    KeyText(plain, key);
    VarSetObjectName(type, data, plain);
  }
  if (mode == kDefineFromProgram && g_symbolListHook != nullptr) g_symbolListHook();
  if (table == g_global && g_globalsChangedHook != nullptr) g_globalsChangedHook();
  return e;
}

void SetSymbolJournal(const SymbolTable* table, std::vector<SymbolChange>* changes) {
  g_journal_table = table;
  g_journal = changes;
}

void UndoSymbolChanges(SymbolTable* table, std::vector<SymbolChange>& changes) {
  if (table == nullptr) return;
  // Not journaled itself.
  const SymbolTable* journal_table = g_journal_table;
  g_journal_table = nullptr;
  for (auto c = changes.rbegin(); c != changes.rend(); ++c) {
    if (!c->existed) {
      RemoveEntry(table, c->before.name);
      continue;
    }
    if (SymbolEntry* e = SymFind(c->before.name, nullptr, table)) {
      SymbolEntry* link = e->link;
      *e = c->before;
      e->link = link;
    }
  }
  changes.clear();
  g_journal_table = journal_table;
}

bool SymDelete(const char* name) {
  if (g_global == nullptr) return false;
  const bool removed = RemoveEntry(g_global, name);
  if (removed && g_globalsChangedHook != nullptr) g_globalsChangedHook();
  return removed;
}

bool SymIsVariableKind(int kind) {
  return kind == kSymVariable || (kind >= kSymLocalByAddress && kind <= kSymOptionSwitch);
}

void* FindOrCreateVariable(const char* name, uint16_t type) {
  SymbolEntry e;
  if (SymLookup(name, &e, kLookupGlobal)) {
    if (!SymIsVariableKind(e.kind) || e.type != type) RaiseSymbolTypeClash(e.kind, e.type, name);
    return e.data;
  }
  void* storage = VarAllocStorageSub(type);
  SymDefine(name, kSymVariable, type, storage, kDefineGlobal);
  return storage;
}

void SymKindText(int kind, uint16_t type, char* out) {
  out[0] = '\0';
  switch (kind) {
    case kSymProcedure: std::strcpy(out, "PROCEDURE"); return;
    case kSymBuiltinFunction: std::strcpy(out, "FUNCTION"); return;
    case kSymUserFunction: std::strcpy(out, "User Function"); return;
    default:
      // A variable of type 0 is a reserved marker (CONSTANT, TO ...), whose
      // type's printed name "Function" it is not.
      if (kind == kSymVariable && (type & kTypeMask) == kTypeFunction) {
        std::strcpy(out, "Reserved Name");
        return;
      }
      TypeNameText(type, out);
      return;
  }
}

void RaiseSymbolTypeClash(int kind, uint16_t type, const char* name) {
  char text[64];
  SymKindText(kind, type, text);
  RaiseError(101, name, text);
}

void ListGlobalSymbols() {
  if (g_global == nullptr) return;
  char name[kNameLength + 1];
  char text[64];
  for (int32_t i = 0; i < g_global->count; ++i) {
    for (SymbolEntry* e = Bucket(g_global, i); e != nullptr; e = e->link) {
      NameUnpad(name, e->name);
      SymKindText(e->kind, e->type, text);
      OutputPrintf("%s%18t%s\n", name, text);
    }
  }
}

void SymIterBegin() {
  g_iterBucket = 0;
  g_iterEntry = nullptr;
}

bool SymIterNext(char* nameOut, int16_t* kindOut, uint16_t* typeOut, void** dataOut) {
  if (g_global == nullptr) return false;
  SymbolEntry* e = g_iterEntry != nullptr ? g_iterEntry->link : nullptr;
  while (e == nullptr) {
    if (g_iterBucket >= g_global->count) {
      g_iterEntry = nullptr;
      return false;
    }
    e = Bucket(g_global, g_iterBucket++);
  }
  g_iterEntry = e;
  if (nameOut) NameUnpad(nameOut, e->name);
  if (kindOut) *kindOut = e->kind;
  if (typeOut) *typeOut = e->type;
  if (dataOut) *dataOut = e->data;
  return true;
}

SymbolListHook SetSymbolListChangedHook(SymbolListHook hook) {
  std::swap(hook, g_symbolListHook);
  return hook;
}

GlobalsChangedHook SetGlobalsChangedHook(GlobalsChangedHook hook) {
  std::swap(hook, g_globalsChangedHook);
  return hook;
}

SymbolUseHook SetSymbolUseHook(SymbolUseHook hook) {
  std::swap(hook, g_useHook);
  return hook;
}

// ---- Variable storage -----------------------------------------------------

void SetVarObjectOps(uint16_t baseOrFrml, const VarObjectOps& ops) {
  if (baseOrFrml == kFrmlObjectKey) {
    g_frmlOps = ops;
    g_frmlOpsSet = true;
  } else if (baseOrFrml >= kTypeString && baseOrFrml <= kTypeParmset) {
    g_ops[baseOrFrml] = ops;
    g_opsSet[baseOrFrml] = true;
  }
}

const VarObjectOps* GetVarObjectOps(uint16_t type) {
  type &= kTypeMask;
  if (TypeAggregate(type) == kAggFrml) return g_frmlOpsSet ? &g_frmlOps : nullptr;
  if (type >= kTypeString && type <= kTypeParmset) return g_opsSet[type] ? &g_ops[type] : nullptr;
  return nullptr;
}

int32_t VarStorageSize(uint16_t type) {
  type &= kTypeMask;
  const uint16_t agg = TypeAggregate(type);
  if (AggregateAttributes(agg) & kAggIsArray) return sizeof(ArrayDescriptor);
  if (agg == kAggSeries) return sizeof(SeriesRecord);
  if (agg == kAggFrml) {
    const VarObjectOps* ops = GetVarObjectOps(type);
    return ops && ops->size > 0 ? ops->size : kPlaceholderObjectSize;
  }
  switch (type) {
    case kTypeInteger: return 4;
    case kTypeReal: return 8;
    case kTypeComplex: return 16;
    case kTypeLabel: return 16;
    case kTypeString:
    case kTypeEquation:
    case kTypeModel:
    case kTypeParmset: {
      const VarObjectOps* ops = GetVarObjectOps(type);
      return ops && ops->size > 0 ? ops->size : kPlaceholderObjectSize;
    }
    default: return 8;
  }
}

int32_t DoForElementSize(uint16_t type) {
  switch (type & kTypeMask) {
    case kTypeInteger: return 4;
    case kTypeReal: return 8;
    case kTypeComplex:
    case kTypeLabel: return 16;
    default: return 8;  // an object's address
  }
}

void* NewVariableObject(uint16_t type, uint8_t pool) {
  type &= kTypeMask;
  const uint16_t agg = TypeAggregate(type);
  if (agg == kAggMatrix || (agg != kAggScalar && !(AggregateAttributes(agg) & (kAggIsArray | kAggSubscripted))))
    return nullptr;
  const int32_t size = VarStorageSize(type);
  void* storage;
  if (pool == kPoolSub) {
    storage = MemAllocSub(1, size);
  } else if (PoolIsPermanent(pool)) {
    storage = MemAllocPerm(1, size);
  } else {
    storage = MemAllocTemp(1, size);
    if (pool == 0) pool = static_cast<uint8_t>(MemCurrentLevel());
  }
  std::memset(storage, 0, size_t(size));
  VarInitStorage(type, storage, pool);
  VarRegisterObject(type, storage);
  if (pool == kPoolLocked) MemLockPerm(storage);
  return storage;
}

void* VarAllocStorageSub(uint16_t type) { return NewVariableObject(type, kPoolSub); }
void* VarAllocStorageTemp(uint16_t type) { return NewVariableObject(type, 0); }

void VarInitStorage(uint16_t type, void* storage, uint8_t pool) {
  if (storage == nullptr) return;
  type &= kTypeMask;
  const uint16_t agg = TypeAggregate(type);
  if (AggregateAttributes(agg) & kAggIsArray) {
    InitArrayDescriptor(static_cast<ArrayDescriptor*>(storage), TypeBase(type), agg, pool);
    return;
  }
  if (agg == kAggSeries) {
    SeriesInitRecord(static_cast<SeriesRecord*>(storage), TypeBase(type));
    return;
  }
  switch (type) {
    case kTypeInteger: *static_cast<int32_t*>(storage) = 0; return;
    case kTypeReal: std::memcpy(storage, &MissingValue, sizeof(double)); return;
    case kTypeComplex: std::memset(storage, 0, 16); return;
    case kTypeLabel: std::memset(storage, ' ', 16); return;
    default: break;
  }
  const VarObjectOps* ops = GetVarObjectOps(type);
  if (ops != nullptr && ops->init != nullptr) ops->init(storage, pool);
}

void VarRegisterObject(uint16_t type, void* storage) {
  if (storage == nullptr) return;
  type &= kTypeMask;
  if (type == 0x42) {
    SeriesRegister(static_cast<SeriesRecord*>(storage), kTypeReal);
  } else if (type == 0x43) {
    SeriesRegister(static_cast<SeriesRecord*>(storage), kTypeComplex);
  } else if (type == kTypeEquation || type == kTypeModel) {
    const VarObjectOps* ops = GetVarObjectOps(type);
    if (ops != nullptr && ops->registerObject != nullptr) ops->registerObject(storage);
  }
}

void VarSetObjectName(uint16_t type, void* storage, const char* name) {
  if (storage == nullptr) return;
  type &= kTypeMask;
  const uint16_t agg = TypeAggregate(type);
  if ((AggregateAttributes(agg) & kAggIsArray) || agg == kAggSeries) {
    ObjectSetName(storage, name);
    return;
  }
  if (agg == kAggFrml || (agg == kAggScalar && (BaseTypeAttributes(type) & (kBaseNamedObject | kBaseNamedObject2)))) {
    const VarObjectOps* ops = GetVarObjectOps(type);
    if (ops != nullptr && ops->setName != nullptr)
      ops->setName(storage, name);
    else if (agg == kAggFrml)
      ObjectSetName(storage, name);
  }
}

void InstallStringObjectOps() {
  VarObjectOps ops{};
  ops.size = sizeof(StringRecord);
  ops.init = [](void* object, uint8_t) { InitStringRecord(static_cast<StringRecord*>(object)); };
  ops.free = [](void* object) { FreeStringRecord(static_cast<StringRecord*>(object)); };
  SetVarObjectOps(kTypeString, ops);
}
