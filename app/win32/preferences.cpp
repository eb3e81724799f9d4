/*
 * Shows the preferences dialog and carries its choices into the application's settings. Opening
 * fills the controls from the settings, and font choices then stay in the dialog's own members
 * until it is accepted. Accepting writes the settings, applies the label fonts to the graph
 * parameters, tells the open documents about a new editor font and last offers to make it all
 * permanent.
 */
#include "app/win32/preferences.h"

#include "app/model/preferences.h"
#include "framework/model/tabstops.h"
#include "framework/win32/application.h"
#include "framework/win32/dialog.h"
#include "framework/win32/dialogctl.h"
#include "framework/win32/fonts.h"
#include "framework/win32/state.h"
#include "framework/win32/textdoc.h"

// The list works on the caller's font table through the pointer and keeps no copy, so the table
// has to outlive it.
GraphFontSelectList::GraphFontSelectList(GraphFontList* fonts) : fonts_(fonts) {
  SetList(fonts);
  // Two columns of about 109 dialog units.
  AddStop('0', 27, tab::kLeft);
  AddStop('0', 27, tab::kLeft);
}

void GraphFontSelectList::FormatItem(EList::Value value, std::string* text) {
  *text = value >= 0 && value < kGraphFontRows ? fonts_->RowText(static_cast<int>(value)) : "";
}

// Returns false and leaves the row alone when no valid row has the focus or the chooser gives code
// 0. A new code goes only into the font table; graphs see it once the dialog is accepted.
bool GraphFontSelectList::ChangeFont() {
  const int32_t row = V().FocusItem();
  if (row < 0 || row >= kGraphFontRows) return false;
  const uint16_t code = ChooseFontCode(fonts_->Code(row));
  if (code == 0) return false;
  fonts_->SetCode(row, code);
  Refresh();
  return true;
}

using namespace prefdlg;

PreferencesClass::PreferencesClass() : EDialog("PreferDialog", kControlCount), tabs_(Pages()), font_list_(&fonts_) {}

void PreferencesClass::OnInit() {
  EDialogControls controls(this);
  const Settings& s = App().Prefs();
  FillFields(s, controls);
  font_ = MakeLogFont(nullptr, s.edit_face.empty() ? "Courier New" : s.edit_face.c_str(), s.edit_size);
  // Zero means that no editor font has been picked; otherwise this holds the chosen point size.
  font_changed_ = 0;
  AttachSelectList(kFontList, &font_list_);
  DialogListRefresh(this, kFontList);
  AttachFolderTabs(kTabs, &tabs_);
  ShowFolderPage(kTabs, 0);
}

bool PreferencesClass::OnCommand(int index, UINT, int) {
  switch (index) {
    case kNewWindow:
    case kSeries:
    case kBufferOut:
    case kOneGraph: ToggleCheck(index); break;
    case kEditorFont: {
      const int points = ChooseFixedFont(nullptr, 0, &font_);
      if (points != 0) {
        // Picking 10 points of Courier New stores 10 here and shows "Courier New,10". A chooser
        // that returns 0 leaves both the mark and the text as they were.
        font_changed_ = points;
        SetControlText(kFontText, std::string(font_.lfFaceName) + "," + std::to_string(points));
      }
      break;
    }
    // Every directory field, the procedure directory among them, browses for a folder.
    case kPathBrowse:
    case kSearchBrowse:
    case kDrevBrowse:
    case kCitibaseBrowse:
    // Each browse button's index is one above that of its directory field, so the dialog's
    // numbering must keep these pairs together.
    case kProcBrowse: BrowseFolder(index - 1); break;
    case kFontList:
      // A single click only selects the row; a double click does the same as the change button.
      if (font_list_.LastClickKind() == EDragDrop::kClickDouble) font_list_.ChangeFont();
      break;
    case kChangeFont: font_list_.ChangeFont(); break;
    default: break;
  }
  return true;
}

bool PreferencesClass::Validate() {
  EDialogControls controls(this);
  return ValidateFields(controls);
}

void PreferencesClass::OnAccept() {
  EApplication& app = App();
  Settings& s = app.Prefs();
  Checks checks{GetCheck(kNewWindow), GetCheck(kSeries), GetCheck(kBufferOut), GetCheck(kOneGraph)};
  EDialogControls controls(this);
  // Skipped when no font was picked, so an empty face name stays empty and the Courier New
  // fallback is not written into the settings.
  if (font_changed_ != 0) {
    s.edit_face = font_.lfFaceName;
    s.edit_size = static_cast<int16_t>(font_changed_);
  }
  AcceptFields(controls, checks, &s);
  // The label fonts act on the next graph, as GRPARM would set them.
  fonts_.ApplyToGraphParameters();
  // Sent after the settings hold the new face and size, so a document that reads them on this
  // notice gets the new values.
  if (font_changed_ != 0) app.NotifyAllDocuments(notice::kEditorFontChanged, 0);
  // The question's box carries the program's name (No the default button).
  OfferPermanent(
      [&app](const char* question) {
        return MessageBoxA(Framework().owner, question, app.Title().c_str(), MB_YESNO | MB_DEFBUTTON2) == IDYES;
      },
      [&app] { app.SaveRegistrySettings(); });
}

EApplication& PreferencesClass::App() { return *EApplication::Get(); }

void PreferencesClass::BrowseFolder(int field) {
  std::string path = GetControlText(field, kDirectoryLength);
  // A cancelled browse leaves the field's text alone; the focus returns to the field in both
  // cases.
  if (App().DirectoryBrowseDialog(&path)) SetControlText(field, path);
  SetFocusControl(field);
}

void ShowPreferences() {
  PreferencesClass dialog;
  dialog.RunModal();
}
