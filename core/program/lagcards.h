// Supplementary cards (the '#' line after an instruction, compiled in-line in
// program code) and regressor lag lists: series{lag list} with the range word TO.
#pragma once
#include <cstdint>
#include <vector>

struct SeriesLagPair {
  int32_t series;  // series number
  int32_t lag;
};

// Codes of a regressor list.
constexpr int32_t kLagOpen = -32763;
constexpr int32_t kLagClose = -32764;
constexpr int32_t kLagTo = -32766;

// Pairs a list of codes stands for; run-time errors 508, 128, 129 and those of
// the series table for a series number outside braces.
int32_t CountLagListPairs(const int32_t* codes, int32_t n);
// Writes the pairs (CountLagListPairs of them) to out.
void ExpandLagList(SeriesLagPair* out, const int32_t* codes, int32_t n);
int32_t FindSeriesLagPair(const SeriesLagPair* pairs, int32_t count, int32_t series, int32_t lag);
// Each series at lag 0, in temporary storage.
SeriesLagPair* MakeLagZeroPairs(const int32_t* series, int32_t count);
// Copies the elements (i, k) of a packed lower triangle for every listed index i,
// k being the pair's position (appended to the index list when asked); 0, or the
// negative result of FindSeriesLagPair when the pair is absent.
int32_t GetPackedRowForPair(const double* packed, const SeriesLagPair* pairs, int32_t count, double* out,
                            int32_t index_count, std::vector<int32_t>* index_list, bool append_own, int32_t series,
                            int32_t lag);

// The union of several lists, in the order of first addition.
void ResetPairCollector();
void AddUniquePair(int32_t series, int32_t lag);
void AddUniquePairs(const SeriesLagPair* pairs, int32_t count);
const SeriesLagPair* GetCollectedPairs(int32_t* count);

// The compiled card that follows the instruction in the innermost code level
// that has one (-3, and -4 when allowed); the level moves past it. Null if none.
int64_t* FindCard(bool allow_cards);
// Whether a '#' card follows the instruction: a compiled one (its own, or
// from a procedure its caller's) or a next typed statement that begins with
// '#'. Nothing is consumed.
bool SupplementaryCardFollows();
// Reads up to count values (0: all) of one type from the card; with the list bit
// 0x8000 arrays contribute their elements. Temporary storage. Without a card
// (a compiled one, or a next statement that begins with '#') error 701; a
// typed statement that is not a card is left to be read as the next one.
void* ReadSupplementaryList(int type_word, int32_t count, int32_t* n_out, bool allow_fewer);
// A number field of a card read with kTypeAny where a whole number is wanted
// (an entry, a style, a column, a delay): an INTEGER as it is, a REAL truncated toward zero. NA, or a
// value outside 32 bits, is error 702 naming the field (from 1); a value of
// any other type (an array, a series) is a type mismatch naming its type.
// Cards read as lists of INTEGER need no such check: a REAL there is a type
// mismatch, compiled or typed.
int32_t CardFieldWholeNumber(const void* bytes, int type, int32_t field);
// As ReadSupplementaryList for card index (from 0) of an instruction that
// reads several. In place of its first card a CARDS line (compiled, or the
// next statement) may give a template that supplies every card, one for each
// value of the active LIST: the index variable is set to the card's value
// before the template's fields are evaluated (errors 706, 707). Read with
// kTypeAny, the card's values are its fields: one given as '*', and each half
// of a '/' (the default range), is an empty value, zero bytes listed with
// type 0 by SupplementaryListTypes, so that the types line up with the fields.
void* ReadSupplementaryCard(int32_t index, int type_word, int32_t count, int32_t* n_out, bool allow_fewer);
// Compiles the fields of a CARDS line up to its end: [-4][length][count],
// then per field a 0 word ('*'; '/' gives two, the ends of a default range)
// or a compiled expression.
std::vector<int64_t> CompileCardsFields();
// The type each value of the last card read had before conversion (a zero
// marker is not listed, but for the empty fields of a card read by index for
// any type). Values of a non-numeric type take 16 bytes.
const std::vector<int>& SupplementaryListTypes();
// ---- Fields that name series to create ------------------------------------------
// An instruction whose cards name series it writes gives, for field `field`
// of its card `card` (both from 0), the template word that creates them
// (a SERIES to set), or 0. A field that is a name not defined yet is then
// compiled by that word, so the series is created; anything else keeps the
// reader's own type. Typed cards, compiled cards and CARDS templates (as
// card 0) all follow it.
using CardFieldRule = int (*)(int32_t card, int32_t field);
void SetCardFieldRule(int32_t instruction, CardFieldRule rule);
// The instruction whose cards come next: the dispatcher and the program
// compiler name each instruction they start; its cards count from 0.
void BeginInstructionCards(int32_t instruction);
int32_t NextCardIndex();
// The word to compile the field about to be read with: the rule's for a
// new name, else fallback.
int CardFieldWord(int32_t card, int32_t field, int fallback);

// Reads a regressor list (INTEGER codes) and keeps its codes; returns its pair count.
int32_t ReadRegressorList(int32_t count);
// The pairs of the list last read by ReadRegressorList.
void GetRegressorPairs(SeriesLagPair* out);

// ---- The card list (LIST) ----------------------------------------------------------
// LIST index = values: supplementary cards written with CARDS run once per
// value, card k with the index variable set to value k. values is a
// permanent copy that the list takes over; the previous one is freed.
void SetCardList(int32_t* index, int32_t* values, int32_t count);
// Switches the list off (its values are kept until the next LIST).
void DeactivateCardList();
bool CardListActive();
int32_t CardListCount();
// Sets the index variable to value k (from 0): run-time error 706 without an
// active list, 707 (k + 1, count) past its end.
void SelectListCard(int32_t k);
// The interpreter reset forgets the list (the pool has freed its values).
void ForgetCardList();
