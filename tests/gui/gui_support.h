// What several gui test files share.
#pragma once
#include <cstdint>
#include <vector>

#include "framework/model/dlgtemplate.h"
#include "framework/win32/dialog.h"

// The template dialog of the tests: row buttons OK and Cancel, "Value:" and a
// 10-digit field beside it (index 4).
inline std::vector<uint8_t> ValueDialogTemplate() {
  DialogTemplateBuilder b(SystemFontMetrics());
  b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "OK");
  b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "Cancel");
  b.AddControl(dlg::kStatic, 0, 0, "Value:");
  b.AddControl(dlg::kEdit, dlg::kBeside, 10, "");
  b.LayoutButtonRow();
  return b.BuildTemplate("Value");
}
