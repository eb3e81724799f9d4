// The DREV cointegration wizard: a call of the DREV procedure, preceded by
// a SOURCE line for its file when the workspace does not define it yet. The
// pattern is that of outcome.h.
#pragma once
#include <string>
#include <vector>

#include "wizards/model/outcome.h"

// ---- DREV Cointegration (DREVDIALOG, "DREV Wizard") ----
namespace drev_ids {
constexpr int kVariables = 4, kPickVariables = 5, kComponents = 7, kLags = 9;
constexpr int kStart = 12, kStartSpin = 13, kEnd = 14, kEndSpin = 15;
constexpr int kControls = 15;
}  // namespace drev_ids
enum DrevComponents : int { kDrevNone = 0, kDrevCiMean = 1, kDrevDrift = 2, kDrevCiDrift = 3 };
const std::vector<std::string>& DrevComponentNames();
struct DREVMemory {
  int components = kDrevCiDrift;
  long lags = 2;
};
DREVMemory& RememberedDREV();
// Where the procedure comes from; a dialog starts at kDrevNotLookedUp each
// time it opens, and a failed search leaves it there, so OK searches again.
enum DrevProcedure : int { kDrevNotLookedUp = 0, kDrevDefined = 1, kDrevFromFile = 2 };
struct DREVLookup {
  int state = kDrevNotLookedUp;
  std::string path;  // the file found (kDrevFromFile), absolute
};
struct DREVState {
  std::string variables;
  int components = kDrevCiDrift;
  std::string lags;
  std::string start, end;
};
DREVState DREVInitialState(const DREVMemory& memory, const std::vector<std::string>& selected_series);
// The procedure's file: "drev.src", then "DREV.SRC", in the folder (the DREV
// setting; empty: none), then in the current folder. Empty when none is.
std::string FindDrevFile(const std::string& folder);
// folder: the DREV setting. *lookup is the dialog's and is kept across OKs.
WizardOutcome AcceptDREV(const DREVState& state, const std::string& folder, DREVLookup* lookup, DREVMemory* memory);
