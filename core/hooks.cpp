/*
 * Keeps the table of user interface hooks, with headless defaults, and the nested progress
 * counters that drive its box and bar slots. ProgressBegin enters a level, a range call must come
 * before positions have an effect, and ProgressPop or ProgressEnd leaves the level. Each drawn
 * level turns its position into a place on the one shared bar, using the base and scale it took
 * from its parent on entry.
 */
#include "core/hooks.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kDrawnLevels = 4;
constexpr int32_t kBarMax = 32767;

struct ProgressLevelRecord {
  int32_t low, high, position;
  int32_t base, bar;
  double scale;
};

struct ProgressState {
  int level = -1;
  bool box_open = false;
  bool shown = false;
  ProgressLevelRecord levels[kDrawnLevels] = {};
};
ProgressState g_progress;
ReadingDeviceQuery g_reading_device = nullptr;

bool Reading() { return g_reading_device && g_reading_device(); }

void HeadlessSetMessage(const char*) {}
void HeadlessAlert(const char* text) {
  // Flushing first keeps earlier standard output ahead of the alert when both streams go to the
  // same place.
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", text ? text : "");
}
int HeadlessYesNo(const char* question, bool yes_is_default) {
  HeadlessAlert(question);
  return yes_is_default ? 1 : 0;
}
int HeadlessOkCancel(const char* text) {
  HeadlessAlert(text);
  return 1;
}
int HeadlessYesNoCancel(const char* text) {
  HeadlessAlert(text);
  return 1;
}
bool HeadlessPromptFile(const char*, char* out, size_t size) {
  if (out && size) out[0] = 0;
  return false;
}
void HeadlessTitle(const char*) {}
void HeadlessVoid() {}
void HeadlessBar(int32_t) {}

// HookTable has no member initializers, so a slot added there must be set here too or it holds an
// indeterminate pointer.
HookTable MakeHeadless() {
  HookTable h;
  h.progress_begin = ProgressBegin;
  h.set_progress_message = HeadlessSetMessage;
  h.progress_pop = ProgressPop;
  h.progress_set_range = ProgressSetRange;
  h.progress_set_position = ProgressSetPosition;
  h.progress_end = ProgressEnd;
  h.progress_reset = ProgressReset;
  h.show_alert = HeadlessAlert;
  h.ask_yes_no = HeadlessYesNo;
  h.ask_ok_cancel = HeadlessOkCancel;
  h.ask_yes_no_cancel = HeadlessYesNoCancel;
  h.prompt_unit_file = HeadlessPromptFile;
  h.open_progress_box = HeadlessTitle;
  h.show_progress_bar = HeadlessVoid;
  h.set_progress_bar = HeadlessBar;
  h.hide_progress_bar = HeadlessVoid;
  h.close_progress_box = HeadlessVoid;
  return h;
}
HookTable g_hooks = MakeHeadless();

}  // namespace

HookTable& Hooks() { return g_hooks; }
void ResetHooksToHeadless() { g_hooks = MakeHeadless(); }

// Returns the previous query so that a caller can restore it; null means that no reading is ever
// reported.
ReadingDeviceQuery SetReadingDeviceQuery(ReadingDeviceQuery query) {
  ReadingDeviceQuery old = g_reading_device;
  g_reading_device = query;
  return old;
}

void ProgressBegin(const char* title) {
  if (Reading()) return;
  auto& s = g_progress;
  ++s.level;
  // The level is counted even when it is too deep to have a record, so that the matching pop or
  // end stays balanced.
  if (s.level >= kDrawnLevels) return;
  ProgressLevelRecord& r = s.levels[s.level];
  if (s.level == 0) {
    g_hooks.open_progress_box(title ? title : "");
    s.box_open = true;
    s.shown = false;
    r.base = 0;
    r.scale = 1;
  } else {
    const ProgressLevelRecord& parent = s.levels[s.level - 1];
    r.base = parent.bar;
    // One unit of the parent's range becomes this level's full span. With a parent range of 0 to
    // 10 and scale 1, the child's scale is 10, a tenth of the bar.
    r.scale = static_cast<double>(parent.high - parent.low) * parent.scale;
  }
  r.low = 0;
  r.high = 1;
  r.position = 0;
  r.bar = r.base;
}

void ProgressSetRange(int32_t low, int32_t high) {
  auto& s = g_progress;
  if (Reading() || s.level < 0 || s.level >= kDrawnLevels) return;
  if (!s.shown) {
    g_hooks.show_progress_bar();
    s.shown = true;
  }
  if (high < low) high = low;
  // Widens an empty range so that ProgressSetPosition never divides by zero: 5 to 5 becomes 4 to
  // 5.
  if (high == low) --low;
  ProgressLevelRecord& r = s.levels[s.level];
  r.low = low;
  r.high = high;
  r.position = low;
}

void ProgressSetPosition(int32_t value) {
  auto& s = g_progress;
  if (Reading() || s.level < 0 || s.level >= kDrawnLevels || !s.shown) return;
  ProgressLevelRecord& r = s.levels[s.level];
  if (value < r.low) value = r.low;
  if (value > r.high) value = r.high;
  r.position = value;
  // At level 0 with range 0 to 10, position 5 gives 16383. A child begun there with range 0 to 4
  // and position 2 adds 2 * 32767 / (4 * 10), about 1638, giving 18021.
  double bar = (static_cast<double>(value) - r.low) * kBarMax / ((static_cast<double>(r.high) - r.low) * r.scale) + r.base;
  if (bar > kBarMax) bar = kBarMax;
  r.bar = static_cast<int32_t>(bar);
  g_hooks.set_progress_bar(r.bar);
}

void ProgressPop() {
  auto& s = g_progress;
  if (Reading()) return;
  // Level -1 counts here as well, so a box left open by ProgressEnd, which only hides the bar, is
  // still closed by a later pop.
  if (s.level <= 0 && s.box_open) {
    g_hooks.close_progress_box();
    s.box_open = false;
    s.shown = false;
  }
  if (s.level > -1) --s.level;
}

void ProgressEnd() {
  auto& s = g_progress;
  if (s.level > -1) --s.level;
  if (s.level < 0 && s.shown) {
    g_hooks.hide_progress_bar();
    s.shown = false;
  }
}

void ProgressReset() {
  auto& s = g_progress;
  if (Reading()) return;
  if (s.box_open) {
    g_hooks.close_progress_box();
    s.box_open = false;
    s.shown = false;
  }
  s.level = -1;
}

int ProgressLevel() { return g_progress.level; }
int32_t ProgressBar() {
  const auto& s = g_progress;
  if (s.level < 0) return 0;
  // Levels too deep to be drawn report the bar of the last drawn one.
  const int l = s.level < kDrawnLevels ? s.level : kDrawnLevels - 1;
  return s.levels[l].bar;
}
bool ProgressBoxShown() { return g_progress.shown; }
