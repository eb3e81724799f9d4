// The interpreter session of the fuzz targets that run programs: a program
// runs in batch mode in this process as molvw32 /RUN runs it, with its output
// going to a memory unit and the interpreter reset before it.
//
// The harness switches off what a fuzzed program must not do to the machine,
// and nothing else:
// - DOS and every other command of the operating system: the shell hook keeps
//   its headless default (no command processor, status -1); the shipped
//   program installs the real one in app/session.cpp.
// - Writing outside the scratch folder: the write guard (SetWriteGuard, in
//   the fuzzing build only) refuses absolute paths and paths that climb out
//   with "..", so such a file cannot be opened, renamed or created.
// A program gets one second of wall time: then the user-break flag is raised,
// as Ctrl+C would, and the run stops on its numbered error. Pool memory is
// capped at 256 MB (error 1504 past it).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Once, from LLVMFuzzerInitialize.
void StartFuzzSession();
// Empties the scratch folder and makes it the current directory, writes the
// program there as fuzz.prg and runs it; the companion file, when named, is
// written beside it first.
void RunFuzzProgram(const uint8_t* program, size_t program_size, const char* companion = nullptr,
                    const uint8_t* data = nullptr, size_t data_size = 0);

// The same with several companion files (name, bytes).
void RunFuzzProgramFiles(const uint8_t* program, size_t program_size,
                         const std::vector<std::pair<std::string, std::string>>& files);

// One of the choices, by a byte of the input (modulo their number).
template <class T, size_t N>
const T& Pick(const T (&choices)[N], uint8_t byte) {
  return choices[byte % N];
}
