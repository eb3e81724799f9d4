/*
 * Carries preference values from a Settings record into the dialog's numbered controls and back.
 * FillFields and ChecksOf read the record when the dialog opens. On OK, ValidateFields has to pass
 * before AcceptFields runs, because AcceptFields parses the numbers again without checking their
 * range. OfferPermanent comes last, once the record holds the new values.
 */
#include "app/model/preferences.h"

#include <cstdint>
#include <filesystem>

#include "framework/model/fields.h"

namespace prefdlg {

std::vector<FolderPage> Pages() { return {{"Editor", 6, 14}, {"Directories", 15, 31}, {"Graphics", 32, 35}}; }

Checks ChecksOf(const Settings& s) {
  return {s.new_window != 0, s.series != 0, s.buffer_out != 0, s.one_graph != 0};
}

void FillFields(const Settings& s, DialogControls& dialog) {
  dialog.SetCheck(kNewWindow, s.new_window != 0);
  dialog.SetCheck(kSeries, s.series != 0);
  dialog.SetCheck(kOneGraph, s.one_graph != 0);
  dialog.SetCheck(kBufferOut, s.buffer_out != 0);
  dialog.SetControlText(kProc, s.proc);
  dialog.SetControlText(kPath, s.path);
  dialog.SetControlText(kSearch, s.search);
  dialog.SetControlText(kDrev, s.drev);
  dialog.SetControlText(kCitibase, s.citibase);
  dialog.SetControlText(kBatch, s.batch);
  dialog.SetControlText(kIndent, std::to_string(s.indent));
  dialog.SetControlText(kCommentWidth, std::to_string(s.comment_width));
  dialog.SetControlText(kFontText, s.edit_face + "," + std::to_string(s.edit_size));
}

bool ValidateFields(DialogControls& dialog) {
  double v = 0;
  // A nonzero result is a refusal, and returning at once means the second field is not read after
  // the first is refused. The parsed number is dropped; AcceptFields reads the text again.
  if (ReadRealField(dialog, kIndent, &v, 1, kIndentMax, true) != 0) return false;
  return ReadRealField(dialog, kCommentWidth, &v, 20, 200, true) == 0;
}

std::string BatchExtension(const std::string& field, const std::string& old) {
  const size_t first = field.find_first_not_of(" \t");
  if (first == std::string::npos) return old;
  std::string text = field.substr(first, field.find_last_not_of(" \t") - first + 1);
  // " .html " is trimmed to ".html" and gives "htm", while "html" stays whole. A lone "." leaves
  // nothing, so the old extension is returned.
  text = text[0] == '.' ? text.substr(1, 3) : text.substr(0, 4);
  if (text.empty() || text.find_first_of("/\\:") != std::string::npos) return old;
  return text;
}

namespace {
// Text that does not parse keeps the old value, and a fraction is cut: "3.7" gives 3. No bounds
// are applied here, so the cast relies on ValidateFields having held the number within int16_t.
int16_t Truncated(DialogControls& dialog, int index, int16_t old) {
  double v = 0;
  if (ParseRealFieldText(dialog.ControlText(index, 60), &v, kNoFieldBound, kNoFieldBound, true) != 0) return old;
  return static_cast<int16_t>(v);
}

// A relative default folder would move with the current folder, which each
// program opened changes: it is kept whole.
std::string WholeFolder(const std::string& text) { return WholePath(text); }
}  // namespace

void AcceptFields(DialogControls& dialog, const Checks& checks, Settings* s) {
  s->new_window = checks.new_window;
  s->series = checks.series;
  s->one_graph = checks.one_graph;
  s->buffer_out = checks.buffer_out;
  s->batch = BatchExtension(dialog.ControlText(kBatch, 255), s->batch);
  s->proc = dialog.ControlText(kProc, kDirectoryLength);
  s->path = WholeFolder(dialog.ControlText(kPath, kDirectoryLength));
  s->search = dialog.ControlText(kSearch, kDirectoryLength);
  s->drev = dialog.ControlText(kDrev, kDirectoryLength);
  s->citibase = dialog.ControlText(kCitibase, kDirectoryLength);
  s->indent = Truncated(dialog, kIndent, s->indent);
  s->comment_width = Truncated(dialog, kCommentWidth, s->comment_width);
}

void OfferPermanent(const std::function<bool(const char*)>& ask_yes_no, const std::function<void()>& save_registry) {
  if (ask_yes_no("Make Permanent?")) save_registry();
}

}  // namespace prefdlg
