// The machine takes common sequences (a variable's load, a constant and the
// operator after it, the store that ends a statement) in one step. Each case
// runs the same instructions twice: as compiled, and with a no-op between
// every two instructions so that no step can take its follower. Both runs must
// leave the same value, type, variables, stack top and error.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/lang/evaluator.h"
#include "tests/core/lang/expr_support.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprtypes.h"
#include "core/lang/opcodes.h"

namespace {

using Words = std::vector<int64_t>;

constexpr int kRealRef = et::kReal | et::kReferenceBit;
constexpr int kIntRef = et::kInteger | et::kReferenceBit;

Words Global(const void* p, int type) { return {op::PushGlobal, reinterpret_cast<intptr_t>(p), type}; }
Words Real(double d) {
  Words w{op::PushRealConstant, 0, 0};
  std::memcpy(&w[1], &d, sizeof d);
  return w;
}
Words Int(int32_t i) { return {op::PushIntegerConstant, i}; }
Words Op(int64_t code) { return {code}; }
Words ToReal() { return {op::IntegerToReal, 0}; }

// The variables the cases read and write, and a procedure frame over them.
struct State {
  double s = 0, t = 0;
  int32_t k = 0;
  int64_t frame[8] = {};
};
State g;

struct Outcome {
  int error = 0;
  int type = 0;
  uint64_t real_bits = 0;
  int32_t integer = 0;
  int top = 0;
  uint64_t s_bits = 0;
  int32_t k = 0;
};

bool Quiet(int, void*, const char*) { return true; }
void QuietMessage(const char*) {}

class ExprSteps : public exprtest::MachineSuite {
 protected:
  void SetUp() override {
    old_sink_ = SetOutputSink(&Quiet, nullptr);
    old_messages_ = SetMessageSink(&QuietMessage);
  }
  void TearDown() override {
    SetOutputSink(old_sink_);
    SetMessageSink(old_messages_);
    HostSetLocalFrame(nullptr);
    ResetEvalStack();
  }

  // Runs the instructions from the given stack top, with the variables set to s and k.
  static Outcome Run(const std::vector<Words>& steps, bool separated, double s, int32_t k, int start_top) {
    Words block{0, 0, 0, 0};
    for (size_t n = 0; n < steps.size(); ++n) {
      if (separated && n) block.push_back(op::NoAction);
      block.insert(block.end(), steps[n].begin(), steps[n].end());
    }
    block.push_back(op::End);
    block[kCodeLength] = static_cast<int64_t>(block.size());
    block[kCodeReturnPos] = static_cast<int64_t>(block.size()) - 1;
    g.s = s;
    g.t = 4.0;
    g.k = k;
    ResetEvalStack();
    SetEvalStackTop(start_top);
    Outcome o;
    try {
      o.type = RunExpression(block.data());
      const EvalCell* r = EvalResultCell();
      std::memcpy(&o.real_bits, &r->d, sizeof o.real_bits);
      o.integer = r->i;
    } catch (const InterpreterUnwind& u) {
      o.error = u.code;
    }
    o.top = EvalStackTop();
    std::memcpy(&o.s_bits, &g.s, sizeof o.s_bits);
    o.k = g.k;
    return o;
  }

  // Both runs alike for every start value; returns the run as compiled for s0, k0.
  static Outcome Same(const std::string& name, const std::vector<Words>& steps, bool integer_value,
                      int start_top = -1) {
    const double reals[] = {2.5, -0.0, MissingValue, 1e308};
    const int32_t integers[] = {3, 0, INT32_MAX, INT32_MIN};
    for (double s : reals) {
      for (int32_t k : integers) {
        SCOPED_TRACE(name + " s=" + std::to_string(s) + " k=" + std::to_string(k));
        const Outcome a = Run(steps, false, s, k, start_top);
        const Outcome b = Run(steps, true, s, k, start_top);
        EXPECT_EQ(a.error, b.error);
        EXPECT_EQ(a.type, b.type);
        if (integer_value) EXPECT_EQ(a.integer, b.integer);
        else EXPECT_EQ(a.real_bits, b.real_bits);
        EXPECT_EQ(a.top, b.top);
        EXPECT_EQ(a.s_bits, b.s_bits);
        EXPECT_EQ(a.k, b.k);
      }
    }
    return Run(steps, false, reals[0], integers[0], start_top);
  }

  OutputSink old_sink_;
  MessageSink old_messages_ = nullptr;
};

double Bits(const Outcome& o) {
  double d;
  std::memcpy(&d, &o.real_bits, sizeof d);
  return d;
}

TEST_F(ExprSteps, RealSequencesMatchTheStepByStepRun) {
  // S = S + K*0.5, as a statement compiles.
  Outcome o = Same("S=S+K*0.5", {Global(&g.s, kRealRef), Global(&g.s, kRealRef), Op(op::FetchReal),
                                 Global(&g.k, kIntRef), Op(op::FetchInteger), ToReal(), Real(0.5), Op(op::MulReal),
                                 Op(op::AddReal), Op(op::AssignReal)},
                   false);
  EXPECT_EQ(o.type, et::kReal);
  EXPECT_EQ(Bits(o), 4.0);
  // The same variable's reference and value, of another variable, through a null reference.
  Same("S=S*T", {Global(&g.s, kRealRef), Global(&g.s, kRealRef), Op(op::FetchReal), Global(&g.t, kRealRef),
                 Op(op::FetchReal), Op(op::MulReal), Op(op::AssignReal)},
       false);
  Same("S=T-S", {Global(&g.s, kRealRef), Global(&g.t, kRealRef), Op(op::FetchReal), Global(&g.s, kRealRef),
                 Op(op::FetchReal), Op(op::SubReal), Op(op::AssignReal)},
       false);
  EXPECT_EQ(Same("null=null+1", {Global(nullptr, kRealRef), Global(nullptr, kRealRef), Op(op::FetchReal), Real(1.0),
                                 Op(op::AddReal), Op(op::AssignReal)},
                 false)
                .error,
            613);
  // Each REAL operator taking a constant, a REAL variable and a converted
  // INTEGER variable; the constant 0 divisor and NA operands give NA.
  for (int64_t code : {op::AddReal, op::SubReal, op::MulReal, op::DivReal}) {
    const std::string name = std::to_string(code);
    Same(name + " const", {Global(&g.s, kRealRef), Op(op::FetchReal), Real(3.0), Op(code)}, false);
    Same(name + " zero", {Global(&g.s, kRealRef), Op(op::FetchReal), Real(0.0), Op(code)}, false);
    Same(name + " NA", {Real(1.0), Real(MissingValue), Op(code)}, false);
    Same(name + " var", {Real(7.0), Global(&g.s, kRealRef), Op(op::FetchReal), Op(code)}, false);
    Same(name + " int var", {Real(7.0), Global(&g.k, kIntRef), Op(op::FetchInteger), ToReal(), Op(code)}, false);
  }
  // A conversion of another cell than the top is not the load's own.
  Same("convert below", {Global(&g.k, kIntRef), Op(op::FetchInteger), Int(1), Words{op::IntegerToReal, -1},
                         Op(op::Pop)},
       false);
  // Operators the load does not take still see the loaded cell.
  Same("power", {Real(2.0), Global(&g.s, kRealRef), Op(op::FetchReal), Op(op::PowReal)}, false);
  Same("compare", {Real(2.5), Global(&g.s, kRealRef), Op(op::FetchReal), Op(op::GeReal)}, false);
}

TEST_F(ExprSteps, IntegerSequencesOverflowLikeTheStepByStepRun) {
  Outcome o = Same("K=K+1", {Global(&g.k, kIntRef), Global(&g.k, kIntRef), Op(op::FetchInteger), Int(1),
                             Op(op::AddInteger), Op(op::AssignInteger)},
                   true);
  EXPECT_EQ(o.k, 4);
  for (int64_t code : {op::AddInteger, op::SubInteger, op::MulInteger}) {
    const std::string name = std::to_string(code);
    Same(name + " const", {Global(&g.k, kIntRef), Op(op::FetchInteger), Int(INT32_MAX), Op(code)}, true);
    Same(name + " var", {Int(INT32_MIN), Global(&g.k, kIntRef), Op(op::FetchInteger), Op(code)}, true);
  }
  // A result outside 32 bits is error 632, never a wrapped value; the
  // extremes themselves are reached.
  struct Case {
    int32_t k;
    int32_t operand;
    int64_t code;
    int error;
    int32_t value;
  };
  const Case cases[] = {
      {INT32_MAX, 1, op::AddInteger, 632, 0},         {INT32_MAX - 1, 1, op::AddInteger, 0, INT32_MAX},
      {INT32_MIN, 1, op::SubInteger, 632, 0},         {INT32_MIN + 1, 1, op::SubInteger, 0, INT32_MIN},
      {INT32_MIN, -1, op::MulInteger, 632, 0},        {46341, 46341, op::MulInteger, 632, 0},
      {46340, 46340, op::MulInteger, 0, 2147395600},  {-65536, 32768, op::MulInteger, 0, INT32_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.k) + " op " + std::to_string(c.code) + " " + std::to_string(c.operand));
    const Words fetch_k[] = {Global(&g.k, kIntRef), Op(op::FetchInteger)};
    const Outcome fused = Run({fetch_k[0], fetch_k[1], Int(c.operand), Op(c.code)}, false, 0, c.k, -1);
    const Outcome steps = Run({fetch_k[0], fetch_k[1], Int(c.operand), Op(c.code)}, true, 0, c.k, -1);
    EXPECT_EQ(fused.error, c.error);
    EXPECT_EQ(steps.error, c.error);
    EXPECT_EQ(fused.top, steps.top);
    if (c.error == 0) { EXPECT_EQ(fused.integer, c.value); }
  }
  EXPECT_EQ(Run({Global(&g.k, kIntRef), Op(op::FetchInteger), Op(op::NegInteger)}, false, 0, INT32_MIN, -1).error,
            632);
  EXPECT_EQ(Run({Global(&g.k, kIntRef), Op(op::FetchInteger), Op(op::NegInteger)}, false, 0, -INT32_MAX, -1).integer,
            INT32_MAX);
}

TEST_F(ExprSteps, NullReferencesLoadWhatTheFetchGives) {
  // No address, or no type: the fetch gives type 0 with NA (REAL) or 0
  // (INTEGER), and the operator after it works on that.
  for (const void* p : {static_cast<const void*>(nullptr), static_cast<const void*>(&g.s)}) {
    Same("null real", {Global(p, p ? 0 : kRealRef), Op(op::FetchReal)}, false);
    Same("null real op", {Real(1.0), Global(p, p ? 0 : kRealRef), Op(op::FetchReal), Op(op::AddReal)}, false);
    Same("null int", {Global(p, p ? 0 : kIntRef), Op(op::FetchInteger)}, true);
    Same("null int op", {Int(5), Global(p, p ? 0 : kIntRef), Op(op::FetchInteger), Op(op::SubInteger)}, true);
    Same("null int real", {Global(p, p ? 0 : kIntRef), Op(op::FetchInteger), ToReal()}, false);
    Same("null int real op", {Real(1.0), Global(p, p ? 0 : kIntRef), Op(op::FetchInteger), ToReal(),
                              Op(op::MulReal)},
         false);
  }
  const Outcome o = Run({Global(nullptr, kRealRef), Op(op::FetchReal), Real(2.0), Op(op::AddReal)}, false, 0, 0, -1);
  EXPECT_EQ(o.type, 0);
  EXPECT_TRUE(IsMissing(Bits(o)));
}

TEST_F(ExprSteps, ErrorsInsideATakenSequenceAreTheSame) {
  // A store through a null reference is 613; the stack top is where the step-by-step run leaves it.
  Outcome o = Same("null store", {Global(nullptr, kRealRef), Global(&g.s, kRealRef), Op(op::FetchReal), Real(1.0),
                                  Op(op::AddReal), Op(op::AssignReal)},
                   false);
  EXPECT_EQ(o.error, 613);
  EXPECT_EQ(Same("null int store", {Global(nullptr, kIntRef), Int(1), Op(op::AssignInteger)}, true).error, 613);
  // A load or constant that would push past the last cell is 619, even when the operator after it would take it.
  const int full = kEvalStackSize - 2;
  EXPECT_EQ(Same("full real", {Real(1.0), Global(&g.s, kRealRef), Op(op::FetchReal), Op(op::AddReal)}, false, full)
                .error,
            619);
  EXPECT_EQ(Same("full const", {Real(1.0), Real(2.0), Op(op::MulReal)}, false, full).error, 619);
  EXPECT_EQ(Same("full int", {Int(1), Global(&g.k, kIntRef), Op(op::FetchInteger), ToReal(), Op(op::SubReal)},
                 false, full)
                .error,
            619);
  EXPECT_EQ(Same("full int const", {Int(1), Int(2), Op(op::AddInteger)}, true, full).error, 619);
  // "S = S ...": the value after the reference would not fit.
  EXPECT_EQ(Same("full ref and value", {Real(1.0), Global(&g.s, kRealRef), Global(&g.s, kRealRef), Op(op::FetchReal),
                                        Op(op::AssignReal)},
                 false, full - 1)
                .error,
            619);
  EXPECT_EQ(Same("full ref", {Real(1.0), Real(1.0), Global(&g.s, kRealRef), Global(&g.s, kRealRef),
                              Op(op::FetchReal)},
                 false, full - 1)
                .error,
            619);
  // One cell fewer: the same sequences run.
  EXPECT_EQ(Same("fits", {Real(1.0), Real(2.0), Op(op::MulReal)}, false, full - 1).error, 0);
}

TEST_F(ExprSteps, LocalArgumentsLoadLikeTheStepByStepRun) {
  // Slot 0 holds the address of S as a REAL argument, slot 2 the function value's own word.
  g.frame[1] = reinterpret_cast<intptr_t>(&g.s);
  g.frame[2] = kRealRef;
  g.frame[3] = 0;  // slot 2: no type, no value yet
  g.frame[4] = 0;
  HostSetLocalFrame(g.frame);
  const Words local_s = {op::PushLocalValue, 0};
  Same("local", {local_s, Op(op::FetchReal)}, false);
  Same("local op", {local_s, Op(op::FetchReal), local_s, Op(op::FetchReal), Op(op::AddReal)}, false);
  Same("local const", {local_s, Op(op::FetchReal), Real(0.5), Op(op::DivReal)}, false);
  Same("local null", {Real(1.0), Words{op::PushLocalValue, 2}, Op(op::FetchReal), Op(op::SubReal)}, false);
  const Outcome o = Same("function value", {Words{op::PushLocalAddress, 5, kRealRef}, local_s, Op(op::FetchReal),
                                            Real(1.0), Op(op::AddReal), Op(op::AssignReal)},
                         false);
  double stored;
  std::memcpy(&stored, &g.frame[5], sizeof stored);
  EXPECT_EQ(stored, 3.5);
  EXPECT_EQ(Bits(o), 3.5);
  // Without a frame both local loads are 615.
  HostSetLocalFrame(nullptr);
  EXPECT_EQ(Same("no frame", {Real(1.0), local_s, Op(op::FetchReal), Op(op::AddReal)}, false).error, 615);
  EXPECT_EQ(Same("no frame address", {Words{op::PushLocalAddress, 5, kRealRef}}, false).error, 615);
}

}  // namespace
