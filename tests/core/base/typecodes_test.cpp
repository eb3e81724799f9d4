/*
 * Checks type codes in both directions, from text to code and from code to printed name, along
 * with composing, splitting and compatibility. A code is read in hex digits: the lowest is the
 * basic type and each digit above it wraps another aggregate around it, so 0x142 is a VECTOR of
 * SERIES of REAL. Errors arrive as InterpreterUnwind exceptions, and the message sink is silenced
 * while they are provoked.
 */
#include "core/base/typecodes.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/errors.h"

namespace {

// The buffer starts with a marker, so a code that has no name shows up as "unchanged".
std::string Name(TypeCode t) {
  char buf[48] = "unchanged";
  return TypeNameText(t, buf);
}

void Swallow(const char*) {}

// Returns the code, or the negated error number when parsing unwinds, so one table column can hold
// both outcomes. The old sink is restored on either path.
int32_t ParseCode(const char* text) {
  const MessageSink old = SetMessageSink(Swallow);
  int32_t result;
  try {
    result = ParseTypeNameText(text);
  } catch (const InterpreterUnwind& u) {
    result = -u.code;
  }
  SetMessageSink(old);
  return result;
}

TEST(TypeCodes, NamesParseToCodesAndPrintBack) {
  struct Case {
    const char* text;
    int32_t code;  // negative: the error number
    const char* printed;
  } cases[] = {
      {"VECTOR[REAL]", 0x12, "VECTOR"},
      {"RECT[SERIES[REAL]]", 0x242, "RECTANGULAR(SERIES)"},
      {"rect", 0x22, "RECTANGULAR"},
      {"RECTANGULAR", 0x22, "RECTANGULAR"},
      {"REC[INTEGER]", 0x21, "IMATRIX"},
      {"PACKED", 0x32, "SYMMETRIC"},
      {"VEC[VEC[REAL]]", 0x112, "VECTOR(VECTOR)"},
      {"VECTOR[SYMMETRIC]", 0x132, "VECTOR(SYMMETRIC)"},
      {"SERIES[VECTOR[REAL]]", 0x412, "SERIES(VECTOR)"},
      {"VECTOR[STRING]", 0x15, "VECTOR(STRING)"},
      {"VECTOR[SERIES]", 0x142, "VECTOR(SERIES)"},
      {"TABLE", 0x21, "IMATRIX"},
      {"RLIST", 0x11, "INDEX"},
      {"  FRML[COMPLEX]", 0x53, "FRML(COMPLEX)"},
      {"VEC[VEC[VEC[REAL]]]", -127, nullptr},
      {"SERIES[VECTOR[SERIES]]", -127, nullptr},
      {"VECTOR[REAL", -110, nullptr},
      {"INTEGRAL[REAL]", -108, nullptr},
      {"MATRIX[REAL]", -108, nullptr},
      {"BOGUS", -109, nullptr},
      {"[REAL]", -103, nullptr},
      {"", -103, nullptr},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCode(c.text), c.code) << c.text;
    // Rows that expect an error have no printed name. Printing need not give back the spelling
    // parsed: TABLE becomes 0x21 and prints as IMATRIX.
    if (c.printed) {
      EXPECT_EQ(Name(static_cast<TypeCode>(c.code)), c.printed) << c.text;
    }
  }
}

TEST(TypeCodes, PseudoAndUnnamedTypes) {
  EXPECT_EQ(Name(0), "Function");
  EXPECT_EQ(Name(10), "Entry Value");
  EXPECT_EQ(Name(11), "Any");
  EXPECT_EQ(Name(14), "Scalar");
  EXPECT_EQ(Name(0x603), "EQUATION or FRML");
  EXPECT_EQ(Name(0x2002), "REAL");           // flag bits ignored
  EXPECT_EQ(Name(0x62), "MATRIX(REAL)");     // printed, never parsed
  EXPECT_EQ(Name(0x09), "unchanged");
  EXPECT_EQ(Name(0x92), "unchanged");
}

TEST(TypeCodes, ComposeAndSplit) {
  EXPECT_EQ(TypeCompose(2, 1), 0x12);
  // The base comes first and the aggregate goes into the digit above it: 0x42 with 1 gives 0x142.
  // TypeAggregate and TypeBase take off just that outermost digit.
  EXPECT_EQ(TypeCompose(0x42, 1), 0x142);
  EXPECT_EQ(TypeAggregate(0x142), 1);
  EXPECT_EQ(TypeBase(0x142), 0x42);
  EXPECT_EQ(TypeAggregate(0x42), 4);
  EXPECT_EQ(TypeBase(0x42), 2);
}

TEST(TypeCodes, Compatibility) {
  struct Case {
    TypeCode actual, required;
    bool ok;
  } cases[] = {
      {0x12, 0x22, true},  {0x42, 0x12, false}, {1, 2, false},      {5, 11, true},     {0x52, 0x5B, true},
      {0x13, 0x22, false}, {0x62, 0x32, true},  {0x142, 0x242, true}, {0x142, 0x212, false}, {0x42, 0x42, true},
  };
  // The element type must agree unless the required one is 11, "Any": 0x12 is accepted for 0x22
  // but 0x13 is not, while 0x52 is accepted for 0x5B.
  for (const auto& c : cases)
    EXPECT_EQ(TypesCompatible(c.actual, c.required), c.ok) << std::hex << c.actual << " " << c.required;
}

TEST(TypeCodes, MismatchIsCompileOrRunError) {
  const MessageSink old = SetMessageSink(Swallow);
  int32_t code = 0;
  try {
    // The code starts at 0, so a call that returned without unwinding would fail the check below.
    RaiseTypeMismatch(1, 2);
  } catch (const InterpreterUnwind& u) {
    code = u.code;
  }
  EXPECT_EQ(code, 122);
  SetMessageSink(old);
}

}  // namespace
