#include "core/program/lagcards.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/io/charinput.h"
#include "core/workspace/symbols.h"
#include "core/lang/functable.h"
#include "core/base/asciichars.h"
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprtypes.h"
#include "core/io/inputstack.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/workspace/series.h"
#include "core/base/typecodes.h"
#include "core/program/progcodes.h"

namespace {
enum Pending { kNothing, kItem, kTo };
enum Group { kOutside, kAfterSeries, kInside };

std::vector<SeriesLagPair> g_collector;
std::vector<int32_t> g_regressor_codes;
}  // namespace

int32_t CountLagListPairs(const int32_t* codes, int32_t n) {
  int64_t count = 0;
  Pending pending = kNothing;
  Group group = kOutside;
  int32_t previous = 0;
  int32_t group_series_count = 0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t c = codes[k];
    if (c == kLagOpen) {
      if (pending == kTo) RaiseError(508);
      if (group != kAfterSeries) RaiseError(128, "{");
      group = kInside;
      group_series_count = 1;
      pending = kNothing;
      continue;
    }
    if (c == kLagClose) {
      if (pending == kTo) RaiseError(508);
      if (group != kInside) RaiseError(128, "}");
      // The series stands only for its lags.
      count -= group_series_count;
      group = kOutside;
      pending = kNothing;
      continue;
    }
    if (c == kLagTo) {
      if (pending != kItem) RaiseError(508);
      pending = kTo;
      continue;
    }
    if (pending == kTo) {
      if (previous == 1 && c == 0) {
        --count;  // 1 TO 0 is empty and takes the previous item back
      } else {
        count += std::abs(int64_t(c) - previous);
      }
      if (group != kInside) {
        for (int32_t s = (previous < c ? previous : c); s <= (previous < c ? c : previous); ++s) SeriesByNumber(s);
        group = kAfterSeries;
      }
      // The pairs are stored: a range of lags beyond any storage is out of memory.
      if (count > INT32_MAX / int64_t(sizeof(SeriesLagPair))) RaiseOutOfMemory(count * int64_t(sizeof(SeriesLagPair)));
      pending = kNothing;
      previous = c;
      continue;
    }
    ++count;
    if (group != kInside) {
      SeriesByNumber(c);
      group = kAfterSeries;
    }
    pending = kItem;
    previous = c;
  }
  if (pending == kTo) RaiseError(508);
  if (group == kInside) RaiseError(129);
  return static_cast<int32_t>(count);
}

void ExpandLagList(SeriesLagPair* out, const int32_t* codes, int32_t n) {
  // A series written before its group, and the start of a range, are taken
  // back once the group or the range shows up: the list is built aside so
  // that out never holds more than the pairs the codes stand for (Y{} and
  // X{1 TO 0} stand for none).
  std::vector<SeriesLagPair> pairs;
  bool inside = false;
  int32_t series = 0;
  bool to = false;
  int32_t previous = 0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t c = codes[k];
    if (c == kLagOpen) {
      if (!pairs.empty()) pairs.pop_back();  // the series' own pair
      inside = true;
      to = false;
      continue;
    }
    if (c == kLagClose) {
      inside = false;
      to = false;
      continue;
    }
    if (c == kLagTo) {
      to = true;
      continue;
    }
    if (to) {
      to = false;
      if (!pairs.empty()) pairs.pop_back();  // the previous item comes again as the start of the range
      if (!(previous == 1 && c == 0)) {
        const int32_t lo = previous < c ? previous : c;
        const int32_t hi = previous < c ? c : previous;
        for (int64_t v = lo; v <= hi; ++v) {
          const auto value = static_cast<int32_t>(v);
          pairs.push_back(inside ? SeriesLagPair{series, value} : SeriesLagPair{value, 0});
        }
      }
      if (!inside) series = c;
      previous = c;
      continue;
    }
    if (inside) {
      pairs.push_back(SeriesLagPair{series, c});
    } else {
      series = c;
      pairs.push_back(SeriesLagPair{c, 0});
    }
    previous = c;
  }
  if (!pairs.empty()) std::memcpy(out, pairs.data(), pairs.size() * sizeof(SeriesLagPair));
}

int32_t FindSeriesLagPair(const SeriesLagPair* pairs, int32_t count, int32_t series, int32_t lag) {
  for (int32_t k = 0; k < count; ++k)
    if (pairs[k].series == series && pairs[k].lag == lag) return k;
  return -1;
}

SeriesLagPair* MakeLagZeroPairs(const int32_t* series, int32_t count) {
  auto* pairs = static_cast<SeriesLagPair*>(MemAllocTemp(count > 0 ? count : 1, sizeof(SeriesLagPair)));
  for (int32_t k = 0; k < count; ++k) pairs[k] = SeriesLagPair{series[k], 0};
  return pairs;
}

int32_t GetPackedRowForPair(const double* packed, const SeriesLagPair* pairs, int32_t count, double* out,
                            int32_t index_count, std::vector<int32_t>* index_list, bool append_own, int32_t series,
                            int32_t lag) {
  const int32_t k = FindSeriesLagPair(pairs, count, series, lag);
  if (k < 0) return k;
  if (append_own && index_list) index_list->push_back(k);
  const int32_t n = index_list ? static_cast<int32_t>(index_list->size()) : index_count;
  for (int32_t t = 0; t < n; ++t) {
    const int32_t i = (*index_list)[static_cast<size_t>(t)];
    const int64_t a = i >= k ? i : k;
    const int64_t b = i >= k ? k : i;
    out[t] = packed[a * (a + 1) / 2 + b];
  }
  return 0;
}

void ResetPairCollector() {
  g_collector.clear();
  g_collector.reserve(25);
}

void AddUniquePair(int32_t series, int32_t lag) {
  if (FindSeriesLagPair(g_collector.data(), static_cast<int32_t>(g_collector.size()), series, lag) >= 0) return;
  g_collector.push_back(SeriesLagPair{series, lag});
}

void AddUniquePairs(const SeriesLagPair* pairs, int32_t count) {
  for (int32_t k = 0; k < count; ++k) AddUniquePair(pairs[k].series, pairs[k].lag);
}

const SeriesLagPair* GetCollectedPairs(int32_t* count) {
  *count = static_cast<int32_t>(g_collector.size());
  return g_collector.data();
}

// ---- cards -------------------------------------------------------------------------
int64_t* FindCard(bool allow_cards) {
  int64_t** position =
      FindEnclosingCodeLevel(allow_cards ? [](int64_t w) { return w == prog::HashData || w == prog::CardsData; }
                                         : [](int64_t w) { return w == prog::HashData; });
  if (!position) return nullptr;
  int64_t* card = *position;
  *position = card + card[1];
  CurrentCode().position = *position;
  return card;
}

namespace {
struct ValueList {
  int type = kTypeInteger;
  // Fields of a card: an empty field is a value of type 0 in the list.
  bool fields = false;
  std::vector<char> bytes;
  std::vector<int> types;  // the type each value had
  int32_t size() const {
    const int elem = type == kTypeInteger ? 4 : type == kTypeReal ? 8 : 16;
    return static_cast<int32_t>(bytes.size() / static_cast<size_t>(elem));
  }
  // Whether '*' (an empty value) may stand in the list.
  bool TakesEmpty() const { return type == kTypeInteger || fields; }
  void Zero() {
    const int elem = type == kTypeInteger ? 4 : type == kTypeReal ? 8 : 16;
    bytes.resize(bytes.size() + static_cast<size_t>(elem), 0);
    if (fields) types.push_back(0);
  }
  void Add(const EvalCell& c, int from) {
    const int plain = from & 0xFFF;
    types.push_back(plain);
    if (type == kTypeInteger) {
      // A series gives its number; a real is a type mismatch, as it is when
      // the card is typed and its fields are compiled as whole numbers.
      const int32_t v = ConvertedTo(kTypeInteger, c, plain).i;
      const char* p = reinterpret_cast<const char*>(&v);
      bytes.insert(bytes.end(), p, p + 4);
    } else if (type == kTypeReal) {
      const double d = ConvertedTo(kTypeReal, c, plain).d;
      const char* p = reinterpret_cast<const char*>(&d);
      bytes.insert(bytes.end(), p, p + 8);
    } else if (type == kTypeLabel && plain == kTypeString) {
      // A compiled card keeps a quoted label as a STRING: the label is its text.
      char label[16] = {0};
      const char* text = c.s ? c.s : "";
      for (int k = 0; k < 16 && text[k]; ++k) label[k] = text[k];
      bytes.insert(bytes.end(), label, label + 16);
    } else {
      const EvalCell v = ConvertedTo(type, c, plain);
      const char* p = reinterpret_cast<const char*>(&v.c);
      bytes.insert(bytes.end(), p, p + 16);
    }
  }

  // The value in the list's type, converted as a typed card's field is when
  // compiled for that type (an integer names a series or an equation by its
  // number, a real becomes a complex number); any other pair is error 122.
  static EvalCell ConvertedTo(int want, const EvalCell& c, int have) {
    if (want == kTypeAny || have == want || have == 0) return c;
    EvalCell& cell = EvalCellAt(1);
    if (&cell != &c) cell = c;
    cell.type = have;
    EvalConvertCell(want, 1);
    return cell;
  }
};

void AddElements(ValueList& list, ElementIterator* it) {
  for (;;) {
    const int t = ElementIteratorNext(it);
    if (t <= 0) break;
    list.Add(*EvalResultCell(), t);
  }
}

void AddResult(ValueList& list, int result, bool spread) {
  if (result == -1 && spread) {
    AddElements(list, CurrentElementIterator());
    return;
  }
  if (result == 0) {
    if (list.type != kTypeInteger) RaiseError(705);
    list.Zero();
    return;
  }
  // A compiled card's fields are compiled for any type, since which type its
  // reader wants is known only when the instruction runs: here an array
  // spreads into its elements, as a typed card's does when compiled for it.
  const int have = result & 0xFFF;
  if (spread && list.type != kTypeAny && have != list.type && et::IsArray(have)) {
    // Elements that are not values of the list's type: the array is the
    // mismatch, named as a typed card names it.
    HostArrayInfo info;
    if (HostArrayGet(EvalResultCell()->p, &info) && !EvalTypesConvertible(info.element_type, list.type))
      RaiseTypeMismatch(static_cast<TypeCode>(have), static_cast<TypeCode>(list.type));
    ElementIterator it;
    ElementIteratorStart(EvalResultCell()->p, list.type, &it);
    AddElements(list, &it);
    return;
  }
  list.Add(*EvalResultCell(), result);
}

// TO and CONSTANT are markers of series lists, not values: their codes.
bool MarkerWord(int32_t* code) {
  char word[10] = {};
  PeekWordPrefix(9, word);
  std::string w(word);
  for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (w == "TO") *code = kLagTo;
  else if (w == "CONSTANT") *code = 0;
  else return false;
  SkipIdentifierChars();
  return true;
}
}  // namespace

namespace {
std::vector<int> g_last_types;

struct CardRules {
  std::vector<std::pair<int32_t, CardFieldRule>> rules;
  int32_t owner = 0;  // the instruction whose cards come next
  int32_t next = 0;   // its cards counted so far
} g_card_rules;
}  // namespace

void SetCardFieldRule(int32_t instruction, CardFieldRule rule) {
  for (auto& r : g_card_rules.rules)
    if (r.first == instruction) {
      r.second = rule;
      return;
    }
  g_card_rules.rules.emplace_back(instruction, rule);
}

void BeginInstructionCards(int32_t instruction) {
  g_card_rules.owner = instruction;
  g_card_rules.next = 0;
}

int32_t NextCardIndex() { return g_card_rules.next++; }

namespace {
// The field about to be read is a name alone (a blank, a comma or the end
// follows) that is neither a symbol, a function nor a list marker.
bool NextFieldIsNewName() {
  std::string seen;
  int ch = InputGetChar();
  while (IsNameCharacter(ch, !seen.empty()) && seen.size() <= 16) {
    seen += static_cast<char>(ch);
    ch = InputGetChar();
  }
  InputUnreadChar(ch);
  InputUnreadString(seen.c_str());
  if (seen.empty() || seen.size() > 16 || !AsciiIsAlpha(static_cast<unsigned char>(seen[0]))) return false;
  if (!(ch == ' ' || ch == '\t' || ch == ',' || ch == '\n' || ch == '\r' || ch == kEndOfInput)) return false;
  for (char& c : seen) c = static_cast<char>(AsciiToUpper(static_cast<unsigned char>(c)));
  if (seen == "TO" || seen == "CONSTANT" || FindBuiltinFunction(seen.c_str()) != nullptr) return false;
  return !SymLookup(seen.c_str(), nullptr, kLookupAll);
}
}  // namespace

int CardFieldWord(int32_t card, int32_t field, int fallback) {
  for (const auto& r : g_card_rules.rules)
    if (r.first == g_card_rules.owner) {
      const int word = r.second(card, field);
      return word != 0 && NextFieldIsNewName() ? word : fallback;
    }
  return fallback;
}

const std::vector<int>& SupplementaryListTypes() { return g_last_types; }

namespace {
// Cards mode: a CARDS template supplies the cards of an instruction that reads
// several, one for each value of the active LIST. The template is compiled
// code (in the running block) or, typed, compiled here.
struct CardsMode {
  bool active = false;
  const int64_t* compiled = nullptr;
  std::vector<int64_t> typed;
  const int64_t* Template() const { return compiled ? compiled : typed.data(); }
} g_cards;

// The values of a compiled card or CARDS template: a 0 word is a '*'.
void AddCardFields(const int64_t* card, ValueList& list, bool spread, int32_t count) {
  const int64_t items = card[2];
  const int64_t* p = card + 3;
  for (int64_t k = 0; k < items && !(count > 0 && list.size() >= count); ++k) {
    if (p[0] == 0) {
      ++p;
      if (!list.TakesEmpty()) RaiseError(704);
      list.Zero();
      continue;
    }
    const int64_t* block = p;
    p += block[0];
    AddResult(list, RunExpression(const_cast<int64_t*>(block)), spread);
  }
}

// The card of a '#' line typed after the instruction.
void AddTypedCard(ValueList& list, int type_word, bool spread, int32_t count, int32_t card) {
  InputGetChar();  // '#'
  for (int32_t field = 0;; ++field) {
    const int c = InputSkipBlanks();
    if (c == '\n' || c == kEndOfInput || (count > 0 && list.size() >= count)) break;
    if (c == '*' || c == '/') {
      // '/' is a default range: two empty values, as in compiled cards.
      InputGetChar();
      if (!list.TakesEmpty()) RaiseSyntaxError(705);
      list.Zero();
      if (c == '/') list.Zero();
      continue;
    }
    int32_t marker = 0;
    if (list.type == kTypeInteger && MarkerWord(&marker)) {
      EvalCell cell;
      cell.i = marker;
      list.Add(cell, kTypeInteger);
      continue;
    }
    if (!CompileExpression(CardFieldWord(card, field, type_word), kCtxParameter)) break;
    AddResult(list, RunExpression(CurrentExpressionCode().data()), spread);
  }
  SkipRestOfStatement();
}

bool NextStatementIsCards() {
  char word[4] = {};
  PeekWordPrefix(3, word);
  for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return std::strcmp(word, "CAR") == 0;
}

// Reads card index (from 0) of the instruction; -1 for an instruction that
// reads a single '#' card, which a CARDS template never supplies.
void ReadCard(int32_t index, ValueList& list, int type_word, int32_t count) {
  const bool spread = (type_word & 0x8000) != 0;
  if (index > 0 && g_cards.active) {
    SelectListCard(index);
    AddCardFields(g_cards.Template(), list, spread, count);
    return;
  }
  g_cards.active = false;
  const bool cards_allowed = index == 0;
  if (int64_t* card = FindCard(cards_allowed)) {
    if (card[0] == prog::CardsData) {
      g_cards.active = true;
      g_cards.compiled = card;
      SelectListCard(0);
    }
    AddCardFields(card, list, spread, count);
    RestoreCodeLevels();
    return;
  }
  RestoreCodeLevels();
  // Compiled code carries its cards with it; what it lacks (a procedure's
  // instruction reading its caller's card) may only come from a typed '#'
  // line after a typed call, never from other statements of the input.
  if (GetInterpreterMode() == kModeRunning) {
    if (PeekNextStatementStart() != '#') RaiseError(701);
    // Read from a statement start: after a typed call the input already
    // stands at the card's line, which must not be skipped as the rest of one.
    InputUnreadChar('\n');
  }
  const int ch = SkipToNextStatement();
  if (cards_allowed && ch != '#' && NextStatementIsCards()) {
    SkipIdentifierChars();
    g_cards.typed = CompileCardsFields();
    g_cards.compiled = nullptr;
    g_cards.active = true;
    SkipRestOfStatement();
    SelectListCard(0);
    AddCardFields(g_cards.Template(), list, spread, count);
    return;
  }
  if (ch != '#') {
    // The line is no card: it stays to be read as the next statement.
    InputUnreadChar('\n');
    RaiseSyntaxError(701);
  }
  if (index >= 0) g_card_rules.next = index + 1;
  AddTypedCard(list, type_word, spread, count, index >= 0 ? index : NextCardIndex());
}

void* FinishCardValues(ValueList& list, int32_t count, int32_t* n_out, bool allow_fewer) {
  const int32_t n = list.size();
  *n_out = n;
  g_last_types = list.types;
  if (!allow_fewer && count > 0) {
    if (n < count) RaiseError(703, count, n);
  }
  void* out = MemAllocTemp(1, static_cast<int64_t>(list.bytes.size() ? list.bytes.size() : 1));
  if (!list.bytes.empty()) std::memcpy(out, list.bytes.data(), list.bytes.size());
  return out;
}
}  // namespace

std::vector<int64_t> CompileCardsFields() {
  std::vector<int64_t> words = {prog::CardsData, 0, 0};
  int64_t count = 0;
  // One template serves every card of the instruction: its fields are card 0's.
  for (;;) {
    const int ch = InputSkipBlanks();
    if (ch == '\n' || ch == kEndOfInput) break;
    if (ch == '*' || ch == '/') {
      InputGetChar();
      words.push_back(0);
      if (ch == '/') words.push_back(0), ++count;  // the two ends of a default range
      ++count;
      continue;
    }
    if (!CompileExpression(CardFieldWord(0, static_cast<int32_t>(count), kTypeAny), kCtxParameter)) break;
    const std::vector<int64_t>& code = CurrentExpressionCode();
    words.insert(words.end(), code.begin(), code.end());
    ++count;
  }
  words[1] = static_cast<int64_t>(words.size());
  words[2] = count;
  return words;
}

void* ReadSupplementaryList(int type_word, int32_t count, int32_t* n_out, bool allow_fewer) {
  ValueList list;
  list.type = type_word & 0xFFF;
  ReadCard(-1, list, type_word, count);
  return FinishCardValues(list, count, n_out, allow_fewer);
}

void* ReadSupplementaryCard(int32_t index, int type_word, int32_t count, int32_t* n_out, bool allow_fewer) {
  ValueList list;
  list.type = type_word & 0xFFF;
  list.fields = list.type == kTypeAny;
  ReadCard(index, list, type_word, count);
  return FinishCardValues(list, count, n_out, allow_fewer);
}

bool SupplementaryCardFollows() {
  const bool compiled = FindEnclosingCodeLevel([](int64_t w) { return w == prog::HashData; }) != nullptr;
  RestoreCodeLevels();
  return compiled || PeekNextStatementStart() == '#';
}

int32_t ReadRegressorList(int32_t count) {
  int32_t n = 0;
  const auto* codes = static_cast<const int32_t*>(ReadSupplementaryList(0x8001, count, &n, true));
  g_regressor_codes.assign(codes, codes + n);
  return CountLagListPairs(g_regressor_codes.data(), n);
}

void GetRegressorPairs(SeriesLagPair* out) {
  ExpandLagList(out, g_regressor_codes.data(), static_cast<int32_t>(g_regressor_codes.size()));
}

// ---- The card list (LIST) ----------------------------------------------------------
namespace {
struct CardList {
  int32_t* index = nullptr;  // null: no active list
  int32_t* values = nullptr;
  int32_t count = 0;
} g_card_list;
}  // namespace

void SetCardList(int32_t* index, int32_t* values, int32_t count) {
  if (g_card_list.values != nullptr) MemFreePerm(g_card_list.values);
  g_card_list = CardList{index, values, count};
}

void DeactivateCardList() { g_card_list.index = nullptr; }
bool CardListActive() { return g_card_list.index != nullptr; }
int32_t CardListCount() { return g_card_list.index != nullptr ? g_card_list.count : 0; }

void SelectListCard(int32_t k) {
  if (g_card_list.index == nullptr) RaiseError(706);
  if (k < 0 || k >= g_card_list.count) RaiseError(707, k + 1, g_card_list.count);
  *g_card_list.index = g_card_list.values[k];
}

void ForgetCardList() {
  g_card_list = CardList{};
  g_cards.active = false;
  g_cards.compiled = nullptr;
}

int32_t CardFieldWholeNumber(const void* bytes, int type, int32_t field) {
  if ((type & 0xFFF) != kTypeInteger && (type & 0xFFF) != kTypeReal)
    RaiseTypeMismatch(static_cast<TypeCode>(type & 0xFFF), static_cast<TypeCode>(kTypeInteger));
  if ((type & 0xFFF) == kTypeInteger) {
    int32_t v = 0;
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }
  double d = 0.0;
  std::memcpy(&d, bytes, sizeof d);
  if (!IsValidValue(d) || !(d > -2147483649.0 && d < 2147483648.0)) RaiseError(702, "a whole number", field);
  return static_cast<int32_t>(d);
}
