// Neural-net training and application: XOR end to end, the gradients against
// central differences, the adaptive step, the epoch loop and the network array.
#include "numerics/optim/neuralnet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/pump.h"
#include "numerics/random/random.h"

namespace {

using Vec = std::vector<double>;

// A global, because the sink is a plain function registered with a null user pointer and has
// nowhere else to keep its text.
std::vector<std::string> g_lines;
bool CaptureLine(int message, void*, const char* text) {
  if (message == kSinkWriteLine) g_lines.emplace_back(text);
  return true;
}
void IgnoreMessage(const char*) {}

// Printed lines and numbered messages are captured; working storage goes with
// a temporary level of the test's own.
class NeuralNet : public ::testing::Test {
 protected:
  // The previous sinks are kept so that TearDown can put them back, and the buffer is cleared so
  // that no test sees another's output.
  void SetUp() override {
    g_lines.clear();
    old_sink_ = SetOutputSink(CaptureLine, nullptr);
    old_messages_ = SetMessageSink(IgnoreMessage);
    level_ = MemPushTemp();
  }
  // The flush comes first, while CaptureLine is still installed, so a half-finished line does not
  // end up in the restored sink. Popping in a loop also releases levels that a call left open when
  // an error unwound it.
  void TearDown() override {
    FlushOutputLine();
    SetOutputSink(old_sink_);
    SetMessageSink(old_messages_);
    while (MemCurrentLevel() > level_) MemPopTemp();
  }
  // Flushes the pending line, joins the captured ones and empties the buffer, so each call returns
  // just the text printed since the previous call.
  std::string Printed() {
    FlushOutputLine();
    std::string all;
    for (const std::string& l : g_lines) all += l;
    g_lines.clear();
    return all;
  }
  OutputSink old_sink_;
  MessageSink old_messages_ = nullptr;
  int level_ = 0;
};

// XOR with inputs and target already on [0, 1].
const Vec kXorX{0, 0, 1, 1, 0, 1, 0, 1};
// The inputs are column-major, so row t is (X[t], X[4 + t]): (0,0), (0,1), (1,0), (1,1), with
// these targets in the same order.
const Vec kXorY{0, 1, 1, 0};

// The spec holds bare pointers into array and into the caller's X and Y, so both vectors must
// outlive the Net. Moving a Net keeps spec.network valid because the vector's buffer moves along;
// a copy's spec would still point at the original's array.
struct Net {
  Vec array;
  NeuralNetSpec spec;
  // The row count comes from Y alone, so X must hold ni values for each of those rows. The ranges
  // are (low, high) pairs at the very end of the array: with 2 inputs and 1 output they fill the
  // last 6 elements, and the loop sets the highs at size - 5, size - 3 and size - 1.
  Net(int32_t ni, int32_t nh, int32_t no, bool direct, uint8_t activation, const Vec& X, const Vec& Y) {
    array.assign(NeuralNetArraySize(ni, nh, no, direct), 0.0);
    spec.ni = ni;
    spec.nh = nh;
    spec.no = no;
    spec.direct = direct;
    spec.activation = activation;
    spec.rows = static_cast<int32_t>(Y.size() / no);
    spec.X = X.data();
    spec.Y = Y.data();
    spec.network = array.data();
    spec.network_size = static_cast<int64_t>(array.size());
    // Scaling ranges [0, 1] for every input and output.
    for (int32_t i = 0; i < ni + no; ++i) array[array.size() - 2 * (ni + no) + 2 * i + 1] = 1;
  }
};

// Seeding right before training makes the starting weights, and so the whole run, repeatable. The
// tests that pin epoch counts and errors depend on this.
Net TrainedXor(int32_t limit = 0, double threshold = 0.001) {
  Net net(2, 2, 1, false, kActivationLogistic, kXorX, kXorY);
  SeedRandomGenerator(1);
  NeuralNetTrain(net.spec, limit, false, threshold);
  return net;
}

// Outputs of the stored network for the XOR inputs.
Vec ApplyXor(const Vec& array) {
  // Works on copies because NeuralNetApply rescales X in place and takes mutable pointers, while
  // kXorX is shared by the tests.
  Vec stored = array, X = kXorX, Y(4);
  NeuralNetSpec spec;
  spec.network = stored.data();
  spec.network_size = static_cast<int64_t>(stored.size());
  NeuralNetApply(spec, 4, 2, 1, X.data(), Y.data(), false);
  return Y;
}

// Runs the callable under an error trap and returns the code it unwound with, or 0 if it returned
// normally. The trap lives inside the try block, so it is already gone when the handler reads the
// code.
int32_t ErrorOf(const std::function<void()>& run) {
  try {
    ErrorTrapScope trap;
    run();
  } catch (const InterpreterUnwind& u) {
    return u.code;
  }
  return 0;
}

TEST_F(NeuralNet, XorConvergesAndTheStoredNetworkReproducesItsOutputs) {
  Net net = TrainedXor();
  EXPECT_EQ(Printed(), "The weights converged after 160 epochs\nMean Squared Error = 9.994383e-04\n");
  EXPECT_EQ(net.array[0], kNetworkTrained);
  // After the state in element 0 come the input and hidden counts (both 2), the output count, the
  // direct-connection flag and the activation.
  EXPECT_EQ(Vec(net.array.begin() + 1, net.array.begin() + 6), (Vec{2, 2, 1, 0, 1}));

  const Vec out = ApplyXor(net.array);
  // Rounded outputs; their squared misses 0.000081 + 0.000493 + 0.000471 + 0.002948 average to
  // about 0.000998, in line with the printed error.
  const Vec expected{0.0090, 0.9778, 0.9783, 0.0543};
  double sse = 0;
  for (int t = 0; t < 4; ++t) {
    EXPECT_NEAR(out[t], expected[t], 5e-5) << t;
    sse += (out[t] - kXorY[t]) * (out[t] - kXorY[t]);
  }
  EXPECT_NEAR(sse / 4, 9.994383e-04, 5e-10);  // the stored weights are the reported epoch's
  EXPECT_EQ(ApplyXor(net.array), out);

  // Test mode: the same error on the scaled targets; missing targets are skipped.
  Vec X = kXorX, Y = kXorY;
  Y[1] = MissingValue;
  NeuralNetSpec spec;
  spec.network = net.array.data();
  spec.network_size = static_cast<int64_t>(net.array.size());
  const double mse3 = NeuralNetApply(spec, 4, 2, 1, X.data(), Y.data(), true);
  // Row 1 drops out of both the sum and the divisor: about (0.003993 - 0.000493) / 3 = 0.001167.
  EXPECT_NEAR(mse3, (sse - (out[1] - 1) * (out[1] - 1)) / 3, 1e-15);
  X = kXorX;
  // With no target left there is nothing to average, and the result is a missing value instead of
  // a number.
  Y.assign(4, MissingValue);
  EXPECT_TRUE(IsMissing(NeuralNetApply(spec, 4, 2, 1, X.data(), Y.data(), true)));

  Net again = TrainedXor();
  EXPECT_EQ(again.array, net.array);  // same seed, same bits
}

TEST_F(NeuralNet, ResumingAConvergedNetworkStopsAfterOneEpoch) {
  Net net = TrainedXor();
  // Throws away the first training's output so that the check below sees the resumed run alone.
  Printed();
  const Vec trained = net.array;
  // This state makes training start from the stored weights. Their error, 9.994e-04, is already
  // under the 0.001 threshold, so the first epoch ends the run and the state goes back to trained.
  net.array[0] = kNetworkResume;
  SeedRandomGenerator(7);  // resumed weights draw nothing
  NeuralNetTrain(net.spec, 0, false, 0.001);
  EXPECT_EQ(Printed(), "The weights converged after 1 epochs\nMean Squared Error = 9.994383e-04\n");
  EXPECT_EQ(net.array, trained);
}

TEST_F(NeuralNet, EpochLimitRunsOneEpochMoreThanItPrints) {
  // The progress line for epoch 1000 shows that a limit of 999 ran 1000 epochs.
  for (int32_t limit : {998, 999}) {
    Net net(2, 2, 1, false, kActivationLogistic, kXorX, kXorY);
    SeedRandomGenerator(1);
    // A threshold of 0 keeps the run from converging, so the epoch limit ends it.
    NeuralNetTrain(net.spec, limit, true, 0);
    const std::string text = Printed();
    // The two flags must agree: limit 998 stops short of epoch 1000 and prints no such line, limit
    // 999 reaches it.
    EXPECT_EQ(text.find("epochs = 1000, meanSqErr = ") != std::string::npos, limit == 999) << text;
    EXPECT_NE(text.find("Convergence not achieved in " + std::to_string(limit) + " epochs\n"), std::string::npos);
  }
}

TEST_F(NeuralNet, UserBreakLeavesTheBestNetworkWithItsHeader) {
  Net net(2, 2, 1, false, kActivationLogistic, kXorX, kXorY);
  SeedRandomGenerator(1);
  SetPendingBreak();
  // With a threshold of 0 the pending break is what ends this run. The error unwinds out of
  // training, yet the checks below find the break consumed and the array filled in and usable.
  EXPECT_EQ(ErrorOf([&] { NeuralNetTrain(net.spec, 0, false, 0); }), 1506);
  EXPECT_FALSE(PendingBreak());
  EXPECT_EQ(net.array[0], kNetworkTrained);
  EXPECT_EQ(net.array[2], 2);
  const Vec out = ApplyXor(net.array);  // 1000 epochs: far below the 160-epoch error
  for (int t = 0; t < 4; ++t) EXPECT_NEAR(out[t], kXorY[t], 0.02) << t;
}

TEST_F(NeuralNet, StoredWeightsAreTheBestEpochsNotTheLast) {
  // Large steps make the error rise now and then; wherever epoch L did not
  // improve on the best so far, the array after L equals the array after L - 1.
  auto run = [](int32_t limit) {
    // Every call trains from scratch with the same seed, so run(L) repeats run(L - 1) and adds one
    // epoch. That is what makes comparing the two arrays meaningful.
    Net net(2, 2, 1, false, kActivationLogistic, kXorX, kXorY);
    net.spec.kappa = 2;
    net.spec.mu = 0.9;
    SeedRandomGenerator(1);
    NeuralNetTrain(net.spec, limit, false, 0);
    return net.array;
  };
  int rises = 0;
  Vec previous = run(1);
  for (int32_t limit = 2; limit <= 40; ++limit) {
    const Vec now = run(limit);
    Printed();
    if (now == previous) ++rises;
    previous = now;
  }
  // Of the 39 comparisons at least one must find no improvement, or the test shows nothing, and at
  // least one must find some, or the weights were simply stuck.
  EXPECT_GT(rises, 0);
  EXPECT_LT(rises, 39);
}

TEST_F(NeuralNet, PerRowUpdatesPackTheWeightsAfterTheRowsUpdate) {
  // With one row the two modes make the same updates, but per-row mode stores
  // the weights after the epoch's update: one update ahead while the error falls.
  const Vec X{1, 0}, Y{0.8};
  // Printed() is taken inside the lambda so that each result carries the text of its own run.
  auto run = [&](uint8_t mode, int32_t limit) {
    Net net(2, 2, 1, false, kActivationTanh, X, Y);
    net.spec.update_mode = mode;
    SeedRandomGenerator(3);
    NeuralNetTrain(net.spec, limit, false, 0);
    return std::pair{net.array, Printed()};
  };
  for (int32_t limit : {1, 6}) {
    const auto row = run(kUpdatePerRow, limit), epoch = run(kUpdatePerEpoch, limit),
               next = run(kUpdatePerEpoch, limit + 1);
    // The printed errors agree because both modes measure an epoch's error before its update; just
    // the moment of storing the weights differs.
    EXPECT_EQ(row.second, epoch.second);
    EXPECT_EQ(row.first, next.first) << limit;
    EXPECT_NE(row.first, epoch.first) << limit;
  }
}

// Gradient sums are half the derivative of the summed squared error.
TEST_F(NeuralNet, BackpropMatchesCentralDifferences) {
  const int32_t ni = 3, nh = 2, no = 2, T = 5;
  SeedRandomGenerator(5);
  Vec X(ni * T), Y(no * T);
  for (double& v : X) v = UniformRandom() * 2 - 1;
  for (double& v : Y) v = UniformRandom() * 0.8 - 0.4 + 0.1;
  for (uint8_t kind : {kActivationLogistic, kActivationTanh, kActivationHalfTanh}) {
    Net net(ni, nh, no, true, kind, X, Y);
    NeuralNetSpec& s = net.spec;
    // Forward and Backprop are called directly here, without NeuralNetTrain, so the test sets the
    // function pointers itself.
    s.activate = kind == kActivationLogistic ? LogisticActivation
                 : kind == kActivationTanh   ? TanhActivation
                                             : HalfTanhActivation;
    s.derivative = kind == kActivationLogistic ? LogisticDerivative
                   : kind == kActivationTanh   ? TanhDerivative
                                               : HalfTanhDerivative;
    // Each hidden node has a bias and ni weights, 2 * 4 = 8 in all. Each output has a bias, nh
    // hidden weights and, for the direct connections, ni input weights, 2 * 6 = 12 in all.
    Vec W1(nh * (ni + 1)), W2(no * (1 + nh + ni));
    for (double& w : W1) w = UniformRandom() * 2 - 1;
    for (double& w : W2) w = UniformRandom() * 2 - 1;
    // G1 and G2 must start at zero, since Backprop adds each row's contribution to them.
    Vec G1(W1.size()), G2(W2.size()), h(nh), o(no), od(no), hd(nh);
    for (int32_t t = 0; t < T; ++t) {
      NeuralNetForward(s, X.data(), t, W1.data(), W2.data(), h.data(), o.data());
      NeuralNetBackprop(s, X.data(), t, h.data(), W2.data(), Y.data(), o.data(), G1.data(), G2.data(), od.data(),
                        hd.data());
    }
    // Overwrites h and o, which is harmless because the gradient sums are complete by now.
    auto sse = [&] {
      double sum = 0;
      for (int32_t t = 0; t < T; ++t) {
        NeuralNetForward(s, X.data(), t, W1.data(), W2.data(), h.data(), o.data());
        for (int32_t k = 0; k < no; ++k) sum += (o[k] - Y[k * T + t]) * (o[k] - Y[k * T + t]);
      }
      return sum;
    };
    for (auto [W, G] : {std::pair{&W1, &G1}, std::pair{&W2, &G2}}) {
      for (size_t i = 0; i < W->size(); ++i) {
        // The weight is put back from this copy, not by undoing the shift, so rounding does not
        // build up from one weight to the next.
        const double keep = (*W)[i];
        (*W)[i] = keep + 1e-6;
        const double up = sse();
        (*W)[i] = keep - 1e-6;
        const double down = sse();
        (*W)[i] = keep;
        EXPECT_NEAR((*G)[i], 0.5 * (up - down) / 2e-6, 1e-8) << int(kind) << " weight " << i;
      }
    }
  }
}

TEST_F(NeuralNet, ActivationsAndTheirDerivatives) {
  // exp(800) overflows a double, so the output is exactly 0; at -700 the exponential is still
  // finite and the tiny result must survive.
  EXPECT_EQ(LogisticActivation(-800), 0.0);
  EXPECT_EQ(LogisticActivation(-700), 1 / (1 + std::exp(700.0)));
  EXPECT_GT(LogisticActivation(-700), 0.0);
  EXPECT_EQ(LogisticActivation(0), 0.5);
  // The derivatives take the node's output.
  EXPECT_EQ(LogisticDerivative(0.25), 0.1875);
  // Written in terms of the output o: 1 - o * o = 0.75 for tanh, and half of that, 0.375, for the
  // half tanh.
  EXPECT_EQ(TanhDerivative(0.5), 0.75);
  EXPECT_EQ(HalfTanhDerivative(0.5), 0.375);
}

TEST_F(NeuralNet, AdaptiveStepGrowsShrinksAndUndoes) {
  double w = 0, previous = 0, step = 0.1, change = 0;
  // The gradient agrees with the empty memory, so the step grows by a tenth to 0.11 and the weight
  // moves against the gradient. The next call gives 0.11 * 1.1 = 0.121 and a change of -0.121 * 2
  // = -0.242.
  AdaptiveWeightStep(&w, 1, &previous, &step, &change, 0.1, 0.5, 0);
  EXPECT_DOUBLE_EQ(step, 0.11);
  EXPECT_DOUBLE_EQ(w, -0.11);
  AdaptiveWeightStep(&w, 2, &previous, &step, &change, 0.1, 0.5, 0);
  EXPECT_DOUBLE_EQ(step, 0.121);
  EXPECT_DOUBLE_EQ(change, -0.242);
  EXPECT_DOUBLE_EQ(w, -0.352);
  // A sign change halves the step, undoes the last change and clears the memory.
  AdaptiveWeightStep(&w, -1, &previous, &step, &change, 0.1, 0.5, 0);
  EXPECT_DOUBLE_EQ(step, 0.0605);
  EXPECT_DOUBLE_EQ(change, 0.242);
  EXPECT_DOUBLE_EQ(w, -0.11);
  EXPECT_EQ(previous, 0.0);
  AdaptiveWeightStep(&w, -1, &previous, &step, &change, 0.1, 0.5, 0.5);  // counts as agreement
  EXPECT_DOUBLE_EQ(step, 0.06655);
  // The last argument, 0.5, blends half of the previous change with half of the new step times the
  // negated gradient: 0.121 + 0.033275.
  EXPECT_DOUBLE_EQ(change, 0.5 * 0.242 + 0.5 * 0.06655);

  // Growth depends on the old step: 1000 may still grow past 1000, while 1000.5 stays put. At the
  // small end 1e-9 becomes 2e-9, where a tenth more would give 1.1e-9.
  for (auto [start, after] : {std::pair{1000.0, 1100.0}, {1000.5, 1000.5}, {1e-9, 2e-9}}) {
    step = start;
    previous = 1;
    AdaptiveWeightStep(&w, 1, &previous, &step, &change, 0.1, 0.5, 0);
    EXPECT_DOUBLE_EQ(step, after) << start;
  }
}

TEST_F(NeuralNet, ApplyChecksTheNetworkArray) {
  Net net = TrainedXor();
  NeuralNetSpec spec;
  spec.network = net.array.data();
  spec.network_size = static_cast<int64_t>(net.array.size());
  // Large enough for the widest shapes tried below, 4 x 3 inputs and 4 x 2 outputs.
  Vec X(12), Y(8);
  // Dimensions that disagree with a well-formed network give 1217; an array that is itself
  // malformed gives 1502.
  EXPECT_EQ(ErrorOf([&] { NeuralNetApply(spec, 4, 3, 1, X.data(), Y.data(), false); }), 1217);
  EXPECT_EQ(ErrorOf([&] { NeuralNetApply(spec, 4, 2, 2, X.data(), Y.data(), false); }), 1217);
  spec.network_size -= 1;
  EXPECT_EQ(ErrorOf([&] { NeuralNetApply(spec, 4, 2, 1, X.data(), Y.data(), false); }), 1502);
  spec.network_size += 1;
  // A hidden count that is zero, fractional or too large for the array, a direct flag other than 0
  // or 1, an unknown activation and a missing input count.
  for (auto [index, value] : {std::pair{2, 0.0}, {2, 2.5}, {2, 1e9}, {4, 2.0}, {5, 4.0}, {1, MissingValue}}) {
    // A fresh copy each round, so that one bad element alone causes the error.
    Vec bad = net.array;
    bad[index] = value;
    spec.network = bad.data();
    EXPECT_EQ(ErrorOf([&] { NeuralNetApply(spec, 4, 2, 1, X.data(), Y.data(), false); }), 1502) << index;
  }
}

TEST_F(NeuralNet, ApplyScalesWithTheStoredRanges) {
  // One input, one output; the input range [5, 5] counts as width 1.
  Vec array(NeuralNetArraySize(1, 1, 1, false), 0.0);
  array[1] = array[2] = array[3] = 1;
  array[5] = kActivationLogistic;
  const Vec weights{0.5, 2, -1, 3};  // hidden bias, weight; output bias, weight
  std::copy(weights.begin(), weights.end(), array.begin() + kNetworkHeaderSize);
  const size_t ranges = kNetworkHeaderSize + weights.size();
  array[ranges] = 5;
  array[ranges + 1] = 5;
  // The output range [10, 14] maps a network output o to 10 + 4 * o.
  array[ranges + 2] = 10;
  array[ranges + 3] = 14;
  NeuralNetSpec spec;
  spec.network = array.data();
  spec.network_size = static_cast<int64_t>(array.size());
  Vec X{5, 7}, Y(2);
  NeuralNetApply(spec, 2, 1, 1, X.data(), Y.data(), false);
  // The inputs are rescaled in place with width 1, as (5 - 5) / 1 = 0 and (7 - 5) / 1 = 2, and the
  // loop below relies on these new values. For the first row h is about 0.622, the network output
  // 0.704 and Y about 12.82.
  EXPECT_EQ(X, (Vec{0, 2}));
  for (int t = 0; t < 2; ++t) {
    const double h = LogisticActivation(0.5 + 2 * X[t]);
    EXPECT_DOUBLE_EQ(Y[t], 10 + 4 * LogisticActivation(-1 + 3 * h)) << t;
  }
}

TEST_F(NeuralNet, TrainRejectsAnArrayTooShortForTheNetwork) {
  Net net(2, 2, 1, false, kActivationLogistic, kXorX, kXorY);
  net.spec.network_size -= 1;
  EXPECT_EQ(ErrorOf([&] { NeuralNetTrain(net.spec, 0, false, 0.001); }), 1502);
  // The right size is restored first, so the second error comes from the empty hidden layer alone.
  net.spec.network_size += 1;
  net.spec.nh = 0;
  EXPECT_EQ(ErrorOf([&] { NeuralNetTrain(net.spec, 0, false, 0.001); }), 1502);
}

}  // namespace
