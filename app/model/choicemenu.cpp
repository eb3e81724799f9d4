/*
 * Fills a dialog template in a fixed order, three leading controls and then the radio buttons, on
 * which the item counting relies.
 */
#include "app/model/choicemenu.h"

#include <algorithm>

ChoiceMenuBuilder::ChoiceMenuBuilder(DialogFontMetrics metrics, const std::string& title) : builder_(std::move(metrics)) {
  builder_.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "OK");
  builder_.AddControl(dlg::kPushButton, dlg::kRowButton, 0, "Cancel");
  builder_.AddControl(dlg::kStatic, 0, 0, title);
}

void ChoiceMenuBuilder::AddItem(const std::string& text) {
  builder_.AddControl(dlg::kRadioButton, builder_.Count() == 3 ? dlg::kWideGap : 0, 0, text);
}

std::vector<uint8_t> ChoiceMenuBuilder::Build() {
  builder_.LayoutButtonRow();
  return builder_.BuildTemplate("Choose Action");
}

int ChoiceMenuBuilder::InitialSelection(int initial) const {
  const int n = ItemCount();
  if (n <= 0) return 0;
  // Keeps the result within the items: with 3 items, 0 gives 0 and 5 gives 2.
  return std::clamp(initial - 1, 0, n - 1);
}
