/*
 * Forwards a progress box's opening, updates and closing to the hook table, and hands out the
 * engines' shared flags.
 */
#include "dataio/engine/engineflags.h"

#include "core/base/hooks.h"

// Built on the first call, so static initializers in other files can use it too.
DataEngineFlags& DataEngine() {
  static DataEngineFlags flags;
  return flags;
}

ProgressBoxScope::ProgressBoxScope(const char* title) { Hooks().progress_begin(title); }

ProgressBoxScope::~ProgressBoxScope() {
  // An error reset may have closed every level already.
  if (ProgressLevel() >= 0) Hooks().progress_pop();
}

void ProgressBoxScope::SetText(const char* text) { Hooks().set_progress_message(text); }
void ProgressBoxScope::SetRange(int32_t low, int32_t high) { Hooks().progress_set_range(low, high); }
void ProgressBoxScope::SetPosition(int32_t value) { Hooks().progress_set_position(value); }
