// Forward-mode differentiation of compiled expressions: the value as RunExpression gives
// it, and its partial derivatives with respect to chosen REAL variables.
#pragma once
#include <cstdint>

// Runs the block like RunExpression (value in the cell above the caller's top) and
// returns the result type. The n partial derivatives with respect to the variables
// stored at vars[0..n-1] are then at GradientResult(). A block holding an operation
// that cannot be differentiated is refused before it runs (error 627).
int RunExpressionWithGradient(int64_t* block, const double* const* vars, int n);
const double* GradientResult();

// Gradient operations on the top block g (g' the block above it, g'' the next).
void ZeroGradient();
void ScaleGradient(double a);
void CombineGradients2(double a, double b);
void CombineGradients3(double a, double b, double c);
