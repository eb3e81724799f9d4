/*
 * Reads square matrices from the instruction's slots and options, decomposes them and stores the
 * outputs the caller asked for. RunEigenInstruction picks the route from the current instruction
 * code; for eigenvalues the shape of the input then decides between a packed symmetric route,
 * which can take a second matrix, and a complex general one. The matrix results pass through
 * Store, which skips a null destination, so a caller may leave outputs out. The anonymous enums
 * index the option lists that BuildEigenOptions fills, so an option added or moved in one must be
 * moved in the other.
 */
#include "timeseries/decomposition/eigenqz.h"

#include <cmath>
#include <vector>

#include "core/base/complex.h"
#include "core/base/errors.h"
#include "core/base/missing.h"
#include "core/base/pump.h"
#include "core/base/typecodes.h"
#include "core/program/instable.h"
#include "core/program/options.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/arrays.h"
#include "numerics/linalg/dense.h"
#include "numerics/linalg/eigen.h"
#include "numerics/linalg/factor.h"
#include "numerics/linalg/qz.h"

namespace {

OptionList g_eigen_options;
enum { kEigSca, kEigExp, kEigCva, kEigCve, kEigSor, kEigGen, kEigDma };
// One-based positions in the SOR choices ABS, REA, IMA. Other values need no constant, because the
// sort key falls back to the squared modulus.
enum { kSortReal = 2, kSortImaginary = 3 };
constexpr int kDecompIdentity = 2;
OptionList g_qz_options;
enum { kQzCva, kQzEva, kQzQ, kQzZ, kQzLam, kQzOme, kQzBlo, kQzCut, kQzSiz };
// One-based positions in the BLO choices; 0 means that no reordering was asked for and
// QzInstruction skips that step.
enum { kBlockBelow = 1, kBlockAbove = 2, kBlockReal = 3, kBlockImaginary = 4 };

// Null stands for an omitted parameter, which callers either refuse with error 403 or pass on to
// Store.
ArrayDescriptor* SlotArray(int n) {
  return Slot(n).type != 0 ? static_cast<ArrayDescriptor*>(Slot(n).value.p) : nullptr;
}
ArrayDescriptor* OptionArray(int k) {
  return OptionGiven(k) ? static_cast<ArrayDescriptor*>(OptionPointer(k)) : nullptr;
}

// The matrix of a slot as an n x n column-major copy; error 603 when it is not square.
std::vector<double> SquareMatrix(ArrayDescriptor* a, const char* instruction, int32_t* n) {
  int32_t rows = 0, columns = 0;
  ArrayGetData(a, &rows, &columns);
  // The swap cannot change the result of the square test; it only decides which dimension error
  // 603 reports first.
  if (a->transposed) std::swap(rows, columns);
  if (rows != columns) RaiseError(603, rows, columns, instruction, "NxN");
  if (!AllArrayValuesValid(a)) RaiseError(2104, instruction, a->name);
  *n = rows;
  // Reading element by element keeps the array's storage layout out of this function. Zero-based
  // (i, j) lands at i + j * rows, so in a 3 x 3 matrix row 2, column 1 lands at 5.
  std::vector<double> m(static_cast<size_t>(rows) * rows);
  for (int32_t j = 0; j < rows; ++j)
    for (int32_t i = 0; i < rows; ++i)
      m[i + static_cast<size_t>(j) * rows] = *static_cast<const double*>(GetArrayElement(a, i + 1, j + 1));
  return m;
}

void Store(ArrayDescriptor* a, const void* values, int32_t rows, int32_t columns) {
  if (a) SetArrayValues(a, values, rows, columns);
}

// The eigenvalues (decreasing) and, when vectors is given, the orthonormal
// eigenvectors (columns) of a symmetric matrix, packed; error 2101 when the
// QL iterations fail.
void SymmetricEigen(const double* packed, int32_t n, std::vector<double>* values, std::vector<double>* vectors) {
  values->assign(static_cast<size_t>(n), 0.0);
  if (vectors) vectors->assign(static_cast<size_t>(n) * n, 0.0);
  // A null z asks both routines for eigenvalues alone.
  double* z = vectors ? vectors->data() : nullptr;
  std::vector<double> e(static_cast<size_t>(n) + 1);
  // The two calls share values and e: the first leaves the tridiagonal form there, and the second
  // turns values into the eigenvalues in place. They cannot be swapped or separated by other uses
  // of the two arrays.
  SymTridiagonalize(packed, n, z, values->data(), e.data());
  PumpMessagesPeriodically(1);
  if (const int32_t failed = SymTridiagQlEigen(n, z, values->data(), e.data())) RaiseError(2101, "EIGEN", failed);
}

// Works on the lower triangle only, packed by rows. With GEN the packed matrix c is replaced by
// the transformed one before the decomposition, so later uses of c, such as the shares, refer to
// that transformed matrix.
void EigenSymmetric(ArrayDescriptor* a, int32_t n) {
  std::vector<double> c(static_cast<size_t>(PackedSize(n)));
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j <= i; ++j)
      c[PackedIndex(i, j)] = *static_cast<const double*>(GetArrayElement(a, i + 1, j + 1));
  // B = L L': the problem becomes C = L^-1 A L^-T, its vectors v turn into L^-T v.
  std::vector<double> linv;
  if (ArrayDescriptor* b = OptionArray(kEigGen)) {
    int32_t rows = 0, columns = 0;
    ArrayGetData(b, &rows, &columns);
    if (b->shape != kShapeSymmetric || rows != n) RaiseError(605, n, n, rows, columns);
    if (!AllArrayValuesValid(b)) RaiseError(2104, "EIGEN", b->name);
    linv.resize(c.size());
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j <= i; ++j)
        linv[PackedIndex(i, j)] = *static_cast<const double*>(GetArrayElement(b, i + 1, j + 1));
    // The reduction needs all n pivots, so a smaller count is an error here and not a reduced-rank
    // solution. From this point linv holds the inverse factor and no longer the values of B.
    if (PackedCholeskyInvert(linv.data(), n, 1, nullptr, nullptr) < n) RaiseError(2102, "EIGEN", "GEN");
    auto l = [&](int32_t i, int32_t j) { return j <= i ? linv[PackedIndex(i, j)] : 0.0; };
    std::vector<double> t(static_cast<size_t>(n) * n);  // L^-1 A, dense
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < n; ++j) {
        double sum = 0.0;
        // L^-1 is lower triangular, so the sum stops at i. Here k may be smaller than j, which
        // relies on PackedIndex taking its arguments in either order.
        for (int32_t k = 0; k <= i; ++k) sum += l(i, k) * c[PackedIndex(k, j)];
        t[i + static_cast<size_t>(j) * n] = sum;
      }
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j <= i; ++j) {
        double sum = 0.0;
        // Element (k, j) of L^-T is l(j, k), zero beyond k = j. Overwriting c is possible now
        // because t already holds what this product needs from it.
        for (int32_t k = 0; k <= j; ++k) sum += t[i + static_cast<size_t>(k) * n] * l(j, k);
        c[PackedIndex(i, j)] = sum;
      }
  }
  // The eigenvectors only when something reads them: parameter 3 or the shares.
  ArrayDescriptor* const vectors_out = SlotArray(3);
  ArrayDescriptor* const shares = OptionArray(kEigExp);
  std::vector<double> lambda, v;
  SymmetricEigen(c.data(), n, &lambda, vectors_out || shares ? &v : nullptr);
  if (!vectors_out && !shares) {
    Store(SlotArray(2), lambda.data(), n, 1);
    return;
  }
  // The shares and the generalised problem's transformation read v as it came.
  std::vector<double> vectors;
  // A copy is made just when a later branch reads v. After the swap v is empty, so a new use of v
  // below must be added to this condition.
  if (shares || !linv.empty())
    vectors = v;
  else
    vectors.swap(v);
  if (!linv.empty())
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < n; ++i) {
        double sum = 0.0;
        // Row i of L^-T starts at column i, hence k runs from i. The result must go to a separate
        // array, since the elements of v are read again for other rows.
        for (int32_t k = i; k < n; ++k) sum += linv[PackedIndex(k, i)] * v[k + static_cast<size_t>(j) * n];
        vectors[i + static_cast<size_t>(j) * n] = sum;
      }
  if (shares) {
    // The share of variable i's variance that component j accounts for.
    std::vector<double> explained(static_cast<size_t>(n) * n);
    // For a nonzero diagonal the shares of a variable add up to 1 over the components. For the
    // matrix with rows (2, 1) and (1, 2) the eigenvalues are 3 and 1 and the squared vector
    // elements 0.5, so the first variable gets 0.5 * 3 / 2 = 0.75 and 0.5 * 1 / 2 = 0.25. A zero
    // diagonal gives a missing value.
    for (int32_t j = 0; j < n; ++j)
      for (int32_t i = 0; i < n; ++i) {
        const double vij = v[i + static_cast<size_t>(j) * n], cii = c[PackedIndex(i, i)];
        explained[i + static_cast<size_t>(j) * n] = cii != 0.0 ? vij * vij * lambda[j] / cii : MissingValue;
      }
    Store(shares, explained.data(), n, n);
  }
  if (Option(kEigSca).value != 0 || OptionInt(kEigDma) == kDecompIdentity)
    for (int32_t j = 0; j < n; ++j) {
      // Scales column j by the root of its eigenvalue: with 4, an element 0.5 becomes -1. The sign
      // drops out of V V', which without GEN and with no negative eigenvalue gives the input
      // matrix back. A column whose eigenvalue is zero or negative becomes zero.
      const double f = lambda[j] > 0.0 ? -std::sqrt(lambda[j]) : 0.0;
      // + 0.0: a zero element stays +0 under a negative factor.
      for (int32_t i = 0; i < n; ++i) {
        // This v hides the eigenvector array of the same name and refers to an element of vectors.
        double& v = vectors[i + static_cast<size_t>(j) * n];
        v = v * f + 0.0;
      }
    }
  Store(SlotArray(2), lambda.data(), n, 1);
  Store(vectors_out, vectors.data(), n, n);
}

// Treats the real matrix as a complex one with a zero imaginary part, because its eigenvalues may
// be complex. The matrix is taken by value since the routines use ar and ai as work space. EXP
// only draws a warning here and its array is not written.
void EigenGeneral(std::vector<double> ar, int32_t n) {
  if (OptionArray(kEigExp)) ReportWarning(405, "EXPLAIN option", "RECTANGULAR");
  const size_t nn = static_cast<size_t>(n) * n;
  std::vector<double> ai(nn, 0.0), ortr(n), orti(n), wr(n), wi(n), zr(nn), zi(nn);
  ComplexHessenbergReduce(n, ar.data(), ai.data(), ortr.data(), orti.data());
  PumpMessagesPeriodically(1);
  if (const int32_t failed = ComplexHessenbergQrEigen(n, ortr.data(), orti.data(), ar.data(), ai.data(), wr.data(),
                                                      wi.data(), zr.data(), zi.data()))
    RaiseError(2101, "EIGEN", failed);
  // Selection sort, largest key first; ties keep their order.
  const int sort = OptionInt(kEigSor);
  auto key = [&](int32_t k) {
    if (sort == kSortReal) return wr[k];
    if (sort == kSortImaginary) return wi[k];
    // The squared modulus orders the values as the modulus would, without a square root.
    return wr[k] * wr[k] + wi[k] * wi[k];
  };
  // The sort moves indices only, so that an eigenvalue and its vector stay together. With real
  // parts 1 and 3 under REA, order becomes {1, 0} and output column 0 is taken from column 1.
  std::vector<int32_t> order(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) order[k] = k;
  for (int32_t i = 0; i < n; ++i) {
    int32_t best = i;
    for (int32_t k = i + 1; k < n; ++k)
      if (key(order[k]) > key(order[best])) best = k;
    std::swap(order[i], order[best]);
  }
  std::vector<Complex> values(static_cast<size_t>(n)), vectors(nn);
  std::vector<double> real_values(static_cast<size_t>(n)), real_vectors(nn);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t from = order[k];
    values[k] = Complex{wr[from], wi[from]};
    real_values[k] = wr[from];
    for (int32_t i = 0; i < n; ++i) {
      const size_t to = i + static_cast<size_t>(k) * n, at = i + static_cast<size_t>(from) * n;
      vectors[to] = Complex{zr[at], zi[at]};
      real_vectors[to] = zr[at];
    }
  }
  Store(OptionArray(kEigCva), values.data(), n, 1);
  Store(OptionArray(kEigCve), vectors.data(), n, n);
  // The parameters receive real parts only. A matrix with eigenvalues i and -i gives 0 and 0 here,
  // and its imaginary parts can be had only through CVA.
  Store(SlotArray(2), real_values.data(), n, 1);
  Store(SlotArray(3), real_vectors.data(), n, n);
}

void EigenInstruction() {
  ArrayDescriptor* a = SlotArray(1);
  if (a == nullptr) RaiseError(403, "EIGEN", "matrix");
  int32_t n = 0;
  // Called on both routes for its shape and missing-value checks; the symmetric route reads the
  // elements again from a and leaves m unused.
  std::vector<double> m = SquareMatrix(a, "EIGEN", &n);
  if (a->shape == kShapeSymmetric) EigenSymmetric(a, n);
  else EigenGeneral(std::move(m), n);
}

void QzInstruction() {
  ArrayDescriptor* a = SlotArray(1);
  ArrayDescriptor* b = SlotArray(2);
  if (a == nullptr || b == nullptr) RaiseError(403, "QZ", "matrix");
  int32_t n = 0, nb = 0;
  const std::vector<double> A = SquareMatrix(a, "QZ", &n);
  const std::vector<double> B = SquareMatrix(b, "QZ", &nb);
  if (nb != n) RaiseError(603, nb, nb, "QZ", "NxN");
  const size_t nn = static_cast<size_t>(n) * n;
  std::vector<double> S(nn), T(nn), Q(nn), Z(nn), alphar(n), alphai(n), beta(n);
  // The eigenvalues come back as pairs, alpha = alphar + i alphai over beta, and are kept
  // undivided until the end because beta may be zero.
  LapackStatus status = GeneralizedSchur(n, A.data(), B.data(), S.data(), T.data(), Q.data(), Z.data(),
                                         alphar.data(), alphai.data(), beta.data());
  if (!status.ok()) RaiseError(2103, "QZ", status.routine, status.info);
  int32_t selected = 0;
  if (const int block = OptionInt(kQzBlo)) {
    double cut = OptionReal(kQzCut, 1.0);
    if (!IsValidValue(&cut)) cut = 1.0;
    std::vector<int32_t> select(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      // Compares |alpha| with cut * beta and so needs no division. With cut 1, alpha 0.5 and beta
      // 1 count as below; beta 0, an infinite eigenvalue, gives 0 on the left and counts as above.
      const bool below = cut * beta[i] > std::sqrt(alphar[i] * alphar[i] + alphai[i] * alphai[i]);
      switch (block) {
        case kBlockBelow: select[i] = below; break;
        case kBlockAbove: select[i] = !below; break;
        case kBlockReal: select[i] = alphai[i] == 0.0; break;
        default: select[i] = alphai[i] != 0.0; break;
      }
    }
    // Rewrites the matrices and the alpha and beta arrays in place, so the eigenvalues formed
    // below follow the new order. The count for SIZ is set here and stays 0 without BLO.
    status = ReorderGeneralizedSchur(n, select.data(), S.data(), T.data(), Q.data(), Z.data(), alphar.data(),
                                     alphai.data(), beta.data(), &selected);
    if (!status.ok()) RaiseError(2103, "QZ", status.routine, status.info);
  }
  std::vector<Complex> values(static_cast<size_t>(n));
  std::vector<double> real_parts(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    // An infinite eigenvalue is reported as missing in both outputs.
    const bool finite = beta[i] != 0.0;
    values[i] = finite ? Complex{alphar[i] / beta[i], alphai[i] / beta[i]} : Complex{MissingValue, MissingValue};
    real_parts[i] = finite ? alphar[i] / beta[i] : MissingValue;
  }
  Store(OptionArray(kQzCva), values.data(), n, 1);
  Store(OptionArray(kQzEva), real_parts.data(), n, 1);
  Store(OptionArray(kQzQ), Q.data(), n, n);
  Store(OptionArray(kQzZ), Z.data(), n, n);
  Store(OptionArray(kQzLam), S.data(), n, n);
  Store(OptionArray(kQzOme), T.data(), n, n);
  if (OptionGiven(kQzSiz) && OptionPointer(kQzSiz)) *static_cast<int32_t*>(OptionPointer(kQzSiz)) = selected;
}

}  // namespace

void RunEigenInstruction() {
  switch (CurrentInstructionCode) {
    case ins::EIG: EigenInstruction(); break;
    case ins::QZ: QzInstruction(); break;
    default: break;
  }
}

// Both registrations name this builder, so it may run more than once. It assigns whole lists and
// does not append, which keeps the option positions the same after a second run.
static void BuildEigenOptions() {
  auto set = [](uint16_t base, uint16_t aggregate) {
    return TemplateWord(kParamSetVariable, TypeCompose(base, aggregate));
  };
  g_eigen_options = {OptSwitch("SCA"),
                     OptTyped("EXP", set(kTypeReal, kAggRectangular)),
                     OptTyped("CVA", set(kTypeComplex, kAggVector)),
                     OptTyped("CVE", set(kTypeComplex, kAggRectangular)),
                     OptChoice("SOR", {"ABS", "REA", "IMA"}, 0),
                     OptTyped("GEN", TemplateWord(kParamValue, TypeCompose(kTypeReal, kAggSymmetric))),
                     OptChoice("DMA", {"EIG", "IDE"})};
  g_qz_options = {OptTyped("CVA", set(kTypeComplex, kAggVector)),
                  OptTyped("EVA", set(kTypeReal, kAggVector)),
                  OptTyped("Q", set(kTypeReal, kAggRectangular)),
                  OptTyped("Z", set(kTypeReal, kAggRectangular)),
                  OptTyped("LAM", set(kTypeReal, kAggRectangular)),
                  OptTyped("OME", set(kTypeReal, kAggRectangular)),
                  OptChoice("BLO", {"BEL", "ABO", "REA", "IMA"}, 0),
                  OptTyped("CUT", TemplateWord(kParamValue, kTypeReal)),
                  OptTyped("SIZ", TemplateWord(kParamSetVariable, kTypeInteger))};
}

void RegisterEigenInstructions() {
  const int32_t matrix = TemplateWord(kParamValue, TypeCompose(kTypeReal, kAggRectangular));
  // The templates end with a 0 word and are static, so they outlive this call. QZ has just its two
  // inputs here, since its results are options.
  static const ParamTemplateWord kEigenTemplate[] = {
      static_cast<ParamTemplateWord>(matrix), TemplateWord(kParamSetVariable, TypeCompose(kTypeReal, kAggVector)),
      TemplateWord(kParamSetVariable, TypeCompose(kTypeReal, kAggRectangular)), 0};
  static const ParamTemplateWord kQzTemplate[] = {static_cast<ParamTemplateWord>(matrix),
                                                  static_cast<ParamTemplateWord>(matrix), 0};
  RegisterInstruction(ins::EIG, kEigenTemplate, &g_eigen_options, RunEigenInstruction, BuildEigenOptions);
  RegisterInstruction(ins::QZ, kQzTemplate, &g_qz_options, RunEigenInstruction, BuildEigenOptions);
}
