/*
 * Writes the instructions that run the DREV procedure from the dialog's fields. AcceptDREV checks
 * the fields, finds out whether the procedure is already defined or must be read from a file, and
 * writes an optional SOURCE line, the @DREV line and a "#" line with the variables. The result of
 * that search is kept in the caller's DREVLookup, so later calls do not repeat it. The lags and
 * components of the last accepted dialog supply the next one's starting values.
 */
#include "wizards/model/drevwizard.h"

#include <filesystem>
#include <fstream>

#include "core/calendar/calendar.h"
#include "core/workspace/symbols.h"
#include "framework/model/fields.h"
#include "wizards/model/builder.h"
#include "wizards/model/lists.h"
#include "wizards/model/quotedtext.h"
#include "wizards/model/workspace.h"

namespace {
// Indexed by the component choice, so the order must match DrevComponentNames.
const char* const kComponentOptions[] = {"DETTREND=NONE", "DETTREND=CIMEAN", "DETTREND=DRIFT", "DETTREND=CIDRIFT"};

// The type test keeps directories out, and opening the file shows whether it can really be read.
// The error code version reports failure without throwing.
bool Readable(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path);
  return in.good();
}
}  // namespace

const std::vector<std::string>& DrevComponentNames() {
  static const std::vector<std::string> names = {"None", "Restricted Constant (CIMEAN)",
                                                 "Unrestricted Constant (DRIFT)", "Restricted Trend"};
  return names;
}

DREVMemory& RememberedDREV() {
  static DREVMemory memory;
  return memory;
}

DREVState DREVInitialState(const DREVMemory& memory, const std::vector<std::string>& selected_series) {
  DREVState state;
  state.components = memory.components;
  state.lags = std::to_string(memory.lags);
  // The blank after each name separates it from the next one and from anything typed after it.
  for (const std::string& name : selected_series) state.variables += name + " ";
  return state;
}

std::string FindDrevFile(const std::string& folder) {
  std::vector<std::filesystem::path> places;
  if (!folder.empty()) places.emplace_back(folder);
  places.emplace_back(".");
  // The given folder wins over the current directory. Both spellings are tried because file names
  // may be case-sensitive.
  for (const auto& place : places) {
    for (const char* name : {"drev.src", "DREV.SRC"}) {
      const std::filesystem::path path = place / name;
      if (!Readable(path)) continue;
      std::error_code ec;
      // An absolute path still names the same file if the current directory changes. If it cannot
      // be formed, the path as found is returned.
      const std::filesystem::path full = std::filesystem::absolute(path, ec).lexically_normal();
      return ec ? path.string() : full.string();
    }
  }
  return "";
}

WizardOutcome AcceptDREV(const DREVState& state, const std::string& folder, DREVLookup* lookup, DREVMemory* memory) {
  using namespace drev_ids;
  WizardRefusal refusal;
  DepvarList variables;
  const ListError e = ParseVariablesText(state.variables, &variables);
  if (!e.ok()) return WizardOutcome::Refuse(e.message, kVariables, e.position, e.position + e.length);
  if (variables.Count() == 0) return WizardOutcome::Refuse("You need at least one endogenous variable", kVariables);
  long lags = 0;
  if (ReadCountField(state.lags, kLags, 1, kNoFieldBound, true, &lags, &refusal) < 0) {
    return WizardOutcome::Refuse(refusal);
  }
  // Runs only until a search has succeeded. A refusal inside leaves the state unchanged, so the
  // next attempt searches again.
  if (lookup->state == kDrevNotLookedUp) {
    SymbolEntry entry;
    const SymbolTable* table = GlobalSymbolTable();
    // A procedure that failed or is still pending does not count as known, so the file is looked
    // for instead.
    const bool known = table != nullptr && SymFind("DREV", &entry, table) != nullptr &&
                       entry.kind != kSymProcedureFailed && entry.kind != kSymProcedurePending;
    if (known && entry.kind != kSymProcedure) {
      char kind[64];
      SymKindText(entry.kind, entry.type, kind);
      return WizardOutcome::Refuse(std::string("Can't use. DREV is already in use as a ") + kind, 0);
    }
    if (known) {
      lookup->state = kDrevDefined;
    } else {
      const std::string path = FindDrevFile(folder);
      if (path.empty()) return WizardOutcome::Refuse("Can't find DREV procedure", 0);
      lookup->path = path;
      lookup->state = kDrevFromFile;
    }
  }
  int32_t start = kEntryNotGiven, end = kEntryNotGiven;
  if (!ReadRangeFields(state.start, kStart, state.end, kEnd, &start, &end, &refusal)) {
    return WizardOutcome::Refuse(refusal);
  }
  std::string text;
  if (lookup->state == kDrevFromFile) {
    std::string quoted;
    if (!QuotedTextItem(lookup->path, 0, "path of the DREV procedure", 0, "", &quoted, &refusal)) {
      // Forgets the path that could not be written, so that the next attempt searches anew rather
      // than failing on the same one.
      lookup->state = kDrevNotLookedUp;
      return WizardOutcome::Refuse(refusal);
    }
    const ItemArray params{quoted};
    WizardWriteInstruction(&text, "SOURCE", nullptr, &params);
  }
  // An out-of-range choice becomes kDrevCiDrift, which keeps the index inside the option table.
  const int components = state.components >= 0 && state.components <= kDrevCiDrift ? state.components : kDrevCiDrift;
  // With 2 lags, component 1 and no range the line is "@DREV(LAGS=2,DETTREND=CIMEAN)".
  ItemArray options{"LAGS=" + std::to_string(lags), kComponentOptions[components]}, params;
  WizardAddEntryRange(start, end, false, CurrentCalendar, &params);
  WizardWriteInstruction(&text, "@DREV", &options, &params);
  const ItemArray names = variables.Names();
  WizardWriteInstruction(&text, "#", nullptr, &names);
  // Reached only after every check, so a refused dialog does not change the remembered values.
  memory->lags = lags;
  memory->components = components;
  return WizardOutcome::Accept(std::move(text));
}
