// The expression compiler: reads one expression from the compiler's character source
// and translates it into a code block for the expression machine.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Contexts: which characters and tokens end the expression.
enum ExprContext : int {
  kCtxParameter = 0,   // blank, tab, newline, ';'
  kCtxLast = 1,        // newline, ';'
  kCtxBeforeEqual = 2, // '='
  kCtxOption = 3,      // ',' and ')' at the outermost level
  kCtxBrace = 4,       // '{'
  kCtxComma = 5,       // ',' at the outermost level, newline
  kCtxItem = 6,        // blank, '<<', '>>'
  kCtxBlankComma = 7,  // blank, ','
  kCtxAmpersandList = 8,
  kCtxAssignTo = 9,    // the expected type's value is assigned
  kCtxColon = 10,      // blank, ':'
};

// Template word: bits 12-15 the passing kind, bits 0-11 the expected type, 0x8000 a list.
// Returns 1 when an expression was compiled, 0 when the input had ended.
// The word of a comparison parameter: a REAL ==, >= or <= (also of an array
// against a REAL), compile error 907 for anything else.
constexpr int kComparisonTemplate = 0x8602;
int CompileExpression(int template_word, int context);
// While the values of a DOFOR whose index was never declared are compiled
// (the index is then INTEGER), a value of another type is error 1040, which
// names the index and the bracketed type that would take the value. Null
// ends it.
void SetUndeclaredIndexHint(const char* index_name);
// The code of the last compiled expression (header, code, return, span list).
std::vector<int64_t>& CurrentExpressionCode();
// In a formula (context kCtxAmpersandList) an operand written after '&' is taken out
// of the code as a block of its own; a push of a constant stands at its position, and
// the operand's value goes there when the formula is defined (FixAmpersandOperand).
struct AmpersandOperand {
  int32_t position;             // of the constant in the formula's code
  std::vector<int64_t> block;   // the operand's code block
};
const std::vector<AmpersandOperand>& CompiledAmpersandOperands();
// Runs the operand's block (at position in code) and writes its value into the code.
void FixAmpersandOperand(int64_t* code, int32_t position, int64_t* block);
int CompiledResultType();
// Makes the words the result of the last compilation, as CompileExpression leaves it.
void SetCompiledExpression(const int64_t* words, size_t count, int result_type);
void ResetExpressionCompiler();
// Compiles the text as one expression without disturbing the interpreter: messages go to
// the message sink in quiet mode; true when it compiles.
bool CheckFormulaText(int template_word, const char* text);
// The same for a dialog that shows the message itself: the whole text must
// compile as one expression in the context (kCtxLast after "=", kCtxOption in
// an option's value); false with the compile error's text, or with "Only one
// expression is allowed here" when anything but blanks follows the expression.
bool CheckExpressionText(int template_word, int context, const std::string& text, std::string* message);

// Compile-time limits.
constexpr int kParseStackSize = 50;
constexpr int kOperandStackSize = 48;

// Conversion rules shared with the parameter and supplementary-card readers.
int ConversionOpcode(int from, int to);
int CommonType(int a, int b);
