/*
 * Maps file-type codes to the callbacks of their readers and points the shared data reader at a
 * chosen file. Readers register first; ImportDataFile then prepares the unit and hands back the
 * open callback, which the caller runs itself. A later registration for a code replaces the
 * earlier one.
 */
#include "dataio/engine/importfile.h"

#include <map>
#include <string>

#include "core/io/fieldtokens.h"
#include "core/io/iounits.h"

namespace {

struct FormatSteps {
  ImportOpenFn open;
  ImportOpenFn layout;
  ImportCloseFn close;
};

std::map<int, FormatSteps>& Formats() {
  // Built on the first call, so registrations made during static initialisation work in whatever
  // order they run.
  static std::map<int, FormatSteps> formats;
  return formats;
}

bool IsTextCode(int code) { return code == kImportCommaText || code == kImportTabText || code == kImportPrn; }

}  // namespace

void RegisterImportFormat(int code, ImportOpenFn open, ImportOpenFn layout, ImportCloseFn close) {
  Formats()[code] = {open, layout, close};
}

ImportOpenFn ImportLayoutStep(int code) {
  const auto found = Formats().find(code);
  return found == Formats().end() ? nullptr : found->second.layout;
}

ImportCloseFn ImportCloseStep(int code) {
  const auto found = Formats().find(code);
  return found == Formats().end() ? nullptr : found->second.close;
}

bool ImportDataFile(int code, IOUnit* unit, ImportOpenFn* open, FILE* stream) {
  *open = nullptr;
  const auto found = Formats().find(code);
  if (found == Formats().end() || !unit || !stream) return false;
  // Copied before InitIOUnit resets the unit; the name is put back afterwards.
  const std::string path = unit->file;
  const bool text = IsTextCode(code);
  if (!text && !(stream = std::freopen(path.c_str(), "rb", stream))) return false;
  InitIOUnit(unit);
  SetIOUnitName(unit, "Data Import");
  unit->file = path;
  unit->stream = stream;
  unit->mode = 0;
  if (text) SetIOUnitCallbacks(unit, FileTextWriter, FileCharReader, stream);
  DataReader().unit = unit;
  if (text)
    BeginReadingIOUnit();  // binds the stream and reads the unit as input
  else
    BindReadUnitStream();
  *open = found->second.open;
  return true;
}
