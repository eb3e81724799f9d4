// The instruction-text builder of the wizards: an instruction name, its
// options and its parameters become one instruction line, continued with "$"
// on the next line once it has grown past 100 characters.
//
// A wizard's OnAccept fills two item arrays (options and parameters) and
// writes one or more instructions into one text, which the dialog inserts as
// one undo step. Items are written as the wizard formed them: the builder adds
// no quoting, so every item must come from a checked field (a name that
// passed the name rules, a formula that compiled, a number the wizard
// formatted, a quoted path from QuoteOutsideText).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/calendar/calendar.h"

// The current option or parameter array of one instruction.
using ItemArray = std::vector<std::string>;

// A line is continued when it has grown past this many characters...
constexpr size_t kWizardBreakColumn = 100;
// ... or when the next item would take it past the longest line the
// interpreter reads; an item longer than kWizardItemLimit cannot be written
// (wizards refuse it naming its field), so nothing is ever cut.
constexpr size_t kWizardLineLimit = 255;
constexpr size_t kWizardItemLimit = 250;

// Appends prefix + text when the text is not empty; true when it did.
bool WizardAddParam(const std::string& text, const char* prefix, ItemArray* array);

// The entry range as parameters, labels of the calendar in dated form: both
// ends unset (kEntryNotGiven) add nothing, or "/" unless no_slash; otherwise
// the start and the end, "*" for an unset one.
void WizardAddEntryRange(int32_t start, int32_t end, bool no_slash, const CalendarScheme& calendar, ItemArray* array);

// Appends one instruction to out: the name, the options in parentheses joined
// by commas, the parameters separated by blanks, and "\n". A parameter "/"
// that is last is dropped, and so is one right before a parameter "=". A line
// past kWizardBreakColumn (or one the next item would take past
// kWizardLineLimit) ends after the option separator with "$", or after a
// parameter's blank with "$", and goes on in a line that starts with a blank.
void WizardWriteInstruction(std::string* out, std::string_view name, const ItemArray* options, const ItemArray* params);
std::string WizardInstructionText(std::string_view name, const ItemArray* options, const ItemArray* params);

// The shortest text that reads back as the same double ("0.3333333", "1600",
// "0.5"); integers of a double's exactness are written without a point.
std::string WizardNumberText(double value);

// Outside text (a path, a title) as one quoted item: in the preferred quote
// character, or in the other one when the text holds the preferred one. The
// language has no escape inside quotes, so a text holding both kinds, or any
// control character, cannot be written: false.
bool QuoteOutsideText(const std::string& text, char preferred, std::string* out);

// True when the text holds a line break or another control character: a
// field holding one is refused (it would start a new instruction).
bool HasControlCharacter(std::string_view text);

// The text without blanks and tabs at its ends.
std::string TrimBlanks(std::string_view text);
