// The full words of option names and choice keywords. The option lists hold
// only the first three letters, which is all the parser compares; messages and
// the reference name an option as its own instruction names it, by its three
// letters where the instruction gives no longer word.
#pragma once
#include <cstdint>
#include <string>

#include "core/program/instable.h"

// The option's word for the instruction of the code (GRADUATE for X11's GRA);
// the three-letter name itself when that instruction gives no longer word.
const char* OptionWord(int32_t code, const OptionEntry& option);
// The choice keyword's word for the instruction and option (RANDOM for
// PREGRESS's METHOD=RAN); the keyword as the list holds it when there is none.
const char* ChoiceWord(int32_t code, const OptionEntry& option, size_t keyword);
// What the option takes, as error 207 lists it: the choices' words separated
// by ", " ("FIXED, RANDOM, FD"), or "0, 1" for a switch.
std::string OptionChoicesText(int32_t code, const OptionEntry& option);
// What an option of the kind word takes, for a value option: "any INTEGER".
std::string TypeChoicesText(int32_t kind_word);
// The word of the instruction being read (LINREG), as messages name it.
const char* CurrentInstructionWord();
