// Reads the reference files written by the fixture scripts in data/ as
// blocks: a line "name count", then count values one a line ("nan" for a
// missing value).
#pragma once
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/base/missing.h"

inline const std::vector<double>& ReferenceBlock(const std::string& file, const std::string& name) {
  static std::map<std::string, std::map<std::string, std::vector<double>>> files;
  auto it = files.find(file);
  if (it == files.end()) {
    std::map<std::string, std::vector<double>> blocks;
    std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + "/" + file);
    if (!in) throw std::runtime_error(file + " not found");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream head(line);
      std::string block;
      size_t count = 0;
      head >> block >> count;
      std::vector<double> v(count);
      for (double& x : v) {
        std::getline(in, line);
        x = line.rfind("nan", 0) == 0 ? MissingValue : std::stod(line);
      }
      blocks[block] = v;
    }
    it = files.emplace(file, std::move(blocks)).first;
  }
  return it->second.at(name);
}
