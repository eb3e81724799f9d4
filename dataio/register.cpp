#include "dataio/register.h"

#include "dataio/editing/dedit.h"
#include "dataio/instructions/datainstr.h"
#include "dataio/instructions/iounitinstr.h"
#include "dataio/instructions/printcopy.h"

void RegisterDataInstructions() {
  RegisterDeditInstructions();
  RegisterDataReadingInstructions();
  RegisterPrintInstructions();
  RegisterIoUnitInstructions();
}
