// What the fuzz targets share: a scratch folder that is the current
// directory, the message file, and the session a program runs in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A fresh scratch folder under $TMPDIR, made on the first call and removed
// at exit.
const std::string& FuzzScratchFolder();
// Makes the scratch folder the current directory for one input, and the
// fuzzer's own again after it (the fuzzer's paths may be relative).
void EnterFuzzScratchFolder();
void LeaveFuzzScratchFolder();
// Removes everything inside the scratch folder.
void ClearFuzzScratchFolder();
// Writes the bytes to a file of the scratch folder; returns its path.
std::string WriteFuzzFile(const char* name, const uint8_t* data, size_t size);
// Pools, the message file (beside the program) and a silent message sink.
void StartFuzzCore();

// While one lives, any single allocation above 64 times the input's size
// plus 64 MB ends the fuzzer as a crash: a count read from a file must never
// ask for more than the file can hold (the pools' cap would turn it into
// error 1504 and hide it). Pool requests and every malloc are watched.
class AllocationWatch {
 public:
  explicit AllocationWatch(size_t input_size);
  ~AllocationWatch();
  AllocationWatch(const AllocationWatch&) = delete;
  AllocationWatch& operator=(const AllocationWatch&) = delete;
};
