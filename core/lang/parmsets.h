// Parameter sets (PARMSET): the free parameters a nonlinear estimator may
// change, the computed parameters re-run after every change, and the
// constraints on them. Each entry keeps a compiled code block in the set's
// code array (64-bit words like all compiled code):
//   free parameter   a reference to a REAL variable or array element, or a
//                    REAL array (every stored element is a parameter; for an
//                    array of REAL arrays every element of every inner array);
//   computed         an assignment, run for its effect;
//   constraint       left - right (the comparison turned into a subtraction),
//                    a REAL for scalar rows, an array for array rows.
//
// An estimator expands a set into a flat parameter vector (the addresses of
// the parameters, in entry order, arrays in storage order), writes trial
// vectors back through it and reads the result from it.
#pragma once
#include <cstdint>

#include "core/base/mem.h"

struct ArrayDescriptor;
struct DynArray;

enum ParmsetEntryKind : int32_t {
  kParmFree = 0,
  kParmComputed = 1,
  kParmEqual = 2,
  kParmGreaterEqual = 3,
  kParmLessEqual = 4,
  kParmArrayEqual = 5,
  kParmArrayGreaterEqual = 6,
  kParmArrayLessEqual = 7,
};
inline bool ParmsetKindIsConstraint(int32_t kind) { return kind >= kParmEqual && kind <= kParmArrayLessEqual; }
inline bool ParmsetKindIsArrayConstraint(int32_t kind) { return kind >= kParmArrayEqual; }

constexpr int32_t kParmsetLabelSize = 33;

struct ParmsetEntry {
  char name[kParmsetLabelSize];  // the label (for a scalar parameter its coefficient label)
  int32_t code_offset = 0;       // word index of the entry's code block in the set's code array
  int32_t kind = kParmFree;
  int32_t count = 0;             // rows or parameters, set by the expansion
  uint8_t active = 0;            // a constraint row of the entry has been active
};

struct Parmset {
  char name[kParmsetLabelSize];  // reserved; kept zero
  DynArray* entries;  // ParmsetEntry items; null until first use
  DynArray* code;     // code words; null until first use
  PoolCode pool;      // bit 7: permanent, else the temporary level
};

// A set in the permanent pool (bit 7 of pool) or the current temporary level,
// its arrays not yet made.
Parmset* CreateParmset(PoolCode pool);
// Makes the entry list (room for 100) and the code array (500 words) when the
// entry list does not exist yet.
void EnsureParmsetArrays(Parmset* set);
void ClearParmsetStorage(Parmset* set);
// Makes the arrays when needed and empties the entry list.
void ClearParmset(Parmset* set);
void AppendParmsetEntry(Parmset* set, const ParmsetEntry& entry);
// Appends a code block (its length in word 0) to the code array; returns its offset.
int32_t AppendParmsetCode(Parmset* set, const int64_t* block);
// Appends a free parameter named label: the REAL variable at address, or
// element k (from 1) of a REAL vector.
void AppendParmsetVariable(Parmset* set, const char* label, double* address);
void AppendParmsetVectorElement(Parmset* set, const char* label, ArrayDescriptor* vector, int32_t k);
// A permanent set's arrays and record are given back; a temporary one is left
// to its level.
void FreeParmset(Parmset* set);
// Appends source's entries, their code copied and re-based.
void ConcatenateParmsets(Parmset* target, const Parmset* source);

int32_t ParmsetEntryCount(const Parmset* set);
ParmsetEntry* ParmsetEntryAt(const Parmset* set, int32_t i);
int64_t* ParmsetEntryCode(const Parmset* set, int32_t i);

// The interpreter's own set: used wherever no PARMSET option is given and
// filled by NONLIN without one. Its entry list is made by the first NONLIN;
// the interpreter reset makes a new one.
Parmset* DefaultParmset();

// One estimation's view of a set (temporary storage).
struct ParmsetArrayGuard;
struct ParmsetExpansion {
  int32_t n = 0;            // free parameters
  int32_t m = 0;            // constraint rows
  int32_t entry_count = 0;
  Parmset* set = nullptr;
  double** addresses = nullptr;
  // The arrays the parameters live in, as they were at the expansion.
  ParmsetArrayGuard* guards = nullptr;
  int32_t guard_count = 0;
};

// Counts the free parameters and constraint rows (running the free and
// array-constraint entries); a null set is the default one. Error 902 for a
// set whose entry list was never made.
int32_t CountParmsetParameters(Parmset* set, ParmsetExpansion* expansion);
// Collects the parameters' addresses (temporary). With start values, start[i]
// is parameter i's value (0 and warning 906 with its label when missing);
// with labels (33 bytes each), the entry name or the array element's name.
// Error 601 for an array that is not dimensioned.
void CollectParmsetParameters(ParmsetExpansion* expansion, double* start, char* labels);
// Both of the above.
int32_t ExpandParmsetParameters(Parmset* set, ParmsetExpansion* expansion, double* start = nullptr,
                                char* labels = nullptr);
// Stores values[i] through address i, then runs the computed entries in order.
// Error 912 when an array holding parameters was dimensioned again since the
// expansion (its element addresses would no longer hold).
void SetParameterValues(const double* values, const ParmsetExpansion* expansion);
void GetParameterValues(double* values, const ParmsetExpansion* expansion);
// Error 912 as above; nothing else.
void CheckParmsetArrays(const ParmsetExpansion* expansion);

// %PARMSPEEK: a temporary VECTOR of the parameters' values. %PARMSPOKE: the
// vector (exactly n x 1, else error 605) stored into them.
ArrayDescriptor* ParmsetPeek(Parmset* set);
void ParmsetPoke(Parmset* set, const ArrayDescriptor* vector);

// Registers the PARMSET variable type, the + and = operators, and the reset
// of the default set; at start (again after the type was unregistered).
void InstallParmsetObjects();
