// A loop body of statement blocks run inside the machine (StatementRun): it
// must end each pass exactly where the run loop would have, with the same
// variables, loop count, index, user-break ticks and statement location, and
// hand back at the right word whenever it cannot go on by itself.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/output.h"
#include "core/base/pump.h"
#include "core/lang/evaluator.h"
#include "tests/core/lang/expr_support.h"
#include "core/lang/exprtypes.h"
#include "core/lang/opcodes.h"

namespace {

using Words = std::vector<int64_t>;

constexpr int kRealRef = et::kReal | et::kReferenceBit;
constexpr int kIntRef = et::kInteger | et::kReferenceBit;
constexpr int64_t kStatementWord = 1, kJumpWord = 2;

double s = 0.0;
int32_t k = 0, index_var = 0;

void Append(Words& code, const Words& more) { code.insert(code.end(), more.begin(), more.end()); }
Words Global(const void* p, int type) { return {op::PushGlobal, reinterpret_cast<intptr_t>(p), type}; }

// A statement word and its block of the given steps.
void Statement(Words& code, const Words& steps, int64_t state = 0) {
  code.push_back(kStatementWord);
  Words block{0, 0, state, 0};
  Append(block, steps);
  block.push_back(op::End);
  block[kCodeLength] = static_cast<int64_t>(block.size());
  block[kCodeReturnPos] = static_cast<int64_t>(block.size()) - 1;
  Append(code, block);
}

// S = S + I*0.5
Words SumStatement() {
  Words w = Global(&s, kRealRef);
  Append(w, Global(&s, kRealRef));
  w.push_back(op::FetchReal);
  Append(w, Global(&index_var, kIntRef));
  Append(w, {op::FetchInteger, op::IntegerToReal, 0, op::PushRealConstant, 0, 0, op::MulReal, op::AddReal,
             op::AssignReal});
  const double half = 0.5;
  std::memcpy(&w[w.size() - 5], &half, sizeof half);
  return w;
}

// K = K - I, or K = K / I (an operator outside the machine's own steps).
Words CountStatement(int64_t operation) {
  Words w = Global(&k, kIntRef);
  Append(w, Global(&k, kIntRef));
  w.push_back(op::FetchInteger);
  Append(w, Global(&index_var, kIntRef));
  Append(w, {op::FetchInteger, operation, op::AssignInteger});
  return w;
}

struct Body {
  Words code;
  size_t first = 0, second = 0, jump = 0;
  int64_t count = 0;
  int64_t* statement_start = nullptr;
  int64_t* position = nullptr;
  StatementRun run{};
  int64_t* At(size_t at) { return code.data() + at; }
};

// The run's words and counters for a body whose jump is placed; S starts at 0.
void PointRun(Body& b) {
  b.run.statement_word = kStatementWord;
  b.run.first = b.At(b.first);
  b.run.jump = b.At(b.jump);
  b.run.count = &b.count;
  b.run.step = 2;
  b.run.index = &index_var;
  b.run.statement_start = &b.statement_start;
  b.run.position = &b.position;
  s = 0.0;
}

// The sum, then the given second statement, then the jump back; the index
// starts at 2 with step 2, K at 6.
void MakeBody(Body& b, const Words& second, int64_t second_state = 0) {
  Statement(b.code, SumStatement());
  b.second = b.code.size();
  Statement(b.code, second, second_state);
  b.jump = b.code.size();
  Append(b.code, {kJumpWord, 0});
  PointRun(b);
  k = 6;
  index_var = 2;
}

class StatementRunTest : public exprtest::MachineSuite {
 protected:
  void SetUp() override {
    ResetEvalStack();
    ClearPendingBreak();
    pump_detail::g_pump_count = 0;
  }
  void TearDown() override {
    ClearPendingBreak();
    pump_detail::g_pump_count = 0;
    ResetEvalStack();
  }
};

TEST_F(StatementRunTest, PassesRunToTheLastStepLeftToTheCaller) {
  Body b;
  MakeBody(b, CountStatement(op::SubInteger));
  b.count = 5;
  const int type = RunExpression(b.At(b.first + 1), &b.run);
  // Passes at I = 2, 4, 6, 8, 10; the last step (count 1 to 0, the exit) is the caller's.
  EXPECT_DOUBLE_EQ(s, 15.0);
  EXPECT_EQ(k, -24);
  EXPECT_EQ(index_var, 10);
  EXPECT_EQ(b.count, 1);
  EXPECT_EQ(b.run.resume, b.At(b.jump));
  EXPECT_TRUE(b.run.own_steps_only);
  EXPECT_EQ(b.statement_start, b.At(b.second));
  EXPECT_EQ(b.position, b.At(b.second));
  // Four words a pass, less the first statement's (the caller's) and the final jump and step.
  EXPECT_EQ(pump_detail::g_pump_count, 5 * 4 - 3);
  EXPECT_EQ(type, et::kInteger);
  EXPECT_EQ(EvalResultCell()->i, -24);
  EXPECT_EQ(EvalStackTop(), -1);
}

TEST_F(StatementRunTest, HandsBackWhereItCannotGoOn) {
  struct Case {
    const char* name;
    int64_t operation;
    int64_t second_state;
    int pump_count;
    bool pending_break;
    size_t Body::*resume;
    int passes;        // whole passes run inside
    bool second_ran;   // the second statement of the next pass ran
  };
  const Case cases[] = {
      // An operator of the general switch: that statement ends the run.
      {"general step", op::DivInteger, 0, 0, false, &Body::jump, 0, true},
      // A block with a run state of its own goes through the caller.
      {"run state", op::SubInteger, 1, 0, false, &Body::second, 0, false},
      // A tick that would call the pump: the caller ticks it.
      {"pump due at a statement", op::SubInteger, 0, pump_detail::kPumpPeriod - 1, false, &Body::second, 0, false},
      {"pump due at the step", op::SubInteger, 0, pump_detail::kPumpPeriod - 3, false, &Body::jump, 0, true},
      {"pending break", op::SubInteger, 0, 0, true, &Body::second, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body b;
    MakeBody(b, CountStatement(c.operation), c.second_state);
    b.count = 100;
    pump_detail::g_pump_count = c.pump_count;
    if (c.pending_break) SetPendingBreak();
    RunExpression(b.At(b.first + 1), &b.run);
    ClearPendingBreak();
    EXPECT_EQ(b.run.resume, b.At(b.*c.resume));
    EXPECT_EQ(b.run.own_steps_only, c.operation != op::DivInteger);
    EXPECT_EQ(b.count, 100);
    EXPECT_EQ(index_var, 2);
    EXPECT_DOUBLE_EQ(s, 1.0);
    EXPECT_EQ(k, c.second_ran ? (c.operation == op::DivInteger ? 3 : 4) : 6);
    EXPECT_EQ(EvalStackTop(), -1);
  }
}

TEST_F(StatementRunTest, AnErrorInALaterStatementNamesIt) {
  Body b;
  // The second statement stores through a null reference: error 613.
  MakeBody(b, Words{op::PushGlobal, 0, kRealRef, op::PushRealConstant, 0, 0, op::AssignReal});
  b.count = 10;
  int error = 0;
  try {
    RunExpression(b.At(b.first + 1), &b.run);
  } catch (const InterpreterUnwind& u) {
    error = u.code;
  }
  EXPECT_EQ(error, 613);
  EXPECT_EQ(b.statement_start, b.At(b.second));
  EXPECT_EQ(b.position, b.At(b.second));
  EXPECT_DOUBLE_EQ(s, 1.0);
}

// A body of that one statement alone (S = S + I*0.5, or the given one): its
// passes run without the machine (RunScalarLoop) and hand back at the jump
// with the state the words between passes would have left.
void MakeOneStatementBody(Body& b, const Words& statement) {
  Statement(b.code, statement);
  b.jump = b.code.size();
  Append(b.code, {kJumpWord, 0});
  PointRun(b);
  index_var = 2;
}

Words Constant(double v) {
  Words w{op::PushRealConstant, 0, 0};
  std::memcpy(&w[1], &v, sizeof v);
  return w;
}
Words Fetched(const void* p, int type) {
  Words w = Global(p, type);
  if (type == kRealRef) w.push_back(op::FetchReal);
  else Append(w, {op::FetchInteger, op::IntegerToReal, 0});
  return w;
}

TEST_F(StatementRunTest, OneStatementStopsWhereTheWordsBetweenPassesWould) {
  struct Case {
    const char* name;
    int pump_count;
    bool pending_break;
    int64_t count_left;
    int32_t index;
    double sum;
    int pump_after;
  };
  constexpr int P = pump_detail::kPumpPeriod;
  const Case cases[] = {
      // Passes at I = 2 .. 10; the last step (the exit) is the caller's; three ticks a pass between.
      {"to the last pass", 0, false, 1, 10, 15.0, 4 * 3},
      // The pump due within the words between passes: the caller ticks them.
      {"pump due", P - 5, false, 99, 4, 3.0, P - 2},
      {"pump due at once", P - 3, false, 100, 2, 1.0, P - 3},
      {"pending break", 0, true, 100, 2, 1.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body b;
    MakeOneStatementBody(b, SumStatement());
    b.count = c.count_left == 1 ? 5 : 100;
    pump_detail::g_pump_count = c.pump_count;
    if (c.pending_break) SetPendingBreak();
    const int type = RunExpression(b.At(b.first + 1), &b.run);
    ClearPendingBreak();
    EXPECT_EQ(b.run.resume, b.At(b.jump));
    EXPECT_TRUE(b.run.own_steps_only);
    EXPECT_EQ(b.statement_start, b.At(b.first));
    EXPECT_EQ(b.count, c.count_left);
    EXPECT_EQ(index_var, c.index);
    EXPECT_EQ(s, c.sum);
    EXPECT_EQ(pump_detail::g_pump_count, c.pump_after);
    EXPECT_EQ(type, et::kReal);
    EXPECT_EQ(EvalResultCell()->d, c.sum);
    EXPECT_EQ(EvalStackTop(), -1);
  }
}

// A test function of one REAL argument, and its handler as the machine runs it.
double Triple(double x) { return x * 3.0 + 1.0; }
void TripleHandler(int32_t, const int64_t*) {
  EvalCell& c = EvalCellAt(0);
  c.d = Triple(c.d);
  c.type = et::kReal;
}
void OtherHandler(int32_t opcode, const int64_t* next) { TripleHandler(opcode, next); }

TEST_F(StatementRunTest, OneStatementCallsTheRegisteredFunction) {
  const int32_t code = fn::SIN;
  const EvalHandler saved = RegisteredEvalHandler(code);
  RegisterRealOfRealHandler(code, TripleHandler, Triple);
  // S = 2.0 - (S + F(I*0.5)) / I: the call nested in arithmetic, the target
  // and the index read on either side of an operator, the left operand a constant.
  Words w = Global(&s, kRealRef);
  Append(w, Constant(2.0));
  Append(w, Fetched(&s, kRealRef));
  Append(w, Fetched(&index_var, kIntRef));
  Append(w, Constant(0.5));
  Append(w, {op::MulReal, code, op::AddReal});
  Append(w, Fetched(&index_var, kIntRef));
  Append(w, {op::DivReal, op::SubReal, op::AssignReal});
  double expected = 0.0;
  for (int i = 2; i <= 10; i += 2) expected = 2.0 - (expected + Triple(i * 0.5)) / i;
  {
    Body b;
    MakeOneStatementBody(b, w);
    b.count = 5;
    RunExpression(b.At(b.first + 1), &b.run);
    EXPECT_TRUE(b.run.own_steps_only);
    EXPECT_EQ(b.count, 1);
    EXPECT_EQ(index_var, 10);
    EXPECT_EQ(s, expected);
  }
  // Another handler registered since: the machine runs the body (one pass, the rest the caller's).
  RegisterEvalHandler(code, OtherHandler);
  {
    Body b;
    MakeOneStatementBody(b, w);
    b.count = 5;
    RunExpression(b.At(b.first + 1), &b.run);
    EXPECT_FALSE(b.run.own_steps_only);
    EXPECT_EQ(b.count, 5);
    EXPECT_EQ(index_var, 2);
    EXPECT_EQ(s, 2.0 - Triple(1.0) / 2);
  }
  RegisterEvalHandler(code, saved);
}

}  // namespace
