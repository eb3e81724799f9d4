// MOD, VREPLACE, VAD and SMODIFY: algebraic rewrites of equations through the
// linear-combination work list (terms of equal series and lag merge).
#include "instructions/equations/modify.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/resethooks.h"
#include "core/base/typecodes.h"
#include "core/lang/formulas.h"
#include "core/program/lagcards.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/workspace/series.h"
#include "instructions/shared/eqfilter.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"

namespace {

constexpr TypeCode kSeriesReal = 0x42;
constexpr TypeCode kSymmetricReal = 0x32;

// Shared between the handlers: MOD sets it, VREPLACE and VAD read it through Working(), and the
// interpreter reset clears it. SMODIFY takes its equations from cards and does not touch it.
EquationRecord* g_working = nullptr;  // the equation MOD selected; null: not modifying

void ForgetWorking() { g_working = nullptr; }

bool Given(int n) { return ParameterCount() >= n && Slot(n).type != 0; }
template <class T>
T* SlotObject(int n) {
  return Given(n) ? static_cast<T*>(Slot(n).value.p) : nullptr;
}
bool On(int option) { return OptionInt(option) != 0; }

EquationRecord* Working() {
  if (g_working == nullptr) RaiseError(811);
  return g_working;
}

// Last step of VREPLACE and VAD: the caller has filled the work list, which is written into eq
// here. The formula is derived from the rebuilt equation, so it has to follow the build.
void Rebuild(EquationRecord* eq, bool print) {
  LinCombBuildEquation(eq, true);
  EquationToFormula(eq);
  if (print) EquationPrint(eq);
}

// ---- MOD -------------------------------------------------------------------------------
OptionList g_modify_options;
enum { kModPri, kModUnr };

// With a second equation, the first is copied into it and the copy becomes the working equation,
// so later edits leave the first as it was. Without a first one nothing happens and the earlier
// selection stays in force.
void ModifyInstruction() {
  auto* eq = SlotObject<EquationRecord>(1);
  if (eq == nullptr) return;
  EquationCheckDefined(eq, true);
  if (auto* second = SlotObject<EquationRecord>(2)) {
    EquationCopy(second, eq);
    eq = second;
  }
  g_working = eq;
  if (On(kModPri)) EquationPrint(eq);
}

// ---- VREPLACE ----------------------------------------------------------------------------
OptionList g_vreplace_options;
enum { kVrPri };
enum Kind { kDiff = 0, kSdiff, kFilter, kEquation, kPrewhite, kLag, kSwap, kNone = -1 };

std::string SlotWord(int n) {
  if (!Given(n)) return {};
  const auto* text = static_cast<const char*>(Slot(n).value.p);
  return text ? std::string(text) : std::string();
}

// Matches on the first three letters in either case, so "prewhiten" is cut to PRE and returns 4,
// the value of kPrewhite. The word table has to keep the order of Kind. A word shorter than three
// letters matches nothing and ends in error 404.
int KeywordOf(const std::string& word) {
  static const char* const kWords[] = {"DIFF", "SDIFF", "FILTER", "EQUATION", "PREWHITE", "LAG", "SWAP"};
  std::string w = word.substr(0, 3);
  for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (int k = 0; k < 7; ++k)
    if (w.size() == 3 && std::strncmp(kWords[k], w.c_str(), 3) == 0) return k;
  RaiseError(404, word.c_str(), "DIFF,SDIFF,FILTER,EQUATION,PREWHITE,LAG,SWAP");
}

struct Term {
  int32_t lag;
  double weight;
};

void AppendFilter(std::vector<Term>* out, const LagFilter& f) {
  for (int32_t i = 0; i < f.count; ++i) out->push_back({f.lags[i], f.weights[i]});
}

// Solves the equation for new_series at lag 0 and makes it the dependent. Example: y = 2x + 6z
// with variance 8 has pivot 2; scaling by -1/2 gives -1 and -3, then the x place becomes 1/2 on y,
// so x = 0.5y - 3z with variance 8/4 = 2.
void Swap(EquationRecord* eq, SeriesRecord* old_series, SeriesRecord* new_series) {
  int32_t at = -1;
  for (int32_t i = 0; i < eq->count; ++i)
    if (eq->terms[i].series == new_series && eq->terms[i].lag == 0) at = i;
  if (at < 0) RaiseError(805, EquationGetName(eq), SeriesGetName(new_series));
  if (EquationGetDependent(eq) != old_series) RaiseError(806, SeriesGetName(old_series), EquationGetName(eq));
  double* c = EquationCoefficients(eq);
  const double pivot = c[at];
  if (pivot == 0.0) RaiseError(807, SeriesGetName(new_series), EquationGetName(eq));
  for (int32_t i = 0; i < eq->count; ++i) c[i] *= -1.0 / pivot;
  c[at] = 1.0 / pivot;
  eq->terms[at].series = old_series;
  EquationSetVariance(eq, EquationGetVariance(eq) / (pivot * pivot));
  EquationSetDependent(eq, new_series);
  EquationToFormula(eq);
}

// Puts a filter of new_series in place of old_series: an old term at lag l with coefficient b
// becomes new terms at lags l + f with b times the filter weight. The old terms are collected, the
// others kept aside, and the equation is put together again in the work list. SWAP takes its own
// path and edits the equation in place.
void VReplaceInstruction() {
  EquationRecord* eq = Working();
  auto* old_series = SlotObject<SeriesRecord>(1);
  if (old_series == nullptr) RaiseError(403, "VREPLACE", "oldseries");
  auto* new_series = SlotObject<SeriesRecord>(3);
  if (new_series == nullptr) RaiseError(403, "VREPLACE", "newseries");
  const std::string first_word = SlotWord(4), second_word = SlotWord(6);
  const int kind = first_word.empty() ? kDiff : KeywordOf(first_word);
  const bool number_given = Given(5);
  const int32_t number = number_given ? Slot(5).value.i : 0;
  int32_t d = kind == kDiff ? number : 0, D = kind == kSdiff ? number : 0;
  if (!second_word.empty()) {
    const int second = KeywordOf(second_word);
    const int32_t n2 = Given(7) ? Slot(7).value.i : 0;
    // A second keyword is accepted only to pair DIFF with SDIFF, in either order: DIFF 1 SDIFF 2
    // and SDIFF 2 DIFF 1 both give d = 1, D = 2.
    if (kind == kDiff && second == kSdiff)
      D = n2;
    else if (kind == kSdiff && second == kDiff)
      d = n2;
    else
      RaiseError(405, second_word.c_str(), first_word.c_str());
  }
  if (kind == kSwap) {
    Swap(eq, old_series, new_series);
    if (On(kVrPri)) EquationPrint(eq);
    return;
  }
  SeriesRecord* dependent = EquationGetDependent(eq);
  const bool on_dependent = dependent == old_series;
  std::vector<Term> filter, ma;
  switch (kind) {
    case kDiff: case kSdiff:
      AppendFilter(&filter, MakeDifferenceFilter(d, D, CalendarSeasonalSpan()));
      break;
    case kFilter: AppendFilter(&filter, FilterFromEquationOrCard(nullptr)); break;
    case kEquation:
      if (!number_given) RaiseError(403, "VREPLACE with EQUATION", "equation");
      EquationCheckDefined(EquationByNumber(number), true);
      AppendFilter(&filter, FilterFromEquationOrCard(EquationByNumber(number)));
      break;
    case kLag:
      // A bare shift would move the dependent to another lag instead of leaving it at lag 0, so
      // LAG is refused for it.
      if (on_dependent) RaiseError(808);
      filter.push_back({number, 1.0});
      break;
    // The model's autoregressive part becomes the filter and its moving-average part goes to ma.
    // Lags of the model's dependent change sign because they move to the left side: coefficient
    // 0.5 on its lag 1 and 0.3 on the moving-average lag 1 give filter 1, -0.5 and ma 1, 0.3.
    // Other terms of the model are passed over.
    case kPrewhite: {
      if (!number_given) RaiseError(403, "VREPLACE with PREWHITE", "equation");
      EquationRecord* model = EquationByNumber(number);
      EquationCheckDefined(model, true);
      filter.push_back({0, 1.0});
      ma.push_back({0, 1.0});
      const double* c = EquationCoefficients(model);
      for (int32_t i = 0; i < model->count; ++i) {
        if (model->terms[i].series == EquationGetDependent(model) && model->terms[i].lag != 0)
          filter.push_back({model->terms[i].lag, -c[i]});
        else if (SeriesGetNumber(model->terms[i].series) == kSeriesNumberMvgAvge && model->terms[i].lag != 0)
          ma.push_back({model->terms[i].lag, c[i]});
      }
      break;
    }
    default: break;
  }
  // The terms on the old series come out of the equation.
  std::vector<Term> collected;
  // The dependent is treated as a right-hand term with coefficient -1, so the loop over filter and
  // collected handles it together with its own lags.
  if (on_dependent) collected.push_back({0, -1.0});
  std::vector<EquationTerm> rest_terms;
  std::vector<double> rest_coefficients;
  const double* c = EquationCoefficients(eq);
  for (int32_t i = 0; i < eq->count; ++i) {
    if (eq->terms[i].series == old_series) {
      collected.push_back({eq->terms[i].lag, c[i]});
    } else {
      rest_terms.push_back(eq->terms[i]);
      rest_coefficients.push_back(c[i]);
    }
  }
  if (collected.empty()) RaiseError(805, EquationGetName(eq), SeriesGetName(old_series));
  const double variance = EquationGetVariance(eq);
  LinCombBegin();
  for (size_t i = 0; i < rest_terms.size(); ++i)
    LinCombAddTerm(rest_terms[i].series, rest_terms[i].lag, rest_coefficients[i]);
  LinCombSetDependent(dependent, variance);
  // Filled for PREWHITE alone. There the old series equals filter times new divided by ma, and the
  // division is cleared by multiplying the whole equation by ma: the other terms and the
  // disturbance gain lagged copies. The lag 0 entry stands for the equation itself, whose other
  // terms are in the list already.
  for (const Term& u : ma) {
    if (u.lag == 0) continue;
    // The dependent's lagged copies arise on the left and so enter here with the sign turned. When
    // the old series is the dependent, its division by ma cancels and no such terms arise.
    if (!on_dependent) LinCombAddTerm(dependent, u.lag, -u.weight);
    LinCombAddTerm(MvgAvgeSeries(), u.lag, u.weight);
    for (size_t i = 0; i < rest_terms.size(); ++i)
      LinCombAddTerm(rest_terms[i].series, rest_terms[i].lag + u.lag, rest_coefficients[i] * u.weight);
  }
  for (const Term& f : filter)
    for (const Term& b : collected) {
      // The new dependent's lag 0 term is the left side and must not appear on the right as well.
      if (on_dependent && f.lag + b.lag == 0) continue;
      // An old coefficient 0.5 at lag 1 and filter weights 1, -1 at lags 0, 1 add 0.5 at lag 1 and
      // -0.5 at lag 2. Products that meet at the same lag merge.
      LinCombAddTerm(new_series, f.lag + b.lag, f.weight * b.weight);
    }
  if (on_dependent) LinCombSetDependent(new_series, variance);
  Rebuild(eq, On(kVrPri));
}

// ---- VAD -------------------------------------------------------------------------------------
OptionList g_vad_options;
enum { kVadPri };

void VAddInstruction() {
  EquationRecord* eq = Working();
  auto* series = SlotObject<SeriesRecord>(1);
  if (series == nullptr) RaiseError(403, "VAD", "series");
  std::vector<int32_t> lags;
  for (int n = 3; n <= ParameterCount(); ++n)
    if (Given(n)) lags.push_back(Slot(n).value.i);
  if (lags.empty()) lags.push_back(0);
  LinCombBeginFrom(eq);
  // Weight 0 makes a place for the term without changing the equation's values; where the term
  // exists already, merging leaves its coefficient as it was.
  for (int32_t lag : lags) LinCombAddTerm(series, lag, 0.0);
  Rebuild(eq, On(kVadPri));
}

// ---- SMODIFY --------------------------------------------------------------------------------
OptionList g_smodify_options;
enum { kSmPri, kSmBlo, kSmCvo };

struct EvalCellBytes {
  char bytes[16];
};

struct CardRecord {
  EquationRecord* input;
  EquationRecord* output;
  int32_t column;  // from 1
};

// Card i: an equation, optionally the output equation, optionally a column.
std::vector<CardRecord> ReadCards(int32_t n) {
  std::vector<CardRecord> cards;
  for (int32_t i = 1; i <= n; ++i) {
    int32_t got = 0;
    const auto* items = static_cast<const EvalCellBytes*>(ReadSupplementaryCard(i - 1, kTypeAny, 3, &got, true));
    const std::vector<int> types = SupplementaryListTypes();
    CardRecord card{nullptr, nullptr, i};
    for (int32_t k = 0; k < got && k < static_cast<int32_t>(types.size()); ++k) {
      const int type = types[size_t(k)];
      if (type == 0) continue;  // '*': the field left out
      if (type == kTypeEquation && k < 2) {
        EquationRecord* eq = nullptr;
        std::memcpy(&eq, items[k].bytes, sizeof eq);
        (k == 0 ? card.input : card.output) = eq;
      } else if (type == kTypeInteger && k == 0) {
        // An equation given by its number, as every equation parameter may be.
        int32_t number = 0;
        std::memcpy(&number, items[k].bytes, sizeof number);
        card.input = EquationByNumber(number);
      } else if ((type == kTypeInteger || type == kTypeReal) && k >= 1) {
        // A number after the first field is a column and ends the card, so an output equation
        // cannot be given by its number: an equation followed by 3 means column 3, with the input
        // equation as output.
        card.column = CardFieldWholeNumber(items[k].bytes, type, k + 1);
        break;
      } else {
        RaiseError(403, "SMODIFY", "equation");
      }
    }
    if (card.input == nullptr) RaiseError(403, "SMODIFY", "equation");
    EquationCheckDefined(card.input, true);
    if (card.output == nullptr) card.output = card.input;
    if (card.column < 1 || card.column > n) RaiseError(1501, "column", card.column, 1, n);
    cards.push_back(card);
  }
  return cards;
}

// The lower triangle of the cards' columns and rows of the matrix, packed.
void PackCovarianceSubmatrix(const ArrayDescriptor* matrix, double* packed, int32_t n,
                             const std::vector<CardRecord>& cards) {
  // Rows and columns follow the cards, not the matrix: cards with columns 2 and 1 store its
  // elements (2,2), (1,2), (1,1) in that order.
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j)
      packed[PackedIndex(i, j)] =
          *static_cast<const double*>(GetArrayElement(matrix, cards[size_t(i)].column, cards[size_t(j)].column));
}

// Adds factor_j x (terms_j - dependent_j) of the first count input equations.
void AddResidualCombination(const std::vector<EquationRecord*>& inputs, const double* factors, int32_t count) {
  for (int32_t j = 0; j < count; ++j) {
    // Terms minus dependent is the negative of residual j, so a factor is minus the regression
    // coefficient on that residual. A zero factor is skipped, as it would bring in terms with
    // coefficient 0.
    if (factors[j] == 0.0) continue;
    LinCombAddEquation(inputs[size_t(j)], factors[j]);
    LinCombAddTerm(EquationGetDependent(inputs[size_t(j)]), 0, -factors[j]);
  }
}

// Adds residuals of earlier equations to later ones so that the new disturbances are uncorrelated
// with them: without BLO each equation is conditioned on all before it, with BLO=b those after the
// first b are conditioned on these b only. Cards and matrix are read first, then factors and new
// covariances are computed, and the outputs are written last.
void SModifyInstruction() {
  const int32_t n = Given(1) ? Slot(1).value.i : 0;
  if (n <= 0) RaiseError(1502, "equations", n, ">0");
  auto* matrix = SlotObject<ArrayDescriptor>(2);
  if (matrix == nullptr) RaiseError(403, "SMODIFY", "VCV Matrix");
  ArrayGetDataOfSize(matrix, n, n);
  const std::vector<CardRecord> cards = ReadCards(n);
  std::vector<double> V(static_cast<size_t>(PackedSize(n)));
  PackCovarianceSubmatrix(matrix, V.data(), n, cards);
  // Copies of the inputs, so that an output that is also an input is combined as it was.
  std::vector<EquationRecord*> inputs;
  for (const CardRecord& card : cards) {
    EquationRecord* copy = EquationCreateTemp();
    EquationCopy(copy, card.input);
    inputs.push_back(copy);
  }
  std::vector<double> cvo(size_t(n) * size_t(n), 0.0);
  auto at = [n](int32_t i, int32_t j) { return size_t(i) + size_t(j) * size_t(n); };
  std::vector<std::vector<double>> factors(static_cast<size_t>(n));
  // Clamped to 0..n. BLO=0 leaves the equations' terms alone and makes cvo equal to V, which is
  // not the same as leaving BLO out.
  const int32_t block = OptionGiven(kSmBlo) ? std::min(std::max(OptionInt(kSmBlo), 0), n) : 0;
  if (!OptionGiven(kSmBlo)) {
    std::vector<double> G = V;
    const int32_t rank = PackedCholeskyInvert(G.data(), n, 1, nullptr, nullptr);
    if (rank < n) RaiseError(1412, GetFirstZeroPivot());
    // G serves as the inverse of the lower Cholesky factor, so row i gives residual i conditional
    // on the earlier ones, with variance (1/G(i,i)) squared. V packed as 4, 2, 5 gives G = 0.5,
    // -0.25, 0.5: the factor is -0.25 x 2 = -0.5 and both variances are 4.
    for (int32_t i = 0; i < n; ++i) {
      const double d = 1.0 / G[size_t(PackedIndex(i, i))];
      cvo[at(i, i)] = d * d;
      for (int32_t j = 0; j < i; ++j) factors[size_t(i)].push_back(G[size_t(PackedIndex(i, j))] * d);
    }
  } else {
    const int32_t b = block;
    std::vector<double> full = V;
    const int32_t rank = PackedCholeskyInvert(full.data(), n, 0, nullptr, nullptr);
    if (rank < n) RaiseError(1412, GetFirstZeroPivot());
    std::vector<double> inverse(static_cast<size_t>(PackedSize(b)));
    for (int32_t i = 0; i < b; ++i)
      for (int32_t j = 0; j <= i; ++j) {
        inverse[size_t(PackedIndex(i, j))] = V[size_t(PackedIndex(i, j))];
        cvo[at(i, j)] = cvo[at(j, i)] = V[size_t(PackedIndex(i, j))];
      }
    if (b > 0) PackedCholeskyInvert(inverse.data(), b, 2, nullptr, nullptr);
    // The sign turn makes e below minus the regression coefficients, the form
    // AddResidualCombination expects.
    for (double& v : inverse) v = -v;
    for (int32_t m = b; m < n; ++m) {
      std::vector<double> column(static_cast<size_t>(b)), e(static_cast<size_t>(b));
      for (int32_t k = 0; k < b; ++k) column[size_t(k)] = V[size_t(PackedIndex(m, k))];
      if (b > 0) PackedSymTimesVector(inverse.data(), column.data(), e.data(), b);
      factors[size_t(m)] = e;
      // Covariance of residuals m and w given the block: V(m,w) less the part the block explains.
      // With b = 1 and V packed as 4, 2, 5, e is -0.5 and s = 5 - 0.5 x 2 = 4. Entries between the
      // block and the rest keep their initial 0.
      for (int32_t w = b; w <= m; ++w) {
        double s = V[size_t(PackedIndex(m, w))];
        for (int32_t k = 0; k < b; ++k) s += e[size_t(k)] * V[size_t(PackedIndex(w, k))];
        cvo[at(m, w)] = cvo[at(w, m)] = s;
      }
    }
  }
  for (int32_t i = 0; i < n; ++i) {
    EquationRecord* output = cards[size_t(i)].output;
    LinCombBeginFrom(inputs[size_t(i)]);
    if (!(OptionGiven(kSmBlo) && i < block))
      AddResidualCombination(inputs, factors[size_t(i)].data(), static_cast<int32_t>(factors[size_t(i)].size()));
    LinCombSetDependent(EquationGetDependent(inputs[size_t(i)]), cvo[at(i, i)]);
    LinCombBuildEquation(output, true);
    EquationSetDependent(output, EquationGetDependent(inputs[size_t(i)]));
    EquationSetVariance(output, cvo[at(i, i)]);
    EquationToFormula(output);
    if (On(kSmPri)) EquationPrint(output);
  }
  if (auto* out = OptionGiven(kSmCvo) ? static_cast<ArrayDescriptor*>(OptionPointer(kSmCvo)) : nullptr) {
    auto* data = static_cast<double*>(DimensionArray(out, n, n, nullptr));
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j <= i; ++j) data[PackedIndex(i, j)] = cvo[at(i, j)];
  }
}

const ParamTemplateWord kModifyTemplate[] = {TemplateWord(kParamValue, kTypeEquation),
                                             TemplateWord(kParamValue, kTypeEquation), 0};
const ParamTemplateWord kVReplaceTemplate[] = {
    TemplateWord(kParamSeries, kSeriesReal), TemplateWord(kParamWord, kTypeString),   TemplateWord(kParamSeries, kSeriesReal),
    TemplateWord(kParamWord, kTypeString),             TemplateWord(kParamValue, kTypeInteger), TemplateWord(kParamWord, kTypeString),
    TemplateWord(kParamValue, kTypeInteger), 0};
const ParamTemplateWord kVAddTemplate[] = {TemplateWord(kParamSeries, kSeriesReal), TemplateWord(kParamWord, kTypeString),
                                           TemplateWord(kParamList, 0), TemplateWord(kParamValue, kTypeInteger), 0};
const ParamTemplateWord kSModifyTemplate[] = {TemplateWord(kParamValue, kTypeInteger),
                                              TemplateWord(kParamValue, kSymmetricReal), 0};

}  // namespace

// The position of an entry is the number its handler passes to On or OptionGiven, so each list has
// to keep the order of its enum.
static void BuildEquationModificationOptions() {
  g_modify_options = {OptSwitch("PRI"), OptSwitch("UNR")};
  g_vreplace_options = {OptSwitch("PRI")};
  g_vad_options = {OptSwitch("PRI")};
  g_smodify_options = {OptSwitch("PRI"), OptTyped("BLO", kTypeInteger),
                       OptTyped("CVO", TemplateWord(kParamSetVariable, kSymmetricReal))};
}

void RegisterEquationModificationInstructions() {
  RegisterInstruction(ins::MOD, kModifyTemplate, &g_modify_options, ModifyInstruction, BuildEquationModificationOptions);
  RegisterInstruction(ins::VRE, kVReplaceTemplate, &g_vreplace_options, VReplaceInstruction, BuildEquationModificationOptions);
  RegisterInstruction(ins::VAD, kVAddTemplate, &g_vad_options, VAddInstruction, BuildEquationModificationOptions);
  RegisterInstruction(ins::SMO, kSModifyTemplate, &g_smodify_options, SModifyInstruction, BuildEquationModificationOptions);
  AddInterpreterResetHook(ForgetWorking);
}
