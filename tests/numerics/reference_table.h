// Reader for the reference tables in tests/numerics/data: one case a line,
// "Name arg1 ... argN value"; lines starting with '#' are comments.
#pragma once
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ReferenceCase {
  std::string name;
  std::vector<double> args;
  double value;
};

inline std::vector<ReferenceCase> ReadReferenceTable(const std::string& file) {
  std::vector<ReferenceCase> cases;
  std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + "/" + file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    ReferenceCase c;
    ls >> c.name;
    std::vector<double> nums;
    std::string tok;
    while (ls >> tok) nums.push_back(std::strtod(tok.c_str(), nullptr));
    if (nums.empty()) continue;
    c.value = nums.back();
    nums.pop_back();
    c.args = nums;
    cases.push_back(c);
  }
  return cases;
}

// |got - want| <= rel |want| + abs.
inline bool CloseTo(double got, double want, double rel, double abs) {
  return std::fabs(got - want) <= rel * std::fabs(want) + abs;
}
