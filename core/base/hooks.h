// The hook table through which the core reaches the user interface (progress
// box, message boxes, file prompts), and the nested progress counters.
//
// Every slot starts with a headless operation: the progress box does nothing;
// message boxes and user menus are written to the output, a line per text
// line prefixed by the box's kind ("[ALERT] ", "[YESNO] ", "[OKCANCEL] ",
// "[YESNOCANCEL] ", "[MENU] "), and a question or menu takes the next line
// of the scripted answers ("[ANSWER] n" follows it). A unit file prompt is
// written as "[FILE] File for <unit>" and cancelled. A windowed front end
// overwrites the slots it implements (Hooks().show_alert = ...). The progress
// level records are kept apart from the hooks, so deep nesting can never
// overwrite a slot.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
  // yes/no/cancel (1, 0 or -1), captioned (null or empty: no caption of its
  // own) so that a question about a window can name it.
  void (*show_alert)(const char* text);
  int (*ask_yes_no)(const char* question, bool yes_is_default);
  int (*ask_ok_cancel)(const char* text);
  int (*ask_yes_no_cancel)(const char* text, const char* caption);
  // Prompts for a unit's file name (out_name holds the default name and
  // receives the chosen path); false when the user cancels. mode: the unit's
  // mode bits (bit 0 update, bit 1 create or replace: a Save dialog, bit 2
  // binary, bit 4 append); format: the data format code that chooses the
  // dialog's file types (FORMAT= of COPY, DATA, READ and WRITE; 1 otherwise).
  bool (*prompt_unit_file)(const char* unit_name, char* out_name, size_t size, int32_t mode, int32_t format);
  // The application's text printer (slot 35): starts a print job with the
  // title (false when it cannot start: no printer, or the user cancelled)
  // and ends it. Headless: no printer.
  bool (*begin_print_job)(const char* title);
  bool (*end_print_job)();
  // The progress box of the framework.
  void (*open_progress_box)(const char* title);
  void (*show_progress_bar)();
  void (*set_progress_bar)(int32_t position);  // 0 to 32767
  void (*hide_progress_bar)();
  void (*close_progress_box)();
};
HookTable& Hooks();

// Reads a QUERY answer into the instruction's variables: true when taken.
using QueryCheck = bool (*)(const std::string& answer, void* context);

// The hooks the main program installs for the interpreter's own dialogs.
struct InterpreterGuiHooks {
  // User menus on the menu bar. An item is found by its value (the number
  // its choice gives %MENUCHOICE), first match over the menus in order.
  void (*add_user_menu)(const char* title, int32_t id);          // replaces a menu with this id
  void (*add_user_menu_item)(int32_t value, const char* text);   // null text: a separator
  // enable and check: 0 leave alone, 1 NO, 2 YES; a null text keeps the name.
  void (*set_user_menu_item)(int32_t value, const char* text, int32_t enable, int32_t check);
  void (*run_user_menus)();                                      // the choice goes to %MENUCHOICE
  void (*remove_user_menus)(int32_t id);                         // 0: every menu
  // Runs a command line of the operating system and waits for it: its exit
  // status (128 + the signal when a signal ended it), -1 when no command
  // processor could run it. A null command runs nothing and answers 0 when a
  // command processor exists, else -1. Headless default: -1.
  int32_t (*run_shell_command)(const char* command);
  // The choice menu of a MENU block: begun with its title, one item per
  // CHOICE, run with the default item (1-based, 0 the first): the chosen
  // item's number from 1, 0 when cancelled. Headless: "[MENU]" lines (the
  // title, then each item with its number) and the next scripted answer.
  void (*begin_choice_menu)(const char* title);
  void (*add_choice_item)(const char* text);
  int32_t (*run_choice_menu)(int32_t initial);
  void (*discard_choice_menu)();
  // QUERY: asks for a text (prompt null: none given; answer holds the
  // initial text when initialise). check reads an answer into the
  // instruction's variables and tells whether it took it; a refused answer is
  // asked again where a dialog can stay open. True when an answer was taken,
  // false when the user cancelled. Headless: the next scripted text line,
  // checked once.
  bool (*query_user)(const char* prompt, std::string* answer, bool initialise, QueryCheck check, void* context);
  // SELECT: the user picks one of the labels, or several when multiple;
  // chosen receives the 0-based positions of the picked labels in list
  // order. True for OK, false for Cancel. Null (the headless program): the
  // list is written out and the next scripted answer line picks.
  bool (*select_items)(const char* prompt, const std::vector<std::string>& labels, bool multiple,
                       std::vector<int32_t>* chosen) = nullptr;
  // %SELSERIES: the series numbers of the rows selected in the series
  // window, in row order; false when there is no series window. Null (the
  // headless program): there is none.
  bool (*selected_series)(std::vector<int32_t>* numbers) = nullptr;
};
InterpreterGuiHooks& GuiHooks();
// Where the headless user menus put their choice (%MENUCHOICE): the reserved
// variables sit above this layer and install the receiver when linked in.
using MenuChoiceReceiver = void (*)(int32_t choice);
void SetMenuChoiceReceiver(MenuChoiceReceiver receiver);

// Puts every slot of both tables back to its headless default and forgets
// the headless user menus.
void ResetHooksToHeadless();

// ---- Scripted answers of the headless dialogs ----------------------------------
// Each question or menu takes the next line: YES, NO, OK, CANCEL (any case) or
// an integer; an empty line, or none left, takes the box's default. Words
// that are no button of the box, and integers that are no answer of it, are
// run-time error 1862. The lines stay until replaced: every run of a session
// takes from the one script.
void SetScriptedAnswers(std::vector<std::string> lines);
// Lines not yet taken, and taken so far (the number of the last one taken).
size_t ScriptedAnswersLeft();
size_t ScriptedAnswersTaken();

enum class DialogKind { kYesNo, kOkCancel, kYesNoCancel, kMenu };
// Takes the next answer line for a box of the kind: the default when there
// is none. A menu answers 0 (CANCEL) or an item's value: menu_item tells
// whether an item has that value and gives the answer it stands for (0 for a
// disabled item).
int32_t TakeScriptedAnswer(DialogKind kind, int32_t default_answer,
                           bool (*menu_item)(int32_t value, int32_t* answer) = nullptr);
// Takes the next answer line as text (a typed answer, not a button): false
// when none is left.
bool TakeScriptedText(std::string* line);
// The whole numbers of an answer line, separated by blanks, tabs or commas;
// false for a line with anything else.
bool ReadAnswerNumbers(const std::string& text, std::vector<long>* out);
// Logs each line of text under the tag ("[ALERT]" ...), starting on a new
// line; "[ANSWER] n" for the answer.
void LogDialogText(const char* tag, const char* text);
void LogDialogAnswer(int32_t answer);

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
