// Where REPORT(ACTION=SHOW,FORMAT=...) writes a file: through the data
// instructions' units, so that a file named by the unit is replaced whole.
#pragma once
#include <memory>

class RepUnitBinder;

// A binder whose export goes to a temporary in the file's folder that takes
// the file's place only when the export has succeeded; a unit open before,
// or a device unit, is written as it stands.
std::unique_ptr<RepUnitBinder> MakeReplacingRepBinder();
