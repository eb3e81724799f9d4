// The Preferences dialog ("MOLV Preferences", menu item 10108) and the list
// of graph label fonts it shows, which the graph wizards reuse.
#pragma once
#include <string>

#include "framework/win32/listwin.h"
#include "wizards/model/graphfonts.h"

#include "framework/win32/dialog.h"
#include "framework/win32/dialogctl.h"

class EApplication;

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

// "MOLV Preferences" over the program's settings: OK applies them (and the
// label fonts, to the graph parameter block), then offers to make them
// permanent.
class PreferencesClass : public EDialog {
 public:
  PreferencesClass();
  void OnInit() override;
  bool OnCommand(int index, UINT message, int code) override;
  bool Validate() override;
  void OnAccept() override;

 private:
  static EApplication& App();
  void BrowseFolder(int field);

  EFolders tabs_;
  GraphFontList fonts_;
  GraphFontSelectList font_list_;
  LOGFONTA font_{};
  int font_changed_ = 0;
};

void ShowPreferences();
