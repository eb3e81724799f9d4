// PANEL: a series as a combination of itself and its individual and time
// means, sums and counts, or their per-group variances, optionally one entry
// per group. PFO: stacking, transposing and spreading by identifiers into a
// panel-organised series.
#include "estimation/panel/transform.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/program/instable.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/panel/panelargs.h"
#include "estimation/panel/panelwork.h"
#include "estimation/results/handlerargs.h"
#include "instructions/series/seriessupport.h"
#include "instructions/shared/regressors.h"

using namespace seriesinstr;

namespace {

// ---- PANEL -------------------------------------------------------------------------
OptionList g_panel_options;
// Positions in g_panel_options, so the two orders must change together. The seven from kPanEnt on
// also follow kWeightWords, because keyword k is read as option kPanEnt + k.
enum { kPanOrg, kPanBlo, kPanSmp, kPanCom, kPanSpr, kPanEnt, kPanInd, kPanTim, kPanIsu, kPanTsu, kPanIco, kPanTco };
// The weights' keywords, in the order of their options.
constexpr const char* kWeightWords[] = {"ENT", "IND", "TIM", "ISU", "TSU", "ICO", "TCO"};
// Weight slots: the entry, then block mean, position mean, block sum,
// position sum, block count, position count.
enum { kWEntry, kWBlockMean, kWPositionMean, kWBlockSum, kWPositionSum, kWBlockCount, kWPositionCount };

double SlotReal(int n) {
  const ParameterSlot& s = Slot(n);
  return s.type == kTypeInteger ? static_cast<double>(s.value.i) : s.value.d;
}

// Keyword k (0..6, as kWeightWords) to its weight slot.
int WeightSlot(int k, bool byIndividual) {
  // After ENT the keywords alternate individual and time, and the organisation decides which of
  // them is the block. ISU (k = 3) has kind 1: organised by individual it gives 1 + 2 + 0 = 3,
  // kWBlockSum; organised by time it gives 4, kWPositionSum.
  if (k == 0) return kWEntry;
  const bool individual = (k % 2) == 1;  // IND, ISU, ICO
  const int kind = (k - 1) / 2;          // mean, sum, count
  const bool block = individual == byIndividual;
  return 1 + 2 * kind + (block ? 0 : 1);
}

// Group means come first, then the weights are sorted into slots, and one of two outputs is
// written: an entry for each entry of the range, or with COM one per group. With SPR the variances
// replace the weighted combination in both.
void PanelInstruction() {
  SeriesRecord* in = ArgSeries(1);
  if (in == nullptr) RaiseError(403, "PANEL", "series");
  EntryRange range = PanelSeriesRange(in, ArgCode(kPanSmp));
  bool byIndividual = true;
  const int32_t L = PanelBlockLength("PANEL", kPanBlo, ArgChoice(kPanOrg) == 2, &byIndividual);
  PanelWork work;
  PanelWorkInit(&work, L, &range, byIndividual);
  const EntryValues x = CopySeriesValues(in, range.first, range.last);
  PanelGroupMeans(x, &work, &range);
  SeriesRecord* spread = ArgObject<SeriesRecord>(kPanSpr);
  std::vector<double> variances;
  if (spread != nullptr) variances = PanelGroupVariances(x, byIndividual, work, &range, nullptr, nullptr);

  double w[7] = {0, 0, 0, 0, 0, 0, 0};
  // Slots 6, 8 and 10 hold keywords, compared on three letters, and the slot after each holds its
  // weight. The first omitted keyword ends the scan, and a keyword without a weight counts as 0.
  for (int n = 6; n <= 10; n += 2) {
    if (!ArgGiven(n)) break;
    const char* word = static_cast<const char*>(Slot(n).value.p);
    int k = 0;
    while (k < 7 && strncasecmp(word, kWeightWords[k], 3) != 0) ++k;
    if (k == 7) RaiseError(404, word, "ENTRY,INDIV,TIME");
    w[WeightSlot(k, byIndividual)] = ArgGiven(n + 1) ? SlotReal(n + 1) : 0.0;
  }
  // Options are read after the keyword slots and overwrite the same element of w, so a weight
  // given both ways takes the option's value.
  for (int k = 0; k < 7; ++k)
    if (OptionGiven(kPanEnt + k)) w[WeightSlot(k, byIndividual)] = OptionReal(kPanEnt + k, 0.0);

  // One entry per group is possible only if the entry itself and the other kind of group have no
  // weight. With all weights 0 both flags are true and the block layout is used.
  bool blockOnly = w[kWEntry] == 0 && w[kWPositionMean] == 0 && w[kWPositionSum] == 0 && w[kWPositionCount] == 0;
  bool positionOnly = w[kWEntry] == 0 && w[kWBlockMean] == 0 && w[kWBlockSum] == 0 && w[kWBlockCount] == 0;
  if (spread != nullptr) {
    // The variances belong to individuals, which are the blocks when organised by individual and
    // the positions otherwise, whatever the weights say.
    blockOnly = byIndividual;
    positionOnly = !byIndividual;
  }
  bool compress = ArgSwitch(kPanCom);
  if (compress && !blockOnly && !positionOnly) {
    ReportWarning(1218);
    compress = false;
  }
  const size_t N = static_cast<size_t>(work.blockCount);
  // The group arrays hold the N blocks first and then the positions: with N = 3, position 2 is at
  // index 5.
  auto mean = [&](size_t g) { return work.groupMeans[g]; };
  auto count = [&](size_t g) { return work.groupCounts[g]; };
  // The variance of the entry's individual group.
  auto variance_of = [&](int64_t t) {
    return variances[static_cast<size_t>(byIndividual ? PanelBlockOf(work, t) : PanelPositionOf(work, t))];
  };
  SeriesRecord* out = spread != nullptr ? spread : ArgSeries(4) != nullptr ? ArgSeries(4) : in;

  if (!compress) {
    // Parameter 5 is the entry where the output begins. For a range from 5 and a start of 1 the
    // shift is -4, so entry 5 is written to 1.
    const int64_t shift = ArgGiven(5) ? int64_t(Slot(5).value.i) - range.first : 0;
    const EntryValues target = PrepareSeriesWrite(out, range.first + shift, range.last + shift).As<double>();
    for (int64_t t = range.first; t <= range.last; ++t) {
      // Entries that the range leaves out are still written, as missing, so the output keeps no
      // old values between them.
      double v = MissingValue;
      if (RangeUsesEntry(&range, t)) {
        if (spread != nullptr) {
          v = variance_of(t);
        } else {
          const size_t b = static_cast<size_t>(PanelBlockOf(work, t)), p = N + PanelPositionOf(work, t);
          v = w[kWEntry] * x[t] + w[kWBlockMean] * mean(b) + w[kWPositionMean] * mean(p) +
              w[kWBlockSum] * mean(b) * count(b) + w[kWPositionSum] * mean(p) * count(p) +
              w[kWBlockCount] * count(b) + w[kWPositionCount] * count(p);
        }
      }
      target[t + shift] = v;
    }
    return;
  }
  const int32_t groups = blockOnly ? work.blockCount : L;
  const size_t offset = blockOnly ? 0 : N;
  const double wm = blockOnly ? w[kWBlockMean] : w[kWPositionMean];
  const double ws = blockOnly ? w[kWBlockSum] : w[kWPositionSum];
  const double wc = blockOnly ? w[kWBlockCount] : w[kWPositionCount];
  const int64_t start = ArgGiven(5) ? Slot(5).value.i : 1;
  const EntryValues target = PrepareSeriesWrite(out, start, start + groups - 1).As<double>();
  for (int32_t r = 0; r < groups; ++r) {
    const size_t g = offset + static_cast<size_t>(r);
    // A group with no entries has no mean, sum or variance and stays missing there, while a count
    // weight alone gives 0.
    const bool has = count(g) > 0;
    double v = MissingValue;
    if (spread != nullptr) v = has ? variances[static_cast<size_t>(r)] : MissingValue;
    else if (wm != 0 && has) v = wm * mean(g);
    else if (ws != 0 && has) v = ws * count(g) * mean(g);
    else if (wc != 0) v = wc * count(g);
    target[start + r] = v;
  }
}

// ---- PFO ---------------------------------------------------------------------------
OptionList g_pfo_options;
enum { kPfoTra, kPfoBlo, kPfoInd, kPfoTim };

// The first and last valid entries over the series.
void SpanOfSeries(const std::vector<SeriesRecord*>& series, int32_t* first, int32_t* last) {
  *first = INT32_MAX;
  *last = INT32_MIN;
  // The limits start reversed, so if every series is empty they remain reversed and the check
  // after the loop raises 510.
  for (SeriesRecord* s : series) {
    EntryRange r;
    SeriesValidRange(s, &r);
    if (r.first == kRangeEmpty || r.first == kRangeUnset) continue;
    *first = std::min(*first, r.first);
    *last = std::max(*last, r.last);
  }
  if (*first > *last) RaiseError(510);
}

// The distinct valid values of the identifier over first..last, ascending,
// with the largest number of entries that share one.
std::vector<double> DistinctValues(SeriesRecord* ids, int32_t first, int32_t last, int32_t* most) {
  // The map keeps its keys ascending, which is the order RankOf's binary search depends on.
  std::map<double, int32_t> counts;
  for (int64_t t = first; t <= last; ++t) {
    const double v = SeriesValueAt(ids, static_cast<int32_t>(t));
    if (IsValidValue(v)) ++counts[v];
  }
  std::vector<double> values;
  *most = 0;
  for (const auto& [v, n] : counts) {
    values.push_back(v);
    *most = std::max(*most, n);
  }
  return values;
}

// The zero-based place of v: 1980 in {1970, 1980, 1990} gives 1. v must be one of the values,
// otherwise the result is merely where it would be inserted.
int32_t RankOf(const std::vector<double>& sorted, double v) {
  return static_cast<int32_t>(std::lower_bound(sorted.begin(), sorted.end(), v) - sorted.begin());
}

// One of three layouts is written: transposed blocks, a grid by identifiers, or the inputs stacked
// one after another. TRA is tested first, so IND and TIM do not affect the placement then. Each
// layout sets %NOBS to the length of one block of the output.
void PfoInstruction() {
  SeriesRecord* out = ArgSeries(1);
  if (out == nullptr) RaiseError(403, "PFO", "series");
  std::vector<SeriesRecord*> inputs;
  for (const SeriesLagPair& pair : CardRegressorPairs()) inputs.push_back(SeriesByNumber(pair.series));
  if (inputs.empty()) RaiseError(403, "PFO", "series");
  SeriesRecord* ind = ArgObject<SeriesRecord>(kPfoInd);
  SeriesRecord* tim = ArgObject<SeriesRecord>(kPfoTim);
  const bool transpose = ArgSwitch(kPfoTra);
  if ((transpose || ind != nullptr || tim != nullptr) && inputs.size() != 1)
    RaiseError(703, 1, static_cast<int32_t>(inputs.size()));
  int32_t first = 0, last = 0;
  SpanOfSeries(inputs, &first, &last);
  if (ArgGiven(2)) first = Slot(2).value.i;
  if (ArgGiven(3)) last = Slot(3).value.i;
  if (last < first) RaiseError(511, first, last);
  if (first < 1) RaiseError(505, "Using", first, last, SeriesGetName(inputs[0]));
  // Read everything first: the output may be one of the inputs.
  std::vector<std::vector<double>> values;
  for (SeriesRecord* s : inputs) {
    std::vector<double> v(static_cast<size_t>(last - first + 1));
    for (int64_t t = first; t <= last; ++t) v[static_cast<size_t>(t - first)] = SeriesValueAt(s, static_cast<int32_t>(t));
    values.push_back(std::move(v));
  }
  // Partial first or last blocks ask for entries outside first..last, and these come back missing.
  auto value_at = [&](size_t j, int64_t t) {
    return t >= first && t <= last ? values[j][static_cast<size_t>(t - first)] : MissingValue;
  };

  if (transpose) {
    const int32_t B = OptionGiven(kPfoBlo) ? OptionInt(kPfoBlo) : 0;
    if (B < 1) RaiseError(1502, "BLOCK", B, ">0");
    // C is the first entry of the block holding first, D the number of blocks touched. With B = 4
    // and entries 6..14, C = 5 and D = 3, so 5..16 is written; output entry 5 + 1 * 3 + 2 = 10
    // takes input entry 5 + 2 * 4 + 1 = 14.
    const int64_t C = (int64_t(first) - 1) / B * B + 1;
    const int64_t D = (last - C) / B + 1;
    const EntryValues target = PrepareSeriesWrite(out, C, C + D * B - 1).As<double>();
    for (int64_t e = 0; e < B; ++e)
      for (int64_t j = 0; j < D; ++j) target[C + e * D + j] = value_at(0, C + j * B + e);
    SetReservedValue("%NOBS", static_cast<int32_t>(D));
    return;
  }
  if (ind != nullptr || tim != nullptr) {
    int32_t most_ind = 0, most_tim = 0;
    const std::vector<double> ivals = ind ? DistinctValues(ind, first, last, &most_ind) : std::vector<double>{};
    const std::vector<double> tvals = tim ? DistinctValues(tim, first, last, &most_tim) : std::vector<double>{};
    // The count for an omitted identifier is the largest number of entries sharing one value of
    // the other. If only IND is given and its individuals have 4, 6 and 5 entries, I = 3 and P =
    // 6.
    const int64_t I = ind ? static_cast<int64_t>(ivals.size()) : most_tim;
    const int64_t P = tim ? static_cast<int64_t>(tvals.size()) : most_ind;
    if (I < 1 || P < 1) RaiseError(510);
    // The grid is checked against the series limit before anything is allocated.
    const EntryValues target = PrepareSeriesWrite(out, 1, I * P).As<double>();
    for (int64_t t = 1; t <= I * P; ++t) target[t] = MissingValue;
    std::map<double, int32_t> seen_ind, seen_tim;
    for (int64_t t = first; t <= last; ++t) {
      const double iv = ind ? SeriesValueAt(ind, static_cast<int32_t>(t)) : 0.0;
      const double tv = tim ? SeriesValueAt(tim, static_cast<int32_t>(t)) : 0.0;
      if (!IsValidValue(iv) || !IsValidValue(tv)) continue;
      const int64_t i = ind ? RankOf(ivals, iv) : seen_tim[tv]++;
      const int64_t p = tim ? RankOf(tvals, tv) : seen_ind[iv]++;
      // Individuals are blocks of P entries: with P = 6, i = 1 and p = 2 fill entry 9. When a pair
      // of identifiers occurs twice, the later entry replaces the earlier.
      target[1 + p + i * P] = value_at(0, t);
    }
    SetReservedValue("%NOBS", static_cast<int32_t>(P));
    return;
  }
  // Series j fills T entries from j * T + 1: with T = 20 the second series goes to 21..40,
  // wherever first was.
  const int64_t T = int64_t(last) - first + 1;
  const int64_t S = static_cast<int64_t>(inputs.size());
  const EntryValues target = PrepareSeriesWrite(out, 1, T * S).As<double>();
  for (int64_t j = 0; j < S; ++j)
    for (int64_t t = first; t <= last; ++t) target[j * T + (t - first) + 1] = value_at(static_cast<size_t>(j), t);
  SetReservedValue("%NOBS", static_cast<int32_t>(T));
}

}  // namespace

// Builds both option lists and is registered with both instructions; each list is assigned whole,
// so a repeated run gives the same contents.
static void BuildPanelTransformOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  g_panel_options = {
      OptChoice("ORG", {"IND", "TIM"}, 1),
      OptTyped("BLO", kTypeInteger),
      OptTyped("SMP", per_entry),
      OptSwitch("COM"),
      OptTyped("SPR", TemplateWord(kParamSeries, tc::SeriesReal)),
      OptTyped("ENT", kTypeReal),
      OptTyped("IND", kTypeReal),
      OptTyped("TIM", kTypeReal),
      OptTyped("ISU", kTypeReal),
      OptTyped("TSU", kTypeReal),
      OptTyped("ICO", kTypeReal),
      OptTyped("TCO", kTypeReal),
  };
  g_pfo_options = {
      OptSwitch("TRA"),
      OptTyped("BLO", kTypeInteger),
      OptTyped("IND", TemplateWord(kParamSeries, tc::SeriesReal)),
      OptTyped("TIM", TemplateWord(kParamSeries, tc::SeriesReal)),
  };
}

void RegisterPanelTransformInstructions() {
  // The range takes two slots, so the output series is parameter 4, the start 5, and the three
  // keyword and weight pairs 6 to 11.
  static const uint16_t kPanelTemplate[] = {
      TemplateWord(kParamSeries, tc::SeriesReal), TemplateWord(kParamRange, 0),
      TemplateWord(kParamSeries, tc::SeriesReal), TemplateWord(kParamValue, kTypeInteger),
      TemplateWord(kParamWord, kTypeString),      TemplateWord(kParamValue, kTypeReal),
      TemplateWord(kParamWord, kTypeString),      TemplateWord(kParamValue, kTypeReal),
      TemplateWord(kParamWord, kTypeString),      TemplateWord(kParamValue, kTypeReal),
      0};
  RegisterInstruction(ins::PAN, kPanelTemplate, &g_panel_options, PanelInstruction, BuildPanelTransformOptions);
  static const uint16_t kPfoTemplate[] = {TemplateWord(kParamSeries, tc::SeriesReal), TemplateWord(kParamRange, 0), 0};
  RegisterInstruction(ins::PFO, kPfoTemplate, &g_pfo_options, PfoInstruction, BuildPanelTransformOptions);
}
