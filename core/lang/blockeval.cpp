/*
 * Translates the stack code of an expression into a list of steps and runs them over a block of
 * consecutive entries at a time. Prepare walks the code with a simulated stack that knows only
 * what kind of thing each cell holds, and records the steps; Run then carries them out with one
 * column of values for each stack cell and writes the result lanes to the caller's buffer. A false
 * from either means that this code, or this one run of it, is left to the entry-by-entry machine.
 * Run needs a Prepare that returned true, and what the steps point at must still be in place.
 */
#include "core/lang/blockeval.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/base/missing.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprhost.h"
#include "core/lang/exprtypes.h"
#include "core/lang/opcodes.h"
#include "core/lang/operators.h"
#include "core/workspace/series.h"

namespace {
// Tested by Prepare alone: an expression already prepared goes on running after the switch is
// turned off.
bool g_enabled = true;
// Counts the runs that went through; a run handed back to the machine is not counted.
int64_t g_runs_done = 0;

// Walk tests this before each opcode, so a 33rd cell can be pushed but the translation fails
// before the next opcode is looked at.
constexpr int kMaxDepth = 32;
constexpr int kIntegerSeries = 0x41;  // SERIES[INTEGER]
// Below the machine's limit of nested %IF code, so that no run here hides its error.
constexpr int kMaxIfNesting = kMaxInlineContexts - 2;

// Built-in functions that, for scalar arguments, neither raise, warn, draw nor
// read anything but their arguments: their handler runs entry by entry on the
// machine's stack. Arguments R REAL, I INTEGER; the result likewise.
struct PureFunction {
  int32_t code;
  // One letter for each argument in the order of pushing, the first lying deepest; the string's
  // length is the argument count.
  const char* args;
  char result;
};
// LOG, EXP, SQRT and ABS stand here too, although CallFunction computes them itself: Walk accepts
// a function only when it finds it in this table with a registered handler.
constexpr PureFunction kPureFunctions[] = {
    {fn::FLOAT, "I", 'R'},       {fn::FIX, "R", 'I'},         {fn::SIN, "R", 'R'},
    {fn::COS, "R", 'R'},         {fn::TAN, "R", 'R'},         {fn::LOG, "R", 'R'},
    {fn::EXP, "R", 'R'},         {fn::ABS, "R", 'R'},         {fn::SQRT, "R", 'R'},
    {fn::SIGN, "R", 'R'},        {fn::TSIGN, "RR", 'R'},      {fn::COT, "R", 'R'},
    {fn::SEC, "R", 'R'},         {fn::CSC, "R", 'R'},         {fn::ACOS, "R", 'R'},
    {fn::ASIN, "R", 'R'},        {fn::ATAN, "R", 'R'},        {fn::COSH, "R", 'R'},
    {fn::SINH, "R", 'R'},        {fn::TANH, "R", 'R'},        {fn::CLOCK, "II", 'I'},
    {fn::MOD, "II", 'I'},        {fn::IMAX, "II", 'I'},       {fn::IMIN, "II", 'I'},
    {fn::IABS, "I", 'I'},        {fn::MAX, "RR", 'R'},        {fn::MIN, "RR", 'R'},
    {fn::ROUND, "RI", 'R'},      {fn::FRAC, "R", 'R'},        {fn::NOPREC, "R", 'R'},
    {fn::OVCHECK, "R", 'R'},     {fn::BOXCOX, "RR", 'R'},     {fn::DENSITY, "R", 'R'},
    {fn::CDF, "R", 'R'},         {fn::LOGCDF, "RR", 'R'},     {fn::ZTEST, "R", 'R'},
    {fn::INVNORMAL, "R", 'R'},   {fn::GAMMA, "R", 'R'},       {fn::LNGAMMA, "R", 'R'},
    {fn::YEAR, "I", 'I'},        {fn::MONTH, "I", 'I'},       {fn::DAY, "I", 'I'},
    {fn::PERIOD, "I", 'I'},      {fn::INDIV, "I", 'I'},       {fn::CAL, "II", 'I'},
};

// Compares in 64 bits, so that an opcode word is not cut down to match by accident. Null means the
// function is not on the list, which ends the translation.
const PureFunction* FindPure(int64_t code) {
  for (const PureFunction& f : kPureFunctions)
    if (f.code == code) return &f;
  return nullptr;
}

// Compares the two storages as byte ranges whose end is exclusive. With entries 1 to 10 of 8
// bytes, the end is base + 80, and a record starting exactly there does not overlap. Different
// records can therefore still count as the same storage.
bool Overlaps(const SeriesRecord* a, const SeriesRecord* b) {
  if (a == b) return true;
  if (!a || !b || !a->base || !b->base) return false;
  const std::byte* a_end = a->base + (int64_t(a->allocLast) - a->allocFirst + 1) * a->elementSize;
  const std::byte* b_end = b->base + (int64_t(b->allocLast) - b->allocFirst + 1) * b->elementSize;
  return a->base < b_end && b->base < a_end;
}

// The global kinds fetch their value when the step runs, not when it is translated, so a variable
// changed between two runs is seen with its new value. Within one run it is read at the step and
// holds for all lanes.
enum class S : uint8_t {
  kRealConst, kIntConst, kGlobalReal, kGlobalInt, kEntry, kGather, kGatherInt, kToReal, kLag,
  kIntBinary, kIntDiv, kIntPow, kIntPowReal, kIntNeg, kIntCompare, kIntLogic, kIntNot,
  kRealBinary, kRealNeg, kRealCompare, kRealLogic, kRealNot,
  kFunction, kValid, kDefined, kStore, kJump, kIf,
};

// An operation overwrites its first operand's cell with the result, as the machine's stack would:
// with the operands in cells 0 and 1, depth is 0, other is 1 and the result is in cell 0.
struct Step {
  S kind;
  int64_t code = 0;          // opcode or function code
  int depth = 0;             // the cell the step leaves its value in (its first operand)
  int other = 0;             // the second operand's cell; kJump: the step to go on at
  double real = 0;
  int32_t integer = 0;
  const void* ptr = nullptr; // a global's storage, a series record
  EvalHandler handler = nullptr;
  // The code position just after the function's opcode, which the handler is given as its second
  // argument.
  const int64_t* next = nullptr;
  bool target = false;       // a read of the written series
  // The result's type for kFunction and kIf, but the operand's type for kDefined.
  bool real_result = false;
  int nargs = 0;
  int a_begin = 0, a_end = 0, b_begin = 0, b_end = 0;  // kIf: the two branches' steps
};

// What the translation knows of a stack cell.
struct Cell {
  // The global and series kinds, kCode and kTarget are no values: pushing them emits no step and
  // leaves their column unset. A later opcode must turn them into kInt or kReal, or the
  // translation fails.
  enum Kind : uint8_t { kInt, kReal, kSeries, kIntSeries, kGlobalInt, kGlobalReal, kCode, kTarget } kind;
  const void* ptr = nullptr;
  const int64_t* body = nullptr;  // kCode: the first word of the inline code
  bool constant = false;          // kInt: always `value`
  int64_t value = 0;
  bool entry = false;             // kInt: always the entry plus `value`
};

// The values of one stack cell over the run, lane k belonging to entry first + k. A column does
// not say whether it is INTEGER or REAL; the steps that use it know. REAL columns are kUniform or
// kArray, never kAffine.
struct Col {
  enum Shape : uint8_t { kUniform, kAffine, kArray };
  Shape shape = kUniform;
  double ud = 0;
  int32_t ui = 0;
  bool unul = false;   // kUniform REAL: no value
  int64_t off = 0;     // kAffine INTEGER: lane k holds first + k + off (never wraps)
  // May point to bd or straight into a series' storage, so nothing is written through it: results
  // go to bd and d is then set to bd. The same holds for i and bi.
  const double* d = nullptr;
  const int32_t* i = nullptr;
  const uint8_t* nul = nullptr;  // kArray REAL: lanes with no value; null when none
  // The column's own buffers bound the length of a run: n must not exceed kBlockEntries.
  alignas(64) double bd[kBlockEntries];
  int32_t bi[kBlockEntries];
  uint8_t bn[kBlockEntries];
};
}  // namespace

void SetBlockEvaluation(bool on) { g_enabled = on; }
bool BlockEvaluationEnabled() { return g_enabled; }
int64_t BlockRunsDone() { return g_runs_done; }

struct BlockExpression::Impl {
  std::vector<Step> steps;
  // One column for each stack depth. Prepare sets the size and a run does not change it, so the
  // references that If holds stay valid while it runs its branches.
  std::vector<Col> cols;
  // May be null; then no read counts as a read of the written series.
  const SeriesRecord* written = nullptr;
  // Set during translation, as soon as a REAL series is read whose storage overlaps the written
  // one.
  bool reads_written = false;
  BlockExpression::Form form = BlockExpression::Form::kValue;
  bool result_real = true;
  // The largest size the simulated stack reached. It sizes the columns and is checked against the
  // room left on the machine's stack.
  int max_depth = 0;
  int32_t first = 0;
  int n = 0;
  bool panel = false;

  // ---- translation ----
  std::vector<Cell> stack;
  // The %IF depth at this point of the walk. It is lowered only on success, since a failure drops
  // the whole translation and Prepare starts again from 0.
  int nesting = 0;
  // True until the destination of a kStoreReal expression has been met.
  bool first_push = true;

  void Emit(const Step& s) { steps.push_back(s); }
  int Top() const { return static_cast<int>(stack.size()) - 1; }
  void Push(const Cell& c) {
    stack.push_back(c);
    if (static_cast<int>(stack.size()) > max_depth) max_depth = static_cast<int>(stack.size());
  }
  // Cells below floor belong to the code around a piece of inline code; counting from floor keeps
  // a branch from using them as operands.
  bool Has(int count, int floor) const { return static_cast<int>(stack.size()) - floor >= count; }
  // Offset 0 is the top and -1 the cell below. There is no bounds test, so callers first make sure
  // that enough cells exist.
  bool IsKind(int offset, Cell::Kind k) const { return stack[stack.size() - 1 + offset].kind == k; }

  // A variable or series pushed by address with its type; false for any other.
  bool PushValue(const void* p, int type) {
    if (!p) return false;
    if (type == (et::kReferenceBit | et::kInteger)) {
      Push(Cell{Cell::kGlobalInt, p});
    } else if (type == (et::kReferenceBit | et::kReal)) {
      Push(Cell{Cell::kGlobalReal, p});
    } else if (type == et::kSeries || type == kIntegerSeries) {
      const auto* rec = static_cast<const SeriesRecord*>(p);
      // Gather and GatherInt read the entries directly from rec->base, which does not do for a
      // deleted series or one with a value callback.
      if (rec->deleted || rec->valueCallback) return false;
      if (rec->elementType == et::kReal) {
        Push(Cell{Cell::kSeries, p});
      } else if (rec->elementType == et::kInteger && rec->elementSize == sizeof(int32_t)) {
        // An INTEGER series, as an index series: its entries are read as INTEGERs.
        Push(Cell{Cell::kIntSeries, p});
      } else {
        return false;
      }
    } else {
      return false;
    }
    return true;
  }

  // Translates code from ip to End (floor 0) or to the end of inline code.
  bool Walk(const int64_t* ip, int floor, bool body);
  bool TranslateIf(int floor);

  // ---- run ----
  bool RunSteps(int begin, int end);
  void MakeRealArray(Col& c);
  const int32_t* Ints(Col& c);
  void Move(Col& to, const Col& from);
  bool Gather(const Step& s);
  bool GatherInt(const Step& s);
  bool IntBinary(int64_t code, Col& a, Col& b);
  void Bounds(const Col& c, int32_t* lo, int32_t* hi) const;
  void CallFunction(const Step& s);
  bool If(const Step& s);
};

namespace {
bool FitsInt(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }
}  // namespace

// Each opcode takes its operand words from ip, changes the simulated stack and emits its steps, or
// returns false and so gives up the whole expression. Being too strict here costs only speed, but
// a step that differs from the machine would change results.
bool BlockExpression::Impl::Walk(const int64_t* ip, int floor, bool body) {
  for (;;) {
    if (static_cast<int>(stack.size()) > kMaxDepth) return false;
    const int64_t opcode = *ip++;
    // The top's index before the opcode acts. The cases go on using t after a pop, so t - 1 is
    // then the new top.
    const int t = Top();
    switch (opcode) {
      case op::End:
        // The expression must leave one finished value in cell 0, where Run picks it up. An
        // address, inline code or a target without its store is refused.
        if (body || stack.size() != 1) return false;
        return stack[0].kind == Cell::kInt || stack[0].kind == Cell::kReal;
      case op::EndInlineCode:
        return body && static_cast<int>(stack.size()) == floor + 1 &&
               (stack.back().kind == Cell::kInt || stack.back().kind == Cell::kReal);
      case op::NoConversion: case op::ConversionImpossible: case op::NoPrologue: case op::NoAction:
        break;
      case op::PushRealConstant: {
        Step s{S::kRealConst};
        // The constant takes up two code words, but its bytes are read from the first.
        std::memcpy(&s.real, ip, sizeof s.real);
        ip += 2;
        s.depth = t + 1;
        Emit(s);
        Push(Cell{Cell::kReal});
        break;
      }
      case op::PushIntegerConstant: {
        Step s{S::kIntConst};
        s.integer = static_cast<int32_t>(*ip++);
        s.depth = t + 1;
        Emit(s);
        Cell c{Cell::kInt};
        // Remembering the number lets a following LagToEntry or addition know a fixed distance
        // from the current entry.
        c.constant = true;
        c.value = s.integer;
        Push(c);
        break;
      }
      case op::PushGlobal: {
        const void* p = reinterpret_cast<const void*>(static_cast<intptr_t>(ip[0]));
        const int type = static_cast<int>(ip[1]);
        ip += 2;
        // In a store the first global pushed is the destination. Its address is not used: the
        // values leave through Run's out, and the cell only marks the place for AssignReal.
        if (form == BlockExpression::Form::kStoreReal && first_push) {
          first_push = false;
          Push(Cell{Cell::kTarget});
          break;
        }
        if (!PushValue(p, type)) return false;
        break;
      }
      case op::PushLocalValue: case op::PushLocalAddress: {
        // A procedure's parameters and locals: its frame stays put while the loop runs.
        int64_t* frame = HostLocalFrame();
        if (!frame || (form == BlockExpression::Form::kStoreReal && first_push)) return false;
        // PushLocalValue finds an address and its type in the frame, at ip[0] + 1 and ip[0] + 2.
        // PushLocalAddress takes the frame slot itself as the storage and has the type in the
        // code, which is why it has two operand words and the other has one.
        const void* p = opcode == op::PushLocalValue ? reinterpret_cast<const void*>(static_cast<intptr_t>(frame[ip[0] + 1]))
                                                     : &frame[ip[0]];
        const int type = static_cast<int>(opcode == op::PushLocalValue ? frame[ip[0] + 2] : ip[1]);
        ip += opcode == op::PushLocalValue ? 1 : 2;
        if (!PushValue(p, type)) return false;
        break;
      }
      case op::PushCurrentEntry: {
        Step s{S::kEntry};
        s.depth = t + 1;
        Emit(s);
        Cell c{Cell::kInt};
        // The cell is known to be the entry plus 0.
        c.entry = true;
        Push(c);
        break;
      }
      case op::FetchInteger: {
        if (!Has(1, floor) || !IsKind(0, Cell::kGlobalInt)) return false;
        // CurrentEntry differs from lane to lane, so its address is recognised here. Read as an
        // ordinary global it would give every lane of the run the same entry.
        Step s{stack[t].ptr == &CurrentEntry ? S::kEntry : S::kGlobalInt};
        s.ptr = stack[t].ptr;
        s.depth = t;
        Emit(s);
        stack[t] = Cell{Cell::kInt};
        stack[t].entry = s.kind == S::kEntry;
        break;
      }
      case op::FetchReal: {
        if (!Has(1, floor) || !IsKind(0, Cell::kGlobalReal)) return false;
        Step s{S::kGlobalReal};
        s.ptr = stack[t].ptr;
        s.depth = t;
        Emit(s);
        stack[t] = Cell{Cell::kReal};
        break;
      }
      case op::SeriesElement: {
        // An entry of an INTEGER series read as its value (an index series such as
        // DRAW in X(DRAW(T))). It is never the written REAL series.
        if (Has(2, floor) && IsKind(-1, Cell::kIntSeries) && IsKind(0, Cell::kInt) && *ip == op::FetchInteger) {
          // The fetch that follows is taken into this step, because a column holds values and
          // cannot hold the addresses of elements.
          ++ip;
          Step s{S::kGatherInt};
          s.ptr = stack[t - 1].ptr;
          s.depth = t - 1;
          s.other = t;
          // GatherInt makes no check for entries this run would have written before, so storage
          // shared with the written series is refused outright.
          if (written && Overlaps(static_cast<const SeriesRecord*>(s.ptr), written)) return false;
          Emit(s);
          stack.pop_back();
          stack[t - 1] = Cell{Cell::kInt};
          break;
        }
        // Else only an entry read as a REAL value.
        if (!Has(2, floor) || !IsKind(-1, Cell::kSeries) || !IsKind(0, Cell::kInt) || *ip != op::FetchReal)
          return false;
        ++ip;
        Step s{S::kGather};
        s.ptr = stack[t - 1].ptr;
        s.depth = t - 1;
        s.other = t;
        s.target = written && Overlaps(static_cast<const SeriesRecord*>(s.ptr), written);
        if (s.target) {
          reads_written = true;
          // A fixed lag that reaches back into the same run: every run would need the machine.
          const Cell& index = stack[t];
          // X(T-1) in a store to X has value -1 and is refused here. A lag of kBlockEntries or
          // more reaches behind the longest run, and an index of T or later reads entries not yet
          // written, so these pass; Gather still checks each run.
          if (index.entry && index.value < 0 && index.value > -kBlockEntries) return false;
        }
        Emit(s);
        stack.pop_back();
        stack[t - 1] = Cell{Cell::kReal};
        break;
      }
      case op::LagToEntry: {
        if (!Has(1, floor) || !IsKind(0, Cell::kInt)) return false;
        Step s{S::kLag};
        s.depth = t;
        Emit(s);
        const Cell lag = stack[t];
        stack[t] = Cell{Cell::kInt};
        // A lag of 2 becomes the entry plus -2, and a lag of -1, a lead, becomes the entry plus 1.
        // This is what the test of fixed lags in SeriesElement goes by.
        if (lag.constant) stack[t].entry = true, stack[t].value = -lag.value;
        break;
      }
      case op::IntegerToReal: {
        // The operand word counts from the top: 0 converts the top, -1 the cell below it, so a
        // first operand can be converted after the second was pushed.
        const int at = t + static_cast<int>(*ip++);
        if (at < floor || at > t || stack[at].kind != Cell::kInt) return false;
        Step s{S::kToReal};
        s.depth = at;
        Emit(s);
        stack[at] = Cell{Cell::kReal};
        break;
      }
      case op::AddInteger: case op::SubInteger: case op::MulInteger: case op::DivInteger:
      case op::PowInteger:
      case op::EqInteger: case op::NeInteger: case op::GeInteger: case op::GtInteger: case op::LeInteger:
      case op::LtInteger:
      case op::AndInteger: case op::OrInteger: case op::XorInteger: {
        if (!Has(2, floor) || !IsKind(-1, Cell::kInt) || !IsKind(0, Cell::kInt)) return false;
        Step s{S::kIntBinary};
        s.code = opcode;
        s.depth = t - 1;
        s.other = t;
        const Cell a = stack[t - 1], b = stack[t];
        Cell r{Cell::kInt};
        if (opcode == op::DivInteger) {
          s.kind = S::kIntDiv;
        } else if (opcode == op::PowInteger) {
          s.kind = S::kIntPow;
          // A power converted to REAL at once is computed in REAL from the start. 10 to the 12th
          // does not fit an INTEGER and would give the run back, while as a REAL it is an ordinary
          // value.
          if (ip[0] == op::IntegerToReal && ip[1] == 0) {
            s.kind = S::kIntPowReal;
            r.kind = Cell::kReal;
            ip += 2;
          }
        } else if (opcode >= op::AndInteger && opcode <= op::XorInteger) {
          // The test takes the opcodes from AndInteger to XorInteger as one unbroken range of
          // numbers.
          s.kind = S::kIntLogic;
        } else if (opcode != op::AddInteger && opcode != op::SubInteger && opcode != op::MulInteger) {
          s.kind = S::kIntCompare;
        } else if (opcode != op::MulInteger) {
          // Follows entry plus constant through sums: T+3 has value 3, and a further -5 makes it
          // -2. A constant minus the entry is not followed, because it falls as the entry rises.
          const int64_t sign = opcode == op::AddInteger ? 1 : -1;
          if (a.entry && b.constant) r.entry = true, r.value = a.value + sign * b.value;
          if (opcode == op::AddInteger && a.constant && b.entry) r.entry = true, r.value = a.value + b.value;
        }
        Emit(s);
        stack.pop_back();
        stack[t - 1] = r;
        break;
      }
      case op::NegInteger: case op::NotInteger: {
        if (!Has(1, floor) || !IsKind(0, Cell::kInt)) return false;
        Step s{opcode == op::NegInteger ? S::kIntNeg : S::kIntNot};
        s.depth = t;
        Emit(s);
        stack[t] = Cell{Cell::kInt};
        break;
      }
      case op::AddReal: case op::SubReal: case op::MulReal: case op::DivReal: case op::PowReal:
      case op::EqReal: case op::NeReal: case op::GeReal: case op::GtReal: case op::LeReal: case op::LtReal:
      case op::AndReal: case op::OrReal: case op::XorReal: {
        if (!Has(2, floor) || !IsKind(-1, Cell::kReal) || !IsKind(0, Cell::kReal)) return false;
        Step s{S::kRealBinary};
        // The comparison test below comes second and overrides this one, so a comparison gets its
        // own kind even if its opcode number also passes here.
        if (opcode >= op::AndReal && opcode != op::PowReal) s.kind = S::kRealLogic;
        if (opcode == op::EqReal || opcode == op::NeReal || opcode == op::GeReal || opcode == op::GtReal ||
            opcode == op::LeReal || opcode == op::LtReal)
          s.kind = S::kRealCompare;
        s.code = opcode;
        s.depth = t - 1;
        s.other = t;
        Emit(s);
        stack.pop_back();
        break;
      }
      case op::NegReal: case op::NotReal: {
        if (!Has(1, floor) || !IsKind(0, Cell::kReal)) return false;
        Step s{opcode == op::NegReal ? S::kRealNeg : S::kRealNot};
        s.depth = t;
        Emit(s);
        break;
      }
      case op::RealToMatrix:
        // %VALID of a single value.
        if (ip[0] != 0 || ip[1] != fn::VALID || !Has(1, floor) || !IsKind(0, Cell::kReal) ||
            !RegisteredEvalHandler(fn::VALID))
          return false;
        // Skips the operand of RealToMatrix and the VALID opcode; both are done by the one kValid
        // step, without making a matrix.
        ip += 2;
        {
          Step s{S::kValid};
          s.depth = t;
          Emit(s);
        }
        break;
      case fn::DEFINED: {
        if (!Has(1, floor) || !(IsKind(0, Cell::kReal) || IsKind(0, Cell::kInt))) return false;
        Step s{S::kDefined};
        s.depth = t;
        // Tells the step whether it has to look at the flags of missing REALs or can answer 1
        // straight away.
        s.real_result = IsKind(0, Cell::kReal);
        Emit(s);
        stack[t] = Cell{Cell::kInt};
        break;
      }
      case op::AssignReal: {
        // The stack must hold exactly the target and the value, so only an outermost assignment is
        // translated, not one nested in a larger expression or a branch.
        if (form != BlockExpression::Form::kStoreReal || t != 1 || !IsKind(-1, Cell::kTarget) ||
            !IsKind(0, Cell::kReal))
          return false;
        Step s{S::kStore};
        s.depth = 0;
        s.other = 1;
        Emit(s);
        stack.pop_back();
        // The stored value remains as the value of the expression, now in cell 0.
        stack[0] = Cell{Cell::kReal};
        break;
      }
      case op::InlineCode: {
        Cell c{Cell::kCode};
        // The word at ip is a length counted from that word itself; the body starts after it. The
        // body is not translated until %IF takes it, and inline code that meets another use ends
        // the translation.
        c.body = ip + 1;
        ip += *ip;
        Push(c);
        break;
      }
      case fn::IF:
        if (!TranslateIf(floor)) return false;
        break;
      default: {
        const PureFunction* f = FindPure(opcode);
        // This is where every opcode without a case of its own ends, so unknown code goes to the
        // machine.
        if (!f) return false;
        const EvalHandler handler = RegisteredEvalHandler(static_cast<int32_t>(opcode));
        if (!handler) return false;
        const int nargs = static_cast<int>(std::strlen(f->args));
        if (!Has(nargs, floor)) return false;
        for (int k = 0; k < nargs; ++k)
          if (stack[t - nargs + 1 + k].kind != (f->args[k] == 'R' ? Cell::kReal : Cell::kInt)) return false;
        Step s{S::kFunction};
        s.code = opcode;
        s.handler = handler;
        s.next = ip;
        s.nargs = nargs;
        s.depth = t - nargs + 1;
        s.real_result = f->result == 'R';
        Emit(s);
        // The result takes the first argument's place: two arguments in cells 2 and 3 leave their
        // result in cell 2.
        stack.resize(stack.size() - static_cast<size_t>(nargs) + 1);
        stack.back() = Cell{s.real_result ? Cell::kReal : Cell::kInt};
        break;
      }
    }
  }
}

// %IF(condition, a, b): the condition and the two pieces of inline code are on the
// stack. The branches are translated into steps of their own (a leaves its value one
// cell above the condition, b two cells above), skipped by a jump, and the kIf step
// runs one or both and leaves the chosen value in the condition's cell.
bool BlockExpression::Impl::TranslateIf(int floor) {
  if (!Has(3, floor) || !IsKind(-2, Cell::kReal) || !IsKind(-1, Cell::kCode) || !IsKind(0, Cell::kCode)) return false;
  if (++nesting > kMaxIfNesting) return false;
  const int d = Top() - 2;
  const int64_t* body_a = stack[d + 1].body;
  const int64_t* body_b = stack[d + 2].body;
  // Drops the two code cells, so that branch a builds its value in cell d + 1. Branch b is then
  // walked on top of that value and uses cell d + 2 and up, so neither branch overwrites the
  // other's result or the condition.
  stack.resize(static_cast<size_t>(d) + 1);
  // An index and not a reference, since the branches' steps may make the vector move. The order
  // becomes jump, steps of a, steps of b, kIf.
  const size_t jump = steps.size();
  Emit(Step{S::kJump});
  Step s{S::kIf};
  s.depth = d;
  s.a_begin = static_cast<int>(steps.size());
  if (!Walk(body_a, d + 1, true)) return false;
  s.a_end = static_cast<int>(steps.size());
  const Cell::Kind a_kind = stack.back().kind;
  s.b_begin = s.a_end;
  if (!Walk(body_b, d + 2, true)) return false;
  s.b_end = static_cast<int>(steps.size());
  // The result must have one type whichever branch an entry takes; a REAL and an INTEGER branch
  // are not joined.
  if (stack.back().kind != a_kind) return false;
  s.real_result = a_kind == Cell::kReal;
  // The jump leads to the kIf step emitted next, so the branches run only when that step calls for
  // them.
  steps[jump].other = static_cast<int>(steps.size());
  Emit(s);
  stack.resize(static_cast<size_t>(d) + 1);
  stack[d] = Cell{a_kind};
  --nesting;
  return true;
}

// ---- run ----

void BlockExpression::Impl::MakeRealArray(Col& c) {
  // A REAL column that is no array is uniform, so its single value and its single flag are spread
  // over the lanes.
  if (c.shape == Col::kArray) return;
  for (int k = 0; k < n; ++k) c.bd[k] = c.ud;
  c.d = c.bd;
  if (c.unul) {
    std::memset(c.bn, 1, static_cast<size_t>(n));
    c.nul = c.bn;
  } else {
    c.nul = nullptr;
  }
  c.shape = Col::kArray;
}

// Turns the column into an array in place. This loses the kUniform or kAffine shape, so callers
// try their short cuts for those shapes first. The pointer returned may lead into series storage
// and is for reading only.
const int32_t* BlockExpression::Impl::Ints(Col& c) {
  if (c.shape == Col::kUniform) {
    for (int k = 0; k < n; ++k) c.bi[k] = c.ui;
  } else if (c.shape == Col::kAffine) {
    const int32_t base = static_cast<int32_t>(first + c.off);
    // With first 11, off -2 and four lanes this gives 9, 10, 11, 12.
    for (int k = 0; k < n; ++k) c.bi[k] = base + k;
  } else {
    return c.i;
  }
  c.i = c.bi;
  c.shape = Col::kArray;
  return c.i;
}

void BlockExpression::Impl::Move(Col& to, const Col& from) {
  to.shape = from.shape;
  to.ud = from.ud;
  to.ui = from.ui;
  to.unul = from.unul;
  to.off = from.off;
  to.d = from.d;
  to.i = from.i;
  to.nul = from.nul;
  const size_t count = static_cast<size_t>(n);
  // A pointer to the source's own buffer is turned to the copy here, since the source cell is soon
  // overwritten. A pointer into series storage is simply shared.
  if (from.d == from.bd) std::memcpy(to.bd, from.bd, count * sizeof(double)), to.d = to.bd;
  if (from.i == from.bi) std::memcpy(to.bi, from.bi, count * sizeof(int32_t)), to.i = to.bi;
  if (from.nul == from.bn) std::memcpy(to.bn, from.bn, count), to.nul = to.bn;
}

// Entry reads of a REAL series as the machine makes them (SeriesElementPtr): no value
// outside the storage or across a panel individual; the constant series is 1.
bool BlockExpression::Impl::Gather(const Step& s) {
  const auto* rec = static_cast<const SeriesRecord*>(s.ptr);
  Col& out = cols[static_cast<size_t>(s.depth)];
  Col& index = cols[static_cast<size_t>(s.other)];
  // The index does not matter for this series, so the whole run is one uniform 1 without a missing
  // lane.
  if (rec == ConstantSeries()) {
    out.shape = Col::kUniform;
    out.ud = 1.0;
    out.unul = false;
    return true;
  }
  const int64_t lo = rec->allocFirst, hi = rec->allocLast;
  const auto* data = reinterpret_cast<const double*>(rec->base);
  if (index.shape == Col::kAffine) {
    const int64_t from = first + index.off;
    // An entry of the written series this run would write before the entry that reads it.
    if (s.target && index.off < 0 && -index.off < n) return false;
    // Reads the storage in place without copying. With first 11, off -2, four lanes and lo 1 the
    // entries are 9 to 12, d becomes data + 8, and hi must be at least 12. A run partly outside
    // the storage goes on to the tests by entry.
    if (!panel && data && from >= lo && from + n - 1 <= hi) {
      out.shape = Col::kArray;
      out.d = data + (from - lo);
      out.nul = nullptr;
      return true;
    }
  }
  const int32_t* at = Ints(index);
  bool any_nul = false;
  if (!s.target && !panel && data) {
    // One bounds test an entry: an entry outside the storage reads as no value.
    const uint64_t span = static_cast<uint64_t>(hi - lo);
    for (int k = 0; k < n; ++k) {
      const int64_t off = int64_t(at[k]) - lo;
      // An entry before lo gives a negative offset, which as an unsigned number is larger than any
      // span: with lo 1 and hi 100, entry 0 fails just as entry 101 does.
      const bool have = static_cast<uint64_t>(off) <= span;
      std::memcpy(&out.bd[k], have ? &data[off] : &MissingValue, sizeof(double));
      out.bn[k] = !have;
      any_nul |= !have;
    }
    out.shape = Col::kArray;
    out.d = out.bd;
    out.nul = any_nul ? out.bn : nullptr;
    return true;
  }
  // The slow way, for reads of the written series, for panel data and for a series without
  // storage, which reads as no value in every lane.
  for (int k = 0; k < n; ++k) {
    const int32_t t = at[k];
    const int32_t entry = first + k;
    // With first 11, entry 14 reading entry 12 needs a value this run has yet to store, so the run
    // is refused. Reading 14 itself or a later entry finds the old value, as the machine would.
    if (s.target && t >= first && t < entry) return false;
    const bool have = data && t >= lo && t <= hi && (!panel || LagStaysInIndividual(entry, ops::ISub(entry, t)));
    if (have) {
      std::memcpy(&out.bd[k], &data[t - lo], sizeof(double));
      out.bn[k] = 0;
    } else {
      out.bd[k] = MissingValue;
      out.bn[k] = 1;
      any_nul = true;
    }
  }
  out.shape = Col::kArray;
  out.d = out.bd;
  out.nul = any_nul ? out.bn : nullptr;
  return true;
}

// Entry reads of an INTEGER series. An entry the machine finds no value for (outside
// the storage, across a panel individual) gives the run to the machine, which
// carries the missing INTEGER on as it does.
bool BlockExpression::Impl::GatherInt(const Step& s) {
  const auto* rec = static_cast<const SeriesRecord*>(s.ptr);
  Col& out = cols[static_cast<size_t>(s.depth)];
  Col& index = cols[static_cast<size_t>(s.other)];
  const auto* data = reinterpret_cast<const int32_t*>(rec->base);
  // INTEGER columns have no flags for missing lanes, so whatever has no value here can only be
  // refused.
  if (!data) return false;
  const int64_t lo = rec->allocFirst, hi = rec->allocLast;
  if (index.shape == Col::kAffine) {
    const int64_t from = first + index.off;
    // Panel data skips this short cut, because each lane must be tested for leaving its
    // individual.
    if (!panel && from >= lo && from + n - 1 <= hi) {
      out.shape = Col::kArray;
      out.i = data + (from - lo);
      return true;
    }
  }
  const int32_t* at = Ints(index);
  for (int k = 0; k < n; ++k) {
    const int32_t t = at[k];
    const int32_t entry = first + k;
    if (t < lo || t > hi || (panel && !LagStaysInIndividual(entry, ops::ISub(entry, t)))) return false;
    out.bi[k] = data[t - lo];
  }
  out.shape = Col::kArray;
  out.i = out.bi;
  return true;
}

namespace {
// The lanes of a run keep one flag of results outside 32 bits, so that the
// loops stay vectorised: a sum left the range when its sign differs from
// both operands', a difference when the operands' signs differ and the
// result's differs from the first.
bool AddLanes(const int32_t* x, const int32_t* y, int32_t* r, int n) {
  int32_t off = 0;
  for (int k = 0; k < n; ++k) {
    const int32_t v = ops::IAdd(x[k], y[k]);
    // For 2147483647 + 1 the wrapped sum is -2147483648: both exclusive ors have the sign bit set,
    // so off turns negative and stays so for the rest of the run.
    off |= (x[k] ^ v) & (y[k] ^ v);
    r[k] = v;
  }
  return off >= 0;
}
bool SubLanes(const int32_t* x, const int32_t* y, int32_t* r, int n) {
  int32_t off = 0;
  for (int k = 0; k < n; ++k) {
    const int32_t v = ops::ISub(x[k], y[k]);
    // For -2147483648 - 1 the wrapped result is 2147483647: the operands' signs differ and so do
    // those of x and the result, which sets the sign bit of off.
    off |= (x[k] ^ y[k]) & (x[k] ^ v);
    r[k] = v;
  }
  return off >= 0;
}
bool MulLanes(const int32_t* x, const int32_t* y, int32_t* r, int n) {
  bool fits = true;
  for (int k = 0; k < n; ++k) fits &= ops::IMulFits(x[k], y[k], &r[k]);
  return fits;
}
}  // namespace

// The least and the largest value of an INTEGER cell over the run.
void BlockExpression::Impl::Bounds(const Col& c, int32_t* lo, int32_t* hi) const {
  // An affine column rises by 1 a lane, so its first and last lanes are its extremes; only an
  // array has to be searched.
  if (c.shape == Col::kUniform) {
    *lo = *hi = c.ui;
  } else if (c.shape == Col::kAffine) {
    *lo = static_cast<int32_t>(first + c.off);
    *hi = static_cast<int32_t>(first + c.off + n - 1);
  } else {
    int32_t l = INT32_MAX, h = INT32_MIN;
    for (int k = 0; k < n; ++k) {
      l = std::min(l, c.i[k]);
      h = std::max(h, c.i[k]);
    }
    *lo = l;
    *hi = h;
  }
}

// false when a result leaves 32 bits: the machine raises the error at its entry.
bool BlockExpression::Impl::IntBinary(int64_t code, Col& a, Col& b) {
  // The result replaces a, and b may be turned into an array on the way. Two uniform operands of a
  // sum, difference or product need one check and stay uniform.
  if (code == op::AddInteger || code == op::SubInteger) {
    const int64_t sign = code == op::AddInteger ? 1 : -1;
    if (a.shape == Col::kUniform && b.shape == Col::kUniform)
      return code == op::AddInteger ? ops::IAddFits(a.ui, b.ui, &a.ui) : ops::ISubFits(a.ui, b.ui, &a.ui);
    // The entry plus or minus a constant stays a run while it does not wrap.
    int64_t off = 0;
    bool affine = false;
    if (a.shape == Col::kAffine && b.shape == Col::kUniform) off = a.off + sign * b.ui, affine = true;
    else if (code == op::AddInteger && a.shape == Col::kUniform && b.shape == Col::kAffine) off = b.off + a.ui, affine = true;
    // The values in between fit when the first and the last do. If one does not, the lanes are
    // computed below and the overflow is found there. For T-1, off goes from 0 to -1 and no array
    // is made.
    if (affine && FitsInt(first + off) && FitsInt(first + off + n - 1)) {
      a.shape = Col::kAffine;
      a.off = off;
      return true;
    }
  } else if (a.shape == Col::kUniform && b.shape == Col::kUniform && code == op::MulInteger) {
    return ops::IMulFits(a.ui, b.ui, &a.ui);
  }
  // Products: every one lies between the products of the operands'
  // extremes, so when those fit all do (an entry or a constant has its
  // extremes at hand); else each entry is checked.
  bool products_fit = false;
  if (code == op::MulInteger) {
    int32_t alo, ahi, blo, bhi, corner;
    Bounds(a, &alo, &ahi);
    Bounds(b, &blo, &bhi);
    // With a from 2 to 5 and b from -3 to 4 the corners are -6, 8, -15 and 20, and every product
    // lies from -15 to 20. Only the verdict counts; the value in corner is thrown away.
    products_fit = ops::IMulFits(alo, blo, &corner) && ops::IMulFits(alo, bhi, &corner) &&
                   ops::IMulFits(ahi, blo, &corner) && ops::IMulFits(ahi, bhi, &corner);
  }
  // Comparisons and logic come here even with two uniform operands and leave an array.
  const int32_t* x = Ints(a);
  const int32_t* y = Ints(b);
  // May be the buffer x points to. That does no harm, as each lane is read before it is written.
  int32_t* r = a.bi;
  bool fits = true;
  switch (code) {
    case op::AddInteger: fits = AddLanes(x, y, r, n); break;
    case op::SubInteger: fits = SubLanes(x, y, r, n); break;
    case op::MulInteger:
      if (products_fit)
        for (int k = 0; k < n; ++k) r[k] = ops::IMul(x[k], y[k]);
      else
        fits = MulLanes(x, y, r, n);
      break;
    case op::AndInteger: for (int k = 0; k < n; ++k) r[k] = x[k] != 0 && y[k] != 0; break;
    case op::OrInteger: for (int k = 0; k < n; ++k) r[k] = x[k] != 0 || y[k] != 0; break;
    case op::XorInteger: for (int k = 0; k < n; ++k) r[k] = (x[k] != 0) != (y[k] != 0); break;
    // Walk lets only the comparisons reach this case, since division and powers have steps of
    // their own.
    default: {
      const ops::Cmp c = ops::ComparisonOf(code);
      for (int k = 0; k < n; ++k) r[k] = ops::ICompare(c, x[k], y[k]);
      break;
    }
  }
  a.i = r;
  return fits;
}

namespace {
// The result has no value exactly where the first operand has none, because its flags are kept. A
// missing second operand has no such effect: it acts only through the value in its lane, which f
// must deal with.
template <class F>
void RealBinary(Col& a, const Col& b, int n, F f) {
  if (a.shape == Col::kUniform && b.shape == Col::kUniform) {
    a.ud = f(a.ud, b.ud);
    return;
  }
  double* out = a.bd;
  if (a.shape == Col::kUniform) {
    const double x = a.ud;
    const double* y = b.d;
    for (int k = 0; k < n; ++k) out[k] = f(x, y[k]);
    // Here the first operand's single flag has to be spread out, because the column becomes an
    // array.
    if (a.unul) std::memset(a.bn, 1, static_cast<size_t>(n));
    a.nul = a.unul ? a.bn : nullptr;
  } else if (b.shape == Col::kUniform) {
    const double* x = a.d;
    const double y = b.ud;
    for (int k = 0; k < n; ++k) out[k] = f(x[k], y);
  } else {
    const double* x = a.d;
    const double* y = b.d;
    for (int k = 0; k < n; ++k) out[k] = f(x[k], y[k]);
  }
  a.shape = Col::kArray;
  a.d = out;
}

// A unary REAL operation that keeps the cell's type (so a cell of no value stays so).
template <class F>
void RealUnary(Col& a, int n, F f) {
  if (a.shape == Col::kUniform) {
    a.ud = f(a.ud);
    return;
  }
  const double* x = a.d;
  for (int k = 0; k < n; ++k) a.bd[k] = f(x[k]);
  a.d = a.bd;
}

// A function's REAL result: the cell becomes a REAL of value.
template <class F>
void RealFunction(Col& a, int n, F f) {
  RealUnary(a, n, f);
  a.unul = false;
  a.nul = nullptr;
}

// These four pass a missing argument on as MissingValue. LOG gives it for 0 and below, SQRT only
// below 0, so the library functions are not called outside their domain; EXP has no test of its
// range.
inline double Log(double x) { return IsValidValue(x) ? (x > 0 ? std::log(x) : MissingValue) : MissingValue; }
inline double Exp(double x) { return IsValidValue(x) ? std::exp(x) : MissingValue; }
inline double Sqrt(double x) { return IsValidValue(x) ? (x >= 0 ? std::sqrt(x) : MissingValue) : MissingValue; }
inline double Abs(double x) { return IsValidValue(x) ? std::fabs(x) : MissingValue; }
}  // namespace

// Any other pure function: its handler, entry by entry, on the machine's stack.
void BlockExpression::Impl::CallFunction(const Step& s) {
  Col& a = cols[static_cast<size_t>(s.depth)];
  // These four run as plain loops, without the cost of a handler call for each lane.
  switch (s.code) {
    case fn::LOG: RealFunction(a, n, Log); return;
    case fn::EXP: RealFunction(a, n, Exp); return;
    case fn::SQRT: RealFunction(a, n, Sqrt); return;
    case fn::ABS: RealFunction(a, n, Abs); return;
    default: break;
  }
  const EvalHandler handler = s.handler;
  const PureFunction* f = FindPure(s.code);
  bool uniform = true;
  // When all arguments are uniform one call answers for every lane, since the listed functions
  // depend on nothing but their arguments.
  for (int j = 0; j < s.nargs; ++j) uniform = uniform && cols[static_cast<size_t>(s.depth + j)].shape == Col::kUniform;
  const int lanes = uniform ? 1 : n;
  for (int j = 0; j < s.nargs; ++j) {
    Col& c = cols[static_cast<size_t>(s.depth + j)];
    if (uniform) continue;
    if (f->args[j] == 'R') MakeRealArray(c);
    else Ints(c);
  }
  // Results wait here until the last lane is done, because column a is also the first argument.
  double rd[kBlockEntries];
  int32_t ri[kBlockEntries];
  uint8_t rn[kBlockEntries];
  bool any_nul = false;
  for (int k = 0; k < lanes; ++k) {
    for (int j = 0; j < s.nargs; ++j) {
      const Col& c = cols[static_cast<size_t>(s.depth + j)];
      EvalCell& cell = EvalPushCell();
      if (f->args[j] == 'R') {
        const bool none = uniform ? c.unul : (c.nul && c.nul[k]);
        cell.d = uniform ? c.ud : c.d[k];
        // Type 0 tells the handler that the argument has no value; the number in d goes along as
        // it is.
        cell.type = none ? 0 : et::kReal;
      } else {
        cell.i = uniform ? c.ui : c.i[k];
        cell.type = et::kInteger;
      }
    }
    // The handler is relied on to replace the arguments by one result cell. Popping that cell
    // brings the machine's stack back to its height before the next lane.
    handler(static_cast<int32_t>(s.code), s.next);
    const EvalCell& r = EvalCellAt(0);
    if (s.real_result) {
      rd[k] = r.d;
      // A handler can itself answer with no value, by leaving type 0.
      rn[k] = r.type == 0;
      any_nul = any_nul || rn[k];
    } else {
      ri[k] = r.i;
    }
    EvalPopCells(1);
  }
  if (uniform) {
    a.shape = Col::kUniform;
    if (s.real_result) a.ud = rd[0], a.unul = rn[0];
    else a.ui = ri[0];
    return;
  }
  a.shape = Col::kArray;
  if (s.real_result) {
    std::memcpy(a.bd, rd, sizeof(double) * static_cast<size_t>(n));
    std::memcpy(a.bn, rn, static_cast<size_t>(n));
    a.d = a.bd;
    a.nul = any_nul ? a.bn : nullptr;
  } else {
    std::memcpy(a.bi, ri, sizeof(int32_t) * static_cast<size_t>(n));
    a.i = a.bi;
  }
}

bool BlockExpression::Impl::If(const Step& s) {
  Col& cond = cols[static_cast<size_t>(s.depth)];
  Col& a = cols[static_cast<size_t>(s.depth + 1)];
  Col& b = cols[static_cast<size_t>(s.depth + 2)];
  // A missing condition chooses b, just as 0 does.
  auto taken = [](double c) { return IsValidValue(c) && c != 0.0; };
  int count = 0;
  if (cond.shape == Col::kUniform) {
    count = taken(cond.ud) ? n : 0;
  } else {
    for (int k = 0; k < n; ++k) count += taken(cond.d[k]);
  }
  // When all entries agree, only the chosen branch runs. That saves work and also keeps the other
  // branch from refusing the run, for example over a zero divisor that no entry would have
  // reached.
  if (count == n) {
    if (!RunSteps(s.a_begin, s.a_end)) return false;
    Move(cond, a);
    return true;
  }
  if (count == 0) {
    if (!RunSteps(s.b_begin, s.b_end)) return false;
    Move(cond, b);
    return true;
  }
  // Both branches over the run; each entry takes its own.
  if (!RunSteps(s.a_begin, s.a_end) || !RunSteps(s.b_begin, s.b_end)) return false;
  // A uniform condition gives a count of 0 or n, so with mixed entries cond is an array. The
  // branches wrote only to cells above it. Both ran for all lanes, so in %IF(N<>0,10/N,0) a single
  // N of 0 hands the run to the machine.
  const double* c = cond.d;
  if (s.real_result) {
    MakeRealArray(a);
    MakeRealArray(b);
    bool any_nul = false;
    for (int k = 0; k < n; ++k) {
      // c may be the very buffer that receives the result, so the choice is read before cond.bd[k]
      // is written.
      const bool use_a = taken(c[k]);
      const Col& from = use_a ? a : b;
      cond.bd[k] = from.d[k];
      cond.bn[k] = from.nul ? from.nul[k] : 0;
      any_nul = any_nul || cond.bn[k];
    }
    cond.d = cond.bd;
    cond.nul = any_nul ? cond.bn : nullptr;
  } else {
    const int32_t* x = Ints(a);
    const int32_t* y = Ints(b);
    // The INTEGER results go to another buffer than the REAL condition, so they do not disturb it.
    for (int k = 0; k < n; ++k) cond.bi[k] = taken(c[k]) ? x[k] : y[k];
    cond.i = cond.bi;
  }
  cond.shape = Col::kArray;
  return true;
}

// Runs the steps from begin up to but not including end; If calls it again for the branches. On
// false the columns are left half done, which does no harm, as the next run sets each one before
// reading it.
bool BlockExpression::Impl::RunSteps(int begin, int end) {
  for (int at = begin; at < end; ++at) {
    const Step& s = steps[static_cast<size_t>(at)];
    Col& a = cols[static_cast<size_t>(s.depth)];
    switch (s.kind) {
      case S::kRealConst: a.shape = Col::kUniform, a.ud = s.real, a.unul = false; break;
      case S::kIntConst: a.shape = Col::kUniform, a.ui = s.integer; break;
      case S::kGlobalReal:
        a.shape = Col::kUniform;
        std::memcpy(&a.ud, s.ptr, sizeof(double));
        // Columns are used again by later steps and runs, so a flag left by an earlier value must
        // be cleared.
        a.unul = false;
        break;
      case S::kGlobalInt:
        a.shape = Col::kUniform;
        std::memcpy(&a.ui, s.ptr, sizeof(int32_t));
        break;
      case S::kEntry: a.shape = Col::kAffine, a.off = 0; break;
      case S::kGather:
        if (!Gather(s)) return false;
        break;
      case S::kGatherInt:
        if (!GatherInt(s)) return false;
        break;
      case S::kToReal:
        if (a.shape == Col::kUniform) {
          a.ud = static_cast<double>(a.ui);
          a.unul = false;
        } else {
          // The shape becomes kArray through Ints, and the converted values go to bd, which the
          // INTEGER lanes do not share.
          const int32_t* x = Ints(a);
          for (int k = 0; k < n; ++k) a.bd[k] = static_cast<double>(x[k]);
          a.d = a.bd;
          a.nul = nullptr;
        }
        break;
      case S::kLag:
        // The entry minus the lag, entry by entry.
        if (a.shape == Col::kUniform && FitsInt(int64_t(first) - a.ui) && FitsInt(int64_t(first) + n - 1 - a.ui)) {
          // With first 101 and a lag of 2 the lanes are 99, 100, 101 and so on, so the entry stays
          // a run and a series read by it needs no copy.
          a.shape = Col::kAffine;
          a.off = -int64_t(a.ui);
        } else if (a.shape == Col::kAffine) {
          // Entry minus (entry + off) is -off in every lane: a lag of T+3 gives -3 throughout.
          a.shape = Col::kUniform;
          a.ui = ops::ISub(first, static_cast<int32_t>(first + a.off));
        } else {
          const int32_t* x = Ints(a);
          for (int k = 0; k < n; ++k) a.bi[k] = ops::ISub(first + k, x[k]);
          a.i = a.bi;
        }
        break;
      case S::kIntBinary: case S::kIntCompare: case S::kIntLogic:
        if (!IntBinary(s.code, a, cols[static_cast<size_t>(s.other)])) return false;
        break;
      case S::kIntDiv: {
        Col& b = cols[static_cast<size_t>(s.other)];
        // All divisors are tested before any quotient is formed, so one zero leaves the run to the
        // machine.
        const int32_t* y = Ints(b);
        // A zero divisor warns: the machine does that, entry by entry.
        for (int k = 0; k < n; ++k)
          if (y[k] == 0) return false;
        const int32_t* x = Ints(a);
        // The one quotient outside 32 bits: the least INTEGER over -1.
        bool off = false;
        for (int k = 0; k < n; ++k) {
          if (y[k] == -1) [[unlikely]] {
            off |= x[k] == INT32_MIN;
            // Division by -1 is done by negation, because the quotient of -2147483648 and -1 is
            // 2147483648, which has no INTEGER and is undefined in C++.
            a.bi[k] = ops::INeg(x[k]);
          } else {
            // Cuts towards zero: -7 / 2 is -3.
            a.bi[k] = x[k] / y[k];
          }
        }
        if (off) return false;
        a.i = a.bi;
        break;
      }
      case S::kIntPow: case S::kIntPowReal: {
        Col& b = cols[static_cast<size_t>(s.other)];
        const int32_t* x = Ints(a);
        const int32_t* y = Ints(b);
        if (s.kind == S::kIntPow) {
          bool fits = true;
          // Every lane is computed even after one has failed, and the verdict is taken after the
          // loop.
          for (int k = 0; k < n; ++k) fits &= ops::IPowFits(x[k], y[k], &a.bi[k]);
          if (!fits) return false;
          a.i = a.bi;
        } else {
          for (int k = 0; k < n; ++k) a.bd[k] = std::pow(static_cast<double>(x[k]), static_cast<double>(y[k]));
          a.d = a.bd;
          a.nul = nullptr;
        }
        break;
      }
      case S::kIntNeg: case S::kIntNot: {
        if (a.shape == Col::kUniform) {
          // The INTEGER answer 1 or 0 cannot overflow, unlike the negation, so it needs no check.
          if (s.kind == S::kIntNot) a.ui = a.ui == 0;
          else if (!ops::INegFits(a.ui, &a.ui)) return false;
          break;
        }
        const int32_t* x = Ints(a);
        if (s.kind == S::kIntNot) {
          for (int k = 0; k < n; ++k) a.bi[k] = x[k] == 0;
        } else {
          // Only the least INTEGER has no negative.
          int32_t least = INT32_MAX;
          const int lanes = n;  // a local count, so that the loop vectorises
          for (int k = 0; k < lanes; ++k) {
            least = std::min(least, x[k]);
            a.bi[k] = ops::INeg(x[k]);
          }
          if (least == INT32_MIN) return false;
        }
        a.i = a.bi;
        break;
      }
      case S::kRealBinary: {
        Col& b = cols[static_cast<size_t>(s.other)];
        switch (s.code) {
          case op::AddReal: RealBinary(a, b, n, ops::RAdd); break;
          case op::SubReal: RealBinary(a, b, n, ops::RSub); break;
          case op::MulReal: RealBinary(a, b, n, ops::RMul); break;
          case op::DivReal: RealBinary(a, b, n, ops::RDiv); break;
          // PowReal, the one opcode left of those Walk gives this kind.
          default: RealBinary(a, b, n, ops::RPow); break;
        }
        break;
      }
      case S::kRealCompare: {
        const ops::Cmp c = ops::ComparisonOf(s.code);
        RealBinary(a, cols[static_cast<size_t>(s.other)], n, [c](double x, double y) { return ops::RCompare(c, x, y); });
        break;
      }
      case S::kRealLogic: {
        Col& b = cols[static_cast<size_t>(s.other)];
        if (s.code == op::AndReal) RealBinary(a, b, n, ops::RAnd);
        else if (s.code == op::OrReal) RealBinary(a, b, n, ops::ROr);
        else RealBinary(a, b, n, ops::RXor);
        break;
      }
      case S::kRealNeg: RealUnary(a, n, ops::RNeg); break;
      case S::kRealNot: RealUnary(a, n, ops::RNot); break;
      case S::kFunction: CallFunction(s); break;
      // A missing value answers 0, and the answer itself is an ordinary REAL without a flag.
      case S::kValid: RealFunction(a, n, [](double x) { return IsValidValue(x) ? 1.0 : 0.0; }); break;
      case S::kDefined:
        // Looks at the flags and not at the values: a REAL that holds MissingValue but has its
        // type, such as LOG(-1), counts as defined.
        if (s.real_result && a.shape == Col::kUniform) {
          a.ui = a.unul ? 0 : 1;
        } else if (s.real_result) {
          for (int k = 0; k < n; ++k) a.bi[k] = a.nul ? !a.nul[k] : 1;
          a.i = a.bi;
        } else {
          // An INTEGER has no flag and is taken as defined in every lane.
          a.shape = Col::kUniform;
          a.ui = 1;
        }
        break;
      case S::kStore: {
        // The element takes the value as it stands, and so does the cell.
        Move(a, cols[static_cast<size_t>(s.other)]);
        // Once stored, the value is a REAL even where it was missing. With the flags gone, Run
        // passes on the number in the lane instead of putting MissingValue in its place.
        a.unul = false;
        a.nul = nullptr;
        break;
      }
      // One less than the step wanted, because the loop adds 1 before going on.
      case S::kJump: at = s.other - 1; break;
      case S::kIf:
        if (!If(s)) return false;
        break;
    }
  }
  return true;
}

BlockExpression::BlockExpression() : impl_(std::make_unique<Impl>()) {}
BlockExpression::~BlockExpression() = default;

// Replaces any earlier translation. The steps keep bare pointers to variables, local frame slots,
// series records and the code itself, so all of these must stay where they are until the last Run.
bool BlockExpression::Prepare(const int64_t* code, Form form, const SeriesRecord* written) {
  Impl& m = *impl_;
  m.steps.clear();
  m.stack.clear();
  m.max_depth = 0;
  m.nesting = 0;
  m.form = form;
  m.written = written;
  m.reads_written = false;
  m.first_push = true;
  // Tested after the clearing, so that a refused expression does not keep the steps of the one
  // before.
  if (!g_enabled) return false;
  const int64_t* ip = code + kCodeStart;
  // The code may open with one of these words, which has no part in the value.
  if (*ip == op::NoPrologue || *ip == op::CopyBlock) ++ip;
  // Walk takes the first global as the destination, so a store that begins in any other way cannot
  // be matched up.
  if (form == Form::kStoreReal && *ip != op::PushGlobal) return false;
  if (!m.Walk(ip, 0, false)) return false;
  if (form == Form::kStoreReal && m.first_push) return false;
  // The machine's stack must have room for the same run, and for a function's arguments.
  if (EvalStackTop() + m.max_depth + 8 >= kEvalStackSize) return false;
  m.result_real = m.stack[0].kind == Cell::kReal;
  m.cols.resize(static_cast<size_t>(m.max_depth) + 1);
  return true;
}

// Takes 1 to kBlockEntries entries from first on. The results are written only after every step
// has succeeded, so on false out is untouched and the machine can start again at first.
bool BlockExpression::Run(int32_t first, int count, double* out) {
  Impl& m = *impl_;
  m.first = first;
  m.n = count;
  // Asked anew for each run, so the panel checks follow the setting in force at that moment.
  m.panel = PanelLagCheck && LagsMayLeaveIndividual();
  if (!m.RunSteps(0, static_cast<int>(m.steps.size()))) return false;
  ++g_runs_done;
  Col& r = m.cols[0];
  // An INTEGER result is handed over as doubles too, so the caller reads out in one way for both
  // types.
  if (!m.result_real) {
    if (r.shape == Col::kUniform) {
      for (int k = 0; k < count; ++k) out[k] = static_cast<double>(r.ui);
    } else {
      const int32_t* x = m.Ints(r);
      for (int k = 0; k < count; ++k) out[k] = static_cast<double>(x[k]);
    }
    return true;
  }
  if (r.shape == Col::kUniform) {
    // A lane flagged as having no value goes out as MissingValue, whatever number an operation
    // left in it.
    const double v = r.unul ? MissingValue : r.ud;
    for (int k = 0; k < count; ++k) out[k] = v;
  } else if (r.nul) {
    for (int k = 0; k < count; ++k) out[k] = r.nul[k] ? MissingValue : r.d[k];
  } else {
    std::memcpy(out, r.d, sizeof(double) * static_cast<size_t>(count));
  }
  return true;
}

// Meaningful only after a Prepare that returned true, since a failed translation may have stopped
// before or after such a read.
bool BlockExpression::ReadsWritten() const { return impl_->reads_written; }
