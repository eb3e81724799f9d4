// What the portable side of a dialog needs of its controls, addressed by
// 1-based index as EDialog addresses them: the window binding implements it
// over the dialog's controls, the tests over a table of texts.
#pragma once
#include <cstddef>
#include <string>

class DialogControls {
 public:
  virtual ~DialogControls() = default;
  // At most length characters of the control's text.
  virtual std::string ControlText(int index, size_t length) = 0;
  virtual void SetControlText(int index, const std::string& text) = 0;
  // A shown control is enabled too, a hidden one disabled.
  virtual void ShowControl(int index, bool show) = 0;
  virtual void SetCheck(int index, bool checked) = 0;
  // The message (none when null) through the alert hook, then the field's
  // whole text selected and the focus given to it.
  virtual void ReportField(int index, const char* message) = 0;
};

// A number field (at most 60 characters), as DialogGetRealField reads it:
// 0 a number, 1 empty and not required (0.0 stored), -1 refused after the
// message (ParseRealFieldText's rules and texts).
int ReadRealField(DialogControls& dialog, int index, double* out, double min, double max, bool required);
