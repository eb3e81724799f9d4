/*
 * Builds parameter sets from compiled expressions, expands them into a flat list of doubles with
 * labels, and moves values between that list and the workspace variables. A ParmsetExpansion
 * carries the state between calls: counting or expanding a set fills it, and collecting, setting
 * and getting values then work from it. The tests also cover constraints, computed entries,
 * concatenation, nested arrays and the numbered errors for unfilled sets and changed array sizes.
 */
#include "core/lang/parmsets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/dynarray.h"
#include "core/base/missing.h"
#include "core/base/resethooks.h"
#include "core/base/typecodes.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprlex.h"
#include "core/lang/opcodes.h"
#include "core/program/params.h"
#include "core/workspace/arrays.h"
#include "core/workspace/symbols.h"
#include "tests/core/workspace_fixture.h"
#include "tests/numerics/message_capture.h"

namespace {

constexpr int kRealRef = TemplateWord(kParamSetVariable, kTypeReal);

// Each test gets its own workspace setup, an emptied evaluation stack and a default set made by
// the reset hooks, while the message file stays open for the whole suite.
class ParmsetTest : public WorkspaceTest {
 protected:
  static void SetUpTestSuite() { OpenMessageFile(MOLV_SOURCE_DIR "/resources/molverrs.msg"); }
  // The type goes as it came, so later suites in this process see no PARMSET objects.
  static void TearDownTestSuite() {
    SetVarObjectOps(kTypeParmset, VarObjectOps{});
    CloseMessageFile();
  }
  void SetUp() override {
    WorkspaceTest::SetUp();
    InstallParmsetObjects();
    RunInterpreterResetHooks();  // a new default set for the new workspace
    // Tests here provoke errors on purpose, so cells left by an earlier unwind must not carry
    // over.
    ResetEvalStack();
    MemPushTemp();
  }

  // Returns the variable's own storage, so a test can later see through the pointer whether the
  // library changed it.
  static double* Real(const char* name, double value) {
    auto* v = static_cast<double*>(FindOrCreateVariable(name, kTypeReal));
    *v = value;
    return v;
  }
  // Values are written in storage order with no bounds check, so the list must not be longer than
  // the storage DimensionArray provides. A symmetric 2 by 2 array takes three values, not four.
  static ArrayDescriptor* Array(const char* name, uint16_t type, int32_t rows, int32_t columns,
                                std::initializer_list<double> values) {
    auto* a = static_cast<ArrayDescriptor*>(FindOrCreateVariable(name, type));
    DimensionArray(a, rows, columns, nullptr);
    int k = 0;
    for (double v : values) static_cast<double*>(a->data)[k++] = v;
    return a;
  }
  // The newline ends the expression text. A failed compilation is recorded but does not stop the
  // test, because a function that returns a value cannot use ASSERT_EQ.
  static std::vector<int64_t> Compile(const std::string& text, int word) {
    ExprTextInput input(text + "\n");
    EXPECT_EQ(CompileExpression(word, kCtxLast), 1) << text;
    return CurrentExpressionCode();
  }
  // An entry as NONLIN makes it: the compiled item under its own text.
  static void Add(Parmset* set, const std::string& text, int word, int32_t kind = kParmFree) {
    std::vector<int64_t> code = Compile(text, word);
    if (ParmsetKindIsConstraint(kind)) {
      // The word just before the return position is the comparison operator. Replacing it with a
      // subtraction makes the block yield left minus right instead of a truth value, so X>=0 gives
      // 5 when X is 5. This relies on the comparison being the last instruction and taking a
      // single word.
      int64_t& last = code[static_cast<size_t>(code[kCodeReturnPos] - 1)];
      last = ParmsetKindIsArrayConstraint(kind) ? op::SubMatrixReal : op::SubReal;
    }
    ParmsetEntry entry{};
    // The entry is zeroed first and one byte is held back, so a long text is cut off but still
    // terminated.
    std::strncpy(entry.name, text.c_str(), sizeof entry.name - 1);
    entry.kind = kind;
    // The code goes in before the entry, which needs the offset returned here to find its block
    // within the set's shared code.
    entry.code_offset = AppendParmsetCode(set, code.data());
    AppendParmsetEntry(set, entry);
  }
  static std::vector<std::string> Labels(const std::vector<char>& buffer, int32_t n) {
    std::vector<std::string> out;
    // Labels sit in slots of fixed width, and each slot is read up to its terminating null.
    for (int32_t i = 0; i < n; ++i) out.emplace_back(buffer.data() + i * kParmsetLabelSize);
    return out;
  }
};

constexpr uint16_t kVector = 0x12, kSymmetric = 0x32;

TEST_F(ParmsetTest, ExpandsScalarsAndArraysInStorageOrderWithTheirLabels) {
  Real("A", 1.5);
  Array("V", kVector, 3, 1, {1, 2, 3});
  ArrayDescriptor* sym = Array("S", kSymmetric, 2, 2, {11, 21, 22});
  Parmset* set = CreateParmset(kPoolPermanent);
  Add(set, "A", kRealRef);
  Add(set, "V", TemplateWord(kParamSetVariable, kVector));
  Add(set, "S", TemplateWord(kParamSetVariable, kSymmetric));
  Add(set, "C=A*2", kTypeAny, kParmComputed);

  ParmsetExpansion e;
  // A gives one parameter, V three and S three, its lower triangle only; the computed C adds none.
  // The count comes first because it sizes the two buffers that the collecting call fills.
  ASSERT_EQ(CountParmsetParameters(set, &e), 7);
  std::vector<double> start(7);
  std::vector<char> labels(7 * kParmsetLabelSize);
  CollectParmsetParameters(&e, start.data(), labels.data());
  EXPECT_EQ(start, (std::vector<double>{1.5, 1, 2, 3, 11, 21, 22}));
  EXPECT_EQ(Labels(labels, 7), (std::vector<std::string>{"A", "V(1)", "V(2)", "V(3)", "S(1,1)", "S(2,1)", "S(2,2)"}));
  EXPECT_EQ(e.m, 0);

  // Trial values go through the addresses; the computed entry follows A.
  const std::vector<double> trial = {10, 4, 5, 6, 7, 8, 9};
  // A becomes 10, so C=A*2 is recomputed as 20. The sixth trial value, 8, lands in the second
  // stored element of S, which is S(2,1).
  SetParameterValues(trial.data(), &e);
  EXPECT_EQ(*static_cast<double*>(FindOrCreateVariable("C", kTypeReal)), 20.0);
  EXPECT_EQ(static_cast<double*>(sym->data)[1], 8.0);
  std::vector<double> back(7);
  GetParameterValues(back.data(), &e);
  EXPECT_EQ(back, trial);
}

TEST_F(ParmsetTest, ConcatenationKeepsEachEntryOnItsOwnCode) {
  Real("X", 1.0);
  Real("Y", 2.0);
  Real("Z", 3.0);
  Parmset* p1 = CreateParmset(kPoolPermanent);
  Parmset* p2 = CreateParmset(kPoolPermanent);
  Add(p1, "X", kRealRef);
  Add(p1, "X>=0", kComparisonTemplate, kParmGreaterEqual);
  Add(p2, "Y", kRealRef);
  Add(p2, "Z", kRealRef);
  Parmset* sum = CreateParmset(0);
  ClearParmset(sum);
  ConcatenateParmsets(sum, p2);
  ConcatenateParmsets(sum, p1);
  ASSERT_EQ(ParmsetEntryCount(sum), 4);
  // The code of p2 was appended first, so the blocks from p1 start later by the whole length of
  // p2's code. Without that shift, entry 2 would run code belonging to p2.
  EXPECT_EQ(ParmsetEntryAt(sum, 2)->code_offset, ParmsetEntryAt(p1, 0)->code_offset + IntArrayCount(p2->code));
  ParmsetExpansion e;
  std::vector<double> start(3);
  ASSERT_EQ(ExpandParmsetParameters(sum, &e, start.data()), 3);
  // Parameters follow the order of concatenation: Y and Z from p2, then X from p1. The constraint
  // is counted in e.m and takes no place among the start values.
  EXPECT_EQ(start, (std::vector<double>{2, 3, 1}));
  EXPECT_EQ(e.m, 1);
  // The constraint's code yields left - right.
  *static_cast<double*>(FindOrCreateVariable("X", kTypeReal)) = 5.0;
  ASSERT_EQ(RunExpression(ParmsetEntryCode(sum, 3)) & 0xFFF, kTypeReal);
  EXPECT_EQ(EvalResultCell()->d, 5.0);

  // A set added to itself doubles, each copy on its own code.
  ConcatenateParmsets(p2, p2);
  start.resize(4);
  ASSERT_EQ(ExpandParmsetParameters(p2, &e, start.data()), 4);
  EXPECT_EQ(start, (std::vector<double>{2, 3, 2, 3}));
}

TEST_F(ParmsetTest, ArraysOfArrays) {
  // A VECTOR of two REAL vectors, of 2 and 1 elements.
  auto* outer = static_cast<ArrayDescriptor*>(FindOrCreateVariable("VV", 0x112));
  // The elements of the outer array are themselves descriptors, so it must be dimensioned before
  // the inner ones can be reached.
  DimensionArray(outer, 2, 1, nullptr);
  auto* inner = static_cast<ArrayDescriptor*>(outer->data);
  DimensionArray(&inner[0], 2, 1, nullptr);
  DimensionArray(&inner[1], 1, 1, nullptr);
  static_cast<double*>(inner[0].data)[0] = 4;
  static_cast<double*>(inner[0].data)[1] = 5;
  static_cast<double*>(inner[1].data)[0] = 6;
  Parmset* set = CreateParmset(kPoolPermanent);
  Add(set, "VV", TemplateWord(kParamSetVariable, 0x112));
  ParmsetExpansion e;
  std::vector<double> start(3);
  std::vector<char> labels(3 * kParmsetLabelSize);
  // The inner lengths differ, so the total is 2 + 1 = 3, and each label carries the outer
  // subscript before the inner one.
  ASSERT_EQ(ExpandParmsetParameters(set, &e, start.data(), labels.data()), 3);
  EXPECT_EQ(start, (std::vector<double>{4, 5, 6}));
  EXPECT_EQ(Labels(labels, 3), (std::vector<std::string>{"VV(1)(1)", "VV(1)(2)", "VV(2)(1)"}));
  // An inner array dimensioned again is refused like an outer one.
  DimensionArray(&inner[1], 2, 1, nullptr);
  EXPECT_EQ(ErrorCode([&] { GetParameterValues(start.data(), &e); }), 912);
}

TEST_F(ParmsetTest, NeverFilledClearedAndMissingStart) {
  // The default set before any NONLIN, and a declared set never filled.
  ParmsetExpansion e;
  // A null set stands for the default set, which raises the same error as a declared set that was
  // never filled.
  EXPECT_EQ(ErrorCode([&] { CountParmsetParameters(nullptr, &e); }), 902);
  Parmset* set = CreateParmset(kPoolPermanent);
  EXPECT_EQ(ErrorCode([&] { CountParmsetParameters(set, &e); }), 902);
  // Clearing counts as filling: the set that just raised 902 now expands to zero parameters
  // without an error.
  ClearParmset(set);
  EXPECT_EQ(ExpandParmsetParameters(set, &e), 0);
  EXPECT_EQ(e.m, 0);

  double* m = Real("M", MissingValue);
  Add(set, "M", kRealRef);
  SinkCapture messages;
  // The 99 shows that the expansion really writes the 0 used in place of a missing start value.
  double start = 99;
  ExpandParmsetParameters(set, &e, &start);
  EXPECT_EQ(start, 0.0);
  EXPECT_FALSE(IsValidValue(*m));  // the variable keeps its value till the first trial
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_NE(messages.messages()[0].find("M has no start value"), std::string::npos);
}

TEST_F(ParmsetTest, ParameterArrayDimensionedAgainIsRefused) {
  ArrayDescriptor* v = Array("V", kVector, 2, 1, {1, 2});
  Parmset* set = CreateParmset(kPoolPermanent);
  Add(set, "V", TemplateWord(kParamSetVariable, kVector));
  ParmsetExpansion e;
  ExpandParmsetParameters(set, &e);
  DimensionArray(v, 2, 1, nullptr);  // same size: the storage stays
  const double values[2] = {3, 4};
  SetParameterValues(values, &e);
  // Three elements no longer match the two recorded in the expansion, so both writing and reading
  // through it are refused.
  DimensionArray(v, 3, 1, nullptr);
  EXPECT_EQ(ErrorCode([&] { SetParameterValues(values, &e); }), 912);
  EXPECT_EQ(ErrorCode([&] { GetParameterValues(const_cast<double*>(values), &e); }), 912);
}

TEST_F(ParmsetTest, PeekAndPokeAndTheVectorEntriesOfAFormula) {
  Real("A", 1.0);
  ArrayDescriptor* b = Array("B", kVector, 2, 1, {7, 8});
  Parmset* set = CreateParmset(kPoolPermanent);
  AppendParmsetVariable(set, "A", static_cast<double*>(FindOrCreateVariable("A", kTypeReal)));
  // Takes in a single element of B under a label of its own. The subscript counts from 1, so 2
  // means the element holding 8, the same one the formula reads as B(2).
  AppendParmsetVectorElement(set, "X{1}", b, 2);
  Add(set, "C=A+B(2)", kTypeAny, kParmComputed);
  ArrayDescriptor* peek = ParmsetPeek(set);
  // Only A and the element of B appear in the peeked vector; the computed C is left out.
  ASSERT_EQ(peek->rows, 2);
  EXPECT_EQ(static_cast<double*>(peek->data)[0], 1.0);
  EXPECT_EQ(static_cast<double*>(peek->data)[1], 8.0);
  static_cast<double*>(peek->data)[1] = 9.0;
  // Poking stores 9 in B(2) and then recomputes the formula, so C becomes 1 + 9 = 10.
  ParmsetPoke(set, peek);
  EXPECT_EQ(static_cast<double*>(b->data)[1], 9.0);
  EXPECT_EQ(*static_cast<double*>(FindOrCreateVariable("C", kTypeReal)), 10.0);
  ArrayDescriptor* wrong = Array("W", kVector, 3, 1, {0, 0, 0});
  // Three values against two parameters raise 605.
  EXPECT_EQ(ErrorCode([&] { ParmsetPoke(set, wrong); }), 605);
}

}  // namespace
