// A document whose Edit menu's Undo and Redo work on an undo list: EUndo, or
// a class built on it (the text window's model). The menu texts follow the
// list (the document's menus are refreshed when its state changes).
#pragma once
#include <string>
#include <utility>

#include "framework/model/undo.h"
#include "framework/win32/document.h"

template <class UndoList = EUndo>
class EUndoDocument : public EDocument, public UndoList {
 public:
  template <class... Args>
  explicit EUndoDocument(Args&&... args) : UndoList(std::forward<Args>(args)...) {}

  void Redo() override { UndoList::Redo(); }
  void Undo() override { UndoList::Undo(); }
  bool GetUndoName(std::string* name) override { return UndoList::GetUndoName(name); }
  bool GetRedoName(std::string* name) override { return UndoList::GetRedoName(name); }

 protected:
  void UndoStateChanged() override { InvalidateMenus(); }
};
