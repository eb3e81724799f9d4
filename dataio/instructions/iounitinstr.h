// The I/O-unit and input-source instructions.
#pragma once

void RegisterIoUnitInstructions();
