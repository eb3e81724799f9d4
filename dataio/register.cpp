/*
 * Attaches the data subsystem to the rest of the program at start-up: its instructions, the report
 * writers and the file readers. RegisterDataInstructions is the entry and calls the two other
 * functions. One of them registers readers by import format for the file dialog, the other by data
 * format code for reading whole series.
 */
#include "dataio/register.h"

#include "core/report/reportrender.h"
#include "dataio/editing/dedit.h"
#include "dataio/engine/importengine.h"
#include "dataio/engine/importfile.h"
#include "dataio/engine/seriesimport.h"
#include "dataio/formats/difdbf.h"
#include "dataio/formats/excel.h"
#include "dataio/formats/lotus.h"
#include "dataio/formats/seriesfiles.h"
#include "dataio/formats/sheetgrid.h"
#include "dataio/formats/textreaders.h"
#include "dataio/instructions/datainstr.h"
#include "dataio/instructions/iounitinstr.h"
#include "dataio/instructions/printcopy.h"
#include "dataio/instructions/worklist.h"
#include "dataio/instructions/readwrite.h"
#include "dataio/instructions/reportfile.h"
#include "dataio/native/nativeio.h"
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
  // The codes 4, 5, 6 and 12 stand for the same formats here as in RegisterSeriesFileReaders, so a
  // change to one list needs the other checked.
  RegisterReportWriter(4, DifCellWriter, false);
  RegisterReportWriter(5, LotusCellWriter, true);
  RegisterReportWriter(6, DbfCellWriter, true);
  RegisterReportWriter(12, ExcelCellWriter, true);
  RegisterTableImportFormats();
  RegisterSeriesFileReaders();
  // A report exported to a file replaces the file whole.
  SetInstructionRepBinder(MakeReplacingRepBinder);
}

void RegisterTableImportFormats() {
  RegisterImportFormat(kImportLotus, LotusReadOpen, ScanSheetGridDates, CloseSheetGrid);
  // Comma, tab and PRN text share one pair of functions, which also serves code 3 below, so a
  // change to either function reaches all of them.
  RegisterImportFormat(kImportCommaText, PrnReadOpen, PrnScanLayout);
  RegisterImportFormat(kImportTabText, PrnReadOpen, PrnScanLayout);
  RegisterImportFormat(kImportExcel, ExcelReadOpen, ScanSheetGridDates, CloseSheetGrid);
  RegisterImportFormat(kImportDBase, DbfReadOpen, DbfScanDates);
  RegisterImportFormat(kImportPrn, PrnReadOpen, PrnScanLayout);
}

void RegisterSeriesFileReaders() {
  // The lambdas fix the arguments, since a reader is registered as a callable without parameters.
  RegisterSeriesFileReader(3, [] { ReadTableData(PrnReadOpen, PrnScanLayout, ReadSeriesNameItem, nullptr, nullptr, true); });
  RegisterSeriesFileReader(4, [] { ReadTableData(DifReadOpen, DifScanLayout, ReadSeriesNameItem, nullptr, nullptr, true); });
  RegisterSeriesFileReader(5, [] { ReadSheetGridTable(LotusReadOpen, false); });
  RegisterSeriesFileReader(6, [] { ReadTableData(DbfReadOpen, DbfScanDates, ReadSeriesNameItem, nullptr, nullptr, true); });
  RegisterSeriesFileReader(7, ReadPortableFile);
  RegisterSeriesFileReader(8, ReadNativeDataFile);
  RegisterSeriesFileReader(12, [] { ReadSheetGridTable(ExcelReadOpen, false); });
}
