// Resets owned by other layers (object registries, loop states, settings),
// run by the interpreter reset after the core's own. The list sits at the
// bottom so that a layer registers its reset without reaching up to the top
// level that runs them.
#pragma once

// Hooks run in registration order.
void AddInterpreterResetHook(void (*hook)());
void RunInterpreterResetHooks();
