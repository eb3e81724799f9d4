// FAME data bases through FAME's C interface (the cfm calls of its chli
// library): DATA(FORMAT=FAME) reads named series, COPY(FORMAT=FAME) writes
// them. The data base is the file name of the unit (DATA or COPY); the unit
// is never opened as a file. The unit FAME may name an alias file: lines of a
// program name and a FAME object name.
#pragma once
#include <cstdint>

// The 21 calls the program uses, with FAME's argument lists. Every one sets
// the status first argument (0 success).
struct FameCalls {
  void (*cfmini)(int32_t* status);
  void (*cfmopwk)(int32_t* status, int32_t* key);
  void (*cfmfame)(int32_t* status, char* command);
  void (*cfmfin)(int32_t* status);
  void (*cfmopdb)(int32_t* status, int32_t* key, char* name, int32_t mode);
  void (*cfmcldb)(int32_t* status, int32_t key);
  void (*cfmdlen)(int32_t* status, int32_t key, char* object, int32_t* description_length,
                  int32_t* documentation_length);
  void (*cfmwhat)(int32_t* status, int32_t key, char* object, int32_t* object_class, int32_t* type,
                  int32_t* frequency, int32_t* basis, int32_t* observed, int32_t* first_year,
                  int32_t* first_period, int32_t* last_year, int32_t* last_period, int32_t* created_year,
                  int32_t* created_month, int32_t* created_day, int32_t* modified_year, int32_t* modified_month,
                  int32_t* modified_day, char* description, char* documentation);
  void (*cfmsrng)(int32_t* status, int32_t frequency, int32_t* first_year, int32_t* first_period,
                  int32_t* last_year, int32_t* last_period, int32_t* range, int32_t* count);
  void (*cfmrrng_f)(int32_t* status, int32_t key, char* object, int32_t* range, void* values, int32_t missing,
                    void* missing_table);
  void (*cfmosiz)(int32_t* status, int32_t key, char* object, int32_t* object_class, int32_t* type,
                  int32_t* frequency, int32_t* first_year, int32_t* first_period, int32_t* last_year,
                  int32_t* last_period);
  void (*cfmdlob)(int32_t* status, int32_t key, char* object);
  void (*cfmnwob)(int32_t* status, int32_t key, char* object, int32_t object_class, int32_t frequency,
                  int32_t type, int32_t basis, int32_t observed);
  void (*cfmwrng_f)(int32_t* status, int32_t key, char* object, int32_t* range, void* values, int32_t missing,
                    void* missing_table);
  void (*cfmsdes)(int32_t* status, int32_t key, char* object, char* description);
  void (*cfmsdoc)(int32_t* status, int32_t key, char* object, char* documentation);
  void (*cfmpfrq)(int32_t* status, int32_t* frequency, int32_t base, int32_t units, int32_t year, int32_t month);
  void (*cfmddat)(int32_t* status, int32_t frequency, int32_t* date, int32_t year, int32_t month, int32_t day);
  void (*cfmdatp)(int32_t* status, int32_t frequency, int32_t date, int32_t* year, int32_t* period);
  void (*cfmpdat)(int32_t* status, int32_t frequency, int32_t* date, int32_t year, int32_t period);
  void (*cfmdatd)(int32_t* status, int32_t frequency, int32_t date, int32_t* year, int32_t* month, int32_t* day);
};

// The names of the calls, in the order of FameCalls (for binding by name).
inline constexpr const char* kFameCallNames[21] = {
    "cfmini",  "cfmopwk", "cfmfame", "cfmfin",    "cfmopdb", "cfmcldb", "cfmdlen",
    "cfmwhat", "cfmsrng", "cfmrrng_f", "cfmosiz", "cfmdlob", "cfmnwob", "cfmwrng_f",
    "cfmsdes", "cfmsdoc", "cfmpfrq", "cfmddat",   "cfmdatp", "cfmpdat", "cfmdatd"};

// The status FAME's missing library gives for every call.
inline constexpr int32_t kFameLibraryMissing = 513;

// The compiled-in stand-in for FAME's library: cfmini shows "FAME CHLI.DLL
// missing" through the alert hook; every call sets 513.
const FameCalls& BuiltinFameStub();
// The table used from the next FAME use on (null: the compiled-in stub); the
// session starts afresh (FAME is initialised again at its next use).
void SetFameCalls(const FameCalls* calls);
// Called at the first FAME use when no table was set: the program's binding
// of FAME's library, or null for the stub.
void SetFameCallsLoader(const FameCalls* (*loader)());

// FameStatusText: FAME's text for a status ("Unrecognized HLI status
// indicator." for one it does not know).
const char* FameStatusText(int32_t status);

// DATA(FORMAT=FAME) from the unit's data base: error 1840 for an empty list.
void ReadFameData(const char* unit_name);
// COPY(FORMAT=FAME) into the unit's data base: count series of the export
// hooks installed.
void WriteFameData(const char* unit_name, int32_t count);
