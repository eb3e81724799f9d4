// The function and identifier lookups of the program windows ("Function
// Lookup", "Identifier Lookup") and the function wizard, which paste into
// the input window at its caret; nothing runs.
#pragma once
#include <string>

#include "app/model/lookup.h"

namespace cmd {
constexpr int kFunctionLookup = 10423;
constexpr int kIdentifierLookup = 10424;
}  // namespace cmd

void ShowFunctionLookup();
void ShowIdentifierLookup();
// The wizard for an entry of the function index: a field per argument;
// Paste writes the call at the input window's caret.
void ShowFunctionWizard(const lookup::LookupIndex& index, int32_t entry);
// The text at the input window's caret; nothing without an input window.
void PasteIntoInputWindow(const std::string& text);

class EApplication;
// The lookups' menu items: enabled only while there is an input window.
void UpdateLookupCommands(EApplication* app);
// 10423, 10424 and Preferences (10108); false for other commands.
bool DoBrowserCommand(int id);
