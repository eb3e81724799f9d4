// What becomes of a finished graph without a window: it goes to PLOT (the
// recorder's work) and, when ENV GFO names a type, to a file of its own named
// by ENV GSA ('*' the save counter, from 1). Once a run, a warning tells that
// a graph was kept nowhere, or that there is no printer for ENV PRI.
#pragma once

void RegisterGraphSaves();
// The counter back to 1 and the once-a-run warnings armed again.
void ResetGraphSaves();
// At the end of a run: a page still open is finished, with a warning.
void FinishGraphAtRunEnd();
