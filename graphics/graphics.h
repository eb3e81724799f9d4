// The graphics subsystem's start-up: the resets that drop a graph under
// composition after an error and at the interpreter's reset.
#pragma once

void RegisterGraphics();
