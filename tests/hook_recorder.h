// A recording hook for GoogleTests: while it lives, every call through the
// progress, message-box and user-menu words of the hook tables is written to
// `events` as one line ("begin Load", "range 1 10", "message half",
// "position 5", "pop", "alert text", "yesno text", "okcancel text",
// "yesnocancel text", "menu 1 Run", "item 1 First", "set 2 - 1 0",
// "run menus", "remove 0", "shell text") and then passed on to the hook that
// was installed before, so answers and logs work as usual.
#pragma once
#include <string>
#include <vector>

#include "core/base/hooks.h"
#include "core/base/output.h"

class HookRecorder {
 public:
  HookRecorder() : hooks_(Hooks()), gui_(GuiHooks()) {
    instance_ = this;
    HookTable& h = Hooks();
    h.progress_begin = [](const char* t) { Note("begin " + Text(t)), instance_->hooks_.progress_begin(t); };
    h.set_progress_message = [](const char* t) {
      Note("message " + Text(t)), instance_->hooks_.set_progress_message(t);
    };
    h.progress_pop = [] { Note("pop"), instance_->hooks_.progress_pop(); };
    h.progress_set_range = [](int32_t low, int32_t high) {
      Note(FormatToString("range %ld %ld", low, high)), instance_->hooks_.progress_set_range(low, high);
    };
    h.progress_set_position = [](int32_t at) {
      Note(FormatToString("position %ld", at)), instance_->hooks_.progress_set_position(at);
    };
    h.show_alert = [](const char* t) { Note("alert " + Text(t)), instance_->hooks_.show_alert(t); };
    h.ask_yes_no = [](const char* t, bool yes) { return Note("yesno " + Text(t)), instance_->hooks_.ask_yes_no(t, yes); };
    h.ask_ok_cancel = [](const char* t) { return Note("okcancel " + Text(t)), instance_->hooks_.ask_ok_cancel(t); };
    h.ask_yes_no_cancel = [](const char* t, const char* caption) {
      return Note("yesnocancel " + Text(t)), instance_->hooks_.ask_yes_no_cancel(t, caption);
    };
    InterpreterGuiHooks& g = GuiHooks();
    g.add_user_menu = [](const char* t, int32_t id) {
      Note(FormatToString("menu %ld %s", id, Text(t))), instance_->gui_.add_user_menu(t, id);
    };
    g.add_user_menu_item = [](int32_t v, const char* t) {
      Note(FormatToString("item %ld %s", v, t ? t : "-")), instance_->gui_.add_user_menu_item(v, t);
    };
    g.set_user_menu_item = [](int32_t v, const char* t, int32_t e, int32_t c) {
      Note(FormatToString("set %ld %s %ld %ld", v, t ? t : "-", e, c)), instance_->gui_.set_user_menu_item(v, t, e, c);
    };
    g.run_user_menus = [] { Note("run menus"), instance_->gui_.run_user_menus(); };
    g.remove_user_menus = [](int32_t id) { Note(FormatToString("remove %ld", id)), instance_->gui_.remove_user_menus(id); };
    g.run_shell_command = [](const char* t) {
      return Note("shell " + Text(t)), instance_->gui_.run_shell_command(t);
    };
  }
  ~HookRecorder() {
    Hooks() = hooks_;
    GuiHooks() = gui_;
    instance_ = nullptr;
  }
  HookRecorder(const HookRecorder&) = delete;
  HookRecorder& operator=(const HookRecorder&) = delete;

  std::vector<std::string> events;

 private:
  static std::string Text(const char* t) { return t ? t : "(null)"; }
  static void Note(const std::string& line) { instance_->events.push_back(line); }
  inline static HookRecorder* instance_ = nullptr;
  HookTable hooks_;
  InterpreterGuiHooks gui_;
};
