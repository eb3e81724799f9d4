/*
 * Drives a user dialog or a matrix window from scripted text lines. RunUserDialogFromAnswers
 * starts the dialog on an in-memory view, logs its controls, then reads lines until one of them
 * ends the dialog or none is left. Answer puts a line's value into that view and lets
 * dialog.Command react to it. A line that cannot be used ends in BadAnswer, which raises an error
 * and does not return.
 */
#include "app/model/dialogrun.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "app/model/matrixsheet.h"
#include "app/model/userdialog.h"
#include "core/base/errors.h"
#include "core/base/hooks.h"
#include "core/base/output.h"

namespace {
using namespace udlg;

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for the negative values a
  // plain char can have.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// The count of answers taken so far goes into the error, so the user can find the line in the
// answers; kind tells a dialog from a matrix window.
[[noreturn]] void BadAnswer(const std::string& line, const char* kind) {
  RaiseError(1862, static_cast<int32_t>(ScriptedAnswersTaken()), Trim(line), kind);
}

void ListControls(UserDialog& dialog, MemoryDialogView& view) {
  LogDialogText("[DBOX]", dialog.Caption().c_str());
  // Control numbers start at 3 here and in the check on answers, so the number printed is the one
  // to answer with.
  for (int i = 3; i <= dialog.Count(); ++i) {
    UserControl& c = dialog.Control(i);
    MemoryDialogView::State& s = view.At(i);
    std::string line = FormatToString("%ld. %s", i, KindWord(c.kind));
    std::string shown;
    switch (c.kind) {
      case kStatic:
      case kCheckBox:
      case kRadio: shown = c.text; break;
      case kText:
      case kCombo: shown = s.text; break;
      case kMatrix:
        shown = FormatToString("%ld x %ld", c.sheet->Rows(), c.sheet->Columns());
        switch (c.sheet->SelectionMode()) {
          case SheetSelection::kRows: shown += " ROW"; break;
          case SheetSelection::kByRow: shown += " BYR"; break;
          case SheetSelection::kByColumn: shown += " BYC"; break;
          case SheetSelection::kOneCell: shown += " ONE"; break;
          default: break;
        }
        break;
      default: break;
    }
    if (!shown.empty()) line += " " + shown;
    if ((c.kind == kCheckBox || c.kind == kRadio) && s.checked) line += " (checked)";
    if (!s.enabled) line += " (disabled)";
    LogDialogText("[DBOX]", line.c_str());
    if (c.kind == kDropDown || c.kind == kCombo || c.kind == kList) {
      for (size_t k = 0; k < c.entries.size(); ++k) {
        // A drop-down list has one selected item, while a list may hold several, so its whole
        // selection is searched for entry k. A combo box never gets the mark; its text is on the
        // control's own line.
        bool picked = c.kind == kDropDown && s.selected_item == static_cast<int>(k);
        if (c.kind == kList)
          for (int32_t e : s.list_selection) picked = picked || e == static_cast<int32_t>(k);
        std::string entry = FormatToString("   %ld. %s", static_cast<long>(k + 1), c.entries[k].text.c_str());
        if (picked) entry += " (selected)";
        LogDialogText("[DBOX]", entry.c_str());
      }
    }
  }
}

// One answer line "n=text" for control n; false when it is no answer.
bool Answer(UserDialog& dialog, MemoryDialogView& view, int index, const std::string& text) {
  UserControl& c = dialog.Control(index);
  // A disabled control takes no answer, so a line for it is reported as a bad one.
  if (!view.At(index).enabled) return false;
  std::vector<long> numbers;
  const bool numeric = ReadAnswerNumbers(text, &numbers);
  switch (c.kind) {
    case kText:
    case kCombo:
      view.SetText(index, text);
      break;
    case kCheckBox:
      if (!numeric || numbers.size() != 1 || (numbers[0] != 0 && numbers[0] != 1)) return false;
      // The check mark is not set here: only an answer that differs from the present state goes on
      // to dialog.Command. Answering 1 to a checked box is accepted and does nothing.
      if (view.GetCheck(index) == (numbers[0] == 1)) return true;
      break;
    case kRadio:
      if (!numeric || numbers.size() != 1 || numbers[0] != 1) return false;
      break;
    case kDropDown:
      if (!numeric || numbers.size() != 1 || numbers[0] < 1 || numbers[0] > static_cast<long>(c.entries.size()))
        return false;
      view.SetSelectedItem(index, static_cast<int>(numbers[0] - 1));
      break;
    case kList: {
      if (!numeric || (!c.multiple && numbers.size() > 1)) return false;
      std::vector<int32_t> picked;
      for (long v : numbers) {
        if (v < 1 || v > static_cast<long>(c.entries.size())) return false;
        picked.push_back(static_cast<int32_t>(v - 1));
      }
      // Sorting must come first, as unique drops only neighbouring duplicates: the numbers 3, 1, 3
      // become entries 0 and 2.
      std::sort(picked.begin(), picked.end());
      picked.erase(std::unique(picked.begin(), picked.end()), picked.end());
      view.SetListSelection(index, picked);
      break;
    }
    case kSpin:
      if (!numeric || numbers.size() != 1 || numbers[0] < -32767 || numbers[0] > 32767) return false;
      // The spin button's step travels as the command's value, so this case returns before the
      // plain Command call below.
      dialog.Command(view, index, static_cast<int32_t>(numbers[0]));
      return true;
    case kMatrix: {
      MatrixSheet& sheet = *c.sheet;
      if (sheet.SelectionMode() != SheetSelection::kNone) {
        if (!sheet.SelectFromAnswer(text)) return false;
        break;
      }
      // "row column text" of one cell.
      const std::string t = Trim(text);
      char* end = nullptr;
      const long row = std::strtol(t.c_str(), &end, 10);
      if (end == t.c_str()) return false;
      // Keeping where the row number ended shows whether a second number was read. "2 3 4.5"
      // stores "4.5" in row 1, column 2 counted from 0.
      const char* p = end;
      const long column = std::strtol(p, &end, 10);
      if (end == p || row < 1 || row > sheet.Rows() || column < 1 || column > sheet.Columns()) return false;
      const std::string cell = Trim(end);
      // A refused cell text shows the alert but still counts as an answer: Command runs and no
      // error is raised.
      if (!sheet.StoreText(static_cast<int32_t>(row - 1), static_cast<int32_t>(column - 1), cell))
        Hooks().show_alert(MatrixSheet::kBadNumber);
      break;
    }
    default: return false;
  }
  dialog.Command(view, index);
  return true;
}
}  // namespace

int RunUserDialogFromAnswers(UserDialog& dialog) {
  MemoryDialogView view(dialog.Count());
  dialog.Start(view);
  ListControls(dialog, view);
  std::string line;
  while (TakeScriptedText(&line)) {
    OutputPrintf("[ANSWER] %s\n", line.c_str());
    // Only this copy is trimmed and upper-cased; the text after "=" reaches the control with its
    // case and blanks kept. The whole line must be the word, so "3=ok" is an answer to control 3.
    const std::string word = Upper(Trim(line));
    if (word == "OK") {
      // Collect runs only after Validate has returned 0; otherwise the dialog stays open and the
      // next line can correct the field.
      if (dialog.Validate(view) != 0) continue;
      dialog.Collect(view);
      return 1;
    }
    if (word == "CANCEL") return 0;
    const size_t eq = line.find('=');
    char* end = nullptr;
    const std::string number = Trim(line.substr(0, eq == std::string::npos ? 0 : eq));
    const long index = std::strtol(number.c_str(), &end, 10);
    // The order matters: Answer is called only once the number is known to be complete and within
    // range, since it uses the index unchecked. "4x=1" fails because strtol stops at the x.
    if (eq == std::string::npos || number.empty() || *end || index < 3 || index > dialog.Count() ||
        !Answer(dialog, view, static_cast<int>(index), line.substr(eq + 1)))
      BadAnswer(line, "DBOX");
  }
  return 0;
}

void RunMatrixWindowFromAnswers(MatrixSheet& sheet, const std::string& title, ArrayDescriptor* selection) {
  const std::string head = FormatToString("%s %ld x %ld", title.c_str(), sheet.Rows(), sheet.Columns());
  LogDialogText("[MEDIT]", head.c_str());
  // A sheet without a selection mode takes no answer line, which leaves that line for the next
  // reader, and its selection variable is not written.
  if (sheet.SelectionMode() == SheetSelection::kNone) return;
  std::string line;
  if (TakeScriptedText(&line)) {
    OutputPrintf("[ANSWER] %s\n", line.c_str());
    if (!Trim(line).empty() && !sheet.SelectFromAnswer(line)) BadAnswer(line, "MEDIT");
  }
  sheet.WriteSelection(selection);
}
