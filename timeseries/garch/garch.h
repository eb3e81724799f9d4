#pragma once

// GARCH: maximum likelihood of the conditional-variance models.
void RegisterGarchInstruction();
