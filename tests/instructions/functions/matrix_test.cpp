// The matrix functions against reference values from R (make_matrix_reference.R)
// and numpy (make_qr_reference.py), checked through the identities that define
// them, and where array results are placed.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/base/complex.h"
#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/output.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprlex.h"
#include "core/workspace/arrays.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "instructions/functions/builtins.h"

namespace {

bool Quiet(int, void*, const char*) { return true; }
void QuietMessage(const char*) {}

// A dense matrix in column-major order.
struct Mat {
  int rows = 0, cols = 0;
  std::vector<double> v;
  // Indices start at 0 here, while HostArrayElement counts from 1. The cast to size_t comes before
  // the multiplication, so the offset is not computed in int.
  double& operator()(int i, int j) { return v[size_t(i) + size_t(j) * rows]; }
  double operator()(int i, int j) const { return v[size_t(i) + size_t(j) * rows]; }
};

Mat Zeros(int r, int c) { return Mat{r, c, std::vector<double>(size_t(r) * c, 0.0)}; }

// Requires a.cols == b.rows, which is not checked. The innermost loop runs down a column, matching
// the storage order.
Mat Mul(const Mat& a, const Mat& b) {
  Mat c = Zeros(a.rows, b.cols);
  for (int j = 0; j < b.cols; ++j)
    for (int k = 0; k < a.cols; ++k)
      for (int i = 0; i < a.rows; ++i) c(i, j) += a(i, k) * b(k, j);
  return c;
}

Mat Tr(const Mat& a) {
  Mat t = Zeros(a.cols, a.rows);
  for (int j = 0; j < a.cols; ++j)
    for (int i = 0; i < a.rows; ++i) t(j, i) = a(i, j);
  return t;
}

Mat Identity(int n) {
  Mat m = Zeros(n, n);
  for (int i = 0; i < n; ++i) m(i, i) = 1.0;
  return m;
}

// The shapes are asserted first so that the element loop cannot index outside the smaller matrix.
// A tolerance of 0 demands equal values.
void ExpectNear(const Mat& got, const Mat& want, double tol, const std::string& what) {
  ASSERT_EQ(got.rows, want.rows) << what;
  ASSERT_EQ(got.cols, want.cols) << what;
  for (int j = 0; j < want.cols; ++j)
    for (int i = 0; i < want.rows; ++i)
      EXPECT_NEAR(got(i, j), want(i, j), tol) << what << " (" << i + 1 << "," << j + 1 << ")";
}

// Columns equal up to the sign of each column.
void ExpectColumnsNear(const Mat& got, const Mat& want, double tol, const std::string& what) {
  ASSERT_EQ(got.rows, want.rows) << what;
  ASSERT_EQ(got.cols, want.cols) << what;
  for (int j = 0; j < want.cols; ++j) {
    // The dot product with the reference column tells whether the two point in opposite
    // directions. Got (-0.6, -0.8) against (0.6, 0.8) gives -1, so the column is negated before
    // comparing.
    double dot = 0;
    for (int i = 0; i < want.rows; ++i) dot += got(i, j) * want(i, j);
    const double s = dot < 0 ? -1.0 : 1.0;
    for (int i = 0; i < want.rows; ++i)
      EXPECT_NEAR(s * got(i, j), want(i, j), tol) << what << " column " << j + 1;
  }
}

// Each block is a name, the row and column counts, then the values in column-major order, all
// separated by white space. A repeated name replaces the earlier block, and a file that cannot be
// opened gives an empty map.
std::map<std::string, Mat> LoadBlocks(const std::string& file) {
  std::ifstream in(std::string(MOLV_TEST_DATA_DIR) + "/" + file);
  std::map<std::string, Mat> out;
  std::string name;
  while (in >> name) {
    if (name[0] == '#') {
      // The rest of the comment line is read into name only to discard it; the loop condition then
      // overwrites name.
      std::getline(in, name);
      continue;
    }
    Mat m;
    in >> m.rows >> m.cols;
    // The vector must have its full size before the loop, which reads one value into each existing
    // element.
    m.v.resize(size_t(m.rows) * m.cols);
    for (double& x : m.v) in >> x;
    out[name] = m;
  }
  return out;
}

class MatrixFunctions : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    MemInitialize(32768);
    // A re-initialisation frees what an earlier suite's workspace held.
    SeriesStateReset();
    SeriesTableInit();
    RegisterBuiltinFunctions();
    // The reference blocks are loaded once and shared by the suite's tests, which only read them
    // through Ref. A block in the second file replaces one of the same name from the first.
    ref_ = new std::map<std::string, Mat>(LoadBlocks("matrix_reference.txt"));
    for (auto& [k, m] : LoadBlocks("qr_reference.txt")) (*ref_)[k] = m;
  }
  static void TearDownTestSuite() {
    delete ref_;
    ref_ = nullptr;
  }
  void SetUp() override {
    MemFreeTemp();
    DefineReservedNames();
    ResetEvalStack();
    old_sink_ = SetOutputSink(&Quiet, nullptr);
    old_messages_ = SetMessageSink(&QuietMessage);
  }
  void TearDown() override {
    SetOutputSink(old_sink_);
    SetMessageSink(old_messages_);
    MemFreeTemp();
  }
  // Throws on an unknown name, where the map's operator[] would insert an empty matrix and return
  // that.
  static const Mat& Ref(const std::string& name) {
    auto it = ref_->find(name);
    if (it == ref_->end()) throw std::runtime_error("no reference block " + name);
    return it->second;
  }
  // A RECTANGULAR (0x22) or SYMMETRIC (0x32) REAL variable holding m.
  void* Put(const char* name, const Mat& m, uint16_t type = 0x22) {
    void* a = FindOrCreateVariable(name, type);
    HostDimensionArray(a, m.rows, m.cols);
    // For a SYMMETRIC only elements with i >= j are written, the lower triangle with its diagonal.
    // The returned pointer lets a test look at the variable's storage afterwards.
    for (int j = 0; j < m.cols; ++j)
      for (int i = (type == 0x32 ? j : 0); i < m.rows; ++i) {
        const double d = m(i, j);
        std::memcpy(HostArrayElement(a, i + 1, j + 1), &d, sizeof d);
      }
    return a;
  }
  static Mat Get(const void* array) {
    HostArrayInfo info;
    EXPECT_TRUE(HostArrayGet(array, &info));
    // Shape 1 becomes a single column of all elements and shape 3 a square. Otherwise a transposed
    // array swaps its stored counts: 2 rows and 3 columns with the flag set are read as 3 x 2.
    const int rows = info.shape == 1 ? HostArrayElementCount(info) : info.transposed ? info.columns : info.rows;
    const int cols = info.shape == 1 ? 1 : info.shape == 3 ? info.rows : info.transposed ? info.rows : info.columns;
    Mat m = Zeros(rows, cols);
    for (int j = 0; j < cols; ++j)
      for (int i = 0; i < rows; ++i) std::memcpy(&m(i, j), HostArrayElement(array, i + 1, j + 1), sizeof(double));
    return m;
  }
  // The cell is returned by value, but its p still refers to the result array, so the tests copy
  // the elements out with Get or Part, or read them in place, before the next Run.
  EvalCell Run(const std::string& text) {
    ExprTextInput input(text + "\n");
    EXPECT_EQ(CompileExpression(11, kCtxLast), 1) << text;
    code_ = CurrentExpressionCode();
    RunExpression(code_.data());
    return *EvalResultCell();
  }
  Mat RunMatrix(const std::string& text) { return Get(Run(text).p); }
  // Element k (1-based) of a VECTOR of arrays.
  static Mat Part(const EvalCell& c, int k) { return Get(HostArrayElement(c.p, k, 1)); }

  static std::map<std::string, Mat>* ref_;
  std::vector<int64_t> code_;
  OutputSink old_sink_;
  MessageSink old_messages_ = nullptr;
};

std::map<std::string, Mat>* MatrixFunctions::ref_ = nullptr;

TEST_F(MatrixFunctions, SingularValueDecompositionRebuildsTheMatrix) {
  for (const char* tag : {"a5", "a43"}) {
    const Mat& a = Ref(tag);
    Put("A", a);
    const EvalCell r = Run("%SVDECOMP(A)");
    const Mat u = Part(r, 1), w = Part(r, 2), v = Part(r, 3);
    ExpectNear(w, Ref(std::string(tag) + "_d"), 1e-12, std::string(tag) + " singular values");
    ExpectColumnsNear(u, Ref(std::string(tag) + "_u"), 1e-12, std::string(tag) + " U");
    ExpectColumnsNear(v, Ref(std::string(tag) + "_v"), 1e-12, std::string(tag) + " V");
    // Scaling column j of U by w(j) gives U diag(w) without forming the diagonal matrix. This
    // product also ties the signs together: a flip in U alone would pass the column comparison
    // above but not this one.
    Mat uw = u;
    for (int j = 0; j < uw.cols; ++j)
      for (int i = 0; i < uw.rows; ++i) uw(i, j) *= w(j, 0);
    ExpectNear(Mul(uw, Tr(v)), a, 1e-12, std::string(tag) + " U diag(w) V'");
  }
}

TEST_F(MatrixFunctions, QrDecompositionHasLapackSigns) {
  const Mat& a = Ref("a5");
  Put("A", a);
  const EvalCell r = Run("%QRDECOMP(A)");
  const Mat q = Part(r, 1), rr = Part(r, 2);
  ExpectNear(Mul(Tr(q), q), Identity(5), 1e-12, "Q'Q");
  ExpectNear(Mul(q, rr), a, 1e-12, "QR");
  // Compared without sign correction, unlike the singular vectors, because the signs of Q and R
  // are part of what is tested.
  ExpectNear(q, Ref("a5_q"), 1e-12, "Q");
  ExpectNear(rr, Ref("a5_r"), 1e-12, "R");
  // Below the diagonal R must hold exact zeros, not rounding residue.
  for (int j = 0; j < 5; ++j)
    for (int i = j + 1; i < 5; ++i) EXPECT_EQ(rr(i, j), 0.0);
}

TEST_F(MatrixFunctions, SymmetricFactorisations) {
  const Mat& s = Ref("s5");
  Put("S", s, 0x32);
  const EvalCell r = Run("%EIGDECOMP(S)");
  const Mat values = Part(r, 1), vectors = Part(r, 2);
  // The tolerance is scaled by the first reference eigenvalue, because absolute rounding error
  // grows with the size of the values.
  ExpectNear(values, Ref("s5_values"), 1e-12 * Ref("s5_values").v[0], "eigenvalues");
  // Multiplying column j by its eigenvalue gives V diag(l), which must equal S V. The check holds
  // for either sign of an eigenvector.
  Mat vl = vectors;
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 5; ++i) vl(i, j) *= values(j, 0);
  ExpectNear(Mul(s, vectors), vl, 1e-12 * values(0, 0), "S V = V diag(l)");
  ExpectColumnsNear(vectors, Ref("s5_vectors"), 1e-10, "eigenvectors");

  const Mat l = RunMatrix("%DECOMP(S)");
  ExpectNear(l, Ref("s5_chol"), 1e-12, "Cholesky factor");
  ExpectNear(Mul(l, Tr(l)), s, 1e-12, "LL'");
  ExpectNear(RunMatrix("INV(S)"), Ref("s5_inv"), 1e-12, "INV of a SYMMETRIC");
  // A relative tolerance. It is positive because a matrix with a Cholesky factor has a positive
  // determinant.
  EXPECT_NEAR(Run("%DET(S)").d, Ref("s5_det").v[0], 1e-12 * Ref("s5_det").v[0]);
}

TEST_F(MatrixFunctions, GeneralInverseSolveAndDeterminant) {
  const Mat& a = Ref("a5");
  Put("A", a);
  ExpectNear(RunMatrix("INV(A)"), Ref("a5_inv"), 1e-12, "INV");
  // The power operator must give the same inverse as INV, so both are held to one reference block.
  ExpectNear(RunMatrix("A^-1"), Ref("a5_inv"), 1e-12, "A^-1");
  ExpectNear(RunMatrix("%SOLVE(A,||1.0|2.0|3.0|4.0|5.0||)"), Ref("a5_solve"), 1e-12, "%SOLVE");
  EXPECT_NEAR(Run("%DET(A)").d, Ref("a5_det").v[0], 1e-12);
}

TEST_F(MatrixFunctions, GeneralisedInverseMeetsThePenroseConditions) {
  for (const char* tag : {"a5", "a43", "w35", "t53"}) {
    const Mat& a = Ref(tag);
    Put("A", a);
    const Mat g = RunMatrix("%GINV(A)");
    const std::string t = tag;
    // The four Penrose conditions that follow determine the generalised inverse uniquely, also for
    // the rank-deficient w35 and t53, where no ordinary inverse exists.
    ExpectNear(g, Ref(t + "_ginv"), 1e-10, t + " against MASS::ginv");
    ExpectNear(Mul(Mul(a, g), a), a, 1e-12, t + " AGA = A");
    ExpectNear(Mul(Mul(g, a), g), g, 1e-10, t + " GAG = G");
    const Mat ag = Mul(a, g), ga = Mul(g, a);
    ExpectNear(Tr(ag), ag, 1e-12, t + " AG symmetric");
    ExpectNear(Tr(ga), ga, 1e-12, t + " GA symmetric");
  }
}

TEST_F(MatrixFunctions, NullSpaceOfRankDeficientMatrices) {
  // A wide 3 x 5 of rank 2: three vectors that A maps to 0, spanning what R's Null spans.
  Put("W", Ref("w35"));
  const Mat n = RunMatrix("%NULLSPACE(W)");
  // Five columns less rank 2 leaves three basis vectors.
  ASSERT_EQ(n.cols, 3);
  ExpectNear(Mul(Ref("w35"), n), Zeros(3, 3), 1e-12, "W N = 0");
  // A basis of the null space is not unique, so N itself cannot be compared. For orthonormal
  // columns NN' is the same whichever basis was chosen.
  ExpectNear(Mul(n, Tr(n)), Ref("w35_nullproj"), 1e-12, "projector on the null space");
  // Its transpose: %PERP gives the same space, of the 5 x 3 through its transpose.
  Put("TT", Ref("t53"));
  const Mat p = RunMatrix("%PERP(TT)");
  ASSERT_EQ(p.cols, 3);
  ExpectNear(Mul(p, Tr(p)), Ref("t53_perpproj"), 1e-12, "projector of %PERP");
  // The columns of P are orthogonal to the columns of T, hence the product from the left.
  ExpectNear(Mul(Tr(p), Ref("t53")), Zeros(3, 3), 1e-12, "P'T = 0");
}

TEST_F(MatrixFunctions, KroneckerProductsWithAndWithoutFormingThem) {
  Put("KA", Ref("ka"));
  Put("KB", Ref("kb"));
  Put("KC", Ref("kc"));
  // Each element is a single product of one element from each factor, with no summation, so the
  // tolerance can be much tighter than for the two checks below.
  ExpectNear(RunMatrix("%KRONEKER(KA,KB)"), Ref("kron_ab"), 1e-15, "%KRONEKER");
  ExpectNear(RunMatrix("%KRONMULT(KA,KB,KC)"), Ref("kronmult_abc"), 1e-12, "%KRONMULT");
  // Forming the full product and then multiplying must agree with %KRONMULT.
  ExpectNear(RunMatrix("%KRONEKER(KA,KB)*KC"), Ref("kronmult_abc"), 1e-12, "%KRONEKER times C");
}

// A wide and a tall complex matrix: U diag(s) V^H rebuilds it, U and V have
// orthonormal columns, and the singular values decrease with imaginary part 0.
TEST_F(MatrixFunctions, ComplexSingularValueDecompositionRebuildsTheMatrix) {
  using C = std::complex<double>;
  for (const auto& [m, n] : {std::pair{2, 3}, std::pair{3, 2}}) {
    void* a = FindOrCreateVariable(m == 2 ? "CA" : "CB", 0x23);
    HostDimensionArray(a, m, n);
    std::vector<C> want(size_t(m) * n);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < m; ++i) {
        // A fixed formula fills the matrix, with imaginary parts that are not all zero, so a
        // missing conjugate would show in the checks.
        const C z(std::cos(1.0 + i + 2.0 * j), std::sin(0.5 * i - j) + 0.25 * i * j);
        want[size_t(i) + size_t(j) * m] = z;
        const Complex w{z.real(), z.imag()};
        std::memcpy(HostArrayElement(a, i + 1, j + 1), &w, sizeof w);
      }
    const EvalCell r = Run(m == 2 ? "%CXSVD(CA)" : "%CXSVD(CB)");
    // part counts from 1 and i, j from 0. The inner HostArrayElement call finds the part, which is
    // itself an array, and the outer one finds the element in it.
    auto at = [&](int part, int i, int j) {
      Complex z;
      std::memcpy(&z, HostArrayElement(HostArrayElement(r.p, part, 1), i + 1, j + 1), sizeof z);
      return C(z.re, z.im);
    };
    const int k = std::min(m, n);
    for (int l = 0; l < k; ++l) {
      EXPECT_EQ(at(2, l, 0).imag(), 0.0);
      if (l > 0) { EXPECT_GE(at(2, l - 1, 0).real(), at(2, l, 0).real()); }
    }
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < m; ++i) {
        C sum = 0;
        // The conjugate of V(j,l) makes this the (i,j) element of U diag(s) V^H.
        for (int l = 0; l < k; ++l) sum += at(1, i, l) * at(2, l, 0).real() * std::conj(at(3, j, l));
        EXPECT_NEAR(std::abs(sum - want[size_t(i) + size_t(j) * m]), 0.0, 1e-13) << m << "x" << n;
      }
    for (int p : {1, 3})
      for (int x = 0; x < k; ++x)
        for (int y = 0; y < k; ++y) {
          C dot = 0;
          // U has m rows and V has n, while both contribute k = 2 columns here.
          for (int i = 0; i < (p == 1 ? m : n); ++i) dot += std::conj(at(p, i, x)) * at(p, i, y);
          EXPECT_NEAR(std::abs(dot - C(x == y ? 1.0 : 0.0)), 0.0, 1e-13);
        }
  }
}

// Where results land: counted work arrays and the result's form.
TEST_F(MatrixFunctions, ResultsGoStraightIntoTheAssignedArray) {
  Mat a = Zeros(3, 2), b = Zeros(3, 2);
  for (int k = 0; k < 6; ++k) {
    a.v[k] = k + 1.0;
    b.v[k] = 10.0 * (k + 1);
  }
  void* av = Put("A", a);
  Put("B", b);
  const void* storage = HostArrayElement(av, 1, 1);
  // The counter is read before each run and compared afterwards, so only the work arrays made by
  // that one expression matter.
  int64_t before = WorkArraysMade();
  Run("A = A + B");
  EXPECT_EQ(WorkArraysMade(), before) << "the sum needs no work array";
  EXPECT_EQ(HostArrayElement(av, 1, 1), storage) << "the sum is written into A's own storage";
  // Element (2,1) counted from 0 is the last one: 6 + 60 = 66.
  EXPECT_EQ(Get(av)(2, 1), 66.0);

  before = WorkArraysMade();
  Run("A = A ~ B");
  // A is both operand and target and grows from 2 to 4 columns, so one work array is expected.
  EXPECT_EQ(WorkArraysMade(), before + 1) << "the concatenation is built first";
  const Mat joined = Get(av);
  ASSERT_EQ(joined.cols, 4);
  // Column 0 comes from the updated A, 1 + 10 = 11, and column 2 is the first column of B, which
  // starts with 10.
  EXPECT_EQ(joined(0, 0), 11.0);
  EXPECT_EQ(joined(0, 2), 10.0);

  Put("X", a);
  int type = 0;
  {
    // Compiled and run here instead of through Run, which discards the type that RunExpression
    // returns.
    ExprTextInput input("TR(X)*X\n");
    ASSERT_EQ(CompileExpression(11, kCtxLast), 1);
    code_ = CurrentExpressionCode();
    type = RunExpression(code_.data());
  }
  EXPECT_EQ(type & 0xFFF, 0x32) << "X'X is SYMMETRIC";
  // Tolerance 0 is possible because the products and sums are small integers, exact in double: X'X
  // = [[14, 32], [32, 77]].
  ExpectNear(Get(EvalResultCell()->p), Mul(Tr(a), a), 0, "X'X");

  Put("Q", Ref("a5"));
  ExpectNear(RunMatrix("Q^0"), Identity(5), 0, "A^0");
}

}  // namespace
