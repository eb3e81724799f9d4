// Lists and tables bound to the dialog controls "DialogList" and "DialogTable".
#include "framework/win32/dialog.h"
#include "framework/win32/dialogtable.h"
#include "framework/win32/listwin.h"

namespace {
RECT InsetClient(HWND control) {
  RECT r;
  GetClientRect(control, &r);
  InflateRect(&r, -1, -1);
  return r;
}

bool HasClassName(HWND window, const char* name) {
  char cls[32] = "";
  GetClassNameA(window, cls, sizeof cls);
  return lstrcmpiA(cls, name) == 0;
}
}  // namespace

void* EDialog::BoundObject(int index) const {
  return index >= 1 && index <= control_count_ ? objects_[static_cast<size_t>(index)] : nullptr;
}

void EDialog::AttachSelectList(int index, DialogSelectList* list) {
  HWND control = ControlWindow(index);
  if (!control || !list || !HasClassName(control, "DialogList")) return;
  objects_[static_cast<size_t>(index)] = list;
  SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<EDialogControlObject*>(list)));
  list->SetWindowHandle(control);
  list->AttachListWindow(control);
  list->SetBounds(InsetClient(control));
  list->RefreshCount();
  InvalidateRect(control, nullptr, TRUE);
}

void EDialog::AttachTable(int index, EDialogTable* table) {
  HWND control = ControlWindow(index);
  if (!control || !table || !HasClassName(control, "DialogTable")) return;
  objects_[static_cast<size_t>(index)] = table;
  SetWindowLongPtrA(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(static_cast<EDialogControlObject*>(table)));
  table->SetWindowHandle(control);
  table->AttachTableWindow(control);
  table->SetBounds(InsetClient(control));
  InvalidateRect(control, nullptr, TRUE);
}

void DialogListRefresh(EDialog* dialog, int index) {
  HWND control = dialog ? dialog->ControlWindow(index) : nullptr;
  if (!control || !HasClassName(control, "DialogList")) return;
  if (auto* list = static_cast<DialogSelectList*>(dialog->BoundObject(index))) list->Reset();
}

intptr_t DialogListFirstSelected(EDialog* dialog, int index) {
  HWND control = dialog ? dialog->ControlWindow(index) : nullptr;
  if (!control || !HasClassName(control, "DialogList")) return 0;
  auto* list = static_cast<DialogSelectList*>(dialog->BoundObject(index));
  EList* items = list ? list->List() : nullptr;
  if (!items) return 0;
  const int32_t first = items->FirstSelectedIndex();
  return first < 0 ? 0 : items->GetItem(first);
}

void DialogTableInit(EDialog* dialog, int index) {
  HWND control = dialog ? dialog->ControlWindow(index) : nullptr;
  if (!control || !HasClassName(control, "DialogTable")) return;
  auto* table = static_cast<EDialogTable*>(dialog->BoundObject(index));
  if (!table) return;
  table->SetBounds(InsetClient(control));
  table->StartEditing();
  InvalidateRect(control, nullptr, TRUE);
}
