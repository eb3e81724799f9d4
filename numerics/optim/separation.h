// Separation in likelihoods of discrete outcomes. Each observation gives one
// or more constraint rows a over the P parameters such that moving the
// parameters along a direction d with a'd > 0 raises its probability towards
// 1 and with a'd = 0 leaves it. The data separate when some d has A d >= 0
// with A d != 0: along d the likelihood rises for ever and has no maximum
// (for binary rows s x, s = +1 for a one and -1 for a zero; ordered and
// multinomial models give a row per category boundary or rival category).
//
// The verdict is exact on the data rather than read off a fit: the linear
// program max 1'A d subject to A d >= 0 and -1 <= d <= 1 has the optimum 0
// exactly when no such d exists. It is solved through its dual, which has one
// equality row per parameter: min 1'p + 1'q subject to -A'y + p - q = A'1,
// y, p, q >= 0, whose row prices are d. Rows enter the dual by sifting: it is
// solved over a working set (every row when there are few, else an even
// sample), the prices are checked against every row, and the rows they
// violate join the set until none does; each pass over all rows costs R P.
#pragma once
#include <cstdint>

// Row i (0 <= i < R) of P values into out; a row of zeros stands for none.
using SeparationRowFetch = void (*)(int64_t i, double* out, void* user);

// The caller scales each parameter's column to magnitudes of at most 1, so
// that the bounds on d weigh the parameters alike. Returns true when the rows
// separate, with direction (P values) a separating d projected onto the row
// space of A (a parameter whose column is a combination of earlier ones gets
// 0), else false. Working storage comes from the caller's temporary level.
bool FindSeparatingDirection(int64_t R, int32_t P, SeparationRowFetch fetch, void* user, double* direction);
