// The message pump in its headless form, and the user-break check.
//
// Ctrl+C (SIGINT, once InstallBreakSignalHandler ran) only sets the pending
// break flag; the next pump turns it into error 1506 through the break hook.
// A windowed front end installs a dispatcher for its waiting messages and its
// own break hook (the "Break Processing" dialog).
#pragma once
#include <csignal>
#include <cstdint>

// Mode 0 counts one call and dispatches every 500th; mode 1 dispatches at once;
// mode 2 (each line of output) dispatches at once unless the last dispatch
// was within the minimum interval. Every call checks for a pending break first.
namespace pumpmode {
constexpr int kCounted = 0, kNow = 1, kOutputLine = 2;
}  // namespace pumpmode
void PumpMessagesPeriodically(int mode);
// The least time between two periodic dispatches (modes 0 and 2), for a
// dispatcher whose every call is costly (a window system's queue); 0, the
// default, dispatches every kPumpPeriod calls. Mode 1 always dispatches.
void SetMinimumPumpInterval(int milliseconds);

// Hidden, as the other counters every statement reads: reached directly, not
// through the program's table of addresses.
namespace pump_detail {
[[gnu::visibility("hidden")]] extern volatile std::sig_atomic_t g_pending_break;
[[gnu::visibility("hidden")]] extern int g_pump_count;
constexpr int kPumpPeriod = 500;
}  // namespace pump_detail

// PumpMessagesPeriodically(0) for hot loops: the flag test and the count stay
// inline, the call is made only for a break or a dispatch.
inline void PumpTick() {
  if (pump_detail::g_pending_break == 0 && pump_detail::g_pump_count < pump_detail::kPumpPeriod - 1) {
    ++pump_detail::g_pump_count;
    return;
  }
  PumpMessagesPeriodically(0);
}

void SetPendingBreak();
bool PendingBreak();
void ClearPendingBreak();
// Checks the flag: when set, clears it and asks the break hook. Answer 1
// raises error 1506, 3 ends the program with exit code 0, others go on.
// While an error message is being printed the check waits for the next pump.
void PollUserBreak();

// While one lives, a pending break waits: the first poll after the last hold
// ends acts on it. For work that must not be cut short half-way.
class UserBreakHold {
 public:
  UserBreakHold();
  ~UserBreakHold();
  UserBreakHold(const UserBreakHold&) = delete;
  UserBreakHold& operator=(const UserBreakHold&) = delete;
};

// Answer of the break hook: 1 interrupt, 3 end the program, other: go on.
using BreakHookFn = int16_t (*)();
// The headless hook answers 1 (interrupt the instruction).
BreakHookFn SetBreakHook(BreakHookFn hook);
using MessageDispatcherFn = void (*)();
MessageDispatcherFn SetMessageDispatcher(MessageDispatcherFn dispatcher);

// Makes SIGINT set the pending break flag.
void InstallBreakSignalHandler();
