// Equations, the equation registry, linear combinations, linear formulas,
// object lists and models.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/workspace/equations.h"
#include "core/lang/evaluator.h"
#include "core/lang/formulas.h"
#include "core/base/missing.h"
#include "core/lang/models.h"
#include "core/base/output.h"
#include "core/base/typecodes.h"
#include "tests/core/workspace_fixture.h"

namespace {
// Prepares the equation, formula and model registries for each test and supplies short builders.
// Terms and Matrix turn results into plain values, so a whole equation or matrix can be compared
// in one expectation.
class Objects : public WorkspaceTest {
 protected:
  // The base workspace comes first because the object types are installed on top of it. Starting
  // both registries afresh is what lets tests expect fixed numbers, such as model id 1.
  void SetUp() override {
    WorkspaceTest::SetUp();
    InstallEquationObjects();
    InstallFormulaObjects();
    InstallModelObjects();
    EquationRegistryInit();
    ResetModelRegistry();
  }
  // The coefficient list must be at least as long as the term list, because only the number of
  // terms is passed on. A null dependent is accepted.
  static EquationRecord* NewEquation(SeriesRecord* dep, std::vector<EquationTerm> terms, std::vector<double> c) {
    auto* eq = static_cast<EquationRecord*>(VarAllocStorageSub(kTypeEquation));
    EquationSetTerms(eq, static_cast<int32_t>(terms.size()), terms.data(), c.data());
    EquationSetDependent(eq, dep);
    return eq;
  }
  // Labels are joined by single spaces in stored order, so a comparison checks the order of the
  // terms as well as their presence.
  static std::string Terms(EquationRecord* eq) {
    std::string s;
    char label[48];
    for (int32_t i = 0; i < eq->count; ++i) s += std::string(i ? " " : "") + FormatTermLabel(eq->terms[i], label);
    return s;
  }
  // Values are gathered row by row although the storage runs by column, so expected lists can be
  // written the way the matrix is read. The elements must be REAL.
  static std::vector<double> Matrix(ArrayDescriptor* a) {
    int32_t r = 0, c = 0;
    ArrayGetData(a, &r, &c);
    std::vector<double> v;
    for (int32_t i = 1; i <= r; ++i)
      for (int32_t j = 1; j <= c; ++j) v.push_back(*static_cast<double*>(GetMatrixElement(a, i, j)));
    return v;
  }
};

TEST_F(Objects, RegistryNumbersEquationsAndMakesUnnamedOnes) {
  EXPECT_EQ(EquationByNumber(0), nullptr);
  // Asking for a number beyond the end fills the gap: requesting 3 also creates unnamed equations
  // 1 and 2.
  EquationRecord* third = EquationByNumber(3);
  EXPECT_EQ(EquationCount(), 3);
  EXPECT_STREQ(EquationGetName(EquationByNumber(1)), "No Label(1)");
  EXPECT_STREQ(EquationGetName(third), "No Label(3)");
  EXPECT_EQ(EquationGetNumber(third), 3);
  // A variable registers once, with the next number.
  auto* eq = static_cast<EquationRecord*>(VarAllocStorageSub(kTypeEquation));
  EXPECT_EQ(EquationGetNumber(eq), 4);
  // Registering again returns the number already held and does not take another.
  EXPECT_EQ(EquationRegister(eq), 4);
  EXPECT_EQ(EquationByNumber(4), eq);
  // Zero is a quiet null, but this negative number is an error.
  EXPECT_EQ(ErrorCode([] { EquationByNumber(-2); }), 801);
  // Unregistering the last gives its number back; an inner one is replaced.
  EquationUnregister(eq);
  EXPECT_EQ(EquationCount(), 3);
  EXPECT_EQ(eq->registered, 0);
  EquationRecord* second = EquationByNumber(2);
  // Removing number 2 must not renumber equation 3, so a new unnamed equation takes the empty
  // place and the count stays at 3.
  EquationUnregister(second);
  EXPECT_EQ(EquationCount(), 3);
  EXPECT_NE(EquationByNumber(2), second);
  EXPECT_STREQ(EquationGetName(EquationByNumber(2)), "No Label(2)");
  EXPECT_EQ(EquationGetNumber(EquationByNumber(2)), 2);
  EXPECT_EQ(EquationByNumber(3), third);
  EquationRegistryReset();
  // After the reset, a lookup raises an error and creates nothing until the registry is
  // initialised again.
  EXPECT_EQ(ErrorCode([] { EquationByNumber(1); }), 501);
}

TEST_F(Objects, ResizeKeepsCapacityOrTakesFreshMissingArrays) {
  SeriesRecord* x = MakeSeries("X", 1, {1, 2});
  EquationRecord* eq = NewEquation(nullptr, {{x, 0}, {x, 1}}, {1.0, 2.0});
  // Both capacities seen here are the requested size plus 10: 2 gives 12, and 13 gives 23.
  EXPECT_EQ(eq->capacity, 12);
  EquationTerm* before = eq->terms;
  // A smaller size fits the arrays already held, so the pointers and coefficients remain valid.
  EquationResize(eq, 1);
  EXPECT_EQ(eq->terms, before);
  EXPECT_EQ(EquationCoefficients(eq)[0], 1.0);
  // Thirteen terms exceed the capacity of 12. The old coefficients are not carried over, so they
  // must be set again before the equation counts as defined.
  EquationResize(eq, 13);
  EXPECT_EQ(eq->capacity, 23);
  for (int i = 0; i < 13; ++i) EXPECT_TRUE(IsMissing(EquationCoefficients(eq)[i]));
  EXPECT_EQ(ErrorCode([&] { EquationCheckDefined(eq, true); }), 804);
  auto* fresh = static_cast<EquationRecord*>(VarAllocStorageSub(kTypeEquation));
  EquationSetName(fresh, "E1");
  // An equation that was never given terms fails with 803 even when the second argument is false.
  // The 804 above is for one that has a size but missing coefficients.
  EXPECT_EQ(ErrorCode([&] { EquationCheckDefined(fresh, false); }), 803);
}

TEST_F(Objects, LinearCombinationSumsTheConstantAndReorders) {
  SeriesRecord* x = MakeSeries("X", 1, {1});
  SeriesRecord* y = MakeSeries("Y", 1, {1});
  SeriesRecord* c = ConstantSeries();
  LinCombBegin();
  LinCombAddTerm(c, 0, 1.0);
  // The lag on the constant is ignored, so this adds to the existing term and the count stays at
  // 1.
  LinCombAddTerm(c, 2, 2.5);
  EXPECT_EQ(LinCombCount(), 1);
  // Beginning again discards the terms gathered so far; the 3.5 on the constant does not reach the
  // equation built below.
  LinCombBegin();
  LinCombAddTerm(y, 2, 1.0);
  LinCombAddTerm(c, 0, 2.0);
  LinCombAddTerm(x, 1, 3.0);
  LinCombAddTerm(y, 1, 4.0);
  LinCombSetDependent(y, 0.5);
  EquationRecord* eq = LinCombBuildEquation(nullptr, true);
  // Terms come out with the constant first and the lags of a series in rising order, whatever
  // order they were added in. The coefficients move with them, so Y{1} brings its 4.0 to second
  // place.
  EXPECT_EQ(Terms(eq), "Constant Y{1} Y{2} X{1}");
  EXPECT_EQ(std::vector<double>(EquationCoefficients(eq), EquationCoefficients(eq) + 4),
            (std::vector<double>{2.0, 4.0, 1.0, 3.0}));
  EXPECT_EQ(EquationGetDependent(eq), y);
  EXPECT_EQ(EquationGetVariance(eq), 0.5);
  // Adding an equation twice doubles it; shifting moves each lag.
  LinCombBegin();
  LinCombAddEquation(eq, 1.0);
  LinCombAddEquation(eq, 1.0);
  // Shifting by 1 turns Y{1} into Y{2} and leaves the constant alone. The constant is therefore 2
  // + 2 + 2 = 6, and Y{2} collects 1 + 1 from the two plain additions and 4 from the shifted one.
  LinCombAddShifted(eq, 1);
  EquationRecord* twice = LinCombBuildEquation(nullptr, true);
  EXPECT_EQ(Terms(twice), "Constant Y{1} Y{2} Y{3} X{1} X{2}");
  EXPECT_EQ(EquationCoefficients(twice)[0], 6.0);
  EXPECT_EQ(EquationCoefficients(twice)[2], 2.0 + 4.0);
}

TEST_F(Objects, ArmaLagsAreSortedPerPart) {
  SeriesRecord* y = MakeSeries("Y", 1, {1});
  EquationRecord* eq =
      NewEquation(y, {{y, 3}, {ConstantSeries(), 0}, {y, 1}, {MvgAvgeSeries(), 2}}, {0.1, 1.0, 0.2, 0.3});
  LagList ar, ma;
  // Lags of the dependent go to the first list and lags of the moving average series to the
  // second, each sorted. The constant belongs to neither.
  EquationGetArmaLags(eq, &ar, &ma);
  ASSERT_EQ(ar.count, 2);
  EXPECT_EQ(ar.lags[0], 1);
  EXPECT_EQ(ar.lags[1], 3);
  EXPECT_EQ(ar.largest, 3);
  EXPECT_EQ(ma.count, 1);
  EXPECT_EQ(ma.largest, 2);
  // One slot for each term of the equation, enough whichever way the selection goes.
  int32_t selected[4];
  const EquationTerm list[] = {{y, 1}, {MvgAvgeSeries(), 2}};
  // Results are one-based positions. Y{1} is third in the equation, although it is first in the
  // list.
  EXPECT_EQ(SelectTermIndices(eq->terms, eq->count, list, 2, selected, false), 2);
  EXPECT_EQ(selected[0], 3);
  // With true the choice is reversed: the terms not in the list are returned, here positions 1 and
  // 2.
  EXPECT_EQ(SelectTermIndices(eq->terms, eq->count, list, 2, selected, true), 2);
  EXPECT_EQ(selected[1], 2);
  int32_t merged = 0;
  MergeTermLists(&merged, eq->terms, eq->count, list, 2);
  // Both listed terms are already among the equation's four, so the merged list does not grow.
  EXPECT_EQ(merged, 4);
}

TEST_F(Objects, CopiesAndMatchingCoefficients) {
  SeriesRecord* x = MakeSeries("X", 1, {1});
  SeriesRecord* y = MakeSeries("Y", 1, {1});
  EquationRecord* source = NewEquation(y, {{x, 0}, {x, 1}}, {5.0, 6.0});
  EquationSetName(source, "SRC");
  EquationRecord* target = NewEquation(nullptr, {{x, 1}, {y, 1}}, {0.0, 9.0});
  // Matching needs the same series and the same lag. X{1} takes 6.0, Y{1} has no partner and keeps
  // 9.0, and the source's X at lag 0 is not added.
  EquationCopyMatchingCoefficients(target, source);
  EXPECT_EQ(EquationCoefficients(target)[0], 6.0);
  EXPECT_EQ(EquationCoefficients(target)[1], 9.0);
  EquationRecord* copy = EquationCreateTemp();
  EquationCopy(copy, source);
  EXPECT_EQ(Terms(copy), "X X{1}");
  EXPECT_STREQ(EquationGetName(copy), "SRC");
  EXPECT_EQ(EquationGetDependent(copy), y);
}

TEST_F(Objects, ResidualsAreStoredOverTheValidRange) {
  SeriesRecord* r = MakeSeries("R", 1, {MissingValue, 1.5, 2.5, MissingValue});
  auto* eq = static_cast<EquationRecord*>(VarAllocStorageSub(kTypeEquation));
  EntryRange range;
  EXPECT_FALSE(EquationGetResidualRange(eq, &range));
  EquationSetResiduals(eq, r);
  ASSERT_TRUE(EquationGetResidualRange(eq, &range));
  // The missing values at entries 1 and 4 are left out of the range, but entries keep their own
  // numbers: entry 3 still reads 2.5.
  EXPECT_EQ(range.first, 2);
  EXPECT_EQ(range.last, 3);
  EXPECT_EQ(SeriesValueAt(&eq->residuals, 3), 2.5);
  // A null series clears the stored residuals, so there is no range to report afterwards.
  EquationStoreResiduals(eq, nullptr, nullptr);
  EXPECT_FALSE(EquationGetResidualRange(eq, &range));
}

TEST_F(Objects, PrintShowsTheDependentAndTheTerms) {
  SeriesRecord* x = MakeSeries("X", 1, {1});
  SeriesRecord* y = MakeSeries("Y", 1, {1});
  EquationRecord* eq = NewEquation(y, {{ConstantSeries(), 0}, {x, 2}}, {1.5, -0.25});
  std::string out;
  // The sink is a plain function pointer, so the string reaches it through the data argument. It
  // adds no line breaks of its own; those in the expected text come from the printer.
  const OutputSink old = SetOutputSink(
      [](int message, void* data, const char* text) {
        if (message == kSinkWriteLine) *static_cast<std::string*>(data) += text;
        return true;
      },
      &out);
  EquationPrint(eq);
  // Flushing before the old sink is put back sends any text still waiting into this string.
  FlushOutputLine();
  SetOutputSink(old);
  EXPECT_EQ(out,
            "Dependent Variable Y\n\n   Variable                     Coeff\n"
            "*****************************************\n"
            "1.  Constant                     1.500000\n"
            "2.  X{2}                        -0.250000\n\n");
}

TEST_F(Objects, LinearFormulaEvaluatesPerEntry) {
  SeriesRecord* x = MakeSeries("X", 1, {10, 20, 30});
  const EquationTerm terms[] = {{ConstantSeries(), 0}, {x, 1}};
  const double c[] = {2.0, 0.5};
  auto* f = static_cast<FormulaRecord*>(VarAllocStorageSub(TypeCompose(kTypeReal, kAggFrml)));
  // The formula reads the global CurrentEntry, so it must be set before the code runs. A result
  // type of 0 means no value, which is reported here as missing.
  auto value_at = [&](int32_t t) {
    int64_t* code = FormulaGetCode(f);
    CurrentEntry = t;
    const int type = RunExpression(code);
    return type == 0 ? MissingValue : EvalResultCell()->d;
  };
  EXPECT_EQ(ErrorCode([&] { FormulaGetCode(f); }), 903);
  FormulaBuildLinear(f, 2, terms, c, nullptr, nullptr);
  // X{1} at entry 3 is 20, giving 12. At entry 1 the lag falls before the data, so the result is
  // missing.
  EXPECT_DOUBLE_EQ(value_at(3), 2.0 + 0.5 * 20);
  EXPECT_TRUE(IsMissing(value_at(1)));
  // With a base name the coefficients live in B1, B2.
  FormulaBuildLinear(f, 2, terms, c, "b", nullptr);
  // The base name was given as b, yet the variable is found as B2. At entry 2 the value is 2 + 0.5
  // * 10 = 7.
  EXPECT_DOUBLE_EQ(value_at(2), 7.0);
  *static_cast<double*>(FindOrCreateVariable("B2", kTypeReal)) = 1.0;
  // The formula is not rebuilt, so a changed result shows that the coefficient is read from the
  // variable on each run: 2 + 1 * 10 = 12.
  EXPECT_DOUBLE_EQ(value_at(2), 12.0);
  // With a vector, its elements.
  auto* v = static_cast<ArrayDescriptor*>(FindOrCreateVariable("V", TypeCompose(kTypeReal, kAggVector)));
  FormulaBuildLinear(f, 2, terms, c, nullptr, v);
  // V had no size before the build, which dimensions it and stores the starting coefficients in
  // it. Later changes to its elements take effect as they do with B2.
  EXPECT_DOUBLE_EQ(*static_cast<double*>(GetVectorElement(v, 2)), 0.5);
  *static_cast<double*>(GetVectorElement(v, 1)) = 0.0;
  EXPECT_DOUBLE_EQ(value_at(3), 10.0);
  // value_at leaves the global at the last entry evaluated, so it is set back by hand.
  CurrentEntry = 0;
}

TEST_F(Objects, ObjectListsExpandRanges) {
  const int64_t ints[] = {1, kListTo, 3, 5};
  EXPECT_EQ(ExpandObjectList(kTypeInteger, ints, 4, false), (std::vector<int64_t>{1, 2, 3, 5}));
  const int64_t backwards[] = {3, kListTo, 1};
  // A range running downwards has its own code, 509. A marker without a value on both sides gives
  // 508.
  EXPECT_EQ(ErrorCode([&] { ExpandObjectList(kTypeInteger, backwards, 3, false); }), 509);
  const int64_t ends_in_to[] = {3, kListTo};
  EXPECT_EQ(ErrorCode([&] { ExpandObjectList(kTypeInteger, ends_in_to, 2, false); }), 508);
  const int64_t starts_with_to[] = {kListTo, 3};
  EXPECT_EQ(ErrorCode([&] { ExpandObjectList(kTypeInteger, starts_with_to, 2, false); }), 508);
  const int64_t to_to[] = {1, kListTo, kListTo, 3};
  EXPECT_EQ(ErrorCode([&] { ExpandObjectList(kTypeInteger, to_to, 4, false); }), 508);
  // A range is stored whole: one no list could hold is refused, and the
  // largest INTEGER ends a range without wrapping round.
  const int64_t huge[] = {1, kListTo, 2000000000};
  EXPECT_EQ(ErrorCode([&] { ExpandObjectList(kTypeInteger, huge, 3, false); }), 1504);
  const int64_t top[] = {INT32_MAX - 1, kListTo, INT32_MAX};
  EXPECT_EQ(ExpandObjectList(kTypeInteger, top, 3, false), (std::vector<int64_t>{INT32_MAX - 1, INT32_MAX}));
  // Series by number: a deleted series inside the range is skipped unless nulls are kept.
  SeriesRecord* a = MakeSeries("A", 1, {1});
  SeriesRecord* b = MakeSeries("B", 1, {1});
  SeriesRecord* c = MakeSeries("C", 1, {1});
  SeriesDelete(b);
  // Objects are passed as addresses, with -1 marking the range. The range runs over series
  // numbers, so B is looked for between A and C even after its deletion.
  const int64_t series[] = {reinterpret_cast<int64_t>(a), -1, reinterpret_cast<int64_t>(c)};
  EXPECT_EQ(ExpandObjectList(0x42, series, 3, false).size(), 2u);
  EXPECT_EQ(ExpandObjectList(0x42, series, 3, true).size(), 3u);
  // Equations by number.
  EquationByNumber(4);
  const int64_t eqs[] = {reinterpret_cast<int64_t>(EquationByNumber(2)), -1,
                         reinterpret_cast<int64_t>(EquationByNumber(4))};
  const std::vector<int64_t> list = ExpandObjectList(kTypeEquation, eqs, 3, false);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1], reinterpret_cast<int64_t>(EquationByNumber(3)));
}

TEST_F(Objects, ModelLagSumsAndCompanionMatrix) {
  SeriesRecord* y1 = MakeSeries("Y1", 1, {1});
  SeriesRecord* y2 = MakeSeries("Y2", 1, {1});
  EquationRecord* e1 = NewEquation(y1, {{y1, 1}, {y2, 2}}, {0.5, 0.2});
  EquationRecord* e2 = NewEquation(y2, {{y1, 1}}, {0.3});
  auto* m = static_cast<ModelRecord*>(VarAllocStorageSub(kTypeModel));
  EXPECT_EQ(GetModelId(m), 1);
  // An index of -1 appends to the model, so equations stand in the order they are added.
  SetModelEquation(m, -1, e1, nullptr);
  SetModelEquation(m, -1, e2, nullptr);
  // This is the identity minus the lag coefficients summed by variable. The first row is 1 - 0.5
  // and -0.2; the second is -0.3 and 1, as Y2 has no lag of itself.
  EXPECT_EQ(Matrix(GetModelLagSums(m)), (std::vector<double>{0.5, -0.2, -0.3, 1.0}));
  // Two variables and a longest lag of 2 give a 4 x 4 matrix with columns Y1{1}, Y2{1}, Y1{2},
  // Y2{2}. The 0.2 on Y2{2} is therefore in column 4, and the lower rows carry the first lags
  // down.
  EXPECT_EQ(Matrix(GetModelCompanionMatrix(m)),
            (std::vector<double>{0.5, 0, 0, 0.2,  //
                                 0.3, 0, 0, 0,    //
                                 1, 0, 0, 0,      //
                                 0, 1, 0, 0}));
  // Positions count from 1, which leaves 0 free to mean that no equation has this dependent.
  EXPECT_EQ(FindModelEquation(m, y2), 2);
  EXPECT_EQ(FindModelEquation(m, MakeSeries("Z", 1, {1})), 0);
  EXPECT_EQ(CollectModelRegressors(m, true), 4);
  // A formula entry adds a row and column of zeros to the lag sums.
  auto* f = static_cast<FormulaRecord*>(VarAllocStorageSub(0x52));
  f->dependent = MakeSeries("Y3", 1, {1});
  SetModelFormula(m, -1, f, nullptr);
  EXPECT_EQ(GetModelSize(m), 3);
  EXPECT_EQ(FindModelEquation(m, f->dependent), 3);
  // Null here fits an index counted from zero, where entry 2 is the formula and has no equation to
  // copy. FindModelEquation above counts from one.
  EXPECT_EQ(CopyModelEquation(m, 2), nullptr);
  EXPECT_EQ(Matrix(GetModelLagSums(m)), (std::vector<double>{0.5, -0.2, 0, -0.3, 1.0, 0, 0, 0, 0}));
  // The count alone is enough for the refusal; no error correction equations are attached.
  m->ect_count = 1;
  EXPECT_EQ(ErrorCode([&] { GetModelLagSums(m); }), 1112);
}

TEST_F(Objects, ModelCoefficientsByColumnOrAsOneRun) {
  SeriesRecord* x = MakeSeries("X", 1, {1});
  EquationRecord* e1 = NewEquation(x, {{x, 1}, {x, 2}, {x, 3}}, {0, 0, 0});
  EquationRecord* e2 = NewEquation(x, {{x, 1}, {x, 2}}, {0, 0});
  ModelRecord* m = NewWorkModel();
  SetModelEquation(m, -1, e1, nullptr);
  SetModelEquation(m, -1, e2, nullptr);
  // There is one column per equation and as many rows as the longest needs. The second equation
  // has only two terms, so its third row is filled with 0.
  EXPECT_EQ(Matrix(GetModelCoefficients(m)), (std::vector<double>{0, 0, 0, 0, 0, 0}));
  ArrayDescriptor* a = NewWorkArray(0x22);
  const double by_column[] = {1, 2, 3, 4, 5, 6};
  // Column two holds 4, 5 and 6, but the second equation has no third coefficient. The 6 is
  // dropped and reads back as 0.
  SetArrayValues(a, by_column, 3, 2);
  SetModelCoefficients(m, a);
  EXPECT_EQ(Matrix(GetModelCoefficients(m)), (std::vector<double>{*static_cast<double*>(GetMatrixElement(a, 1, 1)),
                                                                  *static_cast<double*>(GetMatrixElement(a, 1, 2)),
                                                                  *static_cast<double*>(GetMatrixElement(a, 2, 1)),
                                                                  *static_cast<double*>(GetMatrixElement(a, 2, 2)),
                                                                  *static_cast<double*>(GetMatrixElement(a, 3, 1)), 0}));
  const double run[] = {1, 2, 3, 4, 5};
  // A single column of 3 + 2 = 5 values is dealt out equation by equation, so the second one
  // starts at the fourth value.
  SetArrayValues(a, run, 5, 1);
  SetModelCoefficients(m, a);
  EXPECT_EQ(EquationCoefficients(e2)[0], 4.0);
  EXPECT_EQ(EquationCoefficients(e2)[1], 5.0);
  // A 2 x 2 array is neither one column per equation with three rows nor a run of five, so it is
  // refused.
  SetArrayValues(a, run, 2, 2);
  EXPECT_EQ(ErrorCode([&] { SetModelCoefficients(m, a); }), 605);
}

TEST_F(Objects, AppendingSharesOrCopiesEquations) {
  SeriesRecord* x = MakeSeries("X", 1, {1});
  EquationRecord* e1 = NewEquation(x, {{x, 1}}, {0.5});
  auto* permanent = static_cast<ModelRecord*>(VarAllocStorageSub(kTypeModel));
  SetModelEquation(permanent, -1, e1, x);
  ModelRecord* work = NewWorkModel();
  // A work model takes the same equation pointers, so edits through either model are seen by both.
  // The permanent target below gets copies with equal coefficients.
  AppendModel(work, permanent);
  EXPECT_EQ(work->entries[0].object, e1);
  EXPECT_EQ(work->entries[0].series, x);
  auto* other = static_cast<ModelRecord*>(VarAllocStorageSub(kTypeModel));
  AppendModel(other, permanent);
  EXPECT_NE(other->entries[0].object, e1);
  EXPECT_EQ(EquationCoefficients(static_cast<EquationRecord*>(other->entries[0].object))[0], 0.5);
}

TEST_F(Objects, ErrorCorrectionTermsBecomeLevels) {
  SeriesRecord* y = MakeSeries("Y", 1, {1});
  SeriesRecord* x = MakeSeries("X", 1, {1});
  // dY = 0.4 dY{1} + 0.1 ECT{1}, ECT = Y - 2 X.
  EquationRecord* ect = NewEquation(y, {{x, 0}}, {2.0});
  // This is a code in place of a series address and must not be dereferenced. The result below
  // shows it read as the differenced Y.
  auto* diff_y = reinterpret_cast<SeriesRecord*>(static_cast<intptr_t>(-1));
  EquationRecord* e = NewEquation(y, {{diff_y, 1}, {ConstantSeries(), 0}}, {0.4, 0.1});
  ModelRecord* m = NewWorkModel();
  SetModelEquation(m, -1, e, nullptr);
  EquationRecord* ects[] = {ect};
  m->ect_count = 1;
  // The model keeps this pointer to a local array, which must stay alive until the substitution is
  // done.
  m->ect = ects;
  ModelRecord* levels = SubstituteModelECT(m);
  auto* out = static_cast<EquationRecord*>(levels->entries[0].object);
  // Y{1} + 0.4 Y{1} - 0.4 Y{2} + 0.1 (2 X{1} - Y{1}).
  EXPECT_EQ(Terms(out), "Y{1} Y{2} X{1}");
  // Y{1} gathers 1 from moving to levels, 0.4 from the difference and -0.1 from the correction
  // term, 1.3 in all. X{1} gets 0.1 * 2 = 0.2.
  EXPECT_DOUBLE_EQ(EquationCoefficients(out)[0], 1.0 + 0.4 - 0.1);
  EXPECT_DOUBLE_EQ(EquationCoefficients(out)[1], -0.4);
  EXPECT_DOUBLE_EQ(EquationCoefficients(out)[2], 0.2);
  EXPECT_EQ(levels->ect_count, 0);
}
}  // namespace
