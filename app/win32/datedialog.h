// The "New Series Date" dialog ("StartDateDialog") on the portable model.
#pragma once
#include <string>

#include "app/model/datedialog.h"
#include "framework/win32/dialog.h"

class DateDialogClass : public EDialog {
 public:
  DateDialogClass(const std::string& series_name, CalendarScheme* calendar, bool start_from_given);
  void OnInit() override;
  bool OnCommand(int index, UINT message, int code) override;
  bool Validate() override { return model_.Validate(controls_); }
  void OnAccept() override { model_.OnAccept(result_); }

 private:
  DateDialogModel model_;
  CalendarScheme* result_;
  EDialogControls controls_;
};

// The runner of RunDateDialog in the windowed program.
bool RunDateDialogWindow(const std::string& series_name, CalendarScheme* calendar, bool start_from_given);
