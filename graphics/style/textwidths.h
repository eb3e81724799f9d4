// Advance widths of single-byte (Windows-1252) text in the faces the graph
// players draw with: faces named Times... and Courier... use those families'
// metrics, every other face Helvetica's.
#pragma once
#include <string_view>

// The width of the text in ems (1.0 = the point size).
double TextWidthInEms(std::string_view text, std::string_view face, bool bold, bool italic);
