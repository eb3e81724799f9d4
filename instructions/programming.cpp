/*
 * Runs the statements that evaluate an expression, declare and dimension variables, display values
 * and set environment options. Each handler reads its own operands from the input stream, up to
 * the end of the statement, and raises an error in compile mode. Expressions take two steps:
 * CompileExpression parses the text, then RunCompiled executes the code and leaves the value in
 * EvalResultCell. Display output is built up in the shared state behind DisplayLine, which can
 * carry text from one statement to the next. The registration functions at the end tie the
 * handlers to their instruction codes.
 */
#include "instructions/programming.h"
#include "instructions/builtins.h"

#include <cstring>
#include <string>

#include "core/arrays.h"
#include "core/charinput.h"
#include "core/envopts.h"
#include "core/errors.h"
#include "core/evaluator.h"
#include "core/exprhost.h"
#include "core/exprcompile.h"
#include "core/fieldtokens.h"
#include "core/inputstack.h"
#include "core/iounits.h"
#include "core/names.h"
#include "core/options.h"
#include "core/output.h"
#include "core/params.h"
#include "core/symbols.h"
#include "core/typecodes.h"
#include "instructions/displayline.h"

namespace {
constexpr ParamTemplateWord kFreeTemplate[] = {TemplateWord(kParamFree, 0), 0};





bool Compiling() { return GetInterpreterMode() == kModeCompiling; }

// Self-compiling instructions are run once here outside compile mode; compiled
// programs replay them through the program compiler.
void RequireNotCompiling() {
  if (Compiling()) RaiseError(9001, CurrentInstructionName);
}

// The return value is the type code of the result, which DisplayInstruction needs to choose a
// format. It runs whatever was compiled last, so call it straight after a successful
// CompileExpression.
int RunCompiled() { return RunExpression(CurrentExpressionCode().data()); }

bool StatementEnded(int ch) { return ch == '\n' || ch == kEndOfInput; }

// ---- COMPUTE ---------------------------------------------------------------
void ComputeInstruction() {
  RequireNotCompiling();
  // The value itself is dropped, so the statement matters only for what evaluating the expression
  // does.
  if (!CompileExpression(kTypeAny, kCtxLast)) return;
  RunCompiled();
}

// ---- DECLARE / LOCAL / TYPE --------------------------------------------------
void DimensionItem();

void DeclareInstruction() {
  if (CurrentInstructionCode != 101) RaiseSyntaxError(1003);
  RequireNotCompiling();
  CommandReaderTypeSource source;
  const TypeCode type = ParseTypeNameOrNone(source);
  for (;;) {
    int ch = InputSkipBlanks();
    if (StatementEnded(ch)) return;
    if (ch == '*') InputGetChar();
    char name[17] = {};
    if (!ReadSymbolName(name)) RaiseSyntaxError(103);
    SymbolEntry existing{};
    // A name that already exists as a variable of the same type is accepted and keeps its storage,
    // so repeating a declaration does not allocate again. Another type or kind of symbol raises a
    // clash.
    if (SymLookup(name, &existing, kLookupGlobal)) {
      if (!SymIsVariableKind(existing.kind) || existing.type != type)
        RaiseSymbolTypeClash(existing.kind, existing.type, name);
    } else {
      void* storage = VarAllocStorageSub(type);
      VarSetObjectName(type, storage, name);
      SymDefine(name, kSymVariable, type, storage, kDefineFromProgram);
    }
    ch = InputPeekChar();
    if (ch == '(') {
      // The parenthesis was only peeked at, so pushing the name back lets DimensionItem read the
      // whole item, such as X(3,2), from its start. The symbol must be defined by now, because
      // DimensionItem looks it up.
      InputUnreadString(name);
      DimensionItem();
      continue;
    }
    // The character after the name is checked but not consumed, so the top of the loop can still
    // see the end of the statement.
    if (!(ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == ';' || ch == kEndOfInput))
      RaiseSyntaxError(119);
  }
}

// ---- DIMENSION ---------------------------------------------------------------
bool IsArrayType(int type) { return (AggregateAttributes(TypeAggregate(static_cast<TypeCode>(type))) & kAggIsArray) != 0; }

int32_t RunIntegerExpression() {
  if (!CompileExpression(kTypeInteger, kCtxOption)) RaiseSyntaxError(119);
  RunCompiled();
  // The number is returned by value, so DimensionItem still has the row count after it evaluates
  // the column expression.
  return EvalResultCell()->i;
}

// name(rows) or name(rows,cols): the dimensions are INTEGER expressions.
void DimensionItem() {
  char name[17] = {};
  if (!ReadSymbolName(name)) RaiseSyntaxError(103);
  if (InputGetChar() != '(') RaiseSyntaxError(124);
  const int32_t rows = RunIntegerExpression();
  int32_t columns = 1;
  int ch = InputSkipBlanks();
  if (ch == ',') {
    InputGetChar();
    columns = RunIntegerExpression();
    ch = InputSkipBlanks();
  }
  if (ch != ')') RaiseSyntaxError(120, ")");
  InputGetChar();
  SymbolEntry entry{};
  // The lookup comes after both dimensions have been evaluated and the closing parenthesis
  // consumed. The warnings below can therefore return with the input at the next item, and the
  // caller's loop carries on.
  if (!SymLookup(name, &entry, kLookupAll)) RaiseSyntaxError(111, name);
  if (TypeAggregate(entry.type) == kAggSeries) {
    ReportWarning(611);
    return;
  }
  if (!IsArrayType(entry.type) || !entry.data) {
    ReportWarning(618);
    return;
  }
  auto* array = static_cast<ArrayDescriptor*>(entry.data);
  const bool two = (AggregateAttributes(TypeAggregate(entry.type)) & kAggTwoSubscripts) != 0;
  // A type with one subscript gets a single column whatever was written: (5,3) gives 5 by 1,
  // though the 3 has been evaluated.
  DimensionArray(array, rows, two ? columns : 1, nullptr);
}

void DimensionInstruction() {
  RequireNotCompiling();
  for (;;) {
    const int ch = InputSkipBlanks();
    if (StatementEnded(ch)) return;
    DimensionItem();
  }
}

// ---- DISPLAY -----------------------------------------------------------------
OptionList g_display_options;
// These values are positions in g_display_options, so they must keep the order in which
// RegisterProgrammingInstructions lists STO, UNI and HOL.
enum { kDisSto = 0, kDisUni = 1, kDisHol = 2 };

void DisplayScalar(const EvalCell& cell, int type);
void DisplayArray(const ArrayDescriptor* array);

// The picture width selects the format: zero means the general format, a negative width means
// fixed decimals without padding, and a positive one pads to that width. With width 8 and 2
// decimals, 3.14159 becomes "3.14" behind four blanks.
std::string FormatReal(double value) {
  const DisplayLineState& line = DisplayLine();
  if (line.picture_width == 0) {
    std::string s = FormatToString("%13.5lg", value);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  if (line.picture_width < 0) return FormatToString("%.*lf", line.picture_decimals, value);
  return FormatToString("%*.*lf", line.picture_width, line.picture_decimals, value);
}

std::string FormatComplexValue(Complex value) {
  const DisplayLineState& line = DisplayLine();
  if (line.picture_width == 0) {
    std::string s = FormatToString("%11.5Zg", value);
    const size_t first = s.find_first_not_of(' ');
    const size_t last = s.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
  }
  if (line.picture_width < 0) return FormatToString("%.*Zf", line.picture_decimals, value);
  return FormatToString("%*.*Zf", line.picture_width, line.picture_decimals, value);
}

// Loads one raw array element into a cell so that arrays and single values share DisplayScalar.
// The low 12 bits of the type decide how many bytes are copied; types 3 and 4 both take 16.
void DisplayElement(const void* element, int type) {
  EvalCell cell;
  const int base = type & 0xFFF;
  switch (base) {
    case 1: std::memcpy(&cell.i, element, 4); break;
    case 2: std::memcpy(&cell.d, element, 8); break;
    case 3:
    case 4: std::memcpy(&cell.c, element, 16); break;
    case 5: cell.s = HostStringText(element); break;
    default: std::memcpy(&cell.p, element, sizeof(void*)); break;
  }
  DisplayScalar(cell, type);
}

// Calls DisplayArray for array types, which comes back here through DisplayElement for each
// element shown. The recursion ends at the first element type that is not an array.
void DisplayScalar(const EvalCell& cell, int type) {
  const int plain = type & 0xFFF;
  if (IsArrayType(plain)) {
    DisplayArray(static_cast<const ArrayDescriptor*>(cell.p));
    return;
  }
  std::string text;
  switch (plain) {
    case 0: text = "##undefined##"; break;
    case 1:
      text = DisplayLine().picture_width <= 0 ? FormatToString("%ld", cell.i)
                                              : FormatToString("%*ld", DisplayLine().picture_width, cell.i);
      break;
    case 2: text = FormatReal(cell.d); break;
    case 3: text = FormatComplexValue(cell.c); break;
    case 4: {
      char label[17];
      // The label is 16 bytes with no terminator of its own, so one is added before the trailing
      // blanks are trimmed.
      std::memcpy(label, cell.label, 16);
      label[16] = 0;
      text = label;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      break;
    }
    case 5: text = cell.s ? cell.s : ""; break;
    default: {
      char name[64] = "";
      TypeNameText(static_cast<TypeCode>(plain), name);
      text = FormatToString("DISPLAY cannot show %s", name);
    }
  }
  DisplayPlaceText(text);
}

void DisplayArray(const ArrayDescriptor* array) {
  if (!array) {
    DisplayPlaceText("##undefined##");
    return;
  }
  int32_t rows = 0;
  int32_t columns = 0;
  ArrayGetData(array, &rows, &columns);
  const int element_type = array->elementType;
  auto place = [&](int32_t i, int32_t j) { DisplayElement(GetArrayElement(array, i, j), element_type); };
  // Elements that are themselves arrays are walked in storage order, elementSize bytes apart, and
  // each is laid out by its own shape.
  if (IsArrayType(element_type)) {
    const int64_t n = CountArrayElements(rows, columns, array->shape);
    for (int64_t k = 0; k < n; ++k)
      DisplayElement(static_cast<const char*>(array->data) + k * array->elementSize, element_type);
    return;
  }
  // A vector continues on the current line, while the matrix loop below gives each row a line of
  // its own.
  if (array->shape == kShapeVector) {
    for (int32_t i = 1; i <= rows; ++i) place(i, 1);
    return;
  }
  for (int32_t i = 1; i <= rows; ++i) {
    // Writes out text pending from earlier fields before the first row. On later rows the line is
    // already marked as flushed, so this does nothing.
    DisplayLineFlush(true);
    DisplayLineReset(false);
    // A symmetric matrix shows its lower triangle: one entry in row 1, three in row 3.
    const int32_t last = array->shape == kShapeSymmetric ? i : columns;
    for (int32_t j = 1; j <= last; ++j) place(i, j);
    DisplayLineFlush(false);
  }
  // Flushing leaves the text and the flushed mark in place. Without this reset, fields after the
  // matrix would join its last row and never be written.
  DisplayLineReset(false);
}

void SetPicture(const std::string& picture) {
  std::string text = picture;
  int width = 0;
  int decimals = 0;
  if (!PictureToFormat(text, &width, &decimals)) RaiseError(1204, picture);
  DisplayLine().picture_width = width;
  DisplayLine().picture_decimals = decimals;
}

void DisplayInstruction() {
  RequireNotCompiling();
  DisplayLineState& line = DisplayLine();
  // Text left by an earlier DISPLAY with HOL is continued, along with its picture. Columns count
  // from 1, so index next_free - 1 is the first free one.
  if (line.next_free > 1) {
    line.text[line.next_free - 1] = ' ';
  } else {
    DisplayLineReset(true);
  }
  const char* unit_name = OptionGiven(kDisUni) && OptionPointer(kDisUni)
                              ? static_cast<const char*>(OptionPointer(kDisUni))
                              : "OUTPUT";
  line.unit = OptionGiven(kDisSto) ? nullptr : OpenIOUnit(unit_name, kUnitWrite | kUnitCreate, 0);
  for (;;) {
    int ch = InputSkipBlanks();
    if (StatementEnded(ch)) break;
    if (ch == '@') {
      InputGetChar();
      bool repeat = false;
      if (InputPeekChar() == '@') {
        InputGetChar();
        repeat = true;
      }
      uint8_t align = kAlignNone;
      switch (InputPeekChar()) {
        case '.': align = kAlignPoint; break;
        case '>': align = kAlignRight; break;
        case '<': align = kAlignLeft; break;
        case '^': align = kAlignCentre; break;
        default: break;
      }
      if (align != kAlignNone) InputGetChar();
      // A sign is peeked at but left in the input, as it is also part of the expression: @20 is
      // absolute, @-3 is relative with the value -3, and @@12 is a repeated relative step.
      const int first = InputPeekChar();
      const bool relative = repeat || first == '+' || first == '-';
      if (!CompileExpression(kTypeInteger, kCtxParameter)) RaiseSyntaxError(103);
      RunCompiled();
      DisplaySetPosition(repeat, relative, align, EvalResultCell()->i);
      continue;
    }
    if (ch == '#' || ch == '*') {
      std::string picture;
      for (;;) {
        const int c = InputGetChar();
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';' || c == kEndOfInput) {
          // The terminator goes back so that the outer loop still sees a newline or the end of
          // input.
          InputPushbackTerminator(c);
          break;
        }
        picture += static_cast<char>(c);
      }
      SetPicture(picture);
      continue;
    }
    if (ch == '&') {
      InputGetChar();
      if (!CompileExpression(kTypeString, kCtxParameter)) RaiseSyntaxError(103);
      RunCompiled();
      SetPicture(HostStringText(EvalResultCell()->p));
      continue;
    }
    // When no further expression compiles, the list ends and the fields placed so far still go
    // through the closing steps.
    if (!CompileExpression(kTypeAny, kCtxParameter)) break;
    const int type = RunCompiled();
    DisplayScalar(*EvalResultCell(), type);
  }
  // HOL returns before both the flush and the reset, which is what keeps the line for the next
  // DISPLAY.
  if (OptionGiven(kDisHol) && OptionInt(kDisHol)) return;
  if (OptionGiven(kDisSto) && OptionPointer(kDisSto)) {
    HostSetString(OptionPointer(kDisSto), DisplayLineText().c_str());
  } else {
    DisplayLineFlush(false);
  }
  DisplayLineReset(true);
}

// ---- ENV ---------------------------------------------------------------------
void EnvInstruction() {
  RequireNotCompiling();
  ReadEnvironmentOptionsFromInput();
}
}  // namespace

void RegisterProgrammingInstructions() {
  g_display_options = {OptTyped("STO", (kParamSetVariable << 12) | kTypeString),
                       OptTyped("UNI", (kParamWord << 12) | kTypeString), OptSwitch("HOL")};
  for (int code : {101, 102, 103})
    RegisterInstruction(code, kFreeTemplate, nullptr, DeclareInstruction);
  RegisterInstruction(104, kFreeTemplate, nullptr, DimensionInstruction);
  RegisterInstruction(107, kFreeTemplate, nullptr, ComputeInstruction);
  RegisterInstruction(108, kFreeTemplate, &g_display_options, DisplayInstruction);
  RegisterInstruction(214, kFreeTemplate, nullptr, EnvInstruction);
}

void RegisterAllInstructions() {
  RegisterProgrammingInstructions();
  RegisterBuiltinFunctions();
}
