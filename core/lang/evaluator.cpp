#include "core/lang/evaluator.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "core/calendar/calendar.h"
#include "core/base/errors.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprtypes.h"
#include "core/lang/functable.h"
#include "core/base/missing.h"
#include "core/lang/operators.h"
#include "core/workspace/ranges.h"
#include "core/workspace/series.h"
#include "core/base/typecodes.h"

// Operators on arrays, strings and complex arrays (operators.cpp).
void EvalStringAppend(EvalCell& left, const EvalCell& right, bool right_is_integer);
void EvalArrayOperator(int32_t opcode);
int32_t EvalStringCompare(const char* a, const char* b);
const char* EvalOpcodeName(int32_t opcode);


namespace {
// One spare cell above the stack for the result of a run at the very top.
EvalCell g_stack[kEvalStackSize + 1];
int g_top = -1;
EvalHandler g_handlers[503] = {};
UserFunctionCaller g_user_caller = nullptr;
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

void CallHandler(int32_t opcode, const int64_t* next) {
  if (g_handlers[opcode]) {
    g_handlers[opcode](opcode, next);
    return;
  }
  NotAvailable(opcode);
}

void ElementReference(int64_t opcode, int64_t** stop) {
  (void)stop;
  int subscripts = (opcode == 499 || opcode == 500) ? 2 : 1;
  EvalCell& base = g_stack[g_top - subscripts];
  const int i = g_stack[g_top - subscripts + 1].i;
  const int j = subscripts == 2 ? Top().i : 1;
  g_top -= subscripts;
  void* addr = nullptr;
  int element_type = 0;
  if (opcode == 501) {
    addr = HostSeriesElement(base.p, i);
    // An entry of a series of arrays is the array itself, not a REAL.
    element_type = HostSeriesElementType(base.p);
  } else {
    HostArrayInfo info;
    if (!HostArrayGet(base.p, &info)) RaiseError(615);
    addr = HostArrayElement(base.p, i, j);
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

// A state-2 run's temporary level; popped on the way out, also when an error unwinds.

void DereferenceTop(int64_t opcode) {
  EvalCell& c = Top();
  const bool null = c.p == nullptr || c.type == 0;
  switch (opcode) {
    case 493:
      if (null) c.type = 0, c.i = 0;
      else c.i = *RefPtr<int32_t>(c), c.type = et::kInteger;
      break;
    case 494:
      if (null) c.type = 0, c.d = MissingValue;
      else std::memcpy(&c.d, c.p, sizeof(double)), c.type = et::kReal;
      break;
    case 495:
      if (null) c.type = 0, c.c = Complex{};
      else std::memcpy(&c.c, c.p, sizeof(Complex)), c.type = et::kComplex;
      break;
    case 496:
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
    case 497:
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
  HostCheckArrayDimensioned(array);
  HostArrayInfo info;
  HostArrayGet(array, &info);
  const int rows = info.shape == et::kAggSymmetric ? info.rows : info.rows;
  const int cols = info.shape == et::kAggVector ? 1 : (info.shape == et::kAggSymmetric ? info.rows : info.columns);
  void* out = HostNewWorkArray(to_type, et::kAggRect);
  HostDimensionArray(out, rows, cols);
  for (int j = 1; j <= cols; ++j)
    for (int i = 1; i <= rows; ++i) {
      const void* from = HostArrayElement(array, i, j);
      void* to = HostArrayElement(out, i, j);
      double v = MissingValue;
      if (info.element_type == et::kInteger) v = *static_cast<const int32_t*>(from);
      else std::memcpy(&v, from, sizeof v);
      if (to_type == et::kComplex) {
        const Complex z{v, 0.0};
        std::memcpy(to, &z, sizeof z);
      } else {
        std::memcpy(to, &v, sizeof v);
      }
    }
  return out;
}
}  // namespace

EvalCell* EvalResultCell() { return &g_stack[g_top + 1]; }
void ResetEvalStack() {
  g_top = -1;
  g_formula_depth = 0;
}
int EvalStackTop() { return g_top; }
void SetEvalStackTop(int top) { g_top = top; }
EvalCell& EvalCellAt(int offset) { return g_stack[g_top + offset]; }
EvalCell& EvalPushCell() { return Push(); }
void EvalPopCells(int count) { g_top -= count; }
void RegisterEvalHandler(int32_t opcode, EvalHandler handler) {
  if (opcode >= 0 && opcode <= 502) g_handlers[opcode] = handler;
}
void SetUserFunctionCaller(UserFunctionCaller caller) { g_user_caller = caller; }
ElementIterator* CurrentElementIterator() { return &g_iterator; }

int32_t IntegerPower(int32_t base, int32_t exponent) {
  if (exponent < 0) {
    if (base == 1) return 1;
    if (base == -1) return (exponent & 1) ? -1 : 1;
    return 0;  // |base| >= 2: the exact power is below 1 in magnitude
  }
  uint32_t result = 1, b = static_cast<uint32_t>(base);
  uint32_t e = static_cast<uint32_t>(exponent);
  while (e) {
    if (e & 1) result *= b;
    b *= b;
    e >>= 1;
  }
  return static_cast<int32_t>(result);
}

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
  if (block[kCodeStart] == 19) block[kCodeStart] = 20;
  if (block[kCodeStart] == 7) {
    const int64_t* frame = HostLocalFrame();
    if (!frame || frame[block[kCodeStart + 1] + 2] == 0) return false;
  }
  return true;
}

RunStateLevel::RunStateLevel(const int64_t* block) {
  const int64_t state = block[kCodeRunState];
  if (state == 2) {
    HostPushTemp();
    open_ = true;
  } else if (state == 1) {
    HostClearTempUsed();
  }
}

RunStateLevel::~RunStateLevel() { Close(); }

void RunStateLevel::Close() {
  if (!open_) return;
  open_ = false;
  HostPopTemp();
}

int RunExpression(int64_t* block) {
  const int saved_top = g_top;
  const int64_t state = block[kCodeRunState];
  RunStateLevel level(block);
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

  for (;;) {
    const int64_t op = *ip++;
    switch (op) {
      case 0:
        result = g_top > saved_top ? Top().type : 0;
        goto done;
      case 1: case 15: case 20: case 23: case 438: case 446: case 457:
        break;
      case 2:
        g_top = saved_top;
        break;
      case 3: {
        EvalCell& c = Push();
        c.d = WordToDouble(ip);
        c.type = et::kReal;
        ip += 2;
        break;
      }
      case 4: {
        EvalCell& c = Push();
        c.i = static_cast<int32_t>(*ip++);
        c.type = et::kInteger;
        break;
      }
      case 5: {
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
      case 6: {
        EvalCell& c = Push();
        c.p = reinterpret_cast<void*>(static_cast<intptr_t>(ip[0]));
        c.type = static_cast<int32_t>(ip[1]);
        ip += 2;
        break;
      }
      case 7: {
        int64_t* frame = HostLocalFrame();
        if (!frame) RaiseError(615);
        EvalCell& c = Push();
        c.p = reinterpret_cast<void*>(static_cast<intptr_t>(frame[ip[0] + 1]));
        c.type = static_cast<int32_t>(frame[ip[0] + 2]);
        ip += 1;
        break;
      }
      case 8: {
        int64_t* frame = HostLocalFrame();
        if (!frame) RaiseError(615);
        EvalCell& c = Push();
        c.p = &frame[ip[0]];
        c.type = static_cast<int32_t>(ip[1]);
        ip += 2;
        break;
      }
      case 9:
        if (saved_top + 1 >= kEvalStackSize) RaiseError(619, kEvalStackSize);
        g_top = saved_top + 1;
        Top().type = static_cast<int32_t>(*ip++);
        break;
      case 10: {
        void* array = reinterpret_cast<void*>(static_cast<intptr_t>(*ip++));
        HostArrayInfo info;
        HostArrayGet(array, &info);
        EvalCell& c = Push();
        c.p = array;
        c.type = et::Compose(info.element_type, et::kAggRect);
        break;
      }
      case 11: {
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
          } else if (et::IsByReference(info.element_type)) {
            std::memcpy(to, v.p, static_cast<size_t>(info.element_size));
          } else {
            std::memcpy(to, &v.d, static_cast<size_t>(info.element_size));
          }
        }
        --g_top;
        break;
      }
      case 12: {
        EvalCell& c = Push();
        c.i = CurrentEntry;
        c.type = et::kInteger;
        break;
      }
      case 13:
        ElementIteratorStart(Top().p, static_cast<int>(*ip++), &g_iterator);
        Top().type = -1;
        break;
      case 14:
        for (char& ch : Top().label) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        break;
      case 16:
        if (Top().p == nullptr && *ip != kFnDefined && *ip != 0) RaiseError(615);
        break;
      case 17:
        --g_top;
        break;
      case 18: {
        EvalCell b = Top();
        EvalCell a = Below();
        Push() = b;
        Below() = a;
        break;
      }
      case 19: {
        const int64_t n = block[kCodeLength];
        auto* copy = static_cast<int64_t*>(HostTempAlloc(static_cast<size_t>(n) * sizeof(int64_t)));
        std::memcpy(copy, block, static_cast<size_t>(n) * sizeof(int64_t));
        copy[kCodeStart] = 20;
        EvalCell& c = Push();
        c.code = copy;
        c.type = et::kCodeValueType;
        result = et::kCodeValueType;
        goto done;
      }
      case 21: {
        EvalCell& c = Push();
        c.code = ip + 1;
        ip += *ip;
        break;
      }
      case 22: {
        if (ncontexts == 0) MOLV_PROGRAM_BUG();
        InlineContext& x = contexts[ncontexts - 1];
        if (x.kind == kFnIf) {
          ip = x.return_to;
          --ncontexts;
          break;
        }
        --g_top;
        goto do_loop_test;
      }
      case 24:
        if (!g_user_caller) NotAvailable(24);
        g_user_caller(reinterpret_cast<const void*>(static_cast<intptr_t>(*ip++)));
        break;
      case kFnIf: {
        g_top -= 3;
        const EvalCell* cells = &g_stack[g_top + 1];
        if (ncontexts >= kMaxInlineContexts) RaiseError(621, kMaxInlineContexts);
        contexts[ncontexts++] = InlineContext{kFnIf, nullptr, 0, 0, nullptr, ip};
        const double cond = cells[0].d;
        ip = (IsValidValue(cond) && cond != 0.0) ? cells[1].code : cells[2].code;
        break;
      }
      case kFnDo: {
        const EvalCell* cells = &g_stack[g_top - 3];
        if (ncontexts >= kMaxInlineContexts) RaiseError(621, kMaxInlineContexts);
        contexts[ncontexts++] =
            InlineContext{kFnDo, static_cast<int32_t*>(cells[0].p), cells[1].i, cells[2].i, cells[3].code, ip};
        g_top -= 3;
        goto do_loop_test;
      }
      case kFnComma: {
        const int64_t n = *ip++;
        g_stack[g_top - n] = Top();
        g_top -= static_cast<int>(n);
        break;
      }
      case kFnDefined: {
        EvalCell& c = Top();
        c.i = c.type != 0 ? 1 : 0;
        c.type = et::kInteger;
        break;
      }

      // INTEGER arithmetic.
      case 366: Below().i = ops::IAdd(Below().i, Top().i); --g_top; break;
      case 378: Below().i = ops::ISub(Below().i, Top().i); --g_top; break;
      case 386: Below().i = ops::IMul(Below().i, Top().i); --g_top; break;
      case 399: {
        const int32_t d = Top().i;
        --g_top;
        if (d == 0) {
          ReportWarning(1511);
          Top().i = 0;
        } else {
          Top().i = ops::IDiv(Top().i, d);
        }
        break;
      }
      case 439: {
        const int32_t e = Top().i;
        --g_top;
        EvalCell& c = Top();
        if (ip[0] == 475 && ip[1] == 0) {
          c.d = std::pow(static_cast<double>(c.i), static_cast<double>(e));
          c.type = et::kReal;
          ip += 2;
        } else {
          c.i = IntegerPower(c.i, e);
        }
        break;
      }
      case 430: Top().i = ops::INeg(Top().i); break;

      // REAL arithmetic.
      case 367: Below().d = ops::RAdd(Below().d, Top().d); --g_top; break;
      case 379: Below().d = ops::RSub(Below().d, Top().d); --g_top; break;
      case 387: Below().d = ops::RMul(Below().d, Top().d); --g_top; break;
      case 400: Below().d = ops::RDiv(Below().d, Top().d); --g_top; break;
      case 440: Below().d = ops::RPow(Below().d, Top().d); --g_top; break;
      case 431: Top().d = ops::RNeg(Top().d); break;

      // COMPLEX arithmetic.
      case 368: Below().c = ops::CAdd(Below().c, Top().c); --g_top; break;
      case 380: Below().c = ops::CSub(Below().c, Top().c); --g_top; break;
      case 390: Below().c = ops::CMul(Below().c, Top().c); --g_top; break;
      case 401: Below().c = ops::CDiv(Below().c, Top().c); --g_top; break;
      case 441: Below().c = ops::CPow(Below().c, Top().c); --g_top; break;
      case 388: {
        const double r = Below().d;
        Below().c = ops::CScale(Top().c, r);
        Below().type = et::kComplex;
        --g_top;
        break;
      }
      case 389: Below().c = ops::CScale(Below().c, Top().d); --g_top; break;
      case 432: Top().c = Complex{-Top().c.re, -Top().c.im}; break;

      // STRING joins.
      case 369: EvalStringAppend(Below(), Top(), true); --g_top; break;
      case 370: EvalStringAppend(Below(), Top(), false); --g_top; break;

      // Assignments: the left cell is a reference, the right the value.
      case 409: { int32_t* t = static_cast<int32_t*>(AssignTarget(Below())); *t = Top().i; Below().i = *t; Below().type = et::kInteger; --g_top; break; }
      case 410: { void* t = AssignTarget(Below()); std::memcpy(t, &Top().d, 8); Below().d = Top().d; Below().type = et::kReal; --g_top; break; }
      case 411: { void* t = AssignTarget(Below()); std::memcpy(t, &Top().c, 16); Below().c = Top().c; Below().type = et::kComplex; --g_top; break; }
      case 412: { void* t = AssignTarget(Below()); std::memcpy(t, Top().label, 16); std::memcpy(Below().label, Top().label, 16); Below().type = et::kLabel; --g_top; break; }
      case 413: {
        void* t = AssignTarget(Below());
        HostSetString(t, Top().s);
        Below().s = HostStringText(t);
        Below().type = et::kString;
        --g_top;
        break;
      }
      case 414: {
        if (g_handlers[414]) { CallHandler(414, ip); break; }
        void* t = AssignTarget(Below());
        HostCopyArray(t, Top().p);
        --g_top;
        break;
      }
      case 418: case 421: case 424: case 427: {
        int32_t* t = static_cast<int32_t*>(AssignTarget(Below()));
        const int32_t v = Top().i;
        int32_t r;
        if (op == 418) r = ops::IAdd(*t, v);
        else if (op == 421) r = ops::ISub(*t, v);
        else if (op == 424) r = ops::IMul(*t, v);
        else if (v == 0) ReportWarning(1511), r = 0;
        else r = ops::IDiv(*t, v);
        *t = r;
        Below().i = r;
        Below().type = et::kInteger;
        --g_top;
        break;
      }
      case 419: case 422: case 425: case 428: {
        void* t = AssignTarget(Below());
        double old;
        std::memcpy(&old, t, 8);
        const double v = Top().d;
        const double r = op == 419 ? ops::RAdd(old, v) : op == 422 ? ops::RSub(old, v) : op == 425 ? ops::RMul(old, v) : ops::RDiv(old, v);
        std::memcpy(t, &r, 8);
        Below().d = r;
        Below().type = et::kReal;
        --g_top;
        break;
      }
      case 420: case 423: case 426: case 429: {
        void* t = AssignTarget(Below());
        Complex old;
        std::memcpy(&old, t, 16);
        const Complex v = Top().c;
        const Complex r = op == 420 ? ops::CAdd(old, v) : op == 423 ? ops::CSub(old, v) : op == 426 ? ops::CMul(old, v) : ops::CDiv(old, v);
        std::memcpy(t, &r, 16);
        Below().c = r;
        Below().type = et::kComplex;
        --g_top;
        break;
      }

      // Comparisons.
      case 434: case 450: case 443: case 447: case 454: case 458: {
        static const ops::Cmp kind[] = {ops::Cmp::Eq, ops::Cmp::Ne, ops::Cmp::Ge, ops::Cmp::Gt, ops::Cmp::Le, ops::Cmp::Lt};
        const int k = op == 434 ? 0 : op == 450 ? 1 : op == 443 ? 2 : op == 447 ? 3 : op == 454 ? 4 : 5;
        Below().i = ops::ICompare(kind[k], Below().i, Top().i);
        --g_top;
        break;
      }
      case 435: case 451: case 444: case 448: case 455: case 459: {
        static const ops::Cmp kind[] = {ops::Cmp::Eq, ops::Cmp::Ne, ops::Cmp::Ge, ops::Cmp::Gt, ops::Cmp::Le, ops::Cmp::Lt};
        const int k = op == 435 ? 0 : op == 451 ? 1 : op == 444 ? 2 : op == 448 ? 3 : op == 455 ? 4 : 5;
        Below().d = ops::RCompare(kind[k], Below().d, Top().d);
        --g_top;
        break;
      }
      case 436: case 452: {
        const bool eq = Below().c.re == Top().c.re && Below().c.im == Top().c.im;
        Below().i = (op == 436) == eq ? 1 : 0;
        Below().type = et::kInteger;
        --g_top;
        break;
      }
      case 437: case 453: case 445: case 449: case 456: case 460: {
        static const ops::Cmp kind[] = {ops::Cmp::Eq, ops::Cmp::Ne, ops::Cmp::Ge, ops::Cmp::Gt, ops::Cmp::Le, ops::Cmp::Lt};
        const int k = op == 437 ? 0 : op == 453 ? 1 : op == 445 ? 2 : op == 449 ? 3 : op == 456 ? 4 : 5;
        const int32_t c = EvalStringCompare(Below().s, Top().s);
        Below().i = ops::ICompare(kind[k], c, 0);
        Below().type = et::kInteger;
        --g_top;
        break;
      }

      // Logic.
      case 461: Below().i = (Below().i != 0 && Top().i != 0); --g_top; break;
      case 465: Below().i = (Below().i != 0 || Top().i != 0); --g_top; break;
      case 467: Below().i = ((Below().i != 0) != (Top().i != 0)); --g_top; break;
      case 463: Top().i = Top().i == 0; break;
      case 462: Below().d = ops::RAnd(Below().d, Top().d); --g_top; break;
      case 466: Below().d = ops::ROr(Below().d, Top().d); --g_top; break;
      case 468: Below().d = ops::RXor(Below().d, Top().d); --g_top; break;
      case 464: Top().d = ops::RNot(Top().d); break;

      case 433: Top().i = ops::ISub(CurrentEntry, Top().i); break;

      // Dates under the current calendar.
      case 473:
        // As %CAL: undated and day-based calendars count from the year too.
        Below().i = DateToEntryFromYear(CurrentCalendar, Below().i, Top().i);
        --g_top;
        break;
      case 472: {
        const int32_t e = DateToEntryYMD(CurrentCalendar, g_stack[g_top - 2].i, Below().i, Top().i);
        g_top -= 2;
        Top().i = e;
        break;
      }
      case 474: Below().i = CombineEntryOrdered(CurrentCalendar, Below().i, Top().i); --g_top; break;

      // Array operators.
      case 371: case 372: case 381: case 382: case 393: case 394: case 395: case 396: case 403:
        if (g_handlers[op]) CallHandler(static_cast<int32_t>(op), ip);
        else EvalArrayOperator(static_cast<int32_t>(op));
        break;

      // Element references.
      case 498: case 499: case 500:
        ElementReference(op, nullptr);
        break;
      case 501:
        if (g_stack[g_top - 1].type == 0) {
          g_top -= 1;
          Top().type = 0;
          result = 0;
          goto done;
        }
        ElementReference(op, nullptr);
        break;
      case 502: {
        void* frml = Below().p;
        const int32_t entry = Top().i;
        g_top -= 2;
        int64_t* code = HostFormulaCode(frml);
        if (!code) RaiseError(903, HostFormulaName(frml));
        FormulaDepthGuard guard;
        if (code[kCodeStart] == 19) code[kCodeStart] = 20;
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
      case 493: case 494: case 495: case 496: case 497:
        DereferenceTop(op);
        break;
      case 475: { EvalCell& c = CellAt(*ip++); if (c.type == 0) c.d = MissingValue; else c.d = static_cast<double>(c.i), c.type = et::kReal; break; }
      case 476: { EvalCell& c = CellAt(*ip++); c.c = Complex{static_cast<double>(c.i), 0.0}; c.type = et::kComplex; break; }
      case 484: { EvalCell& c = CellAt(*ip++); c.c = Complex{c.d, 0.0}; c.type = et::kComplex; break; }
      case 477: { EvalCell& c = CellAt(*ip++); c.p = HostSeriesByNumber(c.i); c.type = et::kSeries; break; }
      case 483: { EvalCell& c = CellAt(*ip++); c.i = HostSeriesNumber(c.p); c.type = et::kInteger; break; }
      case 480: { EvalCell& c = CellAt(*ip++); c.s = LabelToString(c.label); c.type = et::kString; break; }
      case 481: { EvalCell& c = CellAt(*ip++); StringToLabel(c); c.type = et::kLabel; break; }
      case 482: ++ip; Top().type = et::kInteger; break;
      case 486: {
        EvalCell& c = CellAt(*ip++);
        void* a = HostNewWorkArray(et::kReal, et::kAggRect);
        HostDimensionArray(a, 1, 1);
        HostSetArrayName(a, "Scalar");
        std::memcpy(HostArrayElement(a, 1, 1), &c.d, sizeof(double));
        c.p = a;
        c.type = et::kRect;
        break;
      }
      case 490: { EvalCell& c = CellAt(*ip++); c.p = ConvertArrayElements(c.p, et::kComplex); c.type = et::kComplexRect; break; }
      case 491: { EvalCell& c = CellAt(*ip++); c.p = ConvertArrayElements(c.p, et::kReal); c.type = et::kRect; break; }
      case 487: case 488: case 489:
        if (g_handlers[op]) CallHandler(static_cast<int32_t>(op), ip);
        ++ip;  // the form of an array is read through its shape by the array operators
        break;
      case 478: { EvalCell& c = CellAt(*ip++); c.p = HostComplexSeriesByNumber(c.i); c.type = et::kCSeries; break; }
      case 485: { EvalCell& c = CellAt(*ip++); c.p = HostSeriesAsVector(c.p); c.type = et::kVector; break; }
      case 479: case 492: {
        // Conversions owned by the series, equation and model handlers.
        CallHandler(static_cast<int32_t>(op), ip);
        ++ip;
        break;
      }

      default:
        if (op < 0 || op > 502) MOLV_PROGRAM_BUG();
        CallHandler(static_cast<int32_t>(op), ip);
        break;
    }
    continue;

  do_loop_test: {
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
    continue;
  }
  }

done:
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
