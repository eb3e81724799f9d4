/*
 * Compiles and runs instructions that mostly parse their own line. In compile mode they append
 * words to the current code; when running they read the same words back in the same order, so each
 * writer and its reader must change together. NONLIN, LIST and DDD have a third path that compiles
 * into local vectors and executes at once. FIND joins the parts: it expands a parameter set of the
 * kind NONLIN fills, then lets an optimiser call back into the compiled body through a shared
 * state record. Registration at the end ties handlers, templates and option lists together.
 */
#include "instructions/programming/optimise.h"

#include <cctype>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/io/charinput.h"
#include "core/base/dynarray.h"
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprtypes.h"
#include "core/lang/formulas.h"
#include "core/io/inputstack.h"
#include "core/program/lagcards.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/lang/models.h"
#include "core/lang/opcodes.h"
#include "core/program/options.h"
#include "core/base/output.h"
#include "core/program/params.h"
#include "core/lang/parmsets.h"
#include "core/program/progcodes.h"
#include "core/program/progcompile.h"
#include "core/workspace/reserved.h"
#include "core/workspace/symbols.h"
#include "core/base/resethooks.h"
#include "core/base/typecodes.h"
#include "instructions/functions/builtins.h"
#include "instructions/functions/builtins_support.h"
#include "instructions/functions/derivative.h"
#include "numerics/linalg/dense.h"
#include "numerics/optim/optim.h"
#include "numerics/optim/optim_genetic.h"
#include "numerics/optim/optim_hessian.h"
#include "numerics/optim/optim_hill.h"
#include "numerics/optim/optim_simplex.h"

namespace {

constexpr ParamTemplateWord kFreeTemplate[] = {TemplateWord(kParamFree, 0), 0};

// Compiling and Running are not opposites: when both are false the line is executed as it is read,
// so handlers test each mode on its own.
bool Compiling() { return GetInterpreterMode() == kModeCompiling; }
bool Running() { return GetInterpreterMode() == kModeRunning; }
void AppendWord(int64_t w) { IntArrayAppend(CurrentCompileCode(), w); }
int32_t CompiledPosition() { return IntArrayCount(CurrentCompileCode()); }
bool Switch(int i) { return OptionInt(i) != 0; }
template <class T>
T* Object(int i) {
  // The cast is unchecked: T has to agree with the type declared for option i in
  // BuildOptimiseOptions. An option that was not given yields null, which callers treat as "use
  // the default".
  return OptionGiven(i) ? static_cast<T*>(OptionPointer(i)) : nullptr;
}
bool LineEnded(int ch) { return ch == '\n' || ch == ';' || ch == kEndOfInput; }

// A compiled piece of an instruction that compiles its own line: appended in
// compile mode, read back (and the position moved past it) when running.
int64_t* TakeCompiledBlock() {
  CurrentCodeBlock& cc = CurrentCode();
  int64_t* block = cc.position;
  // The length word counts the whole block from its first word, so adding it lands on the word
  // after the block.
  cc.position += block[kCodeLength];
  return block;
}
int64_t TakeCompiledWord() { return *CurrentCode().position++; }

// Text in whole words after a length word (names kept with compiled code).
void AppendText(const char* text, size_t size) {
  AppendWord(static_cast<int64_t>(size));
  // Rounds up to whole words and zero-fills the tail: 10 bytes take (10 + 7) / 8 = 2 words, the
  // last 6 bytes zero. An empty text leaves just its length word.
  std::vector<int64_t> words((size + 7) / 8, 0);
  if (!words.empty()) std::memcpy(words.data(), text, size);
  for (int64_t w : words) AppendWord(w);
}
std::string TakeText() {
  const auto size = static_cast<size_t>(TakeCompiledWord());
  CurrentCodeBlock& cc = CurrentCode();
  std::string text(reinterpret_cast<const char*>(cc.position), size);
  // Must use the same rounding as AppendText, or every later read from the code would start at the
  // wrong word.
  cc.position += (size + 7) / 8;
  return text;
}

std::string Upper(std::string s) {
  // The cast to unsigned char matters because toupper is undefined for negative values other than
  // EOF, which a plain char above 127 can produce.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// ---- NONLIN -----------------------------------------------------------------------
OptionList g_nonlin_options;
enum { kNonDro = 0, kNonAdd, kNonPar };

// One parameter, assignment or constraint with its own copy of the compiled code, so it stays
// usable after the next item is compiled or the code position moves on.
struct NonlinItem {
  int32_t kind = kParmFree;
  std::string name;
  std::vector<int64_t> code;
};

// The text of one item, up to a blank outside brackets and quotes or the end
// of the line, whatever is still open; it is put back for the compiler.
std::string PeekItemText() {
  std::string text;
  int depth = 0;
  int quote = 0;
  for (;;) {
    const int ch = InputGetChar();
    if (ch == kEndOfInput) break;
    // A line end stops the scan even inside a quote or bracket, while blanks stop it only outside
    // both. The terminator goes back before the text does, so the compiler meets the text first
    // and then the terminator.
    if (LineEnded(ch) || (quote == 0 && depth == 0 && (ch == ' ' || ch == '\t' || ch == '\r'))) {
      InputUnreadChar(ch);
      break;
    }
    // Brackets inside quotes are not counted, so a quoted "(" cannot hide the blank that ends the
    // item.
    if (quote != 0) {
      if (ch == quote) quote = 0;
    } else if (ch == '"' || ch == '\'') {
      quote = ch;
    } else if (ch == '(' || ch == '[' || ch == '{') {
      ++depth;
    } else if ((ch == ')' || ch == ']' || ch == '}') && depth > 0) {
      // Depth does not go below zero; otherwise a stray closing bracket would make the next blank
      // look nested and the item would run on into its neighbour.
      --depth;
    }
    text += static_cast<char>(ch);
  }
  InputUnreadString(text.c_str());
  return text;
}

enum class ItemForm { kName, kReference, kAssignment, kComparison };

// Decides the form from the text alone, before compiling, because the form selects the template.
// Only characters outside quotes and brackets count, so an "=" in a subscript has no effect. An
// assignment takes precedence when both signs appear.
ItemForm ClassifyItem(const std::string& text) {
  int depth = 0;
  char quote = 0;
  bool assignment = false, comparison = false;
  const std::string upper = Upper(text);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '"' || c == '\'') quote = c;
    if (c == '(' || c == '[' || c == '{') ++depth;
    if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
    if (depth != 0) continue;
    if (c == '=') {
      const char before = i > 0 ? text[i - 1] : 0;
      // Looks at both neighbours of "=". In B==C the next character is "=", so it is a comparison
      // and the second sign is skipped, lest it be read as an assignment. In B>=0 the preceding
      // ">" decides it. In B=C neither applies and it is an assignment.
      if (i + 1 < text.size() && text[i + 1] == '=') {
        comparison = true;
        ++i;
      } else if (before == '>' || before == '<') {
        // The strchr test keeps "!=", "+=", "-=", "*=" and "/=" from counting as plain
        // assignments. The separate test for zero is needed because strchr finds the terminating
        // null, so an "=" at the very start would otherwise be taken as one of those operators.
        comparison = true;
      } else if (std::strchr("!+-*/", before) == nullptr || before == 0) {
        assignment = true;
      }
    } else if (c == '.') {
      // Upper keeps the length of the text, so index i points at the same character in both. Near
      // the end substr returns fewer than four characters, which simply fail to match.
      const std::string word = upper.substr(i, 4);
      if (word == ".EQ." || word == ".GE." || word == ".LE.") comparison = true;
    }
  }
  if (assignment) return ItemForm::kAssignment;
  if (comparison) return ItemForm::kComparison;
  // A name starts with a letter or "%" and holds nothing but name characters. Everything else
  // without a sign, such as a subscripted B(1) or empty text, becomes a reference.
  bool name = !text.empty() && (std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '%');
  for (char c : text) name = name && IsNameCharacter(static_cast<unsigned char>(c), true);
  return name ? ItemForm::kName : ItemForm::kReference;
}

bool IsRealArrayType(int type) {
  // Accepts an array of REAL or an array whose elements are arrays of REAL; deeper nesting is not
  // looked into.
  if (!et::IsArray(type)) return false;
  const int element = et::Base(type);
  return element == kTypeReal || (et::IsArray(element) && et::Base(element) == kTypeReal);
}

// A name that stands for a REAL array is taken as the array; anything else as
// a REAL variable (made when it does not exist yet).
int NameTemplate(const std::string& upper) {
  // The mask keeps the low 12 bits of the type, and the same masked value goes into the template,
  // so the test and the compiled type agree.
  SymbolEntry e{};
  if (SymLookup(upper.c_str(), &e, kLookupAll) && SymIsVariableKind(e.kind) && IsRealArrayType(e.type & 0xFFF))
    return TemplateWord(kParamSetVariable, e.type & 0xFFF);
  return TemplateWord(kParamSetVariable, kTypeReal);
}

const char* const kNonlinUsage = "NONLIN(options) parameters, assignments and constraints";

// Compiles one item; its kind comes from its form and, for a constraint, from
// the comparison, which becomes a subtraction: the code yields left - right.
NonlinItem CompileNonlinItem() {
  // The text is read ahead only to choose a template and a label; CompileExpression then reads the
  // same characters again from the input.
  const std::string text = PeekItemText();
  NonlinItem item;
  // The label is cut to leave room for the terminating null in an entry of kParmsetLabelSize
  // bytes.
  item.name = Upper(text).substr(0, kParmsetLabelSize - 1);
  const ItemForm form = ClassifyItem(text);
  int word = TemplateWord(kParamSetVariable, kTypeReal);
  if (form == ItemForm::kName) word = NameTemplate(Upper(text));
  if (form == ItemForm::kAssignment) word = TemplateWord(kParamValue, kTypeAny);
  if (form == ItemForm::kComparison) word = kComparisonTemplate;
  if (!CompileExpression(word, kCtxParameter)) RaiseSyntaxError(303, kNonlinUsage);
  item.code = CurrentExpressionCode();
  if (form == ItemForm::kAssignment) item.kind = kParmComputed;
  if (form == ItemForm::kComparison) {
    // The word before the return position is the last operation executed, which for a constraint
    // has to be the comparison itself. It is changed in the item's own copy. For B>=2 the final
    // GeReal becomes SubReal and the kind kParmGreaterEqual, so running the code with B = 5 gives
    // 3 instead of a truth value.
    int64_t& last = item.code[static_cast<size_t>(item.code[kCodeReturnPos] - 1)];
    struct Row { int64_t compare; int32_t kind; int64_t subtract; };
    static const Row kRows[] = {{op::EqReal, kParmEqual, op::SubReal},
                                {op::GeReal, kParmGreaterEqual, op::SubReal},
                                {op::LeReal, kParmLessEqual, op::SubReal},
                                {op::EqMatrixReal, kParmArrayEqual, op::SubMatrixReal},
                                {op::GeMatrixReal, kParmArrayGreaterEqual, op::SubMatrixReal},
                                {op::LeMatrixReal, kParmArrayLessEqual, op::SubMatrixReal}};
    const Row* row = nullptr;
    for (const Row& r : kRows)
      if (r.compare == last) row = &r;
    // The text looked like a comparison but the code does not end in one of the six operations
    // above, so there is no left and right side to subtract.
    if (row == nullptr) RaiseSyntaxError(907);
    item.kind = row->kind;
    last = row->subtract;
  }
  return item;
}

// Without add the target is emptied first, so an empty item list leaves an empty set; with add the
// existing entries stay and the new ones follow them.
void ApplyNonlinItems(Parmset* target, bool add, const std::vector<NonlinItem>& items) {
  if (add)
    EnsureParmsetArrays(target);
  else
    ClearParmset(target);
  for (const NonlinItem& item : items) {
    // Zero initialisation together with the size less one in strncpy guarantees a terminated name.
    ParmsetEntry entry{};
    std::strncpy(entry.name, item.name.c_str(), sizeof entry.name - 1);
    entry.kind = item.kind;
    // The code has to be appended before the entry, since the entry refers to it by the offset
    // returned here.
    entry.code_offset = AppendParmsetCode(target, item.code.data());
    AppendParmsetEntry(target, entry);
  }
}

void NonlinInstruction() {
  std::vector<NonlinItem> items;
  if (Running()) {
    // Compiled layout: item count, then for each item its kind, its name as text, and its code
    // block. The compile branch below writes exactly this order.
    const int64_t count = TakeCompiledWord();
    for (int64_t k = 0; k < count; ++k) {
      NonlinItem item;
      item.kind = static_cast<int32_t>(TakeCompiledWord());
      item.name = TakeText();
      const int64_t* block = TakeCompiledBlock();
      item.code.assign(block, block + block[kCodeLength]);
      items.push_back(std::move(item));
    }
  } else {
    // DROP is acted on here only when executing at once, and its items are then skipped
    // uncompiled. While compiling, the items are stored whatever the option says, and the option
    // is tested at run time.
    if (!Compiling() && Switch(kNonDro)) {
      SkipRestOfStatement();
    } else {
      while (!LineEnded(InputSkipBlanks())) items.push_back(CompileNonlinItem());
    }
    if (Compiling()) {
      AppendWord(static_cast<int64_t>(items.size()));
      for (const NonlinItem& item : items) {
        AppendWord(item.kind);
        AppendText(item.name.data(), item.name.size());
        IntArrayAppendFrom(CurrentCompileCode(), static_cast<int32_t>(item.code.size()), item.code.data());
      }
      return;
    }
  }
  // Tested after the items have been taken from the code, so the position is already past them
  // when this returns. The parameter set is left unchanged.
  if (Switch(kNonDro)) {
    OutputPrintf(
        "*****DROP option is no longer supported.\n"
        "*****Use new PARMSET data type to make adjustable parameter sets\n");
    return;
  }
  Parmset* target = Object<Parmset>(kNonPar);
  ApplyNonlinItems(target != nullptr ? target : DefaultParmset(), Switch(kNonAdd), items);
}

// ---- NLPAR ------------------------------------------------------------------------
OptionList g_nlpar_options;
enum { kNlpCri = 0, kNlpCvc, kNlpSub, kNlpAlp, kNlpDel, kNlpCro, kNlpSca, kNlpMut, kNlpPop, kNlpExa, kNlpMar, kNlpJig };

// Changes the global settings in place: an option that is not given leaves its field as it was, so
// successive NLPAR instructions accumulate.
void NlparInstruction() {
  NonlinOptSettings& s = GlobalNonlinOptSettings();
  auto real = [](int i, double* field) {
    // The null test skips an option that was named but has no value, and the present field serves
    // as the fallback for OptionReal.
    if (OptionGiven(i) && OptionPointer(i) != nullptr) *field = OptionReal(i, *field);
  };
  if (OptionGiven(kNlpCri)) s.value_criterion = OptionInt(kNlpCri) == 2 ? 1 : 0;
  real(kNlpCvc, &s.convergence);
  if (OptionGiven(kNlpSub)) s.subiteration_limit = OptionInt(kNlpSub);
  real(kNlpAlp, &s.alpha);
  real(kNlpDel, &s.delta);
  real(kNlpCro, &s.crossover);
  real(kNlpSca, &s.genetic_scale);
  if (OptionGiven(kNlpMut)) s.genetic_rule = OptionInt(kNlpMut);
  if (OptionGiven(kNlpPop)) s.population_multiplier = OptionInt(kNlpPop);
  if (OptionGiven(kNlpExa)) s.exact_line = OptionInt(kNlpExa) != 0 ? 1 : 0;
  if (OptionGiven(kNlpMar)) s.marquardt = OptionInt(kNlpMar) != 0 ? 1 : 0;
  if (OptionGiven(kNlpJig)) s.jiggle = OptionInt(kNlpJig);
}

// ---- GROUP ------------------------------------------------------------------------
OptionList g_group_options;
enum { kGroCv = 0 };

void GroupInstruction() {
  const ParameterSlot& model_slot = Slot(1);
  if (model_slot.type == 0 || model_slot.value.p == nullptr) RaiseError(403, "GROUP", "model");
  auto* model = static_cast<ModelRecord*>(model_slot.value.p);
  // Slot 1 is the model and the rest come in pairs of object and result series. With 5 parameters
  // there are (5 - 1) / 2 = 2 entries, using slots 2 and 3, then 4 and 5.
  const int32_t entries = (ParameterCount() - 1) / 2;
  SetModelEntryCount(model, entries);
  for (int32_t k = 0; k < entries; ++k) {
    const ParameterSlot& object = Slot(2 + 2 * k);
    const ParameterSlot& result = Slot(3 + 2 * k);
    if (object.type == 0 || object.value.p == nullptr) RaiseError(403, "GROUP", "formula");
    // The result series is optional: a missing one is passed on as null, whereas a missing formula
    // raises an error.
    auto* series = result.type != 0 ? static_cast<SeriesRecord*>(result.value.p) : nullptr;
    // The template admits equations and formulas alike, so the type in the slot decides which
    // record the pointer refers to.
    if ((object.type & 0xFFF) == kTypeEquation)
      SetModelEquation(model, k, static_cast<EquationRecord*>(object.value.p), series);
    else
      SetModelFormula(model, k, static_cast<FormulaRecord*>(object.value.p), series);
  }
  SetModelCovariance(model, Object<ArrayDescriptor>(kGroCv));
}

// ---- LIST -------------------------------------------------------------------------
const char* const kListUsage = "LIST index = list of values";

void CollectListValue(std::vector<int64_t>& values, int type) {
  // A type of -1 means the expression produced a sequence: the iterator puts each element in the
  // result cell in turn until it returns zero or less. A single integer is already in that cell.
  if (type == -1) {
    ElementIterator* it = CurrentElementIterator();
    for (;;) {
      const int element = ElementIteratorNext(it);
      if (element <= 0) break;
      values.push_back(EvalResultCell()->i);
    }
  } else if ((type & 0xFFF) == kTypeInteger) {
    values.push_back(EvalResultCell()->i);
  }
}

void ListInstruction() {
  int64_t* index_code = nullptr;
  std::vector<int64_t*> value_codes;
  std::vector<std::vector<int64_t>> compiled;
  if (Running()) {
    // Compiled layout: the index block, the value blocks, then a zero word. The loop relies on the
    // first word of a block never being zero, and the step after it moves past the terminator.
    index_code = TakeCompiledBlock();
    while (*CurrentCode().position != 0) value_codes.push_back(TakeCompiledBlock());
    ++CurrentCode().position;
  } else {
    if (!Compiling()) DeactivateCardList();
    if (LineEnded(InputSkipBlanks())) RaiseSyntaxError(303, kListUsage);
    if (!CompileExpression(TemplateWord(kParamSetVariable, kTypeInteger), kCtxBeforeEqual))
      RaiseSyntaxError(303, kListUsage);
    compiled.push_back(CurrentExpressionCode());
    if (InputSkipBlanks() != '=') RaiseSyntaxError(303, kListUsage);
    InputGetChar();
    while (!LineEnded(InputSkipBlanks())) {
      if (!CompileExpression(TemplateWord(kParamValue, kTypeInteger) | 0x8000, kCtxParameter)) break;
      compiled.push_back(CurrentExpressionCode());
    }
    if (Compiling()) {
      for (const auto& block : compiled)
        IntArrayAppendFrom(CurrentCompileCode(), static_cast<int32_t>(block.size()), block.data());
      AppendWord(0);
      return;
    }
    // The first block is the index and the rest are values, as in the compiled form, so both paths
    // share the code below. The pointers refer to vectors in compiled, which must stay alive and
    // unchanged until the expressions have run.
    index_code = compiled[0].data();
    for (size_t k = 1; k < compiled.size(); ++k) value_codes.push_back(compiled[k].data());
  }
  RunExpression(index_code);
  // The address of the index variable is taken now because the value expressions reuse the same
  // result cell.
  auto* index = static_cast<int32_t*>(EvalResultCell()->p);
  std::vector<int64_t> items;
  for (int64_t* code : value_codes) CollectListValue(items, RunExpression(code));
  const std::vector<int64_t> values =
      ExpandObjectList(kTypeInteger, items.data(), static_cast<int32_t>(items.size()), false);
  // An empty list still allocates one element. The values are narrowed from 64-bit to the 32-bit
  // integers of a card list, and the permanent copy lets the list outlast the local vectors.
  auto* copy = static_cast<int32_t*>(MemAllocPerm(values.empty() ? 1 : static_cast<int64_t>(values.size()), 4));
  for (size_t k = 0; k < values.size(); ++k) copy[k] = static_cast<int32_t>(values[k]);
  SetCardList(index, copy, static_cast<int32_t>(values.size()));
}

// ---- DDD --------------------------------------------------------------------------
const char* const kDddUsage = "DDD variable expression";

void DddInstruction() {
  int64_t* variable_code = nullptr;
  int64_t* expression_code = nullptr;
  std::vector<int64_t> variable_copy, expression_copy;
  if (Running()) {
    variable_code = TakeCompiledBlock();
    expression_code = TakeCompiledBlock();
  } else {
    if (LineEnded(InputSkipBlanks())) RaiseSyntaxError(303, kDddUsage);
    if (!CompileExpression(TemplateWord(kParamSetVariable, kTypeReal), kCtxParameter))
      RaiseSyntaxError(303, kDddUsage);
    // Copied before the second expression is compiled, because both come from the same current
    // expression code.
    variable_copy = CurrentExpressionCode();
    if (LineEnded(InputSkipBlanks()) || !CompileExpression(TemplateWord(kParamValue, kTypeReal), kCtxLast))
      RaiseSyntaxError(303, kDddUsage);
    expression_copy = CurrentExpressionCode();
    if (Compiling()) {
      IntArrayAppendFrom(CurrentCompileCode(), static_cast<int32_t>(variable_copy.size()), variable_copy.data());
      IntArrayAppendFrom(CurrentCompileCode(), static_cast<int32_t>(expression_copy.size()),
                         expression_copy.data());
      return;
    }
    variable_code = variable_copy.data();
    expression_code = expression_copy.data();
  }
  // Runs the first expression for the address of the variable, not its value; the gradient is then
  // taken with respect to that address. With X = 3, DDD X X*X gives 2 * 3 = 6.
  RunExpression(variable_code);
  const auto* variable = static_cast<const double*>(EvalResultCell()->p);
  if (variable == nullptr) RaiseError(613);
  RunExpressionWithGradient(expression_code, &variable, 1);
  OutputPrintf("Derivative is %lf\n", GradientResult()[0]);
}

// ---- %PARMSPEEK and %PARMSPOKE ------------------------------------------------------
void ParmsetFunctions(int32_t op, const int64_t*) {
  using builtins::Arg;
  using builtins::Result;
  // The handler is registered for two codes, so whatever is not PARMSPEEK is PARMSPOKE. The second
  // argument of Arg and the first of Result are the argument count of the function, 1 for reading
  // and 2 for setting.
  if (op == fn::PARMSPEEK) {
    auto* set = static_cast<Parmset*>(Arg(0, 1).p);
    Result(1, TypeCompose(kTypeReal, kAggVector)).p = ParmsetPeek(set);
    return;
  }
  auto* set = static_cast<Parmset*>(Arg(0, 2).p);
  void* vector = Arg(1, 2).p;
  ParmsetPoke(set, static_cast<const ArrayDescriptor*>(vector));
  // PARMSPOKE returns the vector it was given, by the same pointer, not a new one.
  Result(2, TypeCompose(kTypeReal, kAggVector)).p = vector;
}

// ---- FIND -------------------------------------------------------------------------
OptionList g_find_options;
enum {
  kFinPri = 0, kFinVcv, kFinTra, kFinIte, kFinMet, kFinPme, kFinPit, kFinCvc, kFinPar, kFinSub, kFinStd, kFinHes,
  kFinTit, kFinRej,
};
enum FindMode : int64_t { kFindRoot = -1, kFindMinimum = 0, kFindMaximum = 1 };
const char* const kFindUsage = "FIND MIN/MAX/ROOT expression";
// Largest absolute value of the expression at which FIND ROOT still counts as having found a root.
constexpr double kRootTolerance = 0.001;

// Both hooks stay null until installed. Without a reporter FIND still optimises and sets %FUNCVAL;
// without a runner it raises an error when BFGS meets constraints.
FindReporter g_reporter = nullptr;
FindRestrictedRunner g_restricted = nullptr;

// Compiled form after the options: [body start][mode], Evaluate with the expression,
// ReturnToCaller, JumpAlso [exit]; the body follows and its END jumps back to the
// Evaluate, so that a run from the body's start evaluates the body and then the
// expression and returns at ReturnToCaller.
void CompileFind() {
  if (LineEnded(InputSkipBlanks())) RaiseSyntaxError(303, kFindUsage);
  char key[4] = {};
  // Only three letters are compared, so ROOT is matched as "ROO". The last branch leaves mode
  // unset and depends on RaiseSyntaxError not returning.
  ReadThreeLetterWord(key);
  int64_t mode;
  if (std::strcmp(key, "MAX") == 0)
    mode = kFindMaximum;
  else if (std::strcmp(key, "MIN") == 0)
    mode = kFindMinimum;
  else if (std::strcmp(key, "ROO") == 0)
    mode = kFindRoot;
  else
    RaiseSyntaxError(303, kFindUsage);
  if (LineEnded(InputSkipBlanks()) || !CompileExpression(TemplateWord(kParamValue, kTypeReal), kCtxBrace))
    RaiseSyntaxError(303, kFindUsage);
  // Reserves the body start, which is known only after the expression has been written. Suppose
  // start is 10 and the expression takes 20 words: mode is at 11, Evaluate at 12, the expression
  // at 13 to 32, ReturnToCaller at 33, JumpAlso at 34, the exit slot at 35 and the body at 36.
  const int32_t start = CompiledPosition();
  AppendWord(0);
  AppendWord(mode);
  AppendWord(prog::Evaluate);
  AppendExpressionToCode();
  AppendWord(prog::ReturnToCaller);
  AppendWord(prog::JumpAlso);
  const int32_t exit = CompiledPosition();
  AppendWord(0);
  // Fills in the reserved word. The block record then gets start + 2, the Evaluate that END jumps
  // back to, and the exit slot, whose target is unknown until the body is closed.
  IntArrayAt(CurrentCompileCode(), start) = CompiledPosition();
  PushCompileBlock(blk::Find, true, true, start + 2, exit);
  // A brace on the same line opens the body: its closing brace ends the FIND.
  if (InputSkipBlanks() == '{') InputGetChar();
}

// State of one FIND, reached by the optimiser callbacks through their user pointer, so it must
// outlive each pass. The expansion also carries n free parameters and m constraint rows. The HES
// array is borrowed from the option.
struct FindState {
  int64_t body_start = 0;
  int64_t mode = kFindMinimum;
  ParmsetExpansion expansion;
  const ArrayDescriptor* start_hessian = nullptr;  // HES
  std::vector<double> start;
  std::vector<char> labels;
  std::vector<double> multipliers;  // after a constrained BFGS pass
  std::vector<double> covariance;   // of the BFGS estimates
  bool covariance_missing = false;
};

// One evaluation of the body and the expression in a temporary level of its own.
double EvaluateFindBody(const FindState& s) {
  // The destructor unwinds to the level saved at entry, including levels the body itself left
  // open, and also when an exception leaves the function. Thousands of evaluations therefore do
  // not pile up temporaries.
  struct Level {
    int saved = MemCurrentLevel();
    Level() { MemPushTemp(); }
    ~Level() {
      while (MemCurrentLevel() > saved) MemPopTemp();
    }
  } level;
  CurrentCodeBlock& cc = CurrentCode();
  // Body start is an offset from the beginning of the code, not a pointer. The run leaves the
  // position elsewhere, which is why FindInstruction sets it again at its end.
  cc.position = cc.begin + s.body_start;
  RunCompiledCode(true);
  // The result is read before the temporary level is popped. Anything but a REAL or INTEGER result
  // counts as missing.
  const EvalCell* r = EvalResultCell();
  switch (r->type & 0xFFF) {
    case kTypeReal: return r->d;
    case kTypeInteger: return r->i;
    default: return MissingValue;
  }
}

// The value every optimiser minimises: the expression, negated for MAX, its
// absolute value for ROOT.
double FindObjective(const double* x, void* user) {
  auto* s = static_cast<FindState*>(user);
  // The parameters are set first because the body and the expression read them as ordinary
  // variables. A missing value is returned before any sign change. Otherwise 5 becomes -5 under
  // MAX, and -0.2 becomes 0.2 under ROOT.
  SetParameterValues(x, &s->expansion);
  const double v = EvaluateFindBody(*s);
  if (!IsValidValue(v)) return MissingValue;
  if (s->mode == kFindMaximum) return -v;
  if (s->mode == kFindRoot) return std::fabs(v);
  return v;
}

void FindStartHessian(NonlinOptContext* context, void* user) {
  const ArrayDescriptor* given = static_cast<FindState*>(user)->start_hessian;
  if (given == nullptr) {
    DifferenceStartInverseHessian(context, user);
    return;
  }
  // The HES matrix is copied as it stands into H in packed form, one triangle only: 6 numbers for
  // n = 3. Without HES the start matrix comes from differences.
  const auto* packed = static_cast<const double*>(ArrayGetDataOfSize(given, context->n, context->n));
  VecCopy(packed, context->H, static_cast<int32_t>(PackedSize(context->n)));
}

// The main pass (covariance set) also leaves the covariance of a BFGS fit.
void RunPass(FindState& s, NonlinOptContext& context, int32_t method, int32_t iterations, double* current,
             bool covariance) {
  // Each pass initialises the context afresh and then applies the FIND options, so nothing set for
  // the preliminary pass carries over except the estimates in current.
  const int32_t n = s.expansion.n;
  NonlinOptInit(&context, n, false);
  context.settings.iteration_limit = iterations;
  context.settings.trace = Switch(kFinTra) ? 1 : 0;
  context.settings.maximise = s.mode == kFindMaximum ? 1 : 0;
  if (OptionGiven(kFinCvc)) {
    // A missing CVC leaves the criterion from the initialisation in force.
    const double cvc = OptionReal(kFinCvc, MissingValue);
    if (IsValidValue(cvc)) context.settings.convergence = cvc;
  }
  context.objective = FindObjective;
  context.user = &s;
  VecCopy(current, context.x, n);
  // Constraints are handed to a runner only in the BFGS branch; the other methods go on after this
  // warning.
  if (s.expansion.m > 0 && method != kMethodBfgs)
    ReportWarning(911, OptimiserMethodText(method));
  switch (method) {
    case kMethodSimplex: {
      SimplexWork work;
      SimplexWorkInit(n, context.x, &work, false);
      // The best vertex comes back as a pointer, so it is copied out while the work record still
      // exists.
      const double* best = SimplexOptimize(&work, &context, FindObjective, nullptr, &s);
      VecCopy(best, current, n);
      break;
    }
    case kMethodGenetic: {
      GeneticWork work;
      GeneticWorkInit(n, &work, &context, false);
      GeneticOptimize(&work, &context, current, FindObjective, nullptr, &s);
      VecCopy(context.x, current, n);
      break;
    }
    case kMethodBfgs: {
      HillClimbWorkInit(&context, n, false);
      context.initial_hessian = FindStartHessian;
      context.update_hessian = BfgsUpdateInverseHessian;
      s.covariance.assign(static_cast<size_t>(PackedSize(n)) + 1, 0.0);
      // The constrained case needs g_restricted, which FindInstruction has already checked for
      // both passes. The runner returns true when the covariance could be computed, hence the
      // negation. It fills the covariance even in a preliminary pass, and a main BFGS pass then
      // overwrites it.
      if (s.expansion.m > 0) {
        context.gradient_fn = DifferenceGradient;
        s.multipliers.assign(static_cast<size_t>(s.expansion.m), 0.0);
        s.covariance_missing = !g_restricted(&context, &s.expansion, s.mode == kFindMaximum, &s,
                                             s.multipliers.data(), s.covariance.data());
      } else {
        DifferenceHillClimbRun(&context, &s);
        // BFGS's metric is a working matrix, not the curvature at the end.
        if (covariance)
          s.covariance_missing =
              !CentralDifferenceCovariance(FindObjective, &s, context.x, n, context.H, s.covariance.data());
      }
      VecCopy(context.x, current, n);
      break;
    }
    default: return;
  }
  // The optimisers may leave x on a vertex or member of their own.
  context.x = context.block;
  VecCopy(current, context.x, n);
  // The last trial point of an optimiser need not be its best, so the parameters are put back to
  // the estimates.
  SetParameterValues(current, &s.expansion);
}

void FindInstruction() {
  if (!Running()) {
    CompileFind();
    return;
  }
  FindState s;
  // Taken in the order CompileFind wrote them; afterwards the position is at Evaluate.
  s.body_start = TakeCompiledWord();
  s.mode = TakeCompiledWord();
  // Past the expression statement: the jump that skips the body.
  int64_t* jump = CurrentCode().position + 1;
  // Skips the expression block to ReturnToCaller, and one more word reaches JumpAlso. In the
  // layout with start 10, the pointer goes from 13 to 33 to 34. It is worked out now because
  // evaluating the body moves the code position.
  jump += jump[kCodeLength];
  ++jump;

  // The parameters: a copy of the set, expanded.
  Parmset* given = Object<Parmset>(kFinPar);
  Parmset* source = given != nullptr ? given : DefaultParmset();
  if (source->entries == nullptr) RaiseError(902);
  Parmset* set = CreateParmset(0);
  EnsureParmsetArrays(set);
  // The expansion is built on the copy, so a NONLIN inside the body that changes the source set
  // does not alter the parameters being estimated.
  ConcatenateParmsets(set, source);
  const int32_t n = CountParmsetParameters(set, &s.expansion);
  // At least one element is kept, so that data() refers to real storage even when the set has no
  // free parameters.
  s.start.assign(static_cast<size_t>(n > 0 ? n : 1), 0.0);
  s.labels.assign(static_cast<size_t>(n > 0 ? n : 1) * kParmsetLabelSize, 0);
  CollectParmsetParameters(&s.expansion, s.start.data(), s.labels.data());

  const int32_t method = OptionInt(kFinMet);
  const int32_t preliminary = OptionInt(kFinPme);
  const int32_t preliminary_iterations = OptionInt(kFinPit);
  s.start_hessian = Object<ArrayDescriptor>(kFinHes);
  // PIT defaults to 0, so a preliminary pass runs only on request, and not at all when the main
  // method is evaluation alone.
  const bool preliminary_pass = method != kMethodEvaluation && preliminary_iterations > 0;
  const bool uses_bfgs = method == kMethodBfgs || (preliminary_pass && preliminary == kMethodBfgs);
  // BFGS under constraints takes the constrained step of the estimators.
  if (uses_bfgs && s.expansion.m > 0 && g_restricted == nullptr)
    RaiseError(9001, "FIND(METHOD=BFGS) with constraints");
  // The result is ignored: the matrix is requested at size n by n here so that an unsuitable one
  // shows up before any iteration.
  if (uses_bfgs && s.start_hessian != nullptr) ArrayGetDataOfSize(s.start_hessian, n, n);
  std::vector<double> current = s.start;
  NonlinOptContext context;
  // Needed for the evaluation method, which runs no pass but still hands this context to the
  // report.
  NonlinOptInit(&context, n, false);
  if (method != kMethodEvaluation) {
    // Both passes work on current, so the main pass starts where the preliminary one stopped.
    if (preliminary_pass) RunPass(s, context, preliminary, preliminary_iterations, current.data(), false);
    RunPass(s, context, method, OptionInt(kFinIte), current.data(), true);
    // Said also when nothing is printed: %CONVERGED alone is easily missed.
    if (context.status != kOptConverged) ReportWarning(913, OptimiserMethodText(method), context.iterations);
  }
  // One more evaluation at the estimates leaves the variables computed in the body matching them.
  // FindObjective negated the value for MAX, so the sign is restored; for ROOT the absolute value
  // is what gets reported.
  double value = FindObjective(current.data(), &s);
  if (s.mode == kFindMaximum && IsValidValue(value)) value = -value;

  FindReport report;
  const char* title = Object<const char>(kFinTit);
  report.title = title != nullptr ? title : "FIND Optimization";
  report.method = OptimiserMethodText(method);
  report.print = Switch(kFinPri);
  // Written as a negated "<=" so that a NaN also counts as no root. A value of 0.0005 is accepted
  // and 0.002 is not.
  report.root_not_found = s.mode == kFindRoot && !(std::fabs(value) <= kRootTolerance);
  report.show_convergence = !report.root_not_found && MethodReportsConvergence(method);
  report.standard_errors = method == kMethodBfgs && Switch(kFinStd);
  report.print_covariance = Switch(kFinVcv);
  report.function_value = value;
  report.context = &context;
  report.n = n;
  report.coefficients = current.data();
  report.labels = s.labels.data();
  report.covariance = method == kMethodBfgs ? s.covariance.data() : nullptr;
  report.covariance_missing = s.covariance_missing;
  // The method is tested as well because a constrained preliminary BFGS pass also fills the
  // multipliers, and those do not belong to a simplex or genetic main pass.
  if (method == kMethodBfgs && !s.multipliers.empty()) {
    report.m = s.expansion.m;
    report.multipliers = s.multipliers.data();
  }
  // The report points into local vectors and the context, so a reporter has to copy whatever it
  // wants to keep beyond the call.
  if (g_reporter != nullptr) g_reporter(report);
  SetReservedValue("%FUNCVAL", value);
  // Resumes at JumpAlso, whose exit target leads past the body; otherwise execution would go on
  // from wherever the last evaluation stopped.
  CurrentCode().position = jump;
}

}  // namespace

void SetFindReporter(FindReporter reporter) { g_reporter = reporter; }
void SetFindRestrictedRunner(FindRestrictedRunner runner) { g_restricted = runner; }

static void BuildOptimiseOptions() {
  // The order of entries in each list must match the enum of that instruction, since options are
  // fetched by index: "DRO" is kNonDro = 0, "ADD" is 1 and "PAR" is 2.
  g_nonlin_options = {OptSwitch("DRO"), OptSwitch("ADD"),
                      OptTyped("PAR", TemplateWord(kParamSetVariable, kTypeParmset))};

  g_nlpar_options = {OptChoice("CRI", {"COE", "VAL"}, 0), OptTyped("CVC", kTypeReal), OptTyped("SUB", kTypeInteger),
                     OptTyped("ALP", kTypeReal), OptTyped("DEL", kTypeReal), OptTyped("CRO", kTypeReal),
                     OptTyped("SCA", kTypeReal), OptChoice("MUT", {"SIM", "SHR", "BES", "DOU"}, 0),
                     OptTyped("POP", kTypeInteger), OptSwitch("EXA"), OptSwitch("MAR"), OptTyped("JIG", kTypeInteger)};
  g_group_options = {OptTyped("CV", TemplateWord(kParamValue, TypeCompose(kTypeReal, kAggSymmetric)))};

  // Defaults given here apply when the option is absent: simplex, 100 iterations, printing on. HES
  // and CVC have none, so the code asks OptionGiven before using them.
  g_find_options = {OptSwitch("PRI", 1),
                    OptSwitch("VCV"),
                    OptSwitch("TRA"),
                    OptTyped("ITE", kTypeInteger, 100),
                    OptChoice("MET", {"SIM", "GEN", "BFG", "EVA"}, kMethodSimplex),
                    OptChoice("PME", {"SIM", "GEN", "BFG"}, kMethodSimplex),
                    OptTyped("PIT", kTypeInteger, 0),
                    OptTyped("CVC", kTypeReal),
                    OptTyped("PAR", TemplateWord(kParamValue, kTypeParmset)),
                    OptTyped("SUB", kTypeInteger, 30),
                    OptSwitch("STD"),
                    OptTyped("HES", TemplateWord(kParamValue, TypeCompose(kTypeReal, kAggSymmetric))),
                    OptTyped("TIT", kTypeString),
                    OptTyped("REJ", TemplateWord(kParamPerEntry, kTypeReal))};
}

void RegisterOptimiseInstructions() {
  InstallParmsetObjects();
  // Hooks the card list into the interpreter reset, so that a list set by LIST does not carry over
  // past it.
  AddInterpreterResetHook(ForgetCardList);
  RegisterInstruction(ins::NON, kFreeTemplate, &g_nonlin_options, NonlinInstruction, BuildOptimiseOptions);
  RegisterInstruction(ins::NLP, nullptr, &g_nlpar_options, NlparInstruction, BuildOptimiseOptions);

  // A model, then repeated pairs of equation or formula and series. GroupInstruction depends on
  // this shape for its slot arithmetic. The array is static, so its address remains valid after
  // registration returns.
  static constexpr ParamTemplateWord kGroupTemplate[] = {
      TemplateWord(kParamSetVariable, kTypeModel), TemplateWord(kParamItems, 0),
      TemplateWord(kParamValue, et::kEquationOrFrml), TemplateWord(kParamSeries, 0x42), 0};
  RegisterInstruction(ins::GRO, kGroupTemplate, &g_group_options, GroupInstruction, BuildOptimiseOptions);

  // LIST and DDD take no options, so they pass neither an option list nor a builder; the free
  // template leaves the whole line to the handler.
  RegisterInstruction(ins::LIS, kFreeTemplate, nullptr, ListInstruction);
  RegisterInstruction(ins::DDD, kFreeTemplate, nullptr, DddInstruction);
  RegisterInstruction(ins::FIN, kFreeTemplate, &g_find_options, FindInstruction, BuildOptimiseOptions);

  RegisterBuiltinHandler(fn::PARMSPEEK, ParmsetFunctions);
  RegisterBuiltinHandler(fn::PARMSPOKE, ParmsetFunctions);
}
