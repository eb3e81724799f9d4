/*
 * Parses the wizards' text fields into lags, regressors, series, numbers and names, and writes the
 * lists back as field text. The parsers clear their output, walk the text once and stop at the
 * first error, so the output may then hold what was read before it. The ListError carries a
 * message and the place of the refused part in the text. ParseRegressorText reads a name with
 * ReadSeriesName, hands the inside of braces to ExpandLagList and gathers the pairs through
 * AddPair. ParseLagList and ExpandLagList share ParseLagTokens, but only ExpandLagList opens the
 * ranges.
 */
#include "wizards/model/lists.h"

#include <cmath>

#include <algorithm>
#include <cctype>

#include "core/base/errors.h"
#include "core/base/output.h"
#include "core/workspace/series.h"
#include "framework/model/fields.h"
#include "wizards/model/workspace.h"

namespace {
constexpr const char* kNotNumeric =
    "Need numbers or 'TO' separated by spaces\nThis wizard will not accept variables or expressions";

ListError Fail(std::string message, size_t position, size_t length = 0) {
  return ListError{std::move(message), static_cast<int>(position), static_cast<int>(length)};
}

bool IsToWord(std::string_view token) {
  return token.size() == 2 && (token[0] == 'T' || token[0] == 't') && (token[1] == 'O' || token[1] == 'o');
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A whole number with an optional sign, within the lag limit.
bool ReadLag(std::string_view token, int32_t* value) {
  // The token must not be empty, since token[0] is read at once; SplitAtBlanks yields no empty
  // ones. A sign alone leaves no digits and is refused.
  size_t i = (token[0] == '+' || token[0] == '-') ? 1 : 0;
  if (i == token.size()) return false;
  int64_t v = 0;
  for (; i < token.size(); ++i) {
    if (!IsDigit(token[i])) return false;
    v = v * 10 + (token[i] - '0');
    // Testing inside the loop stops a long row of digits before v can overflow.
    if (v > kLagLimit) return false;
  }
  *value = static_cast<int32_t>(token[0] == '-' ? -v : v);
  return true;
}

struct Token {
  std::string_view text;
  size_t position;
};

// Only the blank separates; a tab stays inside its token and makes it fail later. The tokens are
// views into text, so they must not outlive it.
std::vector<Token> SplitAtBlanks(std::string_view text) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    const size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) out.push_back(Token{text.substr(start, i - start), start});
  }
  return out;
}

// values and positions grow in step, so positions[k] is where values[k] stands in the text and
// ExpandLagList can point at it.
ListError ParseLagTokens(std::string_view text, std::vector<int32_t>* values, std::vector<size_t>* positions) {
  values->clear();
  positions->clear();
  const std::vector<Token> tokens = SplitAtBlanks(text);
  int last_to = -1;
  for (size_t k = 0; k < tokens.size(); ++k) {
    const Token& t = tokens[k];
    if (IsToWord(t.text)) {
      // A TO needs a lag before it, and the end of one range cannot start the next. In "1 TO 4 TO
      // 6" the words are tokens 1 and 3, only 2 apart, and refused; in "1 TO 4 6 TO 8" they are
      // tokens 1 and 4, and accepted.
      if (k == 0 || (last_to >= 0 && static_cast<int>(k) - last_to < 3)) {
        return Fail("Improperly positioned TO", t.position, t.text.size());
      }
      last_to = static_cast<int>(k);
      values->push_back(kLagTo);
      positions->push_back(t.position);
      continue;
    }
    const char c = t.text[0];
    // The first character chooses the message: "x1" is not numeric, while "1x" gets the one about
    // whole numbers.
    if (!IsDigit(c) && c != '-' && c != '+') return Fail(kNotNumeric, t.position, t.text.size());
    int32_t v = 0;
    if (!ReadLag(t.text, &v)) {
      return Fail("Lags are whole numbers from -" + std::to_string(kLagLimit) + " to " + std::to_string(kLagLimit),
                  t.position, t.text.size());
    }
    values->push_back(v);
    positions->push_back(t.position);
  }
  // The loop checks only what stands before a TO, so a list ending in one is caught here.
  if (!values->empty() && values->back() == kLagTo) return Fail("TO triple not finished", 0);
  return ListError{};
}

bool IsNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '%'; }
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '$' || c == '_' || c == '%';
}

std::string UpperName(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Reads the name that starts at i; its end goes to *end.
ListError ReadSeriesName(std::string_view text, size_t i, size_t* end, SeriesRecord** series) {
  if (!IsNameStart(text[i])) return Fail("Illegal Character in Name", i, 1);
  size_t j = i + 1;
  while (j < text.size() && IsNameChar(text[j])) ++j;
  *end = j;
  // The name is looked up in upper case, so "gdp" and "GDP" find the same series. When the lookup
  // fails, its own message is returned with the whole name as the refused part.
  std::string message;
  *series = LookupSeriesByName(UpperName(text.substr(i, j - i)), &message);
  if (*series == nullptr) return Fail(message, i, j - i);
  return ListError{};
}

bool IsItemSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
}  // namespace

ListError ParseLagList(std::string_view text, std::vector<int32_t>* tokens) {
  std::vector<size_t> positions;
  return ParseLagTokens(text, tokens, &positions);
}

ListError ExpandLagList(std::string_view text, std::vector<int32_t>* lags) {
  std::vector<int32_t> values;
  std::vector<size_t> positions;
  lags->clear();
  ListError e = ParseLagTokens(text, &values, &positions);
  if (!e.ok()) return e;
  for (size_t k = 0; k < values.size(); ++k) {
    // A marker in the middle of three values makes a range with both ends included: "1 TO 4 6"
    // gives 1 2 3 4 6.
    if (k + 2 < values.size() && values[k + 1] == kLagTo) {
      const int32_t a = values[k], b = values[k + 2];
      if (b < a) {
        return Fail(FormatToString(LookupMessageText(509).c_str(), a, b), positions[k + 1], 2);
      }
      // Checked before the range is pushed, so a huge one is refused without filling the vector.
      // Both ends count: 1 TO 4 adds 4 lags.
      if (lags->size() + static_cast<size_t>(b - a) + 1 > kLagListMaxLags) {
        return Fail("Too many lags (at most " + std::to_string(kLagListMaxLags) + ")", positions[k + 1], 2);
      }
      for (int32_t v = a; v <= b; ++v) lags->push_back(v);
      k += 2;
      continue;
    }
    if (lags->size() + 1 > kLagListMaxLags) {
      return Fail("Too many lags (at most " + std::to_string(kLagListMaxLags) + ")", positions[k]);
    }
    lags->push_back(values[k]);
  }
  return ListError{};
}

// ---- RegressItemList ----

void RegressItemList::Clear() {
  items_.clear();
  index_.clear();
}

// index_ leads from a series to its place in items_. A series already listed gets the lag at the
// end of its item, and a lag it already has is dropped.
void RegressItemList::AddPair(SeriesRecord* series, int32_t lag) {
  const auto found = index_.find(series);
  if (found != index_.end()) {
    std::vector<int32_t>& lags = items_[found->second].lags;
    if (std::find(lags.begin(), lags.end(), lag) == lags.end()) lags.push_back(lag);
    return;
  }
  index_.emplace(series, items_.size());
  items_.push_back(Item{series, {lag}});
}

void RegressItemList::RemoveItems(const std::vector<int>& items) {
  std::vector<bool> drop(items_.size(), false);
  for (const int i : items) {
    if (i >= 0 && static_cast<size_t>(i) < items_.size()) drop[static_cast<size_t>(i)] = true;
  }
  std::vector<Item> kept;
  kept.reserve(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!drop[i]) kept.push_back(std::move(items_[i]));
  }
  items_ = std::move(kept);
  // Positions shift when items go, so the index is built anew. emplace keeps the first entry, so a
  // series with several items is then found at its first.
  index_.clear();
  for (size_t i = 0; i < items_.size(); ++i) index_.emplace(items_[i].series, i);
}

void RegressItemList::FillFromPairs(const std::vector<Pair>& pairs) {
  Clear();
  // A series met again after another one starts an item of its own, so the
  // items keep the order of the pairs.
  for (const Pair& p : pairs) {
    // Only the last item is compared: X lag 1, Y lag 0, X lag 2 give three items, where AddPair
    // would join both X lags. The index then points at the later X.
    if (items_.empty() || items_.back().series != p.first) {
      index_[p.first] = items_.size();
      items_.push_back(Item{p.first, {p.second}});
    } else if (std::find(items_.back().lags.begin(), items_.back().lags.end(), p.second) ==
               items_.back().lags.end()) {
      items_.back().lags.push_back(p.second);
    }
  }
}

std::vector<RegressItemList::Pair> RegressItemList::Pairs() const {
  std::vector<Pair> out;
  for (const Item& item : items_) {
    for (const int32_t lag : item.lags) out.emplace_back(item.series, lag);
  }
  return out;
}

// Builds text that ParseRegressorText can read back. Lags that follow each other in stored order
// form a run, written out when a gap or the end comes: 1 2 3 5 gives {1 to 3 5}.
std::string RegressItemList::ItemText(int item) const {
  const Item& it = items_[static_cast<size_t>(item)];
  std::string text = SeriesGetName(it.series);
  bool braced = false, have_run = false;
  int32_t run_start = 0, run_end = 0;
  auto write_run = [&](const char* end) {
    if (run_end - run_start >= 2) {
      text += std::to_string(run_start) + " to " + std::to_string(run_end) + end;
    } else if (run_end == run_start) {
      text += std::to_string(run_start) + end;
    } else {
      text += std::to_string(run_start) + " " + std::to_string(run_end) + end;
    }
  };
  for (const int32_t lag : it.lags) {
    // The brace opens at the first lag that is not 0, so an item with lag 0 alone stays a bare
    // name and its run is not written. Lags 0 and 1 give {0 1}, because the run had already
    // started at 0.
    if (lag != 0 && !braced) {
      text += '{';
      braced = true;
    }
    if (!have_run) {
      run_start = run_end = lag;
      have_run = true;
    } else if ((lag == 0 && run_start == 0) || lag == run_end) {
      continue;
    } else if (lag == run_end + 1) {
      run_end = lag;
    } else {
      write_run(" ");
      run_start = run_end = lag;
    }
  }
  if (braced) write_run("}");
  return text;
}

std::string RegressItemList::FieldText() const {
  std::string out;
  // The blank after each item is the separator ParseRegressorText asks for between items.
  for (int i = 0; i < Count(); ++i) out += ItemText(i) + " ";
  return out;
}

ListError ParseRegressorText(std::string_view text, RegressItemList* list) {
  list->Clear();
  size_t i = 0;
  std::vector<int32_t> lags;
  while (i < text.size()) {
    if (IsItemSeparator(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    SeriesRecord* series = nullptr;
    ListError e = ReadSeriesName(text, i, &end, &series);
    if (!e.ok()) return e;
    i = end;
    if (i < text.size() && text[i] == '{') {
      const size_t close = text.find('}', i + 1);
      if (close == std::string_view::npos) return Fail("{ is Never Closed", i, 1);
      e = ExpandLagList(text.substr(i + 1, close - i - 1), &lags);
      if (!e.ok()) {
        // ExpandLagList counts from the character after the brace, so that offset is added: in
        // "GDP{1 x}" the x is at 2 inside the braces and at 6 in the whole text.
        e.position += static_cast<int>(i + 1);
        return e;
      }
      for (const int32_t lag : lags) list->AddPair(series, lag);
      i = close + 1;
    } else {
      list->AddPair(series, 0);
    }
    // A separator or the end must follow an item: "X{1}Y" stops at the Y.
    if (i < text.size() && !IsItemSeparator(text[i])) return Fail("Illegal Character in Name", i, 1);
  }
  return ListError{};
}

// ---- DepvarList ----

bool DepvarList::Add(SeriesRecord* series) {
  // ParseVariablesText passes over this false, so a name typed twice is kept once, at its first
  // place.
  if (std::find(series_.begin(), series_.end(), series) != series_.end()) return false;
  series_.push_back(series);
  return true;
}

void DepvarList::RemoveItems(const std::vector<int>& items) {
  std::vector<SeriesRecord*> kept;
  for (size_t i = 0; i < series_.size(); ++i) {
    if (std::find(items.begin(), items.end(), static_cast<int>(i)) == items.end()) kept.push_back(series_[i]);
  }
  series_ = std::move(kept);
}

void DepvarList::MoveUp(const std::vector<int>& items) {
  std::vector<int> sorted = items;
  // Ascending order lets neighbours move together: with 1 and 2 marked in A B C, the swaps give B
  // A C and then B C A.
  std::sort(sorted.begin(), sorted.end());
  for (const int i : sorted) {
    if (i > 0 && static_cast<size_t>(i) < series_.size()) std::swap(series_[static_cast<size_t>(i)], series_[i - 1]);
  }
}

void DepvarList::MoveDown(const std::vector<int>& items) {
  std::vector<int> sorted = items;
  // Descending order does the same downward: with 0 and 1 marked in A B C, the swaps give A C B
  // and then C A B.
  std::sort(sorted.rbegin(), sorted.rend());
  for (const int i : sorted) {
    if (i >= 0 && static_cast<size_t>(i) + 1 < series_.size()) {
      std::swap(series_[static_cast<size_t>(i)], series_[static_cast<size_t>(i) + 1]);
    }
  }
}

std::string DepvarList::FieldText() const {
  std::string out;
  for (SeriesRecord* s : series_) out += std::string(SeriesGetName(s)) + " ";
  return out;
}

std::vector<std::string> DepvarList::Names() const {
  std::vector<std::string> out;
  for (SeriesRecord* s : series_) out.emplace_back(SeriesGetName(s));
  return out;
}

ListError ParseVariablesText(std::string_view text, DepvarList* list) {
  list->Clear();
  size_t i = 0;
  while (i < text.size()) {
    if (IsItemSeparator(text[i]) || text[i] == ';') {
      ++i;
      continue;
    }
    size_t end = i;
    SeriesRecord* series = nullptr;
    ListError e = ReadSeriesName(text, i, &end, &series);
    if (!e.ok()) return e;
    list->Add(series);
    i = end;
    if (i < text.size() && !IsItemSeparator(text[i]) && text[i] != ';') {
      return Fail("Illegal Character in Name", i, 1);
    }
  }
  return ListError{};
}

// ---- Numbers and names ----

ListError ParseNumberList(std::string_view text, std::vector<double>* numbers) {
  numbers->clear();
  size_t i = 0;
  auto separator = [](char c) { return c == ' ' || c == ',' || c == ';' || c == '\n' || c == '\r' || c == '\t'; };
  while (i < text.size()) {
    if (separator(text[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < text.size() && !separator(text[i])) ++i;
    double v = 0.0;
    const std::string token(text.substr(start, i - start));
    // A digit is required besides a result of 0, so a token of letters alone is refused even if
    // the field parser takes it.
    if (ParseRealFieldText(token, &v, kNoFieldBound, kNoFieldBound, true) != 0 ||
        token.find_first_of("0123456789") == std::string::npos) {
      return Fail("Ill-Formatted Number. Note: you can't use expressions here", start, i - start);
    }
    // So many digits that the value overflows cannot be written back.
    if (!std::isfinite(v)) return Fail("Value is too Large", start, i - start);
    numbers->push_back(v);
  }
  return ListError{};
}

ListError SplitNameList(std::string_view text, std::vector<std::string>* names) {
  names->clear();
  size_t i = 0;
  auto separator = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; };
  while (i < text.size()) {
    if (separator(text[i])) {
      ++i;
      continue;
    }
    const size_t start = i;
    while (i < text.size() && !separator(text[i])) ++i;
    std::string name;
    // A result of 0 means accepted; other values choose the message. The names are checked for
    // form and length but not looked up, and repeats are kept.
    const int result = ParseNameText(std::string(text.substr(start, i - start)), &name);
    if (result != 0) return Fail(NameFieldMessage(result, true), start, i - start);
    if (name.size() > kWizardNameLength) {
      return Fail("A name has at most " + std::to_string(kWizardNameLength) + " characters", start, i - start);
    }
    names->push_back(std::move(name));
  }
  return ListError{};
}
