// Neural-net training by backpropagation with adaptive per-weight steps.
#include "numerics/optim/neuralnet.h"

#include <cmath>
#include <cstring>
#include <exception>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/pump.h"
#include "numerics/random/random.h"

namespace {

// Trains and applies a network with one hidden layer whose weights sit in one flat array of
// doubles. Training checks the sizes, picks the activation pair and loads or sets the starting
// weights; each epoch then runs a forward pass and backpropagation per row, adding to gradient
// sums that an update turns into weight changes and clears. The array receives the working weights
// whenever an epoch has the lowest error so far, and its header when training ends or is broken
// off. Applying starts from that header, whose sizes fix where weights and ranges lie, and runs
// the same forward pass on scaled inputs.
constexpr double kStartMse = 1000000;
constexpr int64_t kPollEpochs = 1000;
constexpr int32_t kMaxCount = 1 << 24;  // keeps the array size far from overflow
constexpr const char* kCountRange = "from 1 to 16777216";

int32_t HiddenRowLength(const NeuralNetSpec& s) { return s.ni + 1; }
int32_t OutputRowLength(const NeuralNetSpec& s) { return 1 + s.nh + (s.direct ? s.ni : 0); }
// The cast comes before the multiplication because two counts near 2^24 give a product near 2^48,
// beyond int32_t.
int64_t HiddenWeightCount(const NeuralNetSpec& s) { return static_cast<int64_t>(s.nh) * HiddenRowLength(s); }
int64_t OutputWeightCount(const NeuralNetSpec& s) { return static_cast<int64_t>(s.no) * OutputRowLength(s); }

// Blocks start at zero because backpropagation adds to the gradient sums, and a zero previous
// gradient makes the first update count as agreement. A count of 0 still requests one double.
double* TempDoubles(int64_t count) {
  double* p = static_cast<double*>(MemAllocTemp(count > 0 ? count : 1, sizeof(double)));
  std::memset(p, 0, sizeof(double) * (count > 0 ? count : 1));
  return p;
}

// Has to run before a forward or backward pass, since both call through these pointers. A kind
// outside the enum gets the logistic pair.
void SelectActivation(NeuralNetSpec& s) {
  switch (s.activation) {
    case kActivationTanh:
      s.activate = TanhActivation;
      s.derivative = TanhDerivative;
      break;
    case kActivationHalfTanh:
      s.activate = HalfTanhActivation;
      s.derivative = HalfTanhDerivative;
      break;
    default:
      s.activate = LogisticActivation;
      s.derivative = LogisticDerivative;
      break;
  }
}

void CheckCount(const char* what, int64_t value) {
  if (value < 1 || value > kMaxCount) RaiseError(1502, what, value, kCountRange);
}

// The required length includes the minimum and maximum of each input and output. Training neither
// reads nor writes those ranges, but NeuralNetApply depends on them.
void CheckArraySize(const NeuralNetSpec& s) {
  const int64_t need = NeuralNetArraySize(s.ni, s.nh, s.no, s.direct != 0);
  if (s.network_size < need)
    RaiseError(1502, "The network array's length", s.network_size, FormatToString(">=%ld", need));
}

// The ten weight arrays of training: weights, gradient sums, previous
// gradients, step sizes and last changes of each layer.
struct Layer {
  // Element i of all five arrays belongs to the same weight, in the row order of the network
  // array, so packing and resuming are plain copies.
  int64_t count = 0;
  double *w = nullptr, *g = nullptr, *previous = nullptr, *step = nullptr, *change = nullptr;
  void Allocate(int64_t n, double kappa) {
    count = n;
    w = TempDoubles(n);
    g = TempDoubles(n);
    previous = TempDoubles(n);
    step = TempDoubles(n);
    change = TempDoubles(n);
    for (int64_t i = 0; i < n; ++i) step[i] = kappa;
  }
  void Update(const NeuralNetSpec& s) {
    for (int64_t i = 0; i < count; ++i) {
      AdaptiveWeightStep(&w[i], g[i], &previous[i], &step[i], &change[i], s.kappa, s.phi, s.mu);
      // Backpropagation only adds, so the sum must return to 0 before the next row or epoch.
      g[i] = 0;
    }
  }
};

void NeuralNetUpdateWeights(const NeuralNetSpec& s, Layer& hidden, Layer& output) {
  hidden.Update(s);
  output.Update(s);
}

// A resumed start takes the layout from the spec and does not look at the stored counts, so ni,
// nh, no and direct must be those the weights were saved with.
void InitialWeights(const NeuralNetSpec& s, Layer& hidden, Layer& output) {
  if (s.network[0] == kNetworkResume) {
    const double* stored = s.network + kNetworkHeaderSize;
    std::memcpy(hidden.w, stored, sizeof(double) * hidden.count);
    std::memcpy(output.w, stored + hidden.count, sizeof(double) * output.count);
    return;
  }
  // Centring and dividing by ni keeps the first weighted sums small however many inputs there are:
  // a draw of 0.9 with ni = 4 gives 0.1.
  for (int64_t i = 0; i < hidden.count; ++i) hidden.w[i] = (UniformRandom() - 0.5) / s.ni;
  const int32_t len = OutputRowLength(s);
  for (int32_t k = 0; k < s.no; ++k) {
    double* row = output.w + static_cast<int64_t>(k) * len;
    // The bias and hidden weights alternate in sign: nh = 3 gives -1, 1, -1, 1, the first being
    // the bias. Only the direct weights behind them are random.
    for (int32_t j = 0; j <= s.nh; ++j) row[j] = j % 2 == 0 ? -1 : 1;
    for (int32_t j = s.nh + 1; j < len; ++j) row[j] = (UniformRandom() - 0.5) / (s.nh + s.ni);
  }
}

// Writes the header when training is left by an error (a user break), so the
// array keeps a usable network.
struct HeaderOnUnwind {
  const NeuralNetSpec& spec;
  // Counted at construction, so that an exception already in flight when training starts is not
  // mistaken for one that leaves it.
  int exceptions = std::uncaught_exceptions();
  ~HeaderOnUnwind() {
    if (std::uncaught_exceptions() > exceptions) NeuralNetWriteHeader(spec);
  }
};

}  // namespace

// Below -700 the exponential nears the largest double and would soon overflow, so the limit value
// 0 is returned directly. Large positive x needs no such cut, as exp(-x) just goes to 0.
double LogisticActivation(double x) { return x < -700 ? 0.0 : 1.0 / (1.0 + std::exp(-x)); }
double LogisticDerivative(double y) { return (1.0 - y) * y; }
double TanhActivation(double x) { return std::tanh(x); }
double TanhDerivative(double y) { return 1.0 - y * y; }
double HalfTanhActivation(double x) { return std::tanh(x / 2.0); }
// Like the other derivatives it takes the node's output, which saves evaluating the activation
// again; the factor 0.5 comes from the x / 2 inside the tanh.
double HalfTanhDerivative(double y) { return 0.5 * (1.0 - y * y); }

// With ni = 2, nh = 3, no = 1 and direct connections: 12 header values + 9 hidden weights + 6
// output weights + 4 input range values + 2 output range values = 33.
int64_t NeuralNetArraySize(int32_t ni, int32_t nh, int32_t no, bool direct) {
  const int64_t i = ni, h = nh, o = no;
  return kNetworkHeaderSize + (i + 1) * h + (h + 1 + (direct ? i : 0)) * o + 2 * i + 2 * o;
}

// X is stored by column, so input i of a row lies at i * rows + row. The outputs pass through the
// activation too, so they stay within its range, 0 to 1 for the logistic.
void NeuralNetForward(const NeuralNetSpec& spec, const double* X, int32_t row, const double* W1, const double* W2,
                      double* hidden, double* outputs) {
  const int64_t T = spec.rows;
  const int32_t l1 = HiddenRowLength(spec), l2 = OutputRowLength(spec);
  for (int32_t j = 0; j < spec.nh; ++j) {
    const double* w = W1 + static_cast<int64_t>(j) * l1;
    double s = w[0];
    for (int32_t i = 0; i < spec.ni; ++i) s += w[1 + i] * X[i * T + row];
    hidden[j] = spec.activate(s);
  }
  for (int32_t k = 0; k < spec.no; ++k) {
    const double* w = W2 + static_cast<int64_t>(k) * l2;
    double s = w[0];
    for (int32_t j = 0; j < spec.nh; ++j) s += w[1 + j] * hidden[j];
    if (spec.direct)
      for (int32_t i = 0; i < spec.ni; ++i) s += w[1 + spec.nh + i] * X[i * T + row];
    outputs[k] = spec.activate(s);
  }
}

// Needs hidden and outputs from a forward pass on the same row with the same weights, so no update
// may come between the two calls. A logistic output of 0.8 against a target of 1 gives the delta
// -0.2 * 0.16 = -0.032.
void NeuralNetBackprop(const NeuralNetSpec& spec, const double* X, int32_t row, const double* hidden, const double* W2,
                       const double* Y, const double* outputs, double* G1, double* G2, double* output_delta,
                       double* hidden_delta) {
  const int64_t T = spec.rows;
  const int32_t l1 = HiddenRowLength(spec), l2 = OutputRowLength(spec);
  for (int32_t k = 0; k < spec.no; ++k) {
    const double d = (outputs[k] - Y[k * T + row]) * spec.derivative(outputs[k]);
    output_delta[k] = d;
    double* g = G2 + static_cast<int64_t>(k) * l2;
    g[0] += d;
    for (int32_t j = 0; j < spec.nh; ++j) g[1 + j] += d * hidden[j];
    if (spec.direct)
      for (int32_t i = 0; i < spec.ni; ++i) g[1 + spec.nh + i] += d * X[i * T + row];
  }
  // A hidden node has no target; its error is the sum of the output deltas weighted by its
  // outgoing weights, which is why the output loop must finish first. The + 1 skips the bias in
  // each W2 row.
  for (int32_t j = 0; j < spec.nh; ++j) {
    double s = 0;
    for (int32_t k = 0; k < spec.no; ++k) s += output_delta[k] * W2[static_cast<int64_t>(k) * l2 + 1 + j];
    const double d = spec.derivative(hidden[j]) * s;
    hidden_delta[j] = d;
    double* g = G1 + static_cast<int64_t>(j) * l1;
    g[0] += d;
    for (int32_t i = 0; i < spec.ni; ++i) g[1 + i] += d * X[i * T + row];
  }
}

void AdaptiveWeightStep(double* weight, double g, double* previous, double* step, double* change, double kappa,
                        double phi, double mu) {
  // While the gradient keeps its sign the step grows, up to the first value above 1000; a sign
  // change means a minimum was passed, so the step shrinks and the last change is taken back. With
  // kappa 0.1, phi 0.5, mu 0 and step 0.1, g = 2 makes the step 0.11 and the change -0.22; g = -1
  // next makes the step 0.055 and the change +0.22, which restores the weight.
  if (g * *previous >= 0) {
    if (*step < 1e-8)
      *step /= phi;
    else if (*step <= 1000)
      *step *= 1 + kappa;
    *previous = g;
    *change = mu * *change - (1 - mu) * *step * g;
  } else {
    *step *= phi;
    *previous = 0;  // the next comparison counts as agreement
    *change = -*change;
  }
  *weight += *change;
}

void NeuralNetPackWeights(const NeuralNetSpec& spec, const double* W1, const double* W2) {
  double* out = spec.network + kNetworkHeaderSize;
  const int64_t n1 = HiddenWeightCount(spec);
  std::memcpy(out, W1, sizeof(double) * n1);
  std::memcpy(out + n1, W2, sizeof(double) * OutputWeightCount(spec));
}

// Stamps the trained code over a resume code, so a later training starts afresh unless the caller
// sets the resume code again.
void NeuralNetWriteHeader(const NeuralNetSpec& spec) {
  double* a = spec.network;
  a[0] = kNetworkTrained;
  a[1] = spec.ni;
  a[2] = spec.nh;
  a[3] = spec.no;
  a[4] = spec.direct ? 1 : 0;
  a[5] = spec.activation;
}

void NeuralNetReadHeader(NeuralNetSpec& spec) {
  const int64_t header_size = kNetworkHeaderSize;
  // Must precede the field reads below, which index into the header.
  if (spec.network_size < header_size)
    RaiseError(1502, "The network array's length", spec.network_size, FormatToString(">=%ld", header_size));
  const double* a = spec.network;
  // Whole numbers in range only: a count read from the array decides how far
  // the weights reach.
  auto field = [&](int index, const char* what, int64_t low, int64_t high, const char* must) {
    const double v = a[index];
    if (!(IsValidValue(v) && v == std::floor(v) && v >= low && v <= high)) {
      // Converting a double beyond the int64_t range is undefined, so a missing or huge value is
      // reported as -1.
      const int64_t shown = IsValidValue(v) && std::fabs(v) < 1e15 ? static_cast<int64_t>(v) : -1;
      RaiseError(1502, what, shown, must);
    }
    return static_cast<int32_t>(v);
  };
  spec.ni = field(1, "The network's input count", 1, kMaxCount, kCountRange);
  spec.nh = field(2, "The network's hidden node count", 1, kMaxCount, kCountRange);
  spec.no = field(3, "The network's output count", 1, kMaxCount, kCountRange);
  spec.direct = static_cast<uint8_t>(field(4, "The network's direct-connection flag", 0, 1, "0 or 1"));
  spec.activation = static_cast<uint8_t>(field(5, "The network's activation kind", 1, 3, "1, 2 or 3"));
}

// X and Y are used as they stand, while NeuralNetApply scales by the stored ranges, so the
// training data must already be on that scale for the two to agree.
void NeuralNetTrain(NeuralNetSpec& spec, int32_t epoch_limit, bool progress, double threshold) {
  CheckCount("The number of inputs", spec.ni);
  CheckCount("The number of hidden nodes", spec.nh);
  CheckCount("The number of outputs", spec.no);
  CheckCount("The number of rows", spec.rows);
  CheckArraySize(spec);
  SelectActivation(spec);
  Layer hidden_layer, output_layer;
  hidden_layer.Allocate(HiddenWeightCount(spec), spec.kappa);
  output_layer.Allocate(OutputWeightCount(spec), spec.kappa);
  double* hidden = TempDoubles(spec.nh);
  double* outputs = TempDoubles(spec.no);
  double* output_delta = TempDoubles(spec.no);
  double* hidden_delta = TempDoubles(spec.nh);
  InitialWeights(spec, hidden_layer, output_layer);

  // Created only after the checks and the starting weights, so an error raised there leaves the
  // array's header untouched.
  HeaderOnUnwind header_guard{spec};
  const int64_t T = spec.rows;
  double previous_mse = kStartMse, best = kStartMse;
  int64_t epoch = 0;
  bool converged = false;
  do {
    // Tests the epoch before, so the count printed at convergence is of completed epochs.
    if (previous_mse <= threshold) {
      converged = true;
      break;
    }
    double sum = 0;
    for (int32_t t = 0; t < spec.rows; ++t) {
      NeuralNetForward(spec, spec.X, t, hidden_layer.w, output_layer.w, hidden, outputs);
      NeuralNetBackprop(spec, spec.X, t, hidden, output_layer.w, spec.Y, outputs, hidden_layer.g, output_layer.g,
                        output_delta, hidden_delta);
      if (spec.update_mode == kUpdatePerRow) NeuralNetUpdateWeights(spec, hidden_layer, output_layer);
      // The outputs buffer still holds the forward pass results, even when the weights were just
      // updated for this row.
      for (int32_t k = 0; k < spec.no; ++k) {
        const double e = outputs[k] - spec.Y[k * T + t];
        sum += e * e;
      }
    }
    const double mse = sum / (static_cast<double>(T) * spec.no);
    // The first epoch is stored whatever its error, so the array holds weights before any poll can
    // break off the run.
    if (epoch == 0 || mse < best) {
      NeuralNetPackWeights(spec, hidden_layer.w, output_layer.w);
      best = mse;
    }
    // Follows the packing, because the error just measured belongs to the weights before this
    // update.
    if (spec.update_mode != kUpdatePerRow) NeuralNetUpdateWeights(spec, hidden_layer, output_layer);
    ++epoch;
    if (epoch % kPollEpochs == 0) {
      if (progress) OutputPrintf("epochs = %ld, meanSqErr = %le\n", epoch, best);
      PumpMessagesPeriodically(1);
    }
    previous_mse = mse;
  } while (epoch_limit < 1 || epoch <= epoch_limit);
  if (converged || epoch_limit < 1)
    OutputPrintf("The weights converged after %ld epochs\n", epoch);
  else
    OutputPrintf("Convergence not achieved in %ld epochs\n", epoch_limit);
  // This is the error of the stored weights, which may come from an earlier epoch than the last.
  OutputPrintf("Mean Squared Error = %le\n", best);
  NeuralNetWriteHeader(spec);
}

double NeuralNetApply(NeuralNetSpec& spec, int32_t T, int32_t ni, int32_t no, double* X, double* Y, bool test) {
  NeuralNetReadHeader(spec);
  if (spec.ni != ni || spec.no != no) RaiseError(1217, spec.ni, spec.no, ni, no);
  // Possible only now that the header has given nh and direct; the pointers below rely on it.
  CheckArraySize(spec);
  SelectActivation(spec);
  // The forward pass uses rows as the column stride of X.
  spec.rows = T;
  const double* W1 = spec.network + kNetworkHeaderSize;
  const double* W2 = W1 + HiddenWeightCount(spec);
  const double* input_range = W2 + OutputWeightCount(spec);
  const double* output_range = input_range + 2 * static_cast<int64_t>(ni);
  // A constant column has no spread; a divisor of 1 maps its value to 0 instead of dividing by
  // zero.
  auto range = [](const double* minmax) { return minmax[1] == minmax[0] ? 1.0 : minmax[1] - minmax[0]; };
  for (int32_t i = 0; i < ni; ++i) {
    const double* mm = input_range + 2 * i;
    const double r = range(mm);
    double* x = X + static_cast<int64_t>(i) * T;
    // With a minimum of 10 and a maximum of 30, 15 becomes 0.25. The caller's X is overwritten, so
    // passing it in again would scale it twice.
    for (int32_t t = 0; t < T; ++t) x[t] = (x[t] - mm[0]) / r;
  }
  double* hidden = TempDoubles(spec.nh);
  double* outputs = TempDoubles(no);
  double sum = 0;
  int64_t valid = 0;
  for (int32_t t = 0; t < T; ++t) {
    NeuralNetForward(spec, X, t, W1, W2, hidden, outputs);
    for (int32_t k = 0; k < no; ++k) {
      const double* mm = output_range + 2 * k;
      double& y = Y[static_cast<int64_t>(k) * T + t];
      if (!test) {
        y = outputs[k] * range(mm) + mm[0];
      } else if (IsValidValue(y)) {
        const double e = outputs[k] - (y - mm[0]) / range(mm);
        sum += e * e;
        ++valid;
      }
    }
  }
  if (!test) return 0;
  return valid == 0 ? MissingValue : sum / valid;
}
