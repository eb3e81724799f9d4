// The "Selection" dialog of SELECT: OK, Cancel, the prompt and a list of the
// items' labels, laid out as an in-memory template, and what an OK picked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/model/dlgtemplate.h"

class EList;

class SelectionDialogBuilder {
 public:
  // Longer lists scroll.
  static constexpr int kMaxRows = 20;
  // The control index (1-based, as EDialog numbers them) of the list.
  static constexpr int kListControl = 4;

  SelectionDialogBuilder(DialogFontMetrics metrics, const std::string& prompt, const std::vector<std::string>& labels);
  // Lays the buttons out and builds the template captioned "Selection".
  std::vector<uint8_t> Build();
  // The list's height in items and width in characters.
  int ListRows() const { return rows_; }
  int ListColumns() const { return columns_; }
  const DialogTemplateBuilder& Builder() const { return builder_; }

 private:
  DialogTemplateBuilder builder_;
  int rows_ = 0;
  int columns_ = 0;
};

// The 0-based positions of the list's selected items in list order, into
// chosen; false when nothing is selected (an OK without a pick is a Cancel).
bool PickedItems(EList& list, std::vector<int32_t>* chosen);
