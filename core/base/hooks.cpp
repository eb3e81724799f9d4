/*
 * Fills the hook tables with versions that need no window: dialogs, menus and queries are written
 * to the output and answered from a list of scripted lines. Both tables start out this way and are
 * handed out by reference, so a host can replace single entries. Dialogs, menus and text queries
 * share one cursor into the list, so the lines must stand in the order in which the questions
 * come. The progress functions keep a stack of nested levels, turn positions into one bar value
 * and draw through the table, so replacing the drawing hooks leaves that arithmetic in use.
 */
#include "core/base/hooks.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/base/errors.h"
#include "core/base/output.h"

namespace {

MenuChoiceReceiver g_menu_choice = nullptr;
// Deeper levels are still counted, so that begins and ends keep matching, but they have no record
// and move no bar.
constexpr int kDrawnLevels = 4;
constexpr int32_t kBarMax = 32767;

// One nesting level. After ProgressBegin and after ProgressSetRange high is greater than low,
// which keeps the division in ProgressSetPosition away from zero.
struct ProgressLevelRecord {
  int32_t low, high, position;
  // base is the bar value at which the level began, bar the value it last reached; a child level
  // takes its parent's bar as its base.
  int32_t base, bar;
  // Product of the range widths of the enclosing levels, 1 for the outermost: the number by which
  // this level's share of the bar is divided.
  double scale;
};

struct ProgressState {
  // Index of the current level, -1 when none is open; it can go past the end of levels, so check
  // it before indexing.
  int level = -1;
  bool box_open = false;
  // Whether the bar inside the box is displayed. This happens at the first ProgressSetRange, later
  // than box_open.
  bool shown = false;
  ProgressLevelRecord levels[kDrawnLevels] = {};
};
ProgressState g_progress;
ReadingDeviceQuery g_reading_device = nullptr;

bool Reading() { return g_reading_device && g_reading_device(); }

void HeadlessSetMessage(const char*) {}

// ---- Scripted answers ----------------------------------------------------------
std::vector<std::string> g_answers;
// Index of the next unread line, and so also the number of lines taken; it never passes
// g_answers.size().
size_t g_next_answer = 0;

const char* KindName(DialogKind kind) {
  switch (kind) {
    case DialogKind::kYesNo: return "yes/no";
    case DialogKind::kOkCancel: return "OK/cancel";
    case DialogKind::kYesNoCancel: return "yes/no/cancel";
    case DialogKind::kMenu: return "menu";
  }
  return "";
}

std::string Trimmed(const std::string& text) {
  size_t a = 0;
  size_t b = text.size();
  while (a < b && std::isspace(static_cast<unsigned char>(text[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(text[b - 1]))) --b;
  return text.substr(a, b - a);
}

// Accepts the text only if all of it is one decimal number that fits 32 bits: "12" passes, "12x"
// and "" do not. *out is written only on success.
bool ParseInteger(const std::string& text, int32_t* out) {
  if (text.empty()) return false;
  // strtoll sets errno on overflow but does not clear it on success, so an old value would reject
  // a good number.
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str() || *end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
  *out = static_cast<int32_t>(v);
  return true;
}

// The answer a line stands for in a box of the kind; false when it is none.
bool Interpret(DialogKind kind, const std::string& upper, int32_t* answer,
               bool (*menu_item)(int32_t, int32_t*)) {
  // Expects trimmed upper-case text. *answer may be written even when the result is false, so the
  // caller must look at the result first.
  const bool yes_no = kind == DialogKind::kYesNo || kind == DialogKind::kYesNoCancel;
  if (upper == "YES" || upper == "NO") {
    *answer = upper == "YES" ? 1 : 0;
    return yes_no;
  }
  if (upper == "OK") {
    *answer = 1;
    return kind == DialogKind::kOkCancel;
  }
  // Cancel is -1 where 0 already means no, and 0 in an OK/cancel box or a menu. A plain yes/no box
  // has no cancel, so the word is refused there.
  if (upper == "CANCEL") {
    *answer = kind == DialogKind::kYesNoCancel ? -1 : 0;
    return kind != DialogKind::kYesNo;
  }
  int32_t n = 0;
  if (!ParseInteger(upper, &n)) return false;
  switch (kind) {
    case DialogKind::kYesNo:
    case DialogKind::kOkCancel: *answer = n; return n == 0 || n == 1;
    case DialogKind::kYesNoCancel: *answer = n; return n >= -1 && n <= 1;
    case DialogKind::kMenu:
      *answer = 0;
      // 0 cancels any menu without asking the callback; other numbers are valid only if menu_item
      // accepts them, and it may change the answer.
      if (n == 0) return true;
      return menu_item != nullptr && menu_item(n, answer);
  }
  return false;
}

// The text is logged before the answer is taken, so when a bad line raises an error the output
// already shows which question it was meant for.
int32_t AskHeadless(const char* tag, DialogKind kind, const char* text, int32_t default_answer) {
  LogDialogText(tag, text);
  const int32_t answer = TakeScriptedAnswer(kind, default_answer);
  LogDialogAnswer(answer);
  return answer;
}

void HeadlessAlert(const char* text) { LogDialogText("[ALERT]", text); }
int HeadlessYesNo(const char* question, bool yes_is_default) {
  return AskHeadless("[YESNO]", DialogKind::kYesNo, question, yes_is_default ? 1 : 0);
}
int HeadlessOkCancel(const char* text) { return AskHeadless("[OKCANCEL]", DialogKind::kOkCancel, text, 1); }
int HeadlessYesNoCancel(const char* text, const char*) {
  return AskHeadless("[YESNOCANCEL]", DialogKind::kYesNoCancel, text, 1);
}
// No one can choose a file: the prompt is logged and answered with Cancel.
bool HeadlessPromptFile(const char* unit_name, char* out, size_t size, int32_t, int32_t) {
  LogDialogText("[FILE]", (std::string("File for ") + (unit_name ? unit_name : "")).c_str());
  // Leaves the caller an empty name rather than old buffer contents.
  if (out && size) out[0] = 0;
  return false;
}
void HeadlessTitle(const char*) {}
void HeadlessVoid() {}
void HeadlessBar(int32_t) {}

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
  h.begin_print_job = [](const char*) { return false; };
  h.end_print_job = [] { return true; };
  h.open_progress_box = HeadlessTitle;
  h.show_progress_bar = HeadlessVoid;
  h.set_progress_bar = HeadlessBar;
  h.hide_progress_bar = HeadlessVoid;
  h.close_progress_box = HeadlessVoid;
  return h;
}
HookTable g_hooks = MakeHeadless();

// ---- Headless user menus ---------------------------------------------------------
struct MenuItem {
  int32_t value = 0;
  std::string text;
  bool separator = false;
  bool enabled = true;
  bool checked = false;
};
struct UserMenu {
  int32_t id = 0;
  std::string title;
  std::vector<MenuItem> items;
};
std::vector<UserMenu> g_menus;
int g_current_menu = -1;

// Separators are passed over because they carry a value too. The pointer goes stale once menus or
// items are added or removed.
MenuItem* FindMenuItem(int32_t value) {
  for (UserMenu& m : g_menus)
    for (MenuItem& item : m.items)
      if (!item.separator && item.value == value) return &item;
  return nullptr;
}

// An id already present has its menu replaced in place, which drops its items but keeps its
// position. Either way the menu becomes the one that receives the following items.
void HeadlessAddUserMenu(const char* title, int32_t id) {
  int at = -1;
  for (size_t k = 0; k < g_menus.size(); ++k)
    if (g_menus[k].id == id) at = static_cast<int>(k);
  if (at < 0) {
    g_menus.emplace_back();
    at = static_cast<int>(g_menus.size()) - 1;
  }
  g_menus[static_cast<size_t>(at)] = UserMenu{id, title ? title : "", {}};
  g_current_menu = at;
}

void HeadlessAddUserMenuItem(int32_t value, const char* text) {
  if (g_current_menu < 0) return;
  MenuItem item;
  item.value = value;
  // A null text makes a separator; an empty string makes an ordinary item.
  item.separator = text == nullptr;
  if (text) item.text = text;
  g_menus[static_cast<size_t>(g_current_menu)].items.push_back(std::move(item));
}

void HeadlessSetUserMenuItem(int32_t value, const char* text, int32_t enable, int32_t check) {
  MenuItem* item = FindMenuItem(value);
  if (!item) return;
  if (text) item->text = text;
  // For enable and check alike 0 leaves the state alone, 2 turns it on and any other value turns
  // it off.
  if (enable != 0) item->enabled = enable == 2;
  if (check != 0) item->checked = check == 2;
}

// Callback for TakeScriptedAnswer. Choosing a disabled item counts as choosing nothing (0), while
// a value no item has is refused and ends in error 1862.
bool ChoosableItem(int32_t value, int32_t* answer) {
  const MenuItem* item = FindMenuItem(value);
  if (!item) return false;
  *answer = item->enabled ? value : 0;
  return true;
}

void HeadlessRunUserMenus() {
  // Without menus no scripted line is used up and the receiver is not called.
  if (g_menus.empty()) return;
  for (const UserMenu& m : g_menus) {
    LogDialogText("[MENU]", m.title.c_str());
    for (const MenuItem& item : m.items) {
      if (item.separator) {
        LogDialogText("[MENU]", "-");
        continue;
      }
      std::string line = FormatToString("%ld %s", item.value, item.text);
      if (!item.enabled) line += " (disabled)";
      if (item.checked) line += " (checked)";
      LogDialogText("[MENU]", line.c_str());
    }
  }
  const int32_t choice = TakeScriptedAnswer(DialogKind::kMenu, 0, ChoosableItem);
  LogDialogAnswer(choice);
  if (g_menu_choice) g_menu_choice(choice);
}

// Id 0 removes every menu, another id just that one. No menu is current afterwards, so items added
// before the next HeadlessAddUserMenu are dropped.
void HeadlessRemoveUserMenus(int32_t id) {
  std::vector<UserMenu> kept;
  for (UserMenu& m : g_menus)
    if (id != 0 && m.id != id) kept.push_back(std::move(m));
  g_menus = std::move(kept);
  g_current_menu = -1;
}

int32_t HeadlessShellCommand(const char*) { return -1; }

// The choice menu of a MENU block: written out like a user menu, its items
// numbered from 1; the answer is an item's number or 0 (cancel).
std::string g_choice_title;
std::vector<std::string> g_choice_items;

void HeadlessBeginChoiceMenu(const char* title) {
  g_choice_title = title ? title : "";
  g_choice_items.clear();
}
void HeadlessAddChoiceItem(const char* text) { g_choice_items.emplace_back(text ? text : ""); }
int32_t HeadlessRunChoiceMenu(int32_t) {
  LogDialogText("[MENU]", g_choice_title.c_str());
  for (size_t k = 0; k < g_choice_items.size(); ++k)
    LogDialogText("[MENU]", FormatToString("%ld %s", static_cast<int32_t>(k + 1), g_choice_items[k]).c_str());
  // The lambda captures nothing, since it has to convert to a plain function pointer; it reaches
  // the items through the namespace-scope vector.
  const int32_t choice = TakeScriptedAnswer(DialogKind::kMenu, 0, [](int32_t value, int32_t* answer) {
    if (value < 1 || static_cast<size_t>(value) > g_choice_items.size()) return false;
    *answer = value;
    return true;
  });
  LogDialogAnswer(choice);
  return choice;
}
void HeadlessDiscardChoiceMenu() { g_choice_items.clear(); }

// Running out of lines gives false, as does an answer that check refuses; the question is not
// asked a second time.
bool HeadlessQueryUser(const char* prompt, std::string* answer, bool, QueryCheck check, void* context) {
  LogDialogText("[QUERY]", prompt ? prompt : "");
  if (!TakeScriptedText(answer)) return false;
  OutputPrintf("[ANSWER] %s\n", answer->c_str());
  return check(*answer, context);
}

InterpreterGuiHooks MakeHeadlessGui() {
  InterpreterGuiHooks h;
  h.add_user_menu = HeadlessAddUserMenu;
  h.add_user_menu_item = HeadlessAddUserMenuItem;
  h.set_user_menu_item = HeadlessSetUserMenuItem;
  h.run_user_menus = HeadlessRunUserMenus;
  h.remove_user_menus = HeadlessRemoveUserMenus;
  h.run_shell_command = HeadlessShellCommand;
  h.begin_choice_menu = HeadlessBeginChoiceMenu;
  h.add_choice_item = HeadlessAddChoiceItem;
  h.run_choice_menu = HeadlessRunChoiceMenu;
  h.discard_choice_menu = HeadlessDiscardChoiceMenu;
  h.query_user = HeadlessQueryUser;
  return h;
}
InterpreterGuiHooks g_gui_hooks = MakeHeadlessGui();

}  // namespace

HookTable& Hooks() { return g_hooks; }
InterpreterGuiHooks& GuiHooks() { return g_gui_hooks; }
void SetMenuChoiceReceiver(MenuChoiceReceiver receiver) { g_menu_choice = receiver; }
// Assigns the tables in place, so references obtained from Hooks() and GuiHooks() stay valid.
// Scripted answers, progress levels and the registered receiver and query are left as they are.
void ResetHooksToHeadless() {
  g_hooks = MakeHeadless();
  g_gui_hooks = MakeHeadlessGui();
  g_menus.clear();
  g_current_menu = -1;
}

void SetScriptedAnswers(std::vector<std::string> lines) {
  g_answers = std::move(lines);
  g_next_answer = 0;
}
size_t ScriptedAnswersLeft() { return g_answers.size() - g_next_answer; }
size_t ScriptedAnswersTaken() { return g_next_answer; }

// Returns the default when the lines have run out, or when the next line is blank; a blank line is
// still used up. Any other line must suit the kind of box, or error 1862 is raised.
int32_t TakeScriptedAnswer(DialogKind kind, int32_t default_answer, bool (*menu_item)(int32_t, int32_t*)) {
  if (g_next_answer >= g_answers.size()) return default_answer;
  // The cursor moves before the line is checked, so a refused line is not read again, and the
  // error below can use the cursor as a line number counted from 1.
  const std::string& line = g_answers[g_next_answer++];
  std::string upper = Trimmed(line);
  if (upper.empty()) return default_answer;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  int32_t answer = 0;
  if (!Interpret(kind, upper, &answer, menu_item))
    RaiseError(1862, static_cast<int32_t>(g_next_answer), Trimmed(line), KindName(kind));
  return answer;
}

// Hands the line over untrimmed, and a blank line is an answer here, unlike in TakeScriptedAnswer.
bool TakeScriptedText(std::string* line) {
  if (g_next_answer >= g_answers.size()) return false;
  *line = g_answers[g_next_answer++];
  return true;
}

// Puts the tag before each line of the text: "a\nb" gives two tagged lines, and an empty or null
// text still gives one.
void LogDialogText(const char* tag, const char* text) {
  // Ends a line already begun, so that the tag stands at the start of its own.
  if (OutputColumn() > 0) OutputPutChar('\n');
  const char* p = text ? text : "";
  for (;;) {
    const char* end = std::strchr(p, '\n');
    const std::string line(p, end ? static_cast<size_t>(end - p) : std::strlen(p));
    OutputPrintf("%s %s\n", tag, line);
    if (!end) break;
    p = end + 1;
  }
}

void LogDialogAnswer(int32_t answer) { OutputPrintf("[ANSWER] %ld\n", answer); }

ReadingDeviceQuery SetReadingDeviceQuery(ReadingDeviceQuery query) {
  ReadingDeviceQuery old = g_reading_device;
  g_reading_device = query;
  return old;
}

void ProgressBegin(const char* title) {
  if (Reading()) return;
  auto& s = g_progress;
  ++s.level;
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
    // One step of the parent becomes the child's whole span. With a parent range of 0 to 10 and
    // scale 1 the child gets scale 10, so running through its full range adds 32767 / 10, about
    // 3277, to the bar.
    r.scale = static_cast<double>(parent.high - parent.low) * parent.scale;
  }
  // A range of 0 to 1 holds until ProgressSetRange is called, so the level is usable at once.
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
  // Widens an empty range by one step: 5 to 5 becomes 4 to 5, and a reversed 7 to 3 becomes 6 to
  // 7. The position then starts at the lowered end.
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
  // Position 5 of 0 to 10 at the outermost level gives 5 * 32767 / 10 = 16383 after truncation. A
  // child begun there with range 0 to 4 gives at position 2 16383 + 2 * 32767 / (4 * 10) = 18021.
  // Doubles keep the product from overflowing 32 bits.
  double bar = (static_cast<double>(value) - r.low) * kBarMax / ((static_cast<double>(r.high) - r.low) * r.scale) + r.base;
  // A level begun when its parent already stands at its high end starts from a full bar, so its
  // own advance would go past the maximum.
  if (bar > kBarMax) bar = kBarMax;
  r.bar = static_cast<int32_t>(bar);
  g_hooks.set_progress_bar(r.bar);
}

void ProgressPop() {
  auto& s = g_progress;
  if (Reading()) return;
  // Also true at level -1: after ProgressEnd has closed the last level the box is still open, and
  // this call closes it.
  if (s.level <= 0 && s.box_open) {
    g_hooks.close_progress_box();
    s.box_open = false;
    s.shown = false;
  }
  if (s.level > -1) --s.level;
}

// Leaves a level and, after the outermost one, hides the bar; the box itself stays open until
// ProgressPop or ProgressReset.
void ProgressEnd() {
  auto& s = g_progress;
  if (s.level > -1) --s.level;
  if (s.level < 0 && s.shown) {
    g_hooks.hide_progress_bar();
    s.shown = false;
  }
}

// Drops all levels at once, however deep, for an error that skipped their matching ends;
// ResetAfterError gets here through the hook table.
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
  // Levels too deep to be drawn report the bar of the deepest drawn one.
  const int l = s.level < kDrawnLevels ? s.level : kDrawnLevels - 1;
  return s.levels[l].bar;
}
bool ProgressBoxShown() { return g_progress.shown; }

// Reads whole numbers separated by blanks, tabs or commas; repeated separators count as one, so
// "1, 2,,3" gives 1, 2 and 3, and an empty text succeeds with no numbers. On failure out keeps the
// numbers read so far: "4 5x" returns false with 4 in it.
bool ReadAnswerNumbers(const std::string& text, std::vector<long>* out) {
  out->clear();
  for (const char* p = text.c_str(); *p;) {
    if (*p == ' ' || *p == ',' || *p == '\t') {
      ++p;
      continue;
    }
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p || (*end && *end != ' ' && *end != ',' && *end != '\t')) return false;
    out->push_back(v);
    p = end;
  }
  return true;
}
