// Feed-forward networks with one hidden layer: forward pass, backpropagation of
// the squared error, a per-weight adaptive step with momentum, the epoch loop,
// and the network array that keeps a trained network.
//
// Network array (doubles):
//   [0] format code: 1000 after training; 1001 makes the next training start
//       from the weights stored here
//   [1] [2] [3] inputs ni, hidden nodes nh, outputs no; [4] direct connections
//   (0/1); [5] activation kind (1, 2, 3); [6] .. [11] left alone
//   from [12]: for each hidden node its bias and ni input weights; then for each
//   output its bias, nh hidden weights and (direct) ni input weights; then each
//   input's minimum and maximum; then each output's minimum and maximum.
#pragma once
#include <cstdint>

inline constexpr double kNetworkTrained = 1000;
inline constexpr double kNetworkResume = 1001;
inline constexpr int32_t kNetworkHeaderSize = 12;

enum NeuralActivation : uint8_t { kActivationLogistic = 1, kActivationTanh = 2, kActivationHalfTanh = 3 };
enum NeuralUpdateMode : uint8_t { kUpdatePerEpoch = 1, kUpdatePerRow = 2 };

using ActivationFn = double (*)(double x);
// Receives the node's output value y.
using ActivationDerivativeFn = double (*)(double y);

double LogisticActivation(double x);  // 0 below -700
double LogisticDerivative(double y);  // (1 - y) y
double TanhActivation(double x);
double TanhDerivative(double y);  // 1 - y^2
double HalfTanhActivation(double x);
double HalfTanhDerivative(double y);  // (1 - y^2) / 2

struct NeuralNetSpec {
  int32_t ni = 0, nh = 0, no = 0;
  uint8_t direct = 0;
  double kappa = 0.1;  // first step size, and its growth factor 1 + kappa
  double phi = 0.5;    // shrink factor of a step size
  double theta = 0.7;  // kept for the caller; training does not read it
  double mu = 0;       // momentum
  uint8_t activation = kActivationLogistic;
  uint8_t update_mode = kUpdatePerEpoch;
  int32_t rows = 0;
  const double* X = nullptr;  // ni columns of rows values
  const double* Y = nullptr;  // no columns of rows values
  double* network = nullptr;
  int64_t network_size = 0;         // doubles available at network
  ActivationFn activate = nullptr;  // both set from activation by the engine
  ActivationDerivativeFn derivative = nullptr;
};

// Doubles the network array needs for these sizes.
int64_t NeuralNetArraySize(int32_t ni, int32_t nh, int32_t no, bool direct);

// Trains until the previous epoch's mean squared error is at most threshold,
// or past epoch_limit (below 1: no limit), and prints the outcome. Every 1000
// epochs it prints a progress line (when asked) and polls for a user break,
// which becomes error 1506 once the array holds the best weights and header.
void NeuralNetTrain(NeuralNetSpec& spec, int32_t epoch_limit, bool progress, double threshold);

// Applies the network in spec.network (its header gives nh, direct connections
// and the activation; ni and no must match, else error 1217). X (ni columns of
// T values) is scaled in place. Test mode returns the mean squared error over
// the valid targets in Y on the scaled scale (missing value when none is
// valid); otherwise Y receives the outputs on the original scale and the
// result is 0.
double NeuralNetApply(NeuralNetSpec& spec, int32_t T, int32_t ni, int32_t no, double* X, double* Y, bool test);

// The pieces, exposed for testing. W1: nh rows of (bias, ni weights); W2: no
// rows of (bias, nh weights[, ni weights]).
void NeuralNetForward(const NeuralNetSpec& spec, const double* X, int32_t row, const double* W1, const double* W2,
                      double* hidden, double* outputs);
// Adds one row's gradients of 1/2 the squared error to G1 and G2;
// output_delta (no) and hidden_delta (nh) are work.
void NeuralNetBackprop(const NeuralNetSpec& spec, const double* X, int32_t row, const double* hidden, const double* W2,
                       const double* Y, const double* outputs, double* G1, double* G2, double* output_delta,
                       double* hidden_delta);
// One weight: gradient sum g, previous gradient *previous, step *step, last change *change.
void AdaptiveWeightStep(double* weight, double g, double* previous, double* step, double* change, double kappa,
                        double phi, double mu);
void NeuralNetPackWeights(const NeuralNetSpec& spec, const double* W1, const double* W2);
void NeuralNetWriteHeader(const NeuralNetSpec& spec);
// Reads nh, no, ni, direct connections and the activation into spec after
// checking them and the array's size (error 1502).
void NeuralNetReadHeader(NeuralNetSpec& spec);
