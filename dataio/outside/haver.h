// Haver Analytics DLX data bases through the DLX client library. The data
// base is the file name of the unit HAVER (never read as a file). The library
// has no build for this system: until a binding is installed every read is
// error 1865 naming it.
#pragma once
#include <cstdint>

// The DLX calls used, with the library's arguments (0 success). The
// variable record is 404 bytes, the name first (zero-terminated); the
// information record is 156 bytes: start date (32 bits at 12), observations
// (32 bits at 20), frequency code (32 bits at 24), description (at 66).
struct HaverCalls {
  int32_t (*open_database)(const char* path);
  int32_t (*get_next_var)(int32_t zero, const char* current, unsigned char* record);
  int32_t (*get_desc)(int32_t zero, const char* name, char* description, int32_t size);
  int32_t (*get_info)(int32_t zero, const char* name, unsigned char* information);
  int32_t (*get_all_data)(int32_t zero, const char* name, int32_t* word1, int32_t* word2, double* values);
  void (*close_database)();
};
inline constexpr int kHaverVariableRecordSize = 404;
inline constexpr int kHaverInformationSize = 156;

// The calls used from now on (null: none, as shipped).
void SetHaverCalls(const HaverCalls* calls);

// DATA(FORMAT=HAVER): the listed series.
void ReadHaverData();
// STORE(CONVERT=HAVER): every variable of the data base, through the hooks
// installed.
void ReadAllHaverVariables();
