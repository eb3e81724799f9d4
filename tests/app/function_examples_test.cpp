// The reference's function examples (the [fn NAME] blocks of
// tools/refdoc/descriptions.txt) against the functions and against values
// computed independently: every example runs, and its value must agree with
// the row of tests/app/function_examples/*.tsv made for it by a committed
// script (mpmath or R) to that row's tolerance, and the value the reference
// shows must be that value rounded. So a description and its function cannot
// part unnoticed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/model/lookup.h"
#include "app/session.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/io/fieldtokens.h"
#include "core/workspace/arrays.h"
#include "core/workspace/symbols.h"

namespace fs = std::filesystem;

namespace {

// Functions whose reference can show no value, with why; the reference says
// so in their blocks ("no example:"), and the two must agree. None today:
// even the functions of the clock, the windows and the random draws have an
// example whose value does not depend on them.
const std::map<std::string, std::string> kWithoutValue = {};

struct Example {
  std::string name;
  std::vector<std::string> given;
  std::string call, value, no_example;
  int line = 0;
};

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

std::vector<Example> ReadExamples() {
  std::vector<Example> out;
  std::ifstream in(std::string(MOLV_SOURCE_DIR) + "/tools/refdoc/descriptions.txt");
  std::string line;
  Example* current = nullptr;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    if (t[0] == '[') {
      std::istringstream head(t.substr(1, t.find(']') - 1));
      std::string first, second;
      head >> first >> second;
      current = nullptr;
      if (first == "fn") {
        out.push_back({second, {}, "", "", "", number});
        current = &out.back();
      }
      continue;
    }
    if (!current) continue;
    if (t.rfind("given:", 0) == 0) {
      current->given.push_back(Trim(t.substr(6)));
    } else if (t.rfind("example:", 0) == 0) {
      const std::string rest = Trim(t.substr(8));
      const size_t arrow = rest.find(" => ");
      current->call = Trim(rest.substr(0, arrow));
      if (arrow != std::string::npos) current->value = Trim(rest.substr(arrow + 4));
    } else if (t.rfind("no example:", 0) == 0) {
      current->no_example = Trim(t.substr(11));
    }
  }
  return out;
}

// A value as the reference writes it: numbers (NA missing) in rows, or a text.
struct Value {
  bool text = false;
  std::string s;
  int rows = 0, columns = 0;
  std::vector<double> v;  // by row; a complex number is two, real and imaginary
  bool complex = false;
  std::vector<std::string> shown;  // each number as written
};

bool ParseNumber(const std::string& w, double* d) {
  if (w == "NA") {
    *d = MissingValue;
    return true;
  }
  char* end = nullptr;
  *d = std::strtod(w.c_str(), &end);
  return !w.empty() && *end == 0;
}

bool ParseValue(std::string t, Value* v) {
  t = Trim(t);
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') {
    v->text = true;
    v->s = t.substr(1, t.size() - 2);
    return true;
  }
  auto add = [&](const std::string& w) {
    double d;
    if (!ParseNumber(Trim(w), &d)) return false;
    v->v.push_back(d);
    v->shown.push_back(Trim(w));
    return true;
  };
  auto element = [&](const std::string& w) {
    const std::string e = Trim(w);
    if (e.size() > 2 && e.front() == '(' && e.back() == ')') {
      const size_t comma = e.find(',');
      v->complex = true;
      return comma != std::string::npos && add(e.substr(1, comma - 1)) &&
             add(e.substr(comma + 1, e.size() - comma - 2));
    }
    return add(e);
  };
  if (t.size() > 4 && t.rfind("||", 0) == 0 && t.compare(t.size() - 2, 2, "||") == 0) {
    const std::string body = t.substr(2, t.size() - 4);
    std::stringstream rows(body);
    std::string row;
    while (std::getline(rows, row, '|')) {
      // Elements split at commas outside a complex number's parentheses.
      int n = 0, depth = 0;
      std::string cell;
      for (size_t k = 0; k <= row.size(); ++k) {
        const char c = k < row.size() ? row[k] : ',';
        if (c == ',' && depth == 0) {
          if (!element(cell)) return false;
          cell.clear();
          ++n;
          continue;
        }
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        cell += c;
      }
      if (v->rows && n != v->columns) return false;
      v->columns = n;
      ++v->rows;
    }
    return v->rows > 0;
  }
  v->rows = v->columns = 0;  // a scalar
  return element(t);
}

// The value of the variable the example's COMPUTE made, in the same form.
bool ReadScalar(uint16_t type, const void* p, Value* v) {
  switch (TypeBase(type)) {
    case kTypeInteger: v->v.push_back(*static_cast<const int32_t*>(p)); return true;
    case kTypeReal: v->v.push_back(*static_cast<const double*>(p)); return true;
    case kTypeComplex:
      v->complex = true;
      v->v.push_back(static_cast<const double*>(p)[0]);
      v->v.push_back(static_cast<const double*>(p)[1]);
      return true;
    case kTypeLabel: {
      std::string s(static_cast<const char*>(p), 16);
      v->text = true;
      v->s = s.substr(0, s.find_last_not_of(' ') + 1);
      return true;
    }
    case kTypeString: {
      const StringRecord* r = static_cast<const StringRecord*>(p);
      v->text = true;
      v->s = r->text ? r->text : "";
      return true;
    }
    default: return false;
  }
}

bool ReadResult(const char* name, Value* v) {
  SymbolEntry* e = SymFind(name, nullptr, GlobalSymbolTable());
  if (!e || !e->data) return false;
  const uint16_t type = e->type & kTypeMask;
  const uint16_t agg = TypeAggregate(type);
  if (agg == kAggScalar) return ReadScalar(type, e->data, v);
  if (agg != kAggVector && agg != kAggRectangular && agg != kAggSymmetric) return false;
  const ArrayDescriptor* a = static_cast<const ArrayDescriptor*>(e->data);
  if (TypeAggregate(a->elementType) != kAggScalar) return false;
  v->rows = a->rows;
  v->columns = a->shape == kShapeVector ? 1 : a->columns;
  for (int i = 1; i <= v->rows; ++i)
    for (int j = 1; j <= v->columns; ++j) {
      const void* p = GetArrayElement(a, i, j);
      if (!p || !ReadScalar(a->elementType, p, v)) return false;
    }
  return true;
}

std::string Show(const Value& v) {
  if (v.text) return "\"" + v.s + "\"";
  std::ostringstream o;
  o.precision(17);
  auto num = [&](size_t k) {
    if (IsMissing(v.v[k])) o << "NA";
    else o << v.v[k];
  };
  const size_t step = v.complex ? 2 : 1;
  auto elem = [&](size_t k) {
    if (v.complex) {
      o << "(";
      num(k);
      o << ",";
      num(k + 1);
      o << ")";
    } else {
      num(k);
    }
  };
  if (v.rows == 0) {
    elem(0);
    return o.str();
  }
  o << "||";
  for (int i = 0; i < v.rows; ++i) {
    if (i) o << "|";
    for (int j = 0; j < v.columns; ++j) {
      if (j) o << ",";
      elem(static_cast<size_t>(i * v.columns + j) * step);
    }
  }
  o << "||";
  return o.str();
}

// Two values of one shape agree when each number is within tol of the
// expected one, relative to the largest expected number of a matrix (its own
// size for a scalar); a missing value only agrees with a missing value.
bool Agree(const Value& got, const Value& want, double tol) {
  if (got.text || want.text) return got.text && want.text && got.s == want.s;
  if (got.rows != want.rows || got.columns != want.columns || got.v.size() != want.v.size()) return false;
  double scale = 0;
  for (double w : want.v)
    if (!IsMissing(w)) scale = std::max(scale, std::fabs(w));
  for (size_t k = 0; k < want.v.size(); ++k) {
    const double g = got.v[k], w = want.v[k];
    if (IsMissing(g) || IsMissing(w)) {
      if (IsMissing(g) != IsMissing(w)) return false;
      continue;
    }
    const double base = want.rows == 0 ? std::fabs(w) : scale;
    if (!(std::fabs(g - w) <= tol * base)) return false;
  }
  return true;
}

// The shown value is the expected one rounded: each number within half a unit
// of its last written digit.
bool RoundedFrom(const Value& shown, const Value& want) {
  if (shown.text || want.text) return shown.text && want.text && shown.s == want.s;
  if (shown.rows != want.rows || shown.columns != want.columns || shown.v.size() != want.v.size()) return false;
  for (size_t k = 0; k < want.v.size(); ++k) {
    const double s = shown.v[k], w = want.v[k];
    if (IsMissing(s) || IsMissing(w)) {
      if (IsMissing(s) != IsMissing(w)) return false;
      continue;
    }
    const std::string& text = shown.shown[k];
    const size_t epos = text.find_first_of("eE");
    const std::string mantissa = text.substr(0, epos);
    const int exponent = epos == std::string::npos ? 0 : std::atoi(text.c_str() + epos + 1);
    const size_t dot = mantissa.find('.');
    const int decimals = dot == std::string::npos ? 0 : static_cast<int>(mantissa.size() - dot - 1);
    const double unit = std::pow(10.0, exponent - decimals);
    if (!(std::fabs(s - w) <= 0.5 * unit * (1 + 1e-9) + 1e-15 * std::fabs(w))) return false;
  }
  return true;
}

struct Row {
  std::string value;
  double tol = 0;
  std::string file;
};

// The committed tables: name, call, value, tolerance, then a note; "#" lines
// say where the values came from.
std::map<std::pair<std::string, std::string>, Row> ReadTables() {
  std::map<std::pair<std::string, std::string>, Row> rows;
  for (const auto& f : fs::directory_iterator(fs::path(MOLV_SOURCE_DIR) / "tests/app/function_examples")) {
    if (f.path().extension() != ".tsv") continue;
    std::ifstream in(f.path());
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::vector<std::string> cells;
      std::stringstream s(line);
      std::string cell;
      while (std::getline(s, cell, '\t')) cells.push_back(cell);
      EXPECT_GE(cells.size(), 4u) << f.path() << ": " << line;
      if (cells.size() < 4) continue;
      const auto key = std::make_pair(cells[0], cells[1]);
      EXPECT_FALSE(rows.count(key)) << "two rows for " << cells[0] << " " << cells[1];
      rows[key] = {cells[2], std::atof(cells[3].c_str()), f.path().filename().string()};
    }
  }
  return rows;
}

TEST(FunctionExamples, EveryExampleGivesItsIndependentValue) {
  StartSession("molvw32", "");
  const std::vector<Example> examples = ReadExamples();
  ASSERT_FALSE(examples.empty());
  auto rows = ReadTables();
  const fs::path dir = fs::temp_directory_path() / ("molv_fnexamples_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path home = fs::current_path();
  fs::current_path(dir);
  std::set<std::pair<std::string, std::string>> used;
  std::set<std::string> described;
  for (const Example& ex : examples) {
    described.insert(ex.name);
    SCOPED_TRACE(ex.name + " (descriptions.txt line " + std::to_string(ex.line) + ")");
    if (ex.call.empty()) {
      auto it = kWithoutValue.find(ex.name);
      EXPECT_TRUE(it != kWithoutValue.end()) << "no example, and not on the list of functions without a value";
      EXPECT_FALSE(ex.no_example.empty());
      continue;
    }
    EXPECT_FALSE(kWithoutValue.count(ex.name)) << "an example for a function listed as without one";
    const auto key = std::make_pair(ex.name, ex.call);
    auto row = rows.find(key);
    if (row == rows.end()) {
      ADD_FAILURE() << "no independent value for " << ex.call;
      continue;
    }
    used.insert(key);
    Value shown, want;
    ASSERT_TRUE(ParseValue(ex.value, &shown)) << "cannot read the shown value " << ex.value;
    ASSERT_TRUE(ParseValue(row->second.value, &want)) << "cannot read the table's value " << row->second.value;
    EXPECT_TRUE(RoundedFrom(shown, want)) << ex.call << ": the reference shows " << ex.value << ", "
                                          << row->second.file << " has " << row->second.value;
    // Each example starts from a clear workspace: nothing an earlier one set
    // (a calendar, a series) reaches it.
    std::string text = "END(RESET)\n";
    for (const std::string& g : ex.given) text += g + "\n";
    text += "COMPUTE XV__ = " + ex.call + "\n";
    std::ofstream("example.prg") << text;
    const int status = RunProgramFile((dir / "example.prg").string());
    Value got;
    if (status != 0 || !ReadResult("XV__", &got)) {
      std::ifstream out("example.OUT");
      std::stringstream o;
      o << out.rdbuf();
      ADD_FAILURE() << ex.call << " did not run to a value (status " << status << "):\n" << o.str();
      continue;
    }
    EXPECT_TRUE(Agree(got, want, row->second.tol))
        << ex.call << " gives " << Show(got) << ", " << row->second.file << " has " << row->second.value
        << " (tolerance " << row->second.tol << ")";
  }
  fs::current_path(home);
  fs::remove_all(dir);
  for (const auto& [key, row] : rows)
    EXPECT_TRUE(used.count(key)) << row.file << " has a row for " << key.first << " " << key.second
                                 << " that no example of the reference uses";
  for (const auto& [name, why] : kWithoutValue)
    EXPECT_TRUE(described.count(name)) << name << " is listed as without a value but has no block";
}

}  // namespace
