// The working-list instructions over the data file being edited.
#pragma once

void RegisterWorkingListInstructions();
