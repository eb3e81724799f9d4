// The program compiler: compile levels, compiler statements, blocks, labels and
// branches; and the run loop that executes the compiled program code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DynArray;

// A parameter or option slot of a procedure's local area: four words
// [declared type][address of the value][type of the bound value][own storage].
struct ProcSlotInfo {
  int32_t pos = 0;       // position of the slot in the local area
  int32_t own_pos = -1;  // position of its own storage in the local area, -1 none
  uint16_t type = 0;     // declared type code
  bool by_address = false;
};

// A LOC variable kept inline in the local area.
struct ProcLocalInfo {
  int32_t pos = 0;
  uint16_t type = 0;
  std::string name;
};

// The words of a finished block. The compile buffer's block is taken over when
// the compilation ends, so that a long block is not copied; copies are made
// only on request (a recursive call runs its own copy).
class CodeWords {
 public:
  CodeWords() = default;
  CodeWords(const CodeWords& other) { assign(other.begin(), other.end()); }
  CodeWords& operator=(const CodeWords& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  ~CodeWords();
  void assign(const int64_t* first, const int64_t* last);
  // Takes the word array's block and count; the array is left empty.
  void Adopt(DynArray* words);
  int64_t* data() { return words_; }
  const int64_t* data() const { return words_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int64_t* begin() { return words_; }
  int64_t* end() { return words_ + size_; }
  const int64_t* begin() const { return words_; }
  const int64_t* end() const { return words_ + size_; }
  int64_t& operator[](size_t i) { return words_[i]; }
  const int64_t& operator[](size_t i) const { return words_[i]; }

 private:
  int64_t* words_ = nullptr;
  size_t size_ = 0;
};

// What a call of a procedure does beyond copying its local area, worked out by
// its first call (the run loop's; the record is complete by then).
struct ProcCallPlan {
  // How a piece of the new frame is made: a plain INTEGER, REAL, COMPLEX or
  // LABEL is written directly, anything else goes through the variable layer.
  enum How : uint8_t { kInteger, kReal, kComplex, kLabel, kGeneral };
  struct Init {
    int32_t pos;
    uint16_t type;
    How how;
    const char* name;  // a local's name for the variable layer, else null
  };
  struct Free {
    int32_t pos;
    uint16_t type;
  };
  // A parameter or option slot: [declared type][address][bound type][own storage].
  struct Slot {
    int32_t pos;
    int32_t own_pos;  // -1 none
    uint16_t type;    // the declared type without its flags
    How how;
  };
  // An OPTION record of the code: [next][slot][given][key][kind][default...][choices].
  struct Option {
    int32_t pos;
    int32_t slot;
    int64_t key;
    int64_t kind;
    int64_t default_at;  // offset of the default's code block, -1 none
    int64_t choices_at;
    int32_t n_choices;
  };
  // A parameter (a FUNCTION's from its first argument on): copy_type is the
  // type (INTEGER or REAL) of a value that binds by a plain copy into the
  // slot's own storage, 0 when the parameter binds otherwise; by_address
  // marks a parameter passed by address.
  struct Arg {
    int32_t pos;
    int32_t own_pos;
    uint16_t copy_type;
    bool by_address;  // an INTEGER or REAL variable binds by its address
  };
  ProcCallPlan() = default;
  // The locals' names point into the record: a copied or moved record works
  // out its own plan.
  ProcCallPlan(const ProcCallPlan&) {}
  ProcCallPlan& operator=(const ProcCallPlan&) {
    Clear();
    return *this;
  }
  void Clear() {
    ready = false;
    lean = false;
    straight = false;
    temp_free = false;
    in_place = false;
    nargs = 0;
    locals.clear();
    slots.clear();
    frees.clear();
    options.clear();
    args.clear();
    real_args = false;
    value_expression.clear();
    value_block = nullptr;
    value_statement_end = -1;
    value_end = nullptr;
    value_return = nullptr;
    direct_expression.clear();
    direct_block = nullptr;
    direct_end = nullptr;
    first = nullptr;
    frame = nullptr;
    real_to[0] = real_to[1] = nullptr;
  }
  bool ready = false;
  // Every piece of the frame is a plain scalar (or a by-address slot), the
  // frame chains nothing and there are no options: each call sets every piece
  // anew, so a call that is not recursive runs on the local area itself.
  bool lean = false;
  // The body is a run of expression statements ending in its return.
  bool straight = false;
  // Straight, and no statement can take a temporary (loads, constants,
  // INTEGER and REAL arithmetic, scalar stores): a FUNCTION call needs no
  // temporary level of its own.
  bool temp_free = false;
  // A FUNCTION, lean and temp_free, with an INTEGER or REAL value and at
  // least one statement: the machine may run its calls in place.
  bool in_place = false;
  std::vector<Init> locals;  // the LOC variables
  std::vector<Slot> slots;   // parameters, then option slots
  std::vector<Free> frees;   // arrays and strings that go with the frame
  std::vector<Option> options;
  std::vector<Arg> args;
  int32_t nargs = 0;  // args.size()
  bool real_args = false;  // every argument binds by a plain copy of a REAL
  // In place, a body that is one assignment of an expression to the value
  // ("COMPUTE F = X*3-2") runs the expression alone: its result is the
  // value, left where the call's value goes, with no store and no reload.
  // Empty (value_block null) for any other body. The statement ends at
  // value_statement_end (a position in the record's code).
  std::vector<int64_t> value_expression;
  int64_t* value_block = nullptr;  // value_expression's words
  int64_t value_statement_end = -1;
  int64_t* value_end = nullptr;     // the word after value_block, where its run ends
  int64_t* value_return = nullptr;  // the record's code at value_statement_end
  // The value's expression for a frame bound in place (every argument copied
  // into its own storage, as in_place_bound says): each argument's value is
  // read from that storage by its address, as a global's, not through the
  // frame. Empty (direct_block null) unless every argument binds by a copy.
  std::vector<int64_t> direct_expression;
  int64_t* direct_block = nullptr;
  int64_t* direct_end = nullptr;
  int64_t* first = nullptr;  // the body's first statement in the record's code
  int64_t* frame = nullptr;  // the local area, the frame of a call run in place
  // With real_args, the own storage of the first two arguments.
  double* real_to[2] = {nullptr, nullptr};
};

// A compiled procedure, user function or block typed at top level.
struct ProcRecord {
  std::string name;
  bool is_function = false;
  bool defined = false;  // the code is complete
  bool is_block = false;
  CodeWords code;  // header, statements, local area
  // The line table: {code position, line} of each statement, in code order.
  // Header word 4 gives the position where the code ends.
  std::vector<int32_t> lines;
  int32_t local_start = 0;
  int32_t local_length = 0;
  std::vector<ProcSlotInfo> params;  // a function's value first
  std::vector<ProcLocalInfo> locals;
  std::vector<ProcSlotInfo> option_slots;
  int32_t active = 0;  // activations running now
  // The local area's slots are bound as the last FUNCTION call run in place
  // bound them (addresses of their own storage, plain types): the next such
  // call writes only the values. Any other binding of the area clears it.
  bool in_place_bound = false;
  bool value_ready = false;  // a FUNCTION's object value (series, equation ...) is made
  // A block typed at top level: the local frame current when it began, put
  // back when the block's code goes (the frame must not point into it then).
  int64_t* outer_frame = nullptr;
  ProcCallPlan plan;
};

// Hooks into the top-level loop; called once at start.
void InstallProgramCompiler();
void InstallRunLoop();
// Run-time DIM (prog::RunDimension), installed by the programming instructions.
extern void (*g_run_dimension)();

// Compiler side.
void StartCompileIfStatement(int32_t code);
void CompileStep();
void FreeCompileLevels();
void ResetCompileLevels();
int CompileNestingKind();
// Takes the instruction's own three words off the code again.
void DropInstructionWords(bool uncount);
// Counts one executable statement that an instruction appended itself (run-time DIM).
void CountCompiledStatement();
bool CompilationOpen();
DynArray* CurrentCompileCode();
// The open level's local area and procedure (null when a block is compiled).
DynArray* CurrentLocalArea();
ProcRecord* CurrentCompiledProcedure();
bool CompilingProcedure();
// Reserves words in the local area of the open level; returns the position.
int32_t ReserveLocalWords(int32_t words);
// Chains a LOC object (its type and position in the local area) onto the list
// headed by word 0 of the open level's local area; each link is
// [next link][type][position of the object's storage], 0 ending the chain.
void LinkLocalForRegistration(uint16_t type, int32_t pos);
// Registers the chained local series and equations of a procedure's frame (a copy of its
// local area) with their tables when the procedure starts, and takes them out
// again when it ends.
void RegisterProcedureLocals(int64_t* frame);
void UnregisterProcedureLocals(int64_t* frame);
// Appends the expression code last compiled to the open level's code.
void AppendExpressionToCode();
// Opens a block of an instruction that compiles a body of its own (FIND's
// block 99): END appends [2][first] and patches the word at second to the
// position after it.
void PushCompileBlock(int32_t code, bool loop, bool explicit_, int32_t first, int32_t second);

// Run side.
void RunCompiledCode(bool nested);
void RunTopLevelCode();
// Runs a procedure with its arguments bound as the call pieces describe.
void ExecuteInstruction();
void EndInstruction();
// Each statement of compiled code prints its position and the seconds since the trace began.
void SetTimingTrace(bool on);
void HaltInstruction();
bool LoadProcedureSource(const char* name);
ProcRecord* NewProcRecord();
// Reads a compiled expression block at the run position and runs it.
int RunCodeExpression();
