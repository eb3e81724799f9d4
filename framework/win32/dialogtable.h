// Tables inside dialogs: the object bound to a "DialogTable" control
// (EDialog::AttachTable). ETableEditSelect edits its cells in place and
// selects rectangles; the user-dialog and matrix tables derive from it.
#pragma once
#include "framework/model/tableselect.h"
#include "framework/win32/dialogctl.h"
#include "framework/win32/table.h"

class EDialogTable : public EDialogControlObject, public virtual ETable {
 public:
  void SetBounds(const RECT& inset) override { SetTableRect(inset.left, inset.top, inset.right, inset.bottom); }
  void PaintVisible(HDC dc, const RECT& update) override;
};

class ETableEditSelect : public EDialogTable, public ETableEdit, public ETableRectSelect {
 public:
  ETableEditSelect() { SetOptions(0x01); }
  bool ShiftHeld() override { return KeyShiftHeld(); }
  bool ControlHeld() override { return KeyControlHeld(); }
};
