// The line that DISPLAY builds: one shared record, so DISPLAY(HOLD) can continue it.
#pragma once
#include <cstdint>
#include <string>

struct IOUnit;

enum DisplayAlign : uint8_t { kAlignNone = 0, kAlignLeft = 1, kAlignRight = 2, kAlignCentre = 3, kAlignPoint = 4 };

struct DisplayLineState {
  static constexpr int kWidth = 256;
  char text[kWidth + 1];
  int32_t column = 1;
  int32_t next_free = 1;
  int32_t position = 0;
  int32_t picture_width = 0;     // 0 none, -1 free width
  int32_t picture_decimals = 0;
  IOUnit* unit = nullptr;
  bool repeat = false;
  uint8_t alignment = kAlignNone;
  bool relative = true;
  bool flushed = false;
};

DisplayLineState& DisplayLine();
void DisplayLineReset(bool full);
// Writes the line to its unit; with only_if_not_empty an empty line is not written.
void DisplayLineFlush(bool only_if_not_empty);
void DisplayPlaceText(const std::string& text);
// Sets the positioning of an '@' item.
void DisplaySetPosition(bool repeat, bool relative, uint8_t alignment, int32_t value);
// The finished line without its trailing blanks beyond the next free column.
std::string DisplayLineText();
// Writer used by DisplayLineFlush; the default writes "%s\n" to the line's unit.
using DisplayWriter = void (*)(IOUnit* unit, const char* text);
void SetDisplayWriter(DisplayWriter writer);
