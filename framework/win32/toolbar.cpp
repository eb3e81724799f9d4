#include "framework/win32/toolbar.h"

namespace {
EToolButton* Find(EToolButton* table, int command) {
  if (!table || command == 0) return nullptr;
  for (EToolButton* b = table; b->command >= 0; ++b)
    if (b->command == command) return b;
  return nullptr;
}

void SetFlag(EToolButton* b, uint8_t bit, bool on) {
  if (!b) return;
  uint8_t flags = on ? (b->flags | bit) : (b->flags & ~bit);
  if (flags != b->flags) {
    b->flags = flags;
    b->drawn = 0;
  }
}
}  // namespace

void EToolButtonList::SetEnabled(int command, bool enabled) { SetFlag(Find(table_, command), 1, enabled); }
void EToolButtonList::SetPressed(int command, bool pressed) { SetFlag(Find(table_, command), 2, pressed); }

int EToolButtonList::Count() const {
  int n = 0;
  if (table_)
    while (table_[n].command >= 0) ++n;
  return n;
}

int EToolButtonList::FindCommand(int command) const {
  EToolButton* b = Find(table_, command);
  return b ? static_cast<int>(b - table_) + 1 : 0;
}

bool EToolButtonList::IsEnabled(int index) const { return (table_[index - 1].flags & 1) != 0; }
bool EToolButtonList::IsPressed(int index) const { return (table_[index - 1].flags & 2) != 0; }
int EToolButtonList::CommandAt(int index) const { return table_[index - 1].command; }

void EToolBar::BindButtons(EToolButtonList* list) {
  shown_down_ = false;
  if (list == bound_) return;
  bound_ = list;
  count_ = list ? list->Count() : 0;
  pressed_ = 0;
}

void EToolBar::Unbind() {
  bound_ = nullptr;
  count_ = 0;
  pressed_ = 0;
}

EToolBar* TheToolBar() {
  static EToolBar bar;
  return &bar;
}
