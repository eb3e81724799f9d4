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
