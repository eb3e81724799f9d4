// Shift/reduce compiler of expressions: tokens, precedence classes, typed operator
// selection, conversions, calls and in-line matrices.
#include "core/lang/exprcompile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "core/base/asciichars.h"
#include "core/io/charinput.h"
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprlex.h"
#include "core/lang/exprshapes.h"
#include "core/lang/exprtokens.h"
#include "core/lang/exprtypes.h"
#include "core/lang/functable.h"
#include "core/lang/opcodes.h"
#include "core/base/hooks.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"

namespace {

using namespace tok;

// The numbers that drive shifting and reducing. Shift subtracts the left number of the entry on
// top of the stack from the right number of the incoming token: above zero the token is pushed,
// below zero the top entry is reduced, and zero means that an opening meets a closing or a
// separator. The category picks the row and the column in kSyntax.
struct ClassRow {
  int left, right, category;
};
// Indexed by TokenClass, so the order of the rows is fixed by the numbers returned there. A left
// number one above the right groups to the left: in 1-2-3 the second minus gives 20 - 21 = -1, so
// the first is reduced. Powers have 24 and 36, so 2**3**2 gives 36 - 24 = 12, shifts and groups to
// the right. A prefix minus has left 35, just below a power's 36, so -2**2 negates the power.
const ClassRow kClasses[26] = {
    {50, 49, 4}, {50, 49, 4}, {0, 49, 0}, {50, 0, 1}, {24, 36, 2}, {23, 22, 2}, {21, 20, 2},
    {35, 36, 3}, {17, 16, 2}, {15, 14, 2}, {35, 36, 3}, {19, 18, 2}, {13, 12, 2}, {0, 49, 0},
    {50, 0, 7}, {0, 49, 0}, {50, 0, 1}, {1, 49, 3}, {38, 39, 3}, {50, 49, 4}, {26, 27, 2},
    {24, 25, 2}, {2, 48, 5}, {50, 49, 6}, {50, 49, 7}, {50, 0, 8},
};
// Rows: top category; columns: incoming category. 1 error 116, 2 error 117, 3 error 111.
const int kSyntax[9][9] = {
    {0, 1, 1, 0, 0, 1, 0, 1, 0}, {2, 0, 0, 2, 2, 0, 2, 0, 0}, {0, 1, 1, 0, 0, 1, 0, 1, 0},
    {0, 1, 1, 0, 0, 1, 0, 1, 0}, {2, 0, 0, 2, 2, 0, 2, 0, 0}, {0, 1, 1, 0, 0, 1, 0, 1, 0},
    {3, 0, 3, 3, 3, 0, 3, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0},
};

// A token without a class gives -1, which CheckSyntax turns into error 116. T_SHIFT is such a
// token: it is of use only in the context where Run has already changed it to T_END.
int TokenClass(int t) {
  switch (t) {
    case T_VAR: case T_FUNCVALUE: case T_PARAM: case T_LOCAL: case T_OPTION: case T_REAL: case T_INT:
    case T_VARVALUE: case T_OPTVALUE: case T_SERIESENTRY: case T_PARENVALUE:
      return 0;
    case T_STRING: return 1;
    case T_LPAREN: case T_FBRACKET: case T_LBRACE: case T_MAT_OPEN: case T_ROW_OPEN: return 2;
    case T_RPAREN: case T_FBRACKET_CLOSE: case T_RBRACE: case T_MAT_CLOSE: case T_ROW_CLOSE: return 3;
    case T_POW: case T_EPOW: return 4;
    case T_MUL: case T_DIV: case T_EMUL: case T_EDIV: return 5;
    case T_ADD: case T_SUB: return 6;
    case T_NEG: case T_PLUS: case T_AMP: return 7;
    case T_AND: return 8;
    case T_OR: case T_XOR: return 9;
    case T_NOT: return 10;
    case T_EQ: case T_NE: case T_GT: case T_LT: case T_GE: case T_LE: return 11;
    case T_JOIN: case T_JOIN2: case T_JOIN3: return 12;
    case T_START: return 13;
    case T_END: return 14;
    case T_ARGSEP: return 15;
    case T_COMMA: return 16;
    case T_LIST: case T_M_VALUE: case T_M_SERIES: case T_M_REF: case T_M_SET: case T_M_ENTRY: case T_M_DECL:
    case T_M_WORD: case T_M_COMPARE: case T_LAG: case T_M_INLINE: case T_M_LIST:
      return 17;
    case T_CAST: return 18;
    case T_INDEXED: case T_BUILTIN: case T_USERFN: return 19;
    case T_COLON: case T_COLON2: return 20;
    case T_PANEL: return 21;
    case T_ASSIGN: case T_ADDEQ: case T_SUBEQ: case T_MULEQ: case T_DIVEQ: return 22;
    case T_UNDEF: return 23;
    case T_DECLARED: return 24;
    case T_EMPTYARGS: case T_INLINE_ARG: return 25;
    default: return -1;
  }
}

// The range test needs the codes from T_ADDEQ to T_DIVEQ to stay next to each other, with no other
// token between them.
bool IsAssignment(int t) { return t == T_ASSIGN || (t >= T_ADDEQ && t <= T_DIVEQ); }

// Turns the kind bits of an argument word into the parse-stack entry that stands guard over that
// argument. The table is indexed by kind, so its order is part of the word's layout; a kind
// outside 0 to 10 counts as a plain value.
int MarkerForKind(int kind) {
  static const int kMarkers[11] = {T_M_VALUE, T_M_SERIES, T_M_REF, T_M_SET, T_M_ENTRY, T_M_DECL,
                                   T_M_WORD, T_VARVALUE, T_M_INLINE, T_M_COMPARE, T_M_LIST};
  return (kind >= 0 && kind <= 10) ? kMarkers[kind] : T_M_VALUE;
}

// Conversion table: from, to, opcode, the common type of the pair is the target.
struct ConversionRow {
  // The pair is directed: a row from 1 to 2 says nothing of 2 to 1. The flag matters only in
  // CommonType, and there only when both directions can be converted.
  int from, to, opcode;
  bool common_is_target;
};
// Searched from the top by exact pair. Pairs of arrays that differ in shape alone need no row,
// since LookUpConversion works those out itself; a row here takes precedence over that rule and
// over the general compatibility test.
const ConversionRow kConversions[] = {
    {1, 2, op::IntegerToReal, true},
    {1, 3, op::IntegerToComplex, true},
    {1, 0x42, op::IntegerToSeries, true},
    {1, 0x43, op::IntegerToCSeries, true},
    {1, 6, op::IntegerToEquation, true},
    {4, 5, op::LabelToString, true},
    {5, 4, op::StringToLabel, false},
    {0, 1, op::RetypeAsInteger, true},
    {0, 0x42, op::IntegerToSeries, true},
    {0, 0x43, op::IntegerToCSeries, true},
    {0x42, 1, op::SeriesToInteger, false},
    {0x43, 1, op::SeriesToInteger, false},
    {2, 3, op::RealToComplex, true},
    {0x42, 0x12, op::SeriesToVector, true},
    {0x42, 0x62, op::SeriesToVector, true},
    {2, 0x12, op::RealToMatrix, true},
    {2, 0x32, op::RealToMatrix, true},
    {2, 0x22, op::RealToMatrix, true},
    {2, 0x62, op::RealToMatrix, true},
    {1, 14, op::NoConversion, true},
    {2, 14, op::NoConversion, true},
    {3, 14, op::NoConversion, true},
    {4, 14, op::NoConversion, true},
    {5, 14, op::NoConversion, true},
    {6, 14, op::NoConversion, true},
    {0, 14, op::RetypeAsInteger, true},
    {0x42, 14, op::SeriesToInteger, true},
    {0x43, 14, op::SeriesToInteger, true},
    {0x12, 0x32, op::ToSymmetric, false},
    {0x22, 0x32, op::ToSymmetric, false},
    {0x62, 0x32, op::ToSymmetric, false},
    {0x12, 0x22, op::ToRectangular, true},
    {0x32, 0x22, op::ToRectangular, true},
    {0x22, 0x12, op::ToVector, false},
    {0x32, 0x12, op::ToVector, false},
    {0x62, 0x12, op::ToVector, false},
    {0x12, 0x63, op::RealArrayToComplex, true},
    {0x32, 0x63, op::RealArrayToComplex, true},
    {0x22, 0x63, op::RealArrayToComplex, true},
    {0x62, 0x63, op::RealArrayToComplex, true},
    {0x21, 0x62, op::IntegerArrayToReal, true},
    {0x22, 0x62, op::NoConversion, false},
    {0x32, 0x62, op::NoConversion, false},
    {0x12, 0x62, op::NoConversion, false},
    {1, 10, op::NoConversion, true},
    {0, 10, op::NoConversion, true},
    {6, 0x603, op::NoConversion, true},
    {0x52, 0x603, op::NoConversion, true},
    {6, 7, op::EquationToModel, true},
};

// A null result does not mean that the pair can't be converted, only that the table is silent on
// it; LookUpConversion has two more rules to try.
const ConversionRow* FindConversion(int a, int b) {
  for (const ConversionRow& r : kConversions)
    if (r.from == a && r.to == b) return &r;
  return nullptr;
}

// True for two arrays of the same element type in different concrete forms, such as a vector and a
// symmetric array. The general matrix form is left out on both sides, as it names no shape to
// convert to.
bool ShapesOnlyDiffer(int a, int b) {
  return a != b && et::IsArray(a) && et::IsArray(b) && et::Base(a) == et::Base(b) &&
         et::Aggregate(a) != et::kAggMatrix && et::Aggregate(b) != et::kAggMatrix;
}

// Type of the value an array conversion leaves.
int ConvertedType(int opcode, int to) {
  // The type wanted may be a general one, but the value on the stack has a definite form after the
  // conversion. The operand has to carry that form, because later operator choices look at it.
  switch (opcode) {
    case op::SeriesToVector: case op::ToVector: return et::kVector;
    case op::RealToMatrix: case op::ToRectangular: case op::IntegerArrayToReal: return et::kRect;
    case op::ToSymmetric: return et::kSymmetric;
    case op::RealArrayToComplex: return et::kComplexRect;
    default: return to;
  }
}

// Besides giving the opcode, this serves as the test for a plain scalar: a zero result means that
// the object itself stays on the stack. Where a variable is pushed, the reference bit goes into
// its type word exactly when a fetch exists, because the fetch is what turns the address into a
// value.
int FetchOpcode(int type) {
  switch (type & 0xFFF) {
    case et::kInteger: return op::FetchInteger;
    case et::kReal: return op::FetchReal;
    case et::kComplex: return op::FetchComplex;
    case et::kLabel: return op::FetchLabel;
    case et::kString: return op::FetchString;
    default: return 0;
  }
}

// Zero for an aggregate that has no element opcode. BeginSubscript is reached only for types whose
// aggregate bits allow subscripts, so ReduceIndexed emits the result without testing it.
int ElementReferenceOpcode(int aggregate) {
  switch (aggregate) {
    case et::kAggVector: return op::VectorElement;
    case et::kAggRect: return op::RectElement;
    case et::kAggSymmetric: return op::SymmetricElement;
    case et::kAggSeries: return op::SeriesElement;
    case et::kAggFrml: return op::FormulaAtEntry;
    default: return 0;
  }
}

// A variable's type as the compiler sees it (untyped names count as INTEGER).
int SymbolValueType(int type) { return (type & 0xFFF) == 0 ? et::kInteger : (type & 0xFFF); }

// ParseEntry::extra of a T_PARENVALUE that is an element of an array of arrays
// or of series.
constexpr int kAggregateElement = -1;

// One entry of the parse stack: an operator, a bracket, a marker, or a value not yet reduced. Its
// token changes in place as more becomes known, for instance from T_VAR to T_VARVALUE or
// T_INDEXED, and cls must be set again with it, since Shift goes by cls.
struct ParseEntry {
  int cls = 0;
  int token = 0;
  int type = 0;
  double real = 0.0;
  int64_t integer = 0;
  std::string text;  // string constant or name
  HostSymbol sym;
  // The operands made since this entry was pushed are the ones above this count. Calls count their
  // arguments with it, indexed names their subscripts, and markers and matrix rows use it to see
  // whether an operand has come at all.
  int operand_pos = 0;  // operand count at the push
  int extra = 0;        // subscripts of an indexed name; code position of an inline argument
};

// What the compiler knows of one value the machine will have on its stack. The words from start
// for length compute that value, so a conversion can be put right behind them. A cell's words
// follow those of the cell below it, which lets a reduction join neighbours by keeping the lowest
// start.
struct OperandCell {
  int type = 0;
  // Kinds 0 and 3 leave an address or an object, 1 and 4 the same with a scalar fetch added; 3 and
  // 4 are the option and parameter forms. StripFetch goes back from 1 to 0 and from 4 to 3. A kind
  // above 4 can't be assigned to, except that 7 may first be defined.
  int kind = 5;  // 0-4 variable access forms, 5 computed, 6 constant, 7 undefined name
  int start = 0;
  int length = 0;
  std::string name;
  // It stays valid only while the fetch is still the operand's last word, so whatever adds code
  // behind the operand sets it to -1.
  int fetch_pos = -1;  // position of the fetch opcode that ends this operand, if any
  // A STRING join whose left operand is a plain variable's fetch and whose
  // right one a constant or another plain variable: the words of that fetch
  // (the join's first words), else 0. Assigned to the same variable, it
  // becomes an append in place.
  int appended_fetch = 0;
};

// A place where an unknown name was pushed with zeros for address and type. One name may occur
// several times before its type is known, and DefineUndefined fills in each of these places.
struct UndefinedUse {
  std::string name;
  int pos;  // position of the 6, 0, 0 words
};

// The one in-line matrix being compiled. Its size is known only at the closing bars, so rows and
// columns are counted here while the elements are stored by position, and the array is made at the
// end.
struct InlineMatrix {
  bool open = false;
  bool fixed = false;
  int element_type = 0;
  int rows = 0;
  int column = 0;
  int widest = 0;
  // CloseMatrix writes the array's address into the word after this position. Insert has to keep
  // it up to date, since a conversion put in ahead of the matrix moves the opcode.
  int opcode_pos = 0;
  std::vector<int> element_types;
};

// The last finished result, with the type and the '&' operands below. Run replaces them only at
// its very end, so an expression that raises an error leaves the earlier result as it was.
std::vector<int64_t> g_code;
int g_result_type = 0;
std::vector<AmpersandOperand> g_ampersand;
const char* g_undeclared_index = nullptr;

// The compiler's working stores. Every statement compiles an expression or
// more: the stores are kept and only cleared, so that a compilation allocates
// nothing once they have grown. Compilations can nest (a compile-time
// evaluation that compiles again): each depth has its own.
struct CompilerStores {
  std::vector<ParseEntry> stack;
  std::vector<OperandCell> operands;
  std::vector<int64_t> code;
  std::vector<std::pair<int, int>> spans;
  std::vector<UndefinedUse> undefined;
  std::vector<AmpersandOperand> ampersand;
  void Clear() {
    stack.clear();
    operands.clear();
    code.clear();
    spans.clear();
    undefined.clear();
    ampersand.clear();
  }
};
// Held through pointers because the vector may grow while an outer compilation is under way. The
// Compiler of that depth keeps references into its stores, which must not move when a nested one
// adds a depth.
std::vector<std::unique_ptr<CompilerStores>> g_stores;
size_t g_compile_depth = 0;

// Lends the stores of the next depth for one compilation.
class StoresLease {
 public:
  // Clears on entry and not on exit, so what an earlier compilation left behind, finished or
  // broken off by an error, is gone before the stores are used again. The depth is raised in the
  // same step that picks the stores.
  StoresLease() {
    if (g_stores.size() <= g_compile_depth) g_stores.push_back(std::make_unique<CompilerStores>());
    stores_ = g_stores[g_compile_depth++].get();
    stores_->Clear();
  }
  // Runs also when an error unwinds through the compilation; without that the depth would stay too
  // high and later compilations would each take a fresh set of stores.
  ~StoresLease() { --g_compile_depth; }
  StoresLease(const StoresLease&) = delete;
  StoresLease& operator=(const StoresLease&) = delete;
  CompilerStores& stores() { return *stores_; }

 private:
  CompilerStores* stores_;
};

// Compiles one expression for one argument word. Run asks NextToken for tokens and hands them to
// Shift, which reduces the parse stack until the token fits and then pushes it. Reductions emit
// code at the end of code_ and describe the value in operands_. Values stay on the parse stack
// until the next token comes, as a '(' or a '{' may still change what a name means.
class Compiler {
 public:
  Compiler(int word, int context, CompilerStores& stores)
      : word_(word),
        context_(context),
        stack_(stores.stack),
        operands_(stores.operands),
        code_(stores.code),
        spans_(stores.spans),
        undefined_(stores.undefined),
        ampersand_(stores.ampersand) {}
  int Run();

 private:
  // Input.
  int NextToken(ParseEntry& value, std::string& source_text);
  // In these contexts a blank is the end of the expression, so A + 1 with blanks in it stops after
  // A. Elsewhere NextToken skips blanks.
  bool BlankEnds() const {
    return context_ == kCtxParameter || context_ == kCtxItem || context_ == kCtxBlankComma || context_ == kCtxColon;
  }
  bool TabEnds() const { return context_ == kCtxParameter || context_ == kCtxItem || context_ == kCtxColon; }

  // Stack.
  void Push(int token, const ParseEntry* value = nullptr);
  // The reference is good only until the next Push, which may move the stack's storage. Code that
  // pushes takes what it needs from the entry first.
  ParseEntry& TopEntry() { return stack_.back(); }
  int TopCategory() const;
  bool AnyBracketOpen() const;
  // Tells a sign from a binary operator by what is on top of the stack. After a value, as in A-1,
  // a prefix does not fit and '-' is T_SUB; after an operator or an opening, as in A*-1, it is
  // T_NEG. This works only because values wait on the stack until the next token is read.
  bool PrefixAllowed() const { return kSyntax[TopCategory()][3] == 0; }
  bool OpeningAllowed() const { return kSyntax[TopCategory()][0] == 0; }
  bool Shift(int token, const ParseEntry& value);
  void CheckSyntax(int token);
  [[noreturn]] void ReportBracketMismatch(int incoming, int top);

  // Operands and code.
  OperandCell& PushOperand(int type, int kind, int start);
  // Counts down from the top: Cell(0) is the operand compiled last, the rightmost one. Signature
  // lists start with the last argument for the same reason, so Cell(k) goes with sig[1 + k].
  OperandCell& Cell(int from_top) { return operands_[operands_.size() - 1 - from_top]; }
  int Emit(int64_t word) {
    code_.push_back(word);
    return static_cast<int>(code_.size()) - 1;
  }
  void EmitDouble(double d);
  void Insert(int pos, std::initializer_list<int64_t> words);
  // Stretches the operand to the present end of the code. It fits only the topmost operand, since
  // for a lower one it would take in its neighbours' words.
  void CloseCell(OperandCell& c) { c.length = static_cast<int>(code_.size()) - c.start; }
  void RecordSpan(int start, int length);
  void DropCells(int n) { operands_.resize(operands_.size() - n); }
  void StripFetch(OperandCell& c);
  // The assignment of a STRING join to the variable it starts with, made an
  // append in place (its opcode emitted); false (nothing emitted or changed)
  // for any other.
  bool AppendInPlace(const OperandCell& target, const OperandCell& value);

  // Reductions.
  void ReduceTop();
  void ReduceName(ParseEntry& e);
  void ReduceVariableValue(ParseEntry& e);
  void ReduceIndexed(ParseEntry& e);
  void ReduceOperator(ParseEntry& e);
  void ReduceAssignment(ParseEntry& e);
  void ReduceMarker(ParseEntry& e);
  void ReduceCall(ParseEntry& e);
  void ConvertOperand(int from_top, int type);
  int SelectOperator(int token, int count, bool first_pass_only);
  int SearchOperator(int token, int count, bool first_pass_only);
  [[noreturn]] void ReportOperatorMismatch(int token, int count);
  void DefineUndefined(OperandCell& c, int type);
  void BeginFunctionArguments(ParseEntry& fn);
  void BeginSubscript();
  void BeginLagBraces();
  void AddCurrentEntrySubscript();
  bool AggregateElementOnTop() const {
    return !stack_.empty() && stack_.back().token == T_PARENVALUE && stack_.back().extra == kAggregateElement &&
           !operands_.empty();
  }
  void CheckAssignable(int token);
  void ReduceAmpersand();

  // In-line matrices.
  void OpenMatrix();
  void EndMatrixElement();
  void EndMatrixRow();
  void CloseMatrix();

  int word_;
  int context_;
  // Set for argument kind 4. A series name then stands for its value at the current entry, and
  // braces after a name are lags rather than the end of the expression.
  bool per_entry_ = false;
  bool comparison_ = false;
  // Above zero while the argument of a T_M_WORD marker is being read. NextToken then takes
  // unquoted characters as text instead of looking up names; ReduceMarker brings the count down
  // again.
  int unit_word_depth_ = 0;
  // The height of the parse stack before the first token. NextToken compares with it to tell an
  // empty expression from one that merely ends.
  int start_markers_ = 0;
  std::vector<ParseEntry>& stack_;
  std::vector<OperandCell>& operands_;
  std::vector<int64_t>& code_;
  std::vector<std::pair<int, int>>& spans_;
  std::vector<UndefinedUse>& undefined_;
  InlineMatrix matrix_;
  std::string last_token_text_;
  std::vector<AmpersandOperand>& ampersand_;
};

// A REAL constant takes two words after its opcode: the bits of the double, copied unchanged, and
// a zero. ConvertOperand relies on this layout when it turns an INTEGER constant into a REAL one.
void Compiler::EmitDouble(double d) {
  int64_t w;
  std::memcpy(&w, &d, sizeof w);
  Emit(w);
  Emit(0);
}

// Puts words into the middle of the code and moves every position kept elsewhere, so any new field
// that holds a code position must be added here. An operand that starts at pos or later moves, one
// that reaches across pos grows, and one that ends exactly at pos stays as it is. With an operand
// at 4 of length 3, two words put in at 7 are not counted as its own, and the caller must add them
// to the length.
void Compiler::Insert(int pos, std::initializer_list<int64_t> words) {
  const int n = static_cast<int>(words.size());
  code_.insert(code_.begin() + pos, words.begin(), words.end());
  for (OperandCell& c : operands_) {
    if (c.start >= pos) c.start += n;
    else if (c.start + c.length > pos) c.length += n;
    if (c.fetch_pos >= pos) c.fetch_pos += n;
  }
  for (auto& s : spans_) {
    if (s.first >= pos) s.first += n;
    else if (s.first + s.second > pos) s.second += n;
  }
  for (UndefinedUse& u : undefined_)
    if (u.pos >= pos) u.pos += n;
  if (matrix_.open && matrix_.opcode_pos >= pos) matrix_.opcode_pos += n;
  for (AmpersandOperand& a : ampersand_)
    if (a.position >= pos) a.position += n;
  for (ParseEntry& e : stack_)
    if (e.token == T_INLINE_ARG || e.token == T_M_INLINE)
      if (e.extra >= pos) e.extra += n;
}

// Spans that start inside the new one are dropped first, so a variable recorded by ReduceName is
// replaced by its longer form once the fetch is added. The list also stays in rising order of
// start.
void Compiler::RecordSpan(int start, int length) {
  spans_.erase(std::remove_if(spans_.begin(), spans_.end(), [start](const auto& s) { return s.first >= start; }), spans_.end());
  spans_.emplace_back(start, length);
}

// More than kOperandStackSize operands raise error 133. The new cell has length 0 until the caller
// closes it, and the reference returned must not be used after another push.
OperandCell& Compiler::PushOperand(int type, int kind, int start) {
  if (static_cast<int>(operands_.size()) >= kOperandStackSize) RaiseError(133);
  OperandCell c;
  c.type = type;
  c.kind = kind;
  c.start = start;
  operands_.push_back(c);
  return operands_.back();
}

// Copies the text, type and symbol of the given entry, but token, class and operand count are set
// here whatever the entry holds. Growing the stack can move it, so references taken by TopEntry
// before the call are stale after it.
void Compiler::Push(int token, const ParseEntry* value) {
  if (static_cast<int>(stack_.size()) >= kParseStackSize) RaiseError(133);
  if (value) stack_.push_back(*value);
  else stack_.emplace_back();
  ParseEntry& e = stack_.back();
  e.token = token;
  e.cls = TokenClass(token);
  e.operand_pos = static_cast<int>(operands_.size());
}

// An empty stack counts as the start of the expression, class 13. An entry without a class counts
// as an opening.
int Compiler::TopCategory() const {
  const int cls = stack_.empty() ? 13 : stack_.back().cls;
  return cls < 0 ? 0 : kClasses[cls].category;
}

// Decides whether a comma, ')' or other stop character belongs to the expression or ends it.
// T_ARGSEP counts as well, since while one is on the stack a call still waits for arguments.
bool Compiler::AnyBracketOpen() const {
  for (const ParseEntry& e : stack_)
    if (e.token == T_LPAREN || e.token == T_FBRACKET || e.token == T_LBRACE || e.token == T_MAT_OPEN ||
        e.token == T_ROW_OPEN || e.token == T_ARGSEP)
      return true;
  return false;
}

// Turns a fetched value back into the address it was read from, for targets of assignments and
// arguments passed by reference. It can only take the fetch away while that is the last word of
// the code; otherwise the operand is left unchanged. So it has to run before anything is compiled
// behind the operand.
void Compiler::StripFetch(OperandCell& c) {
  if ((c.kind == 1 || c.kind == 4) && c.fetch_pos >= 0 && c.fetch_pos == static_cast<int>(code_.size()) - 1) {
    code_.pop_back();
    c.fetch_pos = -1;
    c.kind = c.kind == 1 ? 0 : 3;
    CloseCell(c);
  }
}

// Blames the opening left on top, or the incoming token when nothing is open. For (1+2 the top is
// T_LPAREN and the error is 120 with the missing ")"; for 1+2) with only T_START left, it is 121
// with the ")" that has no partner.
void Compiler::ReportBracketMismatch(int incoming, int top) {
  const int key = top == T_START ? incoming : top;
  const char* text = ")";
  switch (key) {
    case T_LBRACE: case T_RBRACE: text = "}"; break;
    case T_ARGSEP: case T_COMMA: text = ","; break;
    case T_MAT_OPEN: case T_MAT_CLOSE: text = "||"; break;
    case T_ROW_OPEN: case T_ROW_CLOSE: text = "|"; break;
    default: break;
  }
  const bool opening = key == T_LPAREN || key == T_FBRACKET || key == T_LBRACE || key == T_ARGSEP ||
                       key == T_MAT_OPEN || key == T_ROW_OPEN;
  RaiseSyntaxError(opening ? 120 : 121, text);
}

// Looks only at the two neighbours, the stack's top and the incoming token, before anything is
// reduced. It catches 2 3 (a value after a value, 117) and 2*) (a closing after an operator, 116)
// that the priority numbers alone would let through.
void Compiler::CheckSyntax(int token) {
  const int cls = TokenClass(token);
  const int top_cls = stack_.empty() ? 13 : stack_.back().cls;
  if (cls < 0 || top_cls < 0) {
    if (token == T_MAT_CLOSE) return;
    RaiseSyntaxError(116);
  }
  switch (kSyntax[kClasses[top_cls].category][kClasses[cls].category]) {
    case 1: if (token != T_MAT_CLOSE) RaiseSyntaxError(116); break;
    case 2: RaiseSyntaxError(117);
    case 3:
      // A name declared by a [type] cast stands alone: COMPUTE [REAL] A7 + 1.
      if (stack_.size() >= 2 && stack_[stack_.size() - 2].token == T_CAST) RaiseSyntaxError(130);
      RaiseSyntaxError(111, stack_.back().text);
    default: break;
  }
}

// ---------------------------------------------------------------- lexer

int Compiler::NextToken(ParseEntry& v, std::string& src) {
  // Receives the characters that Run must put back if the token turns out to end the expression.
  // It is cleared where NextToken has already put them back itself, as they would otherwise be
  // read twice.
  src.clear();
  int c;
  for (;;) {
    c = ExprGetChar();
    if ((c == ' ' && !BlankEnds()) || (c == '\t' && !TabEnds()) || c == '\r') continue;
    break;
  }
  // True only before the first token. In the kCtxAssignTo context the target's operand is there
  // from the start, so an expression missing there is an ordinary T_END and not T_NOTHING.
  const bool nothing_yet = static_cast<int>(stack_.size()) == start_markers_ && operands_.empty();
  if (c == kExprEnd) {
    if (nothing_yet) return T_NOTHING;
    return T_END;
  }
  src = std::string(1, static_cast<char>(c));
  // A line that ends is T_END even if nothing came before it, and after a value marker CheckSyntax
  // refuses that with 116. Only the end of the input itself gives T_NOTHING.
  if (c == 0 || c == '\n' || c == ';') return T_END;
  if ((c == ' ' && BlankEnds()) || (c == '\t' && TabEnds())) return T_END;

  // A unit or keyword word is text up to its context's stop characters; a stop
  // character itself is an ordinary token (the ')' or ',' that ends an option).
  const char* word_stops = context_ == kCtxOption ? " \t,)" : " \t;";
  // Quotes and '&' still take their usual way, so a string constant or an '&' operand can stand in
  // place of a bare word.
  if (unit_word_depth_ > 0 && c != '"' && c != '\'' && c != '&' && !std::strchr(word_stops, c)) {
    ExprUngetChar(c);
    v.text = ScanString(0, word_stops);
    src.clear();
    return T_STRING;
  }
  if (AsciiIsAlpha(c) || c == '%') {
    const std::string name = ScanName(c);
    src = name;
    v.text = name;
    HostSymbol sym;
    // An unknown name is no error yet. It may be the target of an assignment or an argument that
    // defines it; whoever needs its value raises 111 later.
    if (!HostLookupName(name.c_str(), &sym) || sym.kind == kSymNotLoaded) return T_UNDEF;
    // Inside a FUNCTION its own name is its value; a call of it (recursion) is the
    // name followed by '(' when the value is no array.
    if (sym.kind == kSymLocalByAddress && !et::IsArray(sym.type) && ExprPeekChar() == '(')
      HostLookupUserFunction(name.c_str(), &sym);
    v.sym = sym;
    v.type = sym.type;
    // The symbol kinds serve as token codes and are returned as they are. A function name has to
    // have '(' right behind it, and the character is only looked at, so that Run sees the T_LPAREN
    // next.
    if (sym.kind == kSymBuiltin || sym.kind == kSymUserFunction) {
      if (ExprPeekChar() != '(') RaiseSyntaxError(107);
      return sym.kind;
    }
    if (sym.kind == kSymProcedure || sym.kind == kSymForward) return T_UNDEF;
    return sym.kind;
  }
  // A point followed by a letter starts a worded operator such as .AND.; one followed by '*', '/'
  // or '^' is an elementwise operator; otherwise the point begins a number. A word of more than
  // three letters, one without the closing point, and an unknown one all raise 125.
  if (c == '.') {
    const int n = ExprPeekChar();
    if (AsciiIsAlpha(n)) {
      std::string op;
      int ch = ExprGetChar();
      while (AsciiIsAlpha(ch)) {
        op += static_cast<char>(AsciiToUpper(ch));
        if (op.size() > 3) RaiseSyntaxError(125);
        ch = ExprGetChar();
      }
      if (ch != '.') RaiseSyntaxError(125);
      src = "." + op + ".";
      static const struct {
        const char* name;
        int token;
      } kDotted[] = {{"AND", T_AND}, {"OR", T_OR}, {"XOR", T_XOR}, {"NOT", T_NOT}, {"EQ", T_EQ},
                     {"NE", T_NE},   {"GT", T_GT}, {"LT", T_LT},   {"GE", T_GE},   {"LE", T_LE}};
      for (const auto& d : kDotted)
        if (op == d.name) return d.token;
      RaiseSyntaxError(125);
    }
    if (n == '*') return ExprGetChar(), T_EMUL;
    if (n == '/') return ExprGetChar(), T_EDIV;
    if (n == '^') return ExprGetChar(), T_EPOW;
  }
  if (AsciiIsDigit(c) || c == '.') {
    const ScannedNumber num = ScanNumber(c);
    if (num.is_real) {
      v.real = num.real;
      return T_REAL;
    }
    v.integer = num.integer;
    return T_INT;
  }
  // Takes the next character only if it is the wanted one and puts it back otherwise. Several
  // calls in a row can therefore test alternatives for the same character, as the cases for '*'
  // and '<' do.
  auto next_is = [](int want) {
    const int n = ExprGetChar();
    if (n == want) return true;
    ExprUngetChar(n);
    return false;
  };
  switch (c) {
    case '!': return next_is('=') ? T_NE : T_NOT;
    case '"': case '\'':
      v.text = ScanString(c, nullptr);
      return T_STRING;
    case '&': return T_AMP;
    case '(': return T_LPAREN;
    case ')': return T_RPAREN;
    case '*':
      if (next_is('=')) return T_MULEQ;
      if (next_is('*')) return T_POW;
      return T_MUL;
    case '^': return T_POW;
    case '+':
      if (next_is('=')) return T_ADDEQ;
      // '+' and '-' with '=' behind them were dealt with first, so only a lone sign gets its
      // meaning from what stands before it.
      return PrefixAllowed() ? T_PLUS : T_ADD;
    case '-':
      if (next_is('=')) return T_SUBEQ;
      if (next_is('>')) return T_ARROW;
      return PrefixAllowed() ? T_NEG : T_SUB;
    case ',': return T_COMMA;
    case '/':
      if (next_is('/')) return src = "//", T_PANEL;
      if (next_is('=')) return T_DIVEQ;
      return T_DIV;
    case ':': return T_COLON;
    case '<':
      // The source text has to hold both characters: in the kCtxItem context Run turns this token
      // into the end and puts the text back for the caller to read.
      if (next_is('<')) return src = "<<", T_SHIFT;
      if (next_is('=')) return T_LE;
      if (next_is('>')) return T_NE;
      return T_LT;
    case '=': return next_is('=') ? T_EQ : T_ASSIGN;
    case '>':
      if (next_is('=')) return T_GE;
      if (next_is('>')) return src = ">>", T_SHIFT;
      return T_GT;
    // The text up to the ']' is read raw, blanks included, and goes to the type name parser in one
    // piece. A line that ends first, or a name that runs past the length limit, raises 110.
    case '[': {
      std::string text;
      int ch = ExprGetChar();
      while (ch != ']') {
        if (ch == '\n' || ch == kExprEnd || ch == 0 || text.size() > 80) RaiseSyntaxError(110);
        text += static_cast<char>(ch);
        ch = ExprGetChar();
      }
      const int type = ParseTypeNameText(text.c_str());
      v.type = type;
      return T_CAST;
    }
    case '{': case '}':
      // Braces have three meanings. In a per-entry expression they enclose a lag. Elsewhere,
      // behind something already read, they are put back and end the expression. As the very first
      // token, the brace is used up, a blank is put back in its place, and the value is one fixed
      // INTEGER for '{' and another for '}'.
      if (per_entry_) return c == '{' ? T_LBRACE : T_RBRACE;
      if (!nothing_yet) {
        ExprUngetChar(c);
        src.clear();
        return T_END;
      }
      ExprUngetChar(' ');
      v.integer = c == '{' ? -32763 : -32764;
      return T_INT;
    case '|':
      // Opening and closing bars look alike, so the stack decides: where an opening may stand it
      // opens, after a value it closes. In ||1,2|3,4|| the first pair comes after a marker and
      // opens; the last comes after the 4 and closes.
      if (next_is('|')) return src = "||", OpeningAllowed() ? T_MAT_OPEN : T_MAT_CLOSE;
      return OpeningAllowed() ? T_ROW_OPEN : T_ROW_CLOSE;
    case '~':
      if (next_is('~')) return T_JOIN2;
      if (next_is('\\')) return T_JOIN3;
      return T_JOIN;
    default: break;
  }
  RaiseSyntaxError(119);
}

// ---------------------------------------------------------------- conversions

void Compiler::ConvertOperand(int from_top, int type) {
  // Brings the operand at this depth to the type, or raises 122. When no conversion is needed the
  // cell keeps its own type, which may be narrower than the one asked for.
  OperandCell& c = Cell(from_top);
  const int conversion = ConversionOpcode(c.type, type);
  if (conversion == op::ConversionImpossible) RaiseSyntaxError(122, et::TypeName(type), et::TypeName(c.type));
  if (conversion == op::NoConversion) return;
  // An INTEGER constant is rewritten instead of converted at run time. The words [push integer][2]
  // become [push real][bits of 2.0][0], one word longer. That word goes in exactly at the
  // operand's end, where Insert does not count it as part of the operand, so the length is raised
  // by hand.
  if (conversion == op::IntegerToReal && c.kind == 6 && code_[c.start] == op::PushIntegerConstant) {
    const double d = static_cast<double>(static_cast<int32_t>(code_[c.start + 1]));
    int64_t w;
    std::memcpy(&w, &d, sizeof w);
    code_[c.start] = op::PushRealConstant;
    code_[c.start + 1] = w;
    Insert(c.start + 2, {0});
    Cell(from_top).length += 1;
    Cell(from_top).type = et::kReal;
    return;
  }
  // The conversion goes right behind the operand's own words, which need not be the end of the
  // code. For 1+2.5 a conversion of the left side would land between the two operands, and Insert
  // moves the right one along.
  const int end = c.start + c.length;
  Insert(end, {conversion, 0});
  OperandCell& cc = Cell(from_top);
  cc.length = end + 2 - cc.start;
  cc.type = ConvertedType(conversion, type & 0xFFF);
  // From here on the operand is a computed value: it has no address to assign to, and its last
  // word is no longer a fetch.
  cc.kind = 5;
  cc.fetch_pos = -1;
}

void Compiler::DefineUndefined(OperandCell& c, int type) {
  // A general type can't be given to storage, so it is made definite first: any type becomes REAL,
  // and the matrix groups become rectangular arrays.
  type &= 0xFFF;
  if (type == et::kAny || type == et::kFunction) type = et::kReal;
  if (type == et::kRealMatrix || type == et::kAnyMatrix) type = et::kRect;
  if (type == et::kComplexMatrix) type = et::kComplexRect;
  void* storage = HostDefineVariable(c.name.c_str(), type);
  const int64_t type_word = FetchOpcode(type) ? (type | et::kReferenceBit) : type;
  // Each earlier push of the same name still holds zeros, so all of them get the address and the
  // type, not just the one being defined. The names are then taken off the list, since Insert
  // would otherwise go on moving positions nobody needs.
  for (UndefinedUse& u : undefined_)
    if (u.name == c.name) {
      code_[u.pos + 1] = static_cast<int64_t>(reinterpret_cast<intptr_t>(storage));
      code_[u.pos + 2] = type_word;
    }
  undefined_.erase(std::remove_if(undefined_.begin(), undefined_.end(), [&](const UndefinedUse& u) { return u.name == c.name; }),
                   undefined_.end());
  c.type = type;
  c.kind = 0;
}

// ---------------------------------------------------------------- reductions

void Compiler::ReduceName(ParseEntry& e) {
  // First half of reducing a name: pushes the address or local slot and leaves the entry on the
  // parse stack as T_VARVALUE or T_OPTVALUE. The fetch is left to ReduceVariableValue, so that Run
  // can stop in between and turn the name into an indexed one when '(' or '{' follows.
  const int start = static_cast<int>(code_.size());
  const int type = SymbolValueType(e.type);
  if (e.token == T_VAR && (e.type & 0xFFF) == 0) {
    if (per_entry_) {
      // At an entry CONSTANT is the series of ones; the other markers (TO,
      // %MVGAVGE, %GARCHV) have a meaning only in lists and on cards.
      std::string upper = e.text;
      for (char& ch : upper) ch = static_cast<char>(AsciiToUpper(ch));
      if (upper != "CONSTANT") RaiseSyntaxError(140, upper);
      Emit(op::PushRealConstant);
      EmitDouble(1.0);
      OperandCell& c = PushOperand(et::kReal, 6, start);
      c.name = e.text;
      CloseCell(c);
      e.token = T_PARENVALUE;
      e.cls = TokenClass(e.token);
      return;
    }
    // A marker name without storage (CONSTANT, TO, ...): its number, as an INTEGER.
    Emit(op::PushGlobal);
    // The storage address itself becomes a code word, so the compiled code is tied to this
    // variable and not to its name.
    Emit(static_cast<int64_t>(reinterpret_cast<intptr_t>(e.sym.data)));
    Emit(0);
    Emit(op::RetypeAsInteger);
    Emit(0);
    OperandCell& c = PushOperand(et::kInteger, 5, start);
    c.name = e.text;
    CloseCell(c);
    e.token = T_PARENVALUE;
    e.cls = TokenClass(e.token);
    return;
  }
  if (e.token == T_VAR) {
    Emit(op::PushGlobal);
    Emit(static_cast<int64_t>(reinterpret_cast<intptr_t>(e.sym.data)));
    Emit(FetchOpcode(type) ? (type | et::kReferenceBit) : type);
  } else if (e.token == T_LOCAL || e.token == T_OPTION) {
    Emit(op::PushLocalAddress);
    Emit(static_cast<int64_t>(reinterpret_cast<intptr_t>(e.sym.data)));
    Emit(FetchOpcode(type) ? (type | et::kReferenceBit) : type);
  } else {
    Emit(op::PushLocalValue);
    Emit(static_cast<int64_t>(reinterpret_cast<intptr_t>(e.sym.data)));
  }
  OperandCell& c = PushOperand(type, 5, start);
  c.name = e.text;
  CloseCell(c);
  RecordSpan(start, c.length);
  // The entry stays on the stack with a new token and takes part in the next reduction. Options
  // and parameters stay apart from ordinary variables because ReduceVariableValue gives them other
  // operand kinds and no definedness check.
  e.token = (e.token == T_OPTION || e.token == T_PARAM) ? T_OPTVALUE : T_VARVALUE;
  e.cls = TokenClass(e.token);
  e.type = type;
}

// Second half of reducing a name. A scalar gets its fetch, and the position is kept so that
// StripFetch can take it away again if the name proves to be a target. An aggregate stays an
// object and, unless it is an option or a parameter, gets a check that it is defined. The entry
// then leaves the parse stack.
void Compiler::ReduceVariableValue(ParseEntry& e) {
  OperandCell& c = Cell(0);
  const bool option = e.token == T_OPTVALUE;
  if (et::IsAggregate(c.type)) {
    if (!option) Emit(op::CheckDefined);
    c.kind = option ? 3 : 0;
  } else if (const int fetch = FetchOpcode(c.type)) {
    c.fetch_pos = Emit(fetch);
    c.kind = option ? 4 : 1;
  } else {
    c.kind = option ? 3 : 0;
  }
  CloseCell(c);
  RecordSpan(c.start, c.length);
  stack_.pop_back();
}

void Compiler::ReduceIndexed(ParseEntry& e) {
  // The subscripts are the operands above the array, which lies just below operand_pos. All of
  // them are made INTEGER before the element opcode is emitted, and the array's cell then grows to
  // cover the whole reference.
  const int subscripts = static_cast<int>(operands_.size()) - e.operand_pos;
  const int wanted = e.extra;
  OperandCell& base = operands_[e.operand_pos - 1];
  if (subscripts != wanted) RaiseSyntaxError(623, base.name, wanted);
  for (int k = 0; k < subscripts; ++k) {
    if (Cell(k).kind == 7) RaiseSyntaxError(111, Cell(k).name);
    ConvertOperand(k, et::kInteger);
  }
  const int aggregate = et::Aggregate(base.type);
  const int element = et::Base(base.type);
  Emit(ElementReferenceOpcode(aggregate));
  DropCells(subscripts);
  OperandCell& c = Cell(0);
  c.type = element;
  // An element that is an array is an object that can be assigned to.
  c.kind = et::IsArray(element) ? 0 : 5;
  CloseCell(c);
  if (aggregate == et::kAggFrml || et::IsAggregate(element) || !FetchOpcode(element)) {
    e.token = T_PARENVALUE;
    // An element that is an array or a series takes subscripts, lags and (per
    // entry) the current entry as a variable of its type does.
    if (aggregate != et::kAggFrml && et::IsAggregate(element)) e.extra = kAggregateElement;
  } else {
    // The element's address is on the stack, just as for a plain variable, so the next reduction
    // adds the fetch. For X(2) = 5 that fetch is taken off again and the address is what remains.
    e.token = T_VARVALUE;
  }
  e.cls = TokenClass(e.token);
}

void Compiler::ReduceTop() {
  // Called when the incoming token binds less tightly than the top entry. Each case either pops
  // the entry or changes its token to one that a later call can reduce; one that did neither would
  // make the loop in Shift run for ever.
  ParseEntry& e = TopEntry();
  switch (e.token) {
    case T_VAR: case T_LOCAL: case T_OPTION: case T_FUNCVALUE: case T_PARAM: {
      const int type = SymbolValueType(e.type);
      ReduceName(e);
      // In a per-entry expression a series name alone is its value at the current entry.
      if (per_entry_ && et::Aggregate(type) == et::kAggSeries) AddCurrentEntrySubscript();
      return;
    }
    case T_VARVALUE: case T_OPTVALUE:
      ReduceVariableValue(e);
      return;
    case T_UNDEF: {
      // Three words are set aside even though nothing is known of the name, so that defining it
      // later fills them in without moving any code. Kind 7 marks the operand, and each use that
      // needs a value tests for it.
      const int start = Emit(op::PushGlobal);
      Emit(0);
      Emit(0);
      OperandCell& c = PushOperand(0, 7, start);
      c.name = e.text;
      CloseCell(c);
      RecordSpan(start, 3);
      undefined_.push_back({e.text, start});
      stack_.pop_back();
      return;
    }
    case T_REAL: {
      const int start = Emit(op::PushRealConstant);
      EmitDouble(e.real);
      CloseCell(PushOperand(et::kReal, 6, start));
      stack_.pop_back();
      return;
    }
    case T_INT: {
      const int start = Emit(op::PushIntegerConstant);
      Emit(static_cast<int32_t>(e.integer));
      CloseCell(PushOperand(et::kInteger, 6, start));
      stack_.pop_back();
      return;
    }
    case T_STRING: {
      const int start = Emit(op::PushStringConstant);
      const int n = static_cast<int>(e.text.size());
      Emit(n);
      // Four characters go into each word, the first in the lowest byte, after a word with the
      // length. "ABCDE" gives the length 5, a word with A to D and a word with E alone: four words
      // with the opcode.
      for (int k = 0; k < n; k += 4) {
        uint32_t w = 0;
        for (int b = 0; b < 4 && k + b < n; ++b) w |= static_cast<uint32_t>(static_cast<unsigned char>(e.text[k + b])) << (8 * b);
        Emit(w);
      }
      CloseCell(PushOperand(et::kString, 6, start));
      stack_.pop_back();
      return;
    }
    case T_PARENVALUE:
      // In a per-entry expression a series that is an element (VS(1) of a
      // VECTOR[SERIES]) is its value at the current entry, as a series name is.
      if (per_entry_ && e.extra == kAggregateElement && et::Aggregate(Cell(0).type) == et::kAggSeries) {
        AddCurrentEntrySubscript();
        return;
      }
      stack_.pop_back();
      return;
    // These entries stand for nothing at run time and are just removed. For a prefix plus this
    // means that its operand is taken as it is, with no check of its type.
    case T_EMPTYARGS: case T_PLUS: case T_LIST: case T_DECLARED:
      stack_.pop_back();
      return;
    case T_INDEXED:
      ReduceIndexed(e);
      return;
    case T_INLINE_ARG: {
      // The length word is a placeholder. This entry is reduced as soon as the argument's first
      // token arrives, so the opening lands ahead of the argument's own code, and the marker
      // remembers the place so that ReduceMarker can fill in the length.
      const int start = Emit(op::InlineCode);
      Emit(0);
      CloseCell(PushOperand(et::kAny, 5, start));
      // The marker below finishes the block: remember where it starts.
      const int pos = start;
      stack_.pop_back();
      if (!stack_.empty() && stack_.back().token == T_M_INLINE) stack_.back().extra = pos;
      return;
    }
    case T_AMP:
      ReduceAmpersand();
      return;
    case T_ASSIGN: case T_ADDEQ: case T_SUBEQ: case T_MULEQ: case T_DIVEQ:
      ReduceAssignment(e);
      return;
    case T_BUILTIN: case T_USERFN:
      ReduceCall(e);
      return;
    case T_M_DECL:
      // A declaration needs a name, so a constant or a computed value here raises 124. Whether the
      // name already exists makes no difference at this point.
      if (operands_.size() <= static_cast<size_t>(e.operand_pos) || Cell(0).name.empty()) RaiseSyntaxError(124);
      ReduceMarker(e);
      return;
    case T_M_VALUE: case T_M_SERIES: case T_M_REF: case T_M_SET: case T_M_ENTRY: case T_M_WORD:
    case T_M_COMPARE: case T_M_INLINE: case T_M_LIST: case T_CAST:
      ReduceMarker(e);
      return;
    case T_LPAREN: case T_FBRACKET: case T_LBRACE: case T_MAT_OPEN: case T_ROW_OPEN: case T_ARGSEP:
    case T_START:
      ReportBracketMismatch(T_END, e.token);
    default:
      ReduceOperator(e);
      return;
  }
}

// '&' passes a LABEL or STRING operand on unchanged. In a formula any other operand
// (one that fits in a code word) is fixed when the formula is defined: its code moves
// to a block of its own and a constant push [PushGlobal][value][type] takes its place.
void Compiler::ReduceAmpersand() {
  OperandCell& c = Cell(0);
  if (c.kind == 7) RaiseSyntaxError(111, c.name);
  const int type = c.type & 0xFFF;
  if (type == et::kLabel || type == et::kString) {
    stack_.pop_back();
    return;
  }
  // Fixing an operand in advance is allowed only for the outermost '&', and only if its code is
  // the last in the block, because that code is cut off below and replaced. Anything else raises
  // the usual type error for a missing STRING.
  bool outer = context_ == kCtxAmpersandList;
  for (size_t k = 0; k + 1 < stack_.size(); ++k)
    if (stack_[k].token == T_AMP) outer = false;  // inside another '&' operand
  const int end = c.start + c.length;
  if (!outer || type == et::kComplex || type == 0 || end != static_cast<int>(code_.size()))
    RaiseSyntaxError(122, et::TypeName(et::kString), et::TypeName(c.type));
  AmpersandOperand a;
  a.position = c.start;
  // Builds a block that can be run alone: four header words, the operand's words, a closing zero.
  // For an operand of 3 words the return position is 4 + 3 = 7 and the length 8.
  a.block.assign(4, 0);
  a.block.insert(a.block.end(), code_.begin() + c.start, code_.end());
  a.block[kCodeReturnPos] = static_cast<int64_t>(a.block.size());
  a.block.push_back(0);
  a.block[kCodeLength] = static_cast<int64_t>(a.block.size());
  code_.resize(static_cast<size_t>(c.start));
  // The spans inside the operand speak of words that are no longer in this code, so they must go
  // before the replacement is emitted at the same position.
  spans_.erase(std::remove_if(spans_.begin(), spans_.end(), [&](const auto& sp) { return sp.first >= a.position; }),
               spans_.end());
  // The value word stays zero until FixAmpersandOperand runs the block. It finds the wanted type
  // in the third word, so the order of these three words has to match what it reads.
  Emit(op::PushGlobal);
  Emit(0);
  Emit(type);
  c.kind = 5;
  c.fetch_pos = -1;
  CloseCell(c);
  ampersand_.push_back(std::move(a));
  stack_.pop_back();
}

int Compiler::SelectOperator(int token, int count, bool first_pass_only) {
  // The choice depends only on the token, the operands' types and the two
  // flags, and the tables are fixed: the answers are kept in a small
  // direct-mapped cache (every statement's operators ask the same few).
  uint64_t key = static_cast<uint64_t>(token & 0xFFFF) << 2 | static_cast<uint64_t>(count & 3);
  for (int k = 0; k < count && k < 3; ++k) key = key << 12 | static_cast<uint64_t>(Cell(k).type & 0xFFF);
  key = (key << 2 | (comparison_ ? 2u : 0u) | (first_pass_only ? 1u : 0u)) + 1;
  struct Remembered {
    uint64_t key;  // 0 for none
    int row;
  };
  static Remembered remembered[256];
  Remembered& slot = remembered[(key * 0x9E3779B97F4A7C15ull) >> 56];
  if (count <= 3 && slot.key == key) return slot.row;
  // A search that finds nothing is remembered too, as row -1. Two keys that share a slot simply
  // replace each other, since the full key is compared before a row is used.
  const int row = SearchOperator(token, count, first_pass_only);
  if (count <= 3) slot = {key, row};
  return row;
}

int Compiler::SearchOperator(int token, int count, bool first_pass_only) {
  // The first pass takes only rows that need no conversion for any operand, the second any row
  // that can be reached by conversions. Within a pass the first row in the table wins, so the
  // order of the table is part of the language: a general row placed too early would hide a
  // narrower one.
  for (int pass = 0; pass < (first_pass_only ? 1 : 2); ++pass) {
    for (const OperatorRow& row : OperatorTable()) {
      if (row.token != token) continue;
      // The matrix comparisons take part only while an expression of the comparison kind is
      // compiled; anywhere else these rows are passed over.
      const bool constraint_only =
          row.opcode == op::EqMatrixReal || row.opcode == op::GeMatrixReal || row.opcode == op::LeMatrixReal;
      if (constraint_only && !comparison_) continue;
      const int32_t* sig = SignatureList(row.signature);
      bool ok = true;
      for (int k = 0; k < count && ok; ++k) {
        const int conversion = ConversionOpcode(Cell(k).type, sig[1 + k] & 0xFFF);
        ok = pass == 0 ? conversion == op::NoConversion : conversion != op::ConversionImpossible;
      }
      // Having the operands fit is not enough: the signature must end right after them. The
      // address of the row gives its index, which is what the cache stores.
      if (ok && sig[1 + count] == kSigEnd) return static_cast<int>(&row - OperatorTable().data());
    }
  }
  return -1;
}

void Compiler::ReportOperatorMismatch(int token, int count) {
  // An operator without a display name gets no line of its own; the error 127 comes in either
  // case.
  if (const char* name = OperatorDisplayName(token)) {
    if (count == 1) OutputPrintf("Can't Apply %s to %s\n", name, et::TypeName(Cell(0).type));
    else OutputPrintf("Can't Interpret %s %s %s\n", et::TypeName(Cell(1).type), name, et::TypeName(Cell(0).type));
  }
  RaiseSyntaxError(127);
}

void Compiler::ReduceOperator(ParseEntry& e) {
  const int token = e.token;
  // Two operands unless the operator is unary, and three for a range with a step part, a:b:c,
  // whose second colon has turned the entry into T_COLON2.
  const int count = OperatorIsUnary(token) ? 1 : (token == T_COLON2 ? 3 : 2);
  if (static_cast<int>(operands_.size()) < count) RaiseSyntaxError(116);
  for (int k = 0; k < count; ++k)
    if (Cell(k).kind == 7) RaiseSyntaxError(111, Cell(k).name);
  // A prefix minus on a number negates the constant itself.
  if (token == T_NEG && Cell(0).kind == 6 && (Cell(0).type == et::kInteger || Cell(0).type == et::kReal) &&
      Cell(0).start + Cell(0).length == static_cast<int>(code_.size())) {
    OperandCell& c = Cell(0);
    if (c.type == et::kInteger) {
      // Worked out without sign so that the smallest INTEGER does not overflow: its negative is
      // itself. For -3 the words [push integer][3] become [push integer][-3], and no operator is
      // emitted. In -2**2 the operand is already the computed power, so this shortcut does not
      // apply.
      code_[c.start + 1] = static_cast<int32_t>(0u - static_cast<uint32_t>(static_cast<int32_t>(code_[c.start + 1])));
    } else {
      double d;
      std::memcpy(&d, &code_[c.start + 1], sizeof d);
      d = -d;
      std::memcpy(&code_[c.start + 1], &d, sizeof d);
    }
    stack_.pop_back();
    return;
  }
  // A series would take part as its number (1 + 2 for VS(1)+VS(2)): refused,
  // so that a sum of series is never silently a sum of their numbers.
  if (token == T_ADD || token == T_SUB || token == T_MUL || token == T_DIV || token == T_POW || token == T_NEG) {
    for (int k = 0; k < count; ++k)
      if (et::Aggregate(Cell(k).type) == et::kAggSeries) RaiseSyntaxError(139, OperatorDisplayName(token));
  }
  const int row = SelectOperator(token, count, false);
  if (row < 0) ReportOperatorMismatch(token, count);
  const OperatorRow& r = OperatorTable()[row];
  const int32_t* sig = SignatureList(r.signature);
  // A conversion of a lower operand puts words between the operands; Insert moves those above, so
  // start and length of each cell stay right from one step to the next.
  for (int k = 0; k < count; ++k) ConvertOperand(k, sig[1 + k] & 0xFFF);
  int appended_fetch = 0;
  if ((r.opcode == op::AppendString || r.opcode == op::AppendInteger) && count == 2) {
    // Neither operand can change the variable while the join is worked out.
    const OperandCell& left = Cell(1);
    const OperandCell& right = Cell(0);
    if (left.kind == 1 && left.length > 1 && left.fetch_pos == left.start + left.length - 1 &&
        code_[left.fetch_pos] == op::FetchString && right.start == left.start + left.length &&
        (right.kind == 6 || right.kind == 1) && right.start + right.length == static_cast<int>(code_.size()))
      appended_fetch = left.length;
  }
  Emit(r.opcode);
  // The result covers the words from the start of its leftmost operand to the operator, so that it
  // can serve as one operand in its turn.
  const int start = Cell(count - 1).start;
  DropCells(count);
  OperandCell& c = PushOperand(sig[0] & 0xFFF, 5, start);
  CloseCell(c);
  c.appended_fetch = appended_fetch;
  stack_.pop_back();
}

bool Compiler::AppendInPlace(const OperandCell& target, const OperandCell& value) {
  const int n = value.appended_fetch;
  // The target has lost its fetch, so S = S + "x" has 3 target words and a value that begins with
  // the same 3 plus the fetch: 4 = 3 + 1. The words are compared one by one, which makes sure that
  // it is the same variable and not just the same form. A chain such as S + A + B does not come
  // here, as the left side of its last join is a computed value.
  if (n == 0 || target.kind != 0 || n != target.length + 1 || value.start != target.start + target.length ||
      value.start + value.length != static_cast<int>(code_.size()))
    return false;
  const int64_t join = code_.back();
  if (join != op::AppendString && join != op::AppendInteger) return false;
  for (int k = 0; k < target.length; ++k)
    if (code_[value.start + k] != code_[target.start + k]) return false;
  // S = S + x: the fetch of S and the join give way to words that do nothing
  // (the code keeps its length, so locations in it stay as they were), and
  // the assignment appends to S itself.
  for (int k = 0; k < n; ++k) code_[value.start + k] = op::NoAction;
  code_.back() = op::NoAction;
  Emit(join == op::AppendString ? op::AppendToString : op::AppendIntegerToString);
  return true;
}

void Compiler::CheckAssignable(int token) {
  // The operand just completed must be a variable, an element or an undefined name,
  // standing right after an opening, a marker, a cast or another assignment.
  const ParseEntry& top = TopEntry();
  const int cat = top.cls < 0 ? 0 : kClasses[top.cls].category;
  const bool place_ok = cat == 0 || cat == 5 || top.cls == 17 || top.cls == 18;
  // In an in-line argument of %IF or %DO the cell of the argument's code block (opened
  // at the marker's position) lies right below the target.
  const bool single = top.token == T_M_INLINE
                          ? operands_.size() >= 2 && Cell(1).start == top.extra
                          : static_cast<int>(operands_.size()) == top.operand_pos + 1;
  if (!place_ok || !single) RaiseSyntaxError(115);
  OperandCell& c = Cell(0);
  if (c.kind == 7) {
    // An unknown name can only be the target of a plain '='. The forms that combine, such as '+=',
    // need an old value and raise 111.
    if (token != T_ASSIGN) RaiseSyntaxError(111, c.name);
    if (top.token == T_CAST) {
      DefineUndefined(c, top.type);
      TopEntry().token = T_LIST;  // the cast has done its work
      TopEntry().cls = TokenClass(T_LIST);
    }
    return;
  }
  // This has to happen now, before the right side is compiled: the fetch can only be taken away
  // while it is the last word of the code.
  if (c.kind == 1 || c.kind == 4) StripFetch(c);
  if (c.kind > 4) RaiseSyntaxError(115);
}

void Compiler::ReduceAssignment(ParseEntry& e) {
  if (operands_.size() < 2) RaiseSyntaxError(116);
  OperandCell& value = Cell(0);
  if (value.kind == 7) RaiseSyntaxError(111, value.name);
  OperandCell& target = Cell(1);
  // A new name takes the type of its value: A = 1.5 makes A REAL. It has to be defined before the
  // target's type is read below, because until then that type is 0.
  if (target.kind == 7) DefineUndefined(target, value.type);
  const int target_type = Cell(1).type & 0xFFF;
  // Two arrays are left as they are for the store to deal with. Everything else is converted to
  // the target's type, which is why the search for the store needs only its exact pass.
  if (!(et::IsArray(target_type) && et::IsArray(Cell(0).type))) ConvertOperand(0, target_type);
  int row = SelectOperator(e.token, 1, true);
  if (row < 0) {
    if (const char* name = OperatorDisplayName(e.token))
      OutputPrintf("Can't Interpret %s %s %s\n", et::TypeName(target_type), name, et::TypeName(Cell(0).type));
    RaiseSyntaxError(127);
  }
  const int32_t opcode = OperatorTable()[row].opcode;
  if (!(opcode == op::AssignString && e.token == T_ASSIGN && AppendInPlace(Cell(1), Cell(0)))) Emit(opcode);
  // The value's cell goes and the target's cell takes in both parts, as a computed value of the
  // target's type. An assignment can thus be an operand: in A = B = 1 the inner one is the value
  // of the outer.
  DropCells(1);
  OperandCell& c = Cell(0);
  c.type = target_type;
  c.appended_fetch = 0;
  c.kind = 5;
  c.fetch_pos = -1;
  CloseCell(c);
  stack_.pop_back();
}

void Compiler::ReduceMarker(ParseEntry& e) {
  // A marker is reduced when its argument is complete. It checks or converts the one operand above
  // it to the type the instruction or function asked for, and then leaves the parse stack.
  const int marker = e.token;
  const int expected = e.type & 0xFFF;
  // No operand above the marker means that the argument is empty, which raises 116.
  if (static_cast<int>(operands_.size()) <= e.operand_pos) RaiseSyntaxError(116);
  const bool under_list = stack_.size() >= 2 && stack_[stack_.size() - 2].token == T_LIST;
  OperandCell& c = Cell(0);
  if (c.kind == 7) {
    // Only these kinds of argument may bring a new variable into being, with the type they expect.
    // An argument that wants the variable itself also lets the unknown name pass; for the rest it
    // is an error.
    if (marker == T_M_SERIES || marker == T_M_SET || marker == T_M_COMPARE || marker == T_CAST || marker == T_M_DECL) {
      DefineUndefined(c, expected);
    } else if (expected != et::kVariableItself) {
      RaiseSyntaxError(111, c.name);
    }
  }
  if (marker == T_M_INLINE) {
    // End of an inline argument: close the block opened by its 21.
    const int pos = e.extra;
    Emit(op::EndInlineCode);
    // The length counts from its own word to the closing opcode. With the opening at 10 and a body
    // of 3 words, the closing lies at 15, the code then has 16 words, and the length is 16 - 11 =
    // 5.
    code_[pos + 1] = static_cast<int64_t>(code_.size()) - (pos + 1);
    const int type = Cell(0).type;
    DropCells(1);
    // The cell left here is the one pushed for the opening. It takes the type of the body's value
    // and grows over the whole block, so that the call sees a single argument.
    OperandCell& block = Cell(0);
    block.type = type;
    CloseCell(block);
    stack_.pop_back();
    return;
  }
  if (expected == et::kVariableItself) {
    if (c.kind == 1 || c.kind == 4) StripFetch(c);
    else if (c.kind == 5 || c.kind == 6) RaiseSyntaxError(123, "Any");
    stack_.pop_back();
    return;
  }
  // FRML sets a formula of any base type: its own type decides how its
  // expression compiles.
  if (marker == T_M_SET && expected == et::kFrml && c.kind != 7 && et::Aggregate(c.type) == et::kAggFrml) {
    StripFetch(c);
    stack_.pop_back();
    return;
  }
  if (expected != et::kAny && c.kind != 7) {
    const int conversion = ConversionOpcode(c.type, expected);
    if (conversion == op::ConversionImpossible) {
      // In a list an array may stand for its elements, provided the elements can be converted. The
      // array is not converted; the code starts an iteration that names the wanted type.
      if (under_list && et::IsArray(c.type) &&
          ConversionOpcode(et::Base(c.type), expected) != op::ConversionImpossible) {
        Emit(op::StartElementIteration);
        Emit(expected);
        CloseCell(Cell(0));
      } else if (g_undeclared_index) {
        RaiseSyntaxError(1040, et::TypeName(expected), et::TypeName(c.type), et::TypeName(c.type), g_undeclared_index);
      } else {
        RaiseSyntaxError(122, et::TypeName(expected), et::TypeName(c.type));
      }
    } else if (marker == T_M_REF || marker == T_M_SET || marker == T_M_COMPARE) {
      // These arguments are used in place, so a convertible type is not enough: it must be the
      // very type expected, otherwise 123.
      if ((c.type & 0xFFF) != expected) RaiseSyntaxError(123, et::TypeName(expected));
      if (marker == T_M_COMPARE) {
        // The last word of the code shows which operator came last. A comparison argument has to
        // end in one of these six, so an expression that only has a comparison deeper inside is
        // refused with 907.
        const int64_t last = code_.empty() ? 0 : code_.back();
        if (last != op::EqReal && last != op::GeReal && last != op::LeReal && last != op::EqMatrixReal &&
            last != op::GeMatrixReal && last != op::LeMatrixReal)
          RaiseSyntaxError(907);
      } else {
        StripFetch(c);
        // A value the instruction sets needs somewhere to go: a constant or a
        // computed scalar has no address.
        if (marker == T_M_SET && FetchOpcode(expected) && c.kind != 0 && c.kind != 3)
          RaiseSyntaxError(123, et::TypeName(expected));
      }
    } else if (conversion != op::ToSymmetric && conversion != op::ToRectangular && conversion != op::ToVector) {
      ConvertOperand(0, expected);
    }
  }
  if (marker == T_M_WORD) {
    --unit_word_depth_;
    if ((Cell(0).type & 0xFFF) == et::kLabel) {
      Emit(op::UpperCaseLabel);
      CloseCell(Cell(0));
    }
  }
  stack_.pop_back();
}

void Compiler::ReduceCall(ParseEntry& e) {
  // Everything above the operand count kept at the function's name is an argument. The result's
  // code starts where the first argument's does, or at the end of the code for a call without
  // arguments.
  const int nargs = static_cast<int>(operands_.size()) - e.operand_pos;
  for (int k = 0; k < nargs; ++k)
    if (Cell(k).kind == 7 && e.type != fn::DEFINED) RaiseSyntaxError(111, Cell(k).name);
  const int start = nargs > 0 ? Cell(nargs - 1).start : static_cast<int>(code_.size());
  int result_type = et::kReal;
  if (e.token == T_USERFN) {
    const int arity = HostUserFunctionArity(e.sym.data);
    if (arity >= 0 && nargs != arity) RaiseSyntaxError(1039, e.text, arity);
    for (int k = 0; k < nargs; ++k) {
      // Parameters are numbered from the first, cells from the last, hence nargs - 1 - k. With
      // three arguments Cell(0) goes with parameter 2.
      const int word = HostUserFunctionArgumentWord(e.sym.data, nargs - 1 - k);
      const int kind = (word >> 12) & 0xF;
      // Kinds 1 and 3 need something that has an address. A constant or a computed scalar has none
      // and raises 123; an aggregate passes in any form, as it is an object already.
      if ((kind == 1 || kind == 3) && Cell(k).kind != 0 && Cell(k).kind != 3 && !et::IsAggregate(Cell(k).type))
        RaiseSyntaxError(123, et::TypeName(word & 0xFFF));
    }
    Emit(op::CallUserFunction);
    Emit(static_cast<int64_t>(reinterpret_cast<intptr_t>(e.sym.data)));
    result_type = e.type & 0xFFF;
    if (result_type == 0) result_type = et::kReal;
  } else {
    const int code = e.type;
    const int sig_index = e.sym.signature;
    const int32_t* sig = SignatureList(sig_index);
    const int listed = SignatureArgumentCount(sig_index);
    if (code == fn::PCT) {
      if (nargs == 0) RaiseSyntaxError(116);
      result_type = Cell(0).type;
    } else if (code == fn::DO || code == fn::DEFINED) {
      // A result declared as any type takes the type of the first argument, which is the lowest
      // cell, nargs - 1.
      result_type = (sig[0] & 0xFFF) == et::kAny ? (nargs > 0 ? Cell(nargs - 1).type : et::kReal) : sig[0] & 0xFFF;
    } else if (listed < 0) {
      // An open list types the result as its first argument unless it names a result type.
      const int declared = sig[0] & 0xFFF;
      result_type = declared != et::kAny ? declared : nargs > 0 ? Cell(nargs - 1).type : et::kReal;
    } else {
      // %VALID asks of any number whether it is valid: an INTEGER goes in as
      // the REAL it stands for, which makes the one-element array.
      if (code == fn::VALID && nargs == 1 && (Cell(0).type & 0xFFF) == et::kInteger) ConvertOperand(0, et::kReal);
      bool ok = nargs == listed;
      // The list holds the last argument first.
      for (int k = 0; ok && k < nargs; ++k)
        ok = ConversionOpcode(Cell(k).type, sig[1 + k] & 0xFFF) != op::ConversionImpossible;
      if (!ok) {
        std::string line = FormatToString("Can't Find Match for %s(", e.text);
        for (int k = nargs - 1; k >= 0; --k) line += et::TypeName(Cell(k).type) + (k > 0 ? "," : "");
        line += FormatToString("). Closest Match is %s(", e.text);
        for (int k = listed - 1; k >= 0; --k) line += et::TypeName(sig[1 + k] & 0xFFF) + (k > 0 ? "," : "");
        line += ")\n";
        OutputPrintf("%s", line);
        RaiseSyntaxError(127);
      }
      for (int k = 0; k < nargs; ++k) {
        const int word = sig[1 + k];
        ConvertOperand(k, word & 0xFFF);
        if ((word & 0xF000) == 0x8000) {
          // Inline code: 21 with the length in front, 22 behind.
          OperandCell& a = Cell(k);
          // The closing goes in first, so that a_start and a_end still hold for the second
          // insertion. Both ends are then set by hand, as Insert has moved the cell's start along
          // with its code. For a body of 3 words the length word is 3 + 2 = 5, as in ReduceMarker,
          // and the argument now has 6 words.
          const int a_start = a.start, a_end = a.start + a.length;
          Insert(a_end, {op::EndInlineCode});
          Insert(a_start, {op::InlineCode, a_end - a_start + 2});
          Cell(k).start = a_start;
          Cell(k).length = a_end - a_start + 3;
        }
      }
      result_type = (sig[0] & 0xFFF) == et::kAny ? (nargs > 0 ? Cell(nargs - 1).type : et::kReal) : sig[0] & 0xFFF;
    }
    Emit(code);
    // The number of arguments can vary here, so the code carries it, less one.
    if (code == fn::PCT) Emit(nargs - 1);
  }
  if (nargs > 0) DropCells(nargs);
  OperandCell& c = PushOperand(result_type, 5, start);
  CloseCell(c);
  // The result of this function counts as an option's value, an address: it is fetched when its
  // value is wanted and can stand as the target of an assignment.
  const bool option_like = e.token == T_BUILTIN && e.type == fn::S;
  e.token = option_like ? T_OPTVALUE : T_PARENVALUE;
  e.cls = TokenClass(e.token);
  if (option_like) c.kind = 3;
}

void Compiler::BeginFunctionArguments(ParseEntry& fn) {
  if (fn.token == T_USERFN) {
    // Each argument is compiled by its parameter's type and passing: a parameter
    // passed by address takes a variable.
    const void* function = fn.sym.data;  // fn lives on the stack that Push grows
    // The markers go on in reverse, so that the first parameter's ends up on top. For three
    // parameters the stack holds bracket, marker 2, separator, marker 1, separator, marker 0. Each
    // comma reduces the top marker, removes the separator below it and so brings up the next.
    const int n = HostUserFunctionArity(function);
    Push(T_FBRACKET);
    if (n <= 0) {
      Push(T_EMPTYARGS);
      return;
    }
    for (int k = n - 1; k >= 0; --k) {
      const int word = HostUserFunctionArgumentWord(function, k);
      if (k < n - 1) Push(T_ARGSEP);
      ParseEntry m;
      m.type = word & 0xFFF;
      Push(MarkerForKind((word >> 12) & 0xF), &m);
    }
    return;
  }
  const int code = fn.type;
  if (code == fn::DO || code == fn::DEFINED || code == fn::BLOCKGLUE || code == fn::BLOCKDIAG) {
    const int32_t* sig = SignatureList(fn.sym.signature);
    const int n = SignatureArgumentCount(fn.sym.signature);
    Push(T_FBRACKET);
    if (n <= 0) {
      Push(T_EMPTYARGS);
      return;
    }
    // The list holds the last argument first, so the first argument's marker ends on top.
    for (int k = 0; k < n; ++k) {
      const int word = sig[1 + k];
      if (k > 0) Push(T_ARGSEP);
      ParseEntry m;
      m.type = word & 0xFFF;
      const int kind = (word >> 12) & 0xF;
      Push(MarkerForKind(kind), &m);
      // An in-line argument needs this entry above its marker, because its first token must cause
      // the block's opening to be emitted before any code of its own.
      if (kind == 8) Push(T_INLINE_ARG);
    }
    return;
  }
  Push(T_FBRACKET);
  // Allows a ')' right after the '(', which kSyntax would otherwise refuse. If an argument follows
  // instead, its first token removes the entry. The other functions get no markers: their
  // arguments are checked against the signature in ReduceCall.
  Push(T_EMPTYARGS);
}

void Compiler::BeginSubscript() {
  ParseEntry& e = TopEntry();
  const int type = Cell(0).type;
  // The name already on the stack is turned into an indexed entry, with its array as the operand
  // just below operand_pos. The bracket is pushed above it, and the closing ')' reduces the entry.
  // One bit of the aggregate tells whether two subscripts are needed or one.
  e.token = T_INDEXED;
  e.cls = TokenClass(T_INDEXED);
  e.extra = (et::AggregateBits(et::Aggregate(type)) & 0x04) ? 2 : 1;
  e.operand_pos = static_cast<int>(operands_.size());
  Push(T_FBRACKET);
  Push(T_EMPTYARGS);
}

// The series operand on top is read at the current entry: the top entry
// becomes an indexed name whose one subscript is T.
void Compiler::AddCurrentEntrySubscript() {
  const int start = Emit(op::PushCurrentEntry);
  PushOperand(et::kInteger, 5, start).length = 1;
  // Marks the whole block as depending on the current entry. The flag sits in the header, which
  // Insert never moves, as it only works behind it.
  code_[kCodeEntryFlag] = 1;
  TopEntry().token = T_INDEXED;
  TopEntry().cls = TokenClass(T_INDEXED);
  TopEntry().extra = 1;
  // One less than the count, since the subscript is on the operand stack already. ReduceIndexed
  // then finds exactly one subscript, with the series below it.
  TopEntry().operand_pos = static_cast<int>(operands_.size()) - 1;
}

void Compiler::BeginLagBraces() {
  ParseEntry& e = TopEntry();
  e.token = T_INDEXED;
  e.cls = TokenClass(T_INDEXED);
  e.extra = 1;
  e.operand_pos = static_cast<int>(operands_.size());
  // The lag marker waits above the brace and is reduced by the '}' as a prefix operator on the
  // number read. What that leaves is the single subscript of the series.
  Push(T_LBRACE);
  ParseEntry lag;
  lag.type = et::kInteger;
  Push(T_LAG, &lag);
}

// ---------------------------------------------------------------- in-line matrices

void Compiler::OpenMatrix() {
  // Only one matrix can be open at a time, since there is a single record of rows and columns; a
  // second opening inside raises 126.
  if (matrix_.open) RaiseSyntaxError(126);
  matrix_ = InlineMatrix();
  matrix_.open = true;
  // An aggregate expected by the marker fixes the element type.
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
    if (it->token == T_M_VALUE || it->token == T_M_REF || it->token == T_M_ENTRY || it->token == T_M_LIST) {
      if (et::IsArray(it->type)) {
        matrix_.fixed = true;
        matrix_.element_type = et::Base(it->type);
      }
      break;
    }
    // Brackets, the start and other markers are passed over. Anything else, an operator for
    // instance, means that the matrix is only part of the argument, and the argument's type then
    // says nothing of its elements.
    if (it->cls != 2 && it->cls != 13 && it->cls != 17) break;
  }
  matrix_.opcode_pos = Emit(op::BeginMatrix);
  Emit(0);
  PushOperand(et::kRect, 6, matrix_.opcode_pos).length = 2;
  // Both entries go on at once, so the first row is open from the beginning. A '|' ends a row but
  // leaves the row entry in place for the next.
  Push(T_MAT_OPEN);
  Push(T_ROW_OPEN);
}

void Compiler::EndMatrixElement() {
  if (static_cast<int>(operands_.size()) <= TopEntry().operand_pos) RaiseSyntaxError(116);
  OperandCell& c = Cell(0);
  if (c.kind == 7) RaiseSyntaxError(111, c.name);
  const int type = c.type & 0xFFF;
  if (matrix_.fixed) {
    if (ConversionOpcode(type, matrix_.element_type) == op::ConversionImpossible)
      RaiseSyntaxError(122, et::TypeName(matrix_.element_type), et::TypeName(type));
  } else if (matrix_.element_type == 0) {
    matrix_.element_type = type;
  } else {
    const int common = CommonType(matrix_.element_type, type);
    if (common == 0) RaiseSyntaxError(122, et::TypeName(matrix_.element_type), et::TypeName(type));
    matrix_.element_type = common;
  }
  Emit(op::StoreMatrixElement);
  Emit(matrix_.rows);
  Emit(matrix_.column);
  matrix_.element_types.push_back(type);
  ++matrix_.column;
  // The element's code becomes part of the matrix, whose cell lies right below and grows over it.
  // The next element thus starts from the same operand count.
  DropCells(1);
  CloseCell(Cell(0));
}

void Compiler::EndMatrixRow() {
  // Rows may differ in length; the array gets the longest. ||1,2,3|4|| gives 2 rows and 3 columns.
  matrix_.widest = std::max(matrix_.widest, matrix_.column);
  ++matrix_.rows;
  matrix_.column = 0;
}

void Compiler::CloseMatrix() {
  int element = matrix_.element_type ? matrix_.element_type : et::kReal;
  // Arrays as elements make an array of arrays: of the kind the argument asks
  // for, else of RECTANGULAR arrays, which hold arrays of every form.
  const bool arrays = et::IsArray(element);
  if (arrays && !matrix_.fixed) element = et::Compose(et::Base(element), et::kAggRect);
  if ((et::IsAggregate(element) && !arrays) || element == et::kAny)
    RaiseSyntaxError(122, et::TypeName(et::kReal), et::TypeName(element));
  // The array is made while compiling, once, and its address goes into the code; each run of the
  // code refers to that same array. Only now are the element type and both dimensions known.
  void* array = HostNewInlineArray(element);
  HostDimensionArray(array, matrix_.rows, matrix_.widest);
  HostSetArrayName(array, "||...||");
  code_[matrix_.opcode_pos + 1] = static_cast<int64_t>(reinterpret_cast<intptr_t>(array));
  OperandCell& c = Cell(0);
  c.type = et::Compose(element, et::kAggRect);
  c.kind = 6;
  CloseCell(c);
  matrix_.open = false;
}

// ---------------------------------------------------------------- driver

bool Compiler::Shift(int token, const ParseEntry& value) {
  // Tests the neighbours first, while the value read last is still on top; after the reductions
  // below it would be gone and a missing operand could no longer be seen. Returns false only when
  // the end token has met the start entry.
  CheckSyntax(token);
  while (!stack_.empty()) {
    ParseEntry& top = TopEntry();
    if (top.token == T_DECLARED) {
      if (token != T_END) RaiseSyntaxError(130);
      stack_.pop_back();
      continue;
    }
    if (token == T_COMMA) {
      // In a list a comma ends one part and begins the next: the value so far is dropped from the
      // machine's stack and the marker stays to take the next one. The value of the list is that
      // of its last part.
      if (top.token == T_M_LIST && static_cast<int>(operands_.size()) > top.operand_pos) {
        DropCells(1);
        Emit(op::Pop);
        return true;
      }
      // The same for commas at the outermost level, with an opcode of its own: in A=1,B=2 both
      // assignments are carried out and the second gives the value.
      if ((top.token == T_M_VALUE || top.token == T_M_ENTRY) && stack_.size() >= 2 &&
          stack_[stack_.size() - 2].token == T_START && static_cast<int>(operands_.size()) > top.operand_pos) {
        DropCells(1);
        Emit(op::Discard);
        return true;
      }
      if (top.token == T_FBRACKET) {
        // The next argument starts here (an assignment in it takes its own target).
        top.operand_pos = static_cast<int>(operands_.size());
        return true;
      }
    }
    // For 1+2*3 the '*' meets the '+' with 22 - 21 = 1 and is pushed; the end, with right number
    // 0, then reduces first the '*' and after it the '+'. A value on top has 50, more than the
    // right number of any token, so it is reduced before anything is shifted.
    const int d = kClasses[TokenClass(token)].right - kClasses[top.cls < 0 ? 0 : top.cls].left;
    if (d > 0) break;
    if (d < 0) {
      ReduceTop();
      continue;
    }
    const int open = top.token;
    // Each closing token's code is one above that of its opening, and the separator and the comma
    // follow the same rule. A call's bracket is the exception, since the lexer gives the same
    // token for every ')'.
    const bool match = token == open + 1 || (token == T_RPAREN && open == T_FBRACKET);
    if (match) {
      if (token == T_END) return false;
      // The row entry is kept, so that the next element goes straight into a new row.
      if (token == T_ROW_CLOSE) {
        EndMatrixElement();
        EndMatrixRow();
        return true;
      }
      if (token == T_MAT_CLOSE) {
        stack_.pop_back();
        CloseMatrix();
        // The finished matrix needs an entry that counts as a value. Without it the next '-' would
        // be taken for a sign and the next '||' for an opening.
        Push(T_PARENVALUE);
        TopEntry().operand_pos = static_cast<int>(operands_.size()) - 1;
        return true;
      }
      stack_.pop_back();
      // With the bracket gone the function or the indexed name is on top and complete, so it is
      // reduced at once. Plain parentheses have nothing below them to reduce and leave a value
      // entry instead.
      if (!stack_.empty() && (TopEntry().token == T_BUILTIN || TopEntry().token == T_USERFN)) {
        ReduceTop();
      } else if (!stack_.empty() && TopEntry().token == T_INDEXED) {
        ReduceTop();
      } else if (token == T_RPAREN) {
        Push(T_PARENVALUE);
        TopEntry().operand_pos = static_cast<int>(operands_.size()) - 1;
      }
      return true;
    }
    if (open == T_ROW_OPEN && token == T_COMMA) {
      EndMatrixElement();
      return true;
    }
    // The closing bars end the last row as well as the matrix. The loop goes round once more and
    // finds the matrix entry on top, which then matches.
    if (open == T_ROW_OPEN && token == T_MAT_CLOSE) {
      EndMatrixElement();
      EndMatrixRow();
      stack_.pop_back();
      continue;
    }
    ReportBracketMismatch(token, open);
  }
  if (IsAssignment(token)) CheckAssignable(token);
  // A second colon is not pushed but changes the first into the operator with three operands. A
  // third finds that one on top and raises 118.
  if (token == T_COLON && !stack_.empty() && TopEntry().token == T_COLON) {
    TopEntry().token = T_COLON2;
    return true;
  }
  if (token == T_COLON && !stack_.empty() && TopEntry().token == T_COLON2) RaiseSyntaxError(118);
  Push(token, &value);
  return true;
}

int Compiler::Run() {
  // The argument word has the type in its low 12 bits and the kind above them. For a list the top
  // bit is a flag, so it is masked out of the kind; the comparison template is recognised as a
  // whole and gets kind 9.
  int kind = (word_ >> 12) & 0xF;
  int expected = word_ & 0xFFF;
  const bool list = (word_ & 0x8000) != 0;
  if (word_ == kComparisonTemplate) {
    kind = 9;
    expected = et::kReal;
  } else if (list) {
    kind &= 7;
  }
  per_entry_ = kind == 4;
  comparison_ = kind == 9;
  // Room for the block's header. The return position and the length are filled in at the end, the
  // entry flag by AddCurrentEntrySubscript.
  code_.assign(4, 0);
  Push(T_START);
  if (list && word_ != kComparisonTemplate) Push(T_LIST);
  if (context_ != kCtxAssignTo) {
    ParseEntry m;
    m.type = expected;
    const int marker = MarkerForKind(kind);
    Push(marker, &m);
    if (marker == T_M_WORD) ++unit_word_depth_;
    if (marker == T_M_INLINE) Push(T_INLINE_ARG);
  }
  if (per_entry_) Emit(op::CopyBlock);
  if (context_ == kCtxAssignTo) {
    const int start = Emit(op::PushGlobal);
    Emit(0);
    // In this context the target comes from the caller and not from the text. A push with an empty
    // address stands for it, and the assignment is already on the stack before the first token, so
    // it does not pass through CheckAssignable.
    Emit(et::IsAggregate(expected) ? expected : (expected | et::kReferenceBit));
    CloseCell(PushOperand(expected, 0, start));
    Push(T_ASSIGN);
    ParseEntry m;
    m.type = expected;
    Push(T_M_LIST, &m);
  }
  start_markers_ = static_cast<int>(stack_.size());

  for (;;) {
    ParseEntry value;
    std::string source;
    int token = NextToken(value, source);
    // Nothing to compile: the earlier result stays in place and the caller sees 0 instead of 1.
    if (token == T_NOTHING) return 0;
    if (token == T_SKIPPED) continue;
    // Tokens that end the expression at the outermost level in some contexts.
    // (The stack is looked through only for a token that could end it.)
    const bool ends = (context_ == kCtxOption && (token == T_COMMA || token == T_RPAREN)) ||
                      ((context_ == kCtxComma || context_ == kCtxBlankComma) && token == T_COMMA) ||
                      (context_ == kCtxBeforeEqual && token == T_ASSIGN) ||
                      (context_ == kCtxColon && token == T_COLON) || (context_ == kCtxItem && token == T_SHIFT);
    // Inside brackets the same character keeps its ordinary meaning: in MAX(1,2), as an option,
    // the first comma and the ')' belong to the call, and only what follows can end the
    // expression.
    if (ends && !AnyBracketOpen()) token = T_END;
    if (token == T_END) {
      // Put back last character first, so that they are read again in their order. The caller thus
      // finds the character that ended the expression, a newline included.
      for (auto it = source.rbegin(); it != source.rend(); ++it) ExprUngetChar(static_cast<unsigned char>(*it));
    }
    const int top = stack_.empty() ? 0 : TopEntry().token;
    // At an entry a marker is a value (CONSTANT) or nothing, never a series.
    if (per_entry_ && (token == T_LPAREN || token == T_LBRACE) && top == T_VAR && (TopEntry().type & 0xFFF) == 0) {
      std::string upper = TopEntry().text;
      for (char& ch : upper) ch = static_cast<char>(AsciiToUpper(ch));
      RaiseSyntaxError(upper == "CONSTANT" ? 141 : 140, upper);
    }
    if (token == T_LPAREN) {
      if (top == T_UNDEF) {
        if (stack_.size() >= 2 && stack_[stack_.size() - 2].token == T_CAST) RaiseSyntaxError(130);
        RaiseSyntaxError(111, TopEntry().text);
      }
      if (top == T_BUILTIN || top == T_USERFN) {
        // A '(' after a name has to be caught here, since Shift would see an opening after a value
        // and raise 117. A call gets a bracket of its own kind and the markers for its arguments.
        BeginFunctionArguments(TopEntry());
        continue;
      }
      if (top == T_VAR || top == T_LOCAL || top == T_OPTION || top == T_FUNCVALUE || top == T_PARAM) {
        // Without the bit that allows subscripts the name is still reduced, and the '(' goes on to
        // Shift, which refuses it.
        ReduceName(TopEntry());
        if (et::AggregateBits(et::Aggregate(Cell(0).type)) & 0x02) {
          BeginSubscript();
          continue;
        }
      }
      // An element that is itself an array or a series takes its own subscripts:
      // VS(1)(T), SV(T)(2), VV(1)(2).
      if (AggregateElementOnTop() && (et::AggregateBits(et::Aggregate(Cell(0).type)) & 0x02)) {
        BeginSubscript();
        continue;
      }
    } else if (token == T_LBRACE && per_entry_) {
      if (AggregateElementOnTop() && et::Aggregate(Cell(0).type) == et::kAggSeries) {
        BeginLagBraces();
        continue;
      }
      if (top == T_VAR || top == T_LOCAL || top == T_FUNCVALUE || top == T_PARAM) {
        const int type = SymbolValueType(TopEntry().type);
        if (et::Aggregate(type) == et::kAggSeries) {
          ReduceName(TopEntry());
          BeginLagBraces();
          continue;
        }
        if (type == et::kInteger) {
          ReduceName(TopEntry());
          // An INTEGER followed by a lag stands for the series of that number. The value is
          // fetched and converted, which takes the name off the parse stack, so a new indexed
          // entry is pushed for BeginLagBraces to build on.
          ReduceVariableValue(TopEntry());
          ConvertOperand(0, et::kSeries);
          Push(T_INDEXED);
          BeginLagBraces();
          continue;
        }
      }
      if (top == T_INT) {
        ReduceTop();
        ConvertOperand(0, et::kSeries);
        Push(T_INDEXED);
        BeginLagBraces();
        continue;
      }
    } else if (token == T_ROW_OPEN) {
      // Rows open by themselves inside "||": a lone '|' has no place here.
      RaiseSyntaxError(matrix_.open ? 116 : 119);
    } else if ((token == T_ROW_CLOSE || token == T_MAT_CLOSE) && !matrix_.open) {
      RaiseSyntaxError(121, token == T_ROW_CLOSE ? "|" : "||");
    } else if (token == T_MAT_OPEN) {
      CheckSyntax(token);
      OpenMatrix();
      continue;
    }
    if (!Shift(token, value)) break;
  }

  // The result cell's type, then the return and the span list.
  g_result_type = operands_.empty() ? 0 : operands_.back().type;
  const int ret = Emit(op::End);
  code_[kCodeReturnPos] = ret;
  // The spans follow the End word, where the run does not reach them, as pairs of start and
  // length; the header's length takes them in. With 4 header words and 5 of code, End lies at 9,
  // and one span brings the length to 12.
  for (const auto& s : spans_) {
    code_.push_back(s.first);
    code_.push_back(s.second);
  }
  code_[kCodeLength] = static_cast<int64_t>(code_.size());
  code_[kCodeRunState] = 0;
  // Swapped, not moved: the earlier result's buffers become the stores' again.
  g_code.swap(code_);
  g_ampersand.swap(ampersand_);
  return 1;
}

}  // namespace

namespace {
int LookUpConversion(int a, int b) {
  // The table is asked first, so a row there can overrule the two general rules. Next come arrays
  // that differ in shape alone, where the target's form picks the opcode, and last the pairs that
  // count as compatible without any work.
  if (const ConversionRow* r = FindConversion(a, b)) return r->opcode;
  if (ShapesOnlyDiffer(a, b)) {
    switch (et::Aggregate(b)) {
      case et::kAggVector: return op::ToVector;
      case et::kAggRect: return op::ToRectangular;
      case et::kAggSymmetric: return op::ToSymmetric;
      default: break;
    }
  }
  if (et::TypesCompatible(a, b)) return op::NoConversion;
  return op::ConversionImpossible;
}
}  // namespace

int ConversionOpcode(int a, int b) {
  // Only the low 12 bits take part, so a reference bit or an argument kind in the word does not
  // matter. Equal types and the type "any" are answered before the cache is asked.
  a &= 0xFFF;
  b &= 0xFFF;
  if (a == b || b == et::kAny) return op::NoConversion;
  // The operator choice asks for the same few pairs again and again: the
  // answers (fixed by the tables) are kept in a small direct-mapped cache.
  struct Remembered {
    uint32_t key;  // (a << 12 | b) + 1; 0 for none
    int32_t opcode;
  };
  static Remembered remembered[256];
  // The two types fill 24 bits and the + 1 keeps zero free for an empty slot: from 1 to 2 the key
  // is 4096 + 2 + 1 = 4099. The top 8 bits of the product choose among the 256 slots.
  const uint32_t key = (static_cast<uint32_t>(a) << 12 | static_cast<uint32_t>(b)) + 1;
  Remembered& slot = remembered[(key * 2654435761u) >> 24];
  if (slot.key != key) slot = {key, LookUpConversion(a, b)};
  return slot.opcode;
}

int CommonType(int a, int b) {
  a &= 0xFFF;
  b &= 0xFFF;
  if (a == b) return b;
  const bool ab = ConversionOpcode(a, b) != op::ConversionImpossible,
             ba = ConversionOpcode(b, a) != op::ConversionImpossible;
  // If only one direction works, its target is the common type. If both do, arrays of different
  // shape meet in a rectangular one and the table's flag decides the rest: types 4 and 5 convert
  // both ways, and either order gives 5, since the row from 4 to 5 has the flag set and the row
  // from 5 to 4 has not. Zero means that there is no common type.
  if (ab && !ba) return b;
  if (ba && !ab) return a;
  if (!ab && !ba) return 0;
  if (ShapesOnlyDiffer(a, b)) return et::Compose(et::Base(a), et::kAggRect);
  const ConversionRow* r = FindConversion(a, b);
  if (!r) return 0;
  return r->common_is_target ? b : a;
}

namespace {
int CompileDirect(int template_word, int context) {
  // The lease is declared first and so given back last, after the compiler that holds references
  // into its stores is gone. Its destructor also covers an error that unwinds from Run.
  StoresLease lease;
  Compiler compiler(template_word, context, lease.stores());
  return compiler.Run();
}
}  // namespace

int CompileExpression(int template_word, int context) {
  // The compiler folds case itself: names upper-cased, strings kept as written.
  struct UpcaseOff {
    // Restored by the destructor, so the input's setting comes back even when a syntax error
    // unwinds through the compilation.
    bool old = InputSetUpcase(false);
    ~UpcaseOff() { InputSetUpcase(old); }
  } upcase_off;
  // A line to its end: most are of a shape compiled before.
  if (context == kCtxLast) return CompileThroughShapes(template_word, context, CompileDirect);
  return CompileDirect(template_word, context);
}

// Only the pointer is kept, so the name must stay alive until the hint is replaced or set to null.
// While it is set, ReduceMarker names it in error 1040 in place of the plain type error 122.
void SetUndeclaredIndexHint(const char* index_name) { g_undeclared_index = index_name; }

// Makes ready code look like the result of a compilation. The words are copied, and the '&'
// operands of an earlier expression are cleared, since their positions would not fit this code.
void SetCompiledExpression(const int64_t* words, size_t count, int result_type) {
  g_code.assign(words, words + count);
  g_ampersand.clear();
  g_result_type = result_type;
}

// The reference stays valid but its contents are swapped out by the next successful compilation,
// so a caller that needs the code for longer has to copy it first.
std::vector<int64_t>& CurrentExpressionCode() { return g_code; }
const std::vector<AmpersandOperand>& CompiledAmpersandOperands() { return g_ampersand; }

void FixAmpersandOperand(int64_t* code, int32_t position, int64_t* block) {
  // Runs the operand's block and writes its value into the push that ReduceAmpersand left:
  // position is that of the opcode, the value word follows it, and the wanted type comes third.
  // The result cell lies just above the stack's top, so it is read before anything else is run.
  const int type = RunExpression(block) & 0xFFF;
  const EvalCell& c = *EvalResultCell();
  const int want = static_cast<int>(code[position + 2]);
  int64_t word = 0;
  if (want == et::kReal) {
    // An INTEGER result is widened to the REAL the code expects, and any other type, an undefined
    // result among them, gives the missing value. The other two cases fall back to zero.
    const double d = type == et::kReal ? c.d : type == et::kInteger ? static_cast<double>(c.i) : MissingValue;
    std::memcpy(&word, &d, sizeof d);
  } else if (want == et::kInteger) {
    word = type == et::kInteger ? c.i : 0;
  } else {
    word = type != 0 ? static_cast<int64_t>(reinterpret_cast<intptr_t>(c.p)) : 0;
  }
  code[position + 1] = word;
}
int CompiledResultType() { return g_result_type; }
void ResetExpressionCompiler() {
  g_code.clear();
  g_ampersand.clear();
  g_result_type = 0;
}

namespace {
// The text of the message a check catches (CheckExpressionText).
std::string* g_check_message = nullptr;
void CaptureCheckMessage(const char* text) {
  // Only the first message is kept; later ones do not overwrite it. Nothing is stored when no
  // check is going on.
  if (g_check_message != nullptr && g_check_message->empty()) *g_check_message = text;
}

// Compiles text + newline in the context under a quiet trap with the given
// sink; what is left unread goes to *rest.
bool CompileTextQuietly(int template_word, int context, const std::string& text, MessageSink sink, std::string* rest) {
  // Sink and error mode are global, so both are kept and put back at the end. An error is caught
  // inside the function, and for that reason the restoring lines are reached in either case.
  const MessageSink old_sink = SetMessageSink(sink);
  const ErrorMode old_mode = SetErrorMode(kErrorQuiet);
  bool ok = true;
  {
    // The newline gives the lexer a proper end. The block around the input matters too: the input
    // source and the trap end with it, before the old mode and sink are set again.
    ExprTextInput input(text + "\n");
    ErrorTrapScope trap;
    try {
      CompileExpression(template_word, context);
      // Read only after a compilation that succeeded, and while the input still exists. After an
      // error the caller's string stays as it was.
      if (rest != nullptr) *rest = input.Rest();
    } catch (const InterpreterUnwind&) {
      ok = false;
      // The error has asked for a reset, which a mere check must not bring about, so the request
      // is withdrawn.
      ClearResetPending();
    }
  }
  SetErrorMode(old_mode);
  SetMessageSink(old_sink);
  return ok;
}
}  // namespace

bool CheckFormulaText(int template_word, const char* text) {
  // Messages go to the message box, quietly: no echo and no reset.
  return CompileTextQuietly(template_word, kCtxLast, text, Hooks().show_alert, nullptr);
}

bool CheckExpressionText(int template_word, int context, const std::string& text, std::string* message) {
  std::string caught, rest;
  // Points at a local string, so it has to be set back to null before the function returns. The
  // sink is a plain function and has no other way to reach the string.
  g_check_message = &caught;
  const bool ok = CompileTextQuietly(template_word, context, text, &CaptureCheckMessage, &rest);
  g_check_message = nullptr;
  // A failed compilation always gives a message: the first one caught, or a general one if nothing
  // was reported.
  if (!ok) {
    if (message != nullptr) *message = caught.empty() ? std::string("This is not a valid expression") : caught;
    return false;
  }
  // The compiler stops at the context's end characters: whatever follows
  // would be read as more of the instruction.
  if (rest.find_first_not_of(" \t\n") != std::string::npos) {
    if (message != nullptr) *message = "Only one expression is allowed here";
    return false;
  }
  return true;
}
