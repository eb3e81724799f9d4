// The options block that instruction handlers read, and the option parser.
#pragma once
#include <cstdint>
#include <string>

#include "core/base/complex.h"
#include "core/program/instable.h"

struct DynArray;

// One entry per option of the instruction's list, in list order.
struct OptionValue {
  int64_t value = 0;  // switch 1/0, choice number, integer, or pointer to the value
  int16_t type = 0;   // type of an evaluated value; 0 for the default or a constant
  uint8_t given = 0;  // written in this instruction
};

constexpr int kOptionBlockSize = 50;
struct OptionBlock {
  OptionValue entries[kOptionBlockSize];
};

OptionBlock* CurrentOptionBlock();
OptionBlock* SetCurrentOptionBlock(OptionBlock* block);

enum OptionParseMode { kOptionsRun = 0, kOptionsCompile = 1, kOptionsDefaults = 2 };

void SetOptionDefaults(const OptionList* list);
void ParseOptions(OptionList* list, int mode);
// Before an option's value (after '='): compile error 207 when the value is missing,
// or, for a switch or a choice, when it is a word that is no defined name (keywords
// are matched before). Shared with the options of a procedure call.
// choices: what the option takes, as the message lists it.
void CheckOptionValueStart(const char* option_name, bool switch_or_choice, const std::string& choices);
// Reads a compiled options record at *pos (the run loop's side of compile mode).
void LoadCompiledOptions(const OptionList* list, const int64_t* code, int64_t* pos);

// Handlers read their options by position in their list.
inline const OptionValue& Option(int index) { return CurrentOptionBlock()->entries[index]; }
inline bool OptionGiven(int index) { return Option(index).given != 0; }
inline int32_t OptionInt(int index) { return static_cast<int32_t>(Option(index).value); }
inline void* OptionPointer(int index) { return reinterpret_cast<void*>(Option(index).value); }
// A REAL typed option (its value points at a double); the fallback when it is null.
double OptionReal(int index, double fallback);

// Where compile mode appends its words: the code of the open compilation level.
using CompileCodeBufferFn = DynArray* (*)();
void SetCompileCodeBuffer(CompileCodeBufferFn fn);
DynArray* CompileCodeBuffer();

// Builds an option list entry; names of one to three characters.
OptionEntry OptSwitch(const char* name, int64_t default_value = 0);
OptionEntry OptChoice(const char* name, std::initializer_list<const char*> keywords, int64_t default_value = 1);
OptionEntry OptTyped(const char* name, int32_t template_word, int64_t default_value = 0);
