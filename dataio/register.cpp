#include "dataio/register.h"

#include "core/report/reportrender.h"
#include "dataio/editing/dedit.h"
#include "dataio/engine/importfile.h"
#include "dataio/formats/difdbf.h"
#include "dataio/formats/excel.h"
#include "dataio/formats/lotus.h"
#include "dataio/formats/textreaders.h"
#include "dataio/instructions/datainstr.h"
#include "dataio/instructions/iounitinstr.h"
#include "dataio/instructions/printcopy.h"
#include "dataio/instructions/worklist.h"
#include "dataio/instructions/readwrite.h"
#include "dataio/instructions/reportfile.h"
#include "instructions/environment/environment.h"
#include "instructions/environment/rep.h"

void RegisterDataInstructions() {
  RegisterDeditInstructions();
  RegisterDataReadingInstructions();
  RegisterPrintInstructions();
  RegisterIoUnitInstructions();
  RegisterWorkingListInstructions();
  RegisterReadWriteInstructions();
  // INQUIRE(DSERIES) asks the working list of the file open for editing.
  SetDataFileSeriesRange(WorkingSeriesRange);
  RegisterReportWriter(4, DifCellWriter, false);
  RegisterReportWriter(5, LotusCellWriter, true);
  RegisterReportWriter(6, DbfCellWriter, true);
  RegisterReportWriter(12, ExcelCellWriter, true);
  RegisterTableImportFormats();
  // A report exported to a file replaces the file whole.
  SetInstructionRepBinder(MakeReplacingRepBinder);
}

void RegisterTableImportFormats() {
  RegisterImportFormat(kImportLotus, LotusReadOpen);
  RegisterImportFormat(kImportCommaText, PrnReadOpen);
  RegisterImportFormat(kImportTabText, PrnReadOpen);
  RegisterImportFormat(kImportExcel, ExcelReadOpen);
  RegisterImportFormat(kImportDBase, DbfReadOpen);
  RegisterImportFormat(kImportPrn, PrnReadOpen);
}
