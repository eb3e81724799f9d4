// Symbol tables and variable storage.
//
// Every name of the language is an entry of a symbol table: the global table
// (500 buckets, made anew at each interpreter reset) and, while a procedure
// is compiled, the local table of its compile level (40 buckets). A table
// holds one entry per bucket; further entries with the same hash are chained
// from it in permanent blocks of their own. Names are upper-cased before
// hashing and compared without regard to case, so lookups ignore case.
//
// Variable storage is made by type (NewVariableObject). Object types that
// other modules own (STRING, EQUATION, MODEL, PARMSET, FRML) are made through
// the VarObjectOps those modules install; until one is installed the object
// is zero-filled storage of a placeholder size.
#pragma once
#include <cstdint>
#include <vector>

struct SymbolTable;

// Kinds of symbol entries.
enum SymbolKind : int16_t {
  kSymVariable = 507,         // global variable
  kSymLocalByAddress = 509,   // procedure-local slot held by address
  kSymParamByValue = 510,     // procedure parameter or option held by value
  kSymLocalVariable = 511,    // LOC variable in the local area
  kSymOptionSwitch = 512,     // option switch or choice
  kSymBuiltinFunction = 583,
  kSymProcedure = 584,
  kSymUserFunction = 585,
  kSymProcedurePending = 586, // named before it was defined (to be loaded)
  kSymProcedureFailed = 587,  // loading failed: lookups treat it as absent
};

struct SymbolEntry {
  char name[17];        // 16 characters blank-padded and a terminator; blank: empty bucket
  void* data;           // the object, a slot position, a signature or a number (SymDataNumber)
  int16_t kind;         // SymbolKind
  uint16_t type;        // TypeCode; the function's code for a built-in function
  uint8_t useReported;  // first use of a global in the procedure being compiled reported
  uint8_t reserved;     // defined at reset
  int32_t lastUseLine;  // line of the procedure being compiled of the last use (0: never)
  SymbolEntry* link;    // next entry of the bucket's chain
};

// A few reserved names carry a number instead of an address in `data`.
inline void* SymDataFromNumber(int32_t n) { return reinterpret_cast<void*>(static_cast<intptr_t>(n)); }
inline int32_t SymDataNumber(const SymbolEntry& e) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(e.data)); }

constexpr int32_t kGlobalBuckets = 500;
constexpr int32_t kLocalBuckets = 40;

// ---- Tables ---------------------------------------------------------------
SymbolTable* SymTableCreate(int32_t buckets);
void SymTableClear(SymbolTable* table, bool freeChains);
// Gives back the table with its entries (a finished compile level's).
void SymTableFree(SymbolTable* table);
int32_t SymTableBuckets(const SymbolTable* table);
// The global table (null before the first DefineReservedNames) and the local
// table of the compile level being compiled (null when none is).
SymbolTable* GlobalSymbolTable();
SymbolTable* CurrentLocalTable();
// The program compiler sets the local table of the current compile level
// (null when no procedure is being compiled).
void SetCurrentLocalTable(SymbolTable* table);
// A new 40-bucket table for a new compile level; clears the use-reported
// flag of every global entry. The caller makes it current.
SymbolTable* NewLocalTable();
void ClearGlobalUseMarks();
// Makes a new empty global table (the old one is forgotten: the reset has
// freed it with the rest of the unlocked permanent pool).
void NewGlobalTable();


// A journal of what SymDefine changes in one table: each definition made
// there while the journal is set adds the entry as it stood before (existed
// false: the name was new). Undoing it puts the table back as it was when the
// journal was set: the compiler's roll-back of a failed statement, at a cost
// in proportion to what the statement defined.
struct SymbolChange {
  SymbolEntry before;
  bool existed;
};
// Journals the definitions made in table (null: none) into changes.
void SetSymbolJournal(const SymbolTable* table, std::vector<SymbolChange>* changes);
// Undoes the changes, latest first, and empties the list.
void UndoSymbolChanges(SymbolTable* table, std::vector<SymbolChange>& changes);

// Sum of the name's upper-cased characters (up to the first blank, at most
// 16) modulo buckets.
int32_t SymbolHash(const char* name, int32_t buckets);

// The entry called name in table, with a copy in copyOut (may be null);
// null when absent.
SymbolEntry* SymFind(const char* name, SymbolEntry* copyOut, const SymbolTable* table);

enum SymLookupMode : int { kLookupAll = 0, kLookupGlobal = 1, kLookupLocal = 2 };
// Mode 0: the local table first (while compiling), then the global one;
// mode 1 global only; other modes local only. Kind 587 counts as absent.
// While compiling, a hit is reported to the use hook.
bool SymLookup(const char* name, SymbolEntry* copyOut, int mode);

enum SymDefineMode : int {
  kDefineGlobal = 0,
  kDefineFromProgram = 1,  // global, and the symbol-list notice is posted
  kDefineLocal = 2,
  kDefineReserved = 3,     // global, marked reserved
};
// Defines name in the table the mode names, or redefines it there; returns the entry.
SymbolEntry* SymDefine(const char* name, int kind, uint16_t type, void* data, int mode);
// Removes name from the global table; false when it was not there.
bool SymDelete(const char* name);

// Kinds 507 and 509-512.
bool SymIsVariableKind(int kind);
// The variable's storage, made and defined (kind 507) when absent. Error 101
// when the name is not a variable of exactly this type.
void* FindOrCreateVariable(const char* name, uint16_t type);

// "PROCEDURE", "FUNCTION", "User Function" or the type's printed name.
void SymKindText(int kind, uint16_t type, char* out);
// Error 101 with the name and the printed kind.
[[noreturn]] void RaiseSymbolTypeClash(int kind, uint16_t type, const char* name);
// Prints every global entry, "%s%18t%s\n" (name, printed kind).
void ListGlobalSymbols();

// Iteration over the global table, bucket by bucket, each chain in order.
void SymIterBegin();
bool SymIterNext(char* nameOut, int16_t* kindOut, uint16_t* typeOut, void** dataOut);

// ---- Hooks ----------------------------------------------------------------
// Posted when a global variable is defined from a program (mode 1).
using SymbolListHook = void (*)();
SymbolListHook SetSymbolListChangedHook(SymbolListHook hook);
// Told whenever a name of the global table is defined or deleted (the
// windowed program's list of globals goes stale).
using GlobalsChangedHook = void (*)();
GlobalsChangedHook SetGlobalsChangedHook(GlobalsChangedHook hook);
// The program compiler's use records (NoteLocalUse / NoteGlobalUse): called
// for each hit while a procedure is compiled.
using SymbolUseHook = void (*)(SymbolEntry* entry, bool local);
SymbolUseHook SetSymbolUseHook(SymbolUseHook hook);

// ---- Variable storage -----------------------------------------------------
// Operations of object types owned by other modules, keyed by base type
// (5 STRING, 6 EQUATION, 7 MODEL, 8 PARMSET) or by the FRML aggregate.
struct VarObjectOps {
  int32_t size;                                        // bytes of one record
  void (*init)(void* object, uint8_t pool);            // initial state
  void (*free)(void* object);                          // frees what the record owns (may be null)
  void (*setName)(void* object, const char* name);     // objects with a name (may be null)
  void (*registerObject)(void* object);                // equation/model registries (may be null)
};
void SetVarObjectOps(uint16_t baseOrFrml, const VarObjectOps& ops);
constexpr uint16_t kFrmlObjectKey = 0x50;  // key of the FRML aggregate in SetVarObjectOps
const VarObjectOps* GetVarObjectOps(uint16_t type);  // ops for a scalar object or FRML type, or null

// Bytes of a variable of the type (scalars, one record for objects, one
// descriptor for arrays, one SeriesRecord for a series).
int32_t VarStorageSize(uint16_t type);
// Bytes of one DOFOR value: REAL 8, COMPLEX and LABEL 16, others 4.
int32_t DoForElementSize(uint16_t type);
// Allocates (pool 0xFF sub-allocation, 0xFE locked, 0x80.. permanent,
// otherwise temporary: pool 0 meaning the current level) and initialises
// the storage of a variable; null for MATRIX and other aggregates that make
// nothing.
void* NewVariableObject(uint16_t type, uint8_t pool);
void* VarAllocStorageSub(uint16_t type);
void* VarAllocStorageTemp(uint16_t type);
void VarInitStorage(uint16_t type, void* storage, uint8_t pool);
void VarRegisterObject(uint16_t type, void* storage);
// Writes the variable's name into an object that carries one.
void VarSetObjectName(uint16_t type, void* storage, const char* name);

// Makes variables of type STRING StringRecords (called once at start).
void InstallStringObjectOps();
