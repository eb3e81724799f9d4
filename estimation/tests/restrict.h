// RESTRICT and MRESTRICT: Wald tests of linear restrictions R b = r on the
// last regression, the restricted estimates, and the restricted regression.
#pragma once

// Attaches the templates, options and handlers of RESTRICT and MRESTRICT.
void RegisterRestrictionInstructions();
