// The expression machine: a stack machine over EvalCells that runs compiled code blocks.
#pragma once
#include <cstdint>

#include "core/base/mem.h"
#include "core/base/complex.h"

struct EvalCell {
  int32_t type;  // type code, possibly with the reference bit; 0 no value; -1 element iteration
  union {
    int32_t i;
    double d;
    Complex c;
    char label[16];
    const char* s;
    void* p;
    const int64_t* code;
  };
  EvalCell() : type(0), d(0.0) {}
};

constexpr int kEvalStackSize = 100;
constexpr int kMaxInlineContexts = 10;
constexpr int kMaxFormulaNesting = 20;

// Code block header words.
constexpr int kCodeLength = 0, kCodeReturnPos = 1, kCodeRunState = 2, kCodeEntryFlag = 3, kCodeStart = 4;

// CurrentEntry (the entry at which series references are evaluated, T) and
// PanelLagCheck live with the series table (core/workspace/series.h).

// A counted loop whose body is a run of statement blocks, each behind a
// statement word, followed by the loop's jump back to its step. Given one,
// RunExpression goes on from a statement's end to the next statement and from
// the last to the loop's next pass itself, as the run loop would (the step, a
// user-break tick for each word passed, the statement's location), while the
// statements run nothing but the machine's own steps and array element
// references; otherwise it stops at a word boundary (resume).
struct StatementRun {
  int64_t statement_word;     // the word before each block
  int64_t* first;             // the first statement's word
  int64_t* jump;              // the loop's jump back, after the last statement
  int64_t* count;             // passes left, counted down by each step
  int64_t step;               // added to the index by each step
  int32_t* index;
  int64_t** statement_start;  // set to each statement's word when it starts
  int64_t** position;         // likewise
  int64_t* resume;            // out: the word the caller goes on from
  bool own_steps_only;        // out: false when the last statement needed other steps
};

// Runs the block; its value is left in the cell just above the caller's stack top.
// Returns the result type: a type code, 0x4000 for a code copy (op::CopyBlock), -1 for
// a started element iteration, 0 when an undefined series reference ended the run.
// With a run, the block is one of its statements (value and type are the last one's).
int RunExpression(int64_t* block, StatementRun* run = nullptr);
bool PrepareCodeBlock(int64_t* block);
void ResetEvalStack();

// The machine's stack: cells[top] is the top cell (-1: empty); one spare cell
// above the last takes a run's result. Open here so that the handlers' and the
// calls' stack access below compiles to plain loads and stores.
namespace eval_stack {
[[gnu::visibility("hidden")]] extern EvalCell cells[kEvalStackSize + 1];
[[gnu::visibility("hidden")]] extern int top;
}  // namespace eval_stack
inline EvalCell* EvalResultCell() { return &eval_stack::cells[eval_stack::top + 1]; }
inline int EvalStackTop() { return eval_stack::top; }
inline void SetEvalStackTop(int top) { eval_stack::top = top; }

// The temporary level a run uses, by the block's run state: state 2 runs in a
// level of its own (popped when the guard ends), state 1 clears the
// temporary-used flag. Shared by RunExpression and the derivative evaluator.
class RunStateLevel {
 public:
  // Inline: every run of a block passes here, most with nothing to do.
  explicit RunStateLevel(const int64_t* block) {
    const int64_t state = block[kCodeRunState];
    if (state == 2) Open();
    else if (state == 1) ClearTempUsed();
  }
  ~RunStateLevel() {
    if (open_) Close();
  }
  RunStateLevel(const RunStateLevel&) = delete;
  RunStateLevel& operator=(const RunStateLevel&) = delete;
  // True while the run's own level is open.
  bool open() const { return open_; }
  // Pops the run's own level now (before the result is handed back).
  void Close();

 private:
  void Open();
  bool open_ = false;
};

// Stack access for function and operator handlers: offset 0 is the top, -1 below it.
inline EvalCell& EvalCellAt(int offset) { return eval_stack::cells[eval_stack::top + offset]; }
EvalCell& EvalPushCell();
inline void EvalPopCells(int count) { eval_stack::top -= count; }

// Handlers of opcodes the machine leaves to other parts of the system (array operators,
// equations, models, the built-in functions). A handler pops its operands and leaves
// its value in the cell of the first operand (or pushes one when there is none).
// next points at the code word after the opcode.
using EvalHandler = void (*)(int32_t opcode, const int64_t* next);
void RegisterEvalHandler(int32_t opcode, EvalHandler handler);
// The handler registered for the opcode, or null.
EvalHandler RegisteredEvalHandler(int32_t opcode);
// A built-in function of one REAL argument whose handler leaves value(x) as a
// REAL and does nothing else (no error, no storage; value decides what a
// missing argument gives): registered with that handler, so that a DO body
// run without the machine calls the same function while the handler stands.
using RealOfReal = double (*)(double);
void RegisterRealOfRealHandler(int32_t code, EvalHandler handler, RealOfReal value);
// Called by a handler that has taken code words after its own operands (an
// array result computed straight into the store that follows it): the machine
// goes on after them.
void EvalSkipCodeWords(int count);
// The address of element (i, j) of an array (j ignored for one subscript);
// error 601 for an undimensioned array, 624 (with the element's name and the
// array's shape) for an element outside it.
void* EvalArrayElementChecked(const void* array, int i, int j, int subscripts);
// A user FUNCTION call (op::CallUserFunction): handle from the code; the arguments are on the stack.
// True when the call ran nothing but plain steps and left a plain scalar
// (no temporary taken, no instruction run), so that a run of statements may
// go on inside the machine.
using UserFunctionCaller = bool (*)(const void* function);
void SetUserFunctionCaller(UserFunctionCaller caller);

// A user FUNCTION call the machine runs in place, without a nested run: the
// body is a run of statement blocks of the machine's own plain steps (no
// call, no temporary) and the value a plain scalar. enter binds the
// arguments (the top cells, popped), enters the body and returns its first
// statement's block, or null (nothing done) when the call is not of this
// kind. At each statement's end (at: the word after its block) next returns
// the next statement's block, or null once the body has returned and the
// value lies in the new top cell. An error inside the body leaves the call:
// the function's count of calls in progress drops and the caller's local
// frame comes back.
struct InPlaceCall {
  int64_t* caller_frame;
  // Kept by the machine.
  const int64_t* return_ip;
  int64_t* caller_block;
  int caller_base;
};
struct InPlaceCallHooks {
  int64_t* (*enter)(const void* function, InPlaceCall* call);
  int64_t* (*next)(const void* function, InPlaceCall* call, int64_t* at);
  // An error has ended the call inside its body: what the call holds goes.
  void (*unwind)(const void* function, InPlaceCall* call);
};
void SetInPlaceCallHooks(InPlaceCallHooks hooks);

// Scalar conversions the machine performs.
bool EvalTypesConvertible(int actual, int wanted);
void EvalConvertCell(int wanted, int offset);

// Makes the machine the sample ranges' expression runner (done at start-up).
void InstallExpressionRunner();

// The element iterator (op::StartElementIteration).
struct ElementIterator {
  const char* data = nullptr;
  int remaining = 0;
  int requested = 0;
  int element_type = 0;
  int element_size = 0;
  bool by_reference = false;
};
void ElementIteratorStart(const void* array, int requested, ElementIterator* it);
int ElementIteratorNext(ElementIterator* it);
ElementIterator* CurrentElementIterator();
