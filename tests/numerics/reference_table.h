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

// Tables with a zone column: "Name Zone arg1 ... argN value", zone B (body)
// or T (tail, or extreme parameters). The value keeps its text: a reference
// beyond the double range reads as 0 or infinity.
struct ZonedCase {
  std::string name;
  bool tail = false;
  std::vector<double> args;
  std::string text;  // the reference value as written
  double value = 0;
  int line = 0;
};

inline std::vector<ZonedCase> ReadZonedTable(const std::string& file) {
  std::vector<ZonedCase> cases;
  std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + "/" + file);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream ls(line);
    ZonedCase c;
    std::string zone, tok;
    ls >> c.name >> zone;
    c.tail = zone == "T";
    std::vector<std::string> toks;
    while (ls >> tok) toks.push_back(tok);
    if (toks.empty()) continue;
    c.text = toks.back();
    c.value = std::strtod(c.text.c_str(), nullptr);
    toks.pop_back();
    for (const auto& t : toks) c.args.push_back(std::strtod(t.c_str(), nullptr));
    c.line = number;
    cases.push_back(c);
  }
  return cases;
}
