// How a wizard's text goes into the input window: one undo step "Wizard
// Insertion", after a marked block (never over it) or at the caret, and left
// marked so that Paste AND Execute can run it through the Enter key's path.
#pragma once
#include <string>

#include "framework/model/textdoc.h"

constexpr const char* kWizardInsertionStep = "Wizard Insertion";

// The "Paste AND Execute" flag: on at program start, for the whole run.
bool PasteAndExecute();
// Inverts the flag; the new value (the menu item's check mark).
bool TogglePasteAndExecute();

class WizardInsertion {
 public:
  // Moves the caret to the start of the line after a marked block (a new
  // empty line when the block ends on the last line) and clears the block;
  // the undo step opens with the first text written.
  explicit WizardInsertion(TextDocumentModel* doc);
  // The lines of one or more instructions, at the caret.
  void Write(const std::string& text);
  // Closes the step, puts the caret at the end and marks what was inserted;
  // true when the marked text is to run now (Paste AND Execute is on and
  // something was written).
  bool End();
  TextPosition Start() const { return start_; }
  TextPosition Finish() const { return end_; }

 private:
  TextDocumentModel* doc_;
  TextPosition start_ = 0;
  TextPosition end_ = 0;
  bool wrote_ = false;
};

// Begin, one Write and End: what a wizard's OK does with its text.
bool InsertWizardText(TextDocumentModel* doc, const std::string& text);
