/*
 * Keeps a working copy of the label fonts, one code per table row, between the graph parameter
 * block and a dialog. The constructor copies the block's codes in, SetCode changes the copy, and
 * Changed compares it with the block. Nothing reaches the block until ApplyToGraphParameters
 * writes the codes back.
 */
#include "wizards/model/graphfonts.h"

#include "graphics/record/recorder.h"
#include "graphics/style/fonts.h"

const GraphFontRow kGraphFontTable[kGraphFontRows] = {
    {"Header", "HEADER", kGpHeaderFont},
    {"Subheader", "SUBHEADER", kGpSubheaderFont},
    {"Footer", "FOOTER", kGpFooterFont},
    {"Horizontal Axis", "HLABEL", kGpHorizontalLabelFont},
    {"Vertical Axis", "VLABEL", kGpVerticalLabelFont},
    {"Axis Values", "AXISLABELS", kGpAxisFont},
    {"Month/Day Labels", "MONTHLABELS", kGpMonFont},
    {"Key Labels", "KEYLABELS", kGpKeyFont},
    {"SPGRAPH X/Y Labels", "MATRIXLABELS", kGpMatrixFont},
};

GraphFontList::GraphFontList() : EList(kGraphFontRows) {
  for (int row = 0; row < kGraphFontRows; ++row) codes_[row] = CurrentCode(row);
}

uint16_t GraphFontList::CurrentCode(int row) {
  return GraphParameterFont(static_cast<GraphParameterIndex>(kGraphFontTable[row].slot));
}

void GraphFontList::SetCode(int row, uint16_t code) {
  // A code of 0 or a row outside the table is ignored, so the row keeps its earlier code.
  if (row >= 0 && row < kGraphFontRows && code != 0) codes_[row] = code;
}

std::string GraphFontList::FontDescription(uint16_t code) {
  const FontFields f = UnpackFontCode(code);
  std::string text = FontTableGetName(f.face);
  text += "," + std::to_string(f.size);
  if (f.bold) text += ",Bold";
  if (f.italic) text += ",Italic";
  return text;
}

std::string GraphFontList::RowText(int row) const {
  return std::string(kGraphFontTable[row].display) + "\t" + FontDescription(codes_[row]);
}

void GraphFontList::ApplyToGraphParameters() const {
  int32_t* block = GraphParameters();
  // Rows left unchanged are written too, with the code the list holds for them.
  for (int row = 0; row < kGraphFontRows; ++row) block[kGraphFontTable[row].slot] = codes_[row];
}
