// Test support for the expression compiler and machine: compile from text, run,
// and a disassembler that prints code words with object addresses masked.
#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/errors.h"
#include "core/base/mem.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprlex.h"

namespace exprtest {

// A suite that runs the machine: the message texts and a memory pool.
class MachineSuite : public ::testing::Test {
 protected:
  // Done once per suite, so tests of one suite share the pool and whatever earlier tests left in
  // it.
  static void SetUpTestSuite() {
    OpenMessageFile(MOLV_SOURCE_DIR "/resources/molverrs.msg");
    MemInitialize(32768);
  }
  static void TearDownTestSuite() { CloseMessageFile(); }
};

// Walks the words from kCodeStart up to and including the return. Each opcode must consume exactly
// its own operands here, or the words after it are read as opcodes.
inline std::string Disassemble(const std::vector<int64_t>& code) {
  std::string out;
  const int64_t end = code[kCodeReturnPos];
  int64_t p = kCodeStart;
  char buf[64];
  while (p <= end) {
    const int64_t op = code[p++];
    if (!out.empty()) out += "; ";
    out += std::to_string(op);
    auto word = [&](bool pointer) {
      if (pointer) out += " *";
      else out += " " + std::to_string(code[p]);
      ++p;
    };
    switch (op) {
      case 3: {
        // The value lies in the first word, but the literal takes two, hence the step of 2.
        double d;
        std::memcpy(&d, &code[p], sizeof d);
        std::snprintf(buf, sizeof buf, " %g", d);
        out += buf;
        p += 2;
        break;
      }
      case 4: case 7: case 9: case 13: case 21: case 83: word(false); break;
      case 5: {
        const int64_t n = code[p++];
        std::string s;
        // Four characters to a word, lowest byte first: 5 characters take (5+3)/4 = 2 words.
        for (int64_t k = 0; k < n; ++k) s += static_cast<char>((code[p + k / 4] >> (8 * (k % 4))) & 0xFF);
        out += " \"" + s + "\"";
        p += (n + 3) / 4;
        break;
      }
      case 6:
        // An address prints as *, since it differs between runs; a null one prints as 0, as for an
        // undefined name.
        word(code[p] != 0);
        std::snprintf(buf, sizeof buf, " 0x%llx", static_cast<unsigned long long>(code[p++]));
        out += buf;
        break;
      case 8: word(false); word(false); break;
      case 10: case 24: word(true); break;
      case 11: word(false); word(false); break;
      default:
        // In this opcode range each takes one operand word.
        if (op >= 475 && op <= 492) word(false);
        break;
    }
  }
  return out;
}

}  // namespace exprtest
