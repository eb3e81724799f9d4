// The nine graph label fonts as the Preferences dialog and the graph
// settings wizard list them: each row a label type with its working font
// code, taken from the graph parameter block when the list is built.
#pragma once
#include <cstdint>
#include <string>

#include "framework/model/elist.h"

struct GraphFontRow {
  const char* display;  // shown in the list
  const char* keyword;  // as GRPARM writes it
  int slot;             // in the graph parameter block
};
constexpr int kGraphFontRows = 9;
extern const GraphFontRow kGraphFontTable[kGraphFontRows];

// Items 0 to 8, one per row of kGraphFontTable.
class GraphFontList : public EList {
 public:
  GraphFontList();
  uint16_t Code(int row) const { return codes_[row]; }
  void SetCode(int row, uint16_t code);
  // The parameter block's code of the row's slot.
  static uint16_t CurrentCode(int row);
  bool Changed(int row) const { return codes_[row] != CurrentCode(row); }
  // "display\tface,size[,Bold][,Italic]".
  std::string RowText(int row) const;
  // Face name, ",size", then ",Bold" and ",Italic" when set.
  static std::string FontDescription(uint16_t code);
  // The working codes into the graph parameter block, as GRPARM would set
  // them: the next graph uses them.
  void ApplyToGraphParameters() const;

 private:
  uint16_t codes_[kGraphFontRows] = {};
};
