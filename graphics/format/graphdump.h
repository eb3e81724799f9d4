// A graph file as text: "graph N WIDTH HEIGHT" at each header, then one line
// per record (FormatGraphRecord).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

enum class GraphDumpStatus {
  kComplete,     // read to the end
  kNotGraphFile, // no magic at the start, or a next header whose magic is wrong
  kCut,          // the data end inside a header or a record
};

// Appends the lines read to out; on failure error says why and where.
GraphDumpStatus DumpGraphFile(const uint8_t* data, size_t size, std::string* out, std::string* error);
