// The run loop for compiled program code, procedure and user-function calls,
// the procedure source loader, END and HALT.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/base/hooks.h"
#include "core/workspace/reserved.h"
#include "core/workspace/arrays.h"
#include "core/io/charinput.h"
#include "core/base/dynarray.h"
#include "core/base/errors.h"
#include "core/lang/evaluator.h"
#include "core/lang/exprcompile.h"
#include "core/lang/exprhost.h"
#include "core/io/fieldtokens.h"
#include "core/lang/formulas.h"
#include "core/lang/opcodes.h"
#include "core/io/inputstack.h"
#include "core/program/instable.h"
#include "core/io/iounits.h"
#include "core/base/mem.h"
#include "core/base/missing.h"
#include "core/program/options.h"
#include "core/program/optionwords.h"
#include "core/base/output.h"
#include "core/program/params.h"
#include "core/program/progcodes.h"
#include "core/program/progcompile.h"
#include "core/base/pump.h"
#include "core/workspace/symbols.h"
#include "core/program/toplevel.h"
#include "core/base/typecodes.h"

namespace {
// ---- DOFOR state ---------------------------------------------------------------
struct DoForState {
  uint16_t type = 0;
  int32_t elem = 0;
  int32_t storage = 0;
  bool by_address = false;
  void* index = nullptr;
  std::vector<char> values;
  std::vector<std::string> strings;
  int32_t remaining = 0;
  size_t next = 0;
  char* from = nullptr;  // where the current value came from
  std::vector<char> saved;
  std::string saved_text;
};

bool IsString(uint16_t type) { return (type & 0xFFF) == kTypeString; }

void StoreIndexBack(DoForState* s) {
  if (!s->from || s->by_address) return;
  if (IsString(s->type)) return;
  std::memcpy(s->from, s->index, static_cast<size_t>(s->elem));
}

// The states of the DOFOR loops under way. The code holds a state's address while its
// loop runs; a loop left by an error or a reset leaves its state here, and the error
// reset and the interpreter reset, after which no such loop can go on, free them.
std::vector<std::unique_ptr<DoForState>> g_dofor_states;

DoForState* NewDoForState() {
  g_dofor_states.push_back(std::make_unique<DoForState>());
  return g_dofor_states.back().get();
}

void ReleaseDoForState(DoForState* s) {
  for (auto it = g_dofor_states.begin(); it != g_dofor_states.end(); ++it)
    if (it->get() == s) {
      g_dofor_states.erase(it);
      return;
    }
}

void ReleaseAllDoForStates() { g_dofor_states.clear(); }

void DoForExit(DoForState* s) {
  StoreIndexBack(s);
  if (IsString(s->type)) HostSetString(s->index, s->saved_text.c_str());
  else std::memcpy(s->index, s->saved.data(), s->saved.size());
  ReleaseDoForState(s);
}

bool TakesValueTest() {
  const EvalCell* c = EvalResultCell();
  switch (c->type & 0xFFF) {
    case kTypeInteger: return c->i != 0;
    case kTypeReal: return !IsValidValue(c->d) || c->d != 0.0;
    default: return true;
  }
}

int RunBlockAt(int64_t*& ip) {
  int64_t* block = ip;
  ip += block[kCodeLength];
  return RunExpression(block);
}

// RunBlockAt for the blocks of a call's arguments. A lone REAL constant, or a
// lone INTEGER or REAL variable passed by address, is left in the result cell
// as the machine leaves it, without a run of the machine. The stack's top is
// the same for every argument of a call: where its result cell lies and
// whether a push fits are found once.
class ArgumentRunner {
 public:
  ArgumentRunner() : result_(EvalResultCell()), room_(EvalStackTop() + 1 < kEvalStackSize) {}
  // Runs the block at ip and moves ip past it; cell gets the result cell.
  int Run(int64_t*& ip, const EvalCell** cell) {
    const int64_t* block = ip;
    const int64_t* w = block + kCodeStart;
    if (room_ && block[kCodeRunState] == 0 && block[kCodeLength] >= kCodeStart + 4 && w[3] == op::End) {
      bool taken = true;
      switch (w[0]) {
        case op::PushRealConstant:
          std::memcpy(&result_->d, &w[1], sizeof(double));
          result_->type = kTypeReal;
          break;
        case op::PushGlobal:
          taken = w[2] == (kTypeReal | 0x2000) || w[2] == (kTypeInteger | 0x2000);
          if (taken) {
            result_->p = reinterpret_cast<void*>(static_cast<intptr_t>(w[1]));
            result_->type = static_cast<int32_t>(w[2]);
          }
          break;
        default: taken = false;
      }
      if (taken) {
        ip += block[kCodeLength];
        *cell = result_;
        return result_->type;
      }
    }
    const int type = RunBlockAt(ip);
    *cell = EvalResultCell();
    return type;
  }

 private:
  EvalCell* result_;
  bool room_;
};

std::string RunTextAt(int64_t*& ip) {
  const int type = RunBlockAt(ip);
  const EvalCell* c = EvalResultCell();
  return (type & 0xFFF) == kTypeString && c->s ? std::string(c->s) : std::string();
}

// A MENU block: its title at ip, then the link to the first CHOICE. Each
// CHOICE holds the link to the next (0 ends), its text and its body. The menu
// is offered through the user interface; the chosen item's number goes to
// %MENUSTATUS and its body is returned (null when cancelled). ip is left at
// the first-choice link.
int64_t* RunChoiceMenuAt(int64_t*& ip, int64_t* begin) {
  constexpr size_t kMaxChoices = 12;
  InterpreterGuiHooks& gui = GuiHooks();
  gui.begin_choice_menu(RunTextAt(ip).c_str());
  std::vector<int64_t*> bodies;
  for (int64_t link = ip[0]; link != 0 && bodies.size() < kMaxChoices;) {
    int64_t* p = begin + link;
    link = p[0];
    ++p;
    gui.add_choice_item(RunTextAt(p).c_str());
    bodies.push_back(p);
  }
  const int32_t choice = gui.run_choice_menu(0);
  SetReservedValue("%MENUSTATUS", choice);
  return choice >= 1 && static_cast<size_t>(choice) <= bodies.size() ? bodies[static_cast<size_t>(choice) - 1] : nullptr;
}

int32_t RunIntegerAt(int64_t*& ip) {
  const int type = RunBlockAt(ip);
  const EvalCell* c = EvalResultCell();
  if ((type & 0xFFF) == kTypeReal) return static_cast<int32_t>(c->d);
  return c->i;
}

void AppendDoForValue(DoForState* s, const EvalCell& c, int type) {
  const size_t at = s->values.size();
  s->values.resize(at + static_cast<size_t>(s->elem));
  char* dst = s->values.data() + at;
  const int plain = type & 0xFFF;
  if (IsString(s->type)) {
    const char* text = (plain == kTypeString) ? (c.s ? c.s : "") : "";
    s->strings.emplace_back(text);
    std::memset(dst, 0, static_cast<size_t>(s->elem));
    const int32_t k = static_cast<int32_t>(s->strings.size()) - 1;
    std::memcpy(dst, &k, 4);
    return;
  }
  if (s->by_address) {
    std::memcpy(dst, &c.p, sizeof(void*) < static_cast<size_t>(s->elem) ? sizeof(void*) : static_cast<size_t>(s->elem));
    return;
  }
  if ((s->type & 0xFFF) == kTypeReal && plain == kTypeInteger) {
    const double d = c.i;
    std::memcpy(dst, &d, 8);
    return;
  }
  std::memcpy(dst, &c.i, static_cast<size_t>(s->elem));
}

// Ranges a TO b in lists of integers, equations and series become their
// members (errors 508 and 509 for a misplaced TO or a backward range).
void ExpandListRanges(DoForState* s) {
  const uint16_t type = s->type & 0xFFF;
  if (!ListTypeHasRanges(type)) return;
  const bool integer = type == kTypeInteger;
  const size_t elem = static_cast<size_t>(s->elem);
  const size_t n = s->values.size() / elem;
  std::vector<int64_t> items(n);
  for (size_t k = 0; k < n; ++k) {
    const char* at = s->values.data() + k * elem;
    if (integer) {
      int32_t v = 0;
      std::memcpy(&v, at, 4);
      items[k] = v;
    } else {
      void* p = nullptr;
      std::memcpy(&p, at, std::min(sizeof p, elem));
      items[k] = static_cast<int64_t>(reinterpret_cast<intptr_t>(p));
    }
  }
  const std::vector<int64_t> out = ExpandObjectList(type, items.data(), static_cast<int32_t>(n), false);
  s->values.assign(out.size() * elem, 0);
  for (size_t k = 0; k < out.size(); ++k) {
    char* at = s->values.data() + k * elem;
    if (integer) {
      const auto v = static_cast<int32_t>(out[k]);
      std::memcpy(at, &v, 4);
    } else {
      void* p = reinterpret_cast<void*>(static_cast<intptr_t>(out[k]));
      std::memcpy(at, &p, std::min(sizeof p, elem));
    }
  }
}

DoForState* DoForSetup(int64_t*& ip) {
  DoForState* s = NewDoForState();
  try {
    s->type = static_cast<uint16_t>(ip[0]);
    s->elem = static_cast<int32_t>(ip[1]);
    const int64_t count = ip[2];
    ip += 3;
    RunBlockAt(ip);
    s->index = EvalResultCell()->p;
    for (int64_t k = 0; k < count; ++k) {
      const int type = RunBlockAt(ip);
      if (type == -1) {
        ElementIterator* it = CurrentElementIterator();
        for (;;) {
          const int t = ElementIteratorNext(it);
          if (t <= 0) break;
          AppendDoForValue(s, *EvalResultCell(), t);
        }
        continue;
      }
      AppendDoForValue(s, *EvalResultCell(), type);
    }
    // ip is at the DoForStep; its words give the sizes.
    s->storage = static_cast<int32_t>(ip[6]);
    s->by_address = ip[7] != 0;
    ExpandListRanges(s);
    s->remaining = static_cast<int32_t>(s->values.size() / static_cast<size_t>(s->elem));
    if (IsString(s->type)) {
      s->saved_text = HostStringText(s->index);
    } else {
      const size_t n = s->by_address ? static_cast<size_t>(s->storage) : static_cast<size_t>(s->elem);
      s->saved.assign(static_cast<char*>(s->index), static_cast<char*>(s->index) + n);
    }
  } catch (...) {
    ReleaseDoForState(s);
    throw;
  }
  return s;
}

// One DOFOR pass: false when no value remains.
bool DoForStep(DoForState* s) {
  if (s->remaining <= 0) return false;
  StoreIndexBack(s);
  char* value = s->values.data() + s->next * static_cast<size_t>(s->elem);
  if (IsString(s->type)) {
    int32_t k = 0;
    std::memcpy(&k, value, 4);
    HostSetString(s->index, s->strings[static_cast<size_t>(k)].c_str());
  } else if (s->by_address) {
    void* object = nullptr;
    std::memcpy(&object, value, sizeof(void*));
    if (object) std::memcpy(s->index, object, static_cast<size_t>(s->storage));
  } else {
    std::memcpy(s->index, value, static_cast<size_t>(s->elem));
  }
  s->from = value;
  ++s->next;
  --s->remaining;
  return true;
}

// ---- instructions in compiled code ------------------------------------------------
struct SlotSwap {
  OptionBlock block;
  OptionBlock* saved_block;
  ParameterSlotState* saved_slots;
  int32_t code, index;
  char name[4];
  SlotSwap() : saved_block(SetCurrentOptionBlock(&block)), saved_slots(SaveParameterSlots()) {
    code = CurrentInstructionCode;
    index = CurrentInstructionIndex;
    std::memcpy(name, CurrentInstructionName, 4);
  }
  ~SlotSwap() {
    RestoreParameterSlots(saved_slots);
    SetCurrentOptionBlock(saved_block);
    CurrentInstructionCode = code;
    CurrentInstructionIndex = index;
    std::memcpy(CurrentInstructionName, name, 4);
  }
};

// The instruction that is running, kept over a procedure call.
struct InstructionNameSwap {
  int32_t code, index;
  char name[4];
  InstructionNameSwap() : code(CurrentInstructionCode), index(CurrentInstructionIndex) {
    std::memcpy(name, CurrentInstructionName, 4);
  }
  ~InstructionNameSwap() {
    CurrentInstructionCode = code;
    CurrentInstructionIndex = index;
    std::memcpy(CurrentInstructionName, name, 4);
  }
};

void DispatchCompiledCall();

void RunInstructionWord(int64_t w, int64_t* ip) {
  CurrentCodeBlock& cc = CurrentCode();
  InstructionRecord& r = InstructionTable()[w];
  if (r.handler == ExecuteInstruction && ip[0] == 0 && ip[1] == 0) {
    // A procedure call with no options or parameters of its own: neither the
    // call nor anything in the body reads the instruction's options or
    // parameter slots (each instruction of the body sets up its own), so the
    // caller's stay as they are instead of being saved, cleared and restored.
    InstructionNameSwap names;
    CurrentInstructionIndex = static_cast<int32_t>(w);
    CurrentInstructionCode = r.code;
    std::memcpy(CurrentInstructionName, r.name, 4);
    cc.position = ip + 2;
    DispatchCompiledCall();
    return;
  }
  SlotSwap swap;
  CurrentInstructionIndex = static_cast<int32_t>(w);
  CurrentInstructionCode = r.code;
  std::memcpy(CurrentInstructionName, r.name, 4);
  int64_t pos = ip - cc.begin;
  LoadCompiledOptions(InstructionOptions(r), cc.begin, &pos);
  LoadCompiledParameters(cc.begin, &pos);
  cc.position = cc.begin + pos;
  DispatchInstruction();
}

bool g_timing_trace = false;
CurrentCodeBlock* const g_current_code = &CurrentCode();
std::chrono::steady_clock::time_point g_trace_start;
int64_t* g_statement_start = nullptr;  // the statement being run, for the error location

// A DO body made only of statements, ending in the jump back to the DoStep (the
// body starts right after the DoStep's words): the run for the machine.
bool DoBodyRun(CurrentCodeBlock& cc, int64_t* first, StatementRun* run) {
  int64_t* const step = first - 5;
  int64_t* w = first;
  while (*w == prog::Evaluate) w += 1 + w[1 + kCodeLength];
  if (w[0] != prog::Jump || cc.begin + w[1] != step) return false;
  run->statement_word = prog::Evaluate;
  run->first = first;
  run->jump = w;
  run->count = &step[1];
  run->step = step[2];
  run->index = reinterpret_cast<int32_t*>(step[3]);
  run->statement_start = &g_statement_start;
  run->position = &cc.position;
  run->resume = nullptr;
  run->own_steps_only = true;
  return true;
}
}  // namespace

// Hook for run-time DIM, set by the programming instructions.
void (*g_run_dimension)() = nullptr;

int RunCodeExpression() {
  CurrentCodeBlock& cc = CurrentCode();
  int64_t* ip = cc.position;
  const int type = RunBlockAt(ip);
  cc.position = ip;
  return type;
}

void RunCompiledCode(bool nested) {
  const int temp_level = MemCurrentLevel();
  // The temporary pool's serial after the last release: while it stands, the
  // pool is as that release left it and there is nothing to release.
  constexpr uint64_t kNotReleased = UINT64_MAX;
  uint64_t released_at = MemTempLevelClean() ? MemTempSerial() : kNotReleased;
  CurrentCodeBlock& cc = CurrentCode();
  // The position stays in ip from word to word; cc.position is written after
  // each word for those who read it, and read back where others move it.
  int64_t* ip = cc.position;
  // The last DO body found not to run inside the machine (its first statement's word).
  const int64_t* not_a_run = nullptr;
  while (GetInterpreterMode() == kModeRunning && !QuitFlag) {
    g_statement_start = ip;
    const int64_t w = *ip++;
    if (g_timing_trace) {
      const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - g_trace_start);
      OutputPrintf("%8ld: %ld\n", static_cast<int32_t>(ip - 1 - cc.begin), static_cast<int32_t>(seconds.count()));
    }
    // Jumps and loop steps allocate nothing and run no user code: the release
    // waits for the next statement.
    if (w != prog::Jump && w != prog::DoStep && MemTempSerial() != released_at) {
      MemPopTempTo(temp_level);
      released_at = MemTempSerial();
    }
    // Every word polls, jumps and loop steps too: a loop that runs nothing else
    // still stops on a user break.
    PumpTick();
    if (w >= prog::kFirstInstructionIndex && w < InstructionTableSize()) {
      RunInstructionWord(w, ip);
      ip = cc.position;
      continue;
    }
    switch (w) {
      case prog::CardsData:
      case prog::HashData:
      case prog::NumericData:
      case prog::OtherData:
        ReportWarning(1015);
        ip = ip - 1 + ip[0];
        break;
      case prog::Evaluate:
        // The first statement of a DO body: the body runs inside the machine
        // while it can (see StatementRun).
        // A body that cannot is remembered (what a statement needs does not change).
        // The code's six header words come first, so ip[-6] is inside it.
        if (ip[-6] == prog::DoStep && ip - 1 != not_a_run && !g_timing_trace && ip[kCodeRunState] == 0) {
          StatementRun run;
          if (DoBodyRun(cc, ip - 1, &run)) {
            RunExpression(ip, &run);
            if (!run.own_steps_only) not_a_run = ip - 1;
            ip = run.resume;
            break;
          }
          not_a_run = ip - 1;
        }
        RunBlockAt(ip);
        break;
      case prog::Jump:
      case prog::JumpAlso: ip = cc.begin + ip[0]; break;
      case prog::JumpIfFalse: ip = TakesValueTest() ? ip + 1 : cc.begin + ip[0]; break;
      case prog::JumpIfTrue: ip = TakesValueTest() ? cc.begin + ip[0] : ip + 1; break;
      case prog::Return:
        PopInputSource();
        if (nested) return;
        ip = cc.position;
        continue;
      case prog::DoSetup: {
        RunBlockAt(ip);
        auto* index = static_cast<int32_t*>(EvalResultCell()->p);
        const int32_t start = RunIntegerAt(ip);
        const int32_t end = RunIntegerAt(ip);
        int32_t step = 1;
        int64_t count = 0;
        if (*ip++ == 0) {
          count = static_cast<int64_t>(end) - start + 1;
        } else {
          step = RunIntegerAt(ip);
          if (step == 0) RaiseSyntaxError(1012);
          if ((end < start && step > 0) || (start < end && step < 0)) count = -1;
          else count = (static_cast<int64_t>(end) - start) / step + 1;
        }
        if (index) *index = start;
        // ip is at the DoStep: count, step, index address, exit.
        if (count < 1 || !index) {
          ip = cc.begin + ip[4];
          break;
        }
        ip[1] = count;
        ip[2] = step;
        ip[3] = reinterpret_cast<int64_t>(index);
        ip += 5;
        break;
      }
      case prog::DoStep: {
        if (--ip[0] < 1) {
          ip = cc.begin + ip[3];
          break;
        }
        *reinterpret_cast<int32_t*>(ip[2]) += static_cast<int32_t>(ip[1]);
        ip += 4;
        break;
      }
      case prog::DoForSetup: {
        DoForState* s = DoForSetup(ip);
        ip[4] = reinterpret_cast<int64_t>(s);
        ++ip;  // now as DoForStep
        [[fallthrough]];
      }
      case prog::DoForStep: {
        auto* s = reinterpret_cast<DoForState*>(ip[3]);
        if (DoForStep(s)) {
          ip = cc.begin + ip[0];
        } else {
          ip[3] = 0;
          const int64_t exit = ip[2];
          DoForExit(s);
          ip = cc.begin + exit;
        }
        break;
      }
      case prog::DoForExit: {
        auto* s = reinterpret_cast<DoForState*>(ip[1]);
        ip[1] = 0;
        const int64_t exit = ip[0];
        if (s) DoForExit(s);
        ip = cc.begin + exit;
        break;
      }
      case prog::Menu: {
        cc.position = ip;
        int64_t* const body = RunChoiceMenuAt(ip, cc.begin);
        ++ip;  // past the first-choice link: the MENU's exit jump
        if (body) ip = body;
        break;
      }
      case prog::ReturnToCaller: cc.position = ip; return;
      case prog::RunDimension:
        cc.position = ip;
        if (g_run_dimension) g_run_dimension();
        ip = cc.position;
        break;
      default: RaiseError(1016, static_cast<int32_t>(w));
    }
    cc.position = ip;
  }
}

void RunTopLevelCode() { RunCompiledCode(false); }

namespace {
// RunCompiledCode(true) for a body of expression statements ending in its
// return: the same work per statement without the general dispatch.
// Without release, the body runs on its caller's temporary level and takes
// nothing from it, so there is nothing to release (the timing trace, whose
// run loop would release, is off then).
template <bool kRelease>
void RunStraightBody() {
  const int temp_level = kRelease ? MemCurrentLevel() : 0;
  constexpr uint64_t kNotReleased = UINT64_MAX;
  uint64_t released_at = kRelease && MemTempLevelClean() ? MemTempSerial() : kNotReleased;
  CurrentCodeBlock& cc = CurrentCode();
  int64_t* ip = cc.position;
  while (GetInterpreterMode() == kModeRunning && !QuitFlag) {
    if (kRelease && g_timing_trace) {
      RunCompiledCode(true);  // goes on from cc.position, which is ip
      return;
    }
    g_statement_start = ip;
    const int64_t w = *ip++;
    if (kRelease && MemTempSerial() != released_at) {
      MemPopTempTo(temp_level);
      released_at = MemTempSerial();
    }
    PumpTick();
    if (w != prog::Evaluate) {  // the return
      PopInputSource();
      return;
    }
    RunBlockAt(ip);
    cc.position = ip;
  }
}

inline void RunCallBody(const ProcRecord* rec) {
  if (rec->plan.straight) RunStraightBody<true>();
  else RunCompiledCode(true);
}
}  // namespace

// ---- procedure calls -------------------------------------------------------------
namespace {
// The frame, the code copy of a recursive call and the OPTION flags of each
// call in progress. Calls nest, so the n-th call in progress takes the n-th
// store, whose buffers keep their capacity: a call allocates nothing once the
// stores have grown to its size.
struct CallStore {
  std::vector<int64_t> frame;
  std::vector<int64_t> code_copy;
  std::vector<char> given;
};
std::vector<std::unique_ptr<CallStore>> g_call_stores;
size_t g_calls_in_progress = 0;

CallStore& StoreAtDepth(size_t depth) {
  while (g_call_stores.size() <= depth) g_call_stores.push_back(std::make_unique<CallStore>());
  return *g_call_stores[depth];
}

ProcCallPlan::How HowToInit(uint16_t type) {
  switch (type & kTypeMask) {
    case kTypeInteger: return ProcCallPlan::kInteger;
    case kTypeReal: return ProcCallPlan::kReal;
    case kTypeComplex: return ProcCallPlan::kComplex;
    case kTypeLabel: return ProcCallPlan::kLabel;
    default: return ProcCallPlan::kGeneral;
  }
}

// The plain scalars' initial values, written here; a general piece is left
// alone. It calls nothing, so a call's fast path (whose lean plan has no
// general pieces) keeps its values in the registers a call may clobber.
inline void InitPlainFramePiece(ProcCallPlan::How how, void* storage) {
  switch (how) {
    case ProcCallPlan::kInteger: *static_cast<int32_t*>(storage) = 0; return;
    case ProcCallPlan::kReal: std::memcpy(storage, &MissingValue, sizeof(double)); return;
    case ProcCallPlan::kComplex: std::memset(storage, 0, 16); return;
    case ProcCallPlan::kLabel: std::memset(storage, ' ', 16); return;
    case ProcCallPlan::kGeneral: return;
  }
}

// VarInitStorage for the permanent pool, with the plain scalars written here.
inline void InitFramePiece(ProcCallPlan::How how, uint16_t type, void* storage) {
  if (how == ProcCallPlan::kGeneral) VarInitStorage(type, storage, kPoolPermanent);
  else InitPlainFramePiece(how, storage);
}

bool GoesWithFrame(uint16_t type) {
  const auto plain = static_cast<TypeCode>(type & kTypeMask);
  return (AggregateAttributes(TypeAggregate(plain)) & kAggIsArray) || plain == kTypeString;
}

// Whether an expression block can take no temporary: it holds nothing but
// loads, constants, INTEGER and REAL arithmetic and comparisons and scalar
// stores (no call, no string, array or object, no warning).
bool TakesNoTemporaries(const int64_t* block) {
  const int64_t* ip = block + kCodeStart;
  const int64_t* end = block + block[kCodeLength];
  while (ip < end) {
    switch (*ip++) {
      case op::End: return true;
      case op::NoConversion: case op::ConversionImpossible: case op::NoPrologue: case op::NoAction:
      case op::Discard: case op::Pop: case op::FetchReal: case op::FetchInteger:
      case op::AddInteger: case op::SubInteger: case op::MulInteger: case op::NegInteger:
      case op::AddReal: case op::SubReal: case op::MulReal: case op::DivReal: case op::NegReal:
      case op::EqInteger: case op::NeInteger: case op::GeInteger: case op::GtInteger: case op::LeInteger:
      case op::LtInteger:
      case op::EqReal: case op::NeReal: case op::GeReal: case op::GtReal: case op::LeReal: case op::LtReal:
      case op::AssignInteger: case op::AssignReal:
        break;
      case op::PushIntegerConstant: case op::PushLocalValue: case op::IntegerToReal: ip += 1; break;
      case op::PushRealConstant: case op::PushGlobal: case op::PushLocalAddress: ip += 2; break;
      default: return false;
    }
  }
  return false;
}

// A body run in place that is one statement assigning an expression to the
// value: the expression as a block of its own, without the value's reference
// before it and the store after it (plan.value_expression). An expression
// that reads the value itself keeps the statement whole.
void BuildValueExpression(ProcRecord* rec) {
  ProcCallPlan& plan = rec->plan;
  const int64_t* const code = rec->code.data();
  const int64_t at = code[1];
  if (code[at] != prog::Evaluate) return;
  const int64_t* const block = code + at + 1;
  const int64_t end = at + 1 + block[kCodeLength];
  if (code[end] != prog::Return) return;
  const ProcCallPlan::Slot& v = plan.slots[0];
  const int64_t* const ip = block + kCodeStart;
  const int64_t* const ret = block + block[kCodeReturnPos];
  const int64_t assign = v.type == kTypeReal ? op::AssignReal : op::AssignInteger;
  if (ret < ip + 4 || ip[0] != op::PushLocalValue || ip[1] != v.pos || ret[-1] != assign || ret[0] != op::End) return;
  // The body takes no temporary, so only the steps TakesNoTemporaries knows are here.
  for (const int64_t* q = ip + 2; q < ret - 1;) {
    switch (*q++) {
      case op::AssignInteger: case op::AssignReal: case op::Discard: case op::Pop: case op::End: return;
      case op::PushLocalValue:
        if (*q == v.pos) return;
        q += 1;
        break;
      case op::PushLocalAddress:
        if (*q == v.pos) return;
        q += 2;
        break;
      case op::PushIntegerConstant: case op::IntegerToReal: q += 1; break;
      case op::PushRealConstant: case op::PushGlobal: q += 2; break;
      default: break;
    }
  }
  std::vector<int64_t>& e = plan.value_expression;
  e.assign(block, block + kCodeStart);
  e.insert(e.end(), ip + 2, ret - 1);
  e.push_back(op::End);
  e[kCodeLength] = static_cast<int64_t>(e.size());
  e[kCodeReturnPos] = static_cast<int64_t>(e.size()) - 1;
  e[kCodeRunState] = 0;
  plan.value_block = e.data();
  plan.value_statement_end = end;
  plan.value_end = plan.value_block + e[kCodeLength];
  plan.value_return = rec->code.data() + end;
}

// The value's expression with each fetch of an argument's value made a fetch
// from the argument's own storage (plan.direct_expression): what the frame
// bound in place holds there, [address][type], written into the code.
void BuildDirectExpression(ProcRecord* rec) {
  ProcCallPlan& plan = rec->plan;
  if (!plan.value_block) return;
  for (const ProcCallPlan::Arg& a : plan.args)
    if (a.copy_type == 0 || a.own_pos < 0) return;
  int64_t* const frame = rec->code.data() + rec->local_start;
  const int64_t* ip = plan.value_block + kCodeStart;
  const int64_t* const end = plan.value_end;
  std::vector<int64_t>& e = plan.direct_expression;
  e.assign(plan.value_block, plan.value_block + kCodeStart);
  while (ip < end) {
    const int64_t w = *ip++;
    int operands = 0;
    switch (w) {
      case op::PushIntegerConstant: case op::IntegerToReal: operands = 1; break;
      case op::PushRealConstant: case op::PushGlobal: case op::PushLocalAddress: operands = 2; break;
      case op::PushLocalValue: {
        operands = 1;
        if (ip[1] != op::FetchReal && ip[1] != op::FetchInteger) break;
        const ProcCallPlan::Arg* arg = nullptr;
        for (const ProcCallPlan::Arg& a : plan.args)
          if (a.pos == *ip) arg = &a;
        if (!arg) break;
        e.push_back(op::PushGlobal);
        e.push_back(reinterpret_cast<int64_t>(&frame[arg->own_pos]));
        e.push_back(arg->copy_type | 0x2000);
        ip += 1;
        continue;
      }
      default: break;
    }
    e.push_back(w);
    e.insert(e.end(), ip, ip + operands);
    ip += operands;
  }
  e[kCodeLength] = static_cast<int64_t>(e.size());
  e[kCodeReturnPos] = static_cast<int64_t>(e.size()) - 1;
  plan.direct_block = e.data();
  plan.direct_end = plan.direct_block + e.size();
}

[[gnu::noinline]] void BuildCallPlan(ProcRecord* rec) {
  ProcCallPlan& plan = rec->plan;
  plan.Clear();
  for (const ProcLocalInfo& l : rec->locals) {
    const ProcCallPlan::How how = HowToInit(l.type);
    // A plain scalar has no object name to set, unless its base type is a named object.
    const bool named = how == ProcCallPlan::kGeneral ||
                       (BaseTypeAttributes(static_cast<TypeCode>(l.type & kTypeMask)) & (kBaseNamedObject | kBaseNamedObject2));
    plan.locals.push_back({l.pos, l.type, named ? ProcCallPlan::kGeneral : how, l.name.c_str()});
  }
  for (const std::vector<ProcSlotInfo>* slots : {&rec->params, &rec->option_slots})
    for (const ProcSlotInfo& s : *slots) {
      const auto type = static_cast<uint16_t>(s.type & kTypeMask);
      plan.slots.push_back({s.pos, s.own_pos, type, HowToInit(type)});
    }
  for (const ProcLocalInfo& l : rec->locals)
    if (GoesWithFrame(l.type)) plan.frees.push_back({l.pos, l.type});
  for (const std::vector<ProcSlotInfo>* slots : {&rec->params, &rec->option_slots})
    for (const ProcSlotInfo& s : *slots)
      if (s.own_pos >= 0 && GoesWithFrame(s.type)) plan.frees.push_back({s.own_pos, s.type});
  int64_t* code = rec->code.data();
  for (int64_t r = code[5]; r; r = code[r]) {
    ProcCallPlan::Option o{};
    o.pos = static_cast<int32_t>(r);
    o.slot = static_cast<int32_t>(code[r + 1]);
    o.key = code[r + 3];
    o.kind = code[r + 4];
    const int64_t d = r + 5;
    o.default_at = code[d] ? d : -1;
    o.choices_at = d + (code[d] ? code[d] : 1);
    o.n_choices = o.kind < 0 ? static_cast<int32_t>(-o.kind) : 0;
    plan.options.push_back(o);
  }
  for (size_t k = rec->is_function ? 1 : 0; k < rec->params.size(); ++k) {
    const ProcSlotInfo& s = rec->params[k];
    const auto word = static_cast<uint16_t>(code[rec->local_start + s.pos]);
    const int declared = word & 0xFFF;
    const int kind = (word >> 12) & 0x7;
    const bool copied = kind == 0 && s.own_pos >= 0 && (declared == kTypeReal || declared == kTypeInteger);
    plan.args.push_back({s.pos, s.own_pos, static_cast<uint16_t>(copied ? declared : 0), kind == 1 || kind == 3});
  }
  bool lean = plan.options.empty() && plan.frees.empty() && rec->local_length > 0 && code[rec->local_start] == 0;
  for (const ProcCallPlan::Init& l : plan.locals)
    if (l.how == ProcCallPlan::kGeneral) lean = false;
  for (const ProcCallPlan::Slot& s : plan.slots)
    if (s.own_pos >= 0 && s.how == ProcCallPlan::kGeneral) lean = false;
  if (rec->is_function && (rec->params.empty() || rec->params[0].own_pos < 0)) lean = false;
  plan.lean = lean;
  const int64_t* p = code + code[1];
  const int64_t* end = code + code[2];
  bool temp_free = true;
  while (p + 1 < end && p[0] == prog::Evaluate && p[1 + kCodeLength] > 0) {
    if (!TakesNoTemporaries(p + 1)) temp_free = false;
    p += 1 + p[1 + kCodeLength];
  }
  plan.straight = p < end && p[0] == prog::Return;
  plan.temp_free = plan.straight && temp_free;
  if (lean && plan.temp_free && rec->is_function && code[code[1]] == prog::Evaluate) {
    const int64_t value_type = code[rec->local_start + rec->params[0].pos] & 0xFFF;
    const ProcCallPlan::Slot& v = plan.slots[0];
    plan.in_place = (value_type == kTypeReal || value_type == kTypeInteger) && v.type == value_type && v.own_pos >= 0;
    if (plan.in_place) BuildValueExpression(rec);
  }
  plan.nargs = static_cast<int32_t>(plan.args.size());
  plan.real_args = true;
  for (const ProcCallPlan::Arg& a : plan.args)
    if (a.copy_type != kTypeReal) plan.real_args = false;
  if (plan.in_place) {
    plan.first = code + code[1];
    plan.frame = code + rec->local_start;
    for (size_t k = 0; plan.real_args && k < 2 && k < plan.args.size(); ++k)
      plan.real_to[k] = reinterpret_cast<double*>(&plan.frame[plan.args[k].own_pos]);
    BuildDirectExpression(rec);
  }
  rec->in_place_bound = false;
  plan.ready = true;
}

// Copies n words into the buffer, which only ever grows (a call at this depth
// allocates nothing once it has room); returns where they are.
int64_t* CopyInto(std::vector<int64_t>& buffer, const int64_t* words, size_t n) {
  if (buffer.size() < n) buffer.resize(n);
  if (n > 0) std::memcpy(buffer.data(), words, n * sizeof(int64_t));
  return buffer.data();
}

// A parameter or option slot of a new frame: unbound, its own storage fresh.
inline void InitFrameSlot(int64_t* frame, const ProcCallPlan::Slot& s) {
  frame[s.pos + 1] = 0;
  frame[s.pos + 2] = 0;
  frame[s.pos + 3] = 0;
  if (s.own_pos >= 0) {
    InitFramePiece(s.how, s.type, &frame[s.own_pos]);
    frame[s.pos + 3] = reinterpret_cast<int64_t>(&frame[s.own_pos]);
  }
}

// A call on the lean plan that is not running already: the local area is the
// frame. Marks the procedure running for as long as the call lasts.
struct LeanActivation {
  ProcRecord* rec;
  int64_t* code;
  int64_t* frame;
  int64_t* caller_frame;
  explicit LeanActivation(ProcRecord* r)
      : rec(r), code(r->code.data()), frame(code + r->local_start), caller_frame(HostLocalFrame()) {
    for (const ProcCallPlan::Init& l : rec->plan.locals) InitFramePiece(l.how, l.type, &frame[l.pos]);
    ++rec->active;
  }
  ~LeanActivation() {
    --rec->active;
    HostSetLocalFrame(caller_frame);
  }
  LeanActivation(const LeanActivation&) = delete;
  LeanActivation& operator=(const LeanActivation&) = delete;
};

// A lean activation of a FUNCTION run in place, which outlives the hook that
// begins it: while a hook holds it, an error ends it as ~LeanActivation
// would; Keep hands it on (to the machine, whose record ends it on an error,
// or to the next hook).
struct InPlaceActivation {
  ProcRecord* rec;
  int64_t* frame;
  int64_t* caller_frame;
  bool kept = false;
  // Begins the activation.
  explicit InPlaceActivation(ProcRecord* r)
      : rec(r), frame(r->code.data() + r->local_start), caller_frame(HostLocalFrame()) {
    for (const ProcCallPlan::Init& l : rec->plan.locals) InitFramePiece(l.how, l.type, &frame[l.pos]);
    ++rec->active;
  }
  // Takes it over again.
  InPlaceActivation(ProcRecord* r, int64_t* caller)
      : rec(r), frame(r->code.data() + r->local_start), caller_frame(caller) {}
  ~InPlaceActivation() {
    if (kept) return;
    --rec->active;
    HostSetLocalFrame(caller_frame);
    DropNotedInputCode();
  }
  void Keep() { kept = true; }
  InPlaceActivation(const InPlaceActivation&) = delete;
  InPlaceActivation& operator=(const InPlaceActivation&) = delete;
};

struct Activation {
  ProcRecord* rec = nullptr;
  int64_t* code = nullptr;
  int64_t* frame = nullptr;
  int64_t* caller_frame = nullptr;
  CallStore* store = nullptr;
  bool has_links = false;

  explicit Activation(ProcRecord* r) : rec(r), caller_frame(HostLocalFrame()) {
    if (!rec->plan.ready) BuildCallPlan(rec);
    store = &StoreAtDepth(g_calls_in_progress);
    if (rec->active > 0) {
      code = CopyInto(store->code_copy, rec->code.data(), rec->code.size());
      frame = CopyInto(store->frame, rec->code.data() + rec->local_start, static_cast<size_t>(rec->local_length));
    } else if (rec->plan.lean) {
      // Every piece is set below: the local area itself serves as the frame.
      code = rec->code.data();
      frame = code + rec->local_start;
      rec->in_place_bound = false;
    } else {
      code = rec->code.data();
      frame = CopyInto(store->frame, rec->code.data() + rec->local_start, static_cast<size_t>(rec->local_length));
    }
    for (const ProcCallPlan::Init& l : rec->plan.locals) {
      if (l.how != ProcCallPlan::kGeneral) {
        InitFramePiece(l.how, l.type, &frame[l.pos]);
        continue;
      }
      VarInitStorage(l.type, &frame[l.pos], kPoolPermanent);
      VarSetObjectName(l.type, &frame[l.pos], l.name);
    }
    for (const ProcCallPlan::Slot& s : rec->plan.slots) InitFrameSlot(frame, s);
    // Word 0 heads the chain of local series and equations to register.
    has_links = frame[0] != 0;
    if (has_links) RegisterProcedureLocals(frame);
    ++g_calls_in_progress;
    ++rec->active;
  }
  ~Activation() {
    if (has_links) UnregisterProcedureLocals(frame);
    // What the frame's own arrays and strings hold goes with the frame: each
    // call makes it anew, and arrays that showed it must not keep pointing there.
    for (const ProcCallPlan::Free& f : rec->plan.frees) FreeFrameObject(f.type, &frame[f.pos]);
    --rec->active;
    --g_calls_in_progress;
    HostSetLocalFrame(caller_frame);
  }

  static void FreeFrameObject(uint16_t type, void* object) {
    const auto plain = static_cast<TypeCode>(type & 0xFFF);
    if (AggregateAttributes(TypeAggregate(plain)) & kAggIsArray)
      FreeArrayStorage(static_cast<ArrayDescriptor*>(object));
    else if (plain == kTypeString)
      FreeStringRecord(static_cast<StringRecord*>(object));
  }
};

bool IsScalarFetchable(int type) {
  switch (type & 0xFFF) {
    case kTypeInteger: case kTypeReal: case kTypeComplex: case kTypeLabel: case kTypeString: return true;
    default: return false;
  }
}

// Binds the value of the last evaluation into a slot of the new frame.
void BindValue(int64_t* frame, const ProcSlotInfo& s, uint16_t type_word, int result_type, const EvalCell& c) {
  int64_t* slot = frame + s.pos;
  if (result_type == 0) {
    slot[1] = 0;
    slot[2] = 0;
    return;
  }
  const int plain = result_type & 0xFFF;
  const int kind = (type_word >> 12) & 0x7;
  if (kind == 1 || kind == 3) {
    // By address: only a variable or an element has an address to bind.
    if (IsScalarFetchable(plain) && !(result_type & 0x2000)) {
      char name[64];
      RaiseError(123, std::string(TypeNameText(static_cast<TypeCode>(type_word & 0xFFF), name)));
    }
    slot[1] = reinterpret_cast<int64_t>(c.p);
    slot[2] = IsScalarFetchable(plain) ? (plain | 0x2000) : plain;
    return;
  }
  if (!IsScalarFetchable(plain)) {
    // Arrays and objects: a stored array is shared, a computed one copied.
    const auto* array = static_cast<const ArrayDescriptor*>(c.p);
    const bool is_array = (AggregateAttributes(TypeAggregate(static_cast<TypeCode>(plain))) & kAggIsArray) != 0;
    auto* own = s.own_pos >= 0 ? reinterpret_cast<ArrayDescriptor*>(&frame[s.own_pos]) : nullptr;
    const bool own_array = own != nullptr && is_array &&
                           (AggregateAttributes(TypeAggregate(static_cast<TypeCode>(s.type & 0xFFF))) & kAggIsArray);
    if (own_array && array && array->pool < 0x80) {
      HostCopyArray(own, array);
      slot[1] = reinterpret_cast<int64_t>(own);
    } else if (own_array && array && array->data && array->shape != own->shape && own->shape <= kShapeSymmetric) {
      // A stored array of another form: a row or a column shows its storage as
      // a VECTOR (so the procedure still works on the caller's values); any
      // other change of form works on a copy.
      if (own->shape == kShapeVector && array->shape == kShapeRectangular && array->elementType == own->elementType &&
          (array->rows == 1 || array->columns == 1))
        DimensionArray(own, array->rows * array->columns, 1, array->data);
      else
        HostCopyArray(own, array);
      slot[1] = reinterpret_cast<int64_t>(own);
      slot[2] = s.type & 0xFFF;
      return;
    } else {
      slot[1] = reinterpret_cast<int64_t>(c.p);
    }
    slot[2] = plain;
    return;
  }
  void* own = s.own_pos >= 0 ? &frame[s.own_pos] : nullptr;
  if (!own) {
    slot[1] = 0;
    slot[2] = 0;
    return;
  }
  switch (plain) {
    case kTypeInteger: std::memcpy(own, &c.i, 4); break;
    case kTypeReal: std::memcpy(own, &c.d, 8); break;
    case kTypeComplex:
    case kTypeLabel: std::memcpy(own, &c.c, 16); break;
    case kTypeString: HostSetString(own, c.s ? c.s : ""); break;
    default: break;
  }
  slot[1] = reinterpret_cast<int64_t>(own);
  slot[2] = plain | 0x2000;
}

// BindValue's work for an INTEGER or REAL value passed by value into a slot
// with storage of its own (the common case); false leaves it to BindValue.
inline bool BindPlainScalar(int64_t* frame, const ProcSlotInfo& s, uint16_t type_word, int result_type, const EvalCell& c) {
  const int kind = (type_word >> 12) & 0x7;
  if (result_type == 0 || kind == 1 || kind == 3 || s.own_pos < 0) return false;
  const int plain = result_type & 0xFFF;
  void* own = &frame[s.own_pos];
  if (plain == kTypeReal)
    std::memcpy(own, &c.d, 8);
  else if (plain == kTypeInteger)
    std::memcpy(own, &c.i, 4);
  else
    return false;
  frame[s.pos + 1] = reinterpret_cast<int64_t>(own);
  frame[s.pos + 2] = plain | 0x2000;
  return true;
}

// Binds an argument: INTEGER and REAL values and variables passed by address
// directly, anything else through BindValue.
inline void BindArgument(int64_t* frame, const ProcSlotInfo& s, uint16_t type_word, int result_type, const EvalCell& c) {
  if (BindPlainScalar(frame, s, type_word, result_type, c)) return;
  const int kind = (type_word >> 12) & 0x7;
  const int plain = result_type & 0xFFF;
  if ((kind == 1 || kind == 3) && (result_type & 0x2000) && (plain == kTypeReal || plain == kTypeInteger)) {
    frame[s.pos + 1] = reinterpret_cast<int64_t>(c.p);
    frame[s.pos + 2] = plain | 0x2000;
    return;
  }
  BindValue(frame, s, type_word, result_type, c);
}

uint16_t SlotTypeWord(const int64_t* frame, const ProcSlotInfo& s) { return static_cast<uint16_t>(frame[s.pos]); }

// OPTION records of the code: [next][slot][given][key][kind][default...][choices].
struct OptionRecordView {
  int32_t pos;
  int32_t slot;
  int64_t key;
  int64_t kind;
  int64_t* default_code;  // null when none
  const int64_t* choices;
  int32_t n_choices;
};

std::vector<OptionRecordView> OptionRecords(int64_t* code) {
  std::vector<OptionRecordView> out;
  for (int64_t r = code[5]; r; r = code[r]) {
    OptionRecordView v{};
    v.pos = static_cast<int32_t>(r);
    v.slot = static_cast<int32_t>(code[r + 1]);
    v.key = code[r + 3];
    v.kind = code[r + 4];
    int64_t* d = code + r + 5;
    v.default_code = d[0] ? d : nullptr;
    const int64_t* after = d + (d[0] ? d[0] : 1);
    v.choices = after;
    v.n_choices = v.kind < 0 ? static_cast<int32_t>(-v.kind) : 0;
    out.push_back(v);
  }
  return out;
}

const ProcSlotInfo* OptionSlotInfo(ProcRecord* rec, int32_t slot) {
  for (const ProcSlotInfo& s : rec->option_slots)
    if (s.pos == slot) return &s;
  return nullptr;
}

// RunCall for a procedure on the lean plan that is not running already (it
// has no options, so the call gives none).
void RunLeanCall(ProcRecord* rec, int64_t* p, int64_t** after) {
  LeanActivation act(rec);
  for (const ProcCallPlan::Slot& s : rec->plan.slots) InitFrameSlot(act.frame, s);
  const int64_t nargs = *p++;
  ArgumentRunner arguments;
  const size_t nparams = rec->params.size();
  for (int64_t k = 0; k < nargs; ++k) {
    if (p[0] == 0) {
      ++p;
      continue;
    }
    const EvalCell* c = nullptr;
    const int type = arguments.Run(p, &c);
    if (static_cast<size_t>(k) >= nparams) continue;
    // BindArgument's common cases, tested once by the plan (the slot is
    // initialised above, its own storage address included).
    const ProcCallPlan::Arg& a = rec->plan.args[static_cast<size_t>(k)];
    if (a.copy_type != 0 && type == a.copy_type) {
      int64_t* own = &act.frame[a.own_pos];
      if (type == kTypeReal) std::memcpy(own, &c->d, 8);
      else std::memcpy(own, &c->i, 4);
      act.frame[a.pos + 1] = reinterpret_cast<int64_t>(own);
      act.frame[a.pos + 2] = type | 0x2000;
      continue;
    }
    if (a.by_address && (type == (kTypeReal | 0x2000) || type == (kTypeInteger | 0x2000))) {
      act.frame[a.pos + 1] = reinterpret_cast<int64_t>(c->p);
      act.frame[a.pos + 2] = type;
      continue;
    }
    const ProcSlotInfo& s = rec->params[static_cast<size_t>(k)];
    BindArgument(act.frame, s, SlotTypeWord(act.frame, s), type, *c);
  }
  if (after) *after = p;
  PushInputCode(rec, act.code);
  HostSetLocalFrame(act.frame);
  RunCallBody(rec);
}

// Runs a call described by pieces: [rec][nopts][per option: record, typeword or 0,
// value or block][nargs][per argument: 0 or block]. The pieces' code blocks are
// evaluated in the caller's frame.
void RunCall(int64_t* pieces, int64_t** after) {
  auto* rec = reinterpret_cast<ProcRecord*>(pieces[0]);
  int64_t* p = pieces + 1;
  if (!rec->defined) RaiseSyntaxError(1018, rec->name);
  if (!rec->plan.ready) BuildCallPlan(rec);
  if (rec->plan.lean && rec->active == 0 && p[0] == 0 && !rec->is_function) {
    RunLeanCall(rec, p + 1, after);
    return;
  }
  Activation act(rec);
  const std::vector<ProcCallPlan::Option>& records = rec->plan.options;
  std::vector<char>& given = act.store->given;
  given.assign(records.size(), 0);
  const int64_t nopts = *p++;
  for (int64_t k = 0; k < nopts; ++k) {
    const int64_t record = *p++;
    const int64_t type_word = *p++;
    size_t idx = 0;
    while (idx < records.size() && records[idx].pos != record) ++idx;
    if (idx == records.size()) {
      if (type_word != 0) p += p[0];
      else ++p;
      continue;
    }
    const ProcCallPlan::Option& v = records[idx];
    given[idx] = 1;
    if (type_word == 0) {
      act.frame[v.slot + 1] = *p++;
      act.frame[v.slot + 2] = kTypeInteger | 0x2000;
      continue;
    }
    const int type = RunBlockAt(p);
    const ProcSlotInfo* info = OptionSlotInfo(rec, v.slot);
    if (v.kind <= 0) {
      act.frame[v.slot + 1] = EvalResultCell()->i;
      act.frame[v.slot + 2] = kTypeInteger | 0x2000;
    } else if (info) {
      BindValue(act.frame, *info, static_cast<uint16_t>(v.kind), type, *EvalResultCell());
    }
  }
  const int64_t nargs = *p++;
  ArgumentRunner arguments;
  const size_t nparams = rec->params.size();
  const size_t first = rec->is_function ? 1 : 0;
  for (int64_t k = 0; k < nargs; ++k) {
    const size_t formal = first + static_cast<size_t>(k);
    if (p[0] == 0) {
      ++p;
      continue;
    }
    const EvalCell* value = nullptr;
    const int type = arguments.Run(p, &value);
    if (formal < nparams) {
      const ProcSlotInfo& s = rec->params[formal];
      BindArgument(act.frame, s, SlotTypeWord(act.frame, s), type, *value);
    }
  }
  if (after) *after = p;
  PushInputCode(rec, act.code);
  HostSetLocalFrame(act.frame);
  for (size_t i = 0; i < records.size(); ++i) {
    if (given[i]) continue;
    const ProcCallPlan::Option& v = records[i];
    const ProcSlotInfo* info = OptionSlotInfo(rec, v.slot);
    if (v.default_at >= 0) {
      const int type = RunExpression(act.code + v.default_at);
      if (v.kind <= 0) {
        act.frame[v.slot + 1] = EvalResultCell()->i;
        act.frame[v.slot + 2] = kTypeInteger | 0x2000;
      } else if (info) {
        BindValue(act.frame, *info, static_cast<uint16_t>(v.kind), type, *EvalResultCell());
      }
    } else {
      act.frame[v.slot + 1] = 0;
      act.frame[v.slot + 2] = v.kind <= 0 ? (kTypeInteger | 0x2000) : 0;
    }
  }
  RunCallBody(rec);
}

// ---- EXECUTE: reading a call -------------------------------------------------------
const char* const kExecuteUsage = "EXECUTE procname/@procname  parameters ";

bool IsSeparator(int ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == ';' || ch == kEndOfInput; }

void AppendBlock(std::vector<int64_t>& out) {
  const std::vector<int64_t>& code = CurrentExpressionCode();
  out.insert(out.end(), code.begin(), code.end());
}

// What a procedure's option takes, as error 207 lists it: the choices' three
// letters (all a call compares), "0, 1" for a switch, the type for a value.
std::string OptionChoicesText(const OptionRecordView& v) {
  if (v.kind == 0) return "0, 1";
  if (v.kind > 0) return TypeChoicesText(static_cast<int>(v.kind));
  std::string text;
  for (int32_t k = 0; k < v.n_choices; ++k) {
    char key[4] = {};
    std::memcpy(key, &v.choices[k], 3);
    text += (k ? ", " : "") + std::string(key);
  }
  return text;
}

int64_t PackKey(const char* key) {
  int64_t w = 0;
  std::memcpy(&w, key, std::strlen(key) < 3 ? std::strlen(key) : 3);
  return w;
}

// Reads "(options) arguments" of a call of rec into the pieces.
void ReadCall(ProcRecord* rec, std::vector<int64_t>& out) {
  out.push_back(reinterpret_cast<int64_t>(rec));
  const size_t count_pos = out.size();
  out.push_back(0);
  // A procedure that calls itself is read from its open compile level.
  const bool own = rec == CurrentCompiledProcedure() && !rec->defined;
  int64_t* code = own ? IntArrayData(CurrentCompileCode()) : rec->code.data();
  const int64_t* local = own ? IntArrayData(CurrentLocalArea()) : rec->code.data() + rec->local_start;
  std::vector<OptionRecordView> records = OptionRecords(code);
  std::vector<bool> given(records.size(), false);
  int ch = InputPeekChar();
  if (!IsSeparator(ch)) {
    if (ch != '(') RaiseSyntaxError(201);
    InputGetChar();
    bool first = true;
    for (;;) {
      ch = InputSkipBlanks();
      if (!first && ch == ')') break;
      if (ch == '\n' || ch == kEndOfInput) RaiseSyntaxError(202);
      if (!first) {
        if (ch != ',') RaiseSyntaxError(202);
        InputGetChar();
        InputSkipBlanks();
      } else if (ch == ')') {
        break;
      }
      first = false;
      char prefix[3] = {};
      PeekWordPrefix(2, prefix);
      bool negated = false;
      if (std::toupper(prefix[0]) == 'N' && std::toupper(prefix[1]) == 'O') {
        InputGetChar();
        InputGetChar();
        negated = true;
      }
      char key[4];
      ReadThreeLetterWord(key);
      size_t idx = 0;
      while (idx < records.size() && records[idx].key != PackKey(key)) ++idx;
      if (idx == records.size()) RaiseSyntaxError(203, std::string(key), rec->name);
      if (given[idx]) RaiseSyntaxError(204, std::string(key));
      given[idx] = true;
      const OptionRecordView& v = records[idx];
      ch = InputSkipBlanks();
      out.push_back(v.pos);
      if (v.kind == 0) {
        if (ch == '=') {
          InputGetChar();
          CheckOptionValueStart(key, true, OptionChoicesText(v));
          if (!CompileExpression(kTypeInteger, kCtxOption)) RaiseSyntaxError(208, std::string(key));
          out.push_back(kTypeInteger);
          AppendBlock(out);
        } else {
          out.push_back(0);
          out.push_back(negated ? 0 : 1);
        }
      } else if (v.kind < 0) {
        if (negated) RaiseSyntaxError(205, std::string(key), std::string(key));
        if (ch != '=') RaiseSyntaxError(208, std::string(key));
        InputGetChar();
        InputSkipBlanks();
        char word[4] = {};
        PeekWordPrefix(3, word);
        for (char& c : word) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        int match = -1;
        for (int32_t k = 0; k < v.n_choices && word[0]; ++k)
          if (v.choices[k] == PackKey(word)) match = k + 1;
        if (match > 0) {
          SkipIdentifierChars();
          out.push_back(0);
          out.push_back(match);
        } else {
          char text[17] = {};
          PeekWordPrefix(16, text);
          CheckOptionValueStart(key, true, OptionChoicesText(v));
          if (!CompileExpression(kTypeInteger, kCtxOption))
            RaiseSyntaxError(207, std::string(text), std::string(key), OptionChoicesText(v));
          out.push_back(kTypeInteger);
          AppendBlock(out);
        }
      } else {
        if (negated) RaiseSyntaxError(205, std::string(key), std::string(key));
        if (ch != '=') RaiseSyntaxError(208, std::string(key));
        InputGetChar();
        CheckOptionValueStart(key, false, OptionChoicesText(v));
        if (!CompileExpression(static_cast<int>(v.kind), kCtxOption)) RaiseSyntaxError(208, std::string(key));
        out.push_back(v.kind);
        AppendBlock(out);
      }
      out[count_pos] += 1;
    }
    InputGetChar();  // ')'
    if (!IsSeparator(InputPeekChar())) RaiseSyntaxError(104);
  }
  const size_t nargs_pos = out.size();
  out.push_back(0);
  const size_t first = rec->is_function ? 1 : 0;
  for (size_t formal = first; formal < rec->params.size();) {
    ch = InputSkipBlanks();
    if (ch == '\n' || ch == kEndOfInput) break;
    if (ch == '*' || ch == '/') {
      InputGetChar();
      const int n = ch == '/' ? 2 : 1;
      for (int k = 0; k < n && formal < rec->params.size(); ++k, ++formal) {
        out.push_back(0);
        out[nargs_pos] += 1;
      }
      continue;
    }
    const int type_word = static_cast<int>(local[rec->params[formal].pos]) & 0xFFFF;
    if (!CompileExpression(type_word & 0x7FFF, kCtxParameter)) break;
    AppendBlock(out);
    out[nargs_pos] += 1;
    ++formal;
  }
  SkipRestOfStatement();
}

// The global procedure named, loading it from its source file when needed; null
// when a load has started (the call runs again after the file).
ProcRecord* FindProcedure(const char* name) {
  SymbolEntry e{};
  SymbolEntry* entry = SymFind(name, &e, GlobalSymbolTable());
  if (entry && entry->kind == kSymProcedure) return static_cast<ProcRecord*>(entry->data);
  if (entry && entry->kind == kSymProcedurePending) {
    entry->kind = kSymProcedureFailed;
    RaiseSyntaxError(1018, std::string(name));
  }
  if (entry && entry->kind != kSymProcedureFailed) RaiseSyntaxError(1018, std::string(name));
  SymDefine(name, kSymProcedurePending, 0, nullptr, kDefineGlobal);
  if (GetInterpreterMode() == kModeCompiling) DropInstructionWords(true);
  InputUnreadString(name);
  InputUnreadChar('@');
  if (LoadProcedureSource(name)) return nullptr;
  // Take the pushed-back call off again before reporting.
  for (size_t k = 0; k <= std::strlen(name); ++k) InputGetChar();
  if (SymbolEntry* again = SymFind(name, nullptr, GlobalSymbolTable())) again->kind = kSymProcedureFailed;
  SkipRestOfStatement();
  RaiseSyntaxError(1018, std::string(name));
}
}  // namespace

namespace {
// ExecuteInstruction's work in running code: the call whose pieces follow the
// instruction.
void RunCompiledCall(CurrentCodeBlock& cc) {
  int64_t* after = nullptr;
  // The call's pieces follow the instruction; the return lands after them.
  int64_t* pieces = cc.position;
  // Skip the pieces first so the caller's level resumes after them.
  {
    int64_t* p = pieces + 1;
    const int64_t nopts = *p++;
    for (int64_t k = 0; k < nopts; ++k) {
      ++p;
      const int64_t tw = *p++;
      if (tw != 0) p += p[0];
      else ++p;
    }
    const int64_t nargs = *p++;
    for (int64_t k = 0; k < nargs; ++k) p += p[0] == 0 ? 1 : p[0];
    after = p;
  }
  cc.position = after;
  RunCall(pieces, nullptr);
}

// DispatchInstruction for a compiled procedure call, whose handler is
// ExecuteInstruction: the same pump and use count, then the call.
void DispatchCompiledCall() {
  PumpTick();
  CountInstructionUse(CurrentInstructionIndex);
  if (GetInterpreterMode() == kModeRunning) RunCompiledCall(CurrentCode());
  else ExecuteInstruction();
}
}  // namespace

void ExecuteInstruction() {
  if (GetInterpreterMode() == kModeRunning) {
    RunCompiledCall(CurrentCode());
    return;
  }
  const int ch = InputSkipBlanks();
  if (ch == '\n' || ch == kEndOfInput) RaiseSyntaxError(303, kExecuteUsage);
  char name[17] = {};
  if (!ReadSymbolName(name)) RaiseSyntaxError(303, kExecuteUsage);
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ProcRecord* rec = FindProcedure(name);
  if (!rec) return;
  std::vector<int64_t> pieces;
  ReadCall(rec, pieces);
  if (GetInterpreterMode() == kModeCompiling) {
    IntArrayAppendFrom(CurrentCompileCode(), static_cast<int32_t>(pieces.size()), pieces.data());
    return;
  }
  RunCall(pieces.data(), nullptr);
}

namespace {
// The value of a FUNCTION whose body has run, pushed where its arguments were.
// The body's temporary level is gone: a string or array value is copied into
// the caller's level, so that it lives until the caller has used it.
void PushFunctionValue(const ProcRecord* rec, const int64_t* frame, int stack_top) {
  const ProcSlotInfo& value = rec->params[0];
  SetEvalStackTop(stack_top);
  EvalCell& out = EvalPushCell();
  const int type = static_cast<int>(frame[value.pos + 2]) & 0xFFF;
  const void* where = reinterpret_cast<const void*>(frame[value.pos + 1]);
  out.type = type;
  if (!where || type == 0) {
    out.type = kTypeReal;
    out.d = MissingValue;
  } else if (type == kTypeReal) {
    std::memcpy(&out.d, where, 8);
  } else if (type == kTypeInteger) {
    std::memcpy(&out.i, where, 4);
  } else if (type == kTypeComplex || type == kTypeLabel) {
    std::memcpy(&out.c, where, 16);
  } else if (type == kTypeString) {
    out.s = CopyStringToTemp(static_cast<const StringRecord*>(where));
  } else if (AggregateAttributes(TypeAggregate(static_cast<TypeCode>(type))) & kAggIsArray) {
    const auto* array = static_cast<const ArrayDescriptor*>(where);
    out.p = array->data ? HostArrayCopy(array, false) : nullptr;
    if (!out.p) RaiseError(601, rec->name);
  } else {
    out.p = const_cast<void*>(where);
  }
}

// Runs a FUNCTION's body once its frame is bound and its arguments are off
// the stack: a code level of its own, and a temporary level of its own unless
// the body can take no temporary.
inline void RunFunctionBody(ProcRecord* rec, int64_t* code, int64_t* frame) {
  PushInputCode(rec, code);
  HostSetLocalFrame(frame);
  if (rec->plan.temp_free && !g_timing_trace) {
    RunStraightBody<false>();
    return;
  }
  MemPushTemp();
  struct TempGuard {
    ~TempGuard() { MemPopTemp(); }
  } temp;
  RunCallBody(rec);
}

// An argument cell of the type the parameter declares, where it converts.
inline EvalCell* ConvertedArgument(uint16_t type_word, int offset) {
  EvalCell* cell = &EvalCellAt(offset);
  const int type = cell->type;
  const int kind = (type_word >> 12) & 0x7;
  if (kind == 0 && type != 0 && (type & 0xFFF) != (type_word & 0xFFF) && EvalTypesConvertible(type & 0xFFF, type_word & 0xFFF)) {
    EvalConvertCell(type_word & 0xFFF, offset);
    cell = &EvalCellAt(offset);
    cell->type = type_word & 0xFFF;
  }
  return cell;
}

// The value's and the arguments' pieces of the frame of a FUNCTION call on
// the lean plan (the local area itself); each piece is set once, by its
// binding where the argument allows. The arguments come off the stack.
inline void BindLeanFunctionFrame(ProcRecord* rec, int64_t* const frame) {
  rec->in_place_bound = false;
  const ProcCallPlan& plan = rec->plan;
  // The value: fresh storage of its own (a REAL starts missing).
  const ProcCallPlan::Slot* slot = plan.slots.data();
  {
    int64_t* own = &frame[slot->own_pos];
    InitFramePiece(slot->how, slot->type, own);
    frame[slot->pos + 1] = reinterpret_cast<int64_t>(own);
    frame[slot->pos + 2] = (frame[slot->pos] & 0xFFF) | 0x2000;
    frame[slot->pos + 3] = reinterpret_cast<int64_t>(own);
  }
  const int nargs = static_cast<int>(plan.args.size());
  EvalCell* const cells = nargs > 0 ? &EvalCellAt(1 - nargs) : nullptr;
  for (int k = 0; k < nargs; ++k) {
    const ProcCallPlan::Arg& a = plan.args[static_cast<size_t>(k)];
    const EvalCell& c = cells[k];
    if (a.copy_type != 0 && c.type == a.copy_type) {
      // BindPlainScalar's work, its tests made once by the plan.
      int64_t* own = &frame[a.own_pos];
      if (a.copy_type == kTypeReal) std::memcpy(own, &c.d, 8);
      else std::memcpy(own, &c.i, 4);
      frame[a.pos + 1] = reinterpret_cast<int64_t>(own);
      frame[a.pos + 2] = a.copy_type | 0x2000;
      frame[a.pos + 3] = reinterpret_cast<int64_t>(own);
      continue;
    }
    const ProcSlotInfo& s = rec->params[static_cast<size_t>(k) + 1];
    const ProcCallPlan::Slot& p = slot[k + 1];
    const auto type_word = static_cast<uint16_t>(frame[s.pos]);
    const EvalCell* cell = ConvertedArgument(type_word, k - (nargs - 1));
    if (p.own_pos >= 0) frame[p.pos + 3] = reinterpret_cast<int64_t>(&frame[p.own_pos]);
    if (BindPlainScalar(frame, s, type_word, cell->type, *cell)) continue;
    frame[p.pos + 1] = 0;
    frame[p.pos + 2] = 0;
    if (p.own_pos >= 0) InitFramePiece(p.how, p.type, &frame[p.own_pos]);
    else frame[p.pos + 3] = 0;
    BindValue(frame, s, type_word, cell->type, *cell);
  }
  if (nargs > 0) EvalPopCells(nargs);
}

// A call of a FUNCTION on the lean plan that is not running already.
void CallLeanFunction(ProcRecord* rec) {
  LeanActivation act(rec);
  BindLeanFunctionFrame(rec, act.frame);
  const int stack_top = EvalStackTop();
  RunFunctionBody(rec, act.code, act.frame);
  PushFunctionValue(rec, act.frame, stack_top);
}

// A FUNCTION call the machine runs in place (InPlaceCallHooks): a lean call
// of a body that takes no temporary, with an INTEGER or REAL value, does what
// CallLeanFunction, RunFunctionBody and RunStraightBody do, statement by
// statement as the machine reaches each one's end.
[[gnu::noinline]] int64_t* EnterInPlaceCallBinding(ProcRecord* rec, InPlaceCall* call);

// The arguments of a frame bound in place copied into their own storage;
// false (a part copied) at the first whose cell is not of its copy type. A
// bound frame has every argument's copy type set (the binding stops at one
// that is 0): matching the cell's type is the whole test.
[[gnu::noinline]] bool CopyInPlaceArguments(const ProcCallPlan& plan, int64_t* frame, const EvalCell* cells) {
  const ProcCallPlan::Arg* const args = plan.args.data();
  for (int k = 0; k < plan.nargs; ++k) {
    const ProcCallPlan::Arg& a = args[k];
    const EvalCell& c = cells[k];
    if (c.type != a.copy_type) return false;
    if (a.copy_type == kTypeReal) std::memcpy(&frame[a.own_pos], &c.d, 8);
    else std::memcpy(&frame[a.own_pos], &c.i, 4);
  }
  return true;
}

int64_t* EnterInPlaceCall(const void* function, InPlaceCall* call) {
  auto* rec = const_cast<ProcRecord*>(static_cast<const ProcRecord*>(function));
  // The common case, where nothing can fail: the frame still bound by the
  // last call, every argument a plain copy, the tick neither breaking nor
  // dispatching and room for the body's level.
  const ProcCallPlan& plan = rec->plan;
  int64_t* const first = plan.first;
  // A body run as its value's expression does not run its first statement's block.
  if (!rec->in_place_bound || rec->active != 0 || g_timing_trace || QuitFlag ||
      (!plan.direct_block && first[1 + kCodeRunState] != 0) || pump_detail::g_pending_break != 0 ||
      pump_detail::g_pump_count >= pump_detail::kPumpPeriod - 1 ||
      input_detail::g_depth + input_detail::g_ndeferred >= kMaxInputLevels) [[unlikely]]
    return EnterInPlaceCallBinding(rec, call);
  int64_t* const frame = plan.frame;
  const int nargs = plan.nargs;
  const EvalCell* const cells = &EvalCellAt(1 - nargs);
  if (plan.real_args && nargs <= 2) {
    // One or two REAL arguments (the common calls), without the loop.
    if (nargs > 0) {
      if (cells[0].type != kTypeReal || (nargs == 2 && cells[1].type != kTypeReal)) [[unlikely]]
        return EnterInPlaceCallBinding(rec, call);
      std::memcpy(plan.real_to[0], &cells[0].d, 8);
      if (nargs == 2) std::memcpy(plan.real_to[1], &cells[1].d, 8);
    }
  } else if (!CopyInPlaceArguments(plan, frame, cells)) [[unlikely]] {
    return EnterInPlaceCallBinding(rec, call);
  }
  EvalPopCells(nargs);
  int64_t* body = plan.direct_block;
  if (!body) [[unlikely]] {
    for (const ProcCallPlan::Init& l : plan.locals) InitPlainFramePiece(l.how, &frame[l.pos]);
    // The value starts missing, unless the body is its expression alone (which
    // does not read it: the value is the expression's result).
    const ProcCallPlan::Slot& v = plan.slots[0];
    body = plan.value_block;
    if (!body) {
      if (v.how == ProcCallPlan::kReal) std::memcpy(&frame[v.own_pos], &MissingValue, sizeof(double));
      else *reinterpret_cast<int32_t*>(&frame[v.own_pos]) = 0;
      body = first + 1;
    }
  } else if (!plan.locals.empty()) {
    for (const ProcCallPlan::Init& l : plan.locals) InitPlainFramePiece(l.how, &frame[l.pos]);
  }
  ++rec->active;
  call->caller_frame = HostLocalFrame();
  // The depth was tested above.
  NoteCheckedInputCode(rec, rec->code.data(), first);
  HostSetLocalFrame(frame);
  g_statement_start = first;
  ++pump_detail::g_pump_count;
  return body;
}

// EnterInPlaceCall's general case: the plan made at the first call, the
// frame's slots bound, arguments that are not plain copies, a tick that may
// break or dispatch.
int64_t* EnterInPlaceCallBinding(ProcRecord* rec, InPlaceCall* call) {
  const ProcCallPlan& plan = rec->plan;
  if (!plan.in_place) [[unlikely]] {
    // A record's plan, once made, stands: each definition makes a record of its own.
    if (plan.ready || !rec->defined) return nullptr;
    BuildCallPlan(rec);
    if (!plan.in_place) return nullptr;
  }
  if (rec->active != 0 || g_timing_trace || QuitFlag) return nullptr;
  int64_t* const code = rec->code.data();
  int64_t* const first = code + code[1];
  if (first[1 + kCodeRunState] != 0) return nullptr;
  InPlaceActivation act(rec);
  int64_t* const frame = act.frame;
  // The value: fresh storage of its own (a REAL starts missing).
  const ProcCallPlan::Slot& v = plan.slots[0];
  int64_t* const value = &frame[v.own_pos];
  if (v.how == ProcCallPlan::kReal) std::memcpy(value, &MissingValue, sizeof(double));
  else *reinterpret_cast<int32_t*>(value) = 0;
  // Arguments that are plain copies (the common case) bind here; at the first
  // that is not, the whole frame binds the general way.
  const int nargs = plan.nargs;
  const ProcCallPlan::Arg* const args = plan.args.data();
  const EvalCell* const cells = &EvalCellAt(1 - nargs);
  frame[v.pos + 1] = reinterpret_cast<int64_t>(value);
  frame[v.pos + 2] = v.type | 0x2000;
  frame[v.pos + 3] = reinterpret_cast<int64_t>(value);
  int k = 0;
  for (; k < nargs; ++k) {
    const ProcCallPlan::Arg& a = args[k];
    const EvalCell& c = cells[k];
    if (c.type != a.copy_type || a.copy_type == 0) break;
    int64_t* const own = &frame[a.own_pos];
    if (a.copy_type == kTypeReal) std::memcpy(own, &c.d, 8);
    else std::memcpy(own, &c.i, 4);
    frame[a.pos + 1] = reinterpret_cast<int64_t>(own);
    frame[a.pos + 2] = a.copy_type | 0x2000;
    frame[a.pos + 3] = reinterpret_cast<int64_t>(own);
  }
  if (k == nargs) {
    EvalPopCells(nargs);
    rec->in_place_bound = true;
  } else {
    BindLeanFunctionFrame(rec, frame);
  }
  // The body's code level is noted, not pushed: its plain steps read nothing of the stack.
  NoteInputCode(rec, code);
  HostSetLocalFrame(frame);
  g_statement_start = first;
  PumpTick();
  call->caller_frame = act.caller_frame;
  act.Keep();
  if (rec->in_place_bound && plan.direct_block) return plan.direct_block;
  return plan.value_block ? plan.value_block : first + 1;
}

// The value: an INTEGER or REAL in the value's own storage, pushed where the
// arguments were.
inline void PushInPlaceValue(const ProcRecord* rec, const int64_t* frame) {
  const ProcCallPlan::Slot& v = rec->plan.slots[0];
  EvalCell& out = EvalStackTop() + 1 < kEvalStackSize ? eval_stack::cells[++eval_stack::top] : EvalPushCell();
  out.type = v.type;
  if (v.type == kTypeReal) std::memcpy(&out.d, &frame[v.own_pos], 8);
  else std::memcpy(&out.i, &frame[v.own_pos], 4);
}

[[gnu::noinline]] int64_t* NextInPlaceStatements(ProcRecord* rec, InPlaceCall* call, int64_t* at);

// Whether the return that follows a body's statement can be made here: its
// word's tick neither breaks nor dispatches and the body's level is still
// only noted.
inline bool ReturnsWithoutActivation() {
  return GetInterpreterMode() == kModeRunning && !QuitFlag && pump_detail::g_pending_break == 0 &&
         pump_detail::g_pump_count < pump_detail::kPumpPeriod - 1 && input_detail::g_noted.code != nullptr;
}

// The return's work when ReturnsWithoutActivation: the tick, the noted level
// gone with its position unread, the caller's frame back.
inline void ReturnWithoutActivation(ProcRecord* rec, InPlaceCall* call, int64_t* at) {
  g_statement_start = at;
  ++pump_detail::g_pump_count;
  DropNotedInputCode();
  --rec->active;
  HostSetLocalFrame(call->caller_frame);
}

int64_t* NextInPlaceStatement(const void* function, InPlaceCall* call, int64_t* at) {
  auto* rec = const_cast<ProcRecord*>(static_cast<const ProcRecord*>(function));
  const ProcCallPlan& plan = rec->plan;
  const ProcCallPlan::Slot& v = plan.slots[0];
  // Nothing here calls out, so none of the caller's registers need saving.
  // (at is never null: the ends of blocks the plan lacks never match.)
  if (at == plan.direct_end || at == plan.value_end) {
    // The body was its value's expression: the result, in the cell where the
    // value goes, is the value (typed as a store of it would leave it).
    EvalCell& out = eval_stack::cells[eval_stack::top + 1];
    out.type = v.type;
    at = plan.value_return;
    if (ReturnsWithoutActivation()) [[likely]] {
      ReturnWithoutActivation(rec, call, at);
      ++eval_stack::top;
      return nullptr;
    }
    int64_t* const value = rec->code.data() + rec->local_start + v.own_pos;
    if (v.type == kTypeReal) std::memcpy(value, &out.d, 8);
    else std::memcpy(value, &out.i, 4);
    return NextInPlaceStatements(rec, call, at);
  }
  // The common end: the return follows and the value's cell is free; what
  // the loop below does for it, without the activation.
  if (*at != prog::Evaluate && ReturnsWithoutActivation() && EvalStackTop() + 1 < kEvalStackSize) {
    ReturnWithoutActivation(rec, call, at);
    const int64_t* const value = rec->code.data() + rec->local_start + v.own_pos;
    EvalCell& out = eval_stack::cells[++eval_stack::top];
    out.type = v.type;
    if (v.type == kTypeReal) std::memcpy(&out.d, value, 8);
    else std::memcpy(&out.i, value, 4);
    return nullptr;
  }
  return NextInPlaceStatements(rec, call, at);
}

// NextInPlaceStatement's general case: statements, or a tick that may break.
int64_t* NextInPlaceStatements(ProcRecord* rec, InPlaceCall* call, int64_t* at) {
  // From here on an error unwinds through the activation, not the machine's record.
  InPlaceActivation act(rec, call->caller_frame);
  for (;;) {
    SetNotedOrCurrentPosition(at);
    if (GetInterpreterMode() != kModeRunning || QuitFlag) {
      CurrentCode();  // the body's level stays, pushed, as a run loop leaves it
      break;
    }
    g_statement_start = at;
    PumpTick();
    if (*at != prog::Evaluate) {
      EndNotedInputCode();
      break;
    }
    ++at;
    if (at[kCodeRunState] == 0) {
      act.Keep();
      return at;
    }
    RunBlockAt(at);
  }
  PushInPlaceValue(rec, act.frame);
  return nullptr;
}

// An error inside a body run in place: the call ends as the nested run's
// unwinding would end it; a level still only noted goes with it.
void UnwindInPlaceCall(const void* function, InPlaceCall* call) {
  --static_cast<ProcRecord*>(const_cast<void*>(function))->active;
  HostSetLocalFrame(call->caller_frame);
  DropNotedInputCode();
}

// A FUNCTION call on a frame of its own (recursion, or pieces that are not
// plain scalars).
[[gnu::noinline]] void CallFunctionWithActivation(ProcRecord* rec) {
  const int nargs = static_cast<int>(rec->params.size()) - 1;
  Activation act(rec);
  for (int k = 0; k < nargs; ++k) {
    const ProcSlotInfo& s = rec->params[static_cast<size_t>(k) + 1];
    const uint16_t type_word = SlotTypeWord(act.frame, s);
    const EvalCell* cell = ConvertedArgument(type_word, k - (nargs - 1));
    BindArgument(act.frame, s, type_word, cell->type, *cell);
  }
  // The function's value: its own storage, fresh for each call (a REAL starts missing).
  // An object value (a series, an equation ...) is handed back by address, so its
  // storage is the one kept with the function's code, not the frame that goes.
  const ProcSlotInfo& value = rec->params[0];
  const auto value_type = static_cast<TypeCode>(act.frame[value.pos] & 0xFFF);
  if (value.own_pos >= 0) {
    void* storage = &act.frame[value.own_pos];
    if (!IsScalarFetchable(value_type) && !(AggregateAttributes(TypeAggregate(value_type)) & kAggIsArray)) {
      storage = &rec->code[static_cast<size_t>(rec->local_start + value.own_pos)];
      if (!rec->value_ready) {
        VarInitStorage(value_type, storage, kPoolPermanent);
        VarSetObjectName(value_type, storage, rec->name.c_str());
        rec->value_ready = true;
      }
    }
    act.frame[value.pos + 1] = reinterpret_cast<int64_t>(storage);
    act.frame[value.pos + 2] = IsScalarFetchable(value_type) ? (value_type | 0x2000) : value_type;
  }
  if (nargs > 0) EvalPopCells(nargs);
  const int stack_top = EvalStackTop();
  RunFunctionBody(rec, act.code, act.frame);
  PushFunctionValue(rec, act.frame, stack_top);
}

// A user FUNCTION called from an expression: the arguments are the top cells.
// A lean call of a body that takes no temporary, with a scalar value, is
// plain: it leaves nothing for the run loop to release or look at.
bool CallUserFunction(const void* function) {
  auto* rec = const_cast<ProcRecord*>(static_cast<const ProcRecord*>(function));
  if (!rec->defined) RaiseError(1018, rec->name);
  if (!rec->plan.ready) BuildCallPlan(rec);
  if (rec->plan.lean && rec->active == 0) {
    const bool plain = rec->plan.temp_free && !g_timing_trace;
    CallLeanFunction(rec);
    const int type = EvalCellAt(0).type;
    return plain && (type == kTypeReal || type == kTypeInteger || type == kTypeComplex || type == kTypeLabel);
  }
  CallFunctionWithActivation(rec);
  return false;
}

int UserFunctionArity(const void* function) {
  const auto* rec = static_cast<const ProcRecord*>(function);
  return static_cast<int>(rec->params.size()) - 1;
}

int UserFunctionArgumentWord(const void* function, int index) {
  const auto* rec = static_cast<const ProcRecord*>(function);
  const size_t k = static_cast<size_t>(index) + 1;
  if (index < 0 || k >= rec->params.size()) return kTypeReal;
  const ProcSlotInfo& s = rec->params[k];
  const int type = s.type & 0xFFF;
  if (!s.by_address) return type;
  const bool series_or_equation = type == kTypeEquation || TypeAggregate(static_cast<TypeCode>(type)) == kAggSeries;
  return TemplateWord(series_or_equation ? kParamSeries : kParamSetVariable, static_cast<uint16_t>(type));
}

bool RunningCompiledCode() {
  for (int i = GetInputDepth() - 1; i >= 0; --i)
    if (InputLevel(i)->kind == 0) return true;
  return false;
}

int32_t LineOf(const InputSourceEntry& level, int64_t* position, bool at_start) {
  const int64_t* begin = level.begin;
  const int64_t at = position - begin + (at_start ? 1 : 0);
  const std::vector<int32_t>& table = static_cast<const ProcRecord*>(level.code)->lines;
  int32_t line = 0;
  for (size_t r = 0; r + 1 < table.size(); r += 2)
    if (table[r] < at) line = table[r + 1];
  return line;
}

std::string LevelName(const InputSourceEntry& level) {
  const int64_t* begin = level.begin;
  char name[17] = {};
  std::memcpy(name, begin + begin[2] + 1, 16);
  return name;
}

void ShowLocation() {
  bool first = true;
  for (int i = GetInputDepth() - 1; i >= 0; --i) {
    InputSourceEntry& level = *InputLevel(i);
    if (level.kind != 0) break;
    int64_t* position = level.position;
    if (first && g_statement_start >= level.begin && g_statement_start < level.end) position = g_statement_start;
    if (first) OutputPrintf("The Error Occurred At Location %04ld of %s\n", static_cast<int32_t>(position - level.begin),
                            LevelName(level));
    OutputPrintf("Line %d of %s\n", LineOf(level, position, first), LevelName(level));
    first = false;
  }
}

void FreeBlockRecord(void* code) {
  auto* rec = static_cast<ProcRecord*>(code);
  // A block typed at top level (or read by SOURCE while code waits) leaves
  // the frame that was current before it.
  const int64_t* frame = HostLocalFrame();
  if (rec->is_block && frame >= rec->code.data() && frame < rec->code.data() + rec->code.size())
    HostSetLocalFrame(rec->outer_frame);
  delete rec;
}

void ErrorResetOfRun() {
  HostSetLocalFrame(nullptr);
  ReleaseAllDoForStates();
}
}  // namespace

bool LoadProcedureSource(const char* name) {
  std::string file;
  for (const char* c = name; *c; ++c) file += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  file += ".src";
  char unit_name[32];
  FormatToBuffer(unit_name, sizeof unit_name, "SOURCE(%ld)", static_cast<int32_t>(GetInputDepth()));
  const std::string dir = GetCurrentSourceDirectory();
  IOUnit* unit = nullptr;
  {
    const ErrorMode old = SetErrorMode(kErrorSilent);
    ErrorTrapScope trap;
    try {
      unit = OpenSourceIOUnit(unit_name, file.c_str(), dir.empty() ? nullptr : dir.c_str());
    } catch (const InterpreterUnwind&) {
      unit = nullptr;
    }
    SetErrorMode(old);
  }
  if (!unit || !unit->stream || (unit->status <= 0 && unit->status != -1)) return false;
  PushInputUnit(unit, kInputInteractive | kInputCloseOnPop);
  InputUnreadChar('\n');
  return true;
}

void SetTimingTrace(bool on) {
  if (on) g_trace_start = std::chrono::steady_clock::now();
  g_timing_trace = on;
}

void EndInstruction() {
  // The reset frees the code that runs: leave every running block first.
  if (RunningCompiledCode()) UnwindWithCode(kUnwindForReset);
  ResetInterpreter(true);
}

void HaltInstruction() {
  OutputPrintf("\n\nNormal Completion");
  if (ParameterCount() >= 1 && Slot(1).type != 0) {
    const char* label = nullptr;
    char text[17] = {};
    if ((Slot(1).type & 0xFFF) == kTypeLabel) {
      std::memcpy(text, Slot(1).value.label, 16);
      for (int k = 15; k >= 0 && (text[k] == ' ' || text[k] == 0); --k) text[k] = 0;
      label = text;
    } else if ((Slot(1).type & 0xFFF) == kTypeString) {
      // A word parameter: the text itself.
      label = static_cast<const char*>(Slot(1).value.p);
    }
    if (label) OutputPrintf(". Halt at %s", label);
  }
  OutputPrintf("\n");
  // The windowed program closes its windows first, and the user may refuse.
  if (!RequestExit()) QuitFlag = 1;
}

void InstallRunLoop() {
  SetUserFunctionCaller(CallUserFunction);
  SetInPlaceCallHooks({EnterInPlaceCall, NextInPlaceStatement, UnwindInPlaceCall});
  SetUserFunctionArityHook(UserFunctionArity);
  SetUserFunctionArgumentHook(UserFunctionArgumentWord);
  SetCodeBlockFreer(FreeBlockRecord);
  SetRunningCodeQuery(RunningCompiledCode);
  ErrorEnv().show_error_location = ShowLocation;
  AddErrorResetCallback(ErrorResetOfRun);
  AddInterpreterResetHook(ReleaseAllDoForStates);
}
