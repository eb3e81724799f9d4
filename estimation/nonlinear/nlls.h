// NLLS: nonlinear least squares (or nonlinear instrumental variables) on a
// formula over the free parameters of a PARMSET.
#pragma once

void RegisterNllsInstruction();
