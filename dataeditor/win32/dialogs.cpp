/*
 * Carries the graph settings and the panel's result name between dialog controls and the program.
 * In the labels and types dialogs OnInit fills the controls, OnCommand changes only controls or
 * the dialog's own font codes, and OnAccept alone writes to the settings and graph parameters.
 */
#include "dataeditor/win32/dialogs.h"

#include "framework/win32/fonts.h"
#include "graphics/record/recorder.h"

namespace {
// The labels' edit fields (their Font buttons follow each) and their fonts.
constexpr int kLabelEdit[4] = {4, 7, 10, 13};
// Entry i here, in kLabelEdit and in LabelText must mean the same label; reorder all three
// together.
constexpr GraphParameterIndex kLabelFont[4] = {kGpHeaderFont, kGpSubheaderFont, kGpHorizontalLabelFont,
                                               kGpVerticalLabelFont};
constexpr size_t kLabelLength = 80;

std::string* LabelText(EditorGraphSettings* s, int i) {
  std::string* texts[4] = {&s->header, &s->subheader, &s->bottom, &s->left};
  return texts[i];
}

// The radio groups of the types: first and last index.
constexpr int kTimeFirst = 4, kTimeLast = 11, kScatterFirst = 13, kScatterLast = 15, kReprFirst = 17,
              kReprLast = 18;
}  // namespace

bool PanelDialogClass::Validate() { return DialogGetNameField(this, 5, &name_, true) == 0; }

LabelsDialogClass::LabelsDialogClass(EditorGraphSettings* settings)
    : EDialog("LabelsDialog", 14), settings_(settings) {
  // Working copies: the Font buttons change these, and the graph parameters follow in OnAccept.
  for (int i = 0; i < 4; ++i) fonts_[i] = GraphParameterFont(kLabelFont[i]);
}

void LabelsDialogClass::OnInit() {
  for (int i = 0; i < 4; ++i) SetControlText(kLabelEdit[i], *LabelText(settings_, i));
}

bool LabelsDialogClass::OnCommand(int index, UINT, int code) {
  for (int i = 0; i < 4; ++i)
    if (index == kLabelEdit[i] + 1 && code == BN_CLICKED) {
      // A click on control 8 is kLabelEdit[1] + 1, so it changes fonts_[1], the subheader's font.
      fonts_[i] = ChooseFontCode(fonts_[i]);
      SendMessageA(Window(), WM_ACTIVATE, WA_ACTIVE, 0);
    }
  return true;
}

void LabelsDialogClass::OnAccept() {
  for (int i = 0; i < 4; ++i) {
    *LabelText(settings_, i) = GetControlText(kLabelEdit[i], kLabelLength);
    GraphParameters()[kLabelFont[i]] = fonts_[i];
  }
}

void TypesDialogClass::OnInit() {
  // Types count from 0 within their group: time-series type 2 checks control 6.
  for (int i = kTimeFirst; i <= kTimeLast; ++i) SetCheck(i, i - kTimeFirst == settings_->time_series_type);
  for (int i = kScatterFirst; i <= kScatterLast; ++i) SetCheck(i, i - kScatterFirst == settings_->scatter_type);
  SetCheck(kReprFirst, !settings_->colour);
  SetCheck(kReprLast, settings_->colour);
}

// Keeps one button checked in each group: a click on control 14 checks 14, clears 13 and 15, and
// leaves the other two groups alone.
bool TypesDialogClass::OnCommand(int index, UINT, int code) {
  if (code != BN_CLICKED) return true;
  for (auto [first, last] : {std::pair{kTimeFirst, kTimeLast}, std::pair{kScatterFirst, kScatterLast},
                             std::pair{kReprFirst, kReprLast}})
    if (index >= first && index <= last)
      for (int i = first; i <= last; ++i) SetCheck(i, i == index);
  return true;
}

// Reverses OnInit's mapping: control 15 checked gives scatter type 2. A group with nothing checked
// keeps its old type.
void TypesDialogClass::OnAccept() {
  for (int i = kTimeFirst; i <= kTimeLast; ++i)
    if (GetCheck(i)) settings_->time_series_type = i - kTimeFirst;
  for (int i = kScatterFirst; i <= kScatterLast; ++i)
    if (GetCheck(i)) settings_->scatter_type = i - kScatterFirst;
  settings_->colour = GetCheck(kReprLast);
}
