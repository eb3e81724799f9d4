// Matrix functions that invert, factor and decompose.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprtypes.h"
#include "core/lang/opcodes.h"
#include "instructions/functions/builtins.h"
#include "instructions/functions/builtins_support.h"
#include "instructions/functions/matrixfuncs.h"
#include "instructions/functions/matrixlayer.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/eigen.h"
#include "numerics/linalg/factor.h"
#include "numerics/signal/complexmath.h"
#include "numerics/signal/poly.h"

namespace {
using builtins::Arg;

// Places a RECTANGULAR rows x columns result (column-major values) as the
// value of a call with nargs arguments whose array operands are guarded.
void PlaceDense(const double* values, int64_t rows, int64_t columns, int nargs, MatrixOperand* a, MatrixOperand* b,
                const int64_t* next, int aggregate = kShapeRectangular) {
  // The values must be finished and held outside the operands before this call, since the cells
  // are popped and the result storage chosen before they are copied. A null operand pointer means
  // there is nothing to guard.
  MatrixOperand r = MatrixRequest(aggregate, rows, columns);
  if (a) a->guard = true;
  if (b) b->guard = true;
  EvalPopCells(nargs - 1);
  ChooseMatrixResult(&r, a, b, next);
  // The number copied is the stored count of the result. With kShapeSymmetric the caller must
  // supply packed values: 6 doubles for order 3, against 9 for a rectangular result.
  const int64_t n = OperandStoredCount(r);
  if (n > 0) std::memcpy(r.data, values, size_t(n) * sizeof(double));
}

// INV(A): the inverse in A's form.
void Inverse(int32_t code, const int64_t* next) {
  MatrixOperand a = OperandOfCell(EvalCellAt(0));
  CheckOperandShape(a, 0, code);
  const int32_t n = a.rows;
  // The result takes over A's description, including a transposed mark. Inverting the raw storage
  // fits this, since the inverse of A' is the transpose of the inverse of A. A is not guarded, so
  // the work may be done in its own storage.
  MatrixOperand r = a;
  r.guard = false;
  ChooseMatrixResult(&r, &a, nullptr, next);
  const int64_t count = OperandStoredCount(a);
  auto* out = static_cast<double*>(r.data);
  // When the result uses A's storage the values are already in place, and copying a block onto
  // itself with memcpy is not allowed.
  if (out != a.data) std::memcpy(out, a.data, size_t(count) * sizeof(double));
  if (a.aggregate == kShapeSymmetric) {
    // A count below n leads to a warning and the result is kept, whereas a failure in the general
    // case below raises an error.
    if (PackedCholeskyInvert(out, n, 2, nullptr, nullptr) < n) ReportWarning(614);
  } else {
    // The extra elements mean these vectors are not empty even when n is 0.
    std::vector<int32_t> perm(static_cast<size_t>(n) + 1);
    std::vector<double> work(2 * static_cast<size_t>(n) + 2);
    if (GaussJordanInvert(out, n, perm.data(), work.data(), nullptr) != 0) RaiseError(614);
  }
}

// %DECOMP(S): the Cholesky factor L (S = LL'); INV(%DECOMP(S)) gives L's inverse.
void Decomp(int32_t code, const int64_t* next) {
  MatrixOperand s = OperandOfCell(EvalCellAt(0));
  CheckOperandShape(s, 2, code);
  const int32_t n = s.rows;
  int32_t mode = 0;
  // Looks ahead at the next code word. If the factor is about to be inverted, the inverse is
  // computed directly and the INV word is skipped. The pointer moves on too, so that PlaceDense
  // looks for a destination after INV and not at it.
  if (next != nullptr && next[0] == fn::INV) {
    mode = 1;
    EvalSkipCodeWords(1);
    ++next;
  }
  // The factorisation overwrites its input, so it works on a packed copy and S keeps its values.
  double* l = PackedLowerCopy(s);
  PackedCholeskyInvert(l, n, mode, nullptr, nullptr);
  // A triangular factor is not symmetric, so it is unpacked to all n * n elements and returned as
  // a rectangular array.
  double* dense = TemporaryDoubles(int64_t(n) * n);
  UnpackUpperTriangle(l, dense, n);
  PlaceDense(dense, n, n, 1, &s, nullptr, next);
}

// %LTOUTERXX(S) = LL' and %LTINV(S) = L^-1 for the lower triangle L of S.
void LowerTriangle(int32_t code, const int64_t* next) {
  MatrixOperand s = OperandOfCell(EvalCellAt(0));
  CheckOperandShape(s, 0, code);
  const int32_t n = s.rows;
  double* l = PackedLowerCopy(s);
  if (code == fn::LTOUTERXX) {
    // LL' is symmetric, so it is built packed and placed as such. For L with rows (2, 0) and (1,
    // 3) the product has rows (4, 2) and (2, 10), stored as 4, 2, 10.
    double* out = TemporaryDoubles(PackedSize(n));
    PackedLowerOuter(l, out, n);
    PlaceDense(out, n, n, 1, &s, nullptr, next, kShapeSymmetric);
  } else {
    // Mode 3 inverts a triangle that is already a factor. Elsewhere in this group mode 0 gives the
    // factor, mode 1 its inverse and mode 2 the inverse of the whole matrix.
    PackedCholeskyInvert(l, n, 3, nullptr, nullptr);
    double* dense = TemporaryDoubles(int64_t(n) * n);
    UnpackUpperTriangle(l, dense, n);
    PlaceDense(dense, n, n, 1, &s, nullptr, next);
  }
}

// %PSDFACTOR(S, list) and %PSDDIAG(S, D).
void PsdFactors(int32_t code, const int64_t* next) {
  MatrixOperand s = OperandOfCell(Arg(0, 2));
  MatrixOperand b = OperandOfCell(Arg(1, 2));
  CheckOperandShape(s, 2, code);
  const int32_t n = s.rows;
  // Both branches work on this copy and leave an n x n factor in out, which the shared call at the
  // end places.
  double* packed = PackedLowerCopy(s);
  double* out = TemporaryDoubles(int64_t(n) * n);
  if (code == fn::PSDFACTOR) {
    CheckConformable(s, &b, 2, code);
    std::vector<int32_t> index(static_cast<size_t>(n));
    for (int32_t k = 0; k < n; ++k) {
      // The list is read from the first column of the second operand. Its entries must lie in 1..n
      // and are handed on still 1-based.
      const int32_t at = IntegerElement(b, OperandElementIndex(b, k, 0));
      CheckIndexRange("Subscript", at, at, n, code);
      index[static_cast<size_t>(k)] = at;
    }
    PackedSubmatrixFactor(packed, n, out, index.data(), true);
  } else {
    // D's diagonal (or its elements, for a vector) is the reference.
    double* reference = nullptr;
    // An operand with n rows supplies the reference: its diagonal if it has n columns, otherwise
    // its first column. They are stored as the diagonal of a packed matrix with zeros elsewhere.
    // With any other row count the reference stays null.
    if (b.rows == n && n > 0) {
      reference = TemporaryDoubles(PackedSize(n));
      VecZero(reference, static_cast<int32_t>(PackedSize(n)));
      for (int32_t i = 0; i < n; ++i) reference[PackedIndex(i, i)] = OperandValue(b, i, b.columns == n ? i : 0);
    }
    std::vector<int32_t> kept(static_cast<size_t>(n) + 1);
    // With n = 0 there is nothing to factor, and PlaceDense then copies no values.
    if (n > 0) PackedGeneralisedInverse(packed, n, out, reference, kept.data());
  }
  PlaceDense(out, n, n, 2, &s, &b, next);
}

// %PSDINIT(A, V): S with S = ASA' + V; zeros when the system is singular.
void PsdInit(int32_t code, const int64_t* next) {
  MatrixOperand a = OperandOfCell(Arg(0, 2));
  MatrixOperand v = OperandOfCell(Arg(1, 2));
  CheckOperandShape(a, 0, code);
  CheckConformable(a, &v, 1, code);
  const int32_t n = a.rows;
  double* s = TemporaryDoubles(PackedSize(n));
  // A return of 0 means no solution was found, and the output is then cleared so no partial values
  // are returned. In the scalar case A = 0.5 and V = 3 give S = 4, since 0.25 * 4 + 3 = 4, while A
  // = 1 has no solution.
  if (SolveDiscreteLyapunov(DenseView(a), PackedLowerCopy(v), s, n) == 0) VecZero(s, static_cast<int32_t>(PackedSize(n)));
  PlaceDense(s, n, n, 2, &a, &v, next, kShapeSymmetric);
}

// %BQFACTOR(S, Q): R with RR' = S built from Q.
void BqFactor(int32_t code, const int64_t* next) {
  MatrixOperand s = OperandOfCell(Arg(0, 2));
  MatrixOperand q = OperandOfCell(Arg(1, 2));
  CheckOperandShape(s, 0, code);
  CheckConformable(s, &q, 1, code);
  const int32_t n = s.rows;
  double* r = TemporaryDoubles(int64_t(n) * n);
  // S goes in as a packed copy and Q as a dense view. The factor need not be symmetric, so all n *
  // n elements are returned.
  SqrtCongruenceFactor(PackedLowerCopy(s), DenseView(q), r, n);
  PlaceDense(r, n, n, 2, &s, &q, next);
}

// %SOLVE(A, b): x with Ax = b (A'x = b for A marked transposed).
void Solve(int32_t code, const int64_t* next) {
  MatrixOperand a = OperandOfCell(Arg(0, 2));
  MatrixOperand b = OperandOfCell(Arg(1, 2));
  CheckOperandShape(a, 0, code);
  CheckOperandShape(b, 1, code);
  CheckConformable(a, &b, 2, code);
  const int32_t n = a.rows;
  // The mark is consulted for rectangular operands alone, as transposing a symmetric matrix
  // changes nothing.
  const bool transposed = a.aggregate == kShapeRectangular && a.transposed;
  double* lu = TemporaryDoubles(int64_t(n) * n);
  // A transposed operand is copied in raw storage order, and LuSolve is told to solve the
  // transposed system, which avoids rearranging the matrix. The two choices belong together:
  // changing one without the other solves the wrong system. The copy is needed because LuDecompose
  // works in place.
  if (transposed) std::memcpy(lu, a.data, size_t(n) * size_t(n) * sizeof(double));
  else std::memcpy(lu, DenseView(a), size_t(n) * size_t(n) * sizeof(double));
  std::vector<int32_t> perm(static_cast<size_t>(n) + 1);
  std::vector<double> scale(static_cast<size_t>(n) + 1), work(static_cast<size_t>(n) + 1);
  int32_t parity = 1;
  if (!LuDecompose(lu, n, perm.data(), scale.data(), &parity)) RaiseError(614);
  double* x = TemporaryDoubles(n);
  // x starts as the right-hand side and is overwritten by the solution.
  for (int32_t i = 0; i < n; ++i) x[i] = VectorValue(b, i);
  LuSolve(lu, x, n, perm.data(), work.data(), transposed);
  PlaceDense(x, n, 1, 2, &a, &b, next);
}

// The singular value decomposition of the effective m x n matrix: U (leading
// dimension max(m, n) when m < n), w (n), V (n x n).
struct Svd {
  // The three arrays come from TemporaryDoubles and are not released by this struct. Column k of u
  // starts at u + k * ld, so readers must use ld and not the row count.
  double* u = nullptr;
  double* w = nullptr;
  double* v = nullptr;
  int32_t ld = 0;
};
Svd Decompose(const MatrixOperand& a, bool transposed) {
  // These are the dimensions after any transposition, so for a 3x2 operand decomposed as its
  // transpose m is 2 and n is 3.
  const int32_t m = transposed ? a.columns : a.rows, n = transposed ? a.rows : a.columns;
  Svd s;
  s.ld = std::max(m, n);
  s.u = TemporaryDoubles(int64_t(s.ld) * n);
  // The input is packed with a step of m, though the buffer has room for ld * n. With m = 2 and n
  // = 3 it fills 6 of 9 places; after the decomposition the columns of U are 3 apart.
  for (int64_t j = 0; j < n; ++j)
    for (int64_t i = 0; i < m; ++i) s.u[i + j * m] = transposed ? OperandValue(a, j, i) : OperandValue(a, i, j);
  s.w = TemporaryDoubles(n);
  s.v = TemporaryDoubles(int64_t(n) * n);
  double* work = TemporaryDoubles(n);
  SvdDecompose(s.u, m, n, s.w, s.v, work);
  if (m >= n) s.ld = m;
  return s;
}

// %GINV(A): V diag(1/w) U', negligible singular values dropped.
void GeneralisedInverse(int32_t, const int64_t* next) {
  MatrixOperand a = OperandOfCell(EvalCellAt(0));
  const int32_t m = a.rows, n = a.columns;
  const Svd s = Decompose(a, false);
  // Singular values are judged relative to the first one. Those that count as zero get a
  // reciprocal of 0, which removes their direction from the sum below. A diagonal matrix (2, 0)
  // thus gives (0.5, 0) and no division by zero.
  std::vector<double> inverse(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k)
    inverse[static_cast<size_t>(k)] = IsNegligibleRelative(s.w[k], s.w[0]) ? 0.0 : 1.0 / s.w[k];
  double* g = TemporaryDoubles(int64_t(n) * m);
  for (int64_t j = 0; j < m; ++j)
    for (int64_t i = 0; i < n; ++i) {
      double sum = 0.0;
      // Element (i, j) sums V(i, k) * inverse(k) * U(j, k) over k. V has step n and U has step ld,
      // which differs from m when A is wide.
      for (int64_t k = 0; k < n; ++k) sum += s.v[i + k * n] * inverse[static_cast<size_t>(k)] * s.u[j + k * s.ld];
      g[i + j * n] = sum;
    }
  PlaceDense(g, n, m, 1, &a, nullptr, next);
}

// %NULLSPACE and %PERP: the right singular vectors of A (or A', whichever is
// wide) whose singular values are negligible.
void NullSpace(int32_t, const int64_t* next) {
  MatrixOperand a = OperandOfCell(EvalCellAt(0));
  // A tall matrix is decomposed as its transpose so that V is big x big and holds a complete set
  // of directions. A 3x2 matrix of rank 2 is treated as 2x3, which leaves one negligible value and
  // a 3x1 result.
  const bool transposed = a.rows > a.columns;
  const int32_t big = std::max(a.rows, a.columns);
  const Svd s = Decompose(a, transposed);
  std::vector<int32_t> kept;
  for (int32_t k = 0; k < big; ++k)
    if (IsNegligibleRelative(s.w[k], s.w[0])) kept.push_back(k);
  // At full rank in a square matrix no vector is kept, and the result has big rows and no columns.
  const auto d = static_cast<int32_t>(kept.size());
  double* out = TemporaryDoubles(int64_t(big) * d);
  for (int32_t c = 0; c < d; ++c)
    std::memcpy(out + int64_t(c) * big, s.v + int64_t(kept[static_cast<size_t>(c)]) * big, size_t(big) * sizeof(double));
  PlaceDense(out, big, d, 1, &a, nullptr, next);
}

// %SVDECOMP(A): U, the singular values and V with A = U diag(w) V'.
void SingularValues(int32_t, const int64_t* next) {
  const MatrixOperand a = OperandOfCell(EvalCellAt(0));
  // k is the number of singular values returned, and U and V are trimmed to k columns each.
  const int32_t m = a.rows, n = a.columns, k = std::min(m, n);
  const bool wide = m < n;
  // A wide matrix is decomposed as A' = U2 diag(w) V2': then U = V2, V = U2.
  const Svd s = Decompose(a, wide);
  std::vector<double> u(static_cast<size_t>(m) * k), v(static_cast<size_t>(n) * k);
  for (int64_t j = 0; j < k; ++j) {
    // In the wide case the inner V is k x k, since k equals m, so its step is k. The inner U has n
    // rows and step ld. Each vector is copied out with a tight step of m or n, as
    // SetArrayElementValues is given no step.
    for (int64_t i = 0; i < m; ++i) u[static_cast<size_t>(i + j * m)] = wide ? s.v[i + j * k] : s.u[i + j * s.ld];
    for (int64_t i = 0; i < n; ++i) v[static_cast<size_t>(i + j * n)] = wide ? s.u[i + j * s.ld] : s.v[i + j * n];
  }
  // All values are in separate storage by now, so creating the result cannot affect the input. The
  // arrays are returned in the order U, singular values, V.
  ArrayDescriptor* out = ArraysResult(3, kTypeReal, next);
  SetArrayElementValues(out, 0, u.data(), m, k);
  SetArrayElementValues(out, 1, s.w, k, 1);
  SetArrayElementValues(out, 2, v.data(), n, k);
}

// %CXSVD(A): the complex thin SVD by LAPACK.
void ComplexSingularValues(int32_t code, const int64_t* next) {
  const MatrixOperand a = OperandOfCell(EvalCellAt(0));
  const int32_t m = a.rows, n = a.columns, k = std::min(m, n);
  std::vector<Complex> copy(static_cast<size_t>(m) * n), u(static_cast<size_t>(m) * k), v(static_cast<size_t>(n) * k),
      w(static_cast<size_t>(k));
  // Elements are fetched through OperandElementIndex, so the copy comes out column by column
  // however the operand is stored.
  for (int64_t j = 0; j < n; ++j)
    for (int64_t i = 0; i < m; ++i)
      std::memcpy(&copy[static_cast<size_t>(i + j * m)],
                  static_cast<const Complex*>(a.data) + OperandElementIndex(a, i, j), sizeof(Complex));
  std::vector<double> s(static_cast<size_t>(k) + 1);
  const int32_t info = ComplexThinSvd(copy.data(), m, n, s.data(), u.data(), v.data());
  // A nonzero status is reported as a warning and the three arrays are still returned.
  if (info != 0) ReportWarning(1520, info);
  // The singular values are real, but the arrays of the result share one element type, so they are
  // stored as complex numbers with a zero imaginary part.
  for (int32_t i = 0; i < k; ++i) w[static_cast<size_t>(i)] = Complex{s[static_cast<size_t>(i)], 0.0};
  (void)code;
  ArrayDescriptor* out = ArraysResult(3, kTypeComplex, next);
  SetArrayElementValues(out, 0, u.data(), m, k);
  SetArrayElementValues(out, 1, w.data(), k, 1);
  SetArrayElementValues(out, 2, v.data(), n, k);
}

// %EIGDECOMP(S): eigenvalues (decreasing) and eigenvectors of a symmetric matrix.
void Eigen(int32_t code, const int64_t* next) {
  const MatrixOperand s = OperandOfCell(EvalCellAt(0));
  CheckOperandShape(s, 0, code);
  const int32_t n = s.rows;
  std::vector<double> z(static_cast<size_t>(n) * n + 1), d(static_cast<size_t>(n) + 1), e(static_cast<size_t>(n) + 1);
  // The steps must run in this order: the first reduces S to a diagonal d and an off-diagonal e,
  // with the transformation in z, and the second turns d into eigenvalues and z into eigenvectors.
  // For rows (2, 1) and (1, 2) the eigenvalues are 3 and 1.
  SymTridiagonalize(PackedLowerCopy(s), n, z.data(), d.data(), e.data());
  SymTridiagQlEigen(n, z.data(), d.data(), e.data());
  ArrayDescriptor* out = ArraysResult(2, kTypeReal, next);
  SetArrayElementValues(out, 0, d.data(), n, 1);
  SetArrayElementValues(out, 1, z.data(), n, n);
}

// %QRDECOMP(A): Q and R of a square matrix.
void QrDecomp(int32_t code, const int64_t* next) {
  const MatrixOperand a = OperandOfCell(EvalCellAt(0));
  CheckOperandShape(a, 0, code);
  const int32_t n = a.rows;
  std::vector<double> q(static_cast<size_t>(n) * n + 1), r(static_cast<size_t>(n) * n + 1);
  std::vector<double> tau(static_cast<size_t>(n) + 1), work(static_cast<size_t>(n) + 1);
  // The factorisation is skipped for an empty matrix; the two results are then set with order 0.
  if (n > 0) QrDecomposeSquare(DenseView(a), n, q.data(), r.data(), tau.data(), work.data());
  ArrayDescriptor* out = ArraysResult(2, kTypeReal, next);
  SetArrayElementValues(out, 0, q.data(), n, n);
  SetArrayElementValues(out, 1, r.data(), n, n);
}

// %GSORTHO(A): the columns orthonormalised in order.
void GramSchmidt(int32_t, const int64_t* next) {
  MatrixOperand a = OperandOfCell(EvalCellAt(0));
  // The columns are replaced in place, so the work is done on a dense copy. Order matters: the
  // first column is just scaled, as (3, 4) becomes (0.6, 0.8), and later ones lose their
  // components along those before them.
  double* x = DenseCopy(a);
  GramSchmidtColumns(x, a.rows, a.columns, TemporaryDoubles(a.rows));
  PlaceDense(x, a.rows, a.columns, 1, &a, nullptr, next);
}

// %SWEEP(A, k), %SWEEPTOP(A, k), %SWEEPLIST(A, list): a copy of A swept.
void Sweeps(int32_t code, const int64_t* next) {
  MatrixOperand a = OperandOfCell(Arg(0, 2));
  if (a.aggregate != kShapeRectangular) RaiseError(607, "%SWEEP", "RECTANGULAR");
  if (a.rows != a.columns) RaiseError(603, a.rows, a.columns, "%SWEEP", "NxN");
  const int32_t n = a.rows;
  // All three functions are reduced to a list of 1-based pivots that one loop applies. For k = 3,
  // %SWEEP gives 3 alone, %SWEEPTOP gives 1, 2, 3, and %SWEEPLIST takes the list in its stored
  // order.
  std::vector<int32_t> pivots;
  MatrixOperand list;
  if (code == fn::SWEEPLIST) {
    list = OperandOfCell(Arg(1, 2));
    const int64_t count = OperandStoredCount(list);
    for (int64_t k = 0; k < count; ++k) pivots.push_back(IntegerElement(list, k));
  } else {
    const int32_t k = Arg(1, 2).i;
    if (k < 1 || k > n) RaiseError(1501, "pivot", k, 1, n);
    if (code == fn::SWEEP) pivots.push_back(k);
    else
      for (int32_t p = 1; p <= k; ++p) pivots.push_back(p);
  }
  double* x = DenseCopy(a);
  // An entry equal to INT32_MIN is skipped, which also keeps p - 1 from overflowing. Each sweep
  // works on the matrix left by the one before.
  for (int32_t p : pivots)
    if (p != INT32_MIN) SweepPivot(x, n, p - 1);
  // The list is passed for guarding when there is one; for the other two functions the second
  // argument is a scalar. The argument count is 2 in all three cases.
  PlaceDense(x, n, n, 2, &a, code == fn::SWEEPLIST ? &list : nullptr, next);
}

}  // namespace

// Handlers shared by two codes test for one and treat the other as the remainder: LowerTriangle
// takes anything but LTOUTERXX as %LTINV, and PsdFactors anything but PSDFACTOR as %PSDDIAG.
// NULLSPACE and PERP run identical code.
void RegisterMatrixFactorizations() {
  RegisterBuiltinHandler(fn::INV, Inverse);
  RegisterBuiltinHandler(fn::DECOMP, Decomp);
  RegisterBuiltinHandler(fn::LTOUTERXX, LowerTriangle);
  RegisterBuiltinHandler(fn::LTINV, LowerTriangle);
  RegisterBuiltinHandler(fn::PSDFACTOR, PsdFactors);
  RegisterBuiltinHandler(fn::PSDDIAG, PsdFactors);
  RegisterBuiltinHandler(fn::PSDINIT, PsdInit);
  RegisterBuiltinHandler(fn::BQFACTOR, BqFactor);
  RegisterBuiltinHandler(fn::SOLVE, Solve);
  RegisterBuiltinHandler(fn::GINV, GeneralisedInverse);
  RegisterBuiltinHandler(fn::NULLSPACE, NullSpace);
  RegisterBuiltinHandler(fn::PERP, NullSpace);
  RegisterBuiltinHandler(fn::SVDECOMP, SingularValues);
  RegisterBuiltinHandler(fn::CXSVD, ComplexSingularValues);
  RegisterBuiltinHandler(fn::EIGDECOMP, Eigen);
  RegisterBuiltinHandler(fn::QRDECOMP, QrDecomp);
  RegisterBuiltinHandler(fn::GSORTHO, GramSchmidt);
  for (int32_t code : {fn::SWEEP, fn::SWEEPTOP, fn::SWEEPLIST}) RegisterBuiltinHandler(code, Sweeps);
}
