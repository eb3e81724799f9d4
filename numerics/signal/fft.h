// Discrete Fourier transforms: a mixed-radix (self-sorting) transform for any
// length, a direct transform of a prefix of the frequencies, and the choice
// of a transform length. Inverses are built by the callers (conjugate and
// divide by n on input, conjugate on output).
#pragma once
#include <cstdint>

#include "core/base/complex.h"

// out_k = sum_j (re_j + i im_j) e^(-2 pi i jk/n), k = 0..n-1, unnormalised.
// re and im are worked on in place and left scrambled. Returns n.
int32_t FftMixedRadix(double* re, double* im, Complex* out, int32_t n);
// count values out_k = conj(sum_j (re_j + i im_j) e^(+2 pi i jk/N)).
int32_t DirectDft(const double* re, const double* im, Complex* out, int32_t N, int32_t count);
// Transform length for n observations (3 x 2^k with 12 periods a year, else
// 2^k): the smallest such length not below n (64-bit: 2^31 can be the
// answer for the longest series).
int64_t FftLength(int32_t n, int32_t periods_per_year);

// Called once before each class of factors so that a long transform keeps
// the interface responsive (and can honour a user break). The interpreter
// installs its message pump here; the default is none.
using FftPumpHook = void (*)();
FftPumpHook SetFftPumpHook(FftPumpHook hook);
