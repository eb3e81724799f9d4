#pragma once

// CVMODEL: structural models of a covariance matrix.
void RegisterCvmodelInstruction();
