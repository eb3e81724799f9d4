#pragma once

// NNL trains a one-hidden-layer network on series; NNTEST applies it.
void RegisterNeuralNetInstructions();
