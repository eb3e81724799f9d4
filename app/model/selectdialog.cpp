/*
 * Assembles the template for a pick list and afterwards reads the selected positions back. The
 * constructor sizes the list from the labels, and Build lays out the buttons before producing the
 * bytes.
 */
#include "app/model/selectdialog.h"

#include <algorithm>

#include "framework/model/elist.h"

SelectionDialogBuilder::SelectionDialogBuilder(DialogFontMetrics metrics, const std::string& prompt,
                                               const std::vector<std::string>& labels)
    : builder_(std::move(metrics)) {
  size_t longest = 0;
  for (const std::string& label : labels) longest = std::max(longest, label.size());
  rows_ = static_cast<int>(std::min<size_t>(labels.size(), kMaxRows));
  // Four characters wider than the longest label: a longest label of 12 gives 16 columns.
  columns_ = static_cast<int>(longest) + 4;
  builder_.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "OK");
  builder_.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "Cancel");
  builder_.AddControl(dlg::kStatic, dlg::kWideGap, 0, prompt);
  // Added fourth, which is what makes kListControl 4; a control inserted earlier would shift it.
  builder_.AddSizedControl(dlg::kItemList, 0, columns_, rows_);
}

std::vector<uint8_t> SelectionDialogBuilder::Build() {
  builder_.LayoutButtonRow();
  return builder_.BuildTemplate("Selection");
}

bool PickedItems(EList& list, std::vector<int32_t>* chosen) {
  chosen->clear();
  list.BeginSelectedScan();
  for (int32_t i = list.NextSelectedIndex(); i >= 0; i = list.NextSelectedIndex()) chosen->push_back(i);
  return !chosen->empty();
}
