#include "app/model/iowindows.h"

bool IOWindowState::Enter(IOWindow* window, bool interactive, int32_t pause_depth) {
  if (!interactive || !ready || pause_depth != 0 || !window || window != input) return false;
  TextDocumentModel& text = window->Text();
  block_start = text.GetSelectionStart();
  block_end = text.GetSelectionEnd();
  // A single marked character is a block too.
  block_pending = text.HasSelection();
  if (!block_pending) {
    executing_line = block_start;
    TakeLine(window, block_start);
    text.GoToNextLineStart(block_start);
    text.RefreshDisplay(true);
    line_pending = true;
  } else {
    next_block_line = block_start;
    line_pending = false;
  }
  error_seen = false;
  if (output) {
    output->Text().BeginOutput(output == input);
    if (output != input && block_pending) {
      text.GoToNextLineStart(block_end);
      text.RefreshDisplay(true);
    }
  }
  window->run_state = runstate::kExecuting;
  window->RoleChanged();
  return true;
}

void IOWindowState::TakeLine(IOWindow* window, TextPosition position) {
  // The whole line: the editor holds at most 298 characters a line.
  window->Text().GetLineText(TextDocumentModel::LineStartPosition(position), &line, 0, false);
  read_position = 0;
}

int IOWindowState::NextChar(bool reset_pending) {
  if (reset_pending) {
    error_seen = true;
    block_pending = false;
    // The rest of the line is dropped; with nothing queued the failed
    // statement's line has ended already.
    if (!line_pending) return '\n';
    line.resize(read_position);
  }
  for (;;) {
    if (line_pending) {
      const int c = read_position < line.size() ? static_cast<unsigned char>(line[read_position++]) : '\n';
      line_pending = c != '\n';
      return c;
    }
    // The block's last marked character is on its last line: that line runs.
    if (block_pending && input && next_block_line <= block_end) {
      executing_line = next_block_line;
      TakeLine(input, next_block_line);
      next_block_line = textpos::Make(textpos::LineOf(next_block_line) + 1, 0);
      line_pending = true;
      continue;
    }
    block_pending = false;
    return kNothingPending;
  }
}

bool IOWindowState::ToggleReady(IOWindow* window) {
  if (window && window == input) {
    ready = !ready;
    window->role = ReadyRole();
    window->RoleChanged();
  }
  return window != nullptr;
}

void IOWindowState::ContentReady(IOWindow* window, bool interactive) {
  if (interactive && !input) {
    input = window;
    window->role = ReadyRole();
  }
  if (interactive && !output && !window->HoldsFile()) output = window;
  if (window != input) window->role = iorole::kNone;
  Retag();
  window->RoleChanged();
}

void IOWindowState::Retag() {
  if (input) input->SetTag(input == output ? "io" : "i");
  if (output && output != input) output->SetTag("o");
}

bool IOWindowState::Closing(IOWindow* window) {
  const bool was_input = window == input;
  if (was_input) {
    input = nullptr;
    line_pending = block_pending = false;
  }
  if (window == output) {
    // The input window takes the output unless it holds a file: the next
    // Enter then makes an output window of its own.
    output = input && !input->HoldsFile() ? input : nullptr;
    Retag();
  }
  return was_input;
}

bool IOWindowState::UseForInput(IOWindow* active, bool interactive) {
  if (!interactive || !active || active == input) return false;
  if (input) {
    input->role = iorole::kNone;
    input->SetTag(input == output ? "o" : "");
    input->RoleChanged();
  }
  input = active;
  active->role = ReadyRole();
  if (!output && !active->HoldsFile()) output = active;
  Retag();
  active->RoleChanged();
  return true;
}

bool IOWindowState::UseForOutput(IOWindow* active, bool interactive) {
  if (!interactive || !active || active == output) return false;
  if (output) output->SetTag(output == input ? "i" : "");
  output = active;
  active->SetTag(active == input ? "io" : "o");
  return true;
}

bool IOWindowState::NeedsNewOutput(IOWindow* active) const {
  const IOWindow* in = input ? input : active;
  return !output || output == in;
}

void IOWindowState::Split(IOWindow* active, IOWindow* new_output) {
  if (!input) input = active;
  if (new_output) {
    if (output && output != input) output->SetTag("");
    output = new_output;
  }
  if (!input || !output) return;
  input->role = ReadyRole();
  output->SetTag("o");
  input->SetTag("i");
  input->RoleChanged();
}

void IOWindowState::DropRoles() {
  for (IOWindow* w : {input, output}) {
    if (!w) continue;
    w->role = iorole::kNone;
    w->SetTag("");
    w->RoleChanged();
  }
  input = output = nullptr;
  line_pending = block_pending = false;
}

bool IOWindowState::Write(IOWindow* window, const std::string& text) {
  IOWindow* to = window ? window : output;
  if (!to) return false;
  TextDocumentModel& doc = to->Text();
  // Output outside an Enter (a paused program, a unit window) is a step of
  // its own, so that the undo history keeps matching the text.
  if (!doc.UndoStepOpen()) doc.BeginOutput(to == input);
  doc.AppendOutputText(text);
  return true;
}
