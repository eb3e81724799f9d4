// The template dialog of the tests (model and gui): row buttons OK and
// Cancel, "Value:" and a 10-digit field beside it (index 4).
#pragma once
#include "framework/model/dlgtemplate.h"

inline DialogTemplateBuilder ValueDialogBuilder(const DialogFontMetrics& metrics) {
  DialogTemplateBuilder b(metrics);
  b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "OK");
  b.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "Cancel");
  b.AddControl(dlg::kStatic, 0, 0, "Value:");
  b.AddControl(dlg::kEdit, dlg::kBeside, 10, "");
  b.LayoutButtonRow();
  return b;
}
