// Reading numbers and names typed into dialog fields.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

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

// What a dialog leaves in a caller's buffer of length + 1 bytes for a field's
// text. The direct form (and any length of 256 or more) copies at most length
// characters and a terminating zero; the fixed-width form reads the text as
// at most 255 characters into a zeroed buffer and copies length bytes, so
// the field is padded with zeros (and still terminated at buffer[length]).
void StoreFieldText(const std::string& text, char* buffer, size_t length, bool direct);

// The spin-button step of an integer field: the field read as a number
// without bounds (default when empty), plus delta, clamped to min and max
// (kNoStepBound for none), written as "%ld" into *out. Returns the
// ParseRealFieldText result: -1 for a field that is not a number (out untouched).
constexpr long kNoStepBound = -32766;
int StepIntegerFieldText(const std::string& text, long delta, long min, long max, long fallback, std::string* out);

// The items of a combo box filled from lines: the text (at most 255
// characters) split at each line feed, the rest after the last one included.
std::vector<std::string> ComboLines(const std::string& text);

// A multi-line control's text: every line feed becomes carriage return and line feed.
std::string WithCrLf(const std::string& text);
