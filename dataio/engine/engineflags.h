// Settings that the import and export engines share with the format readers
// and writers: one set for the program (one read and one write at a time).
#pragma once
#include "core/base/output.h"

struct DataEngineFlags {
  bool by_variable = false;  // each table line is a series (else each column)
  bool dates = false;        // the table carries dates
  bool verbose = false;      // the VER option: describe the file while reading
};
DataEngineFlags& DataEngine();

// Formatted output only while the verbose flag is set.
template <class... A>
void PrintVerbose(const char* format, const A&... args) {
  if (DataEngine().verbose) OutputPrintf(format, args...);
}

// Opens the progress box with a title for the life of the scope; closes it
// when the scope ends, also when an error unwinds through it.
class ProgressBoxScope {
 public:
  explicit ProgressBoxScope(const char* title);
  ~ProgressBoxScope();
  ProgressBoxScope(const ProgressBoxScope&) = delete;
  ProgressBoxScope& operator=(const ProgressBoxScope&) = delete;
  void SetText(const char* text);
  void SetRange(int32_t low, int32_t high);
  void SetPosition(int32_t value);
};
