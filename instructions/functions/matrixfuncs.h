// Registration of the matrix and polynomial function handlers.
#pragma once

// Constructors, extraction and replacement, blocks, series arrays at an entry.
void RegisterMatrixBuilders();
// Reductions, elementwise functions, products and quadratic forms.
void RegisterMatrixReductions();
// Inverses, factorisations and decompositions.
void RegisterMatrixFactorizations();
// %POLYADD ... %POLYROOTS.
void RegisterPolynomialFunctions();
// Equation, model, table, regressor-list and unit file-name functions and operators.
void RegisterEquationFunctions();
