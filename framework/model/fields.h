// Reading numbers and names typed into dialog fields.
#pragma once
#include <string>

// The bound that means "no bound".
constexpr double kNoFieldBound = -999.0;

// 0 for a number within the bounds; 1 for an empty text (0.0 stored unless
// required); -1 ill-formatted (signs, digits, blanks around and one '.' only:
// no exponent, no separators); -2 below min; -3 above max.
int ParseRealFieldText(const std::string& text, double* out, double min, double max, bool required);
// The message of a ParseRealFieldText result, null for 0 and 1 ("Value must
// be provided" for an empty required field: pass required).
const char* RealFieldMessage(int result, bool required);

// A text with no digit holding '.', 'N' or 'n' is the missing value.
bool ParseMissingValueText(const std::string& text, double* out);

// 0 for a name (stored upper-cased, blanks around skipped); 1 for an empty
// text; -1 a character other than a letter, digit, '$' or '_'; -21 a blank
// inside; -22 a first character that is not a letter.
int ParseNameText(const std::string& text, std::string* out);
const char* NameFieldMessage(int result, bool required);
