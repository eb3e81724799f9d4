// The full word shown for an option (reference, messages) is its own
// instruction's; the same three letters may stand for different words.
#include "core/program/optionwords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/session.h"
#include "core/program/instable.h"

namespace {
// Returns the table's own record, not a copy, so its address can be compared with a row of the
// table.
InstructionRecord& Row(const char* key) {
  // The static's initialiser starts the interpreter on the first call only, before any name is
  // looked up.
  static const bool started = (StartInterpreter(), true);
  (void)started;
  const int row = FindInstructionRowByName(key);
  EXPECT_GE(row, 0) << key;
  return InstructionTable()[row];
}

// Gives the first option whose first three letters match, or null when the instruction has no
// options or none fits. A shorter key such as W matches only a name that ends at the same place.
const OptionEntry* Option(InstructionRecord& r, const char* key) {
  OptionList* list = InstructionOptions(r);
  if (!list) return nullptr;
  for (const OptionEntry& e : *list)
    if (std::strncmp(e.name, key, 3) == 0) return &e;
  return nullptr;
}

TEST(OptionWords, EachInstructionShowsTheWordsItsOwnDescriptionGives) {
  // Where the instruction names no longer word, its three letters are shown.
  struct Case {
    const char* instruction;
    const char* option;
    const char* word;
  } cases[] = {
      {"X11", "GRA", "GRADUATE"},   {"X11", "TRA", "TRADEDAY"},    {"X11", "LAB", "LABORDAY"},
      {"X11", "THA", "THANKSGIVING"}, {"X11", "MUL", "MULTIPLICATIVE"}, {"X11", "FAC", "FACTORS"},
      {"X11", "ADJ", "ADJUSTED"},   {"X11", "TDS", "TDS"},         {"X11", "LOW", "LOWER"},
      {"X11", "PRI", "PRINT"},        {"X11", "DAY", "DAY"},
      {"GRA", "SUB", "SUBHEADER"},  {"GRA", "OVC", "OVCOUNT"},     {"GRA", "STY", "STYLE"},
      {"GRA", "KLA", "KLABELS"},        {"GRA", "PAT", "PAT"},
      {"SCA", "SUB", "SUBHEADER"},  {"SCA", "STY", "STYLE"},         {"SCA", "OVS", "OVSAME"},
      {"GCO", "SUB", "SUBHEADER"},  {"GCO", "NUM", "NUMBER"},         {"SPG", "SUB", "SUBHEADER"},
      {"NLP", "SUB", "SUBITERATIONS"}, {"BOX", "SUB", "SUBITERATIONS"},      {"FIN", "SUB", "SUB"},
      {"BOX", "MAX", "MAXL"},       {"BOX", "MET", "METHOD"},         {"BOX", "CON", "CONST"},
      {"ESM", "CON", "CONSTRAIN"},  {"GAR", "VAR", "VARIANCES"},   {"GAR", "LWI", "LWINDOW"},
      {"PRE", "MET", "METHOD"},     {"PRE", "BLO", "BLOCK"},       {"LDV", "CEN", "CENSOR"},
      {"DDV", "DIS", "DIST"},       {"DAT", "FOR", "FORMAT"},      {"DAT", "SKI", "SKIPS"},
      {"DIS", "HOL", "HOLD"},       {"LIN", "ROB", "ROBUST"},      {"LIN", "ITE", "ITERATIONS"},
      {"CAL", "PAN", "PANELOBS"},   {"CAL", "W", "W"},             {"REP", "ATR", "ATROW"},
      {"LIN", "UNR", "UNR"},        {"NLL", "DAM", "DAMPED"},      {"LIN", "DAM", "DAMP"},
      {"STO", "CON", "CONVERT"},    {"DAT", "COM", "COMPACT"},     {"DAT", "CAL", "CALENDAR"},
  };
  for (const Case& c : cases) {
    InstructionRecord& r = Row(c.instruction);
    const OptionEntry* o = Option(r, c.option);
    ASSERT_NE(o, nullptr) << c.instruction << " " << c.option;
    // The word depends on the instruction's code as well as on the entry: SUB is SUBHEADER for
    // GRA, SUBITERATIONS for NLP and stays SUB for FIN, and DAM is DAMP for LIN but DAMPED for
    // NLL.
    EXPECT_STREQ(OptionWord(r.code, *o), c.word) << c.instruction << " " << c.option;
  }
}

TEST(OptionWords, ChoiceKeywordsAreTheInstructionsOwn) {
  struct Case {
    const char* instruction;
    const char* option;
    // The position in the option's keyword list, which the test checks against the list's size
    // before using it.
    size_t keyword;  // 0-based
    const char* word;
  } cases[] = {
      {"X11", "TRA", 2, "APPLY"}, {"X11", "TRA", 0, "NONE"},   {"BOX", "MET", 0, "GAU"},
      {"FIL", "TYP", 5, "LAGGING"}, {"LIN", "LWI", 0, "NEWEY"}, {"LIN", "LWI", 1, "BARTLETT"},
      {"GRA", "STY", 7, "SYMBOLS"}, {"GRA", "STY", 8, "MID"},   {"SCA", "STY", 1, "SYMBOLS"},
      {"PRE", "MET", 1, "RANDOM"},  {"MVS", "EXT", 2, "SHORTEN"},
      {"REP", "ACT", 0, "DEFINE"},  {"DAT", "COM", 1, "GEOMETRIC"}, {"DAT", "ORG", 0, "OBS"},
  };
  for (const Case& c : cases) {
    InstructionRecord& r = Row(c.instruction);
    const OptionEntry* o = Option(r, c.option);
    ASSERT_NE(o, nullptr) << c.instruction << " " << c.option;
    ASSERT_LT(c.keyword, o->keywords.size()) << c.instruction << " " << c.option;
    // As with option names, a choice without a longer word is shown by its short key, such as GAU
    // for the first METHOD of BOX.
    EXPECT_STREQ(ChoiceWord(r.code, *o, c.keyword), c.word) << c.instruction << " " << c.option << " " << c.keyword;
  }
}

TEST(OptionWords, EveryShownWordIsRecognisedAsItsOption) {
  // Options are found by their first three letters, so a word shown for an
  // option must begin with them.
  int instructions = 0;
  for (int i = 0; i < InstructionTableSize(); ++i) {
    InstructionRecord& r = Row(InstructionTable()[i].name);
    OptionList* list = InstructionOptions(InstructionTable()[i]);
    // Row looks the name up again, so r differs from this row when another row with the same name
    // is found first. Such a row is skipped, as are instructions without options.
    if (!list || &r != &InstructionTable()[i]) continue;
    ++instructions;
    for (size_t k = 0; k < list->size(); ++k) {
      const OptionEntry& o = (*list)[k];
      const std::string word = OptionWord(r.code, o);
      // The length is capped at three because a name may fill its three places with no terminator;
      // a one-letter name gives a key of one letter.
      const std::string key(o.name, strnlen(o.name, 3));
      // The parser reads three letters (a shorter key is the whole word) and
      // takes a leading NO as the negation.
      EXPECT_EQ(word.substr(0, 3), key) << r.name << " " << key << " shown as " << word;
      // Keys that begin with NO themselves are exempt; for the others a shown word starting with
      // NO would be read as the negation of an option.
      if (key.compare(0, 2, "NO") != 0) {
        EXPECT_NE(word.compare(0, 2, "NO"), 0) << r.name << " " << key << " shown as " << word;
      }
      for (size_t c = 0; c < o.keywords.size(); ++c) {
        const std::string choice = ChoiceWord(r.code, o, c);
        // Choices get the same check: the shown word has to begin with the keyword's first three
        // letters, or with the whole keyword if it is shorter.
        EXPECT_EQ(choice.compare(0, 3, std::string(o.keywords[c]).substr(0, 3)), 0)
            << r.name << " " << key << " keyword " << o.keywords[c] << " shown as " << choice;
      }
    }
  }
  // Guards against a pass without any checks, which an empty table or a loop that skipped every
  // row would give.
  EXPECT_GT(instructions, 100);
}
}  // namespace
