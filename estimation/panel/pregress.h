// PREGRESS: panel regression by fixed effects, random effects, first
// differences, the between estimator or SUR across individuals.
#pragma once

void RegisterPregressInstruction();
