// The "Choose Action" dialog of a MENU block: OK, Cancel, the title and one
// radio button per CHOICE, laid out as an in-memory template.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "framework/model/dlgtemplate.h"

class ChoiceMenuBuilder {
 public:
  explicit ChoiceMenuBuilder(DialogFontMetrics metrics, const std::string& title);
  void AddItem(const std::string& text);
  int ItemCount() const { return builder_.Count() - 3; }
  // Lays the buttons out and builds the template captioned "Choose Action".
  std::vector<uint8_t> Build();
  // The item selected at the start (0-based) for the default item (1-based,
  // 0 for the first).
  int InitialSelection(int initial) const;
  // The control index (1-based, as EDialog numbers them) of item k (0-based).
  static int ItemControl(int k) { return k + 4; }
  const DialogTemplateBuilder& Builder() const { return builder_; }

 private:
  DialogTemplateBuilder builder_;
};
