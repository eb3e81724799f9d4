// The graph instructions (GRAPH, SCATTER, GCONTOUR, SPGRAPH, GRTEXT, GRPARM),
// the function %GRPARM, and what becomes of a finished graph without a
// window: the automatic save in the format ENV GFO names.
#pragma once

void RegisterGraphInstructions();
