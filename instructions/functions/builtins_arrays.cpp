// Built-in functions over arrays, series, random draws and the last-regression store.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprtypes.h"
#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "instructions/functions/builtins.h"
#include "instructions/functions/builtins_support.h"
#include "instructions/functions/matrixlayer.h"
#include "instructions/shared/regressors.h"
#include "numerics/signal/complexmath.h"
#include "core/base/output.h"
#include "numerics/linalg/dense.h"
#include "numerics/special/distributions.h"
#include "numerics/format/pictures.h"
#include "numerics/special/qform.h"
#include "numerics/random/random.h"

// Computes built-in functions over arrays and packed symmetric storage, along with a few random
// draws, series lookups and readings of the last regression. A handler reads its arguments from
// the evaluator's cells, usually works on copies in local vectors, and only then asks for the
// result cell, since that cell takes the arguments' place. Bad shapes or ranges raise an error
// before a result is made, while missing values given to the density and quadratic form functions
// turn into a missing result. The handlers take effect once RegisterMoreBuiltinFunctions has
// entered them under their codes.
extern "C" void zheev_(const char* jobz, const char* uplo, const int* n, std::complex<double>* a, const int* lda,
                       double* w, std::complex<double>* work, const int* lwork, double* rwork, int* info);

void RegisterMoreBuiltinFunctions();

namespace {
using builtins::Arg;
using builtins::kNA;
using builtins::Result;
using builtins::Valid;

using builtins::Mat;

// An element can be written only after HostDimensionArray has given the new array its extent, so
// the two steps are kept together here.
void* NewArray(int element_type, int shape, int rows, int cols) {
  void* v = HostNewWorkArray(element_type, shape);
  HostDimensionArray(v, rows, cols);
  return v;
}
// The index i counts from 1, so callers pass their zero-based loop index plus one.
void SetInt(void* a, int i, int32_t v) { std::memcpy(HostArrayElement(a, i, 1), &v, sizeof v); }

// %CXEIGDECOMP(A): eigenvalues (as an n x 1 array, ascending) and eigenvectors
// (columns) of a Hermitian matrix whose lower triangle is stored.
void ComplexEigen(int32_t code, const int64_t* next) {
  Mat A(EvalCellAt(0));
  const int n = A.rows;
  if (A.cols != n) RaiseError(603, A.rows, A.cols, MatrixErrorName(code), "NxN");
  // LAPACK wants a column-major n x n buffer. Only the lower triangle is filled, and the "L"
  // passed below makes zheev read just that half, so the zeros left above the diagonal do not
  // matter.
  std::vector<std::complex<double>> m(static_cast<size_t>(n) * n);
  for (int j = 1; j <= n; ++j)
    for (int i = j; i <= n; ++i) {
      const Complex z = A.CAt(i, j);
      m[(j - 1) * n + (i - 1)] = {z.re, z.im};
    }
  std::vector<double> w(static_cast<size_t>(n)), rwork(static_cast<size_t>(std::max(1, 3 * n - 2)));
  // zheev needs at least 2n - 1 complex work elements; the further 64n leave room for its blocked
  // reduction. For n = 10 this is 19 + 640 = 659.
  int lwork = std::max(1, 2 * n - 1) + 64 * n, info = 0;
  std::vector<std::complex<double>> work(static_cast<size_t>(lwork));
  // On return m holds the eigenvectors in place of the matrix, and w the eigenvalues. An empty
  // matrix skips the call because LAPACK requires a leading dimension of at least 1.
  if (n > 0) zheev_("V", "L", &n, m.data(), &n, w.data(), work.data(), &lwork, rwork.data(), &info);
  if (info != 0) RaiseError(614);
  std::vector<Complex> values(static_cast<size_t>(n)), vectors(static_cast<size_t>(n) * n);
  // The eigenvalues of a Hermitian matrix are real; they get a zero imaginary part because both
  // result arrays are complex.
  for (int i = 0; i < n; ++i) values[static_cast<size_t>(i)] = Complex{w[static_cast<size_t>(i)], 0};
  for (size_t k = 0; k < vectors.size(); ++k) vectors[k] = Complex{m[k].real(), m[k].imag()};
  ArrayDescriptor* out = ArraysResult(2, kTypeComplex, next);
  SetArrayElementValues(out, 0, values.data(), n, 1);
  SetArrayElementValues(out, 1, vectors.data(), n, n);
}

// %LOGDENSITY(S, u) and %LOGTDENSITY(S, u, nu): S a SYMMETRIC covariance (a REAL is
// a 1 x 1 one) and u a vector of S's order (or a REAL).
void LogDensities(int32_t code, const int64_t*) {
  const int nargs = code == fn::LOGTDENSITY ? 3 : 2;
  const EvalCell& sc = Arg(0, nargs);
  const EvalCell& uc = Arg(1, nargs);
  const char* name = code == fn::LOGTDENSITY ? "%LOGTDENSITY" : "%LOGDENSITY";
  std::vector<double> S, u;
  bool valid = true;
  // The signature is open: anything but a number or a numeric array is refused here.
  for (int k = 0; k < nargs; ++k) {
    const int t = Arg(k, nargs).type;
    const int base = et::Base(t);
    const bool number = t == et::kReal || t == et::kInteger;
    // Arrays are admitted for S and u only (k < 2), so nu has to be a plain number.
    const bool array = k < 2 && !(t & et::kReferenceBit) && et::IsArray(t) && (base == et::kReal || base == et::kInteger) &&
                       Arg(k, nargs).p;
    if (!number && !array) RaiseError(630, name);
  }
  auto number = [](const EvalCell& c) { return c.type == et::kInteger ? static_cast<double>(c.i) : c.d; };
  if (sc.type == et::kReal || sc.type == et::kInteger) {
    S = {number(sc)};
  } else {
    Mat m(sc);
    if (m.rows != m.cols) RaiseError(602, m.rows, m.cols, m.rows, m.rows, name);
    // Walks the lower triangle row by row, (1,1), (2,1), (2,2), (3,1) and so on, which is the
    // packed order the density routines take.
    for (int i = 1; i <= m.rows; ++i)
      for (int j = 1; j <= i; ++j) S.push_back(m.At(i, j));
  }
  if (uc.type == et::kReal || uc.type == et::kInteger) {
    u = {number(uc)};
  } else {
    Mat m(uc);
    for (int64_t k = 0; k < m.count(); ++k) u.push_back(m.Flat(k));
  }
  const int n = static_cast<int>(u.size());
  // The length of u sets the order n, and S must then hold n(n+1)/2 packed elements: a u of 3
  // elements needs 6. The product is formed in 64 bits so that a long u cannot overflow it.
  if (static_cast<int64_t>(S.size()) != static_cast<int64_t>(n) * (n + 1) / 2)
    RaiseError(602, static_cast<int32_t>(S.size()), 1, n, 1, name);
  // One missing element in S, u or nu is enough to skip the density call and leave the result
  // missing.
  for (double x : S) valid = valid && Valid(x);
  for (double x : u) valid = valid && Valid(x);
  const double nu = code == fn::LOGTDENSITY ? number(Arg(2, nargs)) : 0.0;
  if (code == fn::LOGTDENSITY) valid = valid && Valid(nu);
  double v = kNA;
  if (valid)
    v = code == fn::LOGTDENSITY ? MvStudentTLogDensity(S.data(), u.data(), n, nu)
                                : MvNormalLogDensity(S.data(), u.data(), n);
  Result(nargs, et::kReal).d = Valid(v) ? v : kNA;
}

void Misc(int32_t code, const int64_t*) {
  switch (code) {
    // Positions count from 1 for the user and from 0 in the packed index helpers, hence the shift
    // on both sides. Position 5 of (1,1), (2,1), (2,2), (3,1), (3,2) is row 3, and column 2 in the
    // next case.
    case fn::SYMMROW: Result(1, et::kInteger).i = PackedIndexRow(EvalCellAt(0).i - 1) + 1; break;
    case fn::SYMMCOL: Result(1, et::kInteger).i = PackedIndexColumn(EvalCellAt(0).i - 1) + 1; break;
    case fn::SYMMPOS: {
      const int64_t i = Arg(0, 2).i, j = Arg(1, 2).i;
      // Only the lower triangle is stored, so the larger subscript serves as the row. Both (2,3)
      // and (3,2) give 3 * 2 / 2 + 2 = 5.
      const int64_t r = std::max(i, j), c = std::min(i, j);
      Result(2, et::kInteger).i = static_cast<int32_t>(r * (r - 1) / 2 + c);
      break;
    }
    case fn::SERIESENTRY: {
      const int32_t n = Arg(0, 2).i, t = Arg(1, 2).i;
      const uint8_t saved = PanelLagCheck;
      // The check is switched off for this one lookup and put back right after, so that later
      // series references see the setting they had before.
      PanelLagCheck = 0;
      const double* p = nullptr;
      if (void* s = HostSeriesByNumber(n)) p = HostSeriesElement(s, t);
      PanelLagCheck = saved;
      // When the series or the entry is not there, the cell gets type 0 instead of REAL, with the
      // missing value in it.
      EvalCell& c = Result(2, p ? et::kReal : 0);
      c.d = p ? *p : kNA;
      break;
    }
    case fn::SEQ: {
      const int64_t a = Arg(0, 2).i, b = Arg(1, 2).i;
      // The subtraction is done in 64 bits, as the distance between two 32-bit bounds may not fit
      // in 32. Bounds 5 and 3 give a count of 3 and a step of -1, hence 5, 4, 3; equal bounds give
      // one element.
      const int64_t count = (b >= a ? b - a : a - b) + 1;
      if (count > 100000000) RaiseError(630, "%SEQ");
      const int step = b >= a ? 1 : -1;
      void* v = NewArray(et::kInteger, et::kAggVector, static_cast<int>(count), 1);
      for (int64_t k = 0; k < count; ++k) SetInt(v, static_cast<int>(k + 1), static_cast<int32_t>(a + step * k));
      Result(2, et::kIntVector).p = v;
      break;
    }
    case fn::BESTREP: case fn::MINIMALREP: {
      // The picture under which all the array's values print in the width.
      Mat m(Arg(0, 2));
      const int width = Arg(1, 2).i;
      if (width < 1 || width > 64) RaiseError(630, code == fn::BESTREP ? "%BESTREP" : "%MINIMALREP");
      std::vector<double> values(static_cast<size_t>(m.count()));
      for (int64_t k = 0; k < m.count(); ++k) values[k] = m.Flat(k);
      std::string picture;
      if (code == fn::BESTREP) {
        picture = FormatToPicture(
            PickCommonNumberFormat(values.data(), nullptr, true, static_cast<int>(values.size()), width).c_str());
      } else {
        std::string format;
        NumberFormatForValues(values.data(), static_cast<int>(values.size()), width, &format);
        picture = FormatToPicture(format.c_str());
      }
      EvalCell& c = Result(2, et::kLabel);
      // A label holds 16 characters without a terminator: a shorter picture is padded with blanks
      // and a longer one is cut.
      std::memset(c.label, ' ', 16);
      std::memcpy(c.label, picture.data(), std::min<size_t>(picture.size(), 16));
      break;
    }
    case fn::SELSERIES: {
      // Without a series window the vector is 0 x 0; else a column of the
      // selected rows' series numbers.
      std::vector<int32_t> numbers;
      const bool window = GuiHooks().selected_series != nullptr && GuiHooks().selected_series(&numbers);
      const int rows = static_cast<int>(numbers.size());
      void* v = NewArray(et::kInteger, et::kAggVector, rows, window ? 1 : 0);
      for (int i = 0; i < rows; ++i) SetInt(v, i + 1, numbers[static_cast<size_t>(i)]);
      Result(0, et::kIntVector).p = v;
      break;
    }
    case fn::RANLOGKERNEL: Result(0, et::kReal).d = RandomLogKernel(); break;
    case fn::RANINTEGER: {
      int32_t v = 0;
      const int32_t lo = Arg(0, 2).i, hi = Arg(1, 2).i;
      // The bounds may come in either order; the draw takes them sorted.
      DrawRandomIntegers(&v, 1, std::min(lo, hi), std::max(lo, hi), true);
      Result(2, et::kInteger).i = v;
      break;
    }
    case fn::RANPERMUTE: case fn::RANCOMBO: {
      const int nargs = code == fn::RANPERMUTE ? 1 : 2;
      const int32_t n = Arg(0, nargs).i;
      const int32_t k = code == fn::RANPERMUTE ? n : Arg(1, nargs).i;
      // A permutation is the k = n case of a combination. No more than n numbers can be picked
      // from 1 to n, so a larger k is refused, while k = 0 gives an empty vector without drawing.
      if (n < 0 || k < 0 || k > n) RaiseError(630, code == fn::RANPERMUTE ? "%RANPERMUTE" : "%RANCOMBO");
      std::vector<int32_t> draws(static_cast<size_t>(k));
      if (k > 0) DrawRandomIntegers(draws.data(), k, 1, n, false);
      void* v = NewArray(et::kInteger, et::kAggVector, k, 1);
      for (int i = 0; i < k; ++i) SetInt(v, i + 1, draws[i]);
      Result(nargs, et::kIntVector).p = v;
      break;
    }
    case fn::RANBRANCH: {
      Mat p(EvalCellAt(0));
      double s = 0;
      for (int64_t k = 0; k < p.count(); ++k) s += p.Flat(k);
      // Scaling by the sum means the weights need not add up to 1. With weights 1 and 3 and a
      // uniform of 0.5, u starts at 2, drops to 1 and then to -2, so branch 2 is picked.
      double u = UniformRandom() * s;
      // Stands when rounding keeps u from going below zero; an empty array gives 0.
      int32_t pick = static_cast<int32_t>(p.count());
      for (int64_t k = 0; k < p.count(); ++k) {
        u -= p.Flat(k);
        if (u < 0) {
          pick = static_cast<int32_t>(k + 1);
          break;
        }
      }
      Result(1, et::kInteger).i = pick;
      break;
    }
    case fn::REGSTART: case fn::REGEND: {
      const LastRegressionView last = ReadLastRegression();
      // A kind of 0 means there is no regression to report on, so there is no range to return.
      if (last.kind == 0) RaiseError(626);
      Result(0, et::kInteger).i = code == fn::REGSTART ? last.first : last.last;
      break;
    }
    default: break;
  }
}
// %QFORMPDF(A, x) and %QFORMDPDF(d, x): P(Q <= x) for the quadratic form whose weights are the
// eigenvalues of A or the elements of d.
void QuadFormDistribution(int32_t code, const int64_t*) {
  Mat a(Arg(0, 2));
  const double x = Arg(1, 2).d;
  double v = kNA;
  if (Valid(x)) {
    if (code == fn::QFORMPDF) {
      const int n = a.rows;
      std::vector<double> packed(static_cast<size_t>(n) * (n + 1) / 2);
      // Only the lower triangle of A is read; the elements above the diagonal have no effect on
      // the result.
      for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= i; ++j) packed[PackedIndex(i - 1, j - 1)] = a.At(i, j);
      v = QuadFormNormalCdf(packed.data(), n, x);
    } else {
      std::vector<double> w(static_cast<size_t>(a.count()));
      for (int64_t k = 0; k < a.count(); ++k) w[static_cast<size_t>(k)] = a.Flat(k);
      // The elements of d are the weights already, so they go in as they stand, without an
      // eigenvalue step.
      v = QuadFormCdfFromEigen(w.data(), static_cast<int32_t>(w.size()), x);
    }
  }
  Result(2, et::kReal).d = Valid(v) ? v : kNA;
}
}  // namespace

void RegisterMoreBuiltinFunctions() {
  RegisterBuiltinHandler(fn::CXEIGDECOMP, ComplexEigen);
  RegisterBuiltinHandler(fn::LOGDENSITY, LogDensities);
  RegisterBuiltinHandler(fn::LOGTDENSITY, LogDensities);
  RegisterBuiltinHandler(fn::QFORMPDF, QuadFormDistribution);
  RegisterBuiltinHandler(fn::QFORMDPDF, QuadFormDistribution);
  // A code listed here needs its own case in Misc: the default branch sets no result and would
  // leave the arguments in the cells.
  for (int code : {fn::SYMMROW, fn::SYMMCOL, fn::SYMMPOS, fn::BESTREP, fn::MINIMALREP, fn::SEQ, fn::SERIESENTRY,
                   fn::SELSERIES, fn::REGSTART, fn::REGEND, fn::RANLOGKERNEL, fn::RANPERMUTE, fn::RANCOMBO,
                   fn::RANINTEGER, fn::RANBRANCH})
    RegisterBuiltinHandler(code, Misc);
}
