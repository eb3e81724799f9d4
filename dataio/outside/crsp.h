// CRSP stock files through the CRSP access library. A listed name is a
// letter (P prices, R returns, V volumes, B and A two further price-like
// series; any other letter reads prices) and a PERMNO; the library converts
// each series to the workspace calendar, prices adjusted for distributions
// first. The file set is the unit CRSP's file name (none: the library's
// default). The library has no build for this system: until a binding is
// installed every read is error 1865 naming it.
#pragma once
#include <cstdint>
#include <vector>

// One series as the library delivers it on the loaded calendar: the data
// type (1 32-bit float, 2 32-bit integer, 4 double), the date of its first
// element and the elements.
struct CrspSeries {
  int32_t data_type = 4;
  int32_t year = 0, month = 0, day = 0;
  int32_t count = 0;
  std::vector<unsigned char> bytes;  // count elements of 4 or 8 bytes
};

// The library's calls, gathered by the binding: open the stock file set
// (set 10, mask 883, mode "r"; -1 failure), load a calendar (false failure),
// read a security's series of a kind on the loaded calendar (stock read,
// series set-up, adjustment of price-like kinds, compounded returns or last
// values, the first date; false failure), close.
struct CrspCalls {
  int32_t (*open)(const char* path);
  bool (*load_calendar)(int32_t handle, int32_t calendar);
  bool (*read_series)(int32_t handle, int32_t permno, char kind, CrspSeries* out);
  void (*close)(int32_t handle);
};

// The calls used from now on (null: none, as shipped).
void SetCrspCalls(const CrspCalls* calls);

// The library's calendar of a workspace calendar: 300 annual, 310
// quarterly, 101 monthly, 100 five days a week, 500 weekly; 0 for others.
int32_t CrspCalendarOf(int16_t kind, int32_t param);

// DATA(FORMAT=CRSP): the listed series.
void ReadCrspData();
