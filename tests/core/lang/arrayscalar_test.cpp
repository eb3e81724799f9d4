/*
 * Checks arithmetic between a SYMMETRIC array and a number from source text to stored result.
 * SetUp fills the array S, and Run compiles one expression, runs it, and reads the array that the
 * result cell points to. The tests compare both the stored elements and the form, so a result
 * expanded to a full matrix would fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/missing.h"
#include "core/base/typecodes.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprlex.h"
#include "core/workspace/arrays.h"
#include "core/workspace/symbols.h"
#include "tests/core/workspace_fixture.h"

namespace {

class ArrayScalarTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    // The stack is emptied first, since Run reads its answer from the result cell.
    ResetEvalStack();
    MemPushTemp();
    auto* s = static_cast<ArrayDescriptor*>(FindOrCreateVariable("S", 0x32));
    DimensionArray(s, 2, 2, nullptr);
    // A 2 by 2 SYMMETRIC array stores 3 elements, not 4, so three values fill it.
    const double values[3] = {1, 2, 4};
    for (int k = 0; k < 3; ++k) static_cast<double*>(s->data)[k] = values[k];
  }
  // The stored elements of the result and its form.
  std::vector<double> Run(const std::string& text, int* shape) {
    ExprTextInput input(text + "\n");
    EXPECT_EQ(CompileExpression(kTypeAny, kCtxLast), 1) << text;
    code_ = CurrentExpressionCode();
    RunExpression(code_.data());
    const auto* a = static_cast<const ArrayDescriptor*>(EvalResultCell()->p);
    *shape = a->shape;
    const auto* d = static_cast<const double*>(a->data);
    // CountArrayElements takes the form into account: 3 for this S.
    return std::vector<double>(d, d + CountArrayElements(a->rows, a->columns, a->shape));
  }
  std::vector<int64_t> code_;
};

// Each works on the stored elements, so a SYMMETRIC array stays one.
TEST_F(ArrayScalarTest, ElementByElementKeepingTheForm) {
  struct Case {
    const char* text;
    std::vector<double> expected;
  } cases[] = {{"S+1", {2, 3, 5}},   {"1+S", {2, 3, 5}},      {"S-1", {0, 1, 3}},   {"10-S", {9, 8, 6}},
               {"2*S", {2, 4, 8}},   {"S*2", {2, 4, 8}},      {"S/4", {0.25, 0.5, 1}}, {"S.^2", {1, 4, 16}}};
  for (const Case& c : cases) {
    int shape = 0;
    EXPECT_EQ(Run(c.text, &shape), c.expected) << c.text;
    EXPECT_EQ(shape, kShapeSymmetric) << c.text;
  }
  int shape = 0;
  const std::vector<double> by_zero = Run("S/0", &shape);
  for (double v : by_zero) EXPECT_FALSE(IsValidValue(v));
}

}  // namespace
