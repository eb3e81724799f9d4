// AR1: linear regression with first-order autoregressive errors, by
// Cochrane-Orcutt iteration, a Hildreth-Lu search, Beach-MacKinnon maximum
// likelihood, a likelihood search, Prais-Winsten, or at a given rho; with
// instruments; on panel data with one rho or one rho per individual.
#pragma once

// Attaches AR1.
void RegisterAr1Instruction();
