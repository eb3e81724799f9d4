// The interpreter's own dialogs in the windowed program: the choice menu of
// MENU blocks, the QUERY dialog, the user menus of USERMENU on the menu bar
// and the "Break Processing" dialog of a user interrupt.
#include "app/win32/guihooks.h"

#include <memory>
#include <string>

#include "app/model/choicemenu.h"
#include "app/model/usermenus.h"
#include "app/win32/interactive.h"
#include "app/win32/molvappl.h"
#include "core/base/hooks.h"
#include "core/base/pump.h"
#include "core/workspace/reserved.h"
#include "framework/win32/dialog.h"
#include "framework/win32/state.h"

namespace {
// Null when there is no application object, so callers test the result before they use the frame.
MOLVAppl* App() { return static_cast<MOLVAppl*>(EApplication::Get()); }

// ---- Choice menu ------------------------------------------------------------------
std::unique_ptr<ChoiceMenuBuilder> g_choice;

// Runs the dialog that ChoiceMenuBuilder laid out in memory. The items are consecutive controls
// from ItemControl(0) on, so an item's index is its control number less that base, and selected_
// counts from 0.
class ModalMenuClass : public EDialog {
 public:
  // The dialog has three controls besides the items, hence count + 3.
  ModalMenuClass(const std::vector<uint8_t>& bytes, int count, int selected)
      : EDialog(bytes, count + 3), count_(count), selected_(selected) {}
  void OnInit() override {
    if (count_ <= 0) return;
    DialogSetRadioGroup(this, ChoiceMenuBuilder::ItemControl(0), count_, selected_);
    SetFocusControl(ChoiceMenuBuilder::ItemControl(0));
  }
  bool OnCommand(int index, UINT, int) override {
    const int k = index - ChoiceMenuBuilder::ItemControl(0);
    // Controls outside the item range fall through and leave the selection as it was.
    if (k >= 0 && k < count_) {
      selected_ = k;
      DialogSetRadioGroup(this, ChoiceMenuBuilder::ItemControl(0), count_, selected_);
    }
    return true;
  }
  int Selected() const { return selected_; }

 private:
  int count_;
  int selected_;
};

// Starts a new menu and drops one still held in g_choice. Items are added to it until
// RunChoiceMenu shows it, and it stays there until DiscardChoiceMenu or the next begin.
void BeginChoiceMenu(const char* title) {
  g_choice = std::make_unique<ChoiceMenuBuilder>(SystemFontMetrics(), title ? title : "");
}

void AddChoiceItem(const char* text) {
  if (g_choice) g_choice->AddItem(text ? text : "");
}

// Returns the chosen item counted from 1: the third item has index 2 and gives 3. The result is 0
// when the dialog is cancelled, when the menu has no items or when none was begun.
int32_t RunChoiceMenu(int32_t initial) {
  if (!g_choice) return 0;
  const int count = g_choice->ItemCount();
  const int selected = g_choice->InitialSelection(initial);
  const std::vector<uint8_t> bytes = g_choice->Build();
  NotifyOutputIdle(false);
  ModalMenuClass dialog(bytes, count, selected);
  // The wait cursor is lifted while the user works in the dialog; its earlier state is kept in was
  // and put back afterwards.
  const bool was = SuspendWaitCursor();
  const bool ok = dialog.RunModal();
  ResumeWaitCursor(was);
  return ok && count > 0 ? dialog.Selected() + 1 : 0;
}

void DiscardChoiceMenu() { g_choice.reset(); }

// ---- QUERY ------------------------------------------------------------------------------
// "QueryDialog": the prompt (3) and the answer (4).
class QueryDialogClass : public EDialog {
 public:
  QueryDialogClass(const char* prompt, std::string* answer, bool initialise, QueryCheck check, void* context)
      : EDialog("QueryDialog", 4), prompt_(prompt ? prompt : "Enter Information"), answer_(answer),
        initialise_(initialise), check_(check), context_(context) {}
  void OnInit() override {
    // At most the first 59 characters of the prompt are shown.
    SetControlText(3, prompt_.substr(0, 59));
    if (initialise_) {
      SetControlText(4, *answer_);
      // The range 0 to -1 selects the whole text, so typing replaces the offered answer.
      SetEditSelection(4, 0, -1);
    }
    SetFocusControl(4);
  }
  // The text is stored in *answer_ before check_ sees it, so a refused text stays there even if
  // the user then cancels. Callers must go by QueryUser's result, not by the string. Returning
  // false keeps the dialog open.
  bool Validate() override {
    *answer_ = GetControlText(4, 255);
    if (check_(*answer_, context_)) return true;
    // Refused: the text is selected for a new answer.
    SetEditSelection(4, 0, -1);
    if (HWND edit = ControlWindow(4)) SetFocus(edit);
    return false;
  }

 private:
  std::string prompt_;
  std::string* answer_;
  bool initialise_;
  QueryCheck check_;
  void* context_;
};

// True when the dialog ended with an accepted answer. The dialog writes through the answer
// pointer, which must stay valid until RunModal returns.
bool QueryUser(const char* prompt, std::string* answer, bool initialise, QueryCheck check, void* context) {
  NotifyOutputIdle(false);
  QueryDialogClass dialog(prompt, answer, initialise, check, context);
  const bool was = SuspendWaitCursor();
  const bool ok = dialog.RunModal();
  ResumeWaitCursor(was);
  return ok;
}

// ---- User menus -------------------------------------------------------------------------
UserMenuTable g_table;
// Runs parallel to the records of g_table: slot r holds the popup of record r, and null means that
// the record has no menu on the bar. Both must change together.
HMENU g_popups[UserMenuTable::kMaxMenus] = {};
// False while the bar has menus that were added but not yet drawn; RunUserMenus then draws the bar
// once for all of them.
bool g_redrawn = true;

HMENU Bar() {
  MOLVAppl* app = App();
  return app && app->Frame() ? GetMenu(app->Frame()) : nullptr;
}

// Just after the last item of the bar that has a text (the buttons of a
// maximised window have none).
int PositionAfterLastText(HMENU bar) {
  // Walks back from the end over items without text. With six items of which the last three have
  // none, the result is 3; a bar without any text gives 0. The short buffer is enough because only
  // a length above zero matters.
  int position = GetMenuItemCount(bar);
  while (position > 0) {
    char text[8] = "";
    if (GetMenuStringA(bar, static_cast<UINT>(position - 1), text, sizeof text, MF_BYPOSITION) > 0) break;
    --position;
  }
  return position;
}

// Puts a menu on the bar under the id; defining an id again replaces its menu. Without a bar, or
// when the table gives no record, nothing changes.
void AddUserMenu(const char* title, int32_t id) {
  HMENU bar = Bar();
  if (!bar) return;
  bool replaced = false;
  const int r = g_table.Define(id, PositionAfterLastText(bar), &replaced);
  if (r < 0) return;
  if (replaced && g_popups[r]) {
    // DeleteMenu also destroys the popup attached to the item, so the old handle must not be used
    // again and the slot is cleared.
    DeleteMenu(bar, static_cast<UINT>(g_table.At(r).position), MF_BYPOSITION);
    g_popups[r] = nullptr;
  }
  g_popups[r] = CreatePopupMenu();
  g_redrawn = false;
  InsertMenuA(bar, static_cast<UINT>(g_table.At(r).position), MF_BYPOSITION | MF_POPUP | MF_STRING,
              reinterpret_cast<UINT_PTR>(g_popups[r]), title ? title : "");
}

// Adds to the menu defined last. A null text makes a separator, which still takes an item number,
// so the command ids of later items count it.
void AddUserMenuItem(int32_t value, const char* text) {
  const int r = g_table.Current();
  if (r < 0 || !g_popups[r]) return;
  const int item = g_table.AddItem(value);
  if (item < 0) return;
  if (text)
    AppendMenuA(g_popups[r], MF_STRING, static_cast<UINT_PTR>(UserMenuTable::CommandId(r, item)), text);
  else
    AppendMenuA(g_popups[r], MF_SEPARATOR, 0, nullptr);
}

// Finds the item by its value in whichever menu holds it. For enable and check, 0 leaves the state
// alone, 2 turns it on and other values turn it off: enable 1 greys the item, enable 2 makes it
// usable.
void SetUserMenuItem(int32_t value, const char* text, int32_t enable, int32_t check) {
  int r = -1, item = -1;
  if (!g_table.Find(value, &r, &item) || !g_popups[r]) return;
  const UINT id = static_cast<UINT>(UserMenuTable::CommandId(r, item));
  // The command id is kept, so a choice still leads to the same table entry. This comes before the
  // two state changes because ModifyMenu sets the item's flags anew.
  if (text) ModifyMenuA(g_popups[r], id, MF_BYCOMMAND | MF_STRING, id, text);
  if (enable != 0) EnableMenuItem(g_popups[r], id, MF_BYCOMMAND | (enable == 2 ? MF_ENABLED : MF_GRAYED));
  if (check != 0) CheckMenuItem(g_popups[r], id, MF_BYCOMMAND | (check == 2 ? MF_CHECKED : MF_UNCHECKED));
}

// Returns at once when no menu is defined, since no item could then end the wait. Otherwise it
// returns only after SetMenuChoice or RemoveUserMenus has given back the pause, or the loop was
// ended by a quit or an abandoned run.
void RunUserMenus() {
  if (!g_table.Any()) return;
  NotifyOutputIdle(true);
  if (!g_redrawn) {
    if (MOLVAppl* app = App(); app && app->Frame()) DrawMenuBar(app->Frame());
    g_redrawn = true;
  }
  PauseInterpreter();
  // The program waits here, the windows usable, until an item is chosen or
  // the menus are removed.
  RunPausedLoopNow();
}

// Removes the menu with the id, or every user menu when the id is 0. The table is cleared even
// when the bar is gone.
void RemoveUserMenus(int32_t id) {
  HMENU bar = Bar();
  bool removed = false;
  for (int r = 0; r < UserMenuTable::kMaxMenus; ++r) {
    if (!g_popups[r]) continue;
    const UserMenuTable::Record& rec = g_table.At(r);
    if (!rec.used || (id != 0 && rec.id != id)) continue;
    // The record supplies the position, so the item leaves the bar before Remove gives up the
    // record.
    if (bar) DeleteMenu(bar, static_cast<UINT>(rec.position), MF_BYPOSITION);
    g_popups[r] = nullptr;
    g_table.Remove(rec.id);
    removed = true;
  }
  if (id == 0) g_table.Remove(0);
  if (removed)
    if (MOLVAppl* app = App(); app && app->Frame()) DrawMenuBar(app->Frame());
  // A program waiting in RunUserMenus could otherwise be left without an item to choose.
  if (InterpreterPaused()) ResumeInterpreter();
}

// ---- Break ----------------------------------------------------------------------------
// "PoisonDialog": "Skip Instruction" (1), "Ignore Me" (2).
int16_t BreakProcessingDialog() {
  EDialog dialog("PoisonDialog", 3);
  const bool was = SuspendWaitCursor();
  const bool skip = dialog.RunModal();
  ResumeWaitCursor(was);
  // The results match the button numbers; leaving the dialog in any way other than the first
  // button counts as 2.
  return skip ? 1 : 2;
}
}  // namespace

// Resuming first is harmless to the order: it only lowers the pause count and posts a message, and
// the paused loop goes on after this handler returns, when %MENUCHOICE is set. An n that matches
// no item leaves %MENUCHOICE unchanged.
void SetMenuChoice(int n) {
  ResumeInterpreter();
  int32_t value = 0;
  if (g_table.ValueOfChoice(n, &value)) SetReservedValue("%MENUCHOICE", value);
}

// The interpreter reaches these functions only through the hook pointers, so this must run before
// a program uses a menu, QUERY or a break.
void InstallInstructionHooks() {
  InterpreterGuiHooks& h = GuiHooks();
  h.begin_choice_menu = BeginChoiceMenu;
  h.add_choice_item = AddChoiceItem;
  h.run_choice_menu = RunChoiceMenu;
  h.discard_choice_menu = DiscardChoiceMenu;
  h.add_user_menu = AddUserMenu;
  h.add_user_menu_item = AddUserMenuItem;
  h.set_user_menu_item = SetUserMenuItem;
  h.run_user_menus = RunUserMenus;
  h.remove_user_menus = RemoveUserMenus;
  h.query_user = QueryUser;
  SetBreakHook(BreakProcessingDialog);
}
