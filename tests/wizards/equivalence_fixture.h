// What the wizards write does what the instruction written by hand in
// another form does: the accepted text and the hand-written form each run
// from the same setup; the printed results, the listed series and the listed
// REALs must be equal bit for bit.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/wizards/wizard_fixture.h"

struct Equivalence {
  const char* what;
  std::string setup;                       // the workspace, from a reset
  std::function<WizardOutcome()> wizard;   // the wizard's OK on that workspace
  std::string by_hand;                     // the same instructions in another form
  std::vector<const char*> series;         // compared bit for bit
  std::string after = "";                  // run after both: copies results into REALs
  std::vector<const char*> reals = {};     // compared bit for bit
};

class WizardEquivalence : public WizardWorkspaceTest {
 protected:
  // The printed lines that are not the program's own lines echoed.
  static std::string Printed(const std::string& out, const std::string& program) {
    std::set<std::string> echoed;
    std::istringstream p(program);
    for (std::string line; std::getline(p, line);) echoed.insert(line);
    std::istringstream o(out);
    std::string printed;
    for (std::string line; std::getline(o, line);) {
      if (!echoed.count(line)) printed += line + "\n";
    }
    return printed;
  }
  static std::string RealBits(const char* name) {
    const double* v = Variable<double>(name);
    if (v == nullptr) return std::string("no REAL ") + name;
    return std::string(reinterpret_cast<const char*>(v), sizeof *v);
  }

  void Check(const Equivalence& e) {
    SCOPED_TRACE(e.what);
    RunOk(e.setup);
    const WizardOutcome o = e.wizard();
    ASSERT_TRUE(o.accepted) << Describe(o);
    // A run starts from a fresh workspace: the setup runs again before each.
    const std::string by_wizard = e.setup + o.text + e.after;
    const std::string printed_wizard = Printed(RunOk(by_wizard), by_wizard);
    std::vector<std::string> series, reals;
    for (const char* name : e.series) series.push_back(SeriesBits(name));
    for (const char* name : e.reals) reals.push_back(RealBits(name));

    const std::string by_hand = e.setup + e.by_hand + "\n" + e.after;
    EXPECT_EQ(Printed(RunOk(by_hand), by_hand), printed_wizard) << o.text;
    for (size_t i = 0; i < e.series.size(); ++i) {
      const std::string bits = SeriesBits(e.series[i]);
      EXPECT_EQ(bits.substr(0, bits.find(':')), series[i].substr(0, series[i].find(':'))) << e.series[i];
      EXPECT_TRUE(bits == series[i]) << e.series[i] << " differs after " << o.text;
      EXPECT_GT(bits.size(), 8u) << e.series[i] << " holds nothing";
    }
    for (size_t i = 0; i < e.reals.size(); ++i) {
      EXPECT_TRUE(RealBits(e.reals[i]) == reals[i]) << e.reals[i] << " differs after " << o.text;
    }
  }
};

