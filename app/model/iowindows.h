// The interactive program's input and output windows without a window
// system: which text window takes Enter and which receives SCREEN text,
// the lines queued by Enter and handed to the interpreter one character at a
// time, the roles' moves between windows and their caption tags.
#pragma once
#include <cstdint>
#include <string>

#include "framework/model/textdoc.h"

// Roles of a program window.
namespace iorole {
constexpr int kNone = 0, kLocalEdit = 1, kReady = 2;
}
// Run states of a program window (its toolbar follows them).
namespace runstate {
constexpr int kExecuting = 0, kWaiting = 1, kPaused = 2;
}

// What the state needs of a program window beyond its text.
class IOWindow {
 public:
  virtual ~IOWindow() = default;
  virtual TextDocumentModel& Text() = 0;
  // "io", "i", "o" or "" (none).
  virtual void SetTag(const char* tag) = 0;
  // The role or run state changed: the toolbar follows.
  virtual void RoleChanged() {}
  // The window's text is a file's (a program): output never goes into it
  // unless the user asks for that (Use for Output), so that saving it keeps
  // the program as it was.
  virtual bool HoldsFile() const { return false; }
  int role = iorole::kNone;
  int run_state = runstate::kWaiting;
};

class IOWindowState {
 public:
  // KeyboardRead's answer when nothing is queued: the caller waits for input.
  static constexpr int kNothingPending = -2;

  IOWindow* input = nullptr;
  IOWindow* output = nullptr;
  bool ready = true;
  bool line_pending = false;
  bool block_pending = false;
  bool error_seen = false;
  std::string line;  // the line being read
  size_t read_position = 0;
  TextPosition executing_line = 0;
  TextPosition next_block_line = 0;
  TextPosition block_start = 0, block_end = 0;

  // Enter in a window: true when it was taken (the line or block is queued
  // and output prepared); false leaves the key to the editor as a line break.
  bool Enter(IOWindow* window, bool interactive, int32_t pause_depth);
  // The next character for the interpreter, kNothingPending when nothing is
  // queued. reset_pending: an error since the last character (the rest of
  // the line and the block are dropped).
  int NextChar(bool reset_pending);
  // Ctrl+L in a window: true when the key was taken (any program window).
  bool ToggleReady(IOWindow* window);
  // A window got its text (new or read from a file).
  void ContentReady(IOWindow* window, bool interactive);
  // There is an input window but no output window (the input window holds a
  // file): the caller makes an untitled window, which takes the output role
  // through ContentReady.
  bool NeedsOutputWindow() const { return input && !output; }
  // A window closes: true when it was the input window (the interpreter is
  // then reset and the queued input dropped).
  bool Closing(IOWindow* window);
  // The active window takes a role; false when nothing changed.
  bool UseForInput(IOWindow* active, bool interactive);
  bool UseForOutput(IOWindow* active, bool interactive);
  // Split: the input window (the active one when none) and a separate output
  // window. new_output is the window made when the output window was the
  // input window or none: the caller makes it only when NeedsNewOutput.
  bool NeedsNewOutput(IOWindow* active) const;
  void Split(IOWindow* active, IOWindow* new_output);
  // Batch mode: no window keeps a role or a tag.
  void DropRoles();
  // SCREEN text: into the window, or the output window; false when there is none.
  bool Write(IOWindow* window, const std::string& text);
  // Where "Show Last Error" puts the caret.
  TextPosition LastErrorPosition() const { return executing_line; }

 private:
  // Copies the line at the position into the line buffer.
  void TakeLine(IOWindow* window, TextPosition position);
  void Retag();
  int ReadyRole() const { return ready ? iorole::kReady : iorole::kLocalEdit; }
};
