/*
 * Maintains the shared list of instruments, pairs of a series and a lag, from the instruction's
 * parameters. The handler expands the parameter codes into pairs, combines them with the list in
 * force or lets them replace it, and stores the outcome through SetCurrentInstruments.
 * Registration ties the handler to its row and adds a reset hook that forgets the list and the
 * series encodings.
 */
#include "instructions/equations/instruments.h"

#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/program/options.h"
#include "core/base/output.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/series.h"
#include "core/program/toplevel.h"
#include "core/base/typecodes.h"
#include "instructions/shared/regressors.h"

namespace {

void ForgetLists() {
  // The pool reset has given the blocks back already.
  ForgetCurrentInstruments();
  ForgetSeriesEncodings();
}

bool Contains(const std::vector<SeriesLagPair>& list, const SeriesLagPair& p) {
  for (const SeriesLagPair& q : list)
    if (q.series == p.series && q.lag == p.lag) return true;
  return false;
}

OptionList g_options;
enum { kAdd = 0, kDrop, kPrint };

void InstrumentsInstruction() {
  auto on = [](int i) { return OptionGiven(i) && OptionInt(i) != 0; };
  if (on(kAdd) && on(kDrop)) RaiseError(209, "ADD", "DROP");
  const std::vector<int32_t> codes = ParameterRegressorCodes();
  const int32_t n = CountLagListPairs(codes.data(), static_cast<int32_t>(codes.size()));
  // An instruction that yields no pairs ends here, so it leaves the list in force as it was
  // instead of clearing it.
  if (n <= 0) return;
  std::vector<SeriesLagPair> given(static_cast<size_t>(n));
  ExpandLagList(given.data(), codes.data(), static_cast<int32_t>(codes.size()));
  int32_t current_count = 0;
  const SeriesLagPair* current = CurrentInstruments(&current_count);
  std::vector<SeriesLagPair> list;
  if (on(kAdd)) {
    list.assign(current, current + current_count);
    // Testing against the growing list also drops repeats among the new pairs: x at lags 0, 1 plus
    // x at lags 1, 2, 2 gives lags 0, 1, 2. A plain replacement keeps repeats as given.
    for (const SeriesLagPair& p : given)
      if (!Contains(list, p)) list.push_back(p);
  } else if (on(kDrop)) {
    for (int32_t i = 0; i < current_count; ++i)
      if (!Contains(given, current[i])) list.push_back(current[i]);
  } else {
    list = given;
  }
  SetCurrentInstruments(list.data(), static_cast<int32_t>(list.size()));
  if (on(kPrint)) {
    int32_t count = 0;
    const SeriesLagPair* pairs = CurrentInstruments(&count);
    OutputPrintf("\nList of Instrumental Variables - %ld Total", count);
    PrintRegressorList(pairs, count);
    OutputPrintf("\n");
  }
}

constexpr ParamTemplateWord kTemplate[] = {TemplateWord(kParamList, 0), TemplateWord(kParamValue, kTypeInteger), 0};

}  // namespace

static void BuildInstrumentsOptions() {
  g_options = {OptSwitch("ADD"), OptSwitch("DRO"), OptSwitch("PRI")};
}

void RegisterInstrumentsInstruction() {
  RegisterInstruction(ins::INS, kTemplate, &g_options, InstrumentsInstruction, BuildInstrumentsOptions);
  AddInterpreterResetHook(ForgetLists);
}
