/*
 * Joins one to twelve random tokens into a line, compiles it under a random type word and context,
 * and runs the resulting block when compilation returns 1. Variables of several types are created
 * first, so that names in the token list can resolve to existing objects. An InterpreterUnwind
 * from compiling, preparing or running ends only the iteration it struck. The seed and the
 * iteration count can come from the environment, so a failing sequence can be replayed or a longer
 * run made.
 */
#include <gtest/gtest.h>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprlex.h"
#include "core/base/mem.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "core/workspace/arrays.h"
#include "core/base/output.h"
// Random token strings through the compiler and the machine: every input ends in a
// value or a numbered error, never in a crash, and runs leave the stack as they found it.
namespace {
bool Quiet(int, void*, const char*) { return true; }
void QuietMsg(const char*) {}
TEST(ExprFuzz, RandomTokens) {
  MemInitialize(32768);
  SeriesStateReset();
  SeriesTableInit();
  DefineReservedNames();
  const OutputSink old_sink = SetOutputSink(&Quiet, nullptr);
  const MessageSink old_messages = SetMessageSink(&QuietMsg);
  *static_cast<double*>(FindOrCreateVariable("X", 2)) = 1.5;
  FindOrCreateVariable("K", 1);
  FindOrCreateVariable("Z", 3);
  FindOrCreateVariable("S", 5);
  auto* v = static_cast<ArrayDescriptor*>(FindOrCreateVariable("V", 0x12));
  DimensionArray(v, 3, 1, nullptr);
  auto* m = static_cast<ArrayDescriptor*>(FindOrCreateVariable("M", 0x22));
  DimensionArray(m, 2, 2, nullptr);
  auto* se = static_cast<SeriesRecord*>(FindOrCreateVariable("SE", 0x42));
  SeriesReallocate(se, 1, 5);
  const char* toks[] = {"X","K","Z","S","V","M","SE","1","2.5","\"ab\"","+","-","*","/","**","(",")",",","||","|","=","+=","*=",".AND.",".NOT.","==","<",">=","%IF(","%DO(","%(","%DEFINED(","SQRT(","{","}","[REAL]","NEW","T",":","//","&","~"," ","%CMPLX(","TO","1.EQ.", "-"};
  std::mt19937 rng(std::getenv("EXPR_FUZZ_SEED") ? std::atoi(std::getenv("EXPR_FUZZ_SEED")) : 12345);
  int compiled = 0, ran = 0;
  const int iterations = std::getenv("EXPR_FUZZ_ITERATIONS") ? std::atoi(std::getenv("EXPR_FUZZ_ITERATIONS")) : 4000;
  for (int iter = 0; iter < iterations; ++iter) {
    std::string text;
    const int n = 1 + rng() % 12;
    // Tokens are joined without a separator, so neighbours can merge: "1" followed by "2.5" is
    // read as 12.5.
    for (int k = 0; k < n; ++k) text += toks[rng() % (sizeof toks / sizeof *toks)];
    const int words[] = {11, 2, 1, 0x4002, 0x8002, 0x6004, 0x3002, 0x8000 | 11, 0x9002, 0x8602, 0x200b};
    const int word = words[rng() % 11];
    const int ctx = rng() % 11;
    ExprTextInput input(text + "\n");
    try {
      if (CompileExpression(word, ctx) != 1) continue;
      ++compiled;
      std::vector<int64_t> code = CurrentExpressionCode();
      // About half the blocks run without PrepareCodeBlock, so RunExpression meets both forms.
      if (rng() % 2) PrepareCodeBlock(code.data());
      CurrentEntry = 1 + rng() % 6;
      const int top = EvalStackTop();
      RunExpression(code.data());
      if (EvalStackTop() != top) ADD_FAILURE() << text;
      ++ran;
    } catch (const InterpreterUnwind&) {
      // An unwind skips the top comparison and can leave cells behind, so the stack is emptied
      // before the next iteration.
      ResetEvalStack();
    }
    MemFreeTemp();
  }
  // Keeps the test from passing when nearly every line is rejected: at 4000 iterations more than
  // 200 must run to the end.
  EXPECT_GT(ran, iterations / 20);
  SetOutputSink(old_sink);
  SetMessageSink(old_messages);
}
}
