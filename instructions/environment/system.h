// Option defaults, listings, dialogs and system instructions: DEF, SHO, CNT,
// REL, DEB, MES, USE, INF and DOS (codes 212, 213, 215 to 221).
#pragma once
#include <cstdint>
#include <string>

// Attaches templates, options and handlers to the rows of these instructions,
// and makes the interpreter reset remove the user menus.
void RegisterSystemInstructions();

// SHO MEMORY's lines for the given counts (a limit or system use of 0 leaves
// its lines out).
void PrintMemoryUse(int64_t limit, int64_t used, int64_t system_use);

// MES's line breaks: each pair of backslashes becomes a blank and a newline;
// a text without such a pair is broken at the blank nearest to position 160
// (when longer than 160) and then to position 80 (when longer than 80),
// positions counted from 0, looking forward first.
std::string BreakMessageText(const std::string& text);
