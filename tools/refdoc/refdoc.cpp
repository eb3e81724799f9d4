// refdoc: writes the user's reference (docs/reference/) from the program's own
// tables: the instruction table with every option list and parameter template,
// the built-in function table and the reserved variables, with the descriptions
// of descriptions.txt beside this file.
//
//   refdoc --write DIR [DESCRIPTIONS]   writes README.md, instructions.md,
//                                       functions.md and reserved.md into DIR
//   refdoc --check DIR [DESCRIPTIONS]   compares them with the files in DIR;
//                                       status 1 when one differs or an
//                                       instruction, one of its options or
//                                       its parameters has no description,
//                                       or a function no example
//   refdoc --missing DESCRIPTIONS       lists the parameters and options that
//                                       have no description yet
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/model/lookup.h"
#include "app/session.h"
#include "core/base/typecodes.h"
#include "core/lang/functable.h"
#include "core/lang/opcodes.h"
#include "core/program/instable.h"
#include "core/program/optionwords.h"
#include "core/program/params.h"
#include "core/workspace/reserved.h"

namespace {

// One block of descriptions.txt.
struct Description {
  // The plain lines of the block, joined by single blanks.
  std::string text;
  std::string cards;
  // Names of reserved variables, percent sign included; the reserved page inverts this list to
  // show who sets what.
  std::vector<std::string> sets;
  // What each option does: {letters, text}; a trailing "[default: ...]" of
  // the text is taken out into `defaults`.
  std::vector<std::pair<std::string, std::string>> options;
  // Keyed like the options. An entry here takes precedence over the default derived from the
  // instruction table.
  std::map<std::string, std::string> defaults;
  // Has to match the number of parts of the parameter template; otherwise the page falls back to
  // the bare parts.
  std::vector<std::string> params;  // the role of each item of the parameter list
  std::vector<std::string> usage;   // the form as written, cards included
  std::vector<std::string> example; // a program that runs as it stands
  std::vector<std::string> notes;
  int line = 0;
};

// A function's block: an example call with the value it gives, or why none
// can be shown.
struct FunctionDoc {
  std::vector<std::string> given;  // statements run before the call
  // An empty call means that no example was given, and the parser also uses it to spot a second
  // one.
  std::string call, value;
  std::string no_example;
  std::vector<std::string> notes;
  int line = 0;
};

// Errors in the text are gathered in problems and reading goes on, so one run reports them
// together.
struct Descriptions {
  std::map<int32_t, Description> instructions;  // by code
  std::map<std::string, FunctionDoc> functions; // by name
  std::map<int, std::string> groups;            // subject titles by group (code / 100; 0: compiler statements)
  std::vector<std::string> problems;
};

// Carriage returns count as blanks, so a file with CRLF line ends parses the same. A blank line
// gives an empty string.
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The full word where the row has one, else its name. Headings, anchors, links and messages go
// through here, so they agree.
const char* RowWord(const InstructionRecord& r) { return r.word ? r.word : r.name; }

// The file: "#" comments; "[group N] Title" lines; "[CODE WORD]" opens an
// instruction's block, whose plain lines are its text (joined), a line
// "cards: ..." the supplementary cards it reads, "sets: %A %B" the reserved
// variables it sets, "option ABC: ... [default: ...]" what an option does,
// "param: role ; role ..." the roles of the parameters, "note: ..." a rule
// worth stating, and "usage:" or "example:" followed by lines that begin
// with "| ": the form as written and a program that runs.
// "[fn NAME]" opens a built-in function's block: "given: statement" lines run
// first, "example: CALL => VALUE" the call and the value it gives (a number,
// ||a,b|c,d|| for a matrix, (re,im) for a complex, "text" for a label or
// string, NA for a missing value), "no example: why" instead where no value
// can be shown, and "note: ..." a rule worth stating.
Descriptions ReadDescriptions(const std::string& path) {
  // A line-by-line state machine. A heading sets either current or function, the lines after it
  // are stored there, and verbatim, while set, catches the program lines of a usage or example.
  Descriptions d;
  std::ifstream in(path);
  // An unreadable path yields a single problem and empty tables, which the later checks then
  // report as missing descriptions.
  if (!in) {
    d.problems.push_back("cannot read " + path);
    return d;
  }
  std::string line;
  Description* current = nullptr;
  FunctionDoc* function = nullptr;
  std::vector<std::string>* verbatim = nullptr;  // the usage or example being read
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    const std::string t = Trim(line);
    // Tested before comments and headings, so program text may hold anything after its bar.
    if (verbatim && !t.empty() && t[0] == '|') {
      const size_t bar = line.find('|');
      // Cut from the untrimmed line, and below only one blank is removed, so indentation survives:
      // "|   x = 1" keeps two blanks before x.
      std::string kept = line.substr(bar + 1);
      if (!kept.empty() && kept[0] == ' ') kept.erase(0, 1);
      while (!kept.empty() && (kept.back() == '\r' || kept.back() == ' ')) kept.pop_back();
      verbatim->push_back(kept);
      continue;
    }
    // Any other line, even a blank one, ends the usage or example; bar lines after it would count
    // as plain text.
    verbatim = nullptr;
    if (t.empty() || t[0] == '#') continue;
    if (t[0] == '[') {
      const size_t close = t.find(']');
      // Without a closing bracket the rest of the line is taken as the heading.
      const std::string head = close == std::string::npos ? t.substr(1) : t.substr(1, close - 1);
      std::istringstream words(head);
      std::string first, second;
      words >> first >> second;
      // Both blocks are closed first, so the lines under a faulty heading are reported as stray
      // and not added to the block before it.
      current = nullptr;
      function = nullptr;
      if (first == "fn") {
        // An unknown or repeated name is reported, yet the block opens all the same, so its lines
        // are still checked.
        if (!FindBuiltinFunction(second.c_str()))
          d.problems.push_back(path + ":" + std::to_string(number) + ": no built-in function is named " + second);
        else if (d.functions.count(second))
          d.problems.push_back(path + ":" + std::to_string(number) + ": a second block of " + second);
        function = &d.functions[second];
        function->line = number;
        continue;
      }
      if (first == "group") {
        // The title is what follows the bracket: "[group 3] Title" stores "Title" under 3.
        d.groups[std::atoi(second.c_str())] = Trim(close == std::string::npos ? "" : t.substr(close + 1));
        continue;
      }
      // Text that is no number gives 0 here, and the lookup below then judges it like any other
      // code.
      const int32_t code = std::atoi(first.c_str());
      const int row = FindInstructionRowByCode(code);
      if (row < 0) {
        d.problems.push_back(path + ":" + std::to_string(number) + ": no instruction has the code " + first);
        continue;
      }
      const InstructionRecord& r = InstructionTable()[row];
      // The code decides which entry is filled; the word is there to catch a heading whose code
      // and name have drifted apart.
      if (second != RowWord(r))
        d.problems.push_back(path + ":" + std::to_string(number) + ": the instruction of code " + first + " is " +
                             RowWord(r) + ", not " + second);
      // The map creates the entry on first use, so a second heading with the same code goes on
      // filling the first entry.
      current = &d.instructions[code];
      current->line = number;
      continue;
    }
    if (function) {
      const std::string where = path + ":" + std::to_string(number) + ": ";
      // rfind with position 0 can match only at the start, which makes it a prefix test.
      if (t.rfind("given:", 0) == 0) {
        function->given.push_back(Trim(t.substr(6)));
      } else if (t.rfind("example:", 0) == 0) {
        const std::string rest = Trim(t.substr(8));
        const size_t arrow = rest.find(" => ");
        // The arrow needs a blank on both sides. A second example is reported and the first one
        // kept.
        if (arrow == std::string::npos || !function->call.empty()) {
          d.problems.push_back(where + "an example is written CALL => VALUE, once a function");
        } else {
          function->call = Trim(rest.substr(0, arrow));
          function->value = Trim(rest.substr(arrow + 4));
        }
      } else if (t.rfind("no example:", 0) == 0) {
        function->no_example = Trim(t.substr(11));
      } else if (t.rfind("note:", 0) == 0) {
        function->notes.push_back(Trim(t.substr(5)));
      } else {
        d.problems.push_back(where + "a function's block holds given:, example:, no example: and note: lines");
      }
      continue;
    }
    if (!current) {
      d.problems.push_back(path + ":" + std::to_string(number) + ": text outside an instruction's block");
      continue;
    }
    if (t.rfind("cards:", 0) == 0) {
      current->cards = Trim(t.substr(6));
    } else if (t.rfind("option ", 0) == 0 && t.find(':') != std::string::npos) {
      const size_t colon = t.find(':');
      const std::string key = Trim(t.substr(7, colon - 7));
      std::string text = Trim(t.substr(colon + 1));
      // For "lags [default: 4]" the bracket is at 5 and the size is 17, so two characters from
      // position 14 are taken and trimmed to "4"; the text left is "lags". The bracket counts only
      // at the very end of the line.
      const size_t at = text.rfind("[default:");
      if (at != std::string::npos && text.back() == ']') {
        current->defaults[key] = Trim(text.substr(at + 9, text.size() - at - 10));
        text = Trim(text.substr(0, at));
      }
      current->options.emplace_back(key, text);
    } else if (t.rfind("param:", 0) == 0) {
      std::string rest = t.substr(6);
      for (size_t from = 0;;) {
        // The separator includes its blanks, so a role may contain a semicolon that follows a word
        // directly. Several param: lines add up to one list.
        const size_t semi = rest.find(" ; ", from);
        current->params.push_back(Trim(rest.substr(from, semi == std::string::npos ? std::string::npos : semi - from)));
        if (semi == std::string::npos) break;
        from = semi + 3;
      }
    } else if (t.rfind("note:", 0) == 0) {
      current->notes.push_back(Trim(t.substr(5)));
    } else if (t == "usage:") {
      // Opens verbatim mode; the pointer stays good because references to map elements survive
      // later insertions.
      verbatim = &current->usage;
    } else if (t == "example:") {
      verbatim = &current->example;
    } else if (t.rfind("sets:", 0) == 0) {
      std::istringstream names(t.substr(5));
      std::string name;
      while (names >> name) current->sets.push_back(name);
    } else {
      // A line that matches no keyword is description text, so a misspelt keyword ends up in the
      // paragraph.
      if (!current->text.empty()) current->text += ' ';
      current->text += t;
    }
  }
  return d;
}

// The special types are worded here first; the others get the program's own type name. The zeroed
// buffer shows when there is none, and the number is given then.
std::string TypeName(int type) {
  if (type == kTypeAny) return "any type";
  if (type == kTypeEntryValue) return "entry";
  if (type == kTypeScalar) return "scalar";
  if (type == kTypeEquationOrFrml) return "EQUATION or FRML";
  char buffer[64] = {};
  TypeNameText(static_cast<TypeCode>(type), buffer);
  if (!buffer[0]) return "type " + std::to_string(type);
  return buffer;
}

// "an INTEGER", "a REAL", "a value of any type".
std::string A(const std::string& t) {
  // The article goes by the first capital letter, as in "an INTEGER" and "a REAL". "any type"
  // needs its own phrase.
  if (t == "any type") return "a value of any type";
  return (std::strchr("AEIOU", t[0]) ? "an " : "a ") + t;
}

// One value of a parameter template or an option's kind word, in words.
std::string ValueInWordsRaw(int word);
// Mends the word order that the raw phrases give for any type: "a value of any type expression
// evaluated at each entry" becomes "an expression of any type evaluated at each entry".
std::string ValueInWords(int word) {
  std::string s = ValueInWordsRaw(word);
  for (const char* from : {"a value of any type value", "a value of any type variable", "a value of any type expression"}) {
    const size_t at = s.find(from);
    if (at == std::string::npos) continue;
    const std::string tail = std::string(from).substr(std::strlen("a value of any type "));
    s.replace(at, std::strlen(from), (tail == "value" ? "a value" : tail == "variable" ? "a variable" : "an expression") +
                                          std::string(" of any type"));
  }
  return s;
}
std::string ValueInWordsRaw(int word) {
  // The upper four of the sixteen bits hold the kind, the lower twelve the type. A word with bit
  // 15 set is a list and is settled before the switch.
  const int kind = (word >> 12) & 0xF;
  const int type = word & 0xFFF;
  const bool list = (word & 0x8000) != 0 && kind >= 8;
  const std::string t = TypeName(type);
  if (list) return "a list of " + TypeName(type) + " values";
  switch (kind) {
    case kParamValue:
      return type == kTypeEntryValue ? "an entry" : A(t) + " value";
    case kParamSeries:
      return type == 0x42 || type == 0x43 || TypeAggregate(static_cast<TypeCode>(type)) == 4 ? A(t)
                                                                                                : "a series of " + t;
    case kParamByReference:
      return A(t) + " variable";
    case kParamSetVariable:
      return A(t) + " variable that the instruction sets";
    case kParamPerEntry:
      return A(t) + " expression evaluated at each entry";
    case kParamReference:
      return A(t) + " variable";
    case kParamWord:
      return "a word (unit, file or keyword; text without quotes)";
    case kParamCode:
      return A(t) + " expression kept for later evaluation";
    default:
      return A(t) + " value";
  }
}

// Turns a template, a run of words ended by zero, into one phrase per parameter. Some kinds own
// the words after them, so those cases advance w themselves; missing one would list an operand as
// a parameter of its own.
std::vector<std::string> TemplateParts(const ParamTemplateWord* w) {
  std::vector<std::string> parts;
  if (!w) return parts;
  for (; *w; ++w) {
    const int kind = (*w >> 12) & 0xF;
    const int n = *w & 0xFFF;
    switch (kind) {
      case kParamRepeat:
        ++w;
        // n is the largest number of repeats, 0 meaning no limit; the repeated word comes next. If
        // that is the terminator, the function returns an empty list at once, before the loop
        // could step past the end.
        parts.push_back((n ? "up to " + std::to_string(n) + " × " : "any number of: ") + ValueInWords(*w));
        if (!*w) return {};
        break;
      case kParamPairs:
        // Both 0 and 0xFFF mean an unlimited number of pairs. The two operand words give the types
        // of the members.
        parts.push_back((n && n != 0xFFF ? "up to " + std::to_string(n) + " pairs" : "pairs") + std::string(" of ") +
                        ValueInWords(w[1]) + " and " + ValueInWords(w[2]));
        w += 2;
        break;
      case kParamItems:
        // The first operand describes the item and the second the value after << or >>.
        parts.push_back("items, each " + ValueInWords(w[1]) + ", optionally followed by << or >> and " +
                        ValueInWords(w[2]));
        w += 2;
        break;
      case kParamRange:
        parts.push_back("start and end entries (or / for the default range)");
        break;
      case kParamEquals:
        parts.push_back("=");
        break;
      case kParamFree:
        parts.push_back(n == 0 ? "the rest of the statement, read by the instruction itself"
                               : ValueInWords(n) + ", which may be followed by :");
        break;
      case kParamList:
        ++w;
        // The mask clears bit 15, which would otherwise make the wording say "a list of" a second
        // time.
        parts.push_back("a list, each item " + ValueInWords(*w & 0x7FFF) + " (an array gives one item per element)");
        break;
      case kParamPerEntry:
        // As the last word of a template the expression runs to the end of the statement; with
        // more words to come it is an ordinary parameter. Reading w[1] is fine because the
        // terminator follows.
        parts.push_back(w[1] == 0 ? A(TypeName(n)) + " expression evaluated at each entry, to the end of the statement"
                                  : ValueInWords(*w));
        break;
      default:
        parts.push_back(ValueInWords(*w));
    }
  }
  return parts;
}

// The kind field is shared: 0 is a switch, -1 to -127 a choice, and anything else a parameter word
// giving the value's type. The next two functions split the cases the same way.
std::string OptionKind(const OptionEntry& o) {
  if (o.kind == 0) return "switch";
  if (o.kind < 0 && o.kind >= -127) return "choice";
  return "value";
}

std::string OptionValues(int32_t code, const OptionEntry& o) {
  if (o.kind == 0) return "on / off (NO" + std::string(OptionWord(code, o)) + ")";
  if (o.kind < 0 && o.kind >= -127) return OptionChoicesText(code, o);
  // For value options the kind is worded like a parameter of a template.
  return ValueInWords(o.kind);
}

// Gives the default as the table stores it, and how that is read depends on the kind of option.
// The page shows it unless the description states a default itself.
std::string OptionDefault(int32_t code, const OptionEntry& o) {
  if (o.kind == 0) return o.default_value ? "on" : "off";
  if (o.kind < 0 && o.kind >= -127) {
    // Choices count from 1: with three words, 2 shows the second, 0 shows "none" and 7 shows the
    // number itself.
    const int64_t k = o.default_value;
    if (k >= 1 && k <= static_cast<int64_t>(o.keywords.size()))
      return ChoiceWord(code, o, static_cast<size_t>(k - 1));
    return k == 0 ? "none" : std::to_string(k);
  }
  const int kind = (o.kind >> 12) & 0xF;
  const int type = o.kind & 0xFFF;
  // Integers come before the test for zero, because 0 is a real default for them, while for other
  // values it means that there is none.
  if (kind == kParamValue && type == kTypeInteger) return std::to_string(o.default_value);
  if (o.default_value == 0) return "—";
  if (kind == kParamValue && type == kTypeReal) {
    char b[40];
    // For REAL options the field holds the address of a double, and for strings below the address
    // of the text. Fifteen digits print a default such as 0.1 without binary noise.
    std::snprintf(b, sizeof b, "%.15g", *reinterpret_cast<const double*>(o.default_value));
    return b;
  }
  if ((kind == kParamValue || kind == kParamWord) && type == kTypeString)
    return "\"" + std::string(reinterpret_cast<const char*>(o.default_value)) + "\"";
  // Other kinds have a default that cannot be spelt out, so the table says just that there is one.
  return "set";
}

// The rows the reference lists: one per code, in table order.
std::vector<InstructionRecord*> ReferenceRows() {
  // Returns pointers into the instruction table. Of several rows with one code the first wins, so
  // an instruction gets one entry and one anchor.
  std::vector<InstructionRecord*> rows;
  std::set<int32_t> seen;
  for (int i = 0; i < InstructionTableSize(); ++i) {
    InstructionRecord& r = InstructionTable()[i];
    if (seen.insert(r.code).second) rows.push_back(&r);
  }
  return rows;
}

std::string AnchorOf(const InstructionRecord& r) {
  // The word, lower case; RETURN of the I/O group and of compiled code share it.
  std::string a;
  // Capitals become lower case, an opening parenthesis a hyphen, and other signs are dropped:
  // "A(B)" gives "a-b".
  for (const char* p = RowWord(r); *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (std::isalnum(c)) a += static_cast<char>(std::tolower(c));
    else if (c == '(') a += '-';
  }
  // The suffix keeps the two ids distinct, so links to this code do not land on the other entry.
  if (r.code == 307) a += "-io";
  return a;
}

// An empty file name gives a link within the same page.
std::string Link(const InstructionRecord& r, const std::string& file = "") {
  return "[" + std::string(RowWord(r)) + "](" + file + "#" + AnchorOf(r) + ")";
}

// An anchor from a name: lower case letters and digits ("%BETA" gives "beta").
std::string AnchorText(const std::string& name) {
  std::string a;
  for (unsigned char c : name)
    if (std::isalnum(c)) a += static_cast<char>(std::tolower(c));
  return a;
}

// A function's anchor: %ABS and ABS are two functions ("pct-abs", "abs").
std::string FunctionAnchor(const std::string& name) {
  // Without the prefix %ABS and ABS would share an id. The name "%" alone becomes plain "pct",
  // with no hyphen.
  return name[0] == '%' ? "pct" + std::string(name.size() > 1 ? "-" : "") + AnchorText(name) : AnchorText(name);
}

// 1608 belongs to group 16 and 307 to group 3; codes below 100 are the compiler statements, group
// 0.
int GroupOf(int32_t code) { return code < 100 ? 0 : code / 100; }

// Stands under the title of each page, to send an editor to the sources and not to the output.
const char kGenerated[] =
    "<!-- Written by the refdoc tool (tools/refdoc) from the program's tables and "
    "tools/refdoc/descriptions.txt: edit those, then build the target `reference`. -->\n\n";

// An unescaped bar would end the table cell, and matrix values such as ||1,2|3,4|| are full of
// them.
std::string EscapeCell(std::string s) {
  std::string out;
  for (char c : s) {
    if (c == '|') out += "\\|";
    else out += c;
  }
  return out;
}

std::string GroupTitle(const Descriptions& d, int group) {
  // A missing title gives "Group N" so that the page can still be written; CheckDescriptions
  // reports the gap.
  auto it = d.groups.find(group);
  return it != d.groups.end() ? it->second : "Group " + std::to_string(group);
}

// Joins two sources: the tables supply names, parameters, options and defaults, the descriptions
// supply the prose. An instruction without a block still gets its entry from the tables.
std::string InstructionsPage(const Descriptions& d) {
  std::ostringstream o;
  o << "# Instructions\n\n" << kGenerated;
  o << "Every instruction of the command language, in the order of the instruction table, by subject. "
       "Only the first three letters of an instruction's name, of an option's name and of a choice count: "
       "`LINREG`, `LINR` and `LIN` are one instruction. The index by subject and the alphabetical index are in "
       "[README.md](README.md).\n\n";
  o << "A parameter written `*` is left out. Options follow the instruction's name in parentheses, without a "
       "blank: `LINREG(ROBUST,NOPRINT) y`. A switch is on when named, off with `NO` before its name, or "
       "takes an integer (0 off); a choice takes one of its words or the number of one; a value option takes an "
       "expression of its type after `=`.\n\n";
  // No group is negative, so the first instruction always writes a heading. Headings follow
  // changes of group in table order, so the rows of a group need to stand together.
  int group = -1;
  for (InstructionRecord* r : ReferenceRows()) {
    const int g = GroupOf(r->code);
    if (g != group) {
      group = g;
      o << "## " << GroupTitle(d, g) << "\n\n";
    }
    // An explicit id, made by the same function as the links, so links do not depend on how a
    // Markdown viewer names its headings.
    o << "<a id=\"" << AnchorOf(*r) << "\"></a>\n";
    o << "### " << RowWord(*r) << "\n\n";
    o << "Written `" << RowWord(*r) << "`";
    // Mentions the short form when it differs from the full word, except for two codes.
    if (std::strcmp(RowWord(*r), r->name) != 0 && r->code != 119 && r->code != 1608) o << " (`" << r->name << "` is enough)";
    o << "; instruction code " << r->code << ".\n\n";
    auto desc = d.instructions.find(r->code);
    // Null when the instruction has no block; each use below tests it.
    const Description* dd = desc != d.instructions.end() ? &desc->second : nullptr;
    if (dd) {
      o << desc->second.text << "\n\n";
      for (const std::string& note : dd->notes) o << "Note: " << note << "\n\n";
      if (!dd->usage.empty()) {
        o << "Usage:\n\n```\n";
        for (const std::string& l : dd->usage) o << l << "\n";
        o << "```\n\n";
      }
      if (!desc->second.cards.empty()) o << "- Supplementary cards: " << desc->second.cards << "\n";
      if (!desc->second.sets.empty()) {
        o << "- Sets:";
        for (size_t i = 0; i < desc->second.sets.size(); ++i)
          o << (i ? ", " : " ") << "[" << desc->second.sets[i] << "](reserved.md#" << AnchorText(desc->second.sets[i]) << ")";
        o << "\n";
      }
      // The blank line closes the bullet list, so it is due just when one of the two bullets was
      // written.
      if (!desc->second.cards.empty() || !desc->second.sets.empty()) o << "\n";
    }
    // No template and an empty template both read as none, save for compiler statements, whose
    // syntax is in their text. Roles are paired with parts only when the counts agree;
    // CheckDescriptions reports the mismatch.
    const std::vector<std::string> parts = TemplateParts(r->param_template);
    if (!r->param_template) {
      o << (r->code < 100 ? "Parameters: as the statement's own syntax above.\n\n" : "Parameters: none.\n\n");
    } else if (parts.empty()) {
      o << "Parameters: none.\n\n";
    } else if (dd && dd->params.size() == parts.size()) {
      o << "Parameters, in order:\n\n";
      for (size_t i = 0; i < parts.size(); ++i) o << i + 1 << ". " << dd->params[i] << ": " << parts[i] << ".\n";
      o << "\n";
    } else {
      o << "Parameters: ";
      for (size_t i = 0; i < parts.size(); ++i) o << (i ? "; " : "") << parts[i];
      o << ".\n\n";
    }
    OptionList* options = InstructionOptions(*r);
    if (!options || options->empty()) {
      o << "Options: none.\n\n";
    } else {
      o << "| Option | Kind | Takes | Default | What it does |\n|---|---|---|---|---|\n";
      for (const OptionEntry& e : *options) {
        const std::string word = OptionWord(r->code, e);
        // At most three characters are read, so the name needs no terminator. This short key is
        // what the option lines of the descriptions must use.
        const std::string key(e.name, strnlen(e.name, 3));
        // what stays empty for an option without a description, which leaves the cell blank. If a
        // key is described twice, the later text is shown.
        std::string what, fallback = OptionDefault(r->code, e);
        if (dd) {
          for (const auto& [described, text] : dd->options)
            if (described == key) what = text;
          auto given = dd->defaults.find(key);
          if (given != dd->defaults.end()) fallback = given->second;
        }
        // The short key is added in parentheses when the full word is longer.
        o << "| `" << word << "`" << (word != key ? " (`" + key + "`)" : "") << " | " << OptionKind(e) << " | "
          << EscapeCell(OptionValues(r->code, e)) << " | " << EscapeCell(fallback) << " | " << EscapeCell(what)
          << " |\n";
      }
      o << "\n";
    }
    if (dd && !dd->example.empty()) {
      o << "Example:\n\n```prg\n";
      for (const std::string& l : dd->example) o << l << "\n";
      o << "```\n\n";
    }
    // Aliases rename options, so an instruction without options has none to show.
    if (!options || options->empty()) continue;
    std::vector<const OptionAliasRow*> aliases = OptionAliasesOf(r->code);
    if (!aliases.empty()) {
      o << "Other names accepted:";
      for (size_t i = 0; i < aliases.size(); ++i) {
        std::string from(aliases[i]->old_name, strnlen(aliases[i]->old_name, 3));
        std::string to(aliases[i]->new_name, strnlen(aliases[i]->new_name, 3));
        o << (i ? "," : "") << " `" << from << "` for `" << to << "`";
      }
      o << ".\n\n";
    }
  }
  return o.str();
}


// Splits the word as ValueInWordsRaw does, but with wording for signatures. The tests by number
// come after TypeName and replace its text for the array types.
std::string SignatureType(int32_t word) {
  const int32_t type = word & 0xFFF;
  const int32_t kind = (word >> 12) & 0xF;
  std::string t = type == 15 ? "any value, even an undefined name" : type == 11 ? "any type" : TypeName(type);
  if (type == 0x62) t = "REAL array";
  else if (type == 0x63) t = "COMPLEX array";
  else if (type == 0x6b) t = "array";
  else if (type == 0x642) t = "array of SERIES";
  // The kind adds a remark about how the argument is passed, whatever its type.
  if (kind == 8) t += ", evaluated by the function when needed";
  else if (kind == 3) t += " variable, set by the function";
  return t;
}

// The example column: the call and its value, after the statements given.
std::string ExampleCell(const Descriptions& d, const std::string& name) {
  // Two given statements and a call come out as: after `A = 1`; `B = 2`, `F(A,B)` gives `3`. A
  // function without a block or without either kind of example gives an empty cell.
  auto it = d.functions.find(name);
  if (it == d.functions.end()) return "";
  const FunctionDoc& f = it->second;
  if (f.call.empty()) return f.no_example.empty() ? "" : "none: " + f.no_example;
  std::string cell;
  for (size_t i = 0; i < f.given.size(); ++i) cell += (i ? "; `" : "after `") + f.given[i] + "`";
  if (!cell.empty()) cell += ", ";
  return cell + "`" + f.call + "` gives `" + f.value + "`";
}

// Names, argument names and descriptions come from the lookup index, types from the function
// table, and examples and notes from the descriptions.
std::string FunctionsPage(const Descriptions& d) {
  std::ostringstream o;
  o << "# Built-in functions\n\n" << kGenerated;
  o << "Every built-in function, alphabetically (a leading `%` is ignored in the order), with its arguments "
       "from left to right and the type of its result. An argument of a listed type may also be given as a value "
       "that converts to it (an INTEGER where a REAL is listed). The argument names and the one-line description "
       "are those the program's function lookup shows. The example shows a call and the value it gives (a matrix "
       "written as in a program, `||1,2|3,4||` with rows split by `|`, a complex number as `(real,imaginary)`, a "
       "missing value as NA, and the value rounded); every example is run by the test `FunctionExamples`, against "
       "values computed independently. The same names, by category, are in [README.md](README.md#functions-by-category).\n\n";
  // The index sets the order of the rows; function_index leads from an entry back to its row of
  // the function table.
  lookup::LookupIndex index = lookup::LookupIndex::Functions();
  o << "| Function | Arguments | Result | Description | Example |\n|---|---|---|---|---|\n";
  for (int32_t e = 0; e < index.Count(); ++e) {
    const int32_t fi = index.At(e).function_index;
    const BuiltinFunction& f = FunctionTable()[static_cast<size_t>(fi)];
    // The list starts with the result type, and the arguments follow up to kSigEnd.
    const int32_t* list = SignatureList(f.signature);
    std::vector<int32_t> args;
    for (const int32_t* p = list + 1; *p != kSigEnd; ++p) args.push_back(*p);
    // Signatures store the last argument first, so a list of result, C, B, A is turned round to be
    // shown as A; B; C.
    std::reverse(args.begin(), args.end());
    const std::vector<std::string> names = lookup::SplitArguments(index.Arguments(e));
    std::string arguments;
    // The marker is tested after the reversal, so it is the last word before kSigEnd. Such a
    // function has no fixed types to list, and the lookup's argument text is shown instead.
    if (!args.empty() && args.front() == kSigOpen) {
      arguments = index.Arguments(e)[0] ? std::string(index.Arguments(e)) + " (checked by the function)"
                                        : "any (checked by the function)";
    } else if (f.code == fn::PCT) {
      arguments = "any number of values of any type";
    } else {
      for (size_t i = 0; i < args.size(); ++i) {
        if (i) arguments += "; ";
        // Argument names are used only when there is one for each type; a partial match would pair
        // names with the wrong arguments.
        if (i < names.size() && names.size() == args.size()) arguments += names[i] + ": ";
        arguments += SignatureType(args[i]);
      }
      if (args.empty()) arguments = "none";
    }
    std::string description = index.Description(e);
    if (auto doc = d.functions.find(f.name); doc != d.functions.end())
      for (const std::string& note : doc->second.notes) description += ". " + note;
    // A result of any type is described by the argument it follows; the line below overrides this
    // for the one function that returns its last.
    std::string result = list[0] == 11 ? "the type of the first argument" : SignatureType(list[0]);
    if (f.code == fn::PCT) result = "the type of the last argument";
    o << "| <a id=\"" << FunctionAnchor(f.name) << "\"></a>`" << f.name << "` | " << EscapeCell(arguments) << " | "
      << EscapeCell(result) << " | " << EscapeCell(description) << " | " << EscapeCell(ExampleCell(d, f.name)) << " |\n";
  }
  return o.str();
}

std::string ReservedPage(const Descriptions& d) {
  // Inverts the sets: lists, from variable to instructions. Instructions are visited in table
  // order, so the links in a cell come in that order too.
  std::map<std::string, std::vector<const InstructionRecord*>> setters;
  for (InstructionRecord* r : ReferenceRows()) {
    auto it = d.instructions.find(r->code);
    if (it == d.instructions.end()) continue;
    for (const std::string& name : it->second.sets) setters[name].push_back(r);
  }
  std::ostringstream o;
  o << "# Reserved variables\n\n" << kGenerated;
  o << "The variables the program defines itself, in the order it defines them. Instructions publish their "
       "results in them; a program reads them like its own variables. A type of \"marker\" is a name without "
       "storage that instructions read as a word (`CONSTANT`, `TO`) or as a series made on demand. The "
       "description is the one the program's identifier lookup shows; \"Set by\" lists the instructions whose "
       "reference says they set the variable.\n\n";
  o << "| Variable | Type | Description | Set by |\n|---|---|---|---|\n";
  // Matched to the variables by position, so the two lists have to run in the same order; a
  // shorter one leaves descriptions blank.
  const auto descriptions = lookup::IdentifierDescriptions();
  for (int32_t i = 0; i < kReservedVariableCount; ++i) {
    const ReservedVariable& v = kReservedVariables[i];
    std::string by;
    // Looking up a variable that nothing sets adds an empty list, and its cell stays empty.
    for (const InstructionRecord* r : setters[v.name]) by += (by.empty() ? "" : ", ") + Link(*r, "instructions.md");
    o << "| <a id=\"" << AnchorText(v.name) << "\"></a>`" << v.name << "` | "
      << (v.type == 0 ? std::string("marker") : TypeName(v.type)) << " | "
      << EscapeCell(static_cast<size_t>(i) < descriptions.size() ? descriptions[static_cast<size_t>(i)].description : "")
      << " | " << by << " |\n";
  }
  return o.str();
}

// One line per category of a lookup: its names, each linked to its row.
void CategoryIndex(std::ostringstream& o, const lookup::LookupIndex& index, const char* const* titles,
                   const char* page, std::string (*anchor)(const std::string&)) {
  // Category 0 is left out, and so are categories without entries. The anchor function passed in
  // must be the one the target page uses for its ids, or the links lead nowhere.
  for (int c = 1; c < lookup::kCategoryCount; ++c) {
    const std::vector<int32_t> entries = index.Filter(lookup::CategoryMask(c));
    if (entries.empty()) continue;
    o << "**" << titles[c] << "**: ";
    for (size_t i = 0; i < entries.size(); ++i)
      o << (i ? ", " : "") << "[" << index.Name(entries[i]) << "](" << page << "#" << anchor(index.Name(entries[i]))
        << ")";
    o << "\n\n";
  }
}

// Needs nothing from the descriptions but the group titles; the lists come from the tables and the
// lookup indexes.
std::string IndexPage(const Descriptions& d) {
  std::ostringstream o;
  o << "# Reference\n\n" << kGenerated;
  o << "The command language as this program knows it, written from the program's own tables, so that it "
       "always says what the program does:\n\n"
       "- [Instructions](instructions.md): every instruction with its parameters and options (full name, kind, "
       "choices or value type, default), what it does, the supplementary cards it reads and the reserved "
       "variables it sets.\n"
       "- [Built-in functions](functions.md): arguments and result type of every function.\n"
       "- [Reserved variables](reserved.md): the type of every variable the program defines, and the "
       "instructions that set it.\n\n"
       "New to the program? Start with the [getting-started guide](../getting-started.md) and the "
       "[examples](../../examples/). The kinds of variables and the expression language (operators, lags, "
       "entries, formulas, missing values, strings, remarks) are described in [language.md](../language.md), "
       "and the standard output of an estimation, line by line, in [output.md](../output.md).\n\n";
  o << "## Instructions by subject\n\n";
  int group = -1;
  // Links collect in line and are written when the group changes, so the last group needs the
  // extra write after the loop. The alphabetical index works the same way.
  std::string line;
  for (InstructionRecord* r : ReferenceRows()) {
    const int g = GroupOf(r->code);
    if (g != group) {
      if (!line.empty()) o << line << "\n\n";
      line.clear();
      group = g;
      o << "**" << GroupTitle(d, g) << "**: ";
    }
    line += (line.empty() ? "" : ", ") + Link(*r, "instructions.md");
  }
  o << line << "\n\n";
  o << "## Instructions alphabetically\n\n";
  std::vector<InstructionRecord*> rows = ReferenceRows();
  // The order is by bytes, and a stable sort keeps instructions that share a word in table order,
  // so repeated runs give identical text.
  std::stable_sort(rows.begin(), rows.end(), [](const InstructionRecord* a, const InstructionRecord* b) {
    return std::strcmp(RowWord(*a), RowWord(*b)) < 0;
  });
  // Zero matches no first letter, so the first instruction opens a heading.
  char letter = 0;
  line.clear();
  for (InstructionRecord* r : rows) {
    const char first = RowWord(*r)[0];
    if (first != letter) {
      if (!line.empty()) o << line << "\n\n";
      line.clear();
      letter = first;
      o << "**" << letter << "**: ";
    }
    line += (line.empty() ? "" : ", ") + Link(*r, "instructions.md");
  }
  o << line << "\n\n";
  o << "## Functions by category\n\n";
  // Functions use the anchor that tells %NAME from NAME, reserved variables the plain one, as on
  // their own pages.
  CategoryIndex(o, lookup::LookupIndex::Functions(), lookup::kFunctionCategories, "functions.md", FunctionAnchor);
  o << "## Reserved variables by category\n\n";
  CategoryIndex(o, lookup::LookupIndex::Identifiers(), lookup::kIdentifierCategories, "reserved.md", AnchorText);
  return o.str();
}

// What a user needs of an instruction's entry and it still lacks: a role for
// every parameter and a text for every option.
std::vector<std::string> MissingDescriptions(const Descriptions& d) {
  // Used both for the --missing list and inside CheckDescriptions, so the two agree on what is
  // lacking.
  std::vector<std::string> missing;
  for (InstructionRecord* r : ReferenceRows()) {
    auto it = d.instructions.find(r->code);
    const Description* dd = it != d.instructions.end() ? &it->second : nullptr;
    const std::string where = std::string(RowWord(*r)) + " (code " + std::to_string(r->code) + ")";
    const size_t parts = TemplateParts(r->param_template).size();
    // Looks just for the absence of roles; a wrong number of them is reported by
    // CheckDescriptions.
    if (parts && (!dd || dd->params.empty())) missing.push_back(where + ": the roles of its parameters");
    const OptionList* list = InstructionOptions(*r);
    for (size_t k = 0; list && k < list->size(); ++k) {
      const std::string key((*list)[k].name, strnlen((*list)[k].name, 3));
      bool found = false;
      // Compares three-letter keys, so a description under the full word of a longer option does
      // not count.
      for (size_t j = 0; dd && j < dd->options.size() && !found; ++j) found = dd->options[j].first == key;
      if (!found) missing.push_back(where + ": the option " + key);
    }
  }
  return missing;
}

// The built-in functions whose block gives neither an example nor why none
// can be shown.
std::vector<std::string> MissingExamples(const Descriptions& d) {
  // Either a call or a reason why there is none is enough. A block with only notes is still
  // reported.
  std::vector<std::string> missing;
  const lookup::LookupIndex functions = lookup::LookupIndex::Functions();
  for (int32_t e = 0; e < functions.Count(); ++e) {
    const std::string name = functions.Name(e);
    auto it = d.functions.find(name);
    if (it == d.functions.end() || (it->second.call.empty() && it->second.no_example.empty()))
      missing.push_back("the function " + name + ": an example");
  }
  return missing;
}

// What the reference needs of the descriptions: one per instruction, a title
// per subject, and reserved variables that exist.
std::vector<std::string> CheckDescriptions(const Descriptions& d) {
  // Starts from the problems met while reading and adds the rest, so that a single run lists them
  // together.
  std::vector<std::string> problems = d.problems;
  for (const std::string& m : MissingDescriptions(d)) problems.push_back("no description of " + m);
  for (const std::string& m : MissingExamples(d)) problems.push_back("no description of " + m);
  std::set<std::string> reserved;
  for (int32_t i = 0; i < kReservedVariableCount; ++i) reserved.insert(kReservedVariables[i].name);
  for (InstructionRecord* r : ReferenceRows()) {
    auto it = d.instructions.find(r->code);
    // Without text the other checks of this instruction are skipped, since they examine a
    // description.
    if (it == d.instructions.end() || it->second.text.empty()) {
      problems.push_back(std::string("no description of ") + RowWord(*r) + " (code " + std::to_string(r->code) + ")");
      continue;
    }
    const size_t parts = TemplateParts(r->param_template).size();
    // No roles at all is already in the list from MissingDescriptions, so only a wrong count is
    // reported here.
    if (!it->second.params.empty() && it->second.params.size() != parts)
      problems.push_back(std::string("the description of ") + RowWord(*r) + " gives " +
                         std::to_string(it->second.params.size()) + " parameter roles for " + std::to_string(parts) +
                         " parameters");
    if (!it->second.usage.empty() && it->second.usage.back().empty())
      problems.push_back(std::string("the usage of ") + RowWord(*r) + " ends with an empty line");
    for (const std::string& name : it->second.sets)
      if (!reserved.count(name))
        problems.push_back(std::string("the description of ") + RowWord(*r) + " sets " + name +
                           ", which is no reserved variable");
    for (const auto& option : it->second.options) {
      // The reverse of MissingDescriptions: it finds descriptions of options that the instruction
      // table does not have, for instance after one was renamed.
      const OptionList* list = InstructionOptions(*r);
      bool found = false;
      for (size_t k = 0; list && k < list->size() && !found; ++k)
        found = option.first == std::string((*list)[k].name, strnlen((*list)[k].name, 3));
      if (!found)
        problems.push_back(std::string("the description of ") + RowWord(*r) + " tells of the option " + option.first +
                           ", which it does not have");
    }
    if (!d.groups.count(GroupOf(r->code)))
      problems.push_back("no subject title for group " + std::to_string(GroupOf(r->code)));
  }
  // Sorting brings equal messages together, which unique needs. Repeats are expected: a missing
  // group title is reported once for each instruction of the group.
  std::sort(problems.begin(), problems.end());
  problems.erase(std::unique(problems.begin(), problems.end()), problems.end());
  return problems;
}

std::string ReadFile(const std::string& path, bool* ok) {
  // Binary mode keeps line ends as they are, matching the way the pages are written, so the
  // comparison is byte for byte.
  std::ifstream in(path, std::ios::binary);
  *ok = static_cast<bool>(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The first line where two texts part, for the message.
int FirstDifferentLine(const std::string& a, const std::string& b) {
  // Lines count from 1: "a\nb" against "a\nc" gives 2. When one text is the start of the other,
  // the result is the line where the shorter one ends.
  int line = 1;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (a[i] != b[i]) return line;
    if (a[i] == '\n') ++line;
  }
  return line;
}

}  // namespace

// The exit status is 0 when nothing is wrong, 1 for problems, differences or missing descriptions,
// and 2 for a wrong command line.
int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--missing") == 0) {
    // Runs before the tables are consulted, as it does for the other modes below.
    StartInterpreter();
    const Descriptions d = ReadDescriptions(argv[2]);
    std::vector<std::string> missing = MissingDescriptions(d);
    for (const std::string& m : MissingExamples(d)) missing.push_back(m);
    for (const std::string& m : missing) std::printf("%s\n", m.c_str());
    return missing.empty() ? 0 : 1;
  }
  if (argc < 3 || (std::strcmp(argv[1], "--write") != 0 && std::strcmp(argv[1], "--check") != 0)) {
    std::fputs("usage: refdoc --write|--check DIR [DESCRIPTIONS] | refdoc --missing DESCRIPTIONS\n", stderr);
    return 2;
  }
  const bool write = std::strcmp(argv[1], "--write") == 0;
  const std::string dir = argv[2];
  // The default assumes that DIR lies two levels below the project root, as docs/reference does.
  const std::string descriptions_path = argc > 3 ? argv[3] : dir + "/../../tools/refdoc/descriptions.txt";
  StartInterpreter();
  const Descriptions d = ReadDescriptions(descriptions_path);
  // The pages are built in memory first, the same way for both modes, so checking compares exactly
  // what writing would produce.
  const std::vector<std::pair<std::string, std::string>> pages = {
      {"README.md", IndexPage(d)},
      {"instructions.md", InstructionsPage(d)},
      {"functions.md", FunctionsPage(d)},
      {"reserved.md", ReservedPage(d)},
  };
  int status = 0;
  // Problems go to stderr and set the status, but the pages are still written or compared, so an
  // incomplete description does not hold back the output.
  for (const std::string& problem : CheckDescriptions(d)) {
    std::fprintf(stderr, "refdoc: %s\n", problem.c_str());
    status = 1;
  }
  for (const auto& [name, text] : pages) {
    const std::string path = dir + "/" + name;
    if (write) {
      std::ofstream out(path, std::ios::binary);
      out << text;
      // Tested after the text is sent, so a file that could not be opened is reported here too.
      // The other pages are still attempted.
      if (!out) {
        std::fprintf(stderr, "refdoc: cannot write %s\n", path.c_str());
        status = 1;
      }
      continue;
    }
    bool ok = false;
    // Checking reads the pages and changes nothing. A missing page and a differing page are told
    // apart in the message, and each page is examined whatever the result of the one before.
    const std::string committed = ReadFile(path, &ok);
    if (!ok) {
      std::fprintf(stderr, "refdoc: %s is missing\n", path.c_str());
      status = 1;
    } else if (committed != text) {
      std::fprintf(stderr, "refdoc: %s differs from what the tables give, from line %d (build the target reference)\n",
                   path.c_str(), FirstDifferentLine(committed, text));
      status = 1;
    }
  }
  return status;
}
