#include "core/program/progcompile.h"

#include <cstring>
#include <deque>
#include <memory>

#include "core/base/asciichars.h"
#include "core/io/charinput.h"
#include "core/base/dynarray.h"
#include "core/program/envopts.h"
#include "core/workspace/equations.h"
#include "core/base/errors.h"
#include "core/lang/formulas.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprhost.h"
#include "core/io/inputstack.h"
#include "core/program/instable.h"
#include "core/io/iounits.h"
#include "core/program/lagcards.h"
#include "core/base/mem.h"
#include "core/program/options.h"
#include "core/base/output.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "core/program/toplevel.h"
#include "core/base/typecodes.h"

namespace {
constexpr int kMaxLevels = 4;
constexpr int kMaxBranches = 50;
constexpr int kMaxLabels = 20;
constexpr int kMaxBlocks = 100;
constexpr int kMaxChoices = 12;

struct Block {
  int32_t code;
  bool loop;
  bool explicit_;
  bool body_pending;
  int32_t first;
  int32_t second;
  int32_t pushed_at;
  int32_t choices;  // MENU: choices so far
};

struct PendingBranch {
  std::string name;
  int32_t target;
  int32_t depth;
  bool resolved;
};

struct Label {
  std::string name;
  int32_t pos;
  int32_t depth;
};

struct LevelSnapshot;

struct Level {
  DynArray* code = nullptr;
  DynArray* local = nullptr;
  SymbolTable* table = nullptr;
  int32_t param_end = 0;
  int32_t entry = 6;
  int32_t statements = 0;
  std::vector<PendingBranch> branches;
  std::vector<Label> labels;
  std::vector<Block> blocks;
  std::string name;
  std::vector<int32_t> lines;  // {code position, line} of each statement
  int32_t outer_code = 0;
  int32_t open_line = 0;
  int32_t statement_start = 0;
  ProcRecord* proc = nullptr;
  int32_t last_option = 0;  // position of the last OPTION record (0 none)
  int input_depth = 0;      // the input level the compilation reads from
  bool opened = false;      // the statement that opened the level compiled
  // The global entry a PROCEDURE or FUNCTION header replaced, put back when the
  // compilation is given up.
  bool had_prior_global = false;
  SymbolEntry prior_global{};
  // The state before the statement being compiled, for the roll-back of a failed one.
  std::shared_ptr<LevelSnapshot> snapshot;
};

// What rolls a failed statement back. Its cost does not grow with the
// statements compiled before: of the code array only its length is kept and
// the words the statement changes below it (jump and count fix-ups, option
// chains), with their earlier values; of the line table and of the procedure's
// locals and option slots, which are only appended to, their lengths; the
// local symbols it defines, as the symbol journal records them. The local
// area is copied: it grows with declarations only, and instructions write
// into it in many places.
struct LevelSnapshot {
  Level state;  // with an empty line table
  size_t lines = 0;
  int32_t code_length = 0;
  std::vector<std::pair<int32_t, int64_t>> patched;  // position, value before
  std::vector<int64_t> local;
  std::vector<SymbolChange> symbols;
  ProcRecord proc;  // with no locals or option slots
  size_t proc_locals = 0;
  size_t proc_option_slots = 0;
  std::string held_label;
  bool have_label = false;
};

std::vector<Level> g_levels;
std::deque<std::unique_ptr<ProcRecord>> g_procs;
std::string g_held_label;
bool g_have_label = false;
// ELSE leaves the rest of its line as its body's statement: a failure there rolls
// back the ELSE too, as the line was typed as one.
bool g_else_body_follows = false;

Level& Top() { return g_levels.back(); }

// The symbol journal follows the open level's snapshot: set whenever levels
// or snapshots change, before a snapshot it points into can go.
void AttachSymbolJournal() {
  if (g_levels.empty() || !g_levels.back().snapshot) {
    SetSymbolJournal(nullptr, nullptr);
    return;
  }
  SetSymbolJournal(g_levels.back().table, &g_levels.back().snapshot->symbols);
}
DynArray* Code() { return Top().code; }
int32_t Pos() { return IntArrayCount(Code()); }
void Emit(int64_t w) { IntArrayAppend(Code(), w); }
int64_t At(int32_t pos) { return IntArrayAt(Code(), pos); }
// Changes a word already in the code array; a word that stood before the
// statement began keeps its earlier value for the roll-back.
void Patch(int32_t pos, int64_t value) {
  Level& L = Top();
  if (L.snapshot && pos < L.snapshot->code_length) L.snapshot->patched.emplace_back(pos, At(pos));
  IntArrayAt(L.code, pos) = value;
}
int32_t Depth() { return static_cast<int32_t>(Top().blocks.size()); }

int32_t CurrentLine() {
  int64_t offset = 0;
  int32_t line = 0;
  GetInputPosition(&offset, &line);
  return line;
}

void PushBlock(int32_t code, bool loop, bool explicit_, int32_t first, int32_t second) {
  if (static_cast<int>(Top().blocks.size()) >= kMaxBlocks) RaiseSyntaxError(1035, kMaxBlocks);
  Top().blocks.push_back(Block{code, loop, explicit_, true, first, second, Pos(), 0});
}

bool LineEnded() {
  const int ch = InputSkipBlanks();
  return ch == '\n' || ch == kEndOfInput;
}

void NeedText(const char* usage) {
  if (LineEnded()) RaiseSyntaxError(303, usage);
}

std::string UpperName(const char* name) {
  std::string s(name);
  for (char& c : s) c = static_cast<char>(AsciiToUpper(static_cast<unsigned char>(c)));
  return s;
}

// Compiles one expression and appends its code block.
void CompileInto(int template_word, int context, int error_if_none = 0) {
  if (!CompileExpression(template_word, context)) {
    if (error_if_none) RaiseSyntaxError(error_if_none);
    RaiseSyntaxError(116);
  }
  AppendExpressionToCode();
}

// ---- labels and branches ----------------------------------------------------
void DefineLabel(const std::string& name, int32_t pos) {
  Level& L = Top();
  for (const Label& l : L.labels)
    if (l.name == name) RaiseError(1009, name);
  if (static_cast<int>(L.labels.size()) >= kMaxLabels) RaiseSyntaxError(1036, kMaxLabels);
  L.labels.push_back(Label{name, pos, Depth()});
  for (PendingBranch& b : L.branches) {
    if (b.resolved || b.name != name) continue;
    if (b.depth < Depth()) RaiseError(1011, name);
    Patch(b.target, pos);
    b.resolved = true;
  }
}

void CompileBranch(const std::string& name) {
  Level& L = Top();
  for (const Label& l : L.labels) {
    if (l.name != name) continue;
    if (l.depth > Depth()) RaiseError(1011, name);
    Emit(prog::Jump);
    Emit(l.pos);
    return;
  }
  Emit(prog::Jump);
  const int32_t target = Pos();
  Emit(0);
  for (PendingBranch& b : L.branches) {
    if (b.resolved) {
      b = PendingBranch{name, target, Depth(), false};
      return;
    }
  }
  if (static_cast<int>(L.branches.size()) >= kMaxBranches) RaiseSyntaxError(1037, kMaxBranches);
  L.branches.push_back(PendingBranch{name, target, Depth(), false});
}

void FinishLevel();

void CloseBlock() {
  Level& L = Top();
  const Block b = L.blocks.back();
  const int32_t new_depth = Depth() - 1;
  for (PendingBranch& br : L.branches) {
    if (br.resolved) continue;
    if (b.loop && br.depth > new_depth && (br.name == "__NEXT" || br.name == "__BREAK")) {
      Patch(br.target, br.name == "__NEXT" ? b.first : b.second);
      br.resolved = true;
      continue;
    }
    if (br.depth > new_depth) br.depth = new_depth;
  }
  for (Label& l : L.labels)
    if (l.depth > new_depth) l.depth = 1000;
  L.blocks.pop_back();
  if (L.blocks.empty()) FinishLevel();
}

void CloseImplicit(Block& b) {
  switch (b.code) {
    case blk::While:
    case blk::Until:
      Emit(prog::Jump);
      Emit(b.first);
      Patch(b.second, Pos());
      b.second = Pos();
      break;
    case blk::If:
    case blk::Else: {
      int32_t link = b.second;
      while (link) {
        const int32_t next = static_cast<int32_t>(At(link));
        Patch(link, Pos());
        link = next;
      }
      if (b.first) Patch(b.first, Pos());
      break;
    }
    case blk::Choice:
      Emit(prog::Jump);
      Emit(b.second);
      break;
    default: break;
  }
  CloseBlock();
}

void UnwindBlocks(int32_t c) {
  while (!g_levels.empty() && !Top().blocks.empty()) {
    Block& b = Top().blocks.back();
    if (b.code == blk::Menu && c != ins::CHO && c != ins::END) RaiseSyntaxError(1006);
    if (b.explicit_) return;
    if (b.body_pending) {
      if (!(b.code == blk::Choice && (c == ins::CHO || c == ins::END))) {
        b.body_pending = false;
        return;
      }
    }
    if (b.code == blk::If && c == ins::ELS) return;
    const size_t levels = g_levels.size();
    CloseImplicit(b);
    if (g_levels.size() != levels) return;
  }
}

// ---- finishing a level ---------------------------------------------------------
void StoreFinished(Level& L, ProcRecord* rec) { rec->code.Adopt(L.code); }

void FinishLevel() {
  Level& L = Top();
  for (const PendingBranch& b : L.branches)
    if (!b.resolved) RaiseSyntaxError(1008, b.name);
  const bool procedure = L.outer_code == blk::Procedure || L.outer_code == blk::Function;
  if (!procedure) {
    if (L.statements <= 1) L.entry = Pos();
    Emit(prog::Return);
  }
  Patch(1, L.entry);
  Patch(2, Pos());
  const int32_t local_start = Pos();
  IntArrayAppendArray(L.code, L.local);
  // The line table stays beside the code, where the code would have it.
  const int32_t table_pos = Pos();
  Patch(4, table_pos);
  ProcRecord* rec = L.proc;
  if (!rec) {
    rec = new ProcRecord();  // freed when its input level is popped
    rec->is_block = true;
    rec->name = "loop/block";
  }
  rec->local_start = local_start;
  rec->local_length = table_pos - local_start;
  rec->lines.assign(L.lines.begin(), L.lines.end());
  std::vector<int32_t>().swap(L.lines);
  StoreFinished(L, rec);
  rec->defined = true;
  DynArrayFree(L.code);
  DynArrayFree(L.local);
  SetSymbolJournal(nullptr, nullptr);
  // The code refers to its locals by position: their names are not needed
  // once the level is finished.
  SymTableFree(L.table);
  g_levels.pop_back();
  InvalidateEchoMode();
  AttachSymbolJournal();
  if (g_levels.empty()) {
    SetCurrentLocalTable(nullptr);
    if (procedure) {
      SetInterpreterMode(kModeTopLevel);
    } else {
      PushInputCode(rec, rec->code.data());
      rec->outer_frame = HostLocalFrame();
      HostSetLocalFrame(rec->code.data() + rec->local_start);
    }
  } else {
    SetCurrentLocalTable(Top().table);
    SetInterpreterMode(kModeCompiling);
  }
}

// ---- slots -------------------------------------------------------------------
int32_t NewSlot(uint16_t declared) {
  DynArray* local = Top().local;
  const int32_t pos = IntArrayCount(local);
  IntArrayAppend(local, declared);
  IntArrayAppend(local, 0);
  IntArrayAppend(local, 0);
  IntArrayAppend(local, 0);
  return pos;
}

bool IsSeriesOrEquation(uint16_t type) {
  return (type & 0xFFF) == kTypeEquation || TypeAggregate(type & 0xFFF) == kAggSeries;
}

void GiveOwnStorage(ProcSlotInfo& slot) {
  if (slot.by_address || IsSeriesOrEquation(slot.type)) return;
  const int32_t words = (VarStorageSize(slot.type & 0xFFF) + 7) / 8;
  slot.own_pos = ReserveLocalWords(words < 1 ? 1 : words);
}

// ---- statements --------------------------------------------------------------
void ReadName(char* name, int error) {
  InputSkipBlanks();
  if (!ReadSymbolName(name)) RaiseSyntaxError(error);
}

void CompileProcedureHeader(bool function) {
  Level& L = Top();
  if (!L.blocks.empty()) RaiseSyntaxError(1017);
  NeedText(function ? "FUNCTION funcname parameters" : "PROCEDURE procname parameters");
  char name[17] = {};
  ReadName(name, 112);
  const std::string upper = UpperName(name);
  // Only another procedure or function may be replaced by the new one.
  SymbolEntry prior{};
  const bool had_prior = SymFind(upper.c_str(), &prior, GlobalSymbolTable()) != nullptr;
  if (had_prior && prior.kind != kSymProcedure && prior.kind != kSymUserFunction && prior.kind != kSymProcedurePending &&
      prior.kind != kSymProcedureFailed)
    RaiseSymbolTypeClash(prior.kind, prior.type, upper.c_str());
  ProcRecord* rec = NewProcRecord();
  rec->name = upper;
  rec->is_function = function;
  L.proc = rec;
  L.name = upper;
  L.outer_code = function ? blk::Function : blk::Procedure;
  std::memset(IntArrayData(L.local) + 1, 0, 32);
  std::strncpy(reinterpret_cast<char*>(IntArrayData(L.local) + 1), upper.c_str(), 16);
  Patch(0, 1);
  if (function) {
    const int32_t slot = NewSlot(0x2002);
    SymDefine(upper.c_str(), kSymLocalByAddress, kTypeReal, SymDataFromNumber(slot), kDefineLocal);
    rec->params.push_back(ProcSlotInfo{slot, -1, kTypeReal, false});
    Emit(slot);
  }
  for (;;) {
    int ch = InputSkipBlanks();
    if (ch == '\n' || ch == kEndOfInput) break;
    if (ch == ',') {
      InputGetChar();
      continue;
    }
    char param[17] = {};
    if (!ReadSymbolName(param)) RaiseSyntaxError(112);
    const uint16_t type = function ? kTypeReal : kTypeInteger;
    const int32_t slot = NewSlot(type);
    SymDefine(UpperName(param).c_str(), kSymParamByValue, type, SymDataFromNumber(slot), kDefineLocal);
    rec->params.push_back(ProcSlotInfo{slot, -1, type, false});
    Emit(slot);
  }
  Patch(3, static_cast<int64_t>(rec->params.size()));
  L.param_end = IntArrayCount(L.local);
  PushBlock(function ? 2 : 1, false, true, 0, 0);
  --L.statements;
  // Known by its name once the header is whole (the body may call it).
  L.had_prior_global = had_prior;
  L.prior_global = prior;
  SymDefine(upper.c_str(), function ? kSymUserFunction : kSymProcedure, function ? kTypeReal : 0, rec, kDefineGlobal);
}

void CompileDo() {
  NeedText("DO index=startvalue,endvalue[,increment]");
  Emit(prog::DoSetup);
  CompileInto(TemplateWord(kParamSetVariable, kTypeInteger), kCtxBeforeEqual, 103);
  if (InputSkipBlanks() != '=') RaiseSyntaxError(105);
  InputGetChar();
  CompileInto(kTypeInteger, kCtxComma);
  if (InputSkipBlanks() != ',') RaiseSyntaxError(120, ",");
  InputGetChar();
  CompileInto(kTypeInteger, kCtxComma);
  if (InputSkipBlanks() == ',') {
    InputGetChar();
    Emit(prog::Evaluate);
    CompileInto(kTypeInteger, kCtxComma);
  } else {
    Emit(0);
  }
  const int32_t step = Pos();
  Emit(prog::DoStep);
  Emit(0);
  Emit(0);
  Emit(0);
  Emit(0);
  PushBlock(blk::Do, true, true, step, step + 4);
}

void CompileDoFor() {
  NeedText("DOFOR index = list of values");
  uint16_t type = kTypeInteger;
  const bool bracketed = InputPeekChar() == '[';
  if (bracketed) {
    InputGetChar();
    char word[64] = {};
    size_t n = 0;
    for (;;) {
      const int ch = InputGetChar();
      if (ch == ']') break;
      if (ch == '\n' || ch == kEndOfInput) RaiseSyntaxError(110);
      if (n + 1 < sizeof word) word[n++] = static_cast<char>(ch);
    }
    type = ParseTypeNameText(word);
  }
  char name[17] = {};
  InputSkipBlanks();
  if (!ReadSymbolName(name)) RaiseSyntaxError(103);
  SymbolEntry e{};
  bool declared = false;
  if (SymLookup(name, &e, kLookupAll)) {
    if (!SymIsVariableKind(e.kind)) RaiseSymbolTypeClash(e.kind, e.type, name);
    type = e.type & 0xFFF;
    declared = true;
  }
  const int32_t elem = DoForElementSize(type);
  const int32_t storage = VarStorageSize(type);
  Emit(prog::DoForSetup);
  Emit(type);
  Emit(elem);
  const int32_t count_pos = Pos();
  Emit(0);
  InputUnreadString(name);
  CompileInto(TemplateWord(kParamSetVariable, type), kCtxBeforeEqual, 103);
  if (InputSkipBlanks() != '=') RaiseSyntaxError(105);
  InputGetChar();
  int32_t count = 0;
  // An index of no declaration and no bracket is INTEGER: a value of another
  // type says how to ask for its type.
  const std::string index_name = UpperName(name);
  struct Hint {
    explicit Hint(const char* name) { SetUndeclaredIndexHint(name); }
    ~Hint() { SetUndeclaredIndexHint(nullptr); }
  } hint(declared || bracketed ? nullptr : index_name.c_str());
  try {
    for (;;) {
      const int ch = InputSkipBlanks();
      if (ch == '\n' || ch == kEndOfInput) break;
      char word[4] = {};
      PeekWordPrefix(3, word);
      if (AsciiToUpper(static_cast<unsigned char>(word[0])) == 'T' && AsciiToUpper(static_cast<unsigned char>(word[1])) == 'O' &&
          (word[2] == 0 || word[2] == ' ' || word[2] == '\t')) {
        // The range word of a list: its marker value. Lists of other types have
        // no ranges: their TO would be a value like any other.
        if (!ListTypeHasRanges(type)) RaiseSyntaxError(508);
        InputGetChar();
        InputGetChar();
        InputUnreadString("-32766 ");
      }
      if (!CompileExpression(type | 0x8000, kCtxParameter)) break;
      AppendExpressionToCode();
      ++count;
    }
  } catch (...) {
    // The failed statement leaves no index behind that its values did not
    // fit, so that it can be typed again as the message says.
    if (!declared) SymDelete(index_name.c_str());
    throw;
  }
  Patch(count_pos, count);
  const int32_t nine = Pos();
  Emit(prog::DoForStep);
  Emit(0);
  Emit(prog::DoForExit);
  Emit(0);
  Emit(type);
  Emit(elem);
  Emit(storage);
  const bool by_address = TypeAggregate(type) != kAggScalar || type == kTypeEquation || type == kTypeModel ||
                          type == kTypeParmset;
  Emit(by_address ? 1 : 0);
  Emit(0);  // run-time state
  Patch(nine + 1, Pos());
  PushBlock(blk::DoFor, true, true, nine, nine + 3);
}

void CompileCondition() {
  CompileInto(kTypeAny, kCtxBrace);
  // A "{" after the condition opens the body: it stays for the next statement.
  if (InputSkipBlanks() == '{') InputUnreadChar(';');
}

void CompileWhile() {
  NeedText("WHILE condition");
  const int32_t start = Pos();
  Emit(prog::Evaluate);
  CompileCondition();
  Emit(prog::JumpIfFalse);
  const int32_t exit = Pos();
  Emit(0);
  PushBlock(blk::While, true, false, start, exit);
}

void CompileUntil() {
  NeedText("UNTIL condition");
  Emit(prog::Jump);
  const int32_t jump = Pos();
  Emit(0);
  const int32_t test = Pos();
  Emit(prog::Evaluate);
  CompileCondition();
  Emit(prog::JumpIfTrue);
  const int32_t exit = Pos();
  Emit(0);
  Patch(jump, Pos());
  PushBlock(blk::Until, true, false, test, exit);
}

void CompileIf() {
  NeedText("IF condition");
  int32_t chain = 0;
  Level& L = Top();
  if (!L.blocks.empty() && L.blocks.back().code == blk::Else) {
    chain = L.blocks.back().second;
    L.blocks.pop_back();
  }
  Emit(prog::Evaluate);
  CompileCondition();
  Emit(prog::JumpIfFalse);
  const int32_t target = Pos();
  Emit(0);
  PushBlock(blk::If, false, false, target, chain);
}

void CompileElse() {
  Level& L = Top();
  if (L.blocks.empty() || L.blocks.back().code != blk::If) RaiseSyntaxError(1004);
  Block& b = L.blocks.back();
  Emit(prog::Jump);
  const int32_t link = Pos();
  Emit(b.second);
  if (b.first) Patch(b.first, Pos());
  b.code = 11;
  b.second = link;
  b.first = 0;
  b.body_pending = true;
  const int next = InputSkipBlanks();
  g_else_body_follows = next != '\n' && next != kEndOfInput;
  InputUnreadChar(';');
}

void CompileMenu() {
  NeedText("MENU  menu description");
  Emit(prog::Menu);
  CompileInto(kTypeString, kCtxLast);
  const int32_t first = Pos();
  Emit(0);
  Emit(prog::Jump);
  const int32_t exit = Pos();
  Emit(0);
  PushBlock(blk::Menu, false, true, first, exit);
}

void CompileChoice() {
  Level& L = Top();
  if (L.blocks.empty() || L.blocks.back().code != blk::Menu) RaiseSyntaxError(1005);
  NeedText("CHOICE  choice identifier");
  Block& menu = L.blocks.back();
  if (++menu.choices > kMaxChoices) RaiseSyntaxError(1038, kMaxChoices);
  // Walk the chain to its last link.
  int32_t link = menu.first;
  while (At(link) != 0) link = static_cast<int32_t>(At(link));
  Patch(link, Pos());
  const int32_t exit_jump = menu.second - 1;
  Emit(0);
  CompileInto(kTypeString, kCtxLast);
  PushBlock(blk::Choice, false, false, 0, exit_jump);
}

bool InsideLoop() {
  for (const Block& b : Top().blocks)
    if (b.loop) return true;
  return false;
}

void EndBlock() {
  // Words after END (END DO, END PROCEDURE) only comment it.
  SkipRestOfStatement();
  Level& L = Top();
  if (L.blocks.empty()) RaiseSyntaxError(1001);
  Block& b = L.blocks.back();
  switch (b.code) {
    case blk::Procedure:
    case blk::Function: {
      if (L.statements <= 1) L.entry = Pos();
      Emit(prog::Return);
      ProcRecord* rec = L.proc;
      for (size_t k = 0; k < rec->params.size(); ++k) {
        ProcSlotInfo& s = rec->params[k];
        if (rec->is_function && k == 0) {
          // The value slot carries the result: storage of its own.
          const int32_t words = (VarStorageSize(s.type & 0xFFF) + 7) / 8;
          s.own_pos = ReserveLocalWords(words < 1 ? 1 : words);
          continue;
        }
        GiveOwnStorage(s);
      }
      CloseBlock();
      return;
    }
    case blk::Do:
    case blk::DoFor:
    case blk::Loop:
    case blk::Find:
      Emit(prog::Jump);
      Emit(b.first);
      [[fallthrough]];
    case blk::Menu:
      if (b.code != blk::Loop) {
        Patch(b.second, Pos());
        b.second = b.code == blk::DoFor ? b.second - 1 : Pos();
      } else {
        b.second = Pos();
      }
      CloseBlock();
      return;
    case blk::Begin: CloseBlock(); return;
    default: RaiseSyntaxError(1001);
  }
}

void CompileOption() {
  Level& L = Top();
  if (L.blocks.empty() || L.blocks.front().code != blk::Procedure) RaiseSyntaxError(1020, "OPTION");
  --L.statements;
  if (L.statements > 0) RaiseSyntaxError(1002);
  NeedText("OPTION  type  name  default  (list of choices)");
  char key[4] = {};
  PeekWordPrefix(3, key);
  for (char& c : key) c = static_cast<char>(AsciiToUpper(static_cast<unsigned char>(c)));
  int kind = 0;  // 0 switch, -n choice, else a type word
  bool is_choice = false;
  uint16_t type = kTypeInteger;
  if (std::strcmp(key, "SWI") == 0) {
    SkipIdentifierChars();
  } else if (std::strcmp(key, "CHO") == 0) {
    SkipIdentifierChars();
    is_choice = true;
  } else {
    CommandReaderTypeSource source;
    type = ParseTypeName(source);
    kind = type;
  }
  bool by_address = false;
  if (InputSkipBlanks() == '*') {
    InputGetChar();
    if (kind == 0) ReportWarning(1013);
    else by_address = true;
  }
  char name[17] = {};
  InputSkipBlanks();
  if (!ReadSymbolName(name)) RaiseSyntaxError(103);
  const std::string upper = UpperName(name);
  if (kind != 0 && by_address) kind |= IsSeriesOrEquation(type) ? 0x1000 : 0x3000;
  const int32_t slot = NewSlot(kind == 0 ? static_cast<uint16_t>(kTypeInteger) : type);
  const int32_t record = Pos();
  Emit(0);
  Emit(slot);
  Emit(0);
  int64_t packed = 0;
  std::memcpy(&packed, upper.c_str(), upper.size() < 3 ? upper.size() : 3);
  Emit(packed);
  const int32_t kind_pos = Pos();
  Emit(kind);
  if (kind == 0 && !is_choice) {
    if (LineEnded()) Emit(0);
    else CompileInto(kTypeInteger, kCtxParameter);
  } else if (is_choice) {
    if (LineEnded()) RaiseSyntaxError(303, "OPTION  type  name  default  (list of choices)");
    CompileInto(kTypeInteger, kCtxParameter);
    int n = 0;
    for (;;) {
      if (LineEnded()) break;
      char word[4] = {};
      PeekWordPrefix(3, word);
      SkipIdentifierChars();
      if (!word[0]) {
        InputGetChar();
        continue;
      }
      int64_t w = 0;
      for (int i = 0; i < 3 && word[i]; ++i) word[i] = static_cast<char>(AsciiToUpper(static_cast<unsigned char>(word[i])));
      std::memcpy(&w, word, std::strlen(word));
      Emit(w);
      ++n;
    }
    if (n == 0) RaiseSyntaxError(303, "OPTION  type  name  default  (list of choices)");
    Patch(kind_pos, -n);
  } else {
    if (LineEnded()) Emit(0);
    else CompileInto(kind, kCtxParameter);
  }
  ProcRecord* rec = L.proc;
  ProcSlotInfo info{slot, -1, kind == 0 || is_choice ? static_cast<uint16_t>(kTypeInteger) : type, by_address};
  if (kind == 0 || is_choice) {
    SymDefine(upper.c_str(), kSymOptionSwitch, kTypeInteger, SymDataFromNumber(slot + 1), kDefineLocal);
  } else if (by_address) {
    SymDefine(upper.c_str(), kSymLocalByAddress, type, SymDataFromNumber(slot), kDefineLocal);
  } else {
    GiveOwnStorage(info);
    SymDefine(upper.c_str(), kSymParamByValue, type, SymDataFromNumber(slot), kDefineLocal);
  }
  rec->option_slots.push_back(info);
  // Chain it; a repeated key only warns.
  for (int32_t r = static_cast<int32_t>(At(5)); r; r = static_cast<int32_t>(At(r)))
    if (At(r + 3) == packed) ReportWarning(1023, upper.substr(0, 3), L.name);
  if (L.last_option) Patch(L.last_option, record);
  else Patch(5, record);
  L.last_option = record;
}

void CompileCardsData() {
  for (int64_t word : CompileCardsFields()) Emit(word);
}

void CompileDirective(int32_t code) {
  Level& L = Top();
  switch (code) {
    case ins::PRO: CompileProcedureHeader(false); break;
    case ins::FUN: CompileProcedureHeader(true); break;
    case ins::BEG:
      PushBlock(blk::Begin, false, true, 0, 0);
      --L.statements;
      break;
    case ins::MEN: CompileMenu(); break;
    case ins::DO: CompileDo(); break;
    case ins::DOF: CompileDoFor(); break;
    case ins::LOO: PushBlock(blk::Loop, true, true, Pos(), 0); break;
    case ins::WHI: CompileWhile(); break;
    case ins::UNT: CompileUntil(); break;
    case ins::IF: CompileIf(); break;
    case ins::ELS: CompileElse(); break;
    case ins::CHO: CompileChoice(); break;
    case ins::BRA: {
      NeedText("BRANCH label");
      char name[17] = {};
      if (!ReadSymbolName(name)) RaiseSyntaxError(303, "BRANCH label");
      CompileBranch(UpperName(name));
      break;
    }
    case ins::NEX:
    case ins::BRE:
      if (!InsideLoop()) RaiseSyntaxError(1007);
      CompileBranch(code == ins::NEX ? "__NEXT" : "__BREAK");
      break;
    case ins::RET: Emit(prog::Return); break;
    case ins::EXI:
    case ins::END: EndBlock(); break;
    case ins::CAR: CompileCardsData(); break;
    case ins::OPT: CompileOption(); break;
    default: break;  // NOT: nothing
  }
}

void CompileDataLine(bool numeric) {
  if (g_have_label) RaiseSyntaxError(1010);
  const int32_t start = Pos();
  Emit(numeric ? prog::NumericData : prog::HashData);
  Emit(0);
  Emit(0);
  int32_t count = 0;
  const int32_t card = numeric ? 0 : NextCardIndex();
  if (!numeric) InputGetChar();  // '#'
  for (;;) {
    const int ch = InputSkipBlanks();
    if (ch == '\n' || ch == kEndOfInput) break;
    if (numeric) {
      if (!CompileExpression(kTypeReal, kCtxParameter)) break;
      const int type = RunExpression(CurrentExpressionCode().data());
      double d = EvalResultCell()->d;
      if ((type & 0xFFF) == kTypeInteger) d = EvalResultCell()->i;
      int64_t w = 0;
      std::memcpy(&w, &d, 8);
      Emit(w);
      Emit(0);
      ++count;
      continue;
    }
    if (ch == '*' || ch == '/') {
      InputGetChar();
      Emit(0);
      count += 1;
      if (ch == '/') Emit(0), count += 1;
      continue;
    }
    if (!CompileExpression(CardFieldWord(card, count, kTypeAny), kCtxParameter)) break;
    AppendExpressionToCode();
    ++count;
  }
  Patch(start + 1, Pos() - start);
  Patch(start + 2, count);
}

void CompileInstruction() {
  OptionList* options = nullptr;
  const ParamTemplateWord* tmpl = nullptr;
  RecognizeInstruction(&options, &tmpl);
  const int32_t code = CurrentInstructionCode;
  UnwindBlocks(code);
  if (g_levels.empty()) return;
  if (g_have_label) {
    g_have_label = false;
    DefineLabel(g_held_label, Pos());
  }
  if (code > ins::kLastCompilerStatement) BeginInstructionCards(code);
  if (code <= ins::kLastCompilerStatement) {
    CompileDirective(code);
    if (GetInterpreterMode() == kModeCompiling) SkipRestOfStatement();
    return;
  }
  Emit(CurrentInstructionIndex);
  ParseOptions(options, kOptionsCompile);
  bool reads_rest = false;
  ParseInstructionParameters(tmpl, &reads_rest);
  if (reads_rest) {
    const InstructionRecord& r = InstructionTable()[CurrentInstructionIndex];
    if (r.handler) DispatchInstruction();
    else SkipRestOfStatement();
  } else {
    SkipRestOfStatement();
  }
}

// Keeps what the statement about to be compiled may change, when a failure of it is
// rolled back rather than ending the compilation: input typed at an interactive level
// that stays when an error pops the input sources.
void TakeSnapshot(Level& L) {
  SetSymbolJournal(nullptr, nullptr);
  L.snapshot.reset();
  const InputSourceEntry* input = InputLevel(GetInputDepth() - 1);
  if (!InteractiveFlag || !input || input->kind != 1 || !input->interactive || input->close_on_pop) return;
  auto snap = std::make_shared<LevelSnapshot>();
  {
    std::vector<int32_t> lines = std::move(L.lines);
    snap->state = L;
    L.lines = std::move(lines);
  }
  snap->lines = L.lines.size();
  snap->code_length = IntArrayCount(L.code);
  snap->local.assign(IntArrayData(L.local), IntArrayData(L.local) + IntArrayCount(L.local));
  if (L.proc) {
    std::vector<ProcLocalInfo> locals = std::move(L.proc->locals);
    std::vector<ProcSlotInfo> option_slots = std::move(L.proc->option_slots);
    snap->proc = *L.proc;
    L.proc->locals = std::move(locals);
    L.proc->option_slots = std::move(option_slots);
    snap->proc_locals = L.proc->locals.size();
    snap->proc_option_slots = L.proc->option_slots.size();
  }
  snap->held_label = g_held_label;
  snap->have_label = g_have_label;
  L.snapshot = std::move(snap);
  AttachSymbolJournal();
}

void RestoreSnapshot(Level& L) {
  const std::shared_ptr<LevelSnapshot> snap = L.snapshot;
  DynArray* code = L.code;
  DynArray* local = L.local;
  SymbolTable* table = L.table;
  std::vector<int32_t> lines = std::move(L.lines);
  L = snap->state;
  L.code = code;
  L.local = local;
  L.table = table;
  L.snapshot = snap;
  lines.resize(snap->lines);
  L.lines = std::move(lines);
  // Statements only append and patch: the words past the old length go, and
  // the patched ones get their earlier values back, latest change first.
  if (IntArrayCount(code) > snap->code_length) IntArraySetCount(code, snap->code_length);
  for (auto p = snap->patched.rbegin(); p != snap->patched.rend(); ++p) IntArrayAt(code, p->first) = p->second;
  snap->patched.clear();
  IntArrayClear(local);
  IntArrayAppendFrom(local, static_cast<int32_t>(snap->local.size()), snap->local.data());
  UndoSymbolChanges(table, snap->symbols);
  if (L.proc) {
    std::vector<ProcLocalInfo> locals = std::move(L.proc->locals);
    std::vector<ProcSlotInfo> option_slots = std::move(L.proc->option_slots);
    *L.proc = snap->proc;
    locals.resize(snap->proc_locals);
    option_slots.resize(snap->proc_option_slots);
    L.proc->locals = std::move(locals);
    L.proc->option_slots = std::move(option_slots);
  }
  g_held_label = snap->held_label;
  g_have_label = snap->have_label;
}

void CompileStatement() {
  Level& L = Top();
  if (L.statements == 0) L.entry = Pos();
  if (!g_else_body_follows || !L.snapshot) TakeSnapshot(L);
  g_else_body_follows = false;
  L.statement_start = Pos();
  const int ch = SkipToNextStatement();
  if (ch == kEndOfInput) {
    QuitFlag = 1;
    RaiseSyntaxError(1034, L.name.empty() ? std::string("loop/block") : L.name);
  }
  if (ch == 0) {
    // A file sourced from running code ended inside the block: the code goes
    // on below it, so the block can never be closed.
    if (GetInterpreterMode() == kModeRunning) {
      const std::string name = L.name.empty() ? std::string("loop/block") : L.name;
      FreeCompileLevels();
      RaiseError(1034, name);
    }
    return;
  }
  InputSetContinuation(true);
  ++L.statements;
  const int32_t line = CurrentLine() - L.open_line + 1;
  L.lines.push_back(Pos());
  L.lines.push_back(line);
  int c = ch;
  if (c == ':') {
    InputGetChar();
    char name[17] = {};
    if (!ReadSymbolName(name)) RaiseSyntaxError(103);
    g_held_label = UpperName(name);
    g_have_label = true;
    c = InputSkipBlanks();
    if (c == '\n' || c == kEndOfInput) {
      --L.statements;
      L.lines.resize(L.lines.size() - 2);
      return;
    }
  }
  if (c == '\n' || c == ')') return;
  if (c == '#') {
    CompileDataLine(false);
    return;
  }
  if (AsciiIsAlpha(c) || c == '@' || c == '{' || c == '}' || c == '%') {
    CompileInstruction();
    return;
  }
  if (c == '-' || c == '+' || c == '.' || AsciiIsDigit(c)) {
    CompileDataLine(true);
    return;
  }
  RaiseSyntaxError(302);
}

bool CompileEchoDecider(int ch, bool at_line_start);
bool (*g_previous_decider)(int, bool) = nullptr;

// Appends v to p with at least digits digits, zero-padded (v is not negative).
char* PutZeroPadded(char* p, int32_t v, int digits) {
  char tmp[12];
  int n = 0;
  do {
    tmp[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  for (int k = n; k < digits; ++k) *p++ = '0';
  while (n > 0) *p++ = tmp[--n];
  return p;
}

// "(dd.pppp) " before each echoed line being compiled: the block depth and the
// code position. Written directly, as it comes once per line.
[[gnu::noinline]] void WriteEchoPrefix(int32_t depth, int32_t position) {
  char text[32];
  char* p = text;
  *p++ = '(';
  p = PutZeroPadded(p, depth < 0 ? 0 : depth, 2);
  *p++ = '.';
  p = PutZeroPadded(p, position < 0 ? 0 : position, 4);
  *p++ = ')';
  *p++ = ' ';
  OutputPutText(text, static_cast<size_t>(p - text));
}

// The error environment, set where the decider is installed.
ErrorEnvironment* g_echo_env = nullptr;

[[gnu::noinline]] bool CompileEchoDeciderSlow(int ch, bool at_line_start) {
  if (GetInterpreterMode() == kModeCompiling && !g_levels.empty()) {
    const ErrorEnvironment& env = *g_echo_env;
    // The installed test, read directly when it is the standard one.
    const bool echoed = env.input_echoed == &InputIsEchoed ? EchoFlag && InputEchoState()
                                                           : env.input_echoed && env.input_echoed();
    if (!echoed) return false;
    if (at_line_start && ch != kEndOfInput) WriteEchoPrefix(Depth() + 1, Pos());
    return true;
  }
  return g_previous_decider ? g_previous_decider(ch, at_line_start) : false;
}

// The reader's echo mode while CompileEchoDecider stands: what it answers
// for a character inside a line.
uint8_t CompileEchoMode() {
  const ErrorEnvironment& env = ErrorEnv();
  if (env.echo_decider != CompileEchoDecider || env.input_echoed != &InputIsEchoed) return kEchoAsk;
  if (GetInterpreterMode() == kModeCompiling && !g_levels.empty())
    return EchoFlag && InputEchoState() ? kEchoOut : kEchoQuiet;
  return g_previous_decider == &TopLevelEchoDecider ? TopLevelEchoMode() : kEchoAsk;
}

bool CompileEchoDecider(int ch, bool at_line_start) {
  // Asked for every character read: inside a listed line the answer is yes
  // while the block is compiled and its input echoed.
  if (!at_line_start && GetInterpreterMode() == kModeCompiling && !g_levels.empty() &&
      g_echo_env->input_echoed == &InputIsEchoed && EchoFlag && InputEchoState())
    return true;
  return CompileEchoDeciderSlow(ch, at_line_start);
}

void ResetProcRecords() { g_procs.clear(); }

// A compilation given up: its buffers go, and a procedure or function it had named
// but not finished gives the name back to what it replaced.
void DropTopLevel() {
  Level& L = Top();
  if (L.proc && !L.proc->defined) {
    SymbolEntry now{};
    if (SymFind(L.proc->name.c_str(), &now, GlobalSymbolTable()) && now.data == L.proc) {
      if (L.had_prior_global)
        SymDefine(L.proc->name.c_str(), L.prior_global.kind, L.prior_global.type, L.prior_global.data, kDefineGlobal);
      else
        SymDelete(L.proc->name.c_str());
    }
  }
  DynArrayFree(L.code);
  DynArrayFree(L.local);
  SetSymbolJournal(nullptr, nullptr);
  SymTableFree(L.table);
  g_levels.pop_back();
  InvalidateEchoMode();
  AttachSymbolJournal();
}

// After an error: an interactive compilation drops the failed statement's words
// and goes on with the next line; otherwise the compilation is given up. A level
// whose input went with the error, or whose opening statement failed, is given up.
bool AbandonOrRollBack() {
  if (!InteractiveFlag || g_levels.empty() || QuitFlag) {
    FreeCompileLevels();
    return false;
  }
  while (!g_levels.empty() && (Top().input_depth > GetInputDepth() || !Top().opened || !Top().snapshot)) DropTopLevel();
  g_have_label = false;
  g_else_body_follows = false;
  if (g_levels.empty()) {
    SetCurrentLocalTable(nullptr);
    return false;
  }
  Level& L = Top();
  RestoreSnapshot(L);
  SetCurrentLocalTable(L.table);
  return true;
}
}  // namespace

CodeWords::~CodeWords() { MemFreeDetached(words_); }

void CodeWords::assign(const int64_t* first, const int64_t* last) {
  const size_t n = static_cast<size_t>(last - first);
  int64_t* words = nullptr;
  if (n > 0) {
    words = static_cast<int64_t*>(MemAllocPerm(static_cast<int64_t>(n), sizeof(int64_t)));
    MemDetachPerm(words);
    std::memcpy(words, first, n * sizeof(int64_t));
  }
  MemFreeDetached(words_);
  words_ = words;
  size_ = n;
}

void CodeWords::Adopt(DynArray* words) {
  MemFreeDetached(words_);
  size_ = static_cast<size_t>(IntArrayCount(words));
  // The buffer was made for a long block: a procedure keeps only its words.
  if (words->capacity > IntArrayCount(words) + 64)
    words->data = MemReallocPerm(words->data, IntArrayCount(words) > 0 ? IntArrayCount(words) : 1, sizeof(int64_t));
  words_ = IntArrayData(words);
  MemDetachPerm(words_);
  words->data = nullptr;
  words->capacity = 0;
  words->count = 0;
}

ProcRecord* NewProcRecord() {
  g_procs.push_back(std::make_unique<ProcRecord>());
  return g_procs.back().get();
}

bool CompilationOpen() { return !g_levels.empty(); }
DynArray* CurrentCompileCode() { return g_levels.empty() ? nullptr : Top().code; }
DynArray* CurrentLocalArea() { return g_levels.empty() ? nullptr : Top().local; }
ProcRecord* CurrentCompiledProcedure() { return g_levels.empty() ? nullptr : Top().proc; }
bool CompilingProcedure() { return !g_levels.empty() && Top().proc != nullptr; }

int32_t ReserveLocalWords(int32_t words) {
  DynArray* local = Top().local;
  const int32_t pos = IntArrayCount(local);
  for (int32_t k = 0; k < words; ++k) IntArrayAppend(local, 0);
  return pos;
}

void LinkLocalForRegistration(uint16_t type, int32_t pos) {
  const int32_t link = ReserveLocalWords(3);
  DynArray* local = Top().local;
  IntArrayAt(local, link + 1) = type;
  IntArrayAt(local, link + 2) = pos;
  int32_t last = 0;
  while (IntArrayAt(local, last) != 0) last = static_cast<int32_t>(IntArrayAt(local, last));
  IntArrayAt(local, last) = link;
}

namespace {
bool IsLocalSeries(int64_t type) { return TypeAggregate(static_cast<TypeCode>(type & 0xFFF)) == kAggSeries; }
bool IsLocalEquation(int64_t type) { return (type & 0xFFF) == kTypeEquation; }
}  // namespace

void RegisterProcedureLocals(int64_t* frame) {
  try {
    for (int64_t link = frame[0]; link != 0; link = frame[link]) {
      if (IsLocalEquation(frame[link + 1])) EquationRegister(reinterpret_cast<EquationRecord*>(&frame[frame[link + 2]]));
      if (!IsLocalSeries(frame[link + 1])) continue;
      auto* rec = reinterpret_cast<SeriesRecord*>(&frame[frame[link + 2]]);
      rec->local = 1;
      SeriesRegister(rec, rec->elementType);
    }
  } catch (...) {
    UnregisterProcedureLocals(frame);
    throw;
  }
}

void UnregisterProcedureLocals(int64_t* frame) {
  // Newest first, so each table can give its last numbers back. The chain is
  // short: it is walked again for each link rather than collected, so that a
  // call allocates nothing.
  int64_t done = 0;  // the link handled last; the chain before it remains
  while (done != frame[0]) {
    int64_t link = frame[0];
    while (frame[link] != done) link = frame[link];
    void* object = &frame[frame[link + 2]];
    if (IsLocalSeries(frame[link + 1])) SeriesUnregister(static_cast<SeriesRecord*>(object));
    if (IsLocalEquation(frame[link + 1])) EquationUnregister(static_cast<EquationRecord*>(object));
    done = link;
  }
}

void PushCompileBlock(int32_t code, bool loop, bool explicit_, int32_t first, int32_t second) {
  PushBlock(code, loop, explicit_, first, second);
}

void AppendExpressionToCode() {
  const std::vector<int64_t>& code = CurrentExpressionCode();
  IntArrayAppendFrom(Code(), static_cast<int32_t>(code.size()), code.data());
}
void DropInstructionWords(bool uncount) {
  // Nothing of the instruction itself runs later (it acted as it compiled, or
  // left code that runs without a dispatch): its use is counted now.
  CountInstructionUse(CurrentInstructionIndex);
  Level& L = Top();
  IntArraySetCount(L.code, IntArrayCount(L.code) - 3);
  if (uncount) --L.statements;
}

void CountCompiledStatement() { ++Top().statements; }

void StartCompileIfStatement(int32_t code) {
  const CompilerStatementRow* row = FindCompilerStatement(code);
  if (!row) return;
  if (!row->top_level) RaiseSyntaxError(1003);
  if (static_cast<int>(g_levels.size()) >= kMaxLevels) RaiseSyntaxError(1032, kMaxLevels);
  SetSymbolJournal(nullptr, nullptr);
  g_levels.emplace_back();
  InvalidateEchoMode();
  Level& L = g_levels.back();
  L.code = IntArrayCreate(2000, kPoolPermanent);
  L.local = IntArrayCreate(2000, kPoolPermanent);
  L.table = NewLocalTable();
  SetCurrentLocalTable(L.table);
  L.outer_code = code;
  L.open_line = CurrentLine();
  L.input_depth = GetInputDepth();
  SetInterpreterMode(kModeCompiling);
  InputUnreadString(CurrentInstructionName);
  InputUnreadChar('\n');
  for (int i = 0; i < 6; ++i) Emit(0);
  IntArrayAppend(L.local, 0);
  IntArrayAppend(L.local, 0);
  IntArrayAppend(L.local, 0);
  IntArrayAppend(L.local, 0);
  IntArrayAppend(L.local, 0);
  std::strncpy(reinterpret_cast<char*>(IntArrayData(L.local) + 1), "loop/block", 16);
  if (row->implicit_block) PushBlock(blk::Begin, false, true, 0, 0);
  g_have_label = false;
}

void CompileStep() {
  while (GetInterpreterMode() == kModeCompiling && !g_levels.empty()) {
    const size_t levels = g_levels.size();
    CompileStatement();
    if (g_levels.size() == levels) Top().opened = true;
    if (QuitFlag) return;
  }
}

void FreeCompileLevels() {
  while (!g_levels.empty()) DropTopLevel();
  g_have_label = false;
  g_else_body_follows = false;
  SetCurrentLocalTable(nullptr);
}

void ResetCompileLevels() {
  SetSymbolJournal(nullptr, nullptr);
  g_levels.clear();
  InvalidateEchoMode();
  g_have_label = false;
  g_else_body_follows = false;
  SetCurrentLocalTable(nullptr);
}

int CompileNestingKind() { return g_levels.empty() ? 1 : 2; }

void InstallProgramCompiler() {
  ProgramCompilerHooks hooks;
  hooks.start_compile = StartCompileIfStatement;
  hooks.compile_step = CompileStep;
  hooks.run_compiled_code = RunTopLevelCode;
  hooks.abandon_compilation = AbandonOrRollBack;
  hooks.reset_compile_levels = [] {
    ResetCompileLevels();
    ResetProcRecords();
  };
  SetProgramCompilerHooks(hooks);
  InstallRunLoop();
  SetCompileCodeBuffer(CurrentCompileCode);
  SetCompilationOpenTest(CompilationOpen);
  g_echo_env = &ErrorEnv();
  if (ErrorEnv().echo_decider != CompileEchoDecider) {
    g_previous_decider = ErrorEnv().echo_decider;
    ErrorEnv().echo_decider = CompileEchoDecider;
    SetEchoModeSource(CompileEchoMode);
  }
}
