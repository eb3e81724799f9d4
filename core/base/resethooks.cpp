/*
 * Keeps the reset hooks in a function-local static, so a hook registered during static
 * initialisation finds the list constructed.
 */
#include "core/base/resethooks.h"

#include <vector>

namespace {
std::vector<void (*)()>& ResetHooks() {
  static std::vector<void (*)()> hooks;
  return hooks;
}
}  // namespace

void AddInterpreterResetHook(void (*hook)()) { ResetHooks().push_back(hook); }

void RunInterpreterResetHooks() {
  for (auto hook : ResetHooks()) hook();
}
