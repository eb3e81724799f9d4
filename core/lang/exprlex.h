// Character input of the expression compiler and its scanners for names, numbers and strings.
#pragma once
#include <cstdint>
#include <string>

constexpr int kExprEnd = -1;

// Where the compiler reads characters: the statement reader of the interpreter, or a
// text (tests, formula checks). Reads are raw: the compiler folds case itself.
struct ExprCharSource {
  int (*get)(void* data) = nullptr;
  void (*unget)(void* data, int ch) = nullptr;
  void* data = nullptr;
};
// Installs a source and returns the previous one. An empty source means the default.
ExprCharSource SetExprCharSource(ExprCharSource source);
// The default source: the interpreter's statement reader once it is connected.
void SetDefaultExprCharSource(ExprCharSource source);

// True while the compiler reads the interpreter's statement reader.
bool ExprReadsStatements();
int ExprGetChar();
void ExprUngetChar(int ch);
int ExprPeekChar();

// Reads the compiler's input from a text while it lives.
class ExprTextInput {
 public:
  explicit ExprTextInput(std::string text);
  ~ExprTextInput();
  ExprTextInput(const ExprTextInput&) = delete;
  ExprTextInput& operator=(const ExprTextInput&) = delete;
  // What has not been read yet (pushed-back characters included).
  std::string Rest() const;

 private:
  static int Get(void* data);
  static void Unget(void* data, int ch);
  std::string text_;
  size_t pos_ = 0;
  std::string pushed_;
  ExprCharSource saved_;
};

// A name: letters, digits and '%', with '$' and '_' after the first character; the first
// 16 characters upper-cased, the rest read and dropped. The ending character is pushed back.
std::string ScanName();
// The same with its first character already read.
std::string ScanName(int first);

struct ScannedNumber {
  bool is_real = false;
  double real = 0.0;
  int32_t integer = 0;
};
// Reads a number whose first character is next; raises compile error 114.
ScannedNumber ScanNumber();
// The same with its first character already read.
ScannedNumber ScanNumber(int first);
// The value of a number's text as ScanNumber read it (digits, at most one '.',
// an exponent 'E' with its sign): whether it had a '.' or an exponent decides
// with its size whether it is a REAL.
ScannedNumber NumberFromText(const std::string& text, bool dot, bool exponent);

// A quoted string (quote given, the opening quote already read) or, with quote 0, a bare
// word ending at a newline or one of the stop characters (pushed back), kept whole.
std::string ScanString(int quote, const char* stops);
