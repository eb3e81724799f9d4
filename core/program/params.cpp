/*
 * Turns the text after an instruction's name into numbered parameter slots, as a list of template
 * words directs. Run directly, a parameter's expression is compiled, evaluated and stored at once.
 * In compile mode its code goes to the compile buffer behind a count word, and
 * LoadCompiledParameters later runs that code to rebuild the slots. An entry there is 0 for an
 * omitted parameter, or an expression block, which -1 precedes for a list and the -2 mark with a
 * name for a bound variable. All paths share one slot vector and its count, so code that nests
 * instructions must bracket them with a save and a restore.
 */
#include "core/program/params.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/io/charinput.h"
#include "core/base/asciichars.h"
#include "core/base/dynarray.h"
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprlex.h"
#include "core/lang/exprtypes.h"
#include "core/lang/opcodes.h"
#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "core/program/options.h"
#include "core/workspace/symbols.h"

// A slot set put aside by SaveParameterSlots. While it waits for reuse it holds the inner set's
// old slots, and touched tells how far they are dirty.
struct ParameterSlotState {
  std::vector<ParameterSlot> slots;
  int32_t count = 0;
  int32_t touched = 0;
};

namespace {
constexpr int kInitialSlots = 50;
// ClearParameterSlots indexes this many slots unchecked, so the vector must never be shorter than
// this plus one.
constexpr int kClearedSlots = 10;

// Slots count from 1; element 0 catches negative numbers passed to Slot, hence the extra element.
std::vector<ParameterSlot> g_slots(kInitialSlots + 1);
int32_t g_count = 0;
// The highest slot handed out since the slots were last all cleared: a fresh
// set clears only up to there.
int32_t g_touched = 0;

void Touch(int32_t n) {
  if (n > g_touched) g_touched = n;
}

bool Compiling() { return GetInterpreterMode() == kModeCompiling; }

// In compiled code, a kParamVariableName bound at compile time: this mark,
// the name in kBoundNameWords words (upper case, zero-padded), then the
// expression that gives the variable.
constexpr int64_t kBoundNameMark = -2;
// Three words are 24 bytes. A name has at most 16 characters, so at least 8 zero bytes follow it
// and it can be read in place as a C string.
constexpr int kBoundNameWords = 3;

void AppendCompiled(CodeWord w) { IntArrayAppend(CompileCodeBuffer(), w); }

void AppendExpressionCode() {
  const std::vector<int64_t>& code = CurrentExpressionCode();
  IntArrayAppendFrom(CompileCodeBuffer(), static_cast<int32_t>(code.size()), code.data());
}

// Takes the next slot and resets it, since slots above 10 may still hold an earlier instruction's
// values. With 51 elements, count 51 doubles the vector to 102; this can move the slots, so a
// reference taken earlier must not be used afterwards.
ParameterSlot& NextSlot() {
  ++g_count;
  if (static_cast<size_t>(g_count) >= g_slots.size()) g_slots.resize(g_slots.size() * 2);
  Touch(g_count);
  g_slots[g_count] = ParameterSlot{};
  return g_slots[g_count];
}

// Keeps the compiled words in step with the count: the 0 word makes LoadCompiledParameters hand
// out an empty slot at the same place.
void AddEmptySlot() {
  NextSlot();
  if (Compiling()) AppendCompiled(0);
}

// Stores the cell in the union member that its type calls for; the slot keeps just the low 12 bits
// of the type. For example 0x2001 stores an address with type 1, while plain 1 stores the integer
// widened to 64 bits. The sign test matters because -1 has the 0x2000 bit set too.
void CopyCellToSlot(const EvalCell& cell, int type, ParameterSlot& slot) {
  slot.type = static_cast<int16_t>(type & 0xFFF);
  const int plain = type & 0xFFF;
  if (type > 0 && (type & 0x2000) != 0) {
    // A variable the instruction sets: its address, never squeezed into 32 bits.
    slot.value.p = cell.p;
  } else if (plain == 2) {
    slot.value.d = cell.d;
  } else if (plain == 3 || plain == 4) {
    std::memcpy(static_cast<void*>(&slot.value), &cell.c, 16);  // COMPLEX and LABEL share the 16 bytes
  } else if (plain == 1) {
    slot.value.w = cell.i;
  } else {
    slot.value.p = cell.p;
  }
}
}  // namespace

void CreateParameterSlots() {
  g_slots.assign(kInitialSlots + 1, ParameterSlot{});
  g_count = 0;
  g_touched = 0;
}

// Reading or writing a slot here does not raise the count, but it does mark the slot as touched,
// so a value a handler writes is cleared before the set is reused. Growing may move the slots.
ParameterSlot& Slot(int n) {
  if (n < 0) n = 0;
  if (static_cast<size_t>(n) >= g_slots.size()) g_slots.resize(static_cast<size_t>(n) + 1);
  Touch(n);
  return g_slots[static_cast<size_t>(n)];
}

int32_t ParameterCount() { return g_count; }

// Handlers can test slots 1 to 10 for type 0 without looking at the count. The touched mark stays
// as it is, because higher slots keep their old contents until NextSlot or a later save clears
// them.
void ClearParameterSlots() {
  g_count = 0;
  for (int i = 1; i <= kClearedSlots; ++i) g_slots[i] = ParameterSlot{};
}

// Expects the caller to have taken a slot already. With the count at 4, a list array of three
// elements gives that slot back and fills slots 4, 5 and 6; an empty array leaves the count at 3.
void StoreParameterValue(int type, bool list) {
  if (type == -1 && list) {
    // Spread the array's elements over consecutive slots.
    --g_count;
    ElementIterator* it = CurrentElementIterator();
    for (;;) {
      const int element_type = ElementIteratorNext(it);
      if (element_type <= 0) break;
      CopyCellToSlot(*EvalResultCell(), element_type, NextSlot());
    }
    return;
  }
  CopyCellToSlot(*EvalResultCell(), type, g_slots[g_count]);
}

namespace {
// The name of the compiled procedure's own parameter or local variable that
// the word ahead is; empty when it is something else. Nothing is taken.
std::string LocalVariableAhead() {
  if (!Compiling() || CurrentLocalTable() == nullptr) return {};
  std::string read;
  int c = ExprGetChar();
  while (AsciiIsAlpha(c) || c == '%' || (!read.empty() && (AsciiIsDigit(c) || c == '_' || c == '$'))) {
    read += static_cast<char>(c);
    c = ExprGetChar();
  }
  // The word must be the name alone: "X(2)" and the like stay text.
  const bool ends = c == ' ' || c == '\t' || c == '\n' || c == ';' || c == kEndOfInput || c == kExprEnd;
  // The characters go back last first, so that they are read again in their original order.
  ExprUngetChar(c);
  for (auto it = read.rbegin(); it != read.rend(); ++it) ExprUngetChar(static_cast<unsigned char>(*it));
  if (!ends || read.empty() || read.size() > 16) return {};
  SymbolEntry e;
  if (!SymLookup(read.c_str(), &e, kLookupLocal) || !SymIsVariableKind(e.kind)) return {};
  for (char& ch : read) ch = static_cast<char>(AsciiToUpper(ch));
  return read;
}

// The procedure's own variable as an expression binds it: its address and
// type when the statement runs.
bool ParseBoundVariable(const std::string& name, int context) {
  NextSlot();
  if (!CompileExpression(TemplateWord(kParamByReference, et::kVariableItself), context)) {
    --g_count;
    return false;
  }
  int64_t words[kBoundNameWords] = {};
  std::memcpy(words, name.data(), name.size());
  AppendCompiled(kBoundNameMark);
  for (int64_t w : words) AppendCompiled(w);
  AppendExpressionCode();
  g_slots[g_count].type = static_cast<int16_t>(CompiledResultType() & 0xFFF);
  return true;
}
}  // namespace

void ReadLagAfterSeriesParameter() {
  if (InputPeekChar() != '{') return;
  InputGetChar();
  std::string lag;
  for (;;) {
    const int c = InputGetChar();
    if (c == '}') break;
    if (c == '\n' || c == ';' || c == kEndOfInput || c == kExprEnd || lag.size() > 40) {
      if (c != kEndOfInput && c != kExprEnd) InputUnreadChar(c);
      RaiseSyntaxError(120, "}");
    }
    if (c != ' ' && c != '\t') lag += static_cast<char>(c);
  }
  // A whole number, signs and zeros as written: {0}, {+0}, {-0}, {00}.
  size_t k = (!lag.empty() && (lag[0] == '+' || lag[0] == '-')) ? 1 : 0;
  // For {-00} the search starts after the sign and finds just zeros. Both {} and {+} have no digit
  // left to test, so they end in error 142.
  const bool zero = k < lag.size() && lag.find_first_not_of('0', k) == std::string::npos;
  if (!zero) RaiseSyntaxError(142, lag);
}

namespace {
bool SeriesTemplate(int template_word) {
  // Bit 15 is also the list flag that ParseInstructionParameters adds, so with it set the kind is
  // taken from the three bits below: 0x9000 gives kind 1, a series.
  const int kind = (template_word & 0x8000) ? (template_word >> 12) & 0x7 : (template_word >> 12) & 0xF;
  return kind != kParamPerEntry && et::Aggregate(template_word & 0xFFF) == et::kAggSeries;
}
}  // namespace

// Returns true when a slot was filled, also for an omitted one, and false with the count unchanged
// when no parameter is there. The template loops end on that false.
bool ParseOneParameter(int template_word, int context, bool list) {
  const int ch = InputSkipBlanks();
  if (ch == '\n' || ch == kEndOfInput) return false;
  if (template_word == kParamVariableName) {
    const std::string local = LocalVariableAhead();
    if (!local.empty()) return ParseBoundVariable(local, context);
    template_word = TemplateWord(kParamWord, 5);
  }
  ParameterSlot& slot = NextSlot();
  // '*' is an omitted parameter, except for word kinds where it is text.
  if (ch == '*' && (template_word & 0x6000) != 0x6000) {
    InputGetChar();
    // A blank takes the place of the star, so what follows it starts as a separate parameter.
    InputUnreadChar(' ');
    slot.type = 0;
    if (Compiling()) AppendCompiled(0);
    return true;
  }
  if (!CompileExpression(template_word, context)) {
    --g_count;
    return false;
  }
  if (SeriesTemplate(template_word)) ReadLagAfterSeriesParameter();
  if (Compiling()) {
    if (list) AppendCompiled(-1);
    AppendExpressionCode();
    g_slots[g_count].type = static_cast<int16_t>(CompiledResultType() & 0xFFF);
    const std::vector<int64_t>& code = CurrentExpressionCode();
    // True when the whole expression is a single three-word push of a global: X qualifies, X+1
    // does not.
    if (!list && code[kCodeReturnPos] == kCodeStart + 3 && code[kCodeStart] == op::PushGlobal)
      g_slots[g_count].compiled_global = reinterpret_cast<void*>(static_cast<intptr_t>(code[kCodeStart + 1]));
    return true;
  }
  const int type = RunExpression(CurrentExpressionCode().data());
  StoreParameterValue(type, list);
  return true;
}

// Walks the zero-ended template. Repeat and list kinds use the following word as their template,
// pairs and items the following two, and the walk steps over those. A limit of 0 means as many as
// the line holds.
void ParseInstructionParameters(const ParamTemplateWord* tmpl, bool* reads_rest) {
  int32_t placeholder = -1;
  if (Compiling()) {
    // An index, not a pointer, because appending can move the buffer. The final count is written
    // there at the end; a list array counts once here, though it may fill several slots when
    // loaded.
    placeholder = IntArrayCount(CompileCodeBuffer());
    AppendCompiled(0);
  }
  ClearParameterSlots();
  *reads_rest = false;
  const bool old_upcase = InputSetUpcase(false);
  for (const ParamTemplateWord* w = tmpl; w && *w; ++w) {
    const int kind = *w >> 12;
    const int n = *w & 0xFFF;
    if (kind == kParamRepeat) {
      for (int i = 0; n == 0 || i < n; ++i)
        if (!ParseOneParameter(w[1], kParamValue, false)) break;
      ++w;
    } else if (kind == kParamPairs) {
      for (int i = 0; n == 0 || n == 0xFFF || i < n; ++i) {
        if (!ParseOneParameter(w[1], 0, false)) break;
        if (!ParseOneParameter(w[2], 0, false)) RaiseSyntaxError(402);
      }
      w += 2;
    } else if (kind == kParamItems) {
      // An item always fills two slots, so handlers find items at a fixed stride: A>>B C gives A,
      // B, C and an empty slot.
      for (int i = 0; n == 0 || i < n; ++i) {
        if (!ParseOneParameter(w[1], kCtxItem, false)) break;
        const int ch = InputPeekChar();
        if (ch == '>' || ch == '<') {
          InputGetChar();
          if (InputPeekChar() == ch) InputGetChar();  // the second character of ">>" or "<<"
          InputUnreadChar(' ');
          if (!ParseOneParameter(w[2], 0, false)) AddEmptySlot();
        } else {
          AddEmptySlot();
        }
      }
      w += 2;
    } else if (kind == kParamRange) {
      // At the end of the line this leaves the whole template walk, so later template words are
      // not looked at.
      const int ch = InputSkipBlanks();
      if (ch == '\n' || ch == kEndOfInput) break;
      // A slash is consumed and stands for an omitted range. An equals sign does the same when the
      // next template word expects one, but is left for that word to read.
      if (ch == '/' || (ch == '=' && (w[1] >> 12) == kParamEquals)) {
        if (ch == '/') InputGetChar();
        AddEmptySlot();
        AddEmptySlot();
      } else {
        if (!ParseOneParameter(10, kCtxParameter, false)) break;
        if (!ParseOneParameter(10, kCtxParameter, false)) RaiseSyntaxError(402);
      }
    } else if (kind == kParamEquals) {
      if (InputSkipBlanks() != '=') RaiseSyntaxError(105);
      InputGetChar();
    } else if (kind == kParamFree) {
      if (n == 0) {
        *reads_rest = true;
      } else if (ParseOneParameter(n, kCtxColon, false) && InputPeekChar() == ':') {
        InputGetChar();
        InputUnreadChar(' ');
      }
    } else if (kind == kParamList) {
      while (ParseOneParameter(w[1] | 0x8000, kCtxParameter, true)) {
      }
      ++w;
    } else if (kind == kParamPerEntry && w[1] == 0) {
      ParseOneParameter(*w, kCtxLast, false);
    } else {
      // The result is ignored: a missing parameter takes no slot, and the handler sees type 0 in
      // the cleared ones.
      ParseOneParameter(*w, kCtxParameter, false);
    }
  }
  InputSetUpcase(old_upcase);
  if (placeholder >= 0) IntArrayAt(CompileCodeBuffer(), placeholder) = g_count;
}

// Runs the entries in order and leaves pos just past the last one. An expression block must not
// begin with 0, -1 or -2, since those words are tested first.
void LoadCompiledParameters(const int64_t* code, int64_t* pos) {
  const int64_t count = code[(*pos)++];
  ClearParameterSlots();
  for (int64_t k = 0; k < count; ++k) {
    int64_t word = code[*pos];
    if (word == 0) {
      ++*pos;
      NextSlot();
      continue;
    }
    bool list = false;
    const char* bound_name = nullptr;
    if (word == -1) {
      list = true;
      ++*pos;
    } else if (word == kBoundNameMark) {
      bound_name = reinterpret_cast<const char*>(code + *pos + 1);
      *pos += 1 + kBoundNameWords;
    }
    int64_t* block = const_cast<int64_t*>(code + *pos);
    *pos += block[kCodeLength];
    NextSlot();
    const int type = RunExpression(block);
    if (bound_name) {
      // The variable itself, whatever its type: its address, never a value.
      ParameterSlot& slot = g_slots[g_count];
      slot.type = static_cast<int16_t>(type > 0 ? type & 0xFFF : 0);
      slot.value.p = slot.type ? EvalResultCell()->p : nullptr;
      // Points into the compiled code, so it is valid only as long as that code stays in memory.
      slot.bound_name = bound_name;
      continue;
    }
    StoreParameterValue(type, list);
  }
}

namespace {
// Saved slot sets given back, kept for the next save: every instruction run
// from compiled code saves and restores the slots, and this way allocates
// nothing once the saves have reached their deepest nesting.
std::vector<std::unique_ptr<ParameterSlotState>> g_spare_states;
}  // namespace

// The caller owns the result and must hand it to RestoreParameterSlots once, innermost save first.
// Swapping moves no elements, so references into the outer set stay valid meanwhile.
ParameterSlotState* SaveParameterSlots() {
  std::unique_ptr<ParameterSlotState> state;
  if (g_spare_states.empty()) {
    state = std::make_unique<ParameterSlotState>();
  } else {
    state = std::move(g_spare_states.back());
    g_spare_states.pop_back();
  }
  state->slots.swap(g_slots);
  std::swap(state->touched, g_touched);
  state->count = g_count;
  // The set taken over was given back by an earlier restore: only what it
  // handed out needs clearing.
  if (g_slots.size() < kInitialSlots + 1) g_slots.resize(kInitialSlots + 1);
  // If the earlier user reached slot 12, elements 0 to 12 are cleared and the rest are already
  // empty.
  const size_t dirty = std::min(g_slots.size(), static_cast<size_t>(g_touched) + 1);
  std::fill(g_slots.begin(), g_slots.begin() + static_cast<std::ptrdiff_t>(dirty), ParameterSlot{});
  g_touched = 0;
  g_count = 0;
  return state.release();
}

void RestoreParameterSlots(ParameterSlotState* state) {
  g_slots.swap(state->slots);
  std::swap(g_touched, state->touched);
  g_count = state->count;
  // Takes ownership back; the inner set's slots and touched mark stay in the state for the next
  // save to clean.
  g_spare_states.emplace_back(state);
}
