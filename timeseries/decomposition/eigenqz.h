// EIGEN (eigenvalues and eigenvectors of a symmetric, generalised symmetric
// or general matrix) and QZ (the generalised real Schur form of a pair of
// matrices, reordered on request).
#pragma once

void RegisterEigenInstructions();
void RunEigenInstruction();
