/*
 * Handles the program-language statements that declare, dimension, fill, compute and display
 * variables, and registers their handlers with the interpreter. Expression operands are compiled
 * into length-prefixed blocks, which are either appended to the program code during compilation or
 * run on the spot. At run time the handlers, or an opcode hook for dimensioning, step through
 * those blocks from CurrentCode().position, so the words written and the words read must agree
 * exactly. Compiling an expression leaves its code in one shared place and running it leaves its
 * result in another, so both are copied or used before the next expression.
 */
#include "instructions/programming/programming.h"
#include "instructions/functions/builtins.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <vector>
#include <string>

#include "core/workspace/arrays.h"
#include "core/io/charinput.h"
#include "core/program/envopts.h"
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprtypes.h"
#include "core/lang/exprcompile.h"
#include "core/io/fieldtokens.h"
#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "core/base/names.h"
#include "core/program/options.h"
#include "core/base/output.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/program/progcompile.h"
#include "core/base/dynarray.h"
#include "core/workspace/symbols.h"
#include "core/base/typecodes.h"
#include "instructions/programming/displayline.h"
#include "instructions/programming/setseries.h"
#include "instructions/environment/environment.h"
#include "instructions/equations/instruments.h"
#include "instructions/equations/define.h"
#include "instructions/equations/modify.h"
#include "instructions/series/correlation.h"
#include "instructions/series/seriestrans.h"
#include "instructions/environment/rep.h"
#include "instructions/environment/system.h"
#include "instructions/programming/optimise.h"

namespace {
// The 0 word ends the list. Statements registered with this template read their operands from the
// input in their own handlers.
constexpr ParamTemplateWord kFreeTemplate[] = {TemplateWord(kParamFree, 0), 0};





bool Compiling() { return GetInterpreterMode() == kModeCompiling; }


// Runs whatever CompileExpression produced last, so no other expression may be compiled between
// the two calls.
int RunCompiled() { return RunExpression(CurrentExpressionCode().data()); }
bool Running() { return GetInterpreterMode() == kModeRunning; }
void AppendWord(int64_t w) { IntArrayAppend(CurrentCompileCode(), w); }

bool StatementEnded(int ch) { return ch == '\n' || ch == kEndOfInput; }

// ---- COMPUTE ---------------------------------------------------------------
void ComputeInstruction() {
  // With no expression to compile there is nothing to run, so while compiling the words already
  // emitted for the statement are taken back and the program holds no trace of it.
  if (!CompileExpression(kTypeAny, kCtxLast)) {
    if (Compiling()) DropInstructionWords(true);
    return;
  }
  if (Compiling()) {
    // The run loop runs it as an expression statement.
    DropInstructionWords(false);
    AppendWord(prog::Evaluate);
    AppendExpressionToCode();
    return;
  }
  RunCompiled();
}

// ---- DECLARE / LOCAL / TYPE --------------------------------------------------
void DimensionItem();

// The cast to unsigned char matters: toupper is undefined for negative values, which a plain char
// above 127 can be.
void UpperCase(char* name) {
  for (char* c = name; *c; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
}

// The low 12 bits hold the type itself and higher bits may carry flags, so the flags are masked
// off before comparing.
bool IsSeriesOrEquation(TypeCode type) {
  return (type & 0xFFF) == kTypeEquation || TypeAggregate(type & 0xFFF) == kAggSeries;
}

// TYPE: a formal parameter of the procedure being compiled gets its type and passing.
void TypeParameter(TypeCode type, const char* name, bool marked) {
  ProcRecord* rec = CurrentCompiledProcedure();
  SymbolEntry e{};
  // A parameter already marked by address can be typed again only inside a function, because there
  // the first entry is itself held by address. In a procedure a second TYPE of a marked parameter
  // ends here with 1019.
  if (!rec || !SymLookup(name, &e, kLookupLocal) ||
      !(e.kind == kSymParamByValue || (e.kind == kSymLocalByAddress && rec->is_function)))
    RaiseSyntaxError(1019, std::string(name));
  const int32_t slot = SymDataNumber(e);
  ProcSlotInfo* info = nullptr;
  for (size_t k = 0; k < rec->params.size(); ++k)
    if (rec->params[k].pos == slot) {
      info = &rec->params[k];
      // In a function, entry 0 carries the function's own name and result type. It is treated as
      // marked whether or not a '*' was written, yet by_address below stays false for it.
      if (rec->is_function && k == 0) marked = true;
    }
  if (!info) RaiseSyntaxError(1019, std::string(name));
  if (InputPeekChar() == '(') RaiseSyntaxError(1014);
  uint16_t word = type;
  // The passing is encoded above the 12 type bits of the slot word: 0x1000 for a marked series or
  // equation, 0x3000 for another marked type, and nothing for a parameter passed by value.
  if (marked) word = static_cast<uint16_t>(type | (IsSeriesOrEquation(type) ? 0x1000 : 0x3000));
  IntArrayAt(CurrentLocalArea(), slot) = word;
  info->type = type;
  info->by_address = marked && !(rec->is_function && info == &rec->params[0]);
  SymDefine(name, marked ? kSymLocalByAddress : kSymParamByValue, type, SymDataFromNumber(slot), kDefineLocal);
  // The function's global symbol is defined again with the new type, so that code compiled from
  // here on sees the right result type.
  if (rec->is_function && info == &rec->params[0])
    SymDefine(name, kSymUserFunction, type, rec, kDefineGlobal);
}

// Serves three statements, told apart by the instruction code. The work is done while the
// statement is read, even during compilation: its own words are dropped, and the one thing it can
// leave in the program is a dimension item written by DimensionItem. DEC is also accepted outside
// compilation; the other two need a procedure being compiled.
void DeclareInstruction() {
  const int32_t code = CurrentInstructionCode;
  if (code != ins::DEC && !Compiling()) RaiseSyntaxError(1003);
  if (Compiling()) {
    DropInstructionWords(true);
    if (code != ins::DEC && !CompilingProcedure()) RaiseSyntaxError(1003);
  }
  // The type is read once and applies to the whole list of names after it.
  CommandReaderTypeSource source;
  const TypeCode type = ParseTypeNameOrNone(source);
  for (;;) {
    int ch = InputSkipBlanks();
    if (StatementEnded(ch)) return;
    bool marked = false;
    if (ch == '*') {
      InputGetChar();
      marked = true;
    }
    // Room for a name of 16 characters and its terminator.
    char name[17] = {};
    if (!ReadSymbolName(name)) RaiseSyntaxError(103);
    UpperCase(name);
    if (code == ins::TYP) {
      TypeParameter(type, name, marked);
      continue;
    }
    if (code == ins::LOC) {
      SymbolEntry local{};
      // Declaring a name again with the same type keeps its existing slot or storage, contents
      // included. A different type, or a name that is not a variable, is a clash.
      if (SymLookup(name, &local, kLookupLocal)) {
        if (!SymIsVariableKind(local.kind) || local.type != type) RaiseSymbolTypeClash(local.kind, local.type, name);
      } else {
        // Bytes are rounded up to whole 8-byte words: a 4-byte value takes (4 + 7) / 8 = 1 word
        // and a 16-byte one takes 2. A type with no size still gets one word, so that two locals
        // cannot share a position.
        const int32_t words = (VarStorageSize(type) + 7) / 8;
        const int32_t pos = ReserveLocalWords(words < 1 ? 1 : words);
        CurrentCompiledProcedure()->locals.push_back(ProcLocalInfo{pos, type, name});
        if (IsSeriesOrEquation(type)) LinkLocalForRegistration(type, pos);
        SymDefine(name, kSymLocalVariable, type, SymDataFromNumber(pos), kDefineLocal);
      }
      ch = InputPeekChar();
      if (ch == '(') {
        // The parenthesis was only peeked at, so putting the name back restores name(...) in the
        // input, which is the form DimensionItem expects to read from its start.
        InputUnreadString(name);
        DimensionItem();
        continue;
      }
      if (!(ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == ';' || ch == kEndOfInput))
        RaiseSyntaxError(119);
      continue;
    }
    SymbolEntry existing{};
    if (SymLookup(name, &existing, kLookupGlobal)) {
      if (!SymIsVariableKind(existing.kind) || existing.type != type)
        RaiseSymbolTypeClash(existing.kind, existing.type, name);
    } else {
      // Global storage is allocated at once, also while compiling, so statements further on in the
      // same program can already refer to the variable.
      void* storage = VarAllocStorageSub(type);
      VarSetObjectName(type, storage, name);
      SymDefine(name, kSymVariable, type, storage, kDefineFromProgram);
    }
    ch = InputPeekChar();
    if (ch == '(') {
      InputUnreadString(name);
      DimensionItem();
      continue;
    }
    if (!(ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == ';' || ch == kEndOfInput))
      RaiseSyntaxError(119);
  }
}

// ---- DIMENSION ---------------------------------------------------------------
bool IsArrayType(int type) { return (AggregateAttributes(TypeAggregate(static_cast<TypeCode>(type))) & kAggIsArray) != 0; }

// Compiled DIM item: [RunDimension][array block][rows block][0 | 1 columns block].
int32_t IntegerFromBlock(int64_t* block) {
  // The type returned by the run tells which member of the result cell is valid. A real dimension
  // is cut toward zero, so 3.9 gives 3.
  const int type = RunExpression(block);
  const EvalCell* c = EvalResultCell();
  return (type & 0xFFF) == kTypeReal ? static_cast<int32_t>(c->d) : c->i;
}

// Trying to dimension a series or something that is not an array gives a warning and leaves the
// target alone, so the program goes on. For an array type with one subscript the column count is
// replaced by 1.
void ApplyDimension(const EvalCell& target, int type, int32_t rows, int32_t columns) {
  const TypeCode plain = static_cast<TypeCode>(type & 0xFFF);
  if (TypeAggregate(plain) == kAggSeries) {
    ReportWarning(611);
    return;
  }
  if (!IsArrayType(plain) || !target.p) {
    ReportWarning(618);
    return;
  }
  auto* array = static_cast<ArrayDescriptor*>(target.p);
  const bool two = (AggregateAttributes(TypeAggregate(plain)) & kAggTwoSubscripts) != 0;
  DimensionArray(array, rows, two ? columns : 1, nullptr);
}

// The first word of a block is its length including that word, so adding it steps to the next
// block. With an array block of 4 words and a rows block of 3, the flag is word 7; if it is 0 the
// item ends at word 8. The caller's pointer is moved past the whole item before anything runs.
void RunDimensionPieces(int64_t*& p) {
  int64_t* array_block = p;
  p += p[0];
  int64_t* rows_block = p;
  p += p[0];
  int64_t* cols_block = nullptr;
  if (*p++ != 0) {
    cols_block = p;
    p += p[0];
  }
  const int32_t rows = IntegerFromBlock(rows_block);
  const int32_t columns = cols_block ? IntegerFromBlock(cols_block) : 1;
  // The array expression runs last because the result cell is shared: evaluating rows or columns
  // after it would overwrite the array pointer that ApplyDimension takes from the cell.
  const int type = RunExpression(array_block);
  ApplyDimension(*EvalResultCell(), type, rows, columns);
}

// Called with the position just behind the opcode word. The position is written back after the
// item has run, leaving it at the next statement.
void RunDimensionOpcode() {
  int64_t* p = CurrentCode().position;
  RunDimensionPieces(p);
  CurrentCode().position = p;
}

// name(rows) or name(rows,cols): the dimensions are INTEGER expressions.
void DimensionItem() {
  char name[17] = {};
  if (!ReadSymbolName(name)) RaiseSyntaxError(103);
  if (InputPeekChar() != '(') RaiseSyntaxError(124);
  SymbolEntry entry{};
  if (!SymLookup(name, &entry, kLookupAll)) RaiseSyntaxError(111, std::string(name));
  std::vector<int64_t> pieces;
  // The parenthesis is consumed before the name is put back, so the input now reads as the name, a
  // blank, and then the rows expression. The blank ends the name, which makes it compile as the
  // array itself and not as an element reference.
  InputGetChar();
  {
    // The array itself: its name alone as an expression.
    InputUnreadString((std::string(name) + " ").c_str());
    if (!CompileExpression(kTypeAny, kCtxParameter)) RaiseSyntaxError(103);
    const auto& code = CurrentExpressionCode();
    // Copied out because compiling the rows expression replaces the current expression code.
    pieces.insert(pieces.end(), code.begin(), code.end());
  }
  if (!CompileExpression(kTypeInteger, kCtxOption)) RaiseSyntaxError(119);
  pieces.insert(pieces.end(), CurrentExpressionCode().begin(), CurrentExpressionCode().end());
  int ch = InputSkipBlanks();
  if (ch == ',') {
    InputGetChar();
    if (!CompileExpression(kTypeInteger, kCtxOption)) RaiseSyntaxError(119);
    // The flag goes in front of the columns block, since RunDimensionPieces reads it to learn
    // whether such a block follows.
    pieces.push_back(1);
    pieces.insert(pieces.end(), CurrentExpressionCode().begin(), CurrentExpressionCode().end());
    ch = InputSkipBlanks();
  } else {
    pieces.push_back(0);
  }
  if (ch != ')') RaiseSyntaxError(120, ")");
  InputGetChar();
  if (Compiling()) {
    // Run-time DIM is an executable statement of its own (the entry may not pass it).
    CountCompiledStatement();
    AppendWord(prog::RunDimension);
    IntArrayAppendFrom(CurrentCompileCode(), static_cast<int32_t>(pieces.size()), pieces.data());
    return;
  }
  // Immediate mode runs the very words that compilation would have stored, so both modes share one
  // routine for evaluating and applying the sizes.
  int64_t* p = pieces.data();
  RunDimensionPieces(p);
}

void DimensionInstruction() {
  if (Compiling()) DropInstructionWords(true);
  for (;;) {
    const int ch = InputSkipBlanks();
    if (StatementEnded(ch)) return;
    DimensionItem();
  }
}

// ---- DISPLAY -----------------------------------------------------------------
OptionList g_display_options;
// These are positions in g_display_options and must keep the order in which
// BuildProgrammingOptions lists the options.
enum { kDisSto = 0, kDisUni = 1, kDisHol = 2 };

void DisplayScalar(const EvalCell& cell, int type);
void DisplayArray(const ArrayDescriptor* array);

// The picture width selects one of three forms. Zero means no picture, giving up to 5 digits in
// general format with trailing blanks cut. A positive width gives a fixed field with the picture's
// decimals. A negative width gives as many characters as the value needs, which is why its length
// has to be checked against the line.
std::string FormatReal(double value) {
  const DisplayLineState& line = DisplayLine();
  if (line.picture_width == 0) {
    std::string s = FormatRealValue(value, 13, 5, 'g');
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  std::string s = FormatRealValue(value, line.picture_width, line.picture_decimals, 'f');
  // A free-width value whose digits the line cannot hold is written in
  // exponent form: cutting its digits would show another number.
  if (line.picture_width < 0 && s.size() >= DisplayLineState::kWidth)
    s = FormatRealValue(value, -1, line.picture_decimals, 'e');
  return s;
}

// Follows the same three cases as FormatReal, including the switch to exponent form when a
// free-width value would fill the line. Without a picture the blanks are cut at both ends, as the
// fixed field of 11 can pad on the left.
std::string FormatComplexValue(Complex value) {
  const DisplayLineState& line = DisplayLine();
  if (line.picture_width == 0) {
    std::string s = FormatToString("%11.5Zg", value);
    const size_t first = s.find_first_not_of(' ');
    const size_t last = s.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
  }
  if (line.picture_width < 0) {
    std::string s = FormatToString("%.*Zf", line.picture_decimals, value);
    if (s.size() >= DisplayLineState::kWidth) s = FormatToString("%.*Ze", line.picture_decimals, value);
    return s;
  }
  return FormatToString("%*.*Zf", line.picture_width, line.picture_decimals, value);
}

// Loads one stored element into a cell so that array elements and expression results go through
// the same DisplayScalar. Only the member belonging to the type is set; the rest of the cell stays
// uninitialised and must not be read.
void DisplayElement(const void* element, int type) {
  EvalCell cell;
  const int base = type & 0xFFF;
  switch (base) {
    case kTypeInteger: std::memcpy(&cell.i, element, 4); break;
    case kTypeReal: std::memcpy(&cell.d, element, 8); break;
    // Complex values and labels both take 16 bytes. A label is copied in through the complex
    // member and read back through cell.label, so the two members have to overlap in the cell.
    case kTypeComplex:
    case kTypeLabel: std::memcpy(&cell.c, element, 16); break;
    case kTypeString: cell.s = HostStringText(element); break;
    // Elements that are objects (arrays, series, equations ...) are stored in
    // place: the element is the object.
    default: cell.p = const_cast<void*>(element); break;
  }
  DisplayScalar(cell, type);
}

// Arrays are handed to DisplayArray, which comes back here through DisplayElement for each
// element. That mutual recursion is how arrays of arrays are shown down to their innermost values.
void DisplayScalar(const EvalCell& cell, int type) {
  const int plain = type & 0xFFF;
  if (IsArrayType(plain)) {
    DisplayArray(static_cast<const ArrayDescriptor*>(cell.p));
    return;
  }
  std::string text;
  switch (plain) {
    case 0: text = "##undefined##"; break;
    case kTypeInteger:
      text = FormatIntegerValue(cell.i, DisplayLine().picture_width);
      break;
    case kTypeReal: text = FormatReal(cell.d); break;
    case kTypeComplex: text = FormatComplexValue(cell.c); break;
    case kTypeLabel: {
      // A label fills its 16 characters without a terminator, so one is added in a seventeenth
      // before the text is treated as a C string.
      char label[17];
      std::memcpy(label, cell.label, 16);
      label[16] = 0;
      text = label;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      break;
    }
    case kTypeString: text = cell.s ? cell.s : ""; break;
    // A type with no text form places a message naming the type on the line instead of raising an
    // error, so the remaining items are still shown.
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
  if (IsArrayType(element_type)) {
    // Elements that are arrays are visited in storage order, one elementSize apart, and each lays
    // out its own rows. The count comes from the shape as well as the sizes, because a symmetric
    // array stores fewer elements than rows times columns.
    const int64_t n = CountArrayElements(rows, columns, array->shape);
    for (int64_t k = 0; k < n; ++k)
      DisplayElement(static_cast<const char*>(array->data) + k * array->elementSize, element_type);
    return;
  }
  // A vector runs on along the current line, after whatever is already placed there. The other
  // shapes below start a new line for each row.
  if (array->shape == kShapeVector) {
    for (int32_t i = 1; i <= rows; ++i) place(i, 1);
    return;
  }
  for (int32_t i = 1; i <= rows; ++i) {
    DisplayLineFlush(true);
    DisplayLineReset(false);
    // A symmetric row stops at the diagonal, so a 3 by 3 array shows 1, 2 and 3 values, six in
    // all.
    const int32_t last = array->shape == kShapeSymmetric ? i : columns;
    for (int32_t j = 1; j <= last; ++j) place(i, j);
    DisplayLineFlush(false);
  }
  DisplayLineReset(false);
}

// The line state is changed only after the picture has been understood, so a bad one raises 1204
// and leaves the previous format in force. The format applies to the values placed after it.
void SetPicture(const std::string& picture) {
  std::string text = picture;
  int width = 0;
  int decimals = 0;
  if (!PictureToFormat(text, &width, &decimals)) RaiseError(1204, picture);
  DisplayLine().picture_width = width;
  DisplayLine().picture_decimals = decimals;
}

// Items run as read (immediate), recorded (compiling) or replayed (running):
// '@' [repeat][relative][alignment][code]; picture [2][width][decimals];
// '&' [3][code]; value [4][code]; end [5].
void RunPositionItem(bool repeat, bool relative, uint8_t align, int64_t* block) {
  // The position may come out as a real, which is cut toward zero before it reaches the line.
  const int type = RunExpression(block);
  const EvalCell* c = EvalResultCell();
  const int32_t value = (type & 0xFFF) == kTypeReal ? static_cast<int32_t>(c->d) : c->i;
  DisplaySetPosition(repeat, relative, align, value);
}

void RunValueItem(int64_t* block) {
  const int type = RunExpression(block);
  DisplayScalar(*EvalResultCell(), type);
}

// The picture is text computed at run time, so it is parsed at each run, unlike a literal picture,
// which is converted once while compiling. A string without text counts as an empty picture.
void RunPictureStringItem(int64_t* block) {
  RunExpression(block);
  SetPicture(EvalResultCell()->s ? EvalResultCell()->s : "");
}

void StartDisplayLine() {
  DisplayLineState& line = DisplayLine();
  // Anything beyond position 1 was left by an earlier DISPLAY that held its line, and this one
  // continues it. The position counts from 1 and the text from 0: with next_free at 6, text[5] is
  // set to a blank.
  if (line.next_free > 1) {
    line.text[line.next_free - 1] = ' ';
  } else {
    DisplayLineReset(true);
  }
  const char* unit_name = OptionGiven(kDisUni) && OptionPointer(kDisUni)
                              ? static_cast<const char*>(OptionPointer(kDisUni))
                              : "OUTPUT";
  // When the text goes to a string variable the line has no unit and none is opened.
  line.unit = OptionGiven(kDisSto) ? nullptr : OpenIOUnit(unit_name, kUnitWrite | kUnitCreate, 0);
}

void FinishDisplayLine() {
  // Holding is tested first, so a held line is neither written nor stored, even when a string
  // variable was given. Its contents stay for the next DISPLAY, and the reset at the end is
  // skipped for that reason.
  if (OptionGiven(kDisHol) && OptionInt(kDisHol)) return;
  if (OptionGiven(kDisSto) && OptionPointer(kDisSto)) {
    HostSetString(OptionPointer(kDisSto), DisplayLineText().c_str());
  } else {
    DisplayLineFlush(false);
  }
  DisplayLineReset(true);
}

void ReplayDisplay() {
  StartDisplayLine();
  // A reference, so the run position itself moves. It is put past each block before the block
  // runs, and the final word 5 leaves it at the start of the next statement.
  int64_t*& p = CurrentCode().position;
  for (;;) {
    const int64_t kind = *p++;
    if (kind == 5) break;
    // For a position item the kind word and the repeat flag are one and the same word: 0 is a
    // plain position and 1 a repeating one.
    if (kind == 0 || kind == 1) {
      const bool relative = p[0] != 0;
      const auto align = static_cast<uint8_t>(p[1]);
      p += 2;
      int64_t* block = p;
      p += block[kCodeLength];
      RunPositionItem(kind == 1, relative, align, block);
    } else if (kind == 2) {
      DisplayLine().picture_width = static_cast<int32_t>(p[0]);
      DisplayLine().picture_decimals = static_cast<int32_t>(p[1]);
      p += 2;
    } else if (kind == 3 || kind == 4) {
      int64_t* block = p;
      p += block[kCodeLength];
      if (kind == 3) RunPictureStringItem(block);
      else RunValueItem(block);
    }
  }
  FinishDisplayLine();
}

void DisplayItems();

void DisplayInstruction() {
  // A DISPLAY that fails leaves the line as it found it: what it placed so far
  // must not show up at the front of the next line.
  const DisplayLineState before = DisplayLine();
  try {
    if (Running()) ReplayDisplay();
    else DisplayItems();
  } catch (...) {
    // The whole line state is put back, picture and held text included, and then the error goes on
    // to the caller.
    DisplayLine() = before;
    throw;
  }
}

void DisplayItems() {
  const bool compiling = Compiling();
  // While compiling, the display line is not touched at all. The items are only recorded, and
  // ReplayDisplay starts the line when the program runs.
  if (!compiling) StartDisplayLine();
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
      const int first = InputPeekChar();
      // The sign is only peeked at, so it stays part of the expression. In @>+5 the alignment is
      // taken off first, then the plus makes the position relative and the value compiles as 5;
      // @-3 is relative with the value -3.
      const bool relative = repeat || first == '+' || first == '-';
      if (!CompileExpression(kTypeInteger, kCtxParameter)) RaiseSyntaxError(103);
      if (compiling) {
        AppendWord(repeat ? 1 : 0);
        AppendWord(relative ? 1 : 0);
        AppendWord(align);
        AppendExpressionToCode();
      } else {
        RunPositionItem(repeat, relative, align, CurrentExpressionCode().data());
      }
      continue;
    }
    if (ch == '#' || ch == '*') {
      std::string picture;
      for (;;) {
        const int c = InputGetChar();
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';' || c == kEndOfInput) {
          // The terminator goes back so that the item loop sees the end of the statement and stops
          // there.
          InputPushbackTerminator(c);
          break;
        }
        picture += static_cast<char>(c);
      }
      if (compiling) {
        std::string text = picture;
        int width = 0;
        int decimals = 0;
        // The picture is turned into numbers now, so a faulty one is reported when the program is
        // compiled and a run needs no parsing. The text copy is passed on so that the message can
        // quote the picture as written.
        if (!PictureToFormat(text, &width, &decimals)) RaiseError(1204, picture);
        AppendWord(2);
        AppendWord(width);
        AppendWord(decimals);
      } else {
        SetPicture(picture);
      }
      continue;
    }
    if (ch == '&') {
      InputGetChar();
      if (!CompileExpression(kTypeString, kCtxParameter)) RaiseSyntaxError(103);
      if (compiling) {
        AppendWord(3);
        AppendExpressionToCode();
      } else {
        RunPictureStringItem(CurrentExpressionCode().data());
      }
      continue;
    }
    // Input that does not start an expression ends the list of items without raising an error
    // here.
    if (!CompileExpression(kTypeAny, kCtxParameter)) break;
    // A series, or an INTEGER standing for one (a DOFOR variable), may carry
    // the lag {0}; any other lag is an error, never codes shown as numbers.
    const int item_type = CompiledResultType() & 0xFFF;
    if (item_type == kTypeInteger || TypeAggregate(static_cast<TypeCode>(item_type)) == kAggSeries)
      ReadLagAfterSeriesParameter();
    if (compiling) {
      AppendWord(4);
      AppendExpressionToCode();
    } else {
      RunValueItem(CurrentExpressionCode().data());
    }
  }
  if (compiling) {
    // ReplayDisplay has no item count to go by; this end word is what stops its loop.
    AppendWord(5);
    return;
  }
  FinishDisplayLine();
}

// ---- FIX ---------------------------------------------------------------------------
int32_t ReadDimensionLiteral() {
  InputSkipBlanks();
  const int ch = InputPeekChar();
  if (!(ch >= '0' && ch <= '9')) RaiseSyntaxError(119);
  int64_t v = 0;
  for (;;) {
    const int c = InputGetChar();
    if (!(c >= '0' && c <= '9')) {
      InputUnreadChar(c);
      break;
    }
    v = v * 10 + (c - '0');
    // Testing after each digit keeps the number small: the largest value reached is 100000000 * 10
    // + 9, well inside 64 bits, and what passes fits the 32-bit result. Reading 42 goes through 4
    // and then 4 * 10 + 2.
    if (v > 100000000) RaiseSyntaxError(119);
  }
  return static_cast<int32_t>(v);
}

// (rows) or (rows,columns), literal digits, as the array type takes them.
void ParseFixedDimensions(int type, int32_t* rows, int32_t* columns) {
  if (InputSkipBlanks() != '(') RaiseSyntaxError(124);
  InputGetChar();
  *rows = ReadDimensionLiteral();
  *columns = 1;
  // The array type decides how many sizes are read. For a type with one subscript, (3,4) fails at
  // the comma because the closing parenthesis is expected there.
  if (AggregateAttributes(TypeAggregate(static_cast<TypeCode>(type))) & kAggTwoSubscripts) {
    if (InputSkipBlanks() != ',') RaiseSyntaxError(120, ",");
    InputGetChar();
    *columns = ReadDimensionLiteral();
  }
  if (InputSkipBlanks() != ')') RaiseSyntaxError(120, ")");
  InputGetChar();
}

// type name(dims) with the values on the following lines, kept in the block.
void FixedArrayInstruction() {
  if (!Compiling()) RaiseSyntaxError(1003);
  DropInstructionWords(true);
  CommandReaderTypeSource source;
  const TypeCode type = ParseTypeNameOrNone(source);
  // A line without an array type, or with no name after the type, is passed over without an error.
  // Its instruction words have already been dropped, so it adds nothing to the program.
  if (type == 0 || !IsArrayType(type) || StatementEnded(InputSkipBlanks())) return;
  char name[17] = {};
  InputSkipBlanks();
  if (!ReadSymbolName(name)) RaiseSyntaxError(103);
  UpperCase(name);
  SymbolEntry local{};
  int32_t pos = 0;
  if (SymLookup(name, &local, kLookupLocal)) {
    if (local.kind != kSymLocalVariable || local.type != type) RaiseSymbolTypeClash(local.kind, local.type, name);
    pos = SymDataNumber(local);
  } else {
    const int32_t words = (VarStorageSize(type) + 7) / 8;
    pos = ReserveLocalWords(words < 1 ? 1 : words);
    // The array is dimensioned and filled during compilation, so its storage is initialised here
    // at once. A LOCAL declaration only reserves and links the words.
    void* storage = &IntArrayAt(CurrentLocalArea(), pos);
    VarInitStorage(type, storage, kPoolPermanent);
    VarSetObjectName(type, storage, name);
    SymDefine(name, kSymLocalVariable, type, SymDataFromNumber(pos), kDefineLocal);
  }
  int32_t rows = 0;
  int32_t columns = 1;
  ParseFixedDimensions(type, &rows, &columns);
  // The descriptor lives in the local area: no reserve may move it before it is filled.
  auto* array = reinterpret_cast<ArrayDescriptor*>(&IntArrayAt(CurrentLocalArea(), pos));
  DimensionArray(array, rows, columns, nullptr);
  if (IsArrayType(array->elementType)) {
    // An array of arrays: a second group dimensions every element.
    int32_t inner_rows = 0;
    int32_t inner_columns = 1;
    ParseFixedDimensions(array->elementType, &inner_rows, &inner_columns);
    const int64_t n = CountArrayElements(array->rows, array->columns, array->shape);
    for (int64_t k = 0; k < n; ++k)
      DimensionArray(reinterpret_cast<ArrayDescriptor*>(static_cast<char*>(array->data) + k * array->elementSize),
                     inner_rows, inner_columns, nullptr);
  }
  // The values begin on the line after the declaration, so the rest of the statement and its line
  // are skipped before the reader starts. If it cannot fill the array, error 703 gives the number
  // of elements expected.
  SkipRestOfStatement();
  InputSkipLine(true);
  if (!ReadArrayFromInput(array, type)) RaiseError(703, static_cast<int32_t>(CountArrayElements(rows, columns, array->shape)), 0);
  // The reader stops at the start of the next line: end the statement there.
  InputUnreadChar('\n');
}

// ---- pieces shared by OVERLAY and EWI -------------------------------------------------
void AppendCurrentCode(std::vector<int64_t>& out) {
  // Saves the current code at the end of a growing list before the next CompileExpression replaces
  // it.
  const auto& code = CurrentExpressionCode();
  out.insert(out.end(), code.begin(), code.end());
}

// A name alone, compiled as an expression (its object).
void CompileNameAlone(const char* name, std::vector<int64_t>& out) {
  InputUnreadString((std::string(name) + " ").c_str());
  if (!CompileExpression(kTypeAny, kCtxParameter)) RaiseSyntaxError(103);
  AppendCurrentCode(out);
}

void EmitPieces(const std::vector<int64_t>& pieces) {
  IntArrayAppendFrom(CurrentCompileCode(), static_cast<int32_t>(pieces.size()), pieces.data());
}

// Returns the block at p and moves p on by the length stored in the block, which counts the whole
// block. Runners can therefore collect blocks in stored order and run them later in another order.
int64_t* NextBlock(int64_t*& p) {
  int64_t* b = p;
  p += b[kCodeLength];
  return b;
}

// ---- OVERLAY -------------------------------------------------------------------------
const char* const kOverlayUsage = "OVERLAY address WITH array(m,n)/array(m)";

// [address array][n][subscripts][target array][rows][0 | 1 columns]
void RunOverlay(int64_t*& p) {
  int64_t* base = NextBlock(p);
  const int64_t n = *p++;
  // A subscript that was not given stays 1, so a vector element is addressed as column 1.
  // ReadIndexed allows at most two subscripts, which keeps n within this array.
  int32_t sub[2] = {1, 1};
  for (int64_t k = 0; k < n; ++k) sub[k] = IntegerFromBlock(NextBlock(p));
  int64_t* target_block = NextBlock(p);
  const int32_t rows = IntegerFromBlock(NextBlock(p));
  int32_t columns = 1;
  if (*p++ != 0) columns = IntegerFromBlock(NextBlock(p));
  const int base_type = RunExpression(base) & 0xFFF;
  // Saved straight away, because running the target expression below overwrites the result cell.
  void* base_object = EvalResultCell()->p;
  if (TypeAggregate(static_cast<TypeCode>(base_type)) == kAggSeries) RaiseError(610);
  void* address = IsArrayType(base_type) ? HostArrayElement(base_object, sub[0], sub[1]) : nullptr;
  if (!address) RaiseError(609);
  const auto* lender = static_cast<const ArrayDescriptor*>(base_object);
  const int target_type = RunExpression(target_block) & 0xFFF;
  if (!IsArrayType(target_type) || !EvalResultCell()->p) RaiseError(609);
  auto* target = static_cast<ArrayDescriptor*>(EvalResultCell()->p);
  // The overlaid array reads the elements it borrows as its own: same type,
  // and all of them inside the storage they borrow from.
  if (target->elementType != lender->elementType)
    RaiseTypeMismatch(static_cast<TypeCode>(target_type), TypeCompose(lender->elementType, target->shape));
  const bool two = (AggregateAttributes(TypeAggregate(static_cast<TypeCode>(target_type))) & kAggTwoSubscripts) != 0;
  if (!two) columns = 1;
  if (rows < 0 || columns < 0) RaiseError(615);
  // Sizes are compared in bytes. Borrowing from element 5 of a vector of ten 8-byte reals leaves 6
  // * 8 = 48 bytes, so 6 rows fit, while 7 rows want 56 and raise 609.
  const int64_t wanted = CountArrayElements(rows, columns, target->shape) * target->elementSize;
  if (wanted > ArrayBytesFrom(lender, address)) RaiseError(609);
  // Nor may it borrow from its own storage, which dimensioning it frees.
  if (target->ownedBlock != nullptr && !target->outsideData && ArrayBytesFrom(target, address) >= 0) RaiseError(609);
  // Passing an address makes the target use that storage instead of allocating its own, so
  // afterwards both arrays refer to the same elements.
  DimensionArray(target, rows, columns, address);
}

// Reads name(a) or name(a,b) and appends the array's block followed by the subscripts. The layout
// depends on the use: for the address it is a count and then the blocks, for the target it is
// rows, a 0 or 1 flag and perhaps columns. RunOverlay reads the two forms in just that way.
void ReadIndexed(std::vector<int64_t>& out, bool dimensions) {
  char name[17] = {};
  InputSkipBlanks();
  if (!ReadSymbolName(name)) RaiseSyntaxError(303, kOverlayUsage);
  if (InputGetChar() != '(') RaiseSyntaxError(124);
  CompileNameAlone(name, out);
  std::vector<int64_t> subs;
  int n = 0;
  for (;;) {
    if (!CompileExpression(kTypeInteger, kCtxOption)) RaiseSyntaxError(119);
    AppendCurrentCode(subs);
    ++n;
    const int ch = InputSkipBlanks();
    InputGetChar();
    if (ch == ')') break;
    // After two subscripts only the closing parenthesis is accepted; a comma promising a third is
    // an error.
    if (ch != ',' || n == 2) RaiseSyntaxError(120, ")");
  }
  if (dimensions) {
    // rows, then 0 or 1 and the columns
    const auto first_len = subs[0];
    // The first word of the first block is its length, which is where the two blocks part. With
    // blocks of 3 words each, words 0 to 2 are the rows, then comes the flag 1, then words 3 to 5
    // are the columns.
    out.insert(out.end(), subs.begin(), subs.begin() + first_len);
    if (n == 2) {
      out.push_back(1);
      out.insert(out.end(), subs.begin() + first_len, subs.end());
    } else {
      out.push_back(0);
    }
    return;
  }
  out.push_back(n);
  out.insert(out.end(), subs.begin(), subs.end());
}

void OverlayInstruction() {
  if (Running()) {
    RunOverlay(CurrentCode().position);
    return;
  }
  if (StatementEnded(InputSkipBlanks())) RaiseSyntaxError(303, kOverlayUsage);
  std::vector<int64_t> pieces;
  ReadIndexed(pieces, false);
  if (StatementEnded(InputSkipBlanks())) RaiseSyntaxError(303, kOverlayUsage);
  SkipIdentifierChars();  // WITH
  if (StatementEnded(InputSkipBlanks())) RaiseSyntaxError(303, kOverlayUsage);
  ReadIndexed(pieces, true);
  if (Compiling()) {
    // The instruction's own words are kept, unlike in DIMENSION, so at run time this same handler
    // is entered again and finds these pieces at the current position.
    EmitPieces(pieces);
    return;
  }
  // Reach the end of the line first, so that its echo is complete before any message.
  InputSkipBlanks();
  int64_t* p = pieces.data();
  RunOverlay(p);
}

// ---- EWI -------------------------------------------------------------------------------
// [array][n][subscript references][right side]
void RunElementwise(int64_t*& p) {
  int64_t* array_block = NextBlock(p);
  const int64_t n = *p++;
  int32_t* subs[2] = {nullptr, nullptr};
  for (int64_t k = 0; k < n; ++k) {
    RunExpression(NextBlock(p));
    // The subscripts were compiled as variables to be set, so the result is the address of the
    // INTEGER variable and not its value. With one subscript the second pointer stays null.
    subs[k] = static_cast<int32_t*>(EvalResultCell()->p);
  }
  int64_t* right = NextBlock(p);
  RunExpression(array_block);
  void* array = EvalResultCell()->p;
  HostArrayInfo info;
  if (!HostArrayGet(array, &info)) RaiseError(615);
  // The subscript variables are borrowed as loop counters. Restore writes their old values back
  // when the function is left, also when the right side or a type check raises an error halfway.
  const int32_t saved[2] = {subs[0] ? *subs[0] : 0, subs[1] ? *subs[1] : 0};
  struct Restore {
    int32_t** s;
    const int32_t* v;
    ~Restore() {
      for (int k = 0; k < 2; ++k)
        if (s[k]) *s[k] = v[k];
    }
  } restore{subs, saved};
  const int element = info.element_type & 0xFFF;
  const bool nested = (AggregateAttributes(TypeAggregate(static_cast<TypeCode>(element))) & kAggIsArray) != 0;
  auto store = [&](int32_t i, int32_t j) {
    // The variables are set before the right side runs, since that expression reads them to
    // compute the value for element (i, j).
    if (subs[0]) *subs[0] = i;
    if (subs[1]) *subs[1] = j;
    const int type = RunExpression(right) & 0xFFF;
    // The element's address is looked up after the right side has run, so no element pointer is
    // held while the expression is evaluated. An element that cannot be found is skipped.
    void* at = HostArrayElement(array, i, j);
    if (!at) return;
    const EvalCell* c = EvalResultCell();
    // The value must be one the element can hold: never read a cell as a
    // type it does not have.
    const bool numeric = type == kTypeReal || type == kTypeInteger;
    const bool text = type == kTypeString || type == kTypeLabel;
    // An INTEGER element takes a real only within the 32-bit range: 3.7 passes and is stored as 3,
    // while 3e9 raises 122. A NaN fails both comparisons and is refused too. The conversion below
    // depends on this test, because casting an out-of-range real is undefined.
    const bool fits = nested ? (AggregateAttributes(TypeAggregate(static_cast<TypeCode>(type))) & kAggIsArray) != 0
                      : element == kTypeReal ? numeric
                      : element == kTypeInteger ? type == kTypeInteger ||
                                                      (type == kTypeReal && c->d >= INT32_MIN && c->d <= INT32_MAX)
                      : element == kTypeComplex ? numeric || type == kTypeComplex
                      : element == kTypeLabel || element == kTypeString ? text
                                                                         : false;
    if (!fits) RaiseError(122, et::TypeName(element).c_str(), et::TypeName(type).c_str());
    if (nested) {
      // An array of arrays holds each element array in place: the value is
      // stored into it as by an array assignment.
      HostCopyArray(at, c->p);
    } else if (element == kTypeReal) {
      const double d = type == kTypeInteger ? static_cast<double>(c->i) : c->d;
      std::memcpy(at, &d, 8);
    } else if (element == kTypeInteger) {
      const int32_t v = type == kTypeReal ? static_cast<int32_t>(c->d) : c->i;
      std::memcpy(at, &v, 4);
    } else if (element == kTypeComplex) {
      Complex z = type == kTypeReal ? Complex{c->d, 0.0} : type == kTypeInteger ? Complex{static_cast<double>(c->i), 0.0} : c->c;
      std::memcpy(at, &z, 16);
    } else {
      // LABEL: 16 characters, zero-filled; STRING: the text up to its end.
      const std::string value = type == kTypeLabel ? std::string(c->label, strnlen(c->label, 16)) : (c->s ? c->s : "");
      if (element == kTypeLabel) {
        char label[16] = {};
        std::memcpy(label, value.data(), std::min<size_t>(value.size(), 16));
        std::memcpy(at, label, 16);
      } else {
        HostSetString(at, value.c_str());
      }
    }
  };
  // The order of filling shows when the right side reads elements of the same array. A symmetric
  // array goes by rows up to the diagonal: (1,1), (2,1), (2,2). Other two-subscript shapes go
  // column by column: (1,1), (2,1), then (1,2), (2,2).
  if (info.shape == kShapeVector) {
    for (int32_t i = 1; i <= info.rows; ++i) store(i, 1);
  } else if (info.shape == kShapeSymmetric) {
    for (int32_t i = 1; i <= info.rows; ++i)
      for (int32_t j = 1; j <= i; ++j) store(i, j);
  } else {
    for (int32_t j = 1; j <= info.columns; ++j)
      for (int32_t i = 1; i <= info.rows; ++i) store(i, j);
  }
}

void ElementwiseInstruction() {
  if (Running()) {
    RunElementwise(CurrentCode().position);
    return;
  }
  std::vector<int64_t> pieces;
  char name[17] = {};
  InputSkipBlanks();
  if (!ReadSymbolName(name)) RaiseSyntaxError(103);
  if (InputGetChar() != '(') RaiseError(612);
  // A scalar (the entry variable T among them) has no elements to store into.
  SymbolEntry target{};
  if (SymLookup(name, &target, kLookupAll) && SymIsVariableKind(target.kind) && TypeAggregate(target.type) == kAggScalar)
    RaiseError(615);
  CompileNameAlone(name, pieces);
  std::vector<int64_t> subs;
  int n = 0;
  for (;;) {
    char sub[17] = {};
    InputSkipBlanks();
    if (!ReadSymbolName(sub)) RaiseError(612);
    SymbolEntry e{};
    // The subscripts must be existing INTEGER variables. RunElementwise writes through their
    // addresses as 32-bit integers, so another type would have its storage overwritten wrongly.
    if (!SymLookup(sub, &e, kLookupAll) || !SymIsVariableKind(e.kind) || (e.type & 0xFFF) != kTypeInteger) RaiseError(612);
    InputUnreadString((std::string(sub) + " ").c_str());
    if (!CompileExpression(TemplateWord(kParamSetVariable, kTypeInteger), kCtxParameter)) RaiseError(612);
    AppendCurrentCode(subs);
    ++n;
    const int ch = InputSkipBlanks();
    InputGetChar();
    if (ch == ')') break;
    if (ch != ',' || n == 2) RaiseError(612);
  }
  pieces.push_back(n);
  pieces.insert(pieces.end(), subs.begin(), subs.end());
  if (InputSkipBlanks() != '=') RaiseSyntaxError(105);
  InputGetChar();
  // The right side is compiled once and run again for each element, with the subscript variables
  // changed in between.
  if (!CompileExpression(kTypeAny, kCtxLast)) RaiseSyntaxError(116);
  AppendCurrentCode(pieces);
  if (Compiling()) {
    EmitPieces(pieces);
    return;
  }
  int64_t* p = pieces.data();
  RunElementwise(p);
}

// ---- EXECUTE, END, HALT ----------------------------------------------------------
constexpr ParamTemplateWord kHaltTemplate[] = {TemplateWord(kParamWord, kTypeString), 0};

// ---- ENV ---------------------------------------------------------------------
// Compiled, the option text is kept in the code: [length][text, 8 characters a word].
void EnvInstruction() {
  if (Running()) {
    int64_t*& p = CurrentCode().position;
    const int64_t n = *p++;
    // The length is passed explicitly because the stored text has no terminator.
    std::string text(reinterpret_cast<const char*>(p), static_cast<size_t>(n));
    // Steps over whole words, rounding up as the compiling branch did: 10 characters occupy (10 +
    // 7) / 8 = 2 words. A different rounding would leave the run position inside the text or
    // beyond the next statement.
    p += (n + 7) / 8;
    ParseEnvironmentOptions(text.c_str());
    if (InputPeekChar() == '\n') InputGetChar();
    return;
  }
  if (!Compiling()) {
    ReadEnvironmentOptionsFromInput();
    return;
  }
  std::string text;
  for (;;) {
    const int ch = InputGetChar();
    if (ch == '\n' || ch == ';' || ch == kEndOfInput) {
      // The text stops before a newline, a semicolon or the end of input, and that character goes
      // back so the statement still ends normally.
      InputPushbackTerminator(ch);
      break;
    }
    text += static_cast<char>(ch);
  }
  // The count is in characters, not words, so that the padding of the last word can be told from
  // the text.
  AppendWord(static_cast<int64_t>(text.size()));
  // Unused bytes of the last word are zero. Empty text yields no words and only the length 0 is
  // stored; the copy is then skipped, as an empty vector may have no data pointer.
  std::vector<int64_t> words((text.size() + 7) / 8, 0);
  if (!words.empty()) std::memcpy(words.data(), text.data(), text.size());
  for (int64_t w : words) AppendWord(w);
}
}  // namespace

// Fills the list that is registered by address together with this function. The order has to match
// the kDis positions used to look the options up.
static void BuildProgrammingOptions() {
  g_display_options = {OptTyped("STO", (kParamSetVariable << 12) | kTypeString),
                       OptTyped("UNI", (kParamWord << 12) | kTypeString), OptSwitch("HOL")};
}

// Ties each instruction code to its template, option list and handler. The three declaring codes
// share one handler, which tells them apart by the current instruction code.
void RegisterProgrammingInstructions() {
  for (int code : {ins::DEC, ins::LOC, ins::TYP})
    RegisterInstruction(code, kFreeTemplate, nullptr, DeclareInstruction);
  RegisterInstruction(ins::DIM, kFreeTemplate, nullptr, DimensionInstruction);
  RegisterInstruction(ins::COM, kFreeTemplate, nullptr, ComputeInstruction);
  RegisterInstruction(ins::DIS, kFreeTemplate, &g_display_options, DisplayInstruction, BuildProgrammingOptions);
  RegisterInstruction(ins::ENV, kFreeTemplate, nullptr, EnvInstruction);
  RegisterInstruction(ins::FIX, kFreeTemplate, nullptr, FixedArrayInstruction);
  RegisterInstruction(ins::OVE, kFreeTemplate, nullptr, OverlayInstruction);
  RegisterInstruction(ins::EWI, kFreeTemplate, nullptr, ElementwiseInstruction);
  RegisterInstruction(ins::EXE, kFreeTemplate, nullptr, ExecuteInstruction);
  RegisterInstruction(ins::END_RES, nullptr, nullptr, EndInstruction);
  RegisterInstruction(ins::HAL, kHaltTemplate, nullptr, HaltInstruction);
  // Compiled dimension items are reached through this pointer and not through a registered
  // handler, so it has to be set before a program containing one is run.
  g_run_dimension = RunDimensionOpcode;
  InstallProgramCompiler();
}

// Brings together the registration of the instruction groups and the built-in functions, so
// startup code needs a single call. A new group has to be added here to become known to the
// interpreter by this route.
void RegisterAllInstructions() {
  RegisterProgrammingInstructions();
  RegisterSeriesSettingInstructions();
  RegisterSeriesInstructions();
  RegisterCorrelationInstructions();
  RegisterEnvironmentInstructions();
  RegisterSystemInstructions();
  RegisterRepInstruction();
  RegisterInstrumentsInstruction();
  RegisterEquationDefinitionInstructions();
  RegisterEquationModificationInstructions();
  RegisterBuiltinFunctions();
  RegisterOptimiseInstructions();
}
