// The graphics subsystem's start-up: the graph instructions, and the resets
// that drop a graph under composition after an error and at the
// interpreter's reset.
#pragma once

void RegisterGraphics();
