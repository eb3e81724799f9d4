// The instructions of the data subsystem, attached to their rows of the
// instruction table.
#pragma once

void RegisterDataInstructions();
