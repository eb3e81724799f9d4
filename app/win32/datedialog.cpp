#include "app/win32/datedialog.h"

DateDialogClass::DateDialogClass(const std::string& series_name, CalendarScheme* calendar, bool start_from_given)
    : EDialog("StartDateDialog", datedlg::kControlCount),
      model_(series_name, *calendar, start_from_given),
      result_(calendar),
      controls_(this) {}

void DateDialogClass::OnInit() {
  PrepareControl(datedlg::kStructureBox);
  PrepareControl(datedlg::kStandardBox);
  PrepareControl(datedlg::kCustomBox);
  model_.OnInit(controls_);
}

bool DateDialogClass::OnCommand(int index, UINT message, int code) {
  // The count is read as it is typed; the radio buttons are checked by the
  // model (they are not automatic).
  if (index == datedlg::kCount ? code == EN_CHANGE : code == BN_CLICKED) model_.OnCommand(controls_, index);
  return true;
}

bool RunDateDialogWindow(const std::string& series_name, CalendarScheme* calendar, bool start_from_given) {
  DateDialogClass dialog(series_name, calendar, start_from_given);
  return dialog.RunModal();
}
