#include "dataio/register.h"

#include "dataio/editing/dedit.h"

void RegisterDataInstructions() { RegisterDeditInstructions(); }
