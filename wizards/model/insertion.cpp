/*
 * Puts wizard text into a document as one undo step and leaves it marked: the constructor finds
 * the place, Write inserts there, and End, which must follow the writes, closes the step and tells
 * whether to run the text.
 */
#include "wizards/model/insertion.h"

namespace {
bool g_paste_and_execute = true;
}  // namespace

bool PasteAndExecute() { return g_paste_and_execute; }

bool TogglePasteAndExecute() {
  g_paste_and_execute = !g_paste_and_execute;
  return g_paste_and_execute;
}

WizardInsertion::WizardInsertion(TextDocumentModel* doc) : doc_(doc) {
  if (doc_->HasSelection()) {
    doc_->GoToNextLineStart(doc_->GetSelectionEnd());
    doc_->Editor().ClearBlock(true);
  }
  // Taken after the caret has moved, so the marked range covers only what Write inserts.
  start_ = end_ = doc_->GetCaretPosition();
}

void WizardInsertion::Write(const std::string& text) {
  if (text.empty()) return;
  // The step opens with the first text: an OK that writes nothing leaves no
  // empty step to undo.
  if (!wrote_) doc_->BeginUndoStep(kWizardInsertionStep);
  doc_->InsertTextAtCaret(text);
  wrote_ = true;
}

bool WizardInsertion::End() {
  end_ = doc_->GetCaretPosition();
  if (wrote_) doc_->EndUndoStep(kWizardInsertionStep);
  doc_->SetInsertionPoint(end_);
  if (end_ != start_) doc_->SelectRange(start_, end_);
  return wrote_ && PasteAndExecute();
}

bool InsertWizardText(TextDocumentModel* doc, const std::string& text) {
  WizardInsertion insertion(doc);
  insertion.Write(text);
  return insertion.End();
}
