// The instruction table: every instruction known by the first three letters of its name.
#pragma once
#include <cstdint>
#include <vector>

// One option of an instruction's option list.
// kind: 0 switch; -n (1..127) a choice among n keywords; otherwise a typed value
// whose kind word is a parameter-template word (type code in the low 12 bits,
// passing kind above).
struct OptionEntry {
  char name[4];
  int32_t kind;
  int64_t default_value;  // rewritten by DEF; a string default points at locked permanent text
  std::vector<const char*> keywords;  // choice keywords, three or more letters
};
using OptionList = std::vector<OptionEntry>;

using ParamTemplateWord = uint16_t;
using InstructionHandler = void (*)();
// Fills a module's option lists; run once, at the first use of any of its instructions,
// so that a start-up does not build some 140 lists a run mostly never reads.
using OptionListBuilder = void (*)();

struct InstructionRecord {
  char name[4];
  int32_t code;
  const ParamTemplateWord* param_template;  // 0-terminated; null = no template
  OptionList* option_list;                  // null = no options; read through InstructionOptions
  InstructionHandler handler;               // null = not available in this build
  OptionListBuilder build_options = nullptr;  // non-null until the option list is built
  const char* word = nullptr;                 // the name as written in full (LINREG); null: the three letters
};

struct InstructionAlias {
  char key[4];
  char replacement[4];
  const char* pushback;  // text read before the rest of the line, or null
};

struct CompilerStatementRow {
  int32_t code;
  bool top_level;
  bool implicit_block;
};

struct OptionAliasRow {
  int32_t code;
  char old_name[4];
  char new_name[4];
};

// The 229 rows, in lookup order; the first row whose name matches wins.
InstructionRecord* InstructionTable();
int InstructionTableSize();
const InstructionAlias* FindInstructionAlias(const char* key);
const CompilerStatementRow* FindCompilerStatement(int32_t code);
const OptionAliasRow* FindOptionAlias(int32_t code, const char* old_name, int after_row = -1);
// The option alias rows of the instruction, in table order.
std::vector<const OptionAliasRow*> OptionAliasesOf(int32_t code);

// Index of the first row whose three-letter name matches the key (NUL-padded), or -1.
int FindInstructionRowByName(const char* key);
// Index of the first row with the code, or -1.
int FindInstructionRowByCode(int32_t code);

// Instruction modules attach their template, options and handler to their rows. With a
// builder, the list is filled at its first use (the builder fills every list it names).
void RegisterInstruction(int32_t code, const ParamTemplateWord* param_template, OptionList* options,
                         InstructionHandler handler, OptionListBuilder build_options = nullptr);
// The row's option list (null: none), built first if it is not yet.
OptionList* InstructionOptions(InstructionRecord& r);

// Recognition state read by the dispatcher and the handlers.
extern int32_t CurrentInstructionCode;
extern int32_t CurrentInstructionIndex;
extern char CurrentInstructionName[4];

// Usage counts per row (incremented at dispatch), printed by DEB(INS).
void CountInstructionUse(int row);
void PrintInstructionUsage();
