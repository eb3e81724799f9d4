/*
 * Turns an instruction's parenthesised options into 64-bit values. ParseOptions reads typed text
 * and, by mode, fills the current option block, changes the defaults in the option list, or
 * appends words to the code buffer; LoadCompiledOptions later replays those words into the block.
 * Both reset the block from the list's defaults first, so it must be selected beforehand. An
 * option's position in the list is also its index in the block and in compiled code, so the same
 * list order must serve both paths.
 */
#include "core/program/options.h"

#include <cctype>
#include <cstring>

#include "core/io/charinput.h"
#include "core/base/dynarray.h"
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/io/inputstack.h"
#include "core/io/iounits.h"
#include "core/program/optionwords.h"
#include "core/base/mem.h"
#include "core/workspace/symbols.h"

namespace {
OptionBlock g_top_block;
// Not null at any time: SetCurrentOptionBlock puts the top block in place of a null argument.
OptionBlock* g_current = &g_top_block;
CompileCodeBufferFn g_code_buffer = nullptr;

// Three characters decide: LAGS equals LAG, while LA differs from LAG because the terminator is
// compared too.
bool SameName(const char* a, const char* b) {
  for (int i = 0; i < 3; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

int FindOption(const OptionList* list, const char* name) {
  if (!list) return -1;
  for (size_t i = 0; i < list->size(); ++i)
    if (SameName((*list)[i].name, name)) return static_cast<int>(i);
  return -1;
}

bool IsAfterOptionsChar(int ch) {
  return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == ';' || ch == kEndOfInput;
}

// Packs the result cell into one word: an integer by value, a real or a 16-byte value as the
// address of a pool copy. Passing kind 3 hands over the cell's pointer unchanged. Defaults are
// copied to the locked pool, other values to the pool of the current memory level.
int64_t ValueFromResult(int type, int passing_kind, int mode) {
  const EvalCell& cell = *EvalResultCell();
  const PoolCode pool = mode == kOptionsDefaults ? kPoolLocked : static_cast<PoolCode>(MemCurrentLevel());
  if (passing_kind == 3) return reinterpret_cast<int64_t>(cell.p);
  const int plain = type & 0xFFF;
  if (plain == 2) {
    auto* d = static_cast<double*>(MemAllocByPool(1, 8, pool));
    *d = cell.d;
    return reinterpret_cast<int64_t>(d);
  }
  if (plain == 3 || plain == 4) {
    void* p = MemAllocByPool(1, 16, pool);
    std::memcpy(p, &cell.c, 16);
    return reinterpret_cast<int64_t>(p);
  }
  // Only a default gets its own copy of the text, terminator included; in the other modes the
  // cell's pointer is passed on below.
  if (plain == 5 && mode == kOptionsDefaults) {
    const char* s = cell.s ? cell.s : "";
    const size_t n = std::strlen(s) + 1;
    void* p = MemAllocByPool(1, static_cast<int64_t>(n), kPoolLocked);
    std::memcpy(p, s, n);
    return reinterpret_cast<int64_t>(p);
  }
  if (plain == 1) return cell.i;
  return reinterpret_cast<int64_t>(cell.p);
}

void Append(CodeWord w) { IntArrayAppend(CompileCodeBuffer(), w); }
}  // namespace

// Only peeks at the value, so the text is still there to compile. For a switch or choice, a word
// that begins with a letter must be a known symbol; a number or a parenthesis goes through to the
// expression compiler.
void CheckOptionValueStart(const char* option_name, bool switch_or_choice, const std::string& choices) {
  const int ch = InputSkipBlanks();
  char word[17] = {};
  PeekWordPrefix(16, word);
  // Where the value should start: the next option, the list's end or the statement's.
  if (ch == ',' || ch == ')' || ch == '\n' || ch == kEndOfInput) RaiseSyntaxError(207, "(none)", option_name, choices);
  if (switch_or_choice && std::isalpha(static_cast<unsigned char>(word[0])) && !SymLookup(word, nullptr, kLookupAll))
    RaiseSyntaxError(207, word, option_name, choices);
}

OptionBlock* CurrentOptionBlock() { return g_current; }
// Returns the block in use before, so that a caller can put it back.
OptionBlock* SetCurrentOptionBlock(OptionBlock* block) {
  OptionBlock* old = g_current;
  g_current = block ? block : &g_top_block;
  return old;
}

void SetCompileCodeBuffer(CompileCodeBufferFn fn) { g_code_buffer = fn; }
DynArray* CompileCodeBuffer() {
  if (!g_code_buffer) MOLV_PROGRAM_BUG();
  DynArray* buffer = g_code_buffer();
  if (!buffer) MOLV_PROGRAM_BUG();
  return buffer;
}

double OptionReal(int index, double fallback) {
  const auto* p = static_cast<const double*>(OptionPointer(index));
  return p ? *p : fallback;
}

// Clearing given here lets ParseOptions detect an option repeated within one statement. Entries
// past the end of the list keep their old contents.
void SetOptionDefaults(const OptionList* list) {
  if (!list) return;
  for (size_t i = 0; i < list->size() && i < kOptionBlockSize; ++i)
    g_current->entries[i] = OptionValue{(*list)[i].default_value, 0, 0};
}

// Compile mode writes a count, then for each option its index followed by a constant, or by a
// negated type and an expression block. For example, NOPRINT alone, with PRI at index 2, gives 1,
// 2, 0.
void ParseOptions(OptionList* list, int mode) {
  // The count is known only after the last option, so its slot is reserved now and filled at the
  // end. A position is kept because it stays valid if the buffer moves as it grows.
  int32_t placeholder = -1;
  if (mode == kOptionsCompile) {
    placeholder = IntArrayCount(CompileCodeBuffer());
    Append(0);
  }
  SetOptionDefaults(list);
  int written = 0;
  int ch = InputPeekChar();
  if (!IsAfterOptionsChar(ch)) {
    if (ch != '(') RaiseSyntaxError(201);
    bool first = true;
    for (;;) {
      // The first pass consumes '(' and later passes ','; the closing ')' is only peeked at and is
      // consumed after the loop.
      ch = InputSkipBlanks();
      if (!first && ch == ')') break;
      if (ch == '\n' || ch == kEndOfInput) RaiseSyntaxError(202);
      InputGetChar();
      if (!first && ch != ',') RaiseSyntaxError(202);
      first = false;
      InputSkipBlanks();
      const bool old_upcase = InputSetUpcase(true);
      char prefix[3] = {};
      PeekWordPrefix(2, prefix);
      bool negated = false;
      // NO is removed before the lookup, so NOPRINT is sought as PRI. An option name that itself
      // starts with NO would lose those letters.
      if (prefix[0] == 'N' && prefix[1] == 'O') {
        InputGetChar();
        InputGetChar();
        negated = true;
      }
      char name[4];
      ReadThreeLetterWord(name);
      InputSetUpcase(old_upcase);
      int index = FindOption(list, name);
      // The alias is also tried when the option was already given, so a second word with the same
      // three letters can still reach another entry.
      if (index < 0 || g_current->entries[index].given) {
        // An alias may rename it; the error names the option after renaming.
        int row = -1;
        const OptionAliasRow* alias = FindOptionAlias(CurrentInstructionCode, name, row);
        if (alias) {
          std::memcpy(name, alias->new_name, 4);
          index = FindOption(list, name);
        }
        if (index < 0) RaiseSyntaxError(203, name, CurrentInstructionWord());
        if (g_current->entries[index].given) RaiseSyntaxError(204, name);
      }
      g_current->entries[index].given = 1;
      ++written;
      const OptionEntry& opt = (*list)[static_cast<size_t>(index)];
      // The kind is 0 for a switch, minus the keyword count for a choice, and otherwise the
      // template word for compiling the value.
      const bool is_switch = opt.kind == 0;
      const bool is_choice = opt.kind < 0 && opt.kind >= -127;
      ch = InputSkipBlanks();
      if (!is_switch) {
        if (negated) RaiseSyntaxError(205, name, name);
        if (ch != '=') RaiseSyntaxError(208, name);
        InputGetChar();
      }
      int64_t constant = 0;
      bool have_constant = false;
      int template_word = 1;
      if (is_switch) {
        if (ch == '=') {
          InputGetChar();
        } else {
          constant = negated ? 0 : 1;
          have_constant = true;
        }
      } else if (is_choice) {
        InputSkipBlanks();
        char word[4] = {};
        const bool up = InputSetUpcase(true);
        PeekWordPrefix(3, word);
        InputSetUpcase(up);
        // The value is the keyword's position from 1, so the second keyword gives 2. An unmatched
        // word stays in the input and is compiled as an integer expression.
        for (size_t k = 0; k < opt.keywords.size(); ++k) {
          char key[4] = {};
          std::strncpy(key, opt.keywords[k], 3);
          if (word[0] && SameName(key, word)) {
            SkipIdentifierChars();
            constant = static_cast<int64_t>(k) + 1;
            have_constant = true;
            break;
          }
        }
      } else {
        template_word = opt.kind;
      }
      if (have_constant) {
        if (mode == kOptionsRun) {
          g_current->entries[index].value = constant;
          g_current->entries[index].type = 0;
        } else if (mode == kOptionsDefaults) {
          (*list)[static_cast<size_t>(index)].default_value = constant;
        } else {
          // Constants here are 0 or more; LoadCompiledOptions relies on that sign to tell them
          // from expressions.
          Append(index);
          Append(constant);
          // A handler that compiles the rest of its statement may ask which
          // form it is (FRML(LASTREG)).
          g_current->entries[index].value = constant;
        }
        continue;
      }
      // Peeked before compiling, which may consume the text, so that error 207 can still quote it.
      char word_read[17] = {};
      PeekWordPrefix(16, word_read);
      const char* word = OptionWord(CurrentInstructionCode, opt);
      const std::string choices = OptionChoicesText(CurrentInstructionCode, opt);
      CheckOptionValueStart(word, is_switch || is_choice, choices);
      if (!CompileExpression(template_word, kCtxOption)) {
        if (!is_switch && !is_choice) return;
        RaiseSyntaxError(207, word_read, word, choices);
      }
      // Bits 12 to 14 hold the passing kind: 0x3005 gives 3.
      const int passing_kind = (template_word >> 12) & 0x7;
      if (mode == kOptionsCompile) {
        Append(index);
        Append(-static_cast<CodeWord>(CompiledResultType() & 0xFFF));
        const std::vector<int64_t>& code = CurrentExpressionCode();
        IntArrayAppendFrom(CompileCodeBuffer(), static_cast<int32_t>(code.size()), code.data());
        continue;
      }
      const int type = RunExpression(CurrentExpressionCode().data());
      const int64_t value = ValueFromResult(type, passing_kind, mode);
      if (mode == kOptionsRun) {
        g_current->entries[index].value = value;
        g_current->entries[index].type = static_cast<int16_t>(type & 0xFFF);
      } else {
        (*list)[static_cast<size_t>(index)].default_value = value;
      }
    }
    InputGetChar();  // ')'
    if (!IsAfterOptionsChar(InputPeekChar())) RaiseSyntaxError(104);
  }
  if (placeholder >= 0) IntArrayAt(CompileCodeBuffer(), placeholder) = written;
}

// Leaves pos just past the options, ready for whatever follows in the code. Options not listed
// keep their defaults.
void LoadCompiledOptions(const OptionList* list, const int64_t* code, int64_t* pos) {
  SetOptionDefaults(list);
  const int64_t count = code[(*pos)++];
  for (int64_t k = 0; k < count; ++k) {
    const int64_t index = code[(*pos)++];
    const int64_t word = code[(*pos)++];
    OptionValue& entry = g_current->entries[index];
    if (word >= 0) {
      entry.value = word;
      entry.type = 0;
      entry.given = 1;
      continue;
    }
    // The block's own length word gives the distance to the next option.
    int64_t* block = const_cast<int64_t*>(code + *pos);
    *pos += block[kCodeLength];
    const int type = RunExpression(block);
    // A result of type 0 leaves the default in force and the option marked as not given.
    if (type == 0) continue;
    const int passing_kind = list ? (((*list)[static_cast<size_t>(index)].kind >> 12) & 0x7) : 0;
    entry.value = ValueFromResult(type, passing_kind, kOptionsRun);
    entry.type = static_cast<int16_t>(type & 0xFFF);
    entry.given = 1;
  }
}

namespace {
// Clearing all four bytes first guarantees a terminator after the three that are copied.
void SetName(OptionEntry& e, const char* name) {
  std::memset(e.name, 0, 4);
  std::strncpy(e.name, name, 3);
}
}  // namespace

OptionEntry OptSwitch(const char* name, int64_t default_value) {
  OptionEntry e{};
  SetName(e, name);
  e.kind = 0;
  e.default_value = default_value;
  return e;
}

// Three keywords give kind -3; ParseOptions recognises a choice only down to -127. The keyword
// pointers are stored without copying the text, so the strings must outlive the entry.
OptionEntry OptChoice(const char* name, std::initializer_list<const char*> keywords, int64_t default_value) {
  OptionEntry e{};
  SetName(e, name);
  e.kind = -static_cast<int32_t>(keywords.size());
  e.default_value = default_value;
  e.keywords.assign(keywords.begin(), keywords.end());
  return e;
}

// The default takes the form ValueFromResult produces: for a real, the address of a double and not
// the number itself.
OptionEntry OptTyped(const char* name, int32_t template_word, int64_t default_value) {
  OptionEntry e{};
  SetName(e, name);
  e.kind = template_word;
  e.default_value = default_value;
  return e;
}
