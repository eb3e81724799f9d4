// The command reader: characters from a push-back stack or the current input
// source, and the small scanning operations all parsers stand on.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/io/iounits.h"
#include "core/base/typecodes.h"

// Input filter: true when it swallowed the character. A '$' inside a name or
// a quoted string is not offered to it. Statement-end test.
using InputFilterFn = bool (*)(int ch);
using StatementEndFn = bool (*)(int ch);
void SetInputFilter(InputFilterFn filter);
void SetStatementEndTest(StatementEndFn test);
// The standard pair: '$' continuation (only outside names and strings) and ';'.
bool ContinuationFilter(int ch);
bool IsStatementEnd(int ch);

int InputGetChar();
int InputNextChar();
// What the current source's buffer holds next, when the characters come
// straight from a plain file inside a line (no character given back or read
// ahead, the echo decided for the line); empty where that does not hold.
// Nothing is taken. Its characters up to the first that is not IsRunChar (a
// line end, carriage return or '$', which InputGetChar treats on its own) are
// the ones InputGetChar would hand out next, before upper-casing
// (InputUpcasing); *quiet tells whether each goes into the unechoed ring.
std::string_view InputPeekPlainRun(bool* quiet);
constexpr bool IsRunChar(char c) { return c != '\n' && c != '\r' && c != '$'; }
// Takes the first n characters of that view (all IsRunChar), as n
// InputGetChar calls would (counted, echoed or remembered, tracked), with
// nothing read in between.
void InputTakePeeked(size_t n);
bool InputUpcasing();
bool InputSetUpcase(bool on);
bool InputSetContinuation(bool on);
bool InputSetNewlineHolding(bool on);
bool InputAtEnd();
void InputClearEndFlag();
void InputClearPushback();
void InputUnreadChar(int ch);
// The same for a character that was put into the unechoed ring when read from
// the source: it goes into the ring again when it is read again.
void InputUnreadRemembered(int ch);
void InputUnreadString(const char* text);
int InputPeekChar();
void InputPushbackTerminator(int ch);
int InputSkipBlanks();
int InputSkipLine(bool statement_mode);
void SkipRestOfStatement();
int SkipToNextStatement();
// The first character of the next statement (past blank lines and comments,
// as SkipToNextStatement finds it), kEndOfInput at the end of the level.
// Nothing is consumed: every character read is pushed back as it was.
int PeekNextStatementStart();
int SkipIdentifierChars();
int SkipSeparators();
bool IsBlankOrSemicolon(int ch);
bool IsIdentifierChar(int ch);
bool IsNameCharacter(int ch, bool not_first);
// buffer holds at least 17 bytes.
bool ReadSymbolName(char* buffer);
bool ReadBlankDelimitedWord(char* buffer);
// buffer holds at least max + 1 bytes.
bool ReadRawTextUntil(int delimiter, char* buffer, size_t max);
// buffer holds at least n + 1 bytes.
void PeekWordPrefix(int n, char* buffer);
bool SameFirstThree(const char* a, const char* b);
int FindThreeLetterKey(const char* key, const void* table, int count, size_t stride);
// out holds at least 4 bytes.
void CopyThreeLetters(char* out, const char* in);
// Reads a word of letters and digits: its first three, upper-cased and
// NUL-padded, go to key (4 bytes); the rest of the word is skipped.
void ReadThreeLetterWord(char* key);
std::string CopySubstring(const std::string& text, long start, long count);

// The push-back stack: each input level pushes from its own base. Inline:
// every call moves the base.
namespace charinput_detail {
extern size_t g_base;
extern size_t g_top;
}  // namespace charinput_detail
inline size_t PushbackTop() { return charinput_detail::g_top; }
inline size_t PushbackBase() { return charinput_detail::g_base; }
inline void SetPushbackBase(size_t base) { charinput_detail::g_base = base; }
inline void SetPushbackTop(size_t top) { charinput_detail::g_top = top; }

// Type names read from the statement being compiled.
class CommandReaderTypeSource : public TypeNameSource {
 public:
  int GetChar() override {
    const int ch = InputGetChar();
    return ch == kEndOfInput ? -1 : ch;
  }
  void UngetChar(int c) override { InputUnreadChar(c); }
};
