// Lists and tables bound to the dialog controls "DialogList" and "DialogTable".
#include "framework/win32/dialog.h"
#include "framework/win32/dialogtable.h"
#include "framework/win32/listwin.h"

namespace {
// Leaves a pixel free on each side for the frame the control paints around itself: a client area
// of 100 by 50 gives 1, 1, 99, 49.
RECT InsetClient(HWND control) {
  RECT r;
  GetClientRect(control, &r);
  InflateRect(&r, -1, -1);
  return r;
}

// The comparison ignores case. The buffer starts empty, so a failed GetClassNameA matches no class
// name.
bool HasClassName(HWND window, const char* name) {
  char cls[32] = "";
  GetClassNameA(window, cls, sizeof cls);
  return lstrcmpiA(cls, name) == 0;
}
}  // namespace

// Slots are used by their 1-based index, so index 0 is refused like one past the count. The
// pointer has lost its type: check the control's class before casting it.
void* EDialog::BoundObject(int index) const {
  return index >= 1 && index <= control_count_ ? objects_[static_cast<size_t>(index)] : nullptr;
}

namespace {
// The control of the class at index, null when it is another.
HWND ControlOfClass(const EDialog* dialog, int index, const char* cls) {
  HWND control = dialog ? dialog->ControlWindow(index) : nullptr;
  return control && HasClassName(control, cls) ? control : nullptr;
}
}  // namespace

// The object is kept in two forms. The table holds it as void*, to be cast back to exactly the
// type passed in, while the user data holds the EDialogControlObject pointer the window procedure
// reads. The two addresses need not be equal, so neither may stand in for the other. A null object
// is refused before anything is stored.
bool EDialog::BindControlObject(int index, const char* cls, void* object, EDialogControlObject* input) {
  HWND control = ControlOfClass(this, index, cls);
  if (!control || !object) return false;
  objects_[static_cast<size_t>(index)] = object;
  SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(input));
  input->SetWindowHandle(control);
  return true;
}

// The list is passed twice so that each parameter makes its own pointer conversion.
void EDialog::AttachSelectList(int index, DialogSelectList* list) {
  if (!BindControlObject(index, "DialogList", list, list)) return;
  HWND control = ControlWindow(index);
  list->AttachListWindow(control);
  list->SetBounds(InsetClient(control));
  list->RefreshCount();
  InvalidateRect(control, nullptr, TRUE);
}

void EDialog::AttachTable(int index, EDialogTable* table) {
  if (!BindControlObject(index, "DialogTable", table, table)) return;
  HWND control = ControlWindow(index);
  table->AttachTableWindow(control);
  table->SetBounds(InsetClient(control));
  InvalidateRect(control, nullptr, TRUE);
}

// The class test is what justifies the cast, since the same table also holds tables and folder
// tabs.
void DialogListRefresh(EDialog* dialog, int index) {
  if (!ControlOfClass(dialog, index, "DialogList")) return;
  if (auto* list = static_cast<DialogSelectList*>(dialog->BoundObject(index))) list->Reset();
}

// An item whose value is 0 gives the same result as no selection, no list or a control of another
// class.
intptr_t DialogListFirstSelected(EDialog* dialog, int index) {
  if (!ControlOfClass(dialog, index, "DialogList")) return 0;
  auto* list = static_cast<DialogSelectList*>(dialog->BoundObject(index));
  EList* items = list ? list->List() : nullptr;
  if (!items) return 0;
  const int32_t first = items->FirstSelectedIndex();
  return first < 0 ? 0 : items->GetItem(first);
}

void DialogTableInit(EDialog* dialog, int index) {
  HWND control = ControlOfClass(dialog, index, "DialogTable");
  if (!control) return;
  auto* table = static_cast<EDialogTable*>(dialog->BoundObject(index));
  if (!table) return;
  // The bounds are taken from the control again before editing starts, so the opened cell goes by
  // its present size.
  table->SetBounds(InsetClient(control));
  table->StartEditing();
  InvalidateRect(control, nullptr, TRUE);
}
