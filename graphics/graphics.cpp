#include "graphics/graphics.h"

#include "core/base/errors.h"
#include "core/base/resethooks.h"
#include "graphics/instructions/graphinstr.h"
#include "graphics/record/pages.h"
#include "graphics/record/recorder.h"

namespace {
// A graph that fails keeps nothing: its recording is dropped with the page state.
void DropGraphUnderComposition() {
  ResetGraphPageState();
  DiscardRecording();
  NotifyGraphDropped();
}
}  // namespace

void RegisterGraphics() {
  static bool done = false;
  if (done) return;
  done = true;
  AddErrorResetCallback(DropGraphUnderComposition);
  AddInterpreterResetHook(DropGraphUnderComposition);
  RegisterGraphInstructions();
}
