// For benchmarks that time molvw32 as a whole process: where the program lies.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <string>

// The folder of the running benchmark program; molvw32 is built beside it.
inline std::filesystem::path BenchProgramDir() {
  char path[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  return std::filesystem::path(std::string(path, static_cast<size_t>(n))).parent_path();
}
