// The shortest text that reads back as the same double, as std::to_chars
// (first, last, value) writes it, three times as fast: the digits come from
// fmt's Dragonbox, laid out by std::to_chars' rule (fixed or scientific,
// whichever is shorter, fixed on a tie).
#pragma once

// Room the writing needs at first: the text is at most 24 characters, but
// pieces are copied in fixed-size chunks.
constexpr int kShortestDoubleRoom = 48;
// Writes the text at first (room for kShortestDoubleRoom characters) and
// returns its end.
char* ShortestDoubleChars(char* first, double value);
