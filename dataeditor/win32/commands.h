// The data-file editor's Import, Export, Series and Graphics commands on the
// current data-file window.
#pragma once
#include <string>
#include <vector>

#include "dataeditor/formats/microtsp.h"

class MOLVDataAppl;
class DataFileSession;

// False for ids these menus do not hold.
bool DoEditorCommand(MOLVDataAppl& app, int id);

// The series of the records as the export engine's kept series, with their
// comment lines.
std::vector<ImportedSeries> KeptSeriesOf(DataFileSession& file, const std::vector<int32_t>& records);
// Stores the series in the file in one replacement: each replaces the first
// series of its name, else is appended.
void StoreImportedSeries(DataFileSession& file, const std::vector<ImportedSeries>& list);
