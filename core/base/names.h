// Names and small string operations.
//
// Workspace names are fields of 16 significant characters: stored padded with
// blanks to 16 and no terminator ("padded name"), handled elsewhere as
// terminated strings of at most 16 characters ("plain name"), and compared
// with trailing blanks and the end of the string counting as equal. Case
// folding and character classes are ASCII.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kNameLength = 16;

// Case-insensitive over 16 positions; an ended string counts as blanks.
bool NameEqual(const char* a, const char* b);
void NamePad(char* target, const char* source);
void NamePadUpper(char* target, const char* source);
void NameCopyZeroFill(char* target, const char* source);
// At most 16 characters, terminated, trailing blanks removed (target: 17 bytes).
void NameUnpad(char* target, const char* source);
// Writes the suffix behind the last non-blank of a padded name, as far as it
// fits in the 16 positions; blanks refill the rest of the field.
void NameAppendSuffix(char* name, const char* suffix, bool upper);
void NumberToName(char* target, int64_t n);
// Plain name: the name with the number behind it, cut to 16 (target: 17 bytes).
void NameWithNumber(char* target, const char* name, int64_t n);
// Workspace name: letter or '%', then letters, digits, '$', '_'; trailing
// blanks only. Upper-cases letters in place.
bool CheckNameSyntax(char* name);
// Series name: as CheckNameSyntax, and '%' is allowed after the first character.
bool IsValidSeriesName(char* name);
// '*' matches the rest, '?' one character; a blank or the end of the pattern
// needs the name to end there too.
bool NameMatchesPattern(const char* name, const char* pattern);
int NameCompare(const char* a, const char* b);

void StrCopy(char* target, const char* source);
void StrCopyUpper(char* target, const char* source);
void StrCopyLower(char* target, const char* source);
size_t StrLength(const char* s);
// Exactly n characters (or up to the source's end), then a terminator.
void StrCopyN(char* target, const char* source, size_t n);
void StrCopyBytes(char* target, const char* source, size_t n);
// The first n characters (n = 0: all) without trailing blanks and tabs.
void StrCopyTrimRight(char* target, const char* source, size_t n);
// The same, also without leading blanks and tabs.
void StrCopyTrim(char* target, const char* source, size_t n);
// Keeps at most one trailing blank of the target, then appends the word; the
// target holds at most 255 characters (target: 256 bytes).
void StrAppendWord(char* target, const char* word);
const char* StrFind(const char* text, const char* sought, bool ignore_case);
int StrCompare(const char* a, const char* b);
int StrCompareNoCase(const char* a, const char* b);
void StrRemoveQuotes(char* target, const char* source);
void StrSubstituteStar(const char* pattern, const char* text, char* target);
void StrRepeat(char* target, const char* text, int n);
bool IsBlankString(const char* s);
inline bool IsBlankOrTab(int c) { return c == ' ' || c == '\t'; }
void FillChars(char* target, size_t n, char c);
void* MemCopy(void* target, const void* source, size_t n);
// Label wrapping: each "\\" pair becomes a newline; without one and with a
// positive width, breaks go at the blanks nearest 2*width and width. Returns
// the number of lines. The target holds at least strlen(source) + 1 bytes.
int WrapText(const char* source, char* target, int width);
