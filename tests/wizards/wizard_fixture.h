// The wizards' tests run on a workspace made by a program run headless: the
// wizards read its series, symbols and calendar, and the texts they write
// are run the same way.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "tests/program_fixture.h"
#include "wizards/model/outcome.h"

// X, Y and Z monthly from 1990:01 to 1995:12 (X positive), the REAL RR.
inline const char* const kMonthlyWorkspace =
    "END(RESET)\n"
    "CALENDAR(M) 1990:1\n"
    "ALLOCATE 1995:12\n"
    "SEED 2718\n"
    "SET X = 100.0*EXP(0.01*T+%RAN(0.05))\n"
    "SET Y = X+%RAN(2.0)\n"
    "SET Z = %RAN(1.0)\n"
    "COMPUTE RR = 1.0\n";

class WizardWorkspaceTest : public ProgramRunTest {
 protected:
  WizardWorkspaceTest() : ProgramRunTest("wizards") {}
  // Runs the program; fails the test when it stops on an error.
  std::string RunOk(const std::string& text) {
    int status = 0;
    const std::string out = Run(text, &status);
    EXPECT_EQ(status, 0) << out;
    return out;
  }
  // The series' values from its first to its last valid entry, with that
  // range, to compare two series bit for bit (missing values at the ends
  // that one form stores and the other does not are no difference).
  static std::string SeriesBits(const char* name) {
    auto* rec = Variable<SeriesRecord>(name);
    if (rec == nullptr) return std::string("no series ") + name;
    EntryRange r;
    SeriesValidRange(rec, &r);
    std::string d = std::to_string(r.first) + ".." + std::to_string(r.last) + ":";
    for (int32_t t = r.first; t <= r.last && r.first > 0; ++t) {
      const double v = SeriesValueAt(rec, t);
      char bytes[sizeof v];
      std::memcpy(bytes, &v, sizeof v);
      d.append(bytes, sizeof bytes);
    }
    return d;
  }
};

inline std::string Describe(const WizardOutcome& o) {
  return o.accepted ? "accepted: " + o.text
                    : "refused: " + o.refusal.message + " (field " + std::to_string(o.refusal.field) + ")";
}

inline void ExpectText(const WizardOutcome& o, const std::string& text) {
  EXPECT_TRUE(o.accepted) << Describe(o);
  EXPECT_EQ(o.text, text);
}

inline void ExpectRefusal(const WizardOutcome& o, const std::string& message, int field) {
  EXPECT_FALSE(o.accepted) << Describe(o);
  EXPECT_EQ(o.refusal.message, message);
  EXPECT_EQ(o.refusal.field, field) << message;
}
