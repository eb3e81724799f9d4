// The wizards' field parsers and the checks of their OK on any text typed
// into a field: the first byte picks the field, the rest is its text. The
// workspace holds the monthly series X and Y, the REAL R, the equation EQ
// and the procedure DREV.
// - A refusal always has a message, and its position lies in the text.
// - What a list parser accepts, written back as its field text, parses to
//   the same list; numbers are written as texts that read back exactly.
// - An accepted wizard's text is whole instruction lines: printable
//   characters, no line over 255 characters, and as many instructions as
//   the wizard writes (a typed text never starts one of its own).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "fuzz/session.h"
#include "wizards/model/builder.h"
#include "wizards/model/drevwizard.h"
#include "wizards/model/graphwizards.h"
#include "wizards/model/lists.h"
#include "wizards/model/regression.h"
#include "wizards/model/regtests.h"
#include "wizards/model/statistics.h"
#include "wizards/model/transform.h"
#include "wizards/model/tsmodels.h"
#include "wizards/model/varwizards.h"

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
  Check(o.text.empty() || instructions < 0 || started == instructions);
}

// Every line of an accepted text is a continuation (a blank or "#" first)
// or starts with one of the instructions the wizard writes: a typed text
// never starts one of its own.
void CheckHeads(const WizardOutcome& o, std::initializer_list<const char*> heads) {
  CheckText(o, -1);
  if (!o.accepted) return;
  size_t begin = 0;
  while (begin < o.text.size()) {
    const size_t end = o.text.find('\n', begin);
    const std::string line = o.text.substr(begin, end - begin);
    begin = end + 1;
    if (line.empty() || line[0] == ' ' || line[0] == '#') continue;
    const std::string word = line.substr(0, line.find_first_of(" (/"));
    bool known = false;
    for (const char* head : heads) known = known || word == head;
    Check(known);
  }
}

// The first byte of a text picks a mode (modulo n) and is taken off.
int Mode(std::string* text, int n) {
  if (text->empty()) return 0;
  const int mode = static_cast<unsigned char>((*text)[0]) % n;
  text->erase(0, 1);
  return mode;
}

// The pieces of a text between "|" replace the fields in turn; fields past
// the last piece keep the valid values they were given.
void Fill(const std::string& text, std::initializer_list<std::string*> fields) {
  size_t begin = 0;
  for (std::string* field : fields) {
    if (begin > text.size()) break;
    const size_t end = std::min(text.find('|', begin), text.size());
    *field = text.substr(begin, end - begin);
    begin = end + 1;
  }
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

// A VAR's lags, deterministic terms and prior from one text.
void VarFields(const std::string& text) {
  VARState s;
  s.endogenous = "X Y";
  s.lags = text;
  s.deterministic = text;
  s.model_type = kVarBayesian;
  s.tight = text;
  VARMemory memory;
  // SYSTEM, VARIABLES, DET, SPECIFY, END(SYSTEM), ESTIMATE and LAGS when
  // the list holds any lag.
  std::vector<int32_t> tokens;
  ParseLagList(text, &tokens);
  CheckText(AcceptVAR(s, &memory), tokens.empty() ? 6 : 7);
}

// A window title and the other series of a forecast.
void Title(const std::string& text) {
  UForecastState s;
  s.equation = "EQ";
  s.steps = "2";
  s.output = text;
  s.print = kShowWindow;
  s.title = text;
  UForecastMemory memory;
  CheckText(AcceptUForecast(s, &memory), 1);
  s.output.clear();
  CheckText(AcceptUForecast(s, &memory), 1);
}

// Graph labels (quoted) and the grid formula.
void GraphTexts(const std::string& text) {
  GraphState s;
  s.base = {"X", "Y"};
  s.header = s.footer = text;
  s.grid = text;
  GraphMemory memory;
  CheckText(AcceptGraph(s, &memory), 3);
  s.grid.clear();
  CheckText(AcceptGraph(s, &memory), 3);
}

// The DREV call's variables and lags; the procedure is defined.
void Drev(const std::string& text) {
  DREVState s;
  s.variables = text;
  s.lags = text.substr(0, 4);
  DREVLookup lookup;
  DREVMemory memory;
  const WizardOutcome o = AcceptDREV(s, "", &lookup, &memory);
  CheckText(o, 2);
}

// The regression wizards: method, dates, regressors, instruments, numbers.
void Regression(const std::string& input) {
  std::string text = input;
  RegressionState s;
  s.method = Mode(&text, 7);
  s.ar1_method = Mode(&text, 6);
  s.estimator = Mode(&text, 2);
  s.selection = Mode(&text, 3);
  s.window = Mode(&text, 4);
  s.robust = Mode(&text, 2) == 1;
  s.dependent = "Y";
  s.regressors = "Constant X{1}";
  s.instruments = "Constant X";
  Fill(text, {&s.dependent, &s.regressors, &s.instruments, &s.lags, &s.rho, &s.quantile, &s.enter, &s.stay,
              &s.start, &s.end, &s.smpl, &s.residuals, &s.define, &s.spread});
  RegressionMemory memory;
  CheckHeads(AcceptRegression(s, &memory), {"INSTRUMENTS", "LINREG", "AR1", "RREG", "STWISE"});
}

void DDV(const std::string& input) {
  std::string text = input;
  DDVState s;
  s.method = Mode(&text, 9);
  s.distribution = Mode(&text, 3);
  s.window = Mode(&text, 4);
  s.robust = Mode(&text, 2) == 1;
  s.dependent = "Y";
  s.regressors = "Constant X";
  Fill(text, {&s.dependent, &s.regressors, &s.extra1, &s.extra2, &s.lags, &s.start, &s.end, &s.smpl,
              &s.residuals});
  DDVMemory memory;
  CheckHeads(AcceptDDV(s, &memory), {"DDV", "LDV"});
}

void PRegAndEquation(const std::string& input) {
  std::string text = input;
  PRegState p;
  p.method = Mode(&text, 5);
  p.effects = Mode(&text, 3);
  p.fix_variances = Mode(&text, 2) == 1;
  EquationState e;
  e.kind = Mode(&text, 3);
  e.identity = Mode(&text, 2) == 1;
  p.dependent = e.dependent = "Y";
  p.regressors = "Constant X";
  Fill(text, {&p.dependent, &p.regressors, &p.random, &p.individual, &p.time, &p.start, &p.end, &p.smpl,
              &p.residuals});
  PRegMemory preg;
  CheckHeads(AcceptPReg(p, &preg), {"PREG"});
  e.name = "F";
  e.formula = "Constant X";
  Fill(text, {&e.name, &e.dependent, &e.formula, &e.parameters, &e.variance});
  EquationMemory equation;
  CheckHeads(AcceptEquation(e, &equation), {"EQUATION", "FRML", "NONLIN"});
}

// Tests on the last regression (Y on Constant and X): the title, and the
// cells typed into a restriction table.
void RegressionTests(const std::string& input) {
  std::string text = input;
  const bool general = Mode(&text, 2) == 1;
  std::vector<int> selected;
  for (int i = Mode(&text, 3); i < 2; ++i) selected.push_back(i);
  std::string title, cells;
  Fill(text, {&title, &cells});
  CheckHeads(AcceptExclusion(selected, title), {"TEST"});
  RestrictionTable table(2, general);
  size_t begin = 0;
  for (int cell = 0; begin <= cells.size() && cell < table.Rows() * table.Columns(); ++cell) {
    const size_t end = std::min(cells.find(' ', begin), cells.size());
    table.TypeCell(cell / table.Columns(), cell % table.Columns(), cells.substr(begin, end - begin));
    begin = end + 1;
  }
  CheckHeads(AcceptRestrictions(table, title), {"TEST", "RESTRICT"});
}

void BoxJenk(const std::string& input) {
  std::string text = input;
  BoxJenkState s;
  s.differencing = Mode(&text, 5);
  s.constant = Mode(&text, 3);
  s.estimation = Mode(&text, 2);
  s.apply_diffs = Mode(&text, 2) == 1;
  s.series = "Y";
  s.ar = s.ma = s.sar = s.sma = "0";
  BJTransferState t;
  t.series = "X";
  Fill(text, {&s.series, &s.ar, &s.ma, &s.sar, &s.sma, &s.ar_lags, &s.ma_lags, &s.sar_lags, &s.sma_lags,
              &t.series, &t.numerator, &t.denominator, &t.delay, &s.regressors, &s.start, &s.end, &s.residuals,
              &s.define});
  TransferItemList::Record record;
  const WizardOutcome transfer = AcceptBJTransfer(t, &record);
  CheckText(transfer, 0);
  if (transfer.accepted) s.transfers.Add(record);
  BoxJenkMemory memory;
  CheckHeads(AcceptBoxJenk(s, &memory), {"BOXJENK"});
}

void Garch(const std::string& input) {
  std::string text = input;
  GarchState s;
  s.igarch = Mode(&text, 3);
  s.model_type = Mode(&text, 7);
  s.univariate = Mode(&text, 3);
  s.distribution = Mode(&text, 3);
  s.window = Mode(&text, 4);
  s.asymmetric = Mode(&text, 2) == 1;
  s.robust = Mode(&text, 2) == 1;
  s.variables = "Y X";
  s.squares = s.variances = "1";
  Fill(text, {&s.variables, &s.squares, &s.variances, &s.shape, &s.lags, &s.start, &s.end, &s.residuals,
              &s.variance_series});
  GarchMemory memory;
  CheckHeads(AcceptGarch(s, &memory), {"GARCH"});
}

void ESmoothAndX11(const std::string& input) {
  std::string text = input;
  ESmoothState s;
  s.trend = Mode(&text, 4);
  s.seasonal = Mode(&text, 4);
  s.estimate = Mode(&text, 2) == 1;
  s.constrain = Mode(&text, 2) == 1;
  s.initial_start = Mode(&text, 2) == 1;
  X11WizardState x = X11InitialState();
  x.multiplicative = Mode(&text, 2) == 1;
  x.graduate = Mode(&text, 2) == 1;
  x.trade_day = Mode(&text, 2) == 1;
  s.series = x.series = "Y";
  Fill(text, {&s.series, &s.span, &s.level, &s.trend_parameter, &s.seasonal_parameter, &s.forecasts, &s.steps,
              &s.smoothed, &s.fitted, &s.residuals, &s.factors, &s.start, &s.end});
  ESmoothMemory memory;
  CheckHeads(AcceptESmooth(s, &memory), {"ESMOOTH"});
  Fill(text, {&x.series, &x.adjusted, &x.factors, &x.lower, &x.upper, &x.outlier_limit, &x.start, &x.end});
  CheckHeads(AcceptX11(x), {"X11"});
}

// A VAR's forecasts and analyses from the model M.
void VARForecast(const std::string& input) {
  std::string text = input;
  VARForecastState s;
  s.action = Mode(&text, 6);
  s.covariance = Mode(&text, 3);
  s.print = Mode(&text, 3);
  s.model = "M";
  s.steps = "4";
  Fill(text, {&s.model, &s.steps, &s.start, &s.end, &s.matrix, &s.output, &s.other, &s.title});
  VARForecastMemory memory;
  CheckHeads(AcceptVARForecast(s, &memory),
             {"FORECAST", "STEPS", "IMPULSE", "ERRORS", "SIMULATE", "HISTORY", "THEIL", "PRINT"});
}

using Field = void (*)(const std::string&);
const Field kFields[] = {Lags,  Regressors, Variables,  Numbers, Names, Formula, Weights,
                         SampleAndDates, Names2, Lag, VarFields, Title, GraphTexts, Drev,
                         Regression,  DDV,        PRegAndEquation, RegressionTests, BoxJenk, Garch,
                         ESmoothAndX11, VARForecast};
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartFuzzSession();
  static const char kWorkspace[] =
      "CALENDAR(M) 1990:1\nALLOCATE 1991:12\nSET X = T\nSET Y = 2*T\nCOMPUTE R = 1.0\n"
      "SYSTEM(MODEL=M)\nVARIABLES X Y\nLAGS 1\nDET CONSTANT\nEND(SYSTEM)\n"
      "LINREG(NOPRINT,DEFINE=EQ) Y\n# CONSTANT X\nPROCEDURE DREV\nEND\n";
  RunFuzzProgram(reinterpret_cast<const uint8_t*>(kWorkspace), sizeof kWorkspace - 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4000) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  Pick(kFields, data[0])(text);
  return 0;
}
