/*
 * Turns a break request into an error or a program exit, and calls the installed dispatcher at
 * intervals. The signal handler only stores a flag; the next poll outside a hold asks the break
 * hook, whose answer decides. Each pump polls first, then uses the call count and the minimum
 * interval to decide whether to dispatch.
 */
#include "core/base/pump.h"

#include <chrono>
#include <csignal>
#include <cstdlib>

#include "core/base/errors.h"

namespace pump_detail {
volatile std::sig_atomic_t g_pending_break = 0;
int g_pump_count = 0;
}  // namespace pump_detail

namespace {
using pump_detail::g_pending_break;
using pump_detail::g_pump_count;
// A count, not a flag, so that holds can nest.
int g_break_holds = 0;
int16_t HeadlessBreakHook() { return 1; }
BreakHookFn g_break_hook = HeadlessBreakHook;
MessageDispatcherFn g_dispatcher = nullptr;
std::chrono::steady_clock::duration g_min_interval{};
std::chrono::steady_clock::time_point g_last_dispatch;

extern "C" void OnInterruptSignal(int) { g_pending_break = 1; }
}  // namespace

void SetPendingBreak() { g_pending_break = 1; }
bool PendingBreak() { return g_pending_break != 0; }
void ClearPendingBreak() { g_pending_break = 0; }

void PollUserBreak() {
  if (!g_pending_break || g_break_holds > 0 || ErrorOutputActive()) return;
  // Cleared before the hook runs, so a poll made inside the hook does not ask again.
  g_pending_break = 0;
  const int16_t answer = g_break_hook ? g_break_hook() : 1;
  if (answer == 1) RaiseError(1506);
  if (answer == 3) std::exit(0);
}

UserBreakHold::UserBreakHold() { ++g_break_holds; }
UserBreakHold::~UserBreakHold() { --g_break_holds; }

void PumpMessagesPeriodically(int mode) {
  PollUserBreak();
  // Calls 1 to 499 in mode 0 stop here; the 500th goes on and restarts the count.
  if (mode == 0 && ++g_pump_count < pump_detail::kPumpPeriod) return;
  g_pump_count = 0;
  if (!g_dispatcher) return;
  if (g_min_interval.count() > 0) {
    const auto now = std::chrono::steady_clock::now();
    // The count is already back at 0, so a mode 0 call refused here waits another 500 calls.
    if (mode != 1 && now - g_last_dispatch < g_min_interval) return;
    g_last_dispatch = now;
  }
  g_dispatcher();
}

void SetMinimumPumpInterval(int milliseconds) {
  g_min_interval = std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0);
}

BreakHookFn SetBreakHook(BreakHookFn hook) {
  BreakHookFn old = g_break_hook;
  g_break_hook = hook ? hook : HeadlessBreakHook;
  return old;
}

MessageDispatcherFn SetMessageDispatcher(MessageDispatcherFn dispatcher) {
  MessageDispatcherFn old = g_dispatcher;
  g_dispatcher = dispatcher;
  return old;
}

void InstallBreakSignalHandler() { std::signal(SIGINT, OnInterruptSignal); }
