/*
 * Writes the text records of a graph: titles, axis labels and the key. A null title or label
 * leaves its part out, whereas an empty one still counts as given, except in
 * VgrWriteLabelSettings, which turns empty into null first. The key is one record whose entry
 * count must match the entries that follow it.
 */
#include <algorithm>
#include <cmath>

#include "graphics/compose/compose.h"
#include "graphics/format/graphfile.h"
#include "graphics/record/recorder.h"

namespace {
// The order of opcode, font and text is the one ReadOperands follows for titles and the horizontal
// label.
void TextRecord(int opcode, GraphParameterIndex font, const char* text) {
  VgrWriteOpcode(opcode);
  VgrWriteFont(GraphParameterFont(font));
  VgrWriteText(text);
  VgrWriteEnterFreeArea();
}

bool Given(const char* text) { return text != nullptr; }
bool NotEmpty(const char* text) { return text != nullptr && text[0] != '\0'; }

// A fraction of the frame as 16.16: above 1 the whole frame, not positive none.
int32_t KeyFraction(double v) {
  // Written as a negated test so that NaN also gives 0 and never reaches the cast below. A
  // fraction of 0.5 becomes 32767.
  if (!(v > 0)) return 0;
  if (v > 1) return 0x10000;
  return static_cast<int32_t>(v * 65535);
}
}  // namespace

void VgrWriteTitles(const char* header, const char* subheader, const char* footer) {
  if (Given(header)) TextRecord(gop::Header, kGpHeaderFont, header);
  if (Given(subheader)) TextRecord(gop::Subheader, kGpSubheaderFont, subheader);
  if (Given(footer)) TextRecord(gop::Footer, kGpFooterFont, footer);
}

void VgrWriteAxisLabels(const char* horizontal, const char* vertical, const char* right, int side) {
  if (Given(horizontal)) TextRecord(gop::HorizontalLabel, kGpHorizontalLabelFont, horizontal);
  // Both vertical labels share one record that holds two texts, so a missing one is written as
  // empty to keep the fields in place.
  if (Given(vertical) || Given(right)) {
    VgrWriteOpcode(gop::VerticalLabels);
    VgrWriteFont(GraphParameterFont(kGpVerticalLabelFont));
    VgrWriteInt16(side);
    VgrWriteText(Given(vertical) ? vertical : "");
    VgrWriteText(Given(right) ? right : "");
    VgrWriteEnterFreeArea();
  }
}

void VgrWriteLabelSettings(const char* header, const char* subheader, const char* horizontal, const char* vertical) {
  VgrWriteTitles(NotEmpty(header) ? header : nullptr, NotEmpty(subheader) ? subheader : nullptr, nullptr);
  VgrWriteAxisLabels(NotEmpty(horizontal) ? horizontal : nullptr, NotEmpty(vertical) ? vertical : nullptr, nullptr, 1);
}

int KeyKindForGraphStyle(int style) {
  switch (style) {
    case 1:   // LIN
    case 7:   // STE
    case 12:  // SPI
      return 2;
    case 8:  // SYM
      return 3;
    default:
      return 1;
  }
}

// Scatter styles are numbered differently from graph styles: 8 gives kind 2 here but 3 in
// KeyKindForGraphStyle.
int KeyKindForScatterStyle(int style) {
  switch (style) {
    case 2:  // SYM
      return 3;
    case 3:  // LIN
    case 7:  // SPI
    case 8:  // STE
      return 2;
    default:
      return 1;
  }
}

void VgrWriteKey(const std::vector<std::string>& labels, const GraphSetup& setup, int position, int32_t count,
                 int32_t overlay_count, int base_kind, int overlay_kind, double height, double width, bool box) {
  // Clamped before it is written, since a reader takes exactly this many entries.
  count = std::clamp<int32_t>(count, 0, kKeyEntriesMax);
  VgrWriteOpcode(gop::Key);
  VgrWriteFont(GraphParameterFont(kGpKeyFont));
  VgrWriteInt16(count);
  VgrWriteInt16(position);
  VgrWriteInt16(setup.colour ? 1 : 0);
  VgrWriteInt16(box ? 1 : 0);
  VgrWriteInt32(KeyFraction(height));
  VgrWriteInt32(KeyFraction(width));
  for (int32_t i = 0; i < count; ++i) {
    VgrWriteInt16(GraphStyleNumber(setup, i));
    // Overlay series come last: with count 5 after the clamp and 2 overlays, entries 0 to 2 get
    // base_kind and 3 and 4 get overlay_kind.
    VgrWriteInt16(i < count - overlay_count ? base_kind : overlay_kind);
    VgrWriteText(static_cast<size_t>(i) < labels.size() ? labels[i] : std::string(), kKeyLabelMax);
  }
}
