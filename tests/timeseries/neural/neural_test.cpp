// NNL and NNTEST run as programs, against the network engine called directly.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/workspace/arrays.h"
#include "numerics/optim/neuralnet.h"
#include "numerics/random/random.h"
#include "tests/program_fixture.h"

namespace {

// Runs short NNL and NNTEST programs and compares their results with the engine called directly,
// with outputs worked out beforehand and with each other. Status clears the last error number,
// runs the text with echo off and returns the run's status, so an error number read through it
// belongs to that run. Array copies a result out of the workspace, so the vectors stay usable when
// a later Status call runs another program.
class NeuralRunTest : public ProgramRunTest {
 protected:
  NeuralRunTest() : ProgramRunTest("neural") {}
  int Status(const std::string& text, int32_t* error = nullptr) {
    SetLastErrorNumber(0);
    int status = -1;
    ProgramRunTest::Run("ENV NOECHO\n" + text, &status);
    if (error != nullptr) *error = LastErrorNumber();
    return status;
  }
  std::vector<double> Array(const char* name) {
    auto* a = Variable<ArrayDescriptor>(name);
    if (a == nullptr) return {};
    int32_t rows = 0, columns = 0;
    const auto* v = static_cast<const double*>(ArrayGetData(a, &rows, &columns));
    return std::vector<double>(v, v + rows);
  }
};

// X1 is 1, 2, 3, 4, X2 is 0.5, -1, 2, 0 and Y is 15, 12, 18, 16. The ranges and expected numbers
// in the tests depend on these values.
const char* const kData =
    "ALLOCATE 4\nSET X1 = T\nSET X2 = %IF(T==1,0.5,%IF(T==2,-1.0,%IF(T==3,2.0,0.0)))\n"
    "SET Y = %IF(T==1,15.0,%IF(T==2,12.0,%IF(T==3,18.0,16.0)))\n";

TEST_F(NeuralRunTest, TrainingIsTheEngineOnTheScaledData) {
  ASSERT_EQ(Status(std::string(kData) + "SEED 5\nNNL(HID=2,SAV=NET,ITE=300,NOTRACE) 1 4\n# X1 X2\n# Y\n"), 0);
  const std::vector<double> net = Array("NET");
  // 12 leading entries, 9 weights with biases (2 x 3 into the hidden nodes, 3 into the output) and
  // a low and high for 3 variables: 12 + 9 + 6 = 27.
  ASSERT_EQ(net.size(), 27u);
  // X1 on [1, 4], X2 on [-1, 2], Y on [12, 18], each scaled to [0, 1].
  std::vector<double> X(8);
  for (int i = 0; i < 4; ++i) {
    X[i] = (i + 1 - 1.0) / 3.0;
    X[4 + i] = ((i == 0 ? 0.5 : i == 1 ? -1.0 : i == 2 ? 2.0 : 0.0) + 1) / 3.0;
  }
  std::vector<double> Y{(15 - 12) / 6.0, 0, 1, (16 - 12) / 6.0};
  std::vector<double> direct(27, 0.0);
  const double scaling[] = {1, 4, -1, 2, 12, 18};
  // The engine gets data that is already scaled, so the ranges are stored here by hand, from 12 +
  // 9 = 21 on.
  std::copy(scaling, scaling + 6, direct.begin() + 21);
  NeuralNetSpec spec;
  spec.ni = 2;
  spec.nh = 2;
  spec.no = 1;
  spec.rows = 4;
  spec.X = X.data();
  spec.Y = Y.data();
  spec.network = direct.data();
  spec.network_size = 27;
  // Must equal the program's SEED 5: the comparison is exact, so both trainings need the same
  // random draws.
  SeedRandomGenerator(5);
  NeuralNetTrain(spec, 300, false, 1e-5);
  for (size_t i = 0; i < 27; ++i) EXPECT_EQ(net[i], direct[i]) << i;

  // Direct connections add w c = 2 weights; PAD=0.5 widens [12, 18] by 3 each
  // side; YMI and YMA only widen.
  ASSERT_EQ(Status(std::string(kData) +
                   "NNL(SAV=N2,DIR,PAD=0.5,ITE=5,NOTRACE) 1 4\n# X1 X2\n# Y\n"
                   "NNL(SAV=N3,YMI=13,YMA=25,ITE=5,NOTRACE) 1 4\n# X1 X2\n# Y\n"),
            0);
  const std::vector<double> n2 = Array("N2"), n3 = Array("N3");
  // The two direct weights move the Y range from entries 25 and 26 to 27 and 28.
  ASSERT_EQ(n2.size(), 29u);
  EXPECT_DOUBLE_EQ(n2[27], 9);
  EXPECT_DOUBLE_EQ(n2[28], 21);
  EXPECT_DOUBLE_EQ(n3[25], 12);
  EXPECT_DOUBLE_EQ(n3[26], 25);
}

TEST_F(NeuralRunTest, ASecondTrainingContinuesUnlessRestarted) {
  const std::string train = "NNL(HID=2,SAV=NET,ITE=1,NOTRACE) 1 4\n# X1 X2\n# Y\n";
  // Reseeding before each training leaves the starting network as the only difference: the second
  // continues from NET, the third has RES and must repeat the first.
  ASSERT_EQ(Status(std::string(kData) + "SEED 5\n" + train + "COMPUTE ONCE = NET\nSEED 5\n" + train +
                   "COMPUTE TWICE = NET\nSEED 5\nNNL(HID=2,SAV=NET,ITE=1,NOTRACE,RES) 1 4\n# X1 X2\n# Y\n"),
            0);
  const std::vector<double> once = Array("ONCE"), twice = Array("TWICE"), fresh = Array("NET");
  ASSERT_EQ(once.size(), 27u);
  EXPECT_EQ(once, fresh);
  EXPECT_NE(once, twice);
}

TEST_F(NeuralRunTest, ApplyingAGivenNetwork) {
  const std::string net =
      "DECLARE VECTOR NET(27)\nCOMPUTE NET = ||1001,2,2,1,0,1,0,0,0,0,0,0,0.1,0.5,-0.3,-0.2,0.8,0.4,0.05,1.2,-0.7,"
      "0,4,-1,2,10,20||\nSET OUT = 0\n";
  ASSERT_EQ(Status(std::string(kData) + net +
                   "NNTEST 1 4 NET\n# X1 X2\n# OUT\nDECLARE VECTOR O(4)\nEWISE O(I) = OUT(I)\n"
                   "SET OUT = 0\nNNTEST(VAL) 1 4 NET\n# X1 X2\n# Y\nCOMPUTE Z = OUT(1), F = %FUNCVAL\n"),
            0);
  // A forward pass written out in numpy.
  const double expected[] = {15.714098583020515, 15.912311684271387, 15.546271495633206, 15.80317226448718};
  const std::vector<double> o = Array("O");
  ASSERT_EQ(o.size(), 4u);
  // For t = 1 the inputs scale to 0.25 and 0.5. The hidden sums 0.1 + 0.125 - 0.15 = 0.075 and
  // -0.2 + 0.2 + 0.2 = 0.2 pass through the logistic curve to 0.5187 and 0.5498. Then 0.05 + 1.2 *
  // 0.5187 - 0.7 * 0.5498 = 0.2876 gives 0.5714, which is 15.714 on [10, 20].
  for (int t = 0; t < 4; ++t) EXPECT_NEAR(o[t], expected[t], 4e-15 * expected[t]);
  // The mean squared error in scaled units: on [10, 20] the targets are 0.5, 0.2, 0.8 and 0.6, and
  // the squared errors sum to 0.21876 over 4 rows.
  EXPECT_NEAR(*Variable<double>("F"), 0.054689110579418804, 1e-16);
  EXPECT_EQ(*Variable<double>("Z"), 0.0);  // nothing written
  // The network written in place is read whole.
  std::string literal = net.substr(net.find("||"));
  literal = literal.substr(0, literal.rfind("||") + 2);
  ASSERT_EQ(Status(std::string(kData) + "SET OUT = 0\nNNTEST 1 4 " + literal +
                   "\n# X1 X2\n# OUT\nDECLARE VECTOR O(4)\nEWISE O(I) = OUT(I)\n"),
            0);
  EXPECT_EQ(Array("O"), o);
  int32_t error = 0;
  // One input series against a network built for two.
  EXPECT_EQ(Status(std::string(kData) + net + "NNTEST 1 4 NET\n# X1\n# OUT\n", &error), 1);
  EXPECT_EQ(error, 1217);
  EXPECT_EQ(Status(std::string(kData) + "SET OUT = 0\nNNTEST 1 4\n# X1 X2\n# OUT\n", &error), 1);
  EXPECT_EQ(error, 403);
}

}  // namespace
