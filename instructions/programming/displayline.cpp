/*
 * Builds one output line in a fixed buffer shared by the whole program and hands it to a
 * replaceable writer. DisplaySetPosition records where the next field goes, DisplayPlaceText puts
 * it there, and DisplayLineFlush writes the line. Flushing does not clear the buffer, so
 * DisplayLineReset must follow before a new line is built.
 */
#include "instructions/programming/displayline.h"

#include <algorithm>
#include <cstring>

#include "core/base/output.h"

namespace {
DisplayLineState g_line = [] {
  DisplayLineState s;
  std::memset(s.text, ' ', sizeof s.text);
  s.text[DisplayLineState::kWidth] = 0;
  return s;
}();

void DefaultWriter(IOUnit* unit, const char* text) {
  if (unit)
    UnitPrintf(unit, "%s\n", text);
  else
    OutputPrintf("%s\n", text);
}
DisplayWriter g_writer = DefaultWriter;

// Sets the default for the next field: one blank after this one. If a field ends in column 2,
// next_free is 3 and the next starts in column 4. A repeated position is left as it is.
void AfterField() {
  if (g_line.repeat) return;
  g_line.relative = true;
  g_line.column = g_line.next_free;
  g_line.alignment = kAlignNone;
  g_line.position = 1;
}
}  // namespace

DisplayLineState& DisplayLine() { return g_line; }
void SetDisplayWriter(DisplayWriter writer) { g_writer = writer ? writer : DefaultWriter; }

void DisplayLineReset(bool full) {
  std::memset(g_line.text, ' ', DisplayLineState::kWidth);
  g_line.text[DisplayLineState::kWidth] = 0;
  g_line.column = 1;
  g_line.next_free = 1;
  if (full) {
    g_line.picture_width = 0;
    g_line.picture_decimals = 0;
    g_line.repeat = false;
    g_line.alignment = kAlignNone;
  }
  // A repeated step survives a partial reset, so the spacing carries over to the next line.
  if (full || !g_line.repeat) {
    g_line.relative = true;
    g_line.position = 0;
  }
  g_line.flushed = false;
}

std::string DisplayLineText() {
  const int end = std::clamp(g_line.next_free - 1, 0, DisplayLineState::kWidth);
  return std::string(g_line.text, static_cast<size_t>(end));
}

void DisplayLineFlush(bool only_if_not_empty) {
  if (g_line.flushed) return;
  if (only_if_not_empty && g_line.next_free <= 1) return;
  const std::string text = DisplayLineText();
  g_writer(g_line.unit, text.c_str());
  g_line.flushed = true;
}

void DisplaySetPosition(bool repeat, bool relative, uint8_t alignment, int32_t value) {
  g_line.repeat = repeat;
  g_line.relative = relative;
  g_line.alignment = alignment;
  g_line.position = value;
}

void DisplayPlaceText(const std::string& text) {
  // A field cannot be wider than the line; a longer one is cut at its end.
  const int n = static_cast<int>(std::min<size_t>(text.size(), DisplayLineState::kWidth - 1));
  int32_t reference;
  if (g_line.relative)
    reference = g_line.column + g_line.position + (g_line.position < 0 ? 1 : 0);
  else
    reference = g_line.position < 0 ? 0 : g_line.position;
  // Stored before alignment, so a repeated step is measured between reference columns and not
  // between field starts.
  g_line.column = reference;
  int32_t s = reference;
  // With reference 20, a right-aligned field of 5 fills columns 15 to 19, and "3.14" aligned on
  // its point starts in 19 with the point in 20.
  switch (g_line.alignment) {
    case kAlignRight: s -= n; break;
    case kAlignCentre: s -= (n + 1) / 2; break;
    case kAlignPoint: {
      const size_t dot = text.find('.');
      s -= dot == std::string::npos ? n : static_cast<int32_t>(dot);
      break;
    }
    case kAlignLeft: s -= 1; break;
    default: break;
  }
  s = std::max(s, 1);
  // A field that does not fit moves to column 1 of a new line, where the cut above guarantees it
  // room.
  if (s + n >= DisplayLineState::kWidth) {
    DisplayLineFlush(false);
    DisplayLineReset(false);
    s = g_line.column;
  }
  std::memcpy(g_line.text + s - 1, text.data(), static_cast<size_t>(n));
  g_line.next_free = s + n;
  if (s + n - 1 < DisplayLineState::kWidth) g_line.text[s + n - 1] = ' ';
  AfterField();
}
