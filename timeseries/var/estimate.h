// ESTIMATE: every equation of the system over one sample, by least squares
// or, with a prior, by mixed estimation; a system with error-correction
// terms in error-correction form.
#pragma once

void RegisterEstimateInstruction();
