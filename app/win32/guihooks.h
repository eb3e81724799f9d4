// The interpreter's dialogs and user menus in the windowed program.
#pragma once

// Fills the interpreter's GUI hooks and the break hook.
void InstallInstructionHooks();
// A user-menu item was chosen: n is its command id - 30001.
void SetMenuChoice(int n);
