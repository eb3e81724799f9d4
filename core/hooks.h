// The hook table through which the core reaches the user interface (progress
// box, message boxes, file prompts), and the nested progress counters.
//
// Every slot starts with a headless operation: the progress box does nothing,
// alerts and questions go to standard error and questions take their default
// answer. A windowed front end overwrites the slots it implements
// (Hooks().show_alert = ...). The progress level records are kept apart from
// the hooks, so deep nesting can never overwrite a slot.
#pragma once
#include <cstddef>
#include <cstdint>

struct HookTable {
  // The core's progress operations (defaults: the functions below).
  void (*progress_begin)(const char* title);
  void (*set_progress_message)(const char* text);
  void (*progress_pop)();
  void (*progress_set_range)(int32_t low, int32_t high);
  void (*progress_set_position)(int32_t value);
  void (*progress_end)();
  void (*progress_reset)();
  // Message boxes: alert; yes/no (1 yes, else 0); OK/cancel (1 OK, else 0);
  // yes/no/cancel (1, 0 or -1).
  void (*show_alert)(const char* text);
  int (*ask_yes_no)(const char* question, bool yes_is_default);
  int (*ask_ok_cancel)(const char* text);
  int (*ask_yes_no_cancel)(const char* text);
  // Prompts for a unit's file name; false when the user cancels.
  bool (*prompt_unit_file)(const char* unit_name, char* out_name, size_t size);
  // The progress box of the framework.
  void (*open_progress_box)(const char* title);
  void (*show_progress_bar)();
  void (*set_progress_bar)(int32_t position);  // 0 to 32767
  void (*hide_progress_bar)();
  void (*close_progress_box)();
};
HookTable& Hooks();
// Puts every slot back to its headless default.
void ResetHooksToHeadless();

// Progress levels: level 0 spans the whole bar (0 to 32767); a nested level
// maps its own range onto one step of its parent. Range and position calls
// act on levels 0 to 3; deeper levels are counted but not drawn.
void ProgressBegin(const char* title);
void ProgressSetRange(int32_t low, int32_t high);
void ProgressSetPosition(int32_t value);
void ProgressPop();
void ProgressEnd();
void ProgressReset();
int ProgressLevel();       // -1 when none
int32_t ProgressBar();     // the bar position of the innermost drawn level
bool ProgressBoxShown();

// While an instruction reads data from a unit the counters stand still; the
// I/O-unit layer tells whether that is so.
using ReadingDeviceQuery = bool (*)();
ReadingDeviceQuery SetReadingDeviceQuery(ReadingDeviceQuery query);
