#include "core/lang/evaluator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "core/calendar/calendar.h"
#include "core/base/errors.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprtypes.h"
#include "core/lang/functable.h"
#include "core/lang/opcodes.h"
#include "core/base/missing.h"
#include "core/base/pump.h"
#include "core/lang/operators.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "core/workspace/equations.h"
#include "core/base/typecodes.h"

// Dispatch through a table of label addresses (GCC and Clang); elsewhere, or
// with MOLV_NO_THREADED_DISPATCH defined, through a switch.
#if defined(__GNUC__) && !defined(MOLV_NO_THREADED_DISPATCH)
#define MOLV_THREADED_DISPATCH 1
#else
#define MOLV_THREADED_DISPATCH 0
#endif

// Operators on strings (operators.cpp).
void EvalStringAppend(EvalCell& left, const EvalCell& right, bool right_is_integer);
int32_t EvalStringCompare(const char* a, const char* b);
const char* EvalOpcodeName(int32_t opcode);


namespace eval_stack {
EvalCell cells[kEvalStackSize + 1];
int top = -1;
}  // namespace eval_stack

namespace {
// One spare cell above the stack for the result of a run at the very top.
EvalCell (&g_stack)[kEvalStackSize + 1] = eval_stack::cells;
int& g_top = eval_stack::top;
EvalHandler g_handlers[op::LastOpcode + 1] = {};
UserFunctionCaller g_user_caller = nullptr;
InPlaceCallHooks g_in_place = {};
ElementIterator g_iterator;
int g_formula_depth = 0;

inline EvalCell& Top() { return g_stack[g_top]; }
inline EvalCell& Below() { return g_stack[g_top - 1]; }
inline EvalCell& Push() {
  if (g_top + 1 >= kEvalStackSize) RaiseError(619, kEvalStackSize);
  return g_stack[++g_top];
}
inline EvalCell& CellAt(int64_t offset) { return g_stack[g_top + offset]; }

inline double WordToDouble(const int64_t* w) {
  double d;
  std::memcpy(&d, w, sizeof d);
  return d;
}

template <class T>
inline T* RefPtr(const EvalCell& c) {
  return static_cast<T*>(c.p);
}

// Takes a reference for an assignment; null is error 613.
inline void* AssignTarget(const EvalCell& c) {
  if (c.p == nullptr) RaiseError(613);
  return c.p;
}

[[noreturn]] void NotAvailable(int32_t opcode) {
  if (const BuiltinFunction* f = BuiltinFunctionByCode(opcode)) RaiseError(622, f->name);
  RaiseError(622, EvalOpcodeName(opcode));
}

// Code words a handler has taken beyond its own operands (EvalSkipCodeWords).
int g_skip_words = 0;

// Runs the handler of the opcode; returns the code words it consumed after
// its own (an array result computed straight into the store that follows).
int CallHandler(int32_t opcode, const int64_t* next) {
  if (!g_handlers[opcode]) NotAvailable(opcode);
  struct Restore {
    int saved;
    ~Restore() { g_skip_words = saved; }
  } restore{g_skip_words};
  g_skip_words = 0;
  g_handlers[opcode](opcode, next);
  return g_skip_words;
}

void ElementReference(int64_t opcode, const int64_t* next) {
  int subscripts = (opcode == op::RectElement || opcode == op::SymmetricElement) ? 2 : 1;
  EvalCell& base = g_stack[g_top - subscripts];
  const int i = g_stack[g_top - subscripts + 1].i;
  const int j = subscripts == 2 ? Top().i : 1;
  g_top -= subscripts;
  // An element of an entry that has no value (SV{1}(2) at the first entry of a
  // SERIES[VECTOR]) has none either: missing, as the entry itself.
  if (base.type == 0 && base.p == nullptr) return;
  void* addr = nullptr;
  int element_type = 0;
  if (opcode == op::SeriesElement) {
    addr = HostSeriesElement(base.p, i);
    // An entry of a series of arrays is the array itself, not a REAL.
    element_type = HostSeriesElementType(base.p);
  } else {
    // %DEFINED asks whether the element exists: no error for it.
    const bool asking = next[0] == fn::DEFINED || (next[0] >= op::FetchInteger && next[0] <= op::FetchString &&
                                                    next[1] == fn::DEFINED);
    HostArrayInfo info;
    if (!HostArrayGet(base.p, &info)) RaiseError(615);
    addr = asking ? HostArrayElement(base.p, i, j) : EvalArrayElementChecked(base.p, i, j, subscripts);
    element_type = info.element_type;
  }
  if (!addr) {
    base.p = nullptr;
    base.type = 0;
    return;
  }
  base.p = addr;
  if (et::Aggregate(element_type) != 0) {
    base.type = element_type;
  } else {
    base.type = element_type | et::kReferenceBit;
  }
}

struct FormulaDepthGuard {
  FormulaDepthGuard() {
    if (g_formula_depth >= kMaxFormulaNesting) RaiseError(901);
    ++g_formula_depth;
  }
  ~FormulaDepthGuard() { --g_formula_depth; }
};

// An error raised inside the machine's own steps: the stack top (sp is the
// first free cell) is written back first, as the separate steps leave it.
template <class... A>
[[noreturn]] void RaiseFromStep(const EvalCell* sp, int32_t number, const A&... args) {
  g_top = static_cast<int>(sp - g_stack) - 1;
  RaiseError(number, args...);
}

// Error 632 from a step of the machine.
[[noreturn]] [[gnu::cold]] void IntegerOverflowAt(const EvalCell* sp, int64_t opcode, int32_t a, int32_t b) {
  g_top = static_cast<int>(sp - g_stack) - 1;
  ops::RaiseIntegerOverflow(opcode, a, b);
}

// A state-2 run's temporary level; popped on the way out, also when an error unwinds.

void DereferenceTop(int64_t opcode) {
  EvalCell& c = Top();
  const bool null = c.p == nullptr || c.type == 0;
  switch (opcode) {
    case op::FetchInteger:
      if (null) c.type = 0, c.i = 0;
      else c.i = *RefPtr<int32_t>(c), c.type = et::kInteger;
      break;
    case op::FetchReal:
      if (null) c.type = 0, c.d = MissingValue;
      else std::memcpy(&c.d, c.p, sizeof(double)), c.type = et::kReal;
      break;
    case op::FetchComplex:
      if (null) c.type = 0, c.c = Complex{};
      else std::memcpy(&c.c, c.p, sizeof(Complex)), c.type = et::kComplex;
      break;
    case op::FetchLabel:
      if (null) {
        c.type = 0;
        std::memset(c.label, 0, 16);
      } else {
        char tmp[16];
        std::memcpy(tmp, c.p, 16);
        std::memcpy(c.label, tmp, 16);
        c.type = et::kLabel;
      }
      break;
    case op::FetchString:
      if (null) {
        c.type = 0;
        c.p = nullptr;
      } else {
        const char* text = HostStringText(c.p);
        const size_t n = std::strlen(text);
        char* copy = static_cast<char*>(HostTempAlloc(n + 1));
        std::memcpy(copy, text, n + 1);
        c.s = copy;
        c.type = et::kString;
      }
      break;
  }
}

const char* LabelToString(const char* label) {
  char* s = static_cast<char*>(HostTempAlloc(17));
  std::memcpy(s, label, 16);
  int n = 16;
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == 0)) --n;
  s[n] = 0;
  return s;
}

void StringToLabel(EvalCell& c) {
  const char* text = c.s ? c.s : "";
  char label[16] = {0};
  for (int k = 0; k < 16 && text[k]; ++k) label[k] = text[k];
  std::memcpy(c.label, label, 16);
}

// A real or integer array as a new RECTANGULAR array of another element type.
void* ConvertArrayElements(const void* array, int to_type) {
  void* out = HostNewWorkArray(to_type, et::kAggRect);
  HostCopyArray(out, array);
  return out;
}

// A loop body of one statement that stores REAL arithmetic on global REAL and
// INTEGER scalars and REAL constants, and calls of built-in functions of one
// REAL argument (RegisterRealOfRealHandler), into a global REAL: read once
// into steps that test nothing (every address and type is in the code, and
// the depth is known), then run pass after pass with the loop's own step
// between passes. The operations are the machine's, in its order, so the
// values are the same. The top value is kept apart from the cells below it,
// and an operator whose right operand is a variable or a constant takes it in
// its own step. The target's value, the loop's index, its count and the
// pump's count stay in locals while the passes run (a read of the target or
// the index takes the local): nothing in a pass can raise an error or leave,
// so they are written back once, when the passes stop.
#define MOLV_SCALAR_OPERATORS(X) \
  X(Add, ops::RAddOne) X(Sub, ops::RSubOne) X(Mul, ops::RMulOne) X(Div, ops::RDiv) X(Pow, ops::RPow)
struct ScalarStep {
  // An operator's kinds follow the order of the loads: the right operand
  // below the top, or taken from a load of each kind; then the left operand
  // taken from a load of each kind (Left), the right one on top.
#define MOLV_SCALAR_KINDS(name, apply)                                                                 \
  k##name, k##name##Real, k##name##Integer, k##name##Constant, k##name##Target, k##name##Index,         \
      k##name##LeftReal, k##name##LeftInteger, k##name##LeftConstant, k##name##LeftTarget, k##name##LeftIndex,
  enum Kind : int32_t {
    kLoadReal,
    kLoadInteger,
    kConstant,
    kLoadTarget,  // the target's value (what the last pass stored)
    kLoadIndex,   // the loop's index, as REAL
    kNeg,
    kCall,
    MOLV_SCALAR_OPERATORS(MOLV_SCALAR_KINDS)
  };
#undef MOLV_SCALAR_KINDS
  Kind kind;
  union {
    const double* real;
    const int32_t* integer;
    double constant;
    RealOfReal function;
  };
};
constexpr int kMaxScalarSteps = 24, kMaxScalarDepth = 8;

struct ScalarStatement {
  ScalarStep steps[kMaxScalarSteps];
  int nsteps = 0;
  double* target = nullptr;
};

// The functions a body may call: each with the handler it was registered with.
struct RealOfRealEntry {
  EvalHandler handler;
  RealOfReal value;
};
RealOfRealEntry g_real_of_real[op::AddInteger] = {};

inline bool BytesOverlap(const void* a, size_t an, const void* b, size_t bn) {
  const auto x = reinterpret_cast<uintptr_t>(a), y = reinterpret_cast<uintptr_t>(b);
  return x < y + bn && y < x + an;
}

// Reads the block; false for anything else (the machine runs it then). room:
// the cells free above the run's result cell; index: the loop's index.
bool ReadScalarStatement(const int64_t* block, int room, const int32_t* index, ScalarStatement* out) {
  const int64_t* ip = block + kCodeStart;
  const int64_t* const end = block + block[kCodeLength];
  // The target: a global's address, as the store finds it.
  if (ip[0] != op::PushGlobal || ip[1] == 0 || ip[2] == 0) return false;
  out->target = reinterpret_cast<double*>(static_cast<intptr_t>(ip[1]));
  if (BytesOverlap(out->target, sizeof(double), index, sizeof(int32_t))) return false;
  ip += 3;
  int depth = 0, deepest = 0;
  // The step that pushed each value, while it is a load still standing alone; -1 otherwise.
  int pushed_by[kMaxScalarDepth + 2];
  for (;;) {
    if (ip >= end || out->nsteps >= kMaxScalarSteps) return false;
    ScalarStep& k = out->steps[out->nsteps];
    // An operator's step: the operand just pushed, when it is a variable or a
    // constant, is taken by the operator (plain: the kind for an operand below).
    // Else, when the left operand is one, its load moves into the operator,
    // which takes the right operand from the top: a pass then keeps the
    // target's value out of the cells below the top. Loads read nothing a
    // pass writes, so the load may come after the right operand's steps.
    auto binary = [&](ScalarStep::Kind plain) {
      if (depth < 2) return false;
      const int left = pushed_by[depth - 2];
      --depth;
      pushed_by[depth - 1] = -1;
      ++ip;
      ScalarStep& right = out->steps[out->nsteps - 1];
      if (right.kind <= ScalarStep::kLoadIndex) {
        right.kind = static_cast<ScalarStep::Kind>(plain + 1 + right.kind);
        --out->nsteps;  // counted again below
      } else if (left >= 0) {
        const ScalarStep load = out->steps[left];
        std::copy(out->steps + left + 1, out->steps + out->nsteps, out->steps + left);
        --out->nsteps;
        ScalarStep& step = out->steps[out->nsteps];
        step = load;
        step.kind = static_cast<ScalarStep::Kind>(plain + 1 + (ScalarStep::kLoadIndex + 1) + load.kind);
      } else {
        k.kind = plain;
      }
      return true;
    };
    // A load's value pushed.
    auto loaded = [&] {
      pushed_by[depth] = out->nsteps;
      ++depth;
    };
    switch (*ip) {
      case op::PushGlobal: {
        // A value fetched: a null reference is left to the machine.
        if (ip + 3 >= end || ip[1] == 0 || ip[2] == 0) return false;
        const void* p = reinterpret_cast<const void*>(static_cast<intptr_t>(ip[1]));
        if (ip[3] == op::FetchReal) {
          // The target is read as the local; another variable never shares its bytes or the index's.
          if (p == out->target) {
            k.kind = ScalarStep::kLoadTarget;
          } else if (BytesOverlap(p, sizeof(double), out->target, sizeof(double)) ||
                     BytesOverlap(p, sizeof(double), index, sizeof(int32_t))) {
            return false;
          } else {
            k.kind = ScalarStep::kLoadReal;
            k.real = static_cast<const double*>(p);
          }
          ip += 4;
        } else if (ip[3] == op::FetchInteger && ip + 5 < end && ip[4] == op::IntegerToReal && ip[5] == 0) {
          if (p == index) {
            k.kind = ScalarStep::kLoadIndex;
          } else if (BytesOverlap(p, sizeof(int32_t), out->target, sizeof(double)) ||
                     BytesOverlap(p, sizeof(int32_t), index, sizeof(int32_t))) {
            return false;
          } else {
            k.kind = ScalarStep::kLoadInteger;
            k.integer = static_cast<const int32_t*>(p);
          }
          ip += 6;
        } else {
          return false;
        }
        loaded();
        break;
      }
      case op::PushRealConstant:
        if (ip + 2 >= end) return false;
        k.kind = ScalarStep::kConstant;
        k.constant = WordToDouble(ip + 1);
        ip += 3;
        loaded();
        break;
      case op::AddReal: if (!binary(ScalarStep::kAdd)) return false; break;
      case op::SubReal: if (!binary(ScalarStep::kSub)) return false; break;
      case op::MulReal: if (!binary(ScalarStep::kMul)) return false; break;
      case op::DivReal: if (!binary(ScalarStep::kDiv)) return false; break;
      case op::PowReal: if (!binary(ScalarStep::kPow)) return false; break;
      case op::NegReal:
        if (depth < 1) return false;
        k.kind = ScalarStep::kNeg;
        pushed_by[depth - 1] = -1;
        ++ip;
        break;
      case op::AssignReal:
        // The store ends the statement and its value is all that is left.
        return depth == 1 && out->nsteps > 0 && ip + 1 < end && ip[1] == op::End && deepest + 1 < room;
      default: {
        // A built-in function of one REAL argument, while its handler is the
        // one registered with its value function.
        const int64_t code = *ip;
        if (code < fn::FLOAT || code >= op::AddInteger || depth < 1) return false;
        const RealOfRealEntry& f = g_real_of_real[code];
        if (!f.value || g_handlers[code] != f.handler) return false;
        k.kind = ScalarStep::kCall;
        k.function = f.value;
        pushed_by[depth - 1] = -1;
        ++ip;
        break;
      }
    }
    deepest = std::max(deepest, depth);
    if (deepest > kMaxScalarDepth) return false;
    ++out->nsteps;
  }
}

// Runs passes of the statement while the loop's step would go straight on to
// the next (see the machine's end of a statement); returns the value stored last.
double RunScalarPasses(const ScalarStatement& s, int64_t* count, int32_t* index, int32_t step) {
  double below[kMaxScalarDepth + 1];  // the cells under the top; the first holds nothing
  double top = 0.0;
  double last;  // the target's value
  std::memcpy(&last, s.target, sizeof last);
  int64_t left = *count;
  int32_t at = *index;
  int ticks = pump_detail::g_pump_count;
  const ScalarStep* const first = s.steps;
  const ScalarStep* const end = s.steps + s.nsteps;
  for (;;) {
    double* sp = below;  // the first free cell
    for (const ScalarStep* k = first; k != end; ++k) {
      switch (k->kind) {
        case ScalarStep::kLoadReal: *sp++ = top; std::memcpy(&top, k->real, sizeof(double)); break;
        case ScalarStep::kLoadInteger: *sp++ = top; top = static_cast<double>(*k->integer); break;
        case ScalarStep::kConstant: *sp++ = top; top = k->constant; break;
        case ScalarStep::kLoadTarget: *sp++ = top; top = last; break;
        case ScalarStep::kLoadIndex: *sp++ = top; top = static_cast<double>(at); break;
        case ScalarStep::kNeg: top = ops::RNeg(top); break;
        case ScalarStep::kCall: top = k->function(top); break;
#define MOLV_SCALAR_CASES(name, apply)                                                        \
  case ScalarStep::k##name: top = apply(*--sp, top); break;                                  \
  case ScalarStep::k##name##Real: {                                                          \
    double v;                                                                                \
    std::memcpy(&v, k->real, sizeof v);                                                      \
    top = apply(top, v);                                                                     \
    break;                                                                                   \
  }                                                                                          \
  case ScalarStep::k##name##Integer: top = apply(top, static_cast<double>(*k->integer)); break; \
  case ScalarStep::k##name##Constant: top = apply(top, k->constant); break;                  \
  case ScalarStep::k##name##Target: top = apply(top, last); break;                           \
  case ScalarStep::k##name##Index: top = apply(top, static_cast<double>(at)); break;          \
  case ScalarStep::k##name##LeftReal: {                                                      \
    double v;                                                                                \
    std::memcpy(&v, k->real, sizeof v);                                                      \
    top = apply(v, top);                                                                     \
    break;                                                                                   \
  }                                                                                          \
  case ScalarStep::k##name##LeftInteger: top = apply(static_cast<double>(*k->integer), top); break; \
  case ScalarStep::k##name##LeftConstant: top = apply(k->constant, top); break;              \
  case ScalarStep::k##name##LeftTarget: top = apply(last, top); break;                       \
  case ScalarStep::k##name##LeftIndex: top = apply(static_cast<double>(at), top); break;
          MOLV_SCALAR_OPERATORS(MOLV_SCALAR_CASES)
#undef MOLV_SCALAR_CASES
        default: __builtin_unreachable();  // the reader makes no other kind
      }
    }
    last = top;
    // The three ticks of the words between passes (the jump, the step, the statement).
    if (left > 1 && pump_detail::g_pending_break == 0 && ticks < pump_detail::kPumpPeriod - 3) {
      ticks += 3;
      --left;
      at += step;
      continue;
    }
    break;
  }
  std::memcpy(s.target, &top, sizeof(double));
  *count = left;
  *index = at;
  pump_detail::g_pump_count = ticks;
  return top;
}
#undef MOLV_SCALAR_OPERATORS

// The whole of a one-statement loop's run when its statement is one of those;
// false (nothing done) otherwise.
[[gnu::noinline]] bool RunScalarLoop(const int64_t* block, int base, int64_t* count, int32_t* index, int32_t step) {
  // The last block refused is not read again while the same words lie there
  // (a loop comes back here after each dispatching tick; a later program's
  // code may be put where it was). A longer block is read again.
  constexpr int kRememberedWords = 64;
  static const int64_t* refused = nullptr;
  static int64_t refused_words[kRememberedWords];
  const int64_t length = block[kCodeLength];
  if (block == refused && length <= kRememberedWords &&
      std::memcmp(block, refused_words, length * sizeof(int64_t)) == 0)
    return false;
  ScalarStatement s;
  if (!ReadScalarStatement(block, kEvalStackSize - base - 1, index, &s)) {
    if (length > 0 && length <= kRememberedWords) {
      refused = block;
      std::memcpy(refused_words, block, length * sizeof(int64_t));
    }
    return false;
  }
  EvalCell& result = g_stack[base];
  result.d = RunScalarPasses(s, count, index, step);
  result.type = et::kReal;
  return true;
}
}  // namespace

void* EvalArrayElementChecked(const void* array, int i, int j, int subscripts) {
  HostCheckArrayDimensioned(array);
  void* addr = HostArrayElement(array, i, j);
  if (addr) return addr;
  HostArrayInfo info;
  HostArrayGet(array, &info);
  char name[80];
  if (subscripts == 2) std::snprintf(name, sizeof name, "%s(%d,%d)", HostArrayName(array), i, j);
  else std::snprintf(name, sizeof name, "%s(%d)", HostArrayName(array), i);
  const int rows = info.shape == et::kAggVector ? HostArrayElementCount(info) : info.transposed ? info.columns : info.rows;
  const int columns = info.shape == et::kAggVector ? 1 : info.shape == et::kAggSymmetric ? info.rows
                      : info.transposed ? info.rows : info.columns;
  RaiseError(624, name, rows, columns);
}

void EvalSkipCodeWords(int count) { g_skip_words += count; }

void ResetEvalStack() {
  g_top = -1;
  g_formula_depth = 0;
}
EvalCell& EvalPushCell() { return Push(); }
void RegisterEvalHandler(int32_t opcode, EvalHandler handler) {
  if (opcode >= 0 && opcode <= op::LastOpcode) g_handlers[opcode] = handler;
}
EvalHandler RegisteredEvalHandler(int32_t opcode) {
  return opcode >= 0 && opcode <= op::LastOpcode ? g_handlers[opcode] : nullptr;
}
void RegisterRealOfRealHandler(int32_t code, EvalHandler handler, RealOfReal value) {
  if (code < fn::FLOAT || code >= op::AddInteger) return;
  RegisterEvalHandler(code, handler);
  g_real_of_real[code] = {handler, value};
}
void SetUserFunctionCaller(UserFunctionCaller caller) { g_user_caller = caller; }
void SetInPlaceCallHooks(InPlaceCallHooks hooks) { g_in_place = hooks; }
ElementIterator* CurrentElementIterator() { return &g_iterator; }


bool EvalTypesConvertible(int actual, int wanted) {
  actual &= 0xFFF;
  wanted &= 0xFFF;
  if (actual == wanted) return true;
  if (actual == et::kInteger)
    return wanted == et::kReal || wanted == et::kComplex || wanted == et::kEquation || wanted == et::kSeries ||
           wanted == et::kCSeries || wanted == et::kEntryValue;
  if (actual == et::kReal) return wanted == et::kComplex;
  if (actual == et::kSeries || actual == et::kCSeries) return wanted == et::kInteger;
  if (actual == et::kString) return wanted == et::kLabel;
  return false;
}

void EvalConvertCell(int wanted, int offset) {
  EvalCell& c = CellAt(offset);
  const int have = c.type & 0xFFF;
  wanted &= 0xFFF;
  if (have == wanted || c.type == 0) return;
  if (have == et::kInteger) {
    switch (wanted) {
      case et::kReal: c.d = static_cast<double>(c.i); return;
      case et::kComplex: c.c = Complex{static_cast<double>(c.i), 0.0}; return;
      case et::kSeries: c.p = HostSeriesByNumber(c.i); return;
      case et::kCSeries: c.p = HostComplexSeriesByNumber(c.i); return;
      case et::kEquation: c.p = EquationByNumber(c.i); return;
      case et::kEntryValue: return;
      default: break;
    }
  } else if (have == et::kReal && wanted == et::kComplex) {
    c.c = Complex{c.d, 0.0};
    return;
  } else if ((have == et::kSeries || have == et::kCSeries) && wanted == et::kInteger) {
    c.i = HostSeriesNumber(c.p);
    return;
  } else if (have == et::kString && wanted == et::kLabel) {
    StringToLabel(c);
    return;
  } else if (et::IsArray(have) && et::IsArray(wanted) && et::Base(have) == et::Base(wanted)) {
    return;  // the form of an array is read through its shape
  }
  RaiseTypeMismatch(static_cast<TypeCode>(have), static_cast<TypeCode>(wanted));
}

void ElementIteratorStart(const void* array, int requested, ElementIterator* it) {
  HostCheckArrayDimensioned(array);
  HostArrayInfo info;
  HostArrayGet(array, &info);
  it->data = static_cast<const char*>(info.data);
  it->remaining = HostArrayElementCount(info);
  it->requested = requested & 0xFFF;
  it->element_type = info.element_type;
  it->element_size = info.element_size;
  it->by_reference = et::IsByReference(info.element_type);
}

int ElementIteratorNext(ElementIterator* it) {
  if (it->remaining <= 0) return 0;
  EvalCell& c = g_stack[g_top + 1];
  if (it->by_reference) {
    c.p = const_cast<char*>(it->data);
  } else {
    std::memcpy(&c.d, it->data, static_cast<size_t>(std::min(it->element_size, 16)));
  }
  c.type = it->element_type;
  it->data += it->element_size;
  --it->remaining;
  ++g_top;
  EvalConvertCell(it->requested, 0);
  --g_top;
  if (it->requested != et::kAny) c.type = it->requested;
  return c.type;
}

bool PrepareCodeBlock(int64_t* block) {
  block[kCodeRunState] = 1;
  if (block[kCodeStart] == op::CopyBlock) block[kCodeStart] = op::NoPrologue;
  if (block[kCodeStart] == op::PushLocalValue) {
    const int64_t* frame = HostLocalFrame();
    if (!frame || frame[block[kCodeStart + 1] + 2] == 0) return false;
  }
  return true;
}

void RunStateLevel::Open() {
  HostPushTemp();
  open_ = true;
}

void RunStateLevel::Close() {
  if (!open_) return;
  open_ = false;
  HostPopTemp();
}

int RunExpression(int64_t* block, StatementRun* run) {
  // The stack top of the block being run: the caller's, or, inside a user
  // FUNCTION run in place, the top below the call's value.
  int saved_top = g_top;
  const int64_t state = block[kCodeRunState];
  RunStateLevel level(block);
  // The call run in place (one at most: its body calls nothing), left as the
  // nested run's unwinding would leave it when an error ends the run.
  struct InPlaceState {
    InPlaceCall call;
    const void* function = nullptr;
    ~InPlaceState() {
      if (function) g_in_place.unwind(function, &call);
    }
  } in_place;
  struct InlineContext {
    int32_t kind;
    int32_t* variable;
    int32_t counter, end;
    const int64_t* body;
    const int64_t* return_to;
  };
  InlineContext contexts[kMaxInlineContexts];
  int ncontexts = 0;
  const int64_t* ip = block + kCodeStart;
  int result = 0;

  // The machine's own steps keep the stack pointer in a local: sp is the first
  // free cell (sp[-1] the top, sp[-2] the cell below). g_top is written back
  // (SyncTop) before anything outside these steps may read it: the other
  // opcodes, the handlers, an error; it is read back (ReloadTop) after them.
  EvalCell* sp = &g_stack[g_top + 1];
  EvalCell* const stack_end = &g_stack[kEvalStackSize];
  int64_t opcode = 0;
  // Cleared after every step outside the machine's own (those of the general
  // switch, array element references apart): a run of statements goes on
  // inside the machine only while nothing else ran.
  bool own_steps_only = true;
  // A loop body of one statement that RunScalarLoop takes runs there whole.
  if (run && block + block[kCodeLength] == run->jump && block == run->first + 1 &&
      RunScalarLoop(block, saved_top + 1, run->count, run->index, static_cast<int32_t>(run->step))) {
    *run->statement_start = run->first;
    *run->position = run->first;
    run->resume = run->jump;
    run->own_steps_only = true;
    return et::kReal;
  }
#define SyncTop() (g_top = static_cast<int>(sp - g_stack) - 1)
#define ReloadTop() (sp = &g_stack[g_top + 1])
  // A push past the stack's last cell is error 619, before anything changes.
#define CheckPush()                                                 \
  do {                                                              \
    if (sp >= stack_end) RaiseFromStep(sp, 619, kEvalStackSize);    \
  } while (0)
  // An operand about to be pushed (value v of cell field f, type t): when one
  // of the operators listed by Takes follows (all between the codes first and
  // last), it takes the operand directly and the push is skipped; the left
  // operand's cell gets exactly what the two steps would leave there.
#define PushOperand(f, v, t, first, last, Takes) \
  {                                              \
    const int64_t follower = *ip;                \
    if (follower >= first && follower <= last) { \
      Takes(f, v)                                \
    }                                            \
    sp->f = v;                                   \
    sp->type = t;                                \
    ++sp;                                        \
    Next();                                      \
  }
#define TakenBy(code, Apply, f, v)         \
  if (follower == code) {                  \
    sp[-1].f = Apply(sp[-1].f, v);         \
    ++ip;                                  \
    Next();                                \
  }
#define RealOperators(f, v) \
  TakenBy(op::MulReal, ops::RMulOne, f, v) TakenBy(op::AddReal, ops::RAddOne, f, v) \
  TakenBy(op::SubReal, ops::RSubOne, f, v) TakenBy(op::DivReal, ops::RDiv, f, v)
  // INTEGER operators check that the result stays within 32 bits; an error
  // leaves the stack as the two separate steps would.
#define TakenByChecked(code, Fits, f, v)                              \
  if (follower == code) {                                             \
    int32_t r;                                                        \
    if (!Fits(sp[-1].f, v, &r)) [[unlikely]] {                        \
      sp->f = v;                                                      \
      sp->type = et::kInteger;                                        \
      IntegerOverflowAt(sp + 1, code, sp[-1].f, v);                   \
    }                                                                 \
    sp[-1].f = r;                                                     \
    ++ip;                                                             \
    Next();                                                           \
  }
#define IntegerOperators(f, v) \
  TakenByChecked(op::AddInteger, ops::IAddFits, f, v) TakenByChecked(op::SubInteger, ops::ISubFits, f, v) \
  TakenByChecked(op::MulInteger, ops::IMulFits, f, v)
#define RealOperand(v, t) PushOperand(d, v, t, op::AddReal, op::DivReal, RealOperators)
#define IntegerOperand(v, t) PushOperand(i, v, t, op::AddInteger, op::MulInteger, IntegerOperators)

  // The value a REAL fetch takes from reference ref of type ref_type, as an operand:
  // a null reference (no address or no type) gives type 0 and NA (read on
  // that path only).
#define FetchedRealOperand(ref, ref_type)                         \
  {                                                               \
    double fetched;                                               \
    int32_t fetched_type = et::kReal;                             \
    if (ref != nullptr && ref_type != 0) [[likely]] {             \
      std::memcpy(&fetched, ref, sizeof fetched);                 \
    } else {                                                      \
      fetched = MissingValue;                                     \
      fetched_type = 0;                                           \
    }                                                             \
    RealOperand(fetched, fetched_type);                           \
  }
  // Pushes a reference and goes on after its operand words.
#define PushReference(ref, ref_type, words) \
  {                                         \
    sp->p = ref;                            \
    sp->type = ref_type;                    \
    ++sp;                                   \
    ip += words;                            \
    Next();                                 \
  }

  // The opcodes entered straight from the jump table, each with its step's
  // label (from PushStringConstant on they are cases of the general switch);
  // every other opcode goes through the general switch below.
#define MOLV_OWN_STEPS(X)                                                                               \
  X(End, End) X(NoConversion, Nop) X(ConversionImpossible, Nop) X(NoPrologue, Nop) X(NoAction, Nop)     \
  X(EqMatrixReal, Nop) X(GeMatrixReal, Nop) X(LeMatrixReal, Nop) X(Discard, Discard) X(Pop, Pop)        \
  X(PushRealConstant, PushRealConstant) X(PushIntegerConstant, PushIntegerConstant)                     \
  X(PushGlobal, PushGlobal) X(PushLocalValue, PushLocalValue) X(PushLocalAddress, PushLocalAddress)     \
  X(PushCurrentEntry, PushCurrentEntry) X(FetchReal, FetchReal) X(FetchInteger, FetchInteger)           \
  X(IntegerToReal, IntegerToReal) X(AddInteger, AddInteger) X(SubInteger, SubInteger)                   \
  X(MulInteger, MulInteger) X(NegInteger, NegInteger) X(AddReal, AddReal) X(SubReal, SubReal)           \
  X(MulReal, MulReal) X(DivReal, DivReal) X(PowReal, PowReal) X(NegReal, NegReal)                       \
  X(AssignInteger, AssignInteger) X(AssignReal, AssignReal) X(EqInteger, CompareInteger)                \
  X(NeInteger, CompareInteger) X(GeInteger, CompareInteger) X(GtInteger, CompareInteger)                \
  X(LeInteger, CompareInteger) X(LtInteger, CompareInteger) X(EqReal, CompareReal)                      \
  X(NeReal, CompareReal) X(GeReal, CompareReal) X(GtReal, CompareReal) X(LeReal, CompareReal)           \
  X(LtReal, CompareReal) X(LagToEntry, LagToEntry) X(PushStringConstant, PushStringConstant)            \
  X(BeginMatrix, BeginMatrix) X(StoreMatrixElement, StoreMatrixElement) X(AppendInteger, AppendInteger) \
  X(AppendString, AppendString) X(AssignString, AssignString) X(VectorElement, VectorElement)           \
  X(RectElement, RectElement) X(SymmetricElement, SymmetricElement) X(FetchComplex, FetchComplex)       \
  X(FetchLabel, FetchLabel) X(FetchString, FetchString) X(CallUserFunction, CallUserFunction)               \
  X(AppendToString, AppendToString) X(AppendIntegerToString, AppendIntegerToString)

#if MOLV_THREADED_DISPATCH
  // Labels as values: each step ends in its own indirect jump to the next.
  static void* steps[op::LastOpcode + 1];
  static bool steps_ready = false;
  if (!steps_ready) [[unlikely]] {
    // Constant tables: filling the jump table reads them, so no label address
    // is computed on the way into a run.
#define MOLV_STEP_LABEL(code, label) &&step_##label,
#define MOLV_STEP_CODE(code, label) op::code,
    static void* const labels[] = {MOLV_OWN_STEPS(MOLV_STEP_LABEL)};
    static constexpr int32_t codes[] = {MOLV_OWN_STEPS(MOLV_STEP_CODE)};
#undef MOLV_STEP_CODE
#undef MOLV_STEP_LABEL
    static_assert(std::size(labels) == std::size(codes));
    for (void*& s : steps) s = &&general;
    // The built-in functions are handlers, apart from the four the machine runs itself.
    for (int32_t code = fn::FLOAT; code < op::AddInteger; ++code) {
      if (code != fn::IF && code != fn::DO && code != fn::PCT && code != fn::DEFINED) steps[code] = &&step_Handler;
    }
    for (size_t k = 0; k < std::size(codes); ++k) steps[codes[k]] = labels[k];
    steps_ready = true;
  }
#define Next()                                                                          \
  do {                                                                                  \
    opcode = *ip++;                                                                     \
    goto* (static_cast<uint64_t>(opcode) <= op::LastOpcode ? steps[opcode] : &&general); \
  } while (0)
#else
#define Next() continue
#endif

  for (;;) {
    opcode = *ip++;
#if MOLV_THREADED_DISPATCH
    goto* (static_cast<uint64_t>(opcode) <= op::LastOpcode ? steps[opcode] : &&general);
#else
    switch (opcode) {
#define MOLV_STEP_CASE(code, label) \
  case op::code:                    \
    goto step_##label;
      MOLV_OWN_STEPS(MOLV_STEP_CASE)
#undef MOLV_STEP_CASE
      default:
        goto general;
    }
#endif

  step_End:
    if (in_place.function) [[unlikely]] {
      // A statement of the body run in place has ended: the next one, or back to the caller.
      g_top = saved_top;
      // The hook holds the call while it runs.
      const void* const function = in_place.function;
      in_place.function = nullptr;
      if (int64_t* next = g_in_place.next(function, &in_place.call, block + block[kCodeLength])) {
        in_place.function = function;
        block = next;
        ip = block + kCodeStart;
        sp = &g_stack[saved_top + 1];
        Next();
      }
      saved_top = in_place.call.caller_base;
      block = in_place.call.caller_block;
      ip = in_place.call.return_ip;
      ReloadTop();
      Next();
    }
    if (run && own_steps_only) {
      int64_t* const next = block + block[kCodeLength];
      int64_t* statement = nullptr;
      if (next == run->jump) {
        // The jump back, the step and the first statement's word, each with its tick.
        if (*run->count > 1 && pump_detail::g_pending_break == 0 &&
            pump_detail::g_pump_count < pump_detail::kPumpPeriod - 3) {
          pump_detail::g_pump_count += 3;
          --*run->count;
          *run->index += static_cast<int32_t>(run->step);
          statement = run->first;
        }
      } else if (*next == run->statement_word && next[1 + kCodeRunState] == 0 && pump_detail::g_pending_break == 0 &&
                 pump_detail::g_pump_count < pump_detail::kPumpPeriod - 1) {
        ++pump_detail::g_pump_count;
        statement = next;
      }
      if (statement) {
        *run->statement_start = statement;
        *run->position = statement;
        block = statement + 1;
        ip = block + kCodeStart;
        sp = &g_stack[saved_top + 1];
        Next();
      }
    }
    // The common end: one plain value in the result cell and no level of the
    // run's own, so there is nothing to move, copy or pop.
    if (sp == &g_stack[saved_top + 2] && !level.open() && sp[-1].type != et::kRect) {
      if (run) run->resume = block + block[kCodeLength], run->own_steps_only = own_steps_only;
      if (state == 1 && HostTempWasUsed()) block[kCodeRunState] = 2;
      g_top = saved_top;
      return sp[-1].type;
    }
    SyncTop();
    result = g_top > saved_top ? Top().type : 0;
    goto done;
  step_Nop:
    Next();
  step_Discard:
    sp = &g_stack[saved_top + 1];
    Next();
  step_Pop:
    --sp;
    Next();
  step_PushRealConstant: {
    CheckPush();
    const double v = WordToDouble(ip);
    ip += 2;
    RealOperand(v, et::kReal);
  }
  step_PushIntegerConstant: {
    CheckPush();
    const int32_t v = static_cast<int32_t>(*ip++);
    IntegerOperand(v, et::kInteger);
  }
  step_PushGlobal: {
    CheckPush();
    void* const p = reinterpret_cast<void*>(static_cast<intptr_t>(ip[0]));
    const int32_t type = static_cast<int32_t>(ip[1]);
    // Loading a variable's value: the fetch (and the conversion to REAL) that
    // follow the push are taken here; a null reference gives what the fetch gives.
    if (ip[2] == op::FetchReal) {
      ip += 3;
      FetchedRealOperand(p, type);
    }
    if (ip[2] == op::FetchInteger) {
      const bool null = p == nullptr || type == 0;
      if (ip[3] == op::IntegerToReal && ip[4] == 0) {
        ip += 5;
        if (!null) [[likely]] {
          const double v = static_cast<double>(*static_cast<const int32_t*>(p));
          RealOperand(v, et::kReal);
        }
        RealOperand(MissingValue, 0);
      }
      ip += 3;
      const int32_t v = null ? 0 : *static_cast<const int32_t*>(p);
      IntegerOperand(v, null ? 0 : et::kInteger);
    }
    // "X = X ...": the reference, then the same variable's REAL value (when
    // both cells fit; otherwise the second push makes its own 619).
    if (ip[2] == op::PushGlobal && ip[3] == ip[0] && ip[4] == ip[1] && ip[5] == op::FetchReal && sp + 1 < stack_end) {
      sp->p = p;
      sp->type = type;
      ++sp;
      ip += 6;
      FetchedRealOperand(p, type);
    }
    PushReference(p, type, 2);
  }
  step_PushLocalValue: {
    const int64_t* frame = HostLocalFrame();
    if (!frame) RaiseFromStep(sp, 615);
    CheckPush();
    void* const p = reinterpret_cast<void*>(static_cast<intptr_t>(frame[ip[0] + 1]));
    const int32_t type = static_cast<int32_t>(frame[ip[0] + 2]);
    // A REAL argument's value: the fetch that follows is taken here.
    if (ip[1] == op::FetchReal) {
      ip += 2;
      FetchedRealOperand(p, type);
    }
    PushReference(p, type, 1);
  }
  step_PushLocalAddress: {
    int64_t* frame = HostLocalFrame();
    if (!frame) RaiseFromStep(sp, 615);
    CheckPush();
    PushReference(&frame[ip[0]], static_cast<int32_t>(ip[1]), 2);
  }
  step_PushCurrentEntry:
    CheckPush();
    sp->i = CurrentEntry;
    sp->type = et::kInteger;
    ++sp;
    Next();
  step_FetchReal: {
    EvalCell& c = sp[-1];
    if (c.p == nullptr || c.type == 0) c.type = 0, c.d = MissingValue;
    else std::memcpy(&c.d, c.p, sizeof(double)), c.type = et::kReal;
    Next();
  }
  step_FetchInteger: {
    EvalCell& c = sp[-1];
    if (c.p == nullptr || c.type == 0) c.type = 0, c.i = 0;
    else c.i = *static_cast<const int32_t*>(c.p), c.type = et::kInteger;
    Next();
  }
  step_IntegerToReal: {
    EvalCell& c = sp[*ip++ - 1];
    if (c.type == 0) c.d = MissingValue;
    else c.d = static_cast<double>(c.i), c.type = et::kReal;
    Next();
  }

  // INTEGER arithmetic: a result outside 32 bits is error 632.
#define CheckedIntegerStep(code, Fits)                                              \
  {                                                                                 \
    int32_t r;                                                                      \
    if (!Fits(sp[-2].i, sp[-1].i, &r)) [[unlikely]]                                 \
      IntegerOverflowAt(sp, code, sp[-2].i, sp[-1].i);                              \
    sp[-2].i = r;                                                                   \
    --sp;                                                                           \
    Next();                                                                         \
  }
  step_AddInteger: CheckedIntegerStep(op::AddInteger, ops::IAddFits);
  step_SubInteger: CheckedIntegerStep(op::SubInteger, ops::ISubFits);
  step_MulInteger: CheckedIntegerStep(op::MulInteger, ops::IMulFits);
  step_NegInteger: {
    int32_t r;
    if (!ops::INegFits(sp[-1].i, &r)) [[unlikely]] IntegerOverflowAt(sp, op::NegInteger, sp[-1].i, 0);
    sp[-1].i = r;
    Next();
  }

  // REAL arithmetic.
  step_AddReal: sp[-2].d = ops::RAddOne(sp[-2].d, sp[-1].d); --sp; Next();
  step_SubReal: sp[-2].d = ops::RSubOne(sp[-2].d, sp[-1].d); --sp; Next();
  step_MulReal: sp[-2].d = ops::RMulOne(sp[-2].d, sp[-1].d); --sp; Next();
  step_DivReal: sp[-2].d = ops::RDiv(sp[-2].d, sp[-1].d); --sp; Next();
  step_PowReal: sp[-2].d = ops::RPow(sp[-2].d, sp[-1].d); --sp; Next();
  step_NegReal: sp[-1].d = ops::RNeg(sp[-1].d); Next();

  // Comparisons.
  step_CompareInteger: sp[-2].i = ops::ICompare(ops::ComparisonOf(opcode), sp[-2].i, sp[-1].i); --sp; Next();
  step_CompareReal: sp[-2].d = ops::RCompare(ops::ComparisonOf(opcode), sp[-2].d, sp[-1].d); --sp; Next();
  step_LagToEntry: sp[-1].i = ops::ISub(CurrentEntry, sp[-1].i); Next();

  // Assignments of scalars; the store that ends a statement goes on to End here.
#define StoreDone()     \
  --sp;                 \
  if (*ip == op::End) { \
    ++ip;               \
    goto step_End;      \
  }                     \
  Next();
  step_AssignInteger: {
    EvalCell& target = sp[-2];
    if (target.p == nullptr) RaiseFromStep(sp, 613);
    int32_t* t = static_cast<int32_t*>(target.p);
    *t = sp[-1].i;
    target.i = *t;
    target.type = et::kInteger;
    StoreDone();
  }
  step_AssignReal: {
    EvalCell& target = sp[-2];
    if (target.p == nullptr) RaiseFromStep(sp, 613);
    std::memcpy(target.p, &sp[-1].d, sizeof(double));
    target.d = sp[-1].d;
    target.type = et::kReal;
    StoreDone();
  }

  // Every other opcode, with g_top written back. The steps listed as general
  // ones in the table above enter here at their own case, which writes it back
  // itself; the built-in functions without a case of their own enter at the
  // handler call.
#define GeneralStep(code) \
  case op::code:          \
  step_##code:
  general:
    SyncTop();
    switch (opcode) {
      GeneralStep(PushStringConstant) SyncTop(); {
        const int64_t n = *ip++;
        char* s = static_cast<char*>(HostTempAlloc(static_cast<size_t>(n) + 1));
        for (int64_t k = 0; k < n; ++k) s[k] = static_cast<char>((ip[k / 4] >> (8 * (k % 4))) & 0xFF);
        s[n] = 0;
        ip += (n + 3) / 4;
        EvalCell& c = Push();
        c.s = s;
        c.type = et::kString;
        break;
      }
      case op::SetResultType:
        if (saved_top + 1 >= kEvalStackSize) RaiseError(619, kEvalStackSize);
        g_top = saved_top + 1;
        Top().type = static_cast<int32_t>(*ip++);
        break;
      GeneralStep(BeginMatrix) SyncTop(); {
        void* array = reinterpret_cast<void*>(static_cast<intptr_t>(*ip++));
        HostArrayInfo info;
        HostArrayGet(array, &info);
        EvalCell& c = Push();
        c.p = array;
        c.type = et::Compose(info.element_type, et::kAggRect);
        break;
      }
      GeneralStep(StoreMatrixElement) SyncTop(); {
        const int i = static_cast<int>(ip[0]) + 1, j = static_cast<int>(ip[1]) + 1;
        ip += 2;
        HostArrayInfo info;
        HostArrayGet(Below().p, &info);
        EvalConvertCell(info.element_type, 0);
        void* to = HostArrayElement(Below().p, i, j);
        if (to) {
          const EvalCell& v = Top();
          if (info.element_type == et::kString) {
            HostSetString(to, v.s);
          } else if (et::IsArray(info.element_type)) {
            HostCopyArray(to, v.p);  // an array element holds its own copy
          } else if (et::IsByReference(info.element_type)) {
            std::memcpy(to, v.p, static_cast<size_t>(info.element_size));
          } else {
            std::memcpy(to, &v.d, static_cast<size_t>(info.element_size));
          }
        }
        --g_top;
        break;
      }
      case op::StartElementIteration:
        ElementIteratorStart(Top().p, static_cast<int>(*ip++), &g_iterator);
        Top().type = -1;
        break;
      case op::UpperCaseLabel:
        for (char& ch : Top().label) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        break;
      case op::CheckDefined:
        if (Top().p == nullptr && *ip != fn::DEFINED && *ip != op::End) RaiseError(615);
        break;
      case op::CopyUnderTop: {
        EvalCell b = Top();
        EvalCell a = Below();
        Push() = b;
        Below() = a;
        break;
      }
      case op::CopyBlock: {
        const int64_t n = block[kCodeLength];
        auto* copy = static_cast<int64_t*>(HostTempAlloc(static_cast<size_t>(n) * sizeof(int64_t)));
        std::memcpy(copy, block, static_cast<size_t>(n) * sizeof(int64_t));
        copy[kCodeStart] = op::NoPrologue;
        EvalCell& c = Push();
        c.code = copy;
        c.type = et::kCodeValueType;
        result = et::kCodeValueType;
        goto done;
      }
      case op::InlineCode: {
        EvalCell& c = Push();
        c.code = ip + 1;
        ip += *ip;
        break;
      }
      case op::EndInlineCode: {
        if (ncontexts == 0) MOLV_PROGRAM_BUG();
        InlineContext& x = contexts[ncontexts - 1];
        if (x.kind == fn::IF) {
          ip = x.return_to;
          --ncontexts;
          break;
        }
        --g_top;
        goto do_loop_test;
      }
      GeneralStep(CallUserFunction) SyncTop();
        // The caller is tested where it is used: the in-place hooks are installed with it.
        if (g_in_place.enter && !in_place.function) {
          const void* function = reinterpret_cast<const void*>(static_cast<intptr_t>(*ip));
          if (int64_t* body = g_in_place.enter(function, &in_place.call)) {
            in_place.function = function;
            in_place.call.return_ip = ip + 1;
            in_place.call.caller_block = block;
            in_place.call.caller_base = saved_top;
            saved_top = g_top;
            block = body;
            ip = block + kCodeStart;
            ReloadTop();
            Next();
          }
        }
        if (!g_user_caller) NotAvailable(op::CallUserFunction);
        if (g_user_caller(reinterpret_cast<const void*>(static_cast<intptr_t>(*ip++)))) {
          ReloadTop();
          Next();
        }
        break;
      case fn::IF: {
        g_top -= 3;
        const EvalCell* cells = &g_stack[g_top + 1];
        if (ncontexts >= kMaxInlineContexts) RaiseError(621, kMaxInlineContexts);
        contexts[ncontexts++] = InlineContext{fn::IF, nullptr, 0, 0, nullptr, ip};
        const double cond = cells[0].d;
        ip = (IsValidValue(cond) && cond != 0.0) ? cells[1].code : cells[2].code;
        break;
      }
      case fn::DO: {
        const EvalCell* cells = &g_stack[g_top - 3];
        if (ncontexts >= kMaxInlineContexts) RaiseError(621, kMaxInlineContexts);
        contexts[ncontexts++] =
            InlineContext{fn::DO, static_cast<int32_t*>(cells[0].p), cells[1].i, cells[2].i, cells[3].code, ip};
        g_top -= 3;
        goto do_loop_test;
      }
      case fn::PCT: {
        const int64_t n = *ip++;
        g_stack[g_top - n] = Top();
        g_top -= static_cast<int>(n);
        break;
      }
      case fn::DEFINED: {
        EvalCell& c = Top();
        c.i = c.type != 0 ? 1 : 0;
        c.type = et::kInteger;
        break;
      }

      // INTEGER arithmetic.
      case op::DivInteger: {
        const int32_t d = Top().i;
        --g_top;
        if (d == 0) {
          ReportWarning(1511);
          Top().i = 0;
        } else if (int32_t r; ops::IDivFits(Top().i, d, &r)) {
          Top().i = r;
        } else {
          ops::RaiseIntegerOverflow(op::DivInteger, Top().i, d);
        }
        break;
      }
      case op::PowInteger: {
        const int32_t e = Top().i;
        --g_top;
        EvalCell& c = Top();
        if (ip[0] == op::IntegerToReal && ip[1] == 0) {
          c.d = std::pow(static_cast<double>(c.i), static_cast<double>(e));
          c.type = et::kReal;
          ip += 2;
        } else if (int32_t r; ops::IPowFits(c.i, e, &r)) {
          c.i = r;
        } else {
          ops::RaiseIntegerOverflow(op::PowInteger, c.i, e);
        }
        break;
      }

      // REAL arithmetic.

      // COMPLEX arithmetic.
      case op::AddComplex: Below().c = ops::CAdd(Below().c, Top().c); --g_top; break;
      case op::SubComplex: Below().c = ops::CSub(Below().c, Top().c); --g_top; break;
      case op::MulComplex: Below().c = ops::CMul(Below().c, Top().c); --g_top; break;
      case op::DivComplex: Below().c = ops::CDiv(Below().c, Top().c); --g_top; break;
      case op::PowComplex: Below().c = ops::CPow(Below().c, Top().c); --g_top; break;
      case op::MulRealComplex: {
        const double r = Below().d;
        Below().c = ops::CScale(Top().c, r);
        Below().type = et::kComplex;
        --g_top;
        break;
      }
      case op::MulComplexReal: Below().c = ops::CScale(Below().c, Top().d); --g_top; break;
      case op::NegComplex: Top().c = Complex{-Top().c.re, -Top().c.im}; break;

      // STRING joins.
      GeneralStep(AppendInteger) SyncTop(); EvalStringAppend(Below(), Top(), true); --g_top; break;
      GeneralStep(AppendString) SyncTop(); EvalStringAppend(Below(), Top(), false); --g_top; break;

      // Assignments: the left cell is a reference, the right the value.
      case op::AssignComplex: { void* t = AssignTarget(Below()); std::memcpy(t, &Top().c, 16); Below().c = Top().c; Below().type = et::kComplex; --g_top; break; }
      case op::AssignLabel: { void* t = AssignTarget(Below()); std::memcpy(t, Top().label, 16); std::memcpy(Below().label, Top().label, 16); Below().type = et::kLabel; --g_top; break; }
      GeneralStep(AppendIntegerToString)
      GeneralStep(AppendToString) SyncTop(); {
        void* t = AssignTarget(Below());
        char number[16];
        const char* tail = Top().s;
        if (opcode == op::AppendIntegerToString) {
          std::snprintf(number, sizeof number, "%ld", static_cast<long>(Top().i));
          tail = number;
        }
        HostAppendString(t, tail);
        Below().s = HostStringText(t);
        Below().type = et::kString;
        --g_top;
        break;
      }
      GeneralStep(AssignString) SyncTop(); {
        void* t = AssignTarget(Below());
        HostSetString(t, Top().s);
        Below().s = HostStringText(t);
        Below().type = et::kString;
        --g_top;
        break;
      }
      case op::AssignArray: ip += CallHandler(op::AssignArray, ip); break;
      case op::AddAssignInteger: case op::SubAssignInteger: case op::MulAssignInteger:
      case op::DivAssignInteger: {
        int32_t* t = static_cast<int32_t*>(AssignTarget(Below()));
        const int32_t v = Top().i;
        int32_t r = 0;
        bool fits = true;
        if (opcode == op::AddAssignInteger) fits = ops::IAddFits(*t, v, &r);
        else if (opcode == op::SubAssignInteger) fits = ops::ISubFits(*t, v, &r);
        else if (opcode == op::MulAssignInteger) fits = ops::IMulFits(*t, v, &r);
        else if (v == 0) ReportWarning(1511), r = 0;
        else fits = ops::IDivFits(*t, v, &r);
        if (!fits) {
          const int64_t plain = opcode == op::AddAssignInteger   ? op::AddInteger
                                : opcode == op::SubAssignInteger ? op::SubInteger
                                : opcode == op::MulAssignInteger ? op::MulInteger
                                                                 : op::DivInteger;
          ops::RaiseIntegerOverflow(plain, *t, v);
        }
        *t = r;
        Below().i = r;
        Below().type = et::kInteger;
        --g_top;
        break;
      }
      case op::AddAssignReal: case op::SubAssignReal: case op::MulAssignReal: case op::DivAssignReal: {
        void* t = AssignTarget(Below());
        double old;
        std::memcpy(&old, t, 8);
        const double v = Top().d;
        const double r = opcode == op::AddAssignReal   ? ops::RAdd(old, v)
                         : opcode == op::SubAssignReal ? ops::RSub(old, v)
                         : opcode == op::MulAssignReal ? ops::RMul(old, v)
                                                       : ops::RDiv(old, v);
        std::memcpy(t, &r, 8);
        Below().d = r;
        Below().type = et::kReal;
        --g_top;
        break;
      }
      case op::AddAssignComplex: case op::SubAssignComplex: case op::MulAssignComplex:
      case op::DivAssignComplex: {
        void* t = AssignTarget(Below());
        Complex old;
        std::memcpy(&old, t, 16);
        const Complex v = Top().c;
        const Complex r = opcode == op::AddAssignComplex   ? ops::CAdd(old, v)
                          : opcode == op::SubAssignComplex ? ops::CSub(old, v)
                          : opcode == op::MulAssignComplex ? ops::CMul(old, v)
                                                           : ops::CDiv(old, v);
        std::memcpy(t, &r, 16);
        Below().c = r;
        Below().type = et::kComplex;
        --g_top;
        break;
      }

      // Comparisons.
      case op::EqComplex: case op::NeComplex: {
        const bool eq = Below().c.re == Top().c.re && Below().c.im == Top().c.im;
        Below().i = (opcode == op::EqComplex) == eq ? 1 : 0;
        Below().type = et::kInteger;
        --g_top;
        break;
      }
      case op::EqString: case op::NeString: case op::GeString: case op::GtString: case op::LeString:
      case op::LtString: {
        const int32_t c = EvalStringCompare(Below().s, Top().s);
        Below().i = ops::ICompare(ops::ComparisonOf(opcode), c, 0);
        Below().type = et::kInteger;
        --g_top;
        break;
      }

      // Logic.
      case op::AndInteger: Below().i = (Below().i != 0 && Top().i != 0); --g_top; break;
      case op::OrInteger: Below().i = (Below().i != 0 || Top().i != 0); --g_top; break;
      case op::XorInteger: Below().i = ((Below().i != 0) != (Top().i != 0)); --g_top; break;
      case op::NotInteger: Top().i = Top().i == 0; break;
      case op::AndReal: Below().d = ops::RAnd(Below().d, Top().d); --g_top; break;
      case op::OrReal: Below().d = ops::ROr(Below().d, Top().d); --g_top; break;
      case op::XorReal: Below().d = ops::RXor(Below().d, Top().d); --g_top; break;
      case op::NotReal: Top().d = ops::RNot(Top().d); break;


      // Dates under the current calendar.
      case op::DateToEntry:
        // As %CAL: undated and day-based calendars count from the year too.
        Below().i = DateToEntryFromYear(CurrentCalendar, Below().i, Top().i);
        --g_top;
        break;
      case op::DateYmdToEntry: {
        const int32_t e = DateToEntryYMD(CurrentCalendar, g_stack[g_top - 2].i, Below().i, Top().i);
        g_top -= 2;
        Top().i = e;
        break;
      }
      case op::PanelDateToEntry: Below().i = CombineEntryOrdered(CurrentCalendar, Below().i, Top().i); --g_top; break;

      // Element references.
      GeneralStep(VectorElement) GeneralStep(RectElement) GeneralStep(SymmetricElement) SyncTop();
        ElementReference(opcode, ip);
        // Only the element's address was looked up: a run of statements may go on.
        ReloadTop();
        Next();
      case op::SeriesElement:
        if (g_stack[g_top - 1].type == 0) {
          g_top -= 1;
          Top().type = 0;
          result = 0;
          goto done;
        }
        ElementReference(opcode, ip);
        break;
      case op::FormulaAtEntry: {
        void* frml = Below().p;
        const int32_t entry = Top().i;
        g_top -= 2;
        int64_t* code = HostFormulaCode(frml);
        if (!code) RaiseError(903, HostFormulaName(frml));
        FormulaDepthGuard guard;
        if (code[kCodeStart] == op::CopyBlock) code[kCodeStart] = op::NoPrologue;
        const int32_t saved_entry = CurrentEntry;
        CurrentEntry = entry;
        try {
          RunExpression(code);
        } catch (...) {
          CurrentEntry = saved_entry;
          throw;
        }
        CurrentEntry = saved_entry;
        ++g_top;
        break;
      }

      // Dereferences and conversions.
      GeneralStep(FetchComplex) GeneralStep(FetchLabel) GeneralStep(FetchString) SyncTop();
        DereferenceTop(opcode);
        break;
      case op::IntegerToComplex: { EvalCell& c = CellAt(*ip++); c.c = Complex{static_cast<double>(c.i), 0.0}; c.type = et::kComplex; break; }
      case op::RealToComplex: { EvalCell& c = CellAt(*ip++); c.c = Complex{c.d, 0.0}; c.type = et::kComplex; break; }
      case op::IntegerToSeries: { EvalCell& c = CellAt(*ip++); c.p = HostSeriesByNumber(c.i); c.type = et::kSeries; break; }
      case op::SeriesToInteger: { EvalCell& c = CellAt(*ip++); c.i = HostSeriesNumber(c.p); c.type = et::kInteger; break; }
      case op::LabelToString: { EvalCell& c = CellAt(*ip++); c.s = LabelToString(c.label); c.type = et::kString; break; }
      case op::StringToLabel: { EvalCell& c = CellAt(*ip++); StringToLabel(c); c.type = et::kLabel; break; }
      case op::RetypeAsInteger: ++ip; Top().type = et::kInteger; break;
      case op::RealToMatrix: {
        EvalCell& c = CellAt(*ip++);
        void* a = HostNewWorkArray(et::kReal, et::kAggRect);
        HostDimensionArray(a, 1, 1);
        HostSetArrayName(a, "Scalar");
        std::memcpy(HostArrayElement(a, 1, 1), &c.d, sizeof(double));
        c.p = a;
        c.type = et::kRect;
        break;
      }
      case op::RealArrayToComplex: { EvalCell& c = CellAt(*ip++); c.p = ConvertArrayElements(c.p, et::kComplex); c.type = et::kComplexRect; break; }
      case op::IntegerArrayToReal: { EvalCell& c = CellAt(*ip++); c.p = ConvertArrayElements(c.p, et::kReal); c.type = et::kRect; break; }
      case op::ToSymmetric: case op::ToRectangular: case op::ToVector:
        // Changes of array form belong to the array layer.
        ip += CallHandler(static_cast<int32_t>(opcode), ip) + 1;
        break;
      case op::IntegerToCSeries: { EvalCell& c = CellAt(*ip++); c.p = HostComplexSeriesByNumber(c.i); c.type = et::kCSeries; break; }
      case op::SeriesToVector: { EvalCell& c = CellAt(*ip++); c.p = HostSeriesAsVector(c.p); c.type = et::kVector; break; }
      case op::IntegerToEquation: { EvalCell& c = CellAt(*ip++); c.p = EquationByNumber(c.i); c.type = et::kEquation; break; }
      case op::EquationToModel: {
        // The model handlers own this conversion.
        ip += CallHandler(static_cast<int32_t>(opcode), ip) + 1;
        break;
      }

      default:
#if MOLV_THREADED_DISPATCH
      step_Handler:
#endif
        SyncTop();
        if (opcode < 0 || opcode > op::LastOpcode) MOLV_PROGRAM_BUG();
        ip += CallHandler(static_cast<int32_t>(opcode), ip);
        break;
    }
    own_steps_only = false;
    ReloadTop();
    Next();

  do_loop_test: {
    own_steps_only = false;
    InlineContext& x = contexts[ncontexts - 1];
    if (x.counter > x.end) {
      ip = x.return_to;
      --ncontexts;
      // The value of %DO is its loop variable.
      EvalCell& c = Top();
      c.i = x.variable ? *x.variable : 0;
      c.type = et::kInteger;
    } else {
      if (x.variable) *x.variable = x.counter;
      ++x.counter;
      ip = x.body;
    }
    ReloadTop();
    Next();
  }
  }
#undef Next
#undef MOLV_OWN_STEPS
#undef IntegerOperand
#undef RealOperand
#undef PushOperand
#undef GeneralStep
#undef StoreDone
#undef FetchedRealOperand
#undef PushReference
#undef TakenBy
#undef RealOperators
#undef IntegerOperators
#undef CheckPush
#undef ReloadTop
#undef SyncTop

done:
  if (run) run->resume = block + block[kCodeLength], run->own_steps_only = own_steps_only;
  if (g_top > saved_top) {
    if (g_top != saved_top + 1) g_stack[saved_top + 1] = g_stack[g_top];
    EvalCell& r = g_stack[saved_top + 1];
    const int t = r.type & 0xFFF;
    if (level.open()) {
      // The run's level goes now: keep what the caller reads in the level below.
      if (r.type == et::kString && r.s) {
        const size_t n = std::strlen(r.s);
        char* copy = static_cast<char*>(HostTempAllocBelow(n + 1));
        std::memcpy(copy, r.s, n + 1);
        r.s = copy;
      } else if (et::IsArray(t) && r.type != -1 && r.p) {
        r.p = HostArrayCopy(r.p, true);
      } else if (r.type == et::kCodeValueType) {
        const int64_t n = r.code[kCodeLength];
        auto* copy = static_cast<int64_t*>(HostTempAllocBelow(static_cast<size_t>(n) * sizeof(int64_t)));
        std::memcpy(copy, r.code, static_cast<size_t>(n) * sizeof(int64_t));
        r.code = copy;
      }
    } else if (r.type == et::kRect && r.p) {
      HostArrayInfo info;
      if (HostArrayGet(r.p, &info) && info.transposed) r.p = HostArrayCopy(r.p, false);
    }
  } else {
    result = 0;
  }
  if (level.open()) {
    level.Close();
  } else if (state == 1 && HostTempWasUsed()) {
    block[kCodeRunState] = 2;
  }
  g_top = saved_top;
  return result;
}

namespace {
// The per-entry drivers of the sample ranges run expressions through this pair.
bool RunnerReady(const int64_t* code) { return PrepareCodeBlock(const_cast<int64_t*>(code)); }
bool RunnerValueAt(const int64_t* code, double* value) {
  const int type = RunExpression(const_cast<int64_t*>(code));
  const EvalCell* r = EvalResultCell();
  if ((type & 0xFFF) == et::kReal) *value = r->d;
  else if ((type & 0xFFF) == et::kInteger) *value = r->i;
  else return false;
  return true;
}
const ExpressionRunner kRunner{&RunnerReady, &RunnerValueAt};
const bool g_runner_installed = (SetExpressionRunner(&kRunner), true);
}  // namespace

void InstallExpressionRunner() { SetExpressionRunner(&kRunner); }
