/*
 * Tests the expression compiler and its stack machine together, from source text to result. The
 * Expr fixture compiles a text, runs the code block and reads the result cell; a numbered error
 * arrives as an InterpreterUnwind, and printed output and messages land in globals through two
 * sinks. The tests compare values, types, code words, error numbers and the input left unread.
 * Many tables are run in order against the same workspace variables, so a row can depend on the
 * rows before it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/workspace/arrays.h"
#include "core/calendar/calendar.h"
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/opcodes.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprlex.h"
#include "core/lang/functable.h"
#include "core/base/hooks.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/base/output.h"
#include "core/workspace/ranges.h"
#include "core/workspace/reserved.h"
#include "core/workspace/series.h"
#include "core/workspace/symbols.h"
#include "tests/core/lang/expr_support.h"

namespace {

// Kept at namespace scope because the sinks are plain functions with no access to the fixture.
// SetUp clears all three before each test.
std::string g_printed;
std::vector<int> g_messages;
std::vector<std::string> g_message_texts;
bool CaptureOutput(int, void*, const char* text) {
  g_printed += text;
  return true;
}
// Number and text are pushed together, so the same index in the two vectors means the same
// message. The number must be read here, while it still belongs to this message.
void CaptureMessage(const char* t) {
  g_messages.push_back(LastErrorNumber());
  g_message_texts.push_back(t);
}

// Fixture with a small known workspace: Z1, Z2, X, Y and K1 get their values again before each
// test, so a test may change them freely. Other variables are not reset here, so a test sets those
// it reads.
class Expr : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    OpenMessageFile(MOLV_SOURCE_DIR "/resources/molverrs.msg");
    MemInitialize(32768);
    SeriesStateReset();
    SeriesTableInit();
  }
  static void TearDownTestSuite() { CloseMessageFile(); }
  void SetUp() override {
    MemFreeTemp();
    DefineReservedNames();
    ResetEvalStack();
    g_printed.clear();
    g_messages.clear();
    g_message_texts.clear();
    // The former sinks are kept so that TearDown can put them back.
    old_sink_ = SetOutputSink(&CaptureOutput, nullptr);
    old_messages_ = SetMessageSink(&CaptureMessage);
    // The type code must agree with the cast: 1 is an int32_t, 2 a double, 3 a Complex.
    auto* z1 = static_cast<Complex*>(FindOrCreateVariable("Z1", 3));
    *z1 = Complex{1.0, 2.0};
    auto* z2 = static_cast<Complex*>(FindOrCreateVariable("Z2", 3));
    *z2 = Complex{3.0, 4.0};
    *static_cast<double*>(FindOrCreateVariable("X", 2)) = 1.5;
    *static_cast<double*>(FindOrCreateVariable("Y", 2)) = 6.0;
    *static_cast<int32_t*>(FindOrCreateVariable("K1", 1)) = 7;
  }
  void TearDown() override {
    SetOutputSink(old_sink_);
    SetMessageSink(old_messages_);
    MemFreeTemp();
  }

  // Compiles text as one expression (context 1: ends at the newline).
  std::vector<int64_t> Compile(const std::string& text, int word = 11, int context = kCtxLast) {
    // The added newline is what ends the expression in kCtxLast.
    ExprTextInput input(text + "\n");
    // 1 means that an expression was compiled; input with nothing in it gives 0.
    EXPECT_EQ(CompileExpression(word, context), 1) << text;
    // Returned by value, so the caller's block stays as it is when the next text is compiled.
    return CurrentExpressionCode();
  }
  // Compiles and runs in one step. The block is kept in code_, where a test can look at its
  // opcodes after the run, and the type that the machine reports goes to result_type_.
  EvalCell Run(const std::string& text, int word = 11) {
    code_ = Compile(text, word);
    result_type_ = RunExpression(code_.data());
    return *EvalResultCell();
  }
  // Gives the number of the error that ended the compilation, or 0 when the text compiled. Nothing
  // is run, so errors of the machine do not show here.
  int CompileError(const std::string& text, int word = 11) {
    ExprTextInput input(text + "\n");
    try {
      CompileExpression(word, kCtxLast);
    } catch (const InterpreterUnwind& u) {
      return u.code;
    }
    return 0;
  }
  // Run compiles first, so the number may come from the compiler or from the machine. 0 means that
  // both went through.
  int RunError(const std::string& text) {
    try {
      Run(text);
    } catch (const InterpreterUnwind& u) {
      return u.code;
    }
    return 0;
  }

  // Set by Run only; a direct call of Compile leaves it alone.
  std::vector<int64_t> code_;
  // What RunExpression returned, with any flag bits above the type still in it; tests mask with
  // 0xFFF where these do not matter.
  int result_type_ = 0;
  OutputSink old_sink_;
  MessageSink old_messages_ = nullptr;
};

// ---------------------------------------------------------------- values

struct ValueCase {
  const char* text;
  int type;
  const char* value;  // integer or real as text, "NA", "(re,im)" or a quoted string
};

// Turns a cell into text so that one table can hold all types. The caller's type picks the member
// that is read, so a wrong type reads the wrong member. Reals keep 10 significant digits: the root
// of 2 shows as 1.414213562.
std::string Show(const EvalCell& c, int type) {
  char buf[96];
  switch (type & 0xFFF) {
    case 1: return std::to_string(c.i);
    case 2:
      if (!IsValidValue(c.d)) return "NA";
      std::snprintf(buf, sizeof buf, "%.10g", c.d);
      return buf;
    case 3:
      std::snprintf(buf, sizeof buf, "(%.10g,%.10g)", c.c.re, c.c.im);
      return buf;
    case 5: return std::string("\"") + c.s + "\"";
    default: return "?";
  }
}

// Each row is compiled and run by itself, and its type is checked twice, as the machine reports it
// and as the compiler settled it. The rows fix grouping as well as values: 2**3**2 is 2**9 = 512,
// 12/2/3 is 6/3 = 2, and -2**2 is -(2**2) = -4. INTEGER division cuts toward zero, so -7/2 is -3.
// A missing condition in %IF takes the last argument.
TEST_F(Expr, OperatorFamiliesGiveTypeAndValue) {
  const ValueCase cases[] = {
      // INTEGER arithmetic (32 bits: IntegerResultsOutside32BitsAreErrors); exact powers.
      {"7+3", 1, "10"}, {"7-10", 1, "-3"}, {"6*7", 1, "42"}, {"7/2", 1, "3"}, {"-7/2", 1, "-3"},
      {"2**10", 1, "1024"}, {"(-2)**3", 1, "-8"}, {"(-2)^2", 1, "4"}, {"2**-1", 1, "0"}, {"(-1)**-3", 1, "-1"},
      {"2*-3", 1, "-6"}, {"K1*2-1", 1, "13"}, {"2-3-4", 1, "-5"}, {"2**3**2", 1, "512"},
      // REAL arithmetic and conversions from INTEGER.
      {"1+2.5", 2, "3.5"}, {"7.0/2", 2, "3.5"}, {"7.0/0.0", 2, "NA"}, {"X*2", 2, "3"}, {"2**-1+0.0", 2, "0.5"},
      {"2.0**0.5", 2, "1.414213562"}, {"%NA+1", 2, "NA"}, {"-%NA", 2, "NA"}, {"%NA**2", 2, "NA"}, {"1.5E3", 2, "1500"},
      {"2147483648", 2, "2147483648"}, {"1+2*3**2", 1, "19"}, {"X*2.0+Y/3.0-1.0", 2, "4"},
      // Comparisons with the missing-value table.
      {"1==1", 1, "1"}, {"2>3", 1, "0"}, {"1.EQ.2", 1, "0"}, {"3>=3", 1, "1"}, {"2<>2", 1, "0"}, {"1.0<2.0", 2, "1"},
      {"%NA==%NA", 2, "1"}, {"%NA<>%NA", 2, "0"}, {"%NA>=%NA", 2, "1"}, {"%NA>%NA", 2, "NA"},
      {"1.0==%NA", 2, "0"}, {"1.0<>%NA", 2, "1"}, {"1.0>=%NA", 2, "NA"}, {"%NA<=1.0", 2, "NA"}, {"%NA<1.0", 2, "NA"},
      {"1+1==2", 1, "1"},
      // Logical operators.
      {"1.AND.0", 1, "0"}, {"2.OR.0", 1, "1"}, {"1.XOR.1", 1, "0"}, {".NOT.0", 1, "1"}, {"!5", 1, "0"},
      {"%NA.AND.0.0", 2, "0"}, {"%NA.AND.1.0", 2, "NA"}, {"1.0.AND.2.0", 2, "1"}, {"%NA.OR.1.0", 2, "NA"},
      {"1.0.XOR.0.0", 2, "1"}, {".NOT.%NA", 2, "NA"}, {".NOT.0.0", 2, "1"}, {"1<2.AND.3<4", 1, "1"},
      // Strings.
      {"\"ab\"+\"cd\"", 5, "\"abcd\""}, {"\"ab  \"+1", 5, "\"ab 1\""}, {"'n'+12", 5, "\"n12\""},
      {"\"ab\"==\"ab\"", 1, "1"}, {"\"a\"<\"b\"", 1, "1"}, {"\"B\">=\"a\"", 1, "0"}, {"\"x\"<>\"X\"", 1, "1"},
      // COMPLEX: the ordinary product.
      {"Z1+Z2", 3, "(4,6)"}, {"Z1-Z2", 3, "(-2,-2)"}, {"Z1*Z2", 3, "(-5,10)"}, {"Z1/Z2", 3, "(0.44,0.08)"},
      {"Z1/(Z1-Z1)", 3, "(0,0)"}, {"2*Z1", 3, "(2,4)"}, {"Z1*0.5", 3, "(0.5,1)"}, {"-Z1", 3, "(-1,-2)"},
      {"Z1==Z1", 1, "1"}, {"Z1<>Z2", 1, "1"}, {"Z1+1", 3, "(2,2)"},
      // %IF, %, %DEFINED.
      {"%IF(%NA,1.0,2.0)", 2, "2"}, {"%IF(0.0,1,2)", 2, "2"}, {"%IF(X,1,2)", 2, "1"}, {"%(1,2.5,3)", 1, "3"},
      {"%DEFINED(NOSUCH)", 1, "0"}, {"%DEFINED(X)", 1, "1"},
      // Precedence: NOT over AND over OR, comparisons over AND, + over comparisons.
      {".NOT.1.AND.0", 1, "0"}, {"1.OR.0.AND.0", 1, "1"}, {"1.OR.1.XOR.1", 1, "0"}, {"1+1>1.AND.2*2==4", 1, "1"},
      {"-2**2", 1, "-4"}, {"2*3**2", 1, "18"}, {"12/2/3", 1, "2"},
      // A comma list at the outermost level keeps the last value.
      {"1,2.5", 2, "2.5"},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.text);
    EvalCell r;
    // A numbered error is a C++ exception; caught here, it fails under the name of its row.
    ASSERT_NO_THROW(r = Run(c.text)) << c.text;
    EXPECT_EQ(result_type_ & 0xFFF, c.type);
    EXPECT_EQ(CompiledResultType() & 0xFFF, c.type);
    EXPECT_EQ(Show(r, c.type), c.value);
  }
}

TEST_F(Expr, AssignmentsAndCompoundAssignments) {
  const ValueCase cases[] = {
      {"I=5", 1, "5"}, {"I+=2", 1, "7"}, {"I-=1", 1, "6"}, {"I*=3", 1, "18"}, {"I/=4", 1, "4"},
      {"R=1.5", 2, "1.5"}, {"R+=1", 2, "2.5"}, {"R*=2", 2, "5"}, {"R/=0", 2, "NA"}, {"R=2", 2, "2"},
      {"Z1*=Z2", 3, "(-5,10)"}, {"Z1-=Z2", 3, "(-8,6)"}, {"S=\"abc\"", 5, "\"abc\""}, {"S+\"d\"", 5, "\"abcd\""},
      {"A=B=3", 1, "3"}, {"B+A", 1, "6"}, {"[REAL] Q=2", 2, "2"}, {"Q", 2, "2"},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.text);
    EvalCell r;
    ASSERT_NO_THROW(r = Run(c.text));
    EXPECT_EQ(result_type_ & 0xFFF, c.type);
    EXPECT_EQ(Show(r, c.type), c.value);
  }
  // Undefined names assigned to become variables of the value's type.
  SymbolEntry e;
  ASSERT_TRUE(SymLookup("I", &e, 1));
  EXPECT_EQ(e.type, 1);
  ASSERT_TRUE(SymLookup("R", &e, 1));
  EXPECT_EQ(e.type, 2);
  ASSERT_TRUE(SymLookup("Q", &e, 1));
  // [REAL] decides here: without it the value 2 would make Q an INTEGER, as 5 did for I.
  EXPECT_EQ(e.type, 2);
  // An undefined name may be assigned to but not read, hence 111. 115 is for a left side that is
  // not a plain target, such as 1+X, and 122 for a REAL that would have to go into the INTEGER K1.
  EXPECT_EQ(CompileError("I+=NOSUCH"), 111);
  EXPECT_EQ(CompileError("1+X=3"), 115);
  EXPECT_EQ(CompileError("-X=3"), 115);
  EXPECT_EQ(CompileError("K1+=1.5"), 122);
}

// Unlike an overflow, this does not unwind: a warning goes to the message sink and the run goes on
// with 0. The compound form stores that 0 in the variable too.
TEST_F(Expr, IntegerDivisionByZeroWarnsAndGivesZero) {
  EvalCell r = Run("7/0");
  EXPECT_EQ(result_type_, 1);
  EXPECT_EQ(r.i, 0);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], 1511);
  // Emptied so that the size check below counts only the second warning.
  g_messages.clear();
  r = Run("K1/=0");
  EXPECT_EQ(r.i, 0);
  EXPECT_EQ(*static_cast<int32_t*>(FindOrCreateVariable("K1", 1)), 0);
  ASSERT_EQ(g_messages.size(), 1u);
  EXPECT_EQ(g_messages[0], 1511);
}

TEST_F(Expr, IntegerResultsOutside32BitsAreErrors) {
  // Each operator at its limit: the extreme itself is a value, one past it error 632.
  const struct {
    // The smallest INTEGER is written as -2147483647-1, because the literal 2147483648 is already
    // a REAL. The products lie on both sides of the limit 2147483647: 46340*46341 = 2147441940
    // fits, 46341*46341 = 2147488281 does not.
    const char* text;
    int32_t value;  // when it fits
    bool fits;
  } cases[] = {
      {"2147483646+1", INT32_MAX, true},   {"2147483647+1", 0, false},      {"-2147483647-1", INT32_MIN, true},
      {"-2147483647-2", 0, false},         {"46340*46341", 2147441940, true}, {"46341*46341", 0, false},
      {"(-2147483647-1)/-1", 0, false},    {"(-2147483647-1)/1", INT32_MIN, true},
      {"(-2)**31", INT32_MIN, true},       {"2**31", 0, false},             {"3**19", 1162261467, true},
      {"3**20", 0, false},                 {"(-1)**2147483647", -1, true},  {"2**(-3)", 0, true},
      {"-(-2147483647-1)", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    if (c.fits) {
      const EvalCell r = Run(c.text);
      EXPECT_EQ(result_type_, 1);
      EXPECT_EQ(r.i, c.value);
    } else {
      EXPECT_EQ(RunError(c.text), 632);
    }
  }
  // The compound assignments leave the variable as it was.
  Run("K1=2147483647");
  // K1 holds the largest INTEGER before both lines, as the first failure must not have stored
  // anything.
  EXPECT_EQ(RunError("K1+=1"), 632);
  EXPECT_EQ(RunError("K1*=-2"), 632);
  EXPECT_EQ(*static_cast<int32_t*>(FindOrCreateVariable("K1", 1)), INT32_MAX);
}

TEST_F(Expr, InlineMatrixTakesTheWidestRow) {
  // The widest row sets the columns; an element not written stays missing.
  EvalCell r = Run("||1.5,2|3||");
  // 0x22 is a rectangular matrix of REAL; the INTEGER literals 2 and 3 are stored as REAL.
  EXPECT_EQ(result_type_, 0x22);
  const auto* m = static_cast<const ArrayDescriptor*>(r.p);
  // Stops the test here, since the lines below read through the pointer.
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->rows, 2);
  EXPECT_EQ(m->columns, 2);
  EXPECT_DOUBLE_EQ(*static_cast<double*>(GetMatrixElement(m, 2, 1)), 3.0);
  // The second row has one element, so (2,2) was never written.
  EXPECT_FALSE(IsValidValue(*static_cast<double*>(GetMatrixElement(m, 2, 2))));
  // A matrix within a matrix is refused with 126, an element of a type that does not fit with 122.
  EXPECT_EQ(CompileError("||1,||2||||"), 126);
  EXPECT_EQ(CompileError("||1,\"a\"||"), 122);
}

// Rows run in order on the same storage. MM(2,1)+MM(1,2) is missing until MM(1,2) is written, then
// 3+1 = 4. SS(3) is 30, is set to 9, and with SS(1) = 10 gives 19. K1 is 7, so V(K1-5)+=1 changes
// V(2) from 5.5 to 6.5.
TEST_F(Expr, ElementAndSeriesEntryFetchAndStore) {
  auto* v = static_cast<ArrayDescriptor*>(FindOrCreateVariable("V", 0x12));
  DimensionArray(v, 3, 1, nullptr);
  auto* m = static_cast<ArrayDescriptor*>(FindOrCreateVariable("MM", 0x22));
  DimensionArray(m, 2, 2, nullptr);
  auto* s = static_cast<SeriesRecord*>(FindOrCreateVariable("SS", 0x42));
  // Entries run from 1 to 5, so SS(99) below lies outside the stored range.
  SeriesReallocate(s, 1, 5);
  for (int t = 1; t <= 5; ++t) *static_cast<double*>(SeriesElementAddr(s, t)) = 10.0 * t;

  const ValueCase cases[] = {
      {"V(2)=5.5", 2, "5.5"}, {"V(2)*2", 2, "11"}, {"V(1)", 2, "NA"}, {"MM(2,1)=3", 2, "3"}, {"MM(2,1)+MM(1,2)", 2, "NA"},
      {"MM(1,2)=1", 2, "1"}, {"MM(2,1)+MM(1,2)", 2, "4"}, {"SS(3)", 2, "30"}, {"SS(3)=9", 2, "9"}, {"SS(3)+SS(1)", 2, "19"},
      {"V(K1-5)+=1", 2, "6.5"}, {"SS(99)", 2, "NA"},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.text);
    EvalCell r;
    ASSERT_NO_THROW(r = Run(c.text));
    // The type column only tells Show which member to read; the type that the run returned is not
    // compared in this test.
    EXPECT_EQ(Show(r, c.type), c.value);
  }
  // Read straight from storage, to show that the assignments reached the array and the series and
  // not just the result cell.
  EXPECT_DOUBLE_EQ(*static_cast<double*>(GetVectorElement(v, 2)), 6.5);
  EXPECT_DOUBLE_EQ(*static_cast<double*>(SeriesElementAddr(s, 3)), 9.0);
  // An entry outside the stored range is no value at all (type 0).
  Run("SS(99)");
  EXPECT_EQ(EvalResultCell()->type, 0);
  // An element outside an array is an error, read or written; %DEFINED asks without one.
  EXPECT_EQ(RunError("V(9)=1"), 624);
  EXPECT_EQ(RunError("MM(3,1)+1"), 624);
  EXPECT_EQ(Run("%DEFINED(V(9))").i, 0);
  // The wrong number of subscripts is found by the compiler, so nothing has to run.
  EXPECT_EQ(CompileError("MM(1)"), 623);
}

TEST_F(Expr, PerEntryExpressionsReadSeriesAtTheCurrentEntry) {
  auto* s = static_cast<SeriesRecord*>(FindOrCreateVariable("SS", 0x42));
  SeriesReallocate(s, 1, 5);
  for (int t = 1; t <= 5; ++t) *static_cast<double*>(SeriesElementAddr(s, t)) = 10.0 * t;
  // With 0x4002 a bare series name stands for its value at the current entry, not for the whole
  // series; SS{1} is the value one entry earlier.
  std::vector<int64_t> code = Compile("SS+SS{1}*2", 0x4002);
  EXPECT_EQ(code[kCodeStart], 19);
  EXPECT_EQ(code[kCodeEntryFlag], 1);
  ASSERT_TRUE(PrepareCodeBlock(code.data()));
  // The machine reads the entry from this global, so one block serves for all entries. At entry 3
  // the result is 30 + 20*2 = 70.
  CurrentEntry = 3;
  EXPECT_EQ(RunExpression(code.data()), 2);
  EXPECT_DOUBLE_EQ(EvalResultCell()->d, 70.0);
  // Entry 0 would be needed for the lag; a missing operand makes the whole sum missing.
  CurrentEntry = 1;  // the lagged entry does not exist
  RunExpression(code.data());
  EXPECT_FALSE(IsValidValue(EvalResultCell()->d));
}

TEST_F(Expr, DoLoopAndNestedIf) {
  // The result is the last value of the index, 4, not the last value of the body, 8. The index
  // also stays at the limit and is not left one past it.
  EvalCell r = Run("%DO(KK,1,4,KK*2)");
  EXPECT_EQ(result_type_, 1);
  EXPECT_EQ(r.i, 4);
  EXPECT_EQ(*static_cast<int32_t*>(FindOrCreateVariable("KK", 1)), 4);
  *static_cast<int32_t*>(FindOrCreateVariable("KK", 1)) = 42;
  // A range from 3 to 2 runs no pass and does not touch the index, so 42 survives.
  r = Run("%DO(KK,3,2,KK)");
  EXPECT_EQ(*static_cast<int32_t*>(FindOrCreateVariable("KK", 1)), 42);
  // 1.0 takes the inner %IF, its 0.0 takes the third argument, and the 1.0 there picks 3.0.
  r = Run("%IF(1.0,%IF(0.0,1.0,%IF(1.0,3.0,4.0)),5.0)");
  EXPECT_DOUBLE_EQ(r.d, 3.0);
}

TEST_F(Expr, CompileErrorsByNumber) {
  const struct {
    // A comma list is allowed at the outermost level but not within plain parentheses, so (1,2)
    // gives the missing bracket error 120.
    const char* text;
    int error;
  } cases[] = {
      {"2 3", 117},    {"2+*3", 116},     {".FOO.", 125},  {".ANDX.", 125},  {"(1", 120},   {"1)", 121},
      {"SIN 1", 107},  {"NOSUCH+1", 111}, {"NOSUCH(1)", 111}, {"\"abc", 102}, {"1?2", 119},  {"2:3:4:5", 118},
      {"(1,2)", 120},  {"%DO(K1,1)", 120}, {"1+.", 114},   {"[NOTYPE] 1", 109},
      {"|Z1||", 119},  {"||1,|2||", 116}, {"1||", 121},
  };
  for (const auto& c : cases) EXPECT_EQ(CompileError(c.text), c.error) << c.text;
  // The texts come from the message file.
  const struct {
    const char* text;
    const char* message;
  } texts[] = {
      {"2 3", "An operator is missing"}, {"2+*3", "An operand is missing"}, {".FOO.", "Unknown operator between dots"},
      {"(1", "Missing )"}, {"NOSUCH+1", "NOSUCH is not defined"}, {".NOT.\"a\"", "Type not allowed here"},
  };
  for (const auto& t : texts) {
    // Emptied for each text, so that element 0 is the first message of this compilation.
    g_message_texts.clear();
    CompileError(t.text);
    // Ends the test before element 0 of an empty vector is read.
    ASSERT_FALSE(g_message_texts.empty()) << t.text;
    EXPECT_EQ(g_message_texts[0], t.message) << t.text;
  }
}

TEST_F(Expr, TypeMismatchesPrintTheirExplanation) {
  EXPECT_EQ(CompileError(".NOT.\"abc\""), 127);
  // rfind from position 0 compares only the start, so more text may follow the explanation.
  EXPECT_EQ(g_printed.rfind("Can't Apply .NOT. to STRING\n", 0), 0u) << g_printed;
  g_printed.clear();
  EXPECT_EQ(CompileError("\"abc\"*2"), 127);
  EXPECT_EQ(g_printed.rfind("Can't Interpret STRING * INTEGER\n", 0), 0u) << g_printed;
  g_printed.clear();
  EXPECT_EQ(CompileError("SQRT(\"a\")"), 127);
  EXPECT_EQ(g_printed.rfind("Can't Find Match for SQRT(STRING). Closest Match is SQRT(REAL)\n", 0), 0u) << g_printed;
  g_printed.clear();
  EXPECT_EQ(CompileError("%MOD(1.5,\"x\")"), 127);
  EXPECT_EQ(g_printed.rfind("Can't Find Match for %MOD(REAL,STRING). Closest Match is %MOD(INTEGER,INTEGER)\n", 0), 0u) << g_printed;
  // A value of the wrong type for the template's expected type; a series is no list of values.
  EXPECT_EQ(CompileError("\"abc\"", 0x0002), 122);
  FindOrCreateVariable("SE", 0x42);
  // Bit 0x8000 asks for a list of values. An INTEGER vector is accepted for it in a later test, a
  // series is not.
  EXPECT_EQ(CompileError("SE", 0x8002), 122);
}

// Pins the code word for word, so a change of opcode numbers or of the order of emission shows up
// here. A constant is converted while compiling: in 1+2.5 the 1 is already a REAL literal (3 1). A
// variable needs a conversion when run: K1+X fetches K1 with 493 and converts it with 475 before
// 367 adds. In %IF each branch stands between a 21 and a 22, ahead of the closing 81.
TEST_F(Expr, GoldenDisassemblies) {
  const struct {
    const char* text;
    const char* code;
  } cases[] = {
      {"1+2.5", "3 1; 3 2.5; 367; 0"},
      {"2+3*4", "4 2; 4 3; 4 4; 386; 366; 0"},
      {"(2+3)*4", "4 2; 4 3; 366; 4 4; 386; 0"},
      {"-3", "4 -3; 0"},
      {"-X", "6 * 0x2002; 494; 431; 0"},
      {"K1+X", "6 * 0x2001; 493; 475 0; 6 * 0x2002; 494; 367; 0"},
      {"\"ab\"+1", "5 \"ab\"; 4 1; 369; 0"},
      {"X=K1", "6 * 0x2002; 6 * 0x2001; 493; 475 0; 410; 0"},
      {"K1+=2", "6 * 0x2001; 4 2; 418; 0"},
      {"2**-1+0.5", "4 2; 4 -1; 439; 475 0; 3 0.5; 367; 0"},
      {"%IF(X,1,2)", "6 * 0x2002; 494; 21 5; 3 1; 22; 21 5; 3 2; 22; 81; 0"},
      {"%(1,2)", "4 1; 4 2; 83 1; 0"},
      {"||1,2||", "10 *; 4 1; 11 0 0; 4 2; 11 0 1; 0"},
      {"%DEFINED(NOSUCH)", "6 0 0x0; 269; 0"},
      {"Z1*2", "6 * 0x2003; 495; 3 2; 389; 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Compiled but never run, so the texts may name variables without changing them.
    EXPECT_EQ(exprtest::Disassemble(Compile(c.text)), c.code);
  }
  // The header: length, position of the return, run state, the per-entry flag.
  const std::vector<int64_t> code = Compile("1+2");
  EXPECT_EQ(code[kCodeLength], static_cast<int64_t>(code.size()));
  // The header word holds an index into the block, and the word at that index is the return opcode
  // 0.
  EXPECT_EQ(code[code[kCodeReturnPos]], 0);
  EXPECT_EQ(code[kCodeRunState], 0);
}

// Builds a call for each row of the function table from its signature alone and checks which
// opcode the call ends with. Only compilation is tested, so functions without a handler are
// covered too.
TEST_F(Expr, EveryFunctionNameCompilesToItsCode) {
  // A fixed count, so adding or removing a function means changing this number.
  ASSERT_EQ(FunctionTable().size(), 341u);
  // One variable for each type that arg can name below. A signature with a new argument type needs
  // a variable here and a case there.
  FindOrCreateVariable("LB", 4);
  FindOrCreateVariable("EQ1", 6);
  FindOrCreateVariable("MD1", 7);
  FindOrCreateVariable("PS1", 8);
  FindOrCreateVariable("VR", 0x12);
  FindOrCreateVariable("VI", 0x11);
  FindOrCreateVariable("RR", 0x22);
  FindOrCreateVariable("RC", 0x23);
  FindOrCreateVariable("SY", 0x32);
  FindOrCreateVariable("SC", 0x33);
  FindOrCreateVariable("SE", 0x42);
  FindOrCreateVariable("VS", 0x142);
  FindOrCreateVariable("RI", 0x21);
  FindOrCreateVariable("VQ", 0x122);
  auto arg = [](int word) -> std::string {
    // The low 12 bits hold the type; flags above them do not affect which argument is chosen.
    switch (word & 0xFFF) {
      case 1: return "K1";
      case 2: return "1.5";
      case 3: return "Z1";
      case 4: return "LB";
      case 5: return "\"s\"";
      case 6: return "EQ1";
      case 7: return "MD1";
      case 8: return "PS1";
      case 11: return "1";
      case 15: return "NOSUCH";
      case 0x12: return "VR";
      case 0x11: return "VI";
      case 0x22: case 0x62: case 0x6b: return "RR";
      case 0x23: case 0x63: return "RC";
      case 0x32: return "SY";
      case 0x33: return "SC";
      case 0x42: return "SE";
      case 0x642: return "VS";
      case 0x21: return "RI";
      case 0x122: case 0x622: return "VQ";
      default: return "?";
    }
  };
  for (const BuiltinFunction& f : FunctionTable()) {
    SCOPED_TRACE(f.name);
    const int n = SignatureArgumentCount(f.signature);
    const int32_t* sig = SignatureList(f.signature);
    std::string text = std::string(f.name) + "(";
    // The signature holds the argument types last first, after a leading word: for two arguments,
    // sig[2] is written first and sig[1] second.
    for (int k = n - 1, first = 1; k >= 0; --k, first = 0) text += (first ? "" : ",") + arg(sig[1 + k]);
    // This function's signature does not give its argument, so one is added by hand.
    if (f.code == fn::PCT) text += "1";
    text += ")";
    const std::vector<int64_t> code = Compile(text);
    const int64_t ret = code[kCodeReturnPos];
    // The opcode normally stands right before the return. This one is followed by an operand word,
    // so it is found one place earlier.
    const int64_t last = f.code == fn::PCT ? code[ret - 2] : code[ret - 1];
    EXPECT_EQ(last, f.code) << text;
  }
  // A function whose handler is not built raises error 622 when run.
  EXPECT_EQ(RunError("SIN(1.0)"), 622);
  // %CXEIGDECOMP would leave its argument under the type of a decomposition: refused until built.
  EXPECT_EQ(RunError("%CXEIGDECOMP(SC)"), 622);
}

TEST_F(Expr, LimitsGiveNumberedErrors) {
  // The compiler's operand stack of 48 cells and its stack of 50 entries.
  std::string many = "%(";
  // Sixty arguments are more than the 48 operand cells; the sixty open brackets below exceed the
  // 50 entries in the same way. Both give 133.
  for (int k = 0; k < 60; ++k) many += k ? ",1" : "1";
  EXPECT_EQ(CompileError(many + ")"), 133);
  EXPECT_EQ(CompileError(std::string(60, '(') + "1" + std::string(60, ')')), 133);
  // Eleven nested %IF are one more than the machine's inline contexts.
  std::string nested = "1.0";
  // Each pass puts the text so far into the second argument of a new %IF. All conditions are 1.0,
  // so the run really goes down through every level.
  for (int k = 0; k < 11; ++k) nested = "%IF(1.0," + nested + ",0.0)";
  EXPECT_EQ(RunError(nested), 621);
  std::string ten = "1.0";
  for (int k = 0; k < 10; ++k) ten = "%IF(1.0," + ten + ",0.0)";
  EXPECT_DOUBLE_EQ(Run(ten).d, 1.0);
  // The 100-cell evaluation stack.
  std::vector<int64_t> deep = {0, 0, 0, 0};
  // A block built by hand: four header words, then 101 times opcode 4 with its operand, one push
  // more than the stack has cells.
  for (int k = 0; k < 101; ++k) deep.insert(deep.end(), {4, k});
  deep.push_back(0);
  // Length and return position can be filled in only now, when the size is final.
  deep[kCodeLength] = static_cast<int64_t>(deep.size());
  deep[kCodeReturnPos] = static_cast<int64_t>(deep.size()) - 1;
  try {
    RunExpression(deep.data());
    // Without this line a run that raised no error would pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (const InterpreterUnwind& u) {
    EXPECT_EQ(u.code, 619);
  }
  ResetEvalStack();
  // This near the end, 1+2 no longer finds room for its operands, so the limit also holds when the
  // stack was partly filled before the run.
  SetEvalStackTop(kEvalStackSize - 2);
  EXPECT_EQ(RunError("1+2"), 619);
  ResetEvalStack();
}

// A text cut to a fixed length would pass on as another (a picture without
// its decimals): literals and joined texts are kept whole.
TEST_F(Expr, LongStringsAreKeptWhole) {
  const std::string long_text(300, 'q');
  EvalCell r = Run("\"" + long_text + "\"");
  EXPECT_EQ(std::string(r.s), long_text);
  // The two parts have 250 and 20 characters, so the length of 270 arises only in the join.
  r = Run("\"" + std::string(250, 'a') + "\"+\"" + std::string(20, 'b') + "\"");
  EXPECT_EQ(std::string(r.s), std::string(250, 'a') + std::string(20, 'b'));
  // A join cuts the trailing blanks of its left text to one, so only one of the two blanks is left
  // before the b.
  r = Run("\"" + std::string(300, 'a') + "  \"+\"b\"");
  EXPECT_EQ(std::string(r.s), std::string(300, 'a') + " b");
}

// S = S + x compiles to an append in place (no fetch of S, no assignment)
// and gives what the join and the assignment give: trailing blanks cut to
// one, an INTEGER's digits, S itself as the tail; a join that starts with
// anything else stays a join.
TEST_F(Expr, StringAppendedToItselfGrowsInPlace) {
  FindOrCreateVariable("S1", 5);
  FindOrCreateVariable("S2", 5);
  // Compares all words of the block, operands too, so an operand equal to the opcode would be
  // counted as well.
  auto count = [](const std::vector<int64_t>& code, int64_t opcode) {
    return std::count(code.begin(), code.end(), opcode);
  };
  EXPECT_STREQ(Run("S1=\"ab  \"").s, "ab  ");
  EXPECT_EQ(count(code_, op::AssignString), 1);
  // S1 ends in two blanks; the append first cuts them to one, which gives "ab c".
  EXPECT_STREQ(Run("S1=S1+\"c\"").s, "ab c");
  EXPECT_EQ(count(code_, op::AppendToString), 1);
  EXPECT_EQ(count(code_, op::AssignString) + count(code_, op::FetchString), 0);
  EXPECT_STREQ(Run("S1=S1+K1").s, "ab c7");
  EXPECT_EQ(count(code_, op::AppendIntegerToString), 1);
  // The tail is the text that is being grown, so it has to be read as it was before the append.
  EXPECT_STREQ(Run("S1=S1+S1").s, "ab c7ab c7");
  EXPECT_STREQ(Run("S2=\"x\"").s, "x");
  // S1 is not the first operand here, so this cannot be an append in place.
  EXPECT_STREQ(Run("S1=S2+S1").s, "xab c7ab c7");
  EXPECT_EQ(count(code_, op::AppendToString), 0);
  // Two joins follow S1, and that form is also compiled as a plain join with an assignment.
  EXPECT_STREQ(Run("S1=S1+\"d\"+\"e\"").s, "xab c7ab c7de");
  EXPECT_EQ(count(code_, op::AppendToString), 0);
  for (int k = 0; k < 1000; ++k) Run("S2=S2+\"0123456789\"");
  // The starting "x" and 1000 times 10 characters make 10001.
  EXPECT_EQ(std::strlen(Run("S2").s), 10001u);
  // A shorter text replaces the long one, and the next append must go on from the new end, not
  // from the old length.
  EXPECT_STREQ(Run("S2=\"new\"").s, "new");
  EXPECT_STREQ(Run("S2=S2+\"er\"").s, "newer");
}

TEST_F(Expr, StringResultOutlivesItsRunLevel) {
  std::vector<int64_t> code = Compile("\"ab\"+\"cd\"");
  PrepareCodeBlock(code.data());
  RunExpression(code.data());
  // A run that makes a new string leaves state 2, while X+1 further down leaves 1.
  EXPECT_EQ(code[kCodeRunState], 2);
  // A block in state 2 can be run again and gives the same text.
  RunExpression(code.data());
  EXPECT_STREQ(EvalResultCell()->s, "abcd");
  std::vector<int64_t> plain = Compile("X+1");
  PrepareCodeBlock(plain.data());
  RunExpression(plain.data());
  EXPECT_EQ(plain[kCodeRunState], 1);
}

// Each context has its own terminators. The compiler stops before one and leaves it in the input
// for the caller, which input.Rest() shows.
TEST_F(Expr, ContextsEndTheExpressionAndPushBackTheTerminator) {
  {
    ExprTextInput input("1+2 rest\n");
    ASSERT_EQ(CompileExpression(11, kCtxParameter), 1);
    EXPECT_EQ(input.Rest(), " rest\n");
  }
  {
    // The comma inside the call separates its arguments; only the one after the closing bracket
    // ends the option.
    ExprTextInput input("%MOD(7,4),next)\n");
    ASSERT_EQ(CompileExpression(11, kCtxOption), 1);
    EXPECT_EQ(input.Rest(), ",next)\n");
    EXPECT_EQ(CompiledResultType(), 1);
  }
  for (const char* text : {"OUTPUT)\n", "OUTPUT,FOR=HTML)\n", "OUTPUT )\n"}) {
    // A unit word as an option value: bare text up to the option's end.
    ExprTextInput input(text);
    ASSERT_EQ(CompileExpression((6 << 12) | 5, kCtxOption), 1) << text;
    // The rest starts at the first comma or bracket, so in the third text the blank before the
    // bracket is consumed and is not part of the value.
    EXPECT_EQ(input.Rest(), std::string(text).substr(std::string(text).find_first_of(",)"))) << text;
    PrepareCodeBlock(CurrentExpressionCode().data());
    EXPECT_EQ(RunExpression(CurrentExpressionCode().data()) & 0xFFF, 5);
    EXPECT_STREQ(EvalResultCell()->s, "OUTPUT");
    // These runs bypass the fixture's Run, so the stack is emptied after each of them.
    ResetEvalStack();
  }
  {
    ExprTextInput input("");
    // Empty input is not an error: 0 says that there was no expression.
    EXPECT_EQ(CompileExpression(11, kCtxLast), 0);
  }
  EXPECT_TRUE(CheckFormulaText(11, "X*2"));
  // Static because the hook below is a lambda without captures; it is cleared as it outlives a
  // single run of the test.
  static std::vector<std::string> alerts;
  alerts.clear();
  const auto old_alert = Hooks().show_alert;
  Hooks().show_alert = [](const char* text) { alerts.push_back(text); };
  g_messages.clear();
  // Checking a formula reports through the alert hook and a false result. It does not unwind,
  // prints nothing to the message sink and leaves no reset pending.
  EXPECT_FALSE(CheckFormulaText(11, "X*"));
  // Put back before the checks, so the hook does not stay in place for other tests.
  Hooks().show_alert = old_alert;
  EXPECT_EQ(alerts.size(), 1u);
  EXPECT_TRUE(g_messages.empty());
  EXPECT_FALSE(ResetPending());
}

TEST_F(Expr, UnknownOpcodeIsAnInternalFailure) {
  // Length 6, return at index 5, two more header words, then 600, which is no opcode, and the
  // return.
  std::vector<int64_t> code = {6, 5, 0, 0, 600, 0};
  // The machine ends the process here, so the run takes place in a child process of the test.
  EXPECT_EXIT(RunExpression(code.data()), ::testing::ExitedWithCode(2), "Program Bug");
}

}  // namespace

namespace {

TEST_F(Expr, ListParameterSpreadsAnArrayThroughTheIterator) {
  auto* v = static_cast<ArrayDescriptor*>(FindOrCreateVariable("V3", 0x11));
  DimensionArray(v, 3, 1, nullptr);
  for (int i = 1; i <= 3; ++i) *static_cast<int32_t*>(GetVectorElement(v, i)) = 10 * i;
  // A list of REAL (bit 0x8000) given an INTEGER vector: opcode 13, then element by element.
  const std::vector<int64_t> code = Compile("V3", 0x8002);
  EXPECT_EQ(exprtest::Disassemble(code), "6 * 0x11; 16; 13 2; 0");
  // Running changes a block, its run state for one, so the const code is copied first.
  std::vector<int64_t> run = code;
  // -1 is no type: it says that the values are to be drawn from the iterator one by one.
  EXPECT_EQ(RunExpression(run.data()), -1);
  std::vector<double> got;
  // Each step puts the next element into the result cell, already converted from INTEGER to REAL;
  // 0 marks the end.
  while (ElementIteratorNext(CurrentElementIterator()) != 0) {
    EXPECT_EQ(EvalResultCell()->type, 2);
    got.push_back(EvalResultCell()->d);
  }
  EXPECT_EQ(got, (std::vector<double>{10.0, 20.0, 30.0}));
}

TEST_F(Expr, UnitWordsAndContextTerminators) {
  // A unit or keyword word: bare text, upper-cased when a LABEL is wanted.
  EvalCell r = Run("screen", 0x6004);
  EXPECT_EQ(result_type_, 4);
  EXPECT_EQ(std::string(r.label, 7), std::string("SCREEN\0", 7));  // zero-filled from the text
  {
    // In this context the = ends the expression. Elsewhere K1+1= would be an assignment to
    // something that is no target.
    ExprTextInput input("K1+1=rest\n");
    ASSERT_EQ(CompileExpression(11, kCtxBeforeEqual), 1);
    EXPECT_EQ(input.Rest(), "=rest\n");
  }
  {
    ExprTextInput input("X<<2\n");
    ASSERT_EQ(CompileExpression(11, kCtxItem), 1);
    EXPECT_EQ(input.Rest(), "<<2\n");
  }
  {
    // The colon ends the expression here, although between two numbers it can also form a date
    // such as 1991:2.
    ExprTextInput input("K1:5\n");
    ASSERT_EQ(CompileExpression(1, kCtxColon), 1);
    EXPECT_EQ(input.Rest(), ":5\n");
  }
  {
    // Lag-group braces at the start of a parameter are the numbers -32763 and -32764.
    ExprTextInput input("{ 1 }\n");
    ASSERT_EQ(CompileExpression(1, kCtxParameter), 1);
    EXPECT_EQ(exprtest::Disassemble(CurrentExpressionCode()), "4 -32763; 0");
  }
  // Marker names without storage read as their numbers.
  EXPECT_EQ(Run("TO").i, -32766);
  // CurrentEntry is a global that other tests change, so the expected value is worked out from it
  // and not written as a number.
  EXPECT_EQ(Run("T+1", 1).i, CurrentEntry + 1);
}

TEST_F(Expr, TablesHaveTheirRowsAndScalarRunsTakeNoStorage) {
  int rows = 0;
  // The range 366 to 474 holds 109 opcodes, the number of rows expected. Rows without a token are
  // not counted.
  for (const OperatorRow& r : OperatorTable()) rows += r.token != 0 && r.opcode >= 366 && r.opcode <= 474;
  EXPECT_EQ(rows, 109);
  // Function codes run without a gap from 25, so 341 rows end at 365, right below the first
  // operator opcode. A row put in the middle would shift all codes after it.
  for (size_t k = 0; k < FunctionTable().size(); ++k) EXPECT_EQ(FunctionTable()[k].code, static_cast<int>(25 + k));
  std::vector<int64_t> code = Compile("X*2.0+Y/3.0-1.0+%IF(X>1.0,1.0,0.0)");
  PrepareCodeBlock(code.data());
  // Measured after the block is prepared, so that only what the runs take would show.
  const int64_t used = MemGetUsed();
  for (int k = 0; k < 1000; ++k) RunExpression(code.data());
  EXPECT_EQ(MemGetUsed(), used);
  EXPECT_EQ(code[kCodeRunState], 1);
  // 1.5*2 + 6/3 - 1 + 1 = 5, as X > 1 picks the 1.0.
  EXPECT_DOUBLE_EQ(EvalResultCell()->d, 5.0);
}

}  // namespace

namespace {

TEST_F(Expr, SeriesAsVectorAndPerEntryDriver) {
  auto* s = static_cast<SeriesRecord*>(FindOrCreateVariable("SS", 0x42));
  SeriesReallocate(s, 1, 5);
  for (int t = 1; t <= 5; ++t) *static_cast<double*>(SeriesElementAddr(s, t)) = 10.0 * t;
  // Asked for a vector (0x12), the compiler accepts a series and the run gives an array with one
  // row for each of the 5 entries.
  const EvalCell r = Run("SS", 0x12);
  EXPECT_EQ(result_type_, 0x12);
  const auto* v = static_cast<const ArrayDescriptor*>(r.p);
  ASSERT_EQ(v->rows, 5);
  EXPECT_DOUBLE_EQ(*static_cast<double*>(GetVectorElement(v, 5)), 50.0);
  // The sample-range drivers evaluate per-entry code through the machine.
  std::vector<int64_t> code = Compile("SS*2+SS{1}", 0x4002);
  // Installed before the range driver is called, since the driver does not run code blocks by
  // itself.
  InstallExpressionRunner();
  EntryRange range;
  // The range starts at 2, the first entry with a lagged value.
  range.first = 2;
  range.last = 5;
  EntryValues values = EvaluateExpressionOverRange(&range, code.data(), 0);
  ASSERT_TRUE(values.At(5) != nullptr);
  // Values are indexed by entry number, not from 0: entry 2 is 20*2 + 10 = 50 and entry 5 is 50*2
  // + 40 = 140.
  EXPECT_DOUBLE_EQ(values[2], 50.0);
  EXPECT_DOUBLE_EQ(values[5], 140.0);
}

}  // namespace

namespace {

TEST_F(Expr, DateOperatorsUnderTheCurrentCalendar) {
  // The calendar is a global that other tests also see, so it is saved here and put back at the
  // end.
  const CalendarScheme saved = CurrentCalendar;
  CurrentCalendar = CalendarScheme{};
  CurrentCalendar.kind = kFreqPerYear;
  CurrentCalendar.param = 4;
  CurrentCalendar.base = 0;
  CurrentCalendar.start_year = 1990;
  CurrentCalendar.start_period = 1;
  DateRecord d;
  d.year = 1991;
  d.period = 2;
  EXPECT_EQ(Run("1991:2").i, DateToEntry(CurrentCalendar, d));
  // With 4 periods a year from 1990:1 as entry 1, the year 1990 takes entries 1 to 4, so 1991:2 is
  // entry 6.
  EXPECT_EQ(Run("1991:2").i, 6);
  // Three numbers are read as year, month and day, even though the calendar counts in periods of a
  // year.
  EXPECT_EQ(Run("1991:4:15").i, DateToEntryYMD(CurrentCalendar, 1991, 4, 15));
  CurrentCalendar = saved;
}

}  // namespace
