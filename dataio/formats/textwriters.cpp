/*
 * Writes the cells of a free-format table as text, one message a call, with a blank after each
 * value; it keeps no state, so lines end only at the row-end and block-break messages.
 */
#include "dataio/formats/textwriters.h"

#include <string>

#include "dataio/engine/exportengine.h"

void FreeCellWriter(OutputTarget& out, int message, int32_t, int32_t column, const char* text, const void* value,
                    const char* format) {
  switch (message) {
    case kCellEndRow: out.Write("\n"); break;
    case kCellBlockBreak:
      if (column > 0) out.Write("\n");
      break;
    case kCellText:
    case kCellDateLabel: out.Write(CellWriterText(text) + " "); break;
    case kCellReal:
      out.Write((text ? CellWriterText(text) : CellValueText(*static_cast<const double*>(value), format)) + " ");
      break;
    case kCellMissing: {
      const CellWriterOptions* o = Export().options;
      // Width 9 gives 3 blanks, NA and 4 blanks; without options, or below width 3, NA stands
      // alone.
      const int width = o && o->width > 2 ? o->width : 2;
      const int left = (width - 2) / 2;
      out.Write(std::string(static_cast<size_t>(left), ' ') + "NA" + std::string(static_cast<size_t>(width - 2 - left), ' ') +
                " ");
      break;
    }
    default: break;  // the unit stays open
  }
}
