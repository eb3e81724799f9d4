/*
 * Checks the texts behind the lookup of functions and identifiers, and the sorted index that
 * searches them. The description tables carry no names of their own: a function row is tied to its
 * function by code, an identifier row to its reserved variable by position, so both must stay in
 * step with the interpreter's tables. LookupIndex sorts the names; Filter returns entry numbers
 * for a category, and TypeAheadTarget returns a position in such a list, which has to be turned
 * back into an entry before a name or call form is asked for.
 */
#include "app/model/lookup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/lang/functable.h"
#include "core/workspace/reserved.h"

using namespace lookup;

namespace {
// Removes trailing blanks, so that names padded to a fixed width compare equal to plain literals.
std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Goes from the row's code to the built-in function for the name, and returns null when no row
// matches.
const FunctionDescription* FunctionRow(const char* name) {
  for (const FunctionDescription& d : FunctionDescriptions())
    if (std::strcmp(BuiltinFunctionByCode(d.code)->name, name) == 0) return &d;
  return nullptr;
}

// Row i of the descriptions belongs to reserved variable i, so the position found in one table
// indexes the other.
const IdentifierDescription* IdentifierRow(const char* name) {
  for (int32_t i = 0; i < kReservedVariableCount; ++i)
    if (Trimmed(kReservedVariables[i].name) == name) return &IdentifierDescriptions()[static_cast<size_t>(i)];
  return nullptr;
}

// Turns entry numbers into names, keeping their order.
std::vector<std::string> Names(const LookupIndex& index, const std::vector<int32_t>& items) {
  std::vector<std::string> out;
  for (int32_t e : items) out.push_back(index.Name(e));
  return out;
}
}  // namespace

TEST(LookupTables, FunctionRowsWalkTheFunctionTable) {
  const auto rows = FunctionDescriptions();
  const auto table = FunctionTable();
  ASSERT_EQ(rows.size(), 341u);
  // Must hold before the loop, which reads both tables with one index.
  ASSERT_EQ(table.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(table[i].name);
    // Codes run without a gap from 25, so row 0 has 25 and row 340 has 365; a row inserted in one
    // table alone shifts all that follow.
    EXPECT_EQ(rows[i].code, 25 + static_cast<int32_t>(i));
    EXPECT_EQ(rows[i].code, table[i].code);
    // Stops the test here, because a std::string must not be built from a null pointer.
    ASSERT_NE(rows[i].description, nullptr);
    const std::string text = rows[i].description;
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_NE(rows[i].categories, 0u);
    // The 13 categories use bits 0 to 12, so nothing may remain after the shift.
    EXPECT_EQ(rows[i].categories >> 13, 0u);
    const int count = SignatureArgumentCount(table[i].signature);
    const std::vector<std::string> arguments = SplitArguments(rows[i].arguments);
    // A negative count means that the signature fixes no number of arguments, so there is nothing
    // to compare.
    if (count >= 0) {
      EXPECT_EQ(static_cast<int>(arguments.size()), count) << rows[i].arguments;
    }
    for (const std::string& a : arguments) EXPECT_FALSE(a.empty()) << rows[i].arguments;
  }
}

TEST(LookupTables, IdentifierRowsWalkTheReservedVariables) {
  const auto rows = IdentifierDescriptions();
  ASSERT_EQ(rows.size(), 109u);
  // Ties the description count to the interpreter's own, since the rows are matched by position.
  ASSERT_EQ(kReservedVariableCount, 109);
  for (const IdentifierDescription& d : rows) {
    ASSERT_NE(d.description, nullptr);
    EXPECT_FALSE(std::string(d.description).empty());
    EXPECT_EQ(std::string(d.description).find('\n'), std::string::npos);
    EXPECT_NE(d.categories, 0u);
    EXPECT_EQ(d.categories >> 13, 0u);
  }
  const LookupIndex index = LookupIndex::Identifiers();
  ASSERT_EQ(index.Count(), 109);
  // The index lists the interpreter's names, %GARCHV among them.
  bool garch = false;
  for (int32_t e = 0; e < index.Count(); ++e) garch = garch || Trimmed(index.Name(e)) == "%GARCHV";
  EXPECT_TRUE(garch);
}

TEST(LookupTables, RowsPerFunctionCategory) {
  // Category 0 stands for every row and is left out, so category k is at k - 1. The counts add up
  // to 381, more than the 341 rows, because a row may belong to several categories.
  const int expected[13] = {43, 12, 110, 52, 22, 16, 20, 2, 14, 38, 13, 8, 31};
  for (int k = 1; k < kCategoryCount; ++k) {
    int n = 0;
    // The comparison adds 1 for a row whose bit is set and 0 otherwise.
    for (const FunctionDescription& d : FunctionDescriptions()) n += (d.categories & CategoryMask(k)) != 0;
    EXPECT_EQ(n, expected[k - 1]) << kFunctionCategories[k];
  }
}

TEST(LookupTables, TellingRows) {
  struct FunctionCase {
    const char* name;
    uint32_t bits;
    const char* arguments;
    const char* description;
  };
  // Category k has bit k - 1: the 0x3 of SIN puts it in categories 1 and 2, and 0x1000 is category
  // 13. A function without arguments has an empty text, not a null one.
  const FunctionCase functions[] = {
      {"FLOAT", 0x1, "N", "Real from Integer"},
      {"SIN", 0x3, "X", "Sine"},
      {"%TSIGN", 0x1, "X,Y", "Sign transfer (|X| if Y>0, -|X| if Y<0)"},
      {"%CLOCK", 0x1000, "value,base", "Modulus Mapping into 1,...,N"},
      {"%CPUTIME", 0x1000, "", "CPU Clock Time in seconds"},
      {"%MOLVVERSION", 0x1000, "", "MOLV Version Number"},
      {"%CAL", 0x40, "year,period", "Date from integers"},
  };
  for (const FunctionCase& c : functions) {
    const FunctionDescription* d = FunctionRow(c.name);
    ASSERT_NE(d, nullptr) << c.name;
    EXPECT_EQ(d->categories, c.bits) << c.name;
    EXPECT_STREQ(d->arguments, c.arguments) << c.name;
    EXPECT_STREQ(d->description, c.description) << c.name;
  }
  struct IdentifierCase {
    const char* name;
    uint32_t bits;
    const char* description;
  };
  const IdentifierCase identifiers[] = {
      {"%BETA", 0x12, "Coefficient Vector"},
      {"CONSTANT", 0x1, "Series of Ones"},
      {"%CDSTAT", 0x8, "Test Statistic"},
      {"%ESALPHA", 0x80, "ESMOOTH Level Smoothing Parameter"},
      {"%XX", 0x12, "X'X inverse or covariance matrix of coefficients"},
  };
  for (const IdentifierCase& c : identifiers) {
    const IdentifierDescription* d = IdentifierRow(c.name);
    ASSERT_NE(d, nullptr) << c.name;
    EXPECT_EQ(d->categories, c.bits) << c.name;
    EXPECT_STREQ(d->description, c.description) << c.name;
  }
}

TEST(LookupIndex, SortsWithoutThePercentAndFiltersByCategory) {
  const LookupIndex index = LookupIndex::Functions();
  ASSERT_EQ(index.Count(), 341);
  // Strictly below, so no two names may compare equal; the "%" serves to separate pairs such as
  // LOG and %LOG.
  for (int32_t e = 1; e < index.Count(); ++e)
    EXPECT_LT(CompareNames(index.Name(e - 1), index.Name(e)), 0) << index.Name(e - 1) << " " << index.Name(e);
  // Category values: 0 is every row, 2 "Trigonometric".
  EXPECT_EQ(CategoryMask(0), 0u);
  EXPECT_EQ(CategoryMask(2), 0x2u);
  EXPECT_EQ(index.Filter(0).size(), 341u);
  // COS stands between %ATAN and %COSH, which shows that the "%" is passed over in sorting.
  EXPECT_EQ(Names(index, index.Filter(CategoryMask(2))),
            (std::vector<std::string>{"%ACOS", "%ASIN", "%ATAN", "COS", "%COSH", "%COT", "%CSC", "%SEC", "SIN",
                                      "%SINH", "TAN", "%TANH"}));
  // A name with and without "%": the plain one first.
  EXPECT_LT(CompareNames("LOG", "%LOG"), 0);
  EXPECT_GT(CompareNames("%SQRT", "SQRT"), 0);
  // Without its "%" this name is empty and so comes before every letter, which is also why empty
  // typed text finds it in the next test.
  EXPECT_LT(CompareNames("%", "ABS"), 0);
}

TEST(LookupIndex, TypeAheadFindsTheFirstNameNotBelowTheText) {
  const LookupIndex index = LookupIndex::Functions();
  const std::vector<int32_t> all = index.Filter(0);
  struct Case {
    const char* typed;
    const char* found;
  };
  // The first name that does not sort below the typed text is taken, even if it does not begin
  // with it.
  const Case cases[] = {
      {"SQ", "SQRT"},        // before %SQRT
      {"%SQ", "SQRT"},       // a typed "%" is ignored too
      {"TSI", "%TSIGN"},
      {"A", "ABS"},
      {"ZZZ", "%ZTEST"},     // past the end: the last name
      {"", "%"},
  };
  for (const Case& c : cases) {
    // The result is a position in the list passed in, not an entry number, hence the step through
    // all[] below.
    const int32_t at = index.TypeAheadTarget(all, c.typed);
    ASSERT_GE(at, 0) << c.typed;
    EXPECT_STREQ(index.Name(all[static_cast<size_t>(at)]), c.found) << c.typed;
  }
  // An empty list has no last name to fall back on.
  EXPECT_EQ(index.TypeAheadTarget({}, "SQ"), -1);
}

TEST(LookupIndex, CallFormsAndPasteTexts) {
  const LookupIndex index = LookupIndex::Functions();
  const std::vector<int32_t> all = index.Filter(0);
  const int32_t tsign = all[static_cast<size_t>(index.TypeAheadTarget(all, "TSIGN"))];
  EXPECT_EQ(index.CallForm(tsign), "%TSIGN(X,Y)");
  EXPECT_EQ(SplitArguments(index.Arguments(tsign)), (std::vector<std::string>{"X", "Y"}));
  // The entry keeps the function's position in the table, which is its code less the first code,
  // 25.
  EXPECT_EQ(index.At(tsign).function_index, fn::TSIGN - 25);
  EXPECT_EQ(CallText("%TSIGN", {"1", "-2"}), "%TSIGN(1,-2)");
  // An argument left empty keeps its comma, so the ones after it stay in their places.
  EXPECT_EQ(CallText("%TSIGN", {"", "-2"}), "%TSIGN(,-2)");
  // The parentheses stay even when there is nothing to put in them.
  EXPECT_EQ(CallText("%CPUTIME", {}), "%CPUTIME()");
  // Empty text means no arguments, not one empty argument; the argument counts checked earlier
  // depend on this.
  EXPECT_TRUE(SplitArguments("").empty());
  const LookupIndex ids = LookupIndex::Identifiers();
  const std::vector<int32_t> names = ids.Filter(0);
  const int32_t menu = names[static_cast<size_t>(ids.TypeAheadTarget(names, "MENUC"))];
  EXPECT_STREQ(ids.Name(menu), "%MENUCHOICE");
  // Type-ahead and filtering work the same way on the identifiers; category 10 is bit 9.
  EXPECT_EQ(Names(ids, ids.Filter(CategoryMask(10))),
            (std::vector<std::string>{"%INTERACTIVE", "%MENUCHOICE", "%MENUSTATUS"}));
}
