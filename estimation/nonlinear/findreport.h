// FIND's results through the standard estimation output.
#pragma once

// Makes FIND report through the results block; once at start.
void InstallFindReporter();
