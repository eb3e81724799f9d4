// The data-reading and working-list instructions.
#pragma once

void RegisterDataReadingInstructions();
