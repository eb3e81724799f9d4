// The data-file editor's own dialogs: the panel's result name, the four
// graph labels with their fonts, and the graph types.
#pragma once
#include <cstdint>
#include <string>

#include "dataeditor/model/seriesmenus.h"
#include "framework/win32/dialog.h"

// "PanelDialog": the result series' name (edit 1005), a valid series name.
class PanelDialogClass : public EDialog {
 public:
  PanelDialogClass() : EDialog("PanelDialog", 5) {}
  bool Validate() override;
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// "LabelsDialog": header, subheader, bottom and left axis, each an edit
// field and a "Font" button. OK stores the texts and the fonts.
class LabelsDialogClass : public EDialog {
 public:
  explicit LabelsDialogClass(EditorGraphSettings* settings);
  void OnInit() override;
  bool OnCommand(int index, UINT message, int code) override;
  void OnAccept() override;

 private:
  EditorGraphSettings* settings_;
  uint16_t fonts_[4];
};

// "TypesDialog": time-series type, scatter type and representation.
class TypesDialogClass : public EDialog {
 public:
  explicit TypesDialogClass(EditorGraphSettings* settings) : EDialog("TypesDialog", 18), settings_(settings) {}
  void OnInit() override;
  bool OnCommand(int index, UINT message, int code) override;
  void OnAccept() override;

 private:
  EditorGraphSettings* settings_;
};
