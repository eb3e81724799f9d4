// Built-in functions of random draws and posterior samples, order statistics,
// cross-product residuals, multivariate log densities and integration of
// tabulated functions.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprtypes.h"
#include "core/lang/opcodes.h"
#include "core/base/names.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "instructions/functions/builtins.h"
#include "instructions/functions/builtins_support.h"
#include "instructions/functions/matrixlayer.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/factor.h"
#include "numerics/random/random.h"
#include "numerics/special/distributions.h"
#include "numerics/stats/sort.h"

// Computes random draws, posterior samples, cross-product residuals, log densities, order
// statistics and integrals of tabulated functions, and finds or makes a series by name. A handler
// reads its arguments, builds the answer in local vectors, and then sets either a scalar through
// Result or a REAL array through PlaceResult. PlaceResult may write straight into the array being
// assigned, so the arguments must have been read by then. Scalar draws first try
// FillAssignedArray, which gives the stored elements of an assigned array a draw each. The
// handlers take effect once RegisterDrawAndOrderFunctions has run.
void RegisterDrawAndOrderFunctions();

namespace {
using builtins::Arg;
using builtins::kNA;
using builtins::Result;
using builtins::Valid;

using ArrayArg = builtins::Mat;

void* NewArray(int element_type, int shape, int rows, int cols) {
  void* v = HostNewWorkArray(element_type, shape);
  HostDimensionArray(v, rows, cols);
  return v;
}

// Leaves a REAL array result of the form (1 VECTOR, 2 RECTANGULAR, 3
// SYMMETRIC) in the first argument's cell, straight in the assigned array
// when the store follows and that array can take it. values: column-major,
// or the packed lower triangle for SYMMETRIC. Every argument has been read.
void PlaceResult(int aggregate, int rows, int cols, const std::vector<double>& values, int nargs,
                 const int64_t* next) {
  // Leaves just the first argument's cell on top. The choice of the destination comes after this,
  // because an assigned array sits below the argument cells.
  EvalPopCells(nargs - 1);
  MatrixOperand r = MatrixRequest(aggregate, rows, aggregate == et::kAggVector ? 1 : cols);
  ChooseMatrixResult(&r, nullptr, nullptr, next);
  int64_t k = 0;
  // The packed values run row by row through the lower triangle, (0,0), (1,0), (1,1), (2,0),
  // whereas the other forms are read down the columns. One running index k serves both, so the
  // loops must follow the order in which the caller filled the values.
  if (aggregate == et::kAggSymmetric) {
    for (int64_t i = 0; i < rows; ++i)
      for (int64_t j = 0; j <= i; ++j) *OperandElement(r, i, j) = values[static_cast<size_t>(k++)];
  } else {
    for (int64_t j = 0; j < r.columns; ++j)
      for (int64_t i = 0; i < r.rows; ++i) *OperandElement(r, i, j) = values[static_cast<size_t>(k++)];
  }
}
// The form of a result shaped like the argument: VECTOR stays, others are RECTANGULAR.
int FormLike(const ArrayArg& m) { return m.info.shape == et::kAggVector ? et::kAggVector : et::kAggRect; }

// INTEGER and REAL cells keep their value in different fields. Parameters that may come as either
// go through here; those read straight from d are taken to be REAL.
double Number(const EvalCell& c) { return c.type == et::kInteger ? static_cast<double>(c.i) : c.d; }

[[noreturn]] void NotPositive(const char* name) { RaiseError(608, name); }

[[noreturn]] void NotConformable(const ArrayArg& a, const ArrayArg& b, const char* what) {
  RaiseError(602, a.rows, a.cols, b.rows, b.cols, what);
}
void RequireSquare(const ArrayArg& a, const char* name) {
  if (a.rows != a.cols) RaiseError(603, a.rows, a.cols, name, "NxN");
}

// ---- Scalar draws ------------------------------------------------------------------
// A scalar draw as the whole right side of an assignment to a REAL array (the
// conversion to a 1 x 1 array and the store follow the call): every stored
// element of the destination gets its own draw and the destination keeps its
// form and shape. False when the call is used any other way.
bool FillAssignedArray(int32_t code, const int64_t* next) {
  // The conversion's operand word 0 converts the top cell.
  if (next == nullptr || next[0] != op::RealToMatrix || next[1] != 0 || next[2] != op::AssignArray) return false;
  // UNIFORM and RANBETA take two parameters, the other scalar draws one. ScalarDraws holds the
  // same rule, and the two must agree or the wrong cells are read and popped.
  const int nargs = code == fn::UNIFORM || code == fn::RANBETA ? 2 : 1;
  const double p = Arg(0, nargs).d, q = nargs == 2 ? Arg(1, nargs).d : 0.0;
  // A standard deviation and a pair of uniform bounds may have any sign, but the other
  // distributions need positive parameters.
  const bool positive = code == fn::RAN || code == fn::UNIFORM || (p > 0.0 && (nargs == 1 || q > 0.0));
  if (!positive) return false;  // the single draw raises the error
  // The destination sits below the argument cells.
  EvalPopCells(nargs - 1);
  MatrixOperand r;
  r.aggregate = -1;
  // A destination that cannot take the draws gets one, converted as usual.
  const bool fill = ChooseMatrixResult(&r, nullptr, nullptr, next + 2) != nullptr;
  if (fill) EvalSkipCodeWords(2);  // the conversion to a 1 x 1 array and its word
  // Counts stored elements, not rows times columns, so a 3 x 3 SYMMETRIC destination takes 6
  // draws. Without a destination a single draw is made.
  const int64_t count = fill ? OperandStoredCount(r) : 1;
  std::vector<double> v(static_cast<size_t>(std::max<int64_t>(count, 1)));
  switch (code) {
    case fn::RAN:
      DrawStandardNormals(v.data(), count);
      for (double& x : v) x *= p;
      break;
    case fn::UNIFORM: DrawUniforms(v.data(), count, p, q); break;
    case fn::RANGAMMA: DrawGammas(v.data(), count, p); break;
    // A chi-square with p degrees of freedom is twice a gamma with shape p / 2.
    case fn::RANCHISQR:
      DrawGammas(v.data(), count, p / 2.0);
      for (double& x : v) x *= 2.0;
      break;
    case fn::RANBETA: DrawBetas(v.data(), count, p, q); break;
    default: DrawStudentT(v.data(), count, p); break;  // one shared scale: a multivariate t
  }
  // The argument cells are down to one by now, so ScalarDraws can no longer read its parameters.
  // The draw has to be finished here, and true tells the caller that the result is in place.
  if (!fill) {
    EvalCell& top = EvalCellAt(0);
    top.type = et::kReal;
    top.d = v[0];
    return true;
  }
  // For a SYMMETRIC destination i starts at j, so only the stored lower triangle is written: a 3 x
  // 3 one is filled at (0,0), (1,0), (2,0), (1,1), (2,1), (2,2).
  int64_t k = 0;
  for (int64_t j = 0; j < r.columns; ++j)
    for (int64_t i = r.aggregate == 3 ? j : 0; i < r.rows; ++i) *OperandElement(r, i, j) = v[static_cast<size_t>(k++)];
  return true;
}

// Handles the draws that return one number. Missing parameters are settled first, then the filling
// of a whole array is tried, and only what is left is drawn singly.
void ScalarDraws(int32_t code, const int64_t* next) {
  double v = 0.0;
  // A missing parameter gives a missing draw.
  const int nargs = code == fn::UNIFORM || code == fn::RANBETA ? 2 : 1;
  for (int k = 0; k < nargs; ++k)
    if (!Valid(Arg(k, nargs).d)) {
      Result(nargs, et::kReal).d = kNA;
      return;
    }
  // A false return comes before any cell has been popped, so the parameters can still be read
  // below.
  if (FillAssignedArray(code, next)) return;
  switch (code) {
    case fn::RAN: {
      const double s = Arg(0, 1).d;
      DrawStandardNormals(&v, 1);
      Result(1, et::kReal).d = v * s;
      return;
    }
    case fn::UNIFORM: {
      const double a = Arg(0, 2).d, b = Arg(1, 2).d;
      DrawUniforms(&v, 1, a, b);
      Result(2, et::kReal).d = v;
      return;
    }
    case fn::RANGAMMA:
    case fn::RANCHISQR:
    case fn::RANT: {
      const double p = Arg(0, 1).d;
      // FillAssignedArray turns a parameter that is not positive away without an error, which
      // leaves this check to raise it for both uses.
      if (!(p > 0.0))
        NotPositive(code == fn::RANGAMMA ? "%RANGAMMA" : code == fn::RANCHISQR ? "%RANCHISQR" : "%RANT");
      if (code == fn::RANGAMMA) {
        DrawGammas(&v, 1, p);
      } else if (code == fn::RANCHISQR) {
        // Twice a gamma with shape p / 2, as in FillAssignedArray; the two branches must keep the
        // same scaling.
        DrawGammas(&v, 1, p / 2.0);
        v *= 2.0;
      } else {
        DrawStudentT(&v, 1, p);
      }
      Result(1, et::kReal).d = v;
      return;
    }
    case fn::RANBETA: {
      const double a = Arg(0, 2).d, b = Arg(1, 2).d;
      if (!(a > 0.0) || !(b > 0.0)) NotPositive("%RANBETA");
      DrawBetas(&v, 1, a, b);
      Result(2, et::kReal).d = v;
      return;
    }
    default: return;
  }
}

// ---- Random arrays -----------------------------------------------------------------
// Packed precision H and vector v: a draw from N(H^-1 v, H^-1).
std::vector<double> PosteriorDraw(std::vector<double> H, const std::vector<double>& v, int n) {
  // With H = LL', this leaves the inverse of L in the local copy of H. Then t = L^-1 v + z, and
  // multiplying by the transpose of L^-1 gives mean H^-1 v and variance H^-1. For n = 1, H = 4 and
  // v = 2, L^-1 is 0.5, t is 1 + z and the draw is 0.5 + 0.5z, with mean 2/4 and variance 1/4.
  PackedCholeskyInvert(H.data(), n, 1, nullptr, nullptr);
  std::vector<double> t(n), z(n), out(n);
  PackedLowerTimesVector(H.data(), v.data(), t.data(), n);
  DrawStandardNormals(z.data(), n);
  for (int i = 0; i < n; ++i) t[i] += z[i];
  PackedLowerTransTimesVector(H.data(), t.data(), out.data(), n);
  return out;
}

// Packed S times the vector.
std::vector<double> PackedTimes(const std::vector<double>& S, const std::vector<double>& b, int n) {
  std::vector<double> out(n, 0.0);
  // S stores its lower triangle only, so an element above the diagonal is fetched from its mirror
  // image by ordering the two subscripts.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) out[i] += S[PackedIndex(std::max(i, j), std::min(i, j))] * b[j];
  return out;
}

// Handles the draws that take or return arrays, and the draw from a tabulated density. The array
// cases finish their values in local storage before PlaceResult, which may overwrite the assigned
// array.
void RandomArrays(int32_t code, const int64_t* next) {
  switch (code) {
    case fn::RANMAT: {
      const int32_t m = Arg(0, 2).i, n = Arg(1, 2).i;
      if (m < 1 || n < 1) NotPositive("%RANMAT");
      // The product is formed in 64 bits, because two 32-bit dimensions may overflow an int.
      std::vector<double> z(static_cast<size_t>(int64_t(m) * n));
      DrawStandardNormals(z.data(), static_cast<int64_t>(z.size()));
      PlaceResult(et::kAggRect, m, n, z, 2, next);
      return;
    }
    case fn::RANSPHERE: {
      const int32_t n = Arg(0, 1).i;
      if (n < 1) NotPositive("%RANSPHERE");
      std::vector<double> z(n);
      // The joint density of independent normals depends only on the length of the vector, so
      // dividing by that length gives a direction uniform on the unit sphere. For n = 1 the result
      // is 1 or -1.
      DrawStandardNormals(z.data(), n);
      double norm = 0.0;
      for (double x : z) norm += x * x;
      norm = std::sqrt(norm);
      for (double& x : z) x /= norm;
      PlaceResult(et::kAggVector, n, 1, z, 1, next);
      return;
    }
    case fn::RANMVNORMAL: {
      const ArrayArg F(Arg(0, 1));
      // F is a factor of the covariance: Fz has covariance FF'. It need not be square, as it takes
      // one normal per column and gives one result per row.
      std::vector<double> z(F.cols), out(F.rows, 0.0);
      DrawStandardNormals(z.data(), F.cols);
      for (int i = 0; i < F.rows; ++i)
        for (int j = 0; j < F.cols; ++j) out[i] += F.At(i + 1, j + 1) * z[j];
      PlaceResult(et::kAggVector, F.rows, 1, out, 1, next);
      return;
    }
    case fn::RANWISHART: {
      const int32_t n = Arg(0, 2).i;
      const double nu = Number(Arg(1, 2));
      if (n < 1 || !(nu > 0.0)) NotPositive("%RANWISHART");
      // The degrees of freedom must be strictly above the order: for n = 3, a value of 3 is
      // refused and 3.5 passes.
      if (!(nu > n)) RaiseError(1505, "r in %RANWISHART(n,r)", nu, ">n");
      std::vector<double> W(static_cast<size_t>(int64_t(n) * (n + 1) / 2));
      DrawStandardWishart(W.data(), n, nu);
      PlaceResult(et::kAggSymmetric, n, n, W, 2, next);
      return;
    }
    case fn::RANWISHARTF:
    case fn::RANWISHARTI: {
      const char* name = code == fn::RANWISHARTF ? "%RANWISHARTF" : "%RANWISHARTI";
      const ArrayArg F(Arg(0, 2));
      const double nu = Number(Arg(1, 2));
      RequireSquare(F, name);
      const int n = F.rows;
      if (n < 1 || !(nu > 0.0)) NotPositive(name);
      if (!(nu > n)) RaiseError(1505, name, nu, ">n");
      std::vector<double> W(static_cast<size_t>(int64_t(n) * (n + 1) / 2)), out(W.size());
      DrawStandardWishart(W.data(), n, nu);
      // F W F' element by element from the packed draw.
      std::vector<double> FW(static_cast<size_t>(n) * n, 0.0);
      // First pass: FW is kept row by row as a full matrix, and W is read through ordered
      // subscripts since only its lower triangle is stored.
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
          double s = 0.0;
          for (int j = 0; j < n; ++j) s += F.At(i + 1, j + 1) * W[PackedIndex(std::max(j, k), std::min(j, k))];
          FW[size_t(i) * n + k] = s;
        }
      // Second pass: multiplies by F' and forms only the lower triangle, which suffices because F
      // W F' is symmetric.
      for (int i = 0; i < n; ++i)
        for (int l = 0; l <= i; ++l) {
          double s = 0.0;
          for (int k = 0; k < n; ++k) s += FW[size_t(i) * n + k] * F.At(l + 1, k + 1);
          out[PackedIndex(i, l)] = s;
        }
      // The inverse is taken of the finished product F W F', not of W alone, so both codes share
      // the steps above.
      if (code == fn::RANWISHARTI) PackedCholeskyInvert(out.data(), n, 2, nullptr, nullptr);
      PlaceResult(et::kAggSymmetric, n, n, out, 2, next);
      return;
    }
    case fn::RANMVKRON: {
      const ArrayArg F(Arg(0, 2)), G(Arg(1, 2));
      RequireSquare(F, "%RANMVKRON");
      RequireSquare(G, "%RANMVKRON");
      const int p = F.rows, q = G.rows;
      std::vector<double> Z(static_cast<size_t>(q) * p);
      DrawStandardNormals(Z.data(), static_cast<int64_t>(Z.size()));
      // G Z F': Z is q x p, column-major.
      std::vector<double> out(static_cast<size_t>(q) * p);
      // Element (i, j) sums G(i,a) Z(a,b) F(j,b). Stacked by columns, the result has covariance
      // FF' kron GG': G works within a column and F across the columns.
      for (int i = 0; i < q; ++i)
        for (int j = 0; j < p; ++j) {
          double s = 0.0;
          for (int a = 0; a < q; ++a)
            for (int b = 0; b < p; ++b) s += G.At(i + 1, a + 1) * Z[size_t(b) * q + a] * F.At(j + 1, b + 1);
          out[size_t(j) * q + i] = s;
        }
      PlaceResult(et::kAggRect, q, p, out, 2, next);
      return;
    }
    case fn::RANMVPOST: {
      const ArrayArg H1(Arg(0, 4)), b1(Arg(1, 4)), H2(Arg(2, 4)), b2(Arg(3, 4));
      // Both precisions must be in SYMMETRIC form and of the same order, as their packed elements
      // are added one to one.
      if (!H1.IsSymmetricForm() || !H2.IsSymmetricForm() || H1.rows != H2.rows)
        NotConformable(H1, H2, "%RANMVPOST");
      const int n = H1.rows;
      for (const ArrayArg* b : {&b1, &b2})
        if (b->rows > 0 && b->count() != n) NotConformable(b == &b1 ? H1 : H2, *b, "%RANMVPOST");
      std::vector<double> P1 = H1.Packed(), P2 = H2.Packed(), H(P1.size());
      for (size_t k = 0; k < H.size(); ++k) H[k] = P1[k] + P2[k];
      std::vector<double> v(n, 0.0);
      // The means are weighted by their own precisions, and an empty mean counts as zero. For n =
      // 1 with precisions 1 and 3 and means 2 and 6, H is 4 and v is 2 + 18 = 20, so the draw
      // centres on 5.
      for (auto [P, b] : {std::pair{&P1, &b1}, std::pair{&P2, &b2}}) {
        if (b->rows == 0) continue;
        const std::vector<double> t = PackedTimes(*P, b->Values(), n);
        for (int i = 0; i < n; ++i) v[i] += t[i];
      }
      const std::vector<double> draw = PosteriorDraw(H, v, n);
      PlaceResult(et::kAggVector, n, 1, draw, 4, next);
      return;
    }
    case fn::RANMVPOSTCMOM: {
      const ArrayArg C(Arg(0, 4)), H(Arg(2, 4)), b(Arg(3, 4));
      const double h = Number(Arg(1, 4));
      const int n = H.rows;
      // C is the cross-product matrix of n regressors followed by the dependent variable: X'X
      // fills the leading n x n block and X'y the first n elements of the last row.
      if (C.rows != n + 1 || C.cols != n + 1)
        RaiseError(603, C.rows, C.cols, "%RANMVPOSTCMOM", "Size of CMOM to be one larger than Prior Precision");
      if (b.rows > 0 && b.count() != n) NotConformable(H, b, "%RANMVPOSTCMOM");
      std::vector<double> Hp = H.Packed();
      // Posterior precision: the prior H plus h times X'X. The loop over v below adds h X'y to the
      // prior part H b in the same way, and an empty b leaves that part at zero.
      for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j) Hp[PackedIndex(i, j)] += h * C.At(i + 1, j + 1);
      std::vector<double> v(n, 0.0);
      if (b.rows > 0) v = PackedTimes(H.Packed(), b.Values(), n);
      for (int i = 0; i < n; ++i) v[i] += h * C.At(n + 1, i + 1);
      const std::vector<double> draw = PosteriorDraw(Hp, v, n);
      PlaceResult(et::kAggVector, n, 1, draw, 4, next);
      return;
    }
    case fn::RANMVKRONCMOM: {
      const ArrayArg C(Arg(0, 4)), S(Arg(1, 4)), H(Arg(2, 4)), B(Arg(3, 4));
      // The k x g coefficients are stacked column by column, equation after equation, so
      // coefficient a of equation i sits at i * k + a. H and B must use that same order, with n =
      // k * g.
      const int k = B.rows, g = B.cols, n = H.rows;
      if (B.count() != n) NotConformable(H, B, "%RANMVKRONCMOM");
      if (int64_t(k) * g != n || C.rows != k + g || C.cols != k + g || S.rows != g || S.cols != g)
        RaiseError(603, C.rows, C.cols, "%RANMVKRONCMOM", "Size of CMOM to be Regressors + Equations");
      std::vector<double> Hp = H.Packed();
      for (int i = 0; i < g; ++i)
        for (int a = 0; a < k; ++a)
          for (int j = 0; j <= i; ++j)
            for (int b = 0; b < k; ++b) {
              const int r = i * k + a, c = j * k + b;
              // The packed index needs a row no smaller than the column. The loop on j already
              // skips the blocks above the diagonal, but inside a diagonal block b can pass a:
              // with k = 2 and i = j = 1, a = 0 and b = 1 give r = 2 and c = 3.
              if (c > r) continue;
              Hp[PackedIndex(r, c)] += S.At(i + 1, j + 1) * C.At(a + 1, b + 1);
            }
      std::vector<double> v = PackedTimes(H.Packed(), B.Values(), n);
      // Adds (S kron I) times the stacked X'Y, whose columns start at column k + 1 of C. The draw
      // then comes out in the order of a column-major k x g array.
      for (int i = 0; i < g; ++i)
        for (int a = 0; a < k; ++a)
          for (int j = 0; j < g; ++j) v[size_t(i) * k + a] += S.At(i + 1, j + 1) * C.At(a + 1, k + j + 1);
      const std::vector<double> draw = PosteriorDraw(Hp, v, n);
      PlaceResult(et::kAggRect, k, g, draw, 4, next);
      return;
    }
    case fn::RANGRID: {
      const ArrayArg x(Arg(0, 2)), f(Arg(1, 2));
      if (x.count() != f.count()) NotConformable(x, f, "%RANGRID");
      const std::vector<double> xs = x.Values(), fs = f.Values();
      const int64_t n = x.count();
      double draw = kNA;
      if (n >= 2) {
        std::vector<double> c(n, 0.0);
        // Running trapezoid areas of f over the grid: c[i] is the mass to the left of point i, and
        // the last one is the total.
        for (int64_t i = 1; i < n; ++i) c[i] = c[i - 1] + (fs[i] + fs[i - 1]) / 2.0 * (xs[i] - xs[i - 1]);
        // Scaling by the total mass lets f be an unnormalised density.
        const double u = UniformRandom() * c[n - 1];
        // The last interval starting at or below u that has mass, so that no
        // draw lands inside an interval of zero mass.
        int64_t i = n - 2;
        while (i > 0 && (c[i] > u || c[i + 1] == c[i])) --i;
        const double e = u - c[i];
        // Within the interval f is a straight line, so the mass up to a distance d is fs[i] d + a
        // d^2, with a half the slope. Setting that equal to e gives the root below. With x = (0,
        // 1), f = (0, 2) and u = 0.25, a is 1, d is 0.5 and the density there is 1.
        const double a = (fs[i + 1] - fs[i]) / 2.0 / (xs[i + 1] - xs[i]);
        double d, density;
        // A flat interval has a = 0 and would divide by zero in the root, so there d is simply the
        // leftover mass over the height.
        if (fs[i + 1] != fs[i]) {
          d = (std::sqrt(fs[i] * fs[i] + 4.0 * a * e) - fs[i]) / (2.0 * a);
          density = 2.0 * a * d + fs[i];
        } else {
          d = fs[i] != 0.0 ? e / fs[i] : 0.0;
          density = fs[i];
        }
        draw = xs[i] + d;
        // The state is read, changed in one field and written back, so its other fields keep their
        // values. The stored log is that of f as given, without division by the total mass.
        RandomState state = GetRandomState();
        state.log_kernel = density > 0.0 ? std::log(density) : kNA;
        SetRandomState(state);
      }
      Result(2, et::kReal).d = Valid(draw) ? draw : kNA;
      return;
    }
    default: return;
  }
}

// ---- Cross-product residuals -------------------------------------------------------
void CrossProductFunctions(int32_t code, const int64_t* next) {
  const ArrayArg C(Arg(0, 2)), B(Arg(1, 2));
  if (code == fn::RSSCMOM) {
    // The coefficients may come as a row or as a column; either way k is their number.
    const int k = B.rows == 1 ? B.cols : B.rows;
    if (C.rows != k + 1 || C.cols != k + 1)
      RaiseError(603, C.rows, C.cols, "%RSSCMOM", "Size of CMOM to be Cols(Beta) + Rows(Beta)");
    std::vector<double> w = B.Values();
    // With w = (b, -1), w'Cw is the sum of squared residuals y'y - 2b'X'y + b'X'Xb. For X'X = 4,
    // X'y = 2, y'y = 3 and b = 0.5 it is 3 - 2 + 1 = 2.
    w.push_back(-1.0);
    double s = 0.0;
    for (int i = 0; i <= k; ++i)
      for (int j = 0; j <= k; ++j) s += w[i] * C.At(i + 1, j + 1) * w[j];
    Result(2, et::kReal).d = Valid(s) ? s : kNA;
    return;
  }
  const int k = B.rows, g = B.cols;
  if (C.rows != k + g || C.cols != k + g)
    RaiseError(603, C.rows, C.cols, "%SIGMACMOM", "Size of CMOM to be Cols(Beta) + Rows(Beta)");
  // M = (B; -I), result M' C M.
  auto M = [&](int r, int c) { return r < k ? B.At(r + 1, c + 1) : (r - k == c ? -1.0 : 0.0); };
  std::vector<double> out(static_cast<size_t>(int64_t(g) * (g + 1) / 2), 0.0);
  // Only the lower triangle is formed, as the result is symmetric. The sums are not divided by a
  // number of observations; C has to be scaled beforehand if a covariance is wanted.
  for (int i = 0; i < g; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = 0.0;
      for (int a = 0; a < k + g; ++a)
        for (int b = 0; b < k + g; ++b) s += M(a, i) * C.At(a + 1, b + 1) * M(b, j);
      out[PackedIndex(i, j)] = s;
    }
  PlaceResult(et::kAggSymmetric, g, g, out, 2, next);
}

// ---- Multivariate log densities ----------------------------------------------------
// A covariance argument: a number (1 x 1) or a SYMMETRIC array.
std::vector<double> CovarianceArgument(const EvalCell& c, const char* name, int* n) {
  if (c.type == et::kReal || c.type == et::kInteger) {
    *n = 1;
    return {Number(c)};
  }
  if (!et::IsArray(c.type) || !c.p) RaiseError(630, name);
  const ArrayArg m(c);
  // A 1 x 1 array passes in whatever form it has, since it is symmetric anyway. A larger one must
  // be in SYMMETRIC form; equal values across the diagonal are not enough.
  if (!m.IsSymmetricForm() && !(m.rows == 1 && m.cols == 1)) RaiseError(607, name, "SYMMETRIC");
  *n = m.rows;
  return m.Packed();
}
std::vector<double> VectorArgument(const EvalCell& c, const char* name) {
  if (c.type == et::kReal || c.type == et::kInteger) return {Number(c)};
  if (!et::IsArray(c.type) || !c.p) RaiseError(630, name);
  return ArrayArg(c).Values();
}
bool AllValid(const std::vector<double>& v) {
  return std::all_of(v.begin(), v.end(), [](double x) { return Valid(x); });
}

// Handles three log densities. The result starts out missing and is replaced only when the checks
// on the arguments let the density routine run.
void LogDensityFunctions(int32_t code, const int64_t*) {
  double v = kNA;
  int n = 0;
  switch (code) {
    case fn::LOGGEDDENSITY: {
      const std::vector<double> u = VectorArgument(Arg(0, 3), "%LOGGEDDENSITY");
      const double c = Number(Arg(1, 3));
      std::vector<double> S = CovarianceArgument(Arg(2, 3), "%LOGGEDDENSITY", &n);
      // The covariance fixes the order n, and the vector must have exactly that many elements.
      if (static_cast<int>(u.size()) != n) RaiseError(602, n, n, static_cast<int32_t>(u.size()), 1, "%LOGGEDDENSITY");
      if (AllValid(u) && AllValid(S) && Valid(c)) v = MvGedLogDensity(S.data(), u.data(), n, c);
      Result(3, et::kReal).d = Valid(v) ? v : kNA;
      return;
    }
    case fn::LOGDENSITYCV: {
      std::vector<double> S = CovarianceArgument(Arg(0, 3), "%LOGDENSITYCV", &n);
      int m = 0;
      const std::vector<double> W = CovarianceArgument(Arg(1, 3), "%LOGDENSITYCV", &m);
      if (m != n) RaiseError(602, n, n, m, m, "%LOGDENSITYCV");
      const double T = Number(Arg(2, 3));
      if (AllValid(S) && AllValid(W) && Valid(T)) v = MvNormalLogDensityCrossProduct(S.data(), W.data(), n, T);
      Result(3, et::kReal).d = Valid(v) ? v : kNA;
      return;
    }
    case fn::LOGCONCDENSITY: {
      std::vector<double> S = CovarianceArgument(Arg(0, 2), "%LOGCONCDENSITY", &n);
      const double T = Number(Arg(1, 2));
      if (Valid(T)) v = MvNormalConcentratedLogLik(S.data(), n, T);
      Result(2, et::kReal).d = Valid(v) ? v : kNA;
      return;
    }
    default: return;
  }
}

// ---- Order statistics --------------------------------------------------------------
// Sorted index of the values (valid first, ascending, ties in storage order).
struct SortedArray {
  std::vector<double> values;
  std::vector<const double*> index;
  int32_t valid = 0;
  // The member order matters: index takes its size from values, so values must be declared, and
  // thus moved into place, first. The index points into the buffer of values, so a copy of the
  // object would still point at the elements of the original.
  explicit SortedArray(std::vector<double> v) : values(std::move(v)), index(values.size()) {
    int32_t admitted = 0;
    // The last subscript passed is inclusive, which has no meaning for an empty array, so the sort
    // is skipped and valid stays 0.
    if (!values.empty())
      BuildSortedValidIndex(values.data(), 0, static_cast<int32_t>(values.size()) - 1, nullptr, true, index.data(),
                            &admitted, &valid);
  }
  // Distance from the start of the storage, counted from 0; %INDEX adds 1 to it.
  int64_t Position(size_t k) const { return index[k] - values.data(); }
};

void OrderFunctions(int32_t code, const int64_t* next) {
  switch (code) {
    case fn::FRACTILES:
    case fn::WFRACTILES: {
      const int nargs = code == fn::FRACTILES ? 2 : 3;
      // The requested fractions are the last argument in both codes, after the weights if there
      // are any. The result takes its form from them, not from A.
      const ArrayArg A(Arg(0, nargs)), p(Arg(nargs - 1, nargs));
      SortedArray s(A.Values());
      std::vector<double> out(static_cast<size_t>(p.count()));
      if (code == fn::FRACTILES) {
        for (int64_t k = 0; k < p.count(); ++k) out[k] = FractileFromSortedIndex(s.index.data(), s.valid, p.Flat(k));
      } else {
        const ArrayArg w(Arg(1, 3));
        // Weights are matched to values by storage position, so equal counts are not enough: the
        // shapes must agree.
        if (w.rows != A.rows || w.cols != A.cols) NotConformable(A, w, "%WFRACTILES");
        const std::vector<double> weights = w.Values();
        std::vector<double> cumulative(std::max<int32_t>(s.valid, 1));
        CumulativeWeightsFromSortedIndex(s.index.data(), s.values.data(), weights.data(), cumulative.data(), s.valid);
        for (int64_t k = 0; k < p.count(); ++k)
          out[k] = WeightedFractileFromSortedIndex(s.index.data(), cumulative.data(), s.valid, p.Flat(k));
      }
      PlaceResult(FormLike(p), p.rows, p.cols, out, nargs, next);
      return;
    }
    case fn::SORT:
    case fn::RANKS: {
      const ArrayArg A(Arg(0, 1));
      SortedArray s(A.Values());
      const auto N = static_cast<int32_t>(s.values.size());
      std::vector<double> out(N);
      if (code == fn::SORT) {
        // Missing values come last, because the index puts the valid ones first. A matrix keeps
        // its shape and is filled down the columns in sorted order.
        for (int32_t k = 0; k < N; ++k) out[k] = *s.index[k];
      } else {
        RanksFromSortedIndex(s.index.data(), out.data(), s.values.data(), N, s.valid);
      }
      PlaceResult(FormLike(A), A.rows, A.cols, out, 1, next);
      return;
    }
    case fn::INDEX: {
      const ArrayArg A(Arg(0, 1));
      SortedArray s(A.Values());
      const auto N = static_cast<int32_t>(s.values.size());
      void* r = NewArray(et::kInteger, et::kAggVector, N, 1);
      for (int32_t k = 0; k < N; ++k) {
        // The result lists where the sorted values are stored: (30, 10, 20) gives (2, 3, 1).
        const auto pos = static_cast<int32_t>(s.Position(k) + 1);
        std::memcpy(HostArrayElement(r, k + 1, 1), &pos, sizeof pos);
      }
      Result(1, et::kIntVector).p = r;
      return;
    }
    case fn::SORTC:
    case fn::SORTCL: {
      const ArrayArg A(Arg(0, 2));
      std::vector<int32_t> keys;
      if (code == fn::SORTC) {
        keys.push_back(Arg(1, 2).i);
      } else {
        const ArrayArg list(Arg(1, 2));
        for (int64_t k = 0; k < list.count(); ++k) keys.push_back(static_cast<int32_t>(list.Flat(k)));
      }
      // A key of zero or beyond the last column only brings a warning, and the sort still receives
      // the whole list. A negative key is checked by its absolute value, so it names a column as
      // well.
      for (int32_t key : keys)
        if (key == 0 || std::abs(int64_t(key)) > A.cols) ReportWarning(616, key);
      const std::vector<double> values = A.Values();
      std::vector<int32_t> perm(A.rows);
      SortIndexMultiKey(values.data(), A.rows, A.cols, static_cast<int32_t>(keys.size()), keys.data(), perm.data());
      std::vector<double> out(values.size());
      // Whole rows move: row perm[i] of the source, counted from 0, becomes row i of the result.
      // Both arrays are column-major.
      for (int i = 0; i < A.rows; ++i)
        for (int j = 0; j < A.cols; ++j) out[size_t(j) * A.rows + i] = values[size_t(j) * A.rows + perm[i]];
      PlaceResult(et::kAggRect, A.rows, A.cols, out, 2, next);
      return;
    }
    case fn::BIN: {
      const double x = Number(Arg(0, 2));
      const ArrayArg v(Arg(1, 2));
      int32_t n = 0;
      // Counts the leading elements not above x, which is the bin number when v ascends. For v =
      // (1, 2, 3), x = 2 gives 2, x = 0.5 gives 0 and x = 5 gives 3. A missing x gives 0.
      if (Valid(x))
        while (n < v.count() && !(v.Flat(n) > x)) ++n;
      Result(2, et::kInteger).i = n;
      return;
    }
    default: return;
  }
}

// ---- Integration and sequences -----------------------------------------------------
void IntegrationFunctions(int32_t code, const int64_t* next) {
  if (code == fn::SEQA) {
    const double start = Arg(0, 3).d, step = Arg(1, 3).d;
    const int32_t n = Arg(2, 3).i;
    if (n < 0 || n > 100000000) RaiseError(630, "%SEQA");
    std::vector<double> out(static_cast<size_t>(n));
    double v = start;
    // Each element is the one before plus the step, so rounding builds up along the vector; start
    // + i * step could differ in the last digits.
    for (int32_t i = 0; i < n; ++i, v += step) out[i] = v;
    PlaceResult(et::kAggVector, n, 1, out, 3, next);
    return;
  }
  const ArrayArg x(Arg(0, 2)), f(Arg(1, 2));
  const char* name = code == fn::ISIMPSON ? "%ISIMPSON" : "%ITRAPEZOID";
  if (x.count() != f.count()) NotConformable(x, f, name);
  const int64_t n = x.count();
  double s = 0.0;
  if (code == fn::ITRAPEZOID) {
    // Each interval uses its own width, so the grid may be uneven. Fewer than two points give 0.
    for (int64_t i = 1; i < n; ++i) s += (f.Flat(i) + f.Flat(i - 1)) / 2.0 * (x.Flat(i) - x.Flat(i - 1));
  } else if (n >= 2) {
    // The spacing is read from the first two points alone, so the grid must be evenly spaced.
    // Three points weigh 1, 4, 1: for f = (0, 1, 4) and h = 1 the result is (0 + 4 + 4) / 3 = 8/3.
    const double h = x.Flat(1) - x.Flat(0);
    for (int64_t i = 0; i < n; ++i) {
      const double weight = i == 0 || i == n - 1 ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
      s += weight * f.Flat(i);
    }
    s *= h / 3.0;
  }
  Result(2, et::kReal).d = Valid(s) ? s : kNA;
}

// ---- %S ----------------------------------------------------------------------------
// The SERIES variable of the name, made in the global table when new.
void SeriesByName(int32_t, const int64_t*) {
  // A label has 16 characters, padded and without a terminator; the 17th byte ends the string for
  // the calls below.
  char name[17] = {};
  std::memcpy(name, Arg(0, 1).label, 16);
  for (int k = 15; k >= 0 && (name[k] == ' ' || name[k] == 0); --k) name[k] = 0;
  char checked[17];
  // The trimmed name is kept for the error message, while the checked copy is the one looked up
  // and created.
  std::memcpy(checked, name, sizeof checked);
  if (!IsValidSeriesName(checked)) RaiseError(113, name);
  SymbolEntry e;
  // A name already in use must belong to a variable of type SERIES. The last step is reached only
  // with such a name or with a new one.
  if (SymLookup(checked, &e, kLookupAll)) {
    if (!SymIsVariableKind(e.kind)) RaiseError(127);
    if (e.type != et::kSeries) {
      char found[40];
      SymKindText(e.kind, e.type, found);
      RaiseError(122, "SERIES", found);
    }
  }
  Result(1, et::kSeries).p = SeriesFindOrCreateByName(checked);
}

}  // namespace

void RegisterDrawAndOrderFunctions() {
  RegisterBuiltinHandler(fn::S, SeriesByName);
  // A further draw code needs more than an entry here: in FillAssignedArray the default branch
  // draws Student t, and in ScalarDraws the default returns without a result.
  for (int code : {fn::RAN, fn::UNIFORM, fn::RANGAMMA, fn::RANCHISQR, fn::RANBETA, fn::RANT})
    RegisterBuiltinHandler(code, ScalarDraws);
  for (int code : {fn::RANMAT, fn::RANSPHERE, fn::RANMVNORMAL, fn::RANWISHART, fn::RANWISHARTF, fn::RANWISHARTI,
                   fn::RANMVKRON, fn::RANMVPOST, fn::RANMVPOSTCMOM, fn::RANMVKRONCMOM, fn::RANGRID})
    RegisterBuiltinHandler(code, RandomArrays);
  RegisterBuiltinHandler(fn::RSSCMOM, CrossProductFunctions);
  RegisterBuiltinHandler(fn::SIGMACMOM, CrossProductFunctions);
  for (int code : {fn::LOGGEDDENSITY, fn::LOGDENSITYCV, fn::LOGCONCDENSITY})
    RegisterBuiltinHandler(code, LogDensityFunctions);
  for (int code : {fn::FRACTILES, fn::WFRACTILES, fn::SORT, fn::RANKS, fn::INDEX, fn::SORTC, fn::SORTCL, fn::BIN})
    RegisterBuiltinHandler(code, OrderFunctions);
  for (int code : {fn::ITRAPEZOID, fn::ISIMPSON, fn::SEQA}) RegisterBuiltinHandler(code, IntegrationFunctions);
}
