/*
 * Trains a feed-forward network on series and applies a trained one, as two instructions that
 * share their data handling. Both read lists of series from cards, settle one range of usable
 * entries, and copy the values into plain matrices with one block of K values per series. Training
 * scales those blocks, fills a settings record that points at them, and lets the optimizer work on
 * a local copy of the network array, which is stored when the handler is left. The array carries a
 * header with the layer sizes, the weights and the scaling ranges, so applying the network needs
 * just that array and the input series.
 */
#include "timeseries/neural/neural.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/program/lagcards.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "estimation/results/handlerargs.h"
#include "estimation/results/resultsblock.h"
#include "instructions/shared/regressors.h"
#include "numerics/optim/neuralnet.h"

namespace {

// The enumerators below index these lists, so they must stay in the order in which
// BuildNeuralNetOptions adds the options.
OptionList g_nnl_options, g_nntest_options;
enum {
  kTra, kSmp, kDir, kSqu, kMod, kHid, kCvc, kRsq, kKap, kThe, kPhi, kMu, kSav, kXmi, kXma, kYmi, kYma, kPri, kIte,
  kPad, kRes,
};
enum { kTestSmp, kTestVal };

// The range of the slots, masked by SMP and trimmed and masked for the pairs.
EntryRange UsableRange(const std::vector<SeriesLagPair>& pairs, int smp) {
  // Trimming comes before the sample and the SMP mask, and missing values are masked last, so that
  // an entry counts when it passes all of them for each series in pairs.
  EntryRange range;
  RangeInitUnset(&range);
  range.first = EntryParamOrUnset(Slot(1).value.i, Slot(1).type != 0);
  range.last = EntryParamOrUnset(Slot(2).value.i, Slot(2).type != 0);
  const int32_t count = static_cast<int32_t>(pairs.size());
  TrimRangeToRegressors(&range, pairs.data(), count);
  ApplySmplToRange(&range);
  BuildMaskFromExpression(&range, ArgCode(smp));
  MaskMissingForRegressors(&range, pairs.data(), count);
  // At least one entry must remain: MinMax dereferences the result of a search over K values, and
  // the RSQ criterion divides by K.
  RangeRequireEntries(&range);
  return range;
}

// Rows of K values, one per pair, from the usable entries in order.
std::vector<double> Gather(const std::vector<SeriesLagPair>& pairs, const EntryRange& range, int32_t K) {
  // Series i fills out[i * K] to out[i * K + K - 1]. K must be the count of used entries of this
  // same range, or k would run into the next block. With K = 100, the sixth used entry of the
  // second series lands at 105.
  const size_t c = pairs.size();
  std::vector<double> out(c * K);
  std::vector<EntryValues> views(c);
  GetRegressorDataPointers(pairs.data(), static_cast<int32_t>(c), views.data());
  for (size_t i = 0; i < c; ++i) {
    int32_t k = 0;
    for (int32_t t = range.first; t <= range.last; ++t)
      if (RangeUsesEntry(&range, t)) out[i * K + k++] = ViewValueAt(views[i], t);
  }
  return out;
}

// Needs K of at least 1. The pair is stored low end first, the order that Scale expects.
void MinMax(const double* v, int32_t K, double* mm) {
  mm[0] = *std::min_element(v, v + K);
  mm[1] = *std::max_element(v, v + K);
}

// Maps the range onto 0 to 1: with mm = {2, 6} the value 5 becomes 0.75. A constant series has no
// width, so the divisor 1 turns it into zeros instead of dividing by zero.
void Scale(double* v, int32_t K, const double* mm) {
  const double d = mm[1] == mm[0] ? 1.0 : mm[1] - mm[0];
  for (int32_t t = 0; t < K; ++t) v[t] = (v[t] - mm[0]) / d;
}

void NnlInstruction() {
  double kappa = OptionReal(kKap, 0.1), phi = OptionReal(kPhi, 0.5), theta = OptionReal(kThe, 0.7),
         mu = OptionReal(kMu, 0.0);
  // Written as a negated test so that a NaN also falls back to the default. Values of theta and mu
  // outside 0 to 1 are replaced without a message, while kappa and phi are passed on as given.
  if (!(theta >= 0 && theta <= 1)) theta = 0.7;
  if (!(mu >= 0 && mu <= 1)) mu = 0;
  // The cards are consumed in order, the inputs first and then the outputs, so these two calls
  // must not be swapped.
  const std::vector<SeriesLagPair> inputs = CardRegressorPairs();
  const std::vector<SeriesLagPair> outputs = CardRegressorPairs();
  const int32_t w = static_cast<int32_t>(inputs.size()), c = static_cast<int32_t>(outputs.size());
  if (w == 0) RaiseError(403, "NNL", "input list");
  if (c == 0) RaiseError(403, "NNL", "output list");
  // Without a positive HID the hidden layer gets as many nodes as there are inputs.
  const int32_t h = OptionInt(kHid) > 0 ? OptionInt(kHid) : w;
  // The range is found for inputs and outputs together, so that row t of X and row t of Y come
  // from the same entry.
  std::vector<SeriesLagPair> all(inputs);
  all.insert(all.end(), outputs.begin(), outputs.end());
  const EntryRange range = UsableRange(all, kSmp);
  const int32_t K = RangeCountEntries(&range);
  std::vector<double> X = Gather(inputs, range, K), Y = Gather(outputs, range, K);

  const bool direct = ArgSwitch(kDir);
  const int64_t size = NeuralNetArraySize(w, h, c, direct);
  std::vector<double> net(size, 0.0);
  auto* sav = ArgObject<ArrayDescriptor>(kSav);
  if (sav != nullptr) {
    int32_t rows = 0, columns = 0;
    const bool had = sav->rows > 0;
    const double* old = had ? static_cast<const double*>(ArrayGetData(sav, &rows, &columns)) : nullptr;
    // A trained network of the same shape is trained further.
    if (old != nullptr && rows == size && !ArgSwitch(kRes) && (old[0] == kNetworkTrained || old[0] == kNetworkResume) &&
        old[1] == w && old[2] == h && old[3] == c) {
      // The whole array is copied, old scaling ranges included, but those are overwritten below
      // with the ranges of the present data.
      std::copy(old, old + size, net.begin());
      net[0] = kNetworkResume;
    }
  }
  // Scaling ranges after the weights.
  double* scaling = net.data() + size - 2 * (w + c);
  // Each series has a low and a high value, inputs first. With w = 3 and c = 1 the last 8 elements
  // are used, and the output's pair starts at offset 6.
  for (int32_t i = 0; i < w; ++i) MinMax(&X[static_cast<size_t>(i) * K], K, scaling + 2 * i);
  for (int32_t i = 0; i < c; ++i) {
    double* mm = scaling + 2 * (w + i);
    MinMax(&Y[static_cast<size_t>(i) * K], K, mm);
    // YMI can lower the bottom and YMA can raise the top, but neither can narrow the range, so the
    // scaled outputs stay within 0 to 1.
    if (OptionGiven(kYmi)) mm[0] = std::min(mm[0], OptionReal(kYmi, mm[0]));
    if (OptionGiven(kYma)) mm[1] = std::max(mm[1], OptionReal(kYma, mm[1]));
    const double p = OptionReal(kPad, 0.0);
    if (OptionGiven(kPad) && p > 0 && p < 1) {
      // Widens both ends so that the data fill the share 1 - p of the range. With p = 0.2 and a
      // range of 0 to 8, widen is 1, the range becomes -1 to 9, and the data scale to 0.1 to 0.9.
      const double widen = p * 0.5 / (1 - p) * (mm[1] - mm[0]);
      mm[0] -= widen;
      mm[1] += widen;
    }
  }
  for (int32_t i = 0; i < w; ++i) Scale(&X[static_cast<size_t>(i) * K], K, scaling + 2 * i);
  for (int32_t i = 0; i < c; ++i) Scale(&Y[static_cast<size_t>(i) * K], K, scaling + 2 * (w + i));

  // CVC takes precedence over RSQ. An RSQ outside the open interval 0 to 1 leaves this default in
  // place.
  double criterion = 1e-5;
  if (OptionGiven(kCvc)) {
    criterion = OptionReal(kCvc, criterion);
  } else if (OptionGiven(kRsq)) {
    const double r = OptionReal(kRsq, 0.0);
    if (r > 0 && r < 1) {
      // Zero means that no variance has been found yet, and constant outputs are passed over. The
      // variances are those of the scaled outputs, so the criterion is in the units that training
      // sees: r = 0.9 with a smallest variance of 0.05 gives 0.005.
      double smallest = 0;
      for (int32_t i = 0; i < c; ++i) {
        const double* v = &Y[static_cast<size_t>(i) * K];
        double mean = 0, var = 0;
        for (int32_t t = 0; t < K; ++t) mean += v[t];
        mean /= K;
        for (int32_t t = 0; t < K; ++t) var += (v[t] - mean) * (v[t] - mean);
        var /= K;
        if (var > 0 && (smallest == 0 || var < smallest)) smallest = var;
      }
      criterion = (1 - r) * smallest;
    }
  }

  // The record holds bare pointers into X, Y and net, so these vectors must neither be resized nor
  // go out of scope before training returns.
  NeuralNetSpec spec;
  spec.ni = w;
  spec.nh = h;
  spec.no = c;
  spec.direct = direct ? 1 : 0;
  spec.kappa = kappa;
  spec.phi = phi;
  spec.theta = theta;
  spec.mu = mu;
  spec.activation = static_cast<uint8_t>(OptionInt(kSqu));
  spec.update_mode = static_cast<uint8_t>(OptionInt(kMod));
  spec.rows = K;
  spec.X = X.data();
  spec.Y = Y.data();
  spec.network = net.data();
  spec.network_size = size;
  // A break still leaves the best weights in the saved array.
  struct SaveOnExit {
    ArrayDescriptor* sav;
    // A reference, so that the weights stored are those at the time of destruction. The object is
    // declared after net and is therefore destroyed before it.
    const std::vector<double>& net;
    void Save() {
      auto* out = static_cast<double*>(DimensionArray(sav, static_cast<int32_t>(net.size()), 1, nullptr));
      std::copy(net.begin(), net.end(), out);
    }
    // Saving may run out of memory: after a normal end that is the run's
    // error; while a break unwinds, the break stands and the array is left.
    ~SaveOnExit() noexcept(false) {
      if (sav == nullptr) return;
      // An error from Save can leave through here because the destructor is noexcept(false); a
      // destructor is noexcept by default and would end the program.
      if (std::uncaught_exceptions() == 0) {
        Save();
        return;
      }
      try {
        Save();
      } catch (...) {
      }
    }
  } save{sav, net};
  NeuralNetTrain(spec, OptionInt(kIte), ArgSwitch(kTra), criterion);
}

void NntestInstruction() {
  const std::vector<SeriesLagPair> inputs = CardRegressorPairs();
  const auto* memory = ArgGiven(3) ? static_cast<const ArrayDescriptor*>(Slot(3).value.p) : nullptr;
  if (memory == nullptr) RaiseError(403, "NNTEST", "Memory Vector");
  int32_t rows = 0, columns = 0;
  const auto* values = static_cast<const double*>(ArrayGetData(memory, &rows, &columns));
  // Every element counts, whatever shape the array was written in.
  const auto count = static_cast<int32_t>(CountArrayElements(rows, columns, memory->shape));
  // Works on a copy, so the user's array is not the one handed to the network code.
  std::vector<double> net(values, values + count);
  // Has to come before net[3] is read below.
  if (count < kNetworkHeaderSize) RaiseError(1502, "The network array's length", count, ">=12");
  // The number of outputs stored by training. It is checked for missing and for range before the
  // cast, since converting a double that does not fit an int32_t is undefined; a value that fails
  // counts as 0.
  const int32_t c = IsValidValue(net[3]) && net[3] >= 1 && net[3] < 1e6 ? static_cast<int32_t>(net[3]) : 0;
  const std::vector<SeriesLagPair> outputs = CardRegressorPairs();
  // Only the inputs limit the range, so fitted values can be produced where the outputs have no
  // data.
  const EntryRange range = UsableRange(inputs, kTestSmp);
  const int32_t K = RangeCountEntries(&range);
  const int32_t p = static_cast<int32_t>(inputs.size());
  std::vector<double> X = Gather(inputs, range, K);
  const bool validate = ArgSwitch(kTestVal);
  // Sized for at least one output even when c is 0. The missing values remain unless VAL is on and
  // the output list has c series.
  std::vector<double> Y(static_cast<size_t>(std::max(c, 1)) * K, MissingValue);
  if (validate && static_cast<int32_t>(outputs.size()) == c) Y = Gather(outputs, range, K);
  NeuralNetSpec spec;
  spec.network = net.data();
  spec.network_size = count;
  const double mse = NeuralNetApply(spec, K, p, static_cast<int32_t>(outputs.size()), X.data(), Y.data(), validate);
  // With VAL the mean squared error is the result, and no series is written.
  if (validate) {
    SetReservedValue("%FUNCVAL", mse);
    return;
  }
  for (int32_t i = 0; i < c; ++i) {
    EntryRange r = range;
    EntryValues v = AllocEntryValues(range.first, range.last);
    // k moves on at used entries only, the reverse of the packing in Gather; the skipped entries
    // become missing.
    int32_t k = 0;
    for (int32_t t = range.first; t <= range.last; ++t)
      v[t] = RangeUsesEntry(&range, t) ? Y[static_cast<size_t>(i) * K + k++] : MissingValue;
    // The mask is cleared so that the store covers the skipped entries too, with their missing
    // values.
    r.mask = EntryMask{};
    SeriesStoreRange(SeriesByNumber(outputs[i].series), &r, v);
  }
}

// NNTEST's second card names the output series it writes: created when absent.
int NntestCardField(int32_t card, int32_t) { return card == 1 ? TemplateWord(kParamSeries, tc::SeriesReal) : 0; }

// A range word takes two slots, which is why UsableRange reads slots 1 and 2 and NNTEST finds its
// array in slot 3. A zero ends each template.
constexpr ParamTemplateWord kNnlTemplate[] = {TemplateWord(kParamRange, 0), 0};
constexpr ParamTemplateWord kNntestTemplate[] = {TemplateWord(kParamRange, 0),
                                                 TemplateWord(kParamValue, tc::VectorReal), 0};

}  // namespace

// The position of an option here is the index by which the handlers read it, so a new one needs
// its enumerator at the same place.
static void BuildNeuralNetOptions() {
  const int32_t per_entry = TemplateWord(kParamPerEntry, kTypeReal);
  g_nnl_options = {
      OptSwitch("TRA", 1),
      OptTyped("SMP", per_entry),
      OptSwitch("DIR"),
      OptChoice("SQU", {"LOG", "HT1", "HT2"}, kActivationLogistic),
      OptChoice("MOD", {"EPO", "EXA"}, kUpdatePerEpoch),
      OptTyped("HID", kTypeInteger, 0),
      OptTyped("CVC", kTypeReal),
      OptTyped("RSQ", kTypeReal),
      OptTyped("KAP", kTypeReal),
      OptTyped("THE", kTypeReal),
      OptTyped("PHI", kTypeReal),
      OptTyped("MU", kTypeReal),
      OptTyped("SAV", TemplateWord(kParamSetVariable, tc::VectorReal)),
      OptTyped("XMI", kTypeReal),
      OptTyped("XMA", kTypeReal),
      OptTyped("YMI", kTypeReal),
      OptTyped("YMA", kTypeReal),
      OptSwitch("PRI"),
      OptTyped("ITE", kTypeInteger, 0),
      OptTyped("PAD", kTypeReal),
      OptSwitch("RES"),
  };
  g_nntest_options = {OptTyped("SMP", TemplateWord(kParamPerEntry, kTypeReal)), OptSwitch("VAL")};
}

void RegisterNeuralNetInstructions() {
  RegisterInstruction(ins::NNL, kNnlTemplate, &g_nnl_options, NnlInstruction, BuildNeuralNetOptions);
  RegisterInstruction(ins::NNT, kNntestTemplate, &g_nntest_options, NntestInstruction, BuildNeuralNetOptions);
  SetCardFieldRule(ins::NNT, NntestCardField);
}
