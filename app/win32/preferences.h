// The Preferences dialog ("MOLV Preferences", menu item 10108) and the list
// of graph label fonts it shows, which the graph wizards reuse.
#pragma once
#include <string>

#include "framework/win32/listwin.h"
#include "wizards/model/graphfonts.h"

class EDialog;

// The nine label types with their working fonts, "name<tab>font" in two
// columns.
class GraphFontSelectList : public DialogSelectList {
 public:
  explicit GraphFontSelectList(GraphFontList* fonts);
  void FormatItem(EList::Value value, std::string* text) override;
  // The font chooser on the focus row's working code; false when cancelled.
  bool ChangeFont();

 private:
  GraphFontList* fonts_;
};

void ShowPreferences();
