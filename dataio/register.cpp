#include "dataio/register.h"

#include "dataio/editing/dedit.h"
#include "dataio/instructions/datainstr.h"
#include "dataio/instructions/iounitinstr.h"
#include "dataio/instructions/printcopy.h"
#include "dataio/instructions/worklist.h"
#include "dataio/instructions/readwrite.h"

void RegisterDataInstructions() {
  RegisterDeditInstructions();
  RegisterDataReadingInstructions();
  RegisterPrintInstructions();
  RegisterIoUnitInstructions();
  RegisterWorkingListInstructions();
  RegisterReadWriteInstructions();
}
