// Reads the reference blocks written by data/make_fixtures.R:
// "name rows cols" followed by rows*cols values in column-major order.
#pragma once
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

struct ReferenceMatrix {
  int rows = 0, cols = 0;
  std::vector<double> v;  // column-major
  double operator()(int i, int j) const { return v[i + static_cast<size_t>(j) * rows]; }
};

// Every block of a reference file in data/.
inline std::map<std::string, ReferenceMatrix> LoadReferenceBlocks(const std::string& file) {
  std::map<std::string, ReferenceMatrix> t;
  std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + "/" + file);
  if (!in) throw std::runtime_error(file + " not found");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream head(line);
    std::string name;
    ReferenceMatrix m;
    head >> name >> m.rows >> m.cols;
    m.v.resize(static_cast<size_t>(m.rows) * m.cols);
    for (double& x : m.v) {
      std::getline(in, line);
      x = std::stod(line);
    }
    t[name] = m;
  }
  return t;
}

inline const std::map<std::string, ReferenceMatrix>& LinalgReference() {
  static const std::map<std::string, ReferenceMatrix> table = LoadReferenceBlocks("linalg_reference.txt");
  return table;
}

inline const ReferenceMatrix& Ref(const std::string& name) { return LinalgReference().at(name); }
