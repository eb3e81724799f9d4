// The wizards' field parsers and the checks of their OK on any text typed
// into a field: the first byte picks the field, the rest is its text. The
// workspace holds the monthly series X and Y and the REAL R.
// - A refusal always has a message, and its position lies in the text.
// - What a list parser accepts, written back as its field text, parses to
//   the same list; numbers are written as texts that read back exactly.
// - An accepted wizard's text is whole instruction lines: printable
//   characters, no line over 255 characters, and as many instructions as
//   the wizard writes (a typed text never starts one of its own).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/session.h"
#include "wizards/model/builder.h"
#include "wizards/model/lists.h"
#include "wizards/model/statistics.h"
#include "wizards/model/transform.h"

namespace {
void Check(bool condition) {
  if (!condition) std::abort();
}

void CheckError(const ListError& e, const std::string& text) {
  if (e.ok()) return;
  Check(e.position >= 0 && static_cast<size_t>(e.position) <= text.size());
}

// Whole lines of printable text, none over 255 characters; the count of
// lines that start an instruction (continuations start with a blank).
void CheckText(const WizardOutcome& o, int instructions) {
  if (!o.accepted) {
    Check(!o.refusal.message.empty());
    return;
  }
  Check(o.text.empty() || o.text.back() == '\n');
  int started = 0;
  size_t begin = 0;
  while (begin < o.text.size()) {
    const size_t end = o.text.find('\n', begin);
    Check(end - begin <= kWizardLineLimit);
    for (size_t i = begin; i < end; ++i) Check(static_cast<unsigned char>(o.text[i]) >= 0x20 && o.text[i] != 0x7F);
    if (o.text[begin] != ' ') ++started;
    begin = end + 1;
  }
  Check(o.text.empty() || started == instructions);
}

void Lags(const std::string& text) {
  std::vector<int32_t> lags;
  const ListError e = ExpandLagList(text, &lags);
  CheckError(e, text);
  if (!e.ok()) return;
  Check(lags.size() <= kLagListMaxLags);
  for (const int32_t lag : lags) Check(lag >= -kLagLimit && lag <= kLagLimit);
}

void Regressors(const std::string& text) {
  RegressItemList list;
  const ListError e = ParseRegressorText(text, &list);
  CheckError(e, text);
  if (!e.ok()) return;
  RegressItemList again;
  Check(ParseRegressorText(list.FieldText(), &again).ok());
  Check(again.Pairs() == list.Pairs());
}

void Variables(const std::string& text) {
  DepvarList list;
  const ListError e = ParseVariablesText(text, &list);
  CheckError(e, text);
  if (!e.ok()) return;
  DepvarList again;
  Check(ParseVariablesText(list.FieldText(), &again).ok());
  Check(again.Series() == list.Series());
}

void Numbers(const std::string& text) {
  std::vector<double> numbers;
  const ListError e = ParseNumberList(text, &numbers);
  CheckError(e, text);
  if (!e.ok()) return;
  // Each is written as a text that reads back to the same double.
  for (const double v : numbers) {
    Check(std::isfinite(v));
    Check(std::strtod(WizardNumberText(v).c_str(), nullptr) == v);
  }
}

void Names(const std::string& text) {
  std::vector<std::string> names;
  const ListError e = SplitNameList(text, &names);
  CheckError(e, text);
  if (!e.ok()) return;
  for (const std::string& name : names) Check(!name.empty() && name.size() <= 16);
}

void Formula(const std::string& text) {
  TransformState s;
  s.create = "NEW";
  s.formula = text;
  CheckText(AcceptTransform(s), 1);
}

void Weights(const std::string& text) {
  FilterState s;
  s.input = "X";
  s.output = "W";
  s.type = kFilterLaggingWeights;
  s.weights = text;
  FilterMemory memory;
  CheckText(AcceptFilter(s, &memory), 1);
}

void SampleAndDates(const std::string& text) {
  StatsState s;
  s.series = "X";
  s.basic = s.autocorrelations = true;
  const size_t cut = text.find('|');
  s.smpl = text.substr(0, cut);
  if (cut != std::string::npos) s.start = text.substr(cut + 1);
  StatsMemory memory;
  CheckText(AcceptStats(s, &memory), 2);
}

void Names2(const std::string& text) {
  MVStatsState s;
  s.input = "X";
  s.width = "3";
  s.outputs[kMVMedians] = text;
  MVStatsMemory memory;
  CheckText(AcceptMVStats(s, &memory), 1);
}

void Lag(const std::string& text) {
  CrossState s;
  s.series1 = "X";
  s.series2 = "Y";
  s.from_lag = text;
  s.results = text;
  CrossMemory memory;
  CheckText(AcceptCross(s, &memory), 1);
}

using Field = void (*)(const std::string&);
const Field kFields[] = {Lags, Regressors, Variables, Numbers, Names, Formula, Weights, SampleAndDates, Names2, Lag};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzSession();
  static const char kWorkspace[] =
      "CALENDAR(M) 1990:1\nALLOCATE 1991:12\nSET X = T\nSET Y = 2*T\nCOMPUTE R = 1.0\n";
  RunFuzzProgram(reinterpret_cast<const uint8_t*>(kWorkspace), sizeof kWorkspace - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4000) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  Pick(kFields, data[0])(text);
  return 0;
}
