// The list fields of the wizards: lag lists ("1 TO 4 6"), regressor lists
// ("Constant X{1 TO 3} Y"), variable lists, lists of plain numbers and the
// series names of a descriptor file.
//
// Parsers report a failure as a message and the character position in the
// text where the dialog puts the caret or the selection; every failure has a
// message.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct SeriesRecord;

struct ListError {
  std::string message;  // empty: no error
  int position = 0;     // where the refused part starts
  int length = 0;       // how many characters it takes (0: a caret)
  bool ok() const { return message.empty(); }
};

// ---- Lag lists ----
// The marker of "TO" in a parsed lag list.
constexpr int32_t kLagTo = -32766;
// Lags are at most this far from 0, and one list expands to at most
// kLagListMaxLags lags.
constexpr int32_t kLagLimit = 32765;
constexpr size_t kLagListMaxLags = 10000;
// Tokens separated by blanks, each TO (any case) or a whole number with an
// optional sign; TO needs a number on each side of its own ("1 TO 4 6 TO 8",
// not "1 TO 4 TO 8"). *tokens gets the numbers with kLagTo for each TO.
ListError ParseLagList(std::string_view text, std::vector<int32_t>* tokens);
// Parses and expands: "a TO b" becomes a, a+1, ..., b. A range that runs
// backwards ("5 TO 1") fails with message 509's text, the caret on its TO.
ListError ExpandLagList(std::string_view text, std::vector<int32_t>* lags);

// ---- Regressor lists ----
// Regressors: each item one series with one or more lags (positive a lag,
// negative a lead), items in order of first appearance, the lags of an item
// in the order they were added. No (series, lag) pair appears twice.
class RegressItemList {
 public:
  struct Item {
    SeriesRecord* series = nullptr;
    std::vector<int32_t> lags;
  };
  using Pair = std::pair<SeriesRecord*, int32_t>;

  void Clear();
  // Adds the pair to the item of its series, or as a new last item; a pair
  // already there leaves the list as it is.
  void AddPair(SeriesRecord* series, int32_t lag);
  // Removes the items of the given indexes; the later ones move down.
  void RemoveItems(const std::vector<int>& items);
  // From (series, lag) pairs, as the last regression keeps them: each run of
  // pairs of one series is one item, a new item whenever the series changes.
  void FillFromPairs(const std::vector<Pair>& pairs);

  int Count() const { return static_cast<int>(items_.size()); }
  const Item& At(int item) const { return items_[static_cast<size_t>(item)]; }
  const std::vector<Item>& Items() const { return items_; }
  // Every pair, item by item.
  std::vector<Pair> Pairs() const;

  // An item as the list shows it and the field holds it: the name, and the
  // lags in braces as runs ("X", "X{0 to 2}", "X{1 3}", "X{4 1 to 3}").
  std::string ItemText(int item) const;
  // The whole field: every item's text followed by one blank.
  std::string FieldText() const;

 private:
  std::vector<Item> items_;
  std::unordered_map<const SeriesRecord*, size_t> index_;
};
// Fills the list from a regressor field: items separated by blanks, tabs and
// line breaks, each a series name (looked up in the workspace) followed at
// once by an optional lag list in braces. Errors: "{ is Never Closed" at the
// brace; lag-list errors inside the braces; a name that is no series.
ListError ParseRegressorText(std::string_view text, RegressItemList* list);

// ---- Variable lists ----
// An ordered list of distinct series (dependent or endogenous variables, the
// variables of a covariance matrix).
class DepvarList {
 public:
  void Clear() { series_.clear(); }
  // False (and nothing added) when the series is in the list already.
  bool Add(SeriesRecord* series);
  void RemoveItems(const std::vector<int>& items);
  // Each listed item one place up or down (the first or last stays).
  void MoveUp(const std::vector<int>& items);
  void MoveDown(const std::vector<int>& items);
  int Count() const { return static_cast<int>(series_.size()); }
  SeriesRecord* At(int item) const { return series_[static_cast<size_t>(item)]; }
  const std::vector<SeriesRecord*>& Series() const { return series_; }
  // The names, each followed by one blank.
  std::string FieldText() const;
  std::vector<std::string> Names() const;

 private:
  std::vector<SeriesRecord*> series_;
};
// Fills the list from a variables field: names separated by blanks, tabs,
// line breaks and ';', each a series; repeated names count once.
ListError ParseVariablesText(std::string_view text, DepvarList* list);

// ---- Plain numbers ----
// Numbers separated by blanks, commas, semicolons and line breaks, each plain
// decimal (sign, digits, one point); a bad token is selected with
// "Ill-Formatted Number. Note: you can't use expressions here".
ListError ParseNumberList(std::string_view text, std::vector<double>* numbers);

// ---- Descriptor-file name lists ----
// The series names of a descriptor file (or of the "Use List from Below"
// box): words separated by blanks, tabs, line breaks and commas. Each must be
// a name (a letter first, then letters, digits, '$' and '_', at most 16
// characters); the first that is not gives its message and position.
ListError SplitNameList(std::string_view text, std::vector<std::string>* names);
