// The text table readers: free format (numbers in order, names from the
// instruction's list) and PRN (a table with its names and, optionally, a date
// column or line), which also reads comma-delimited files. Both are driven
// by the import engine's table driver over the field scanner.
#pragma once
#include <cstdint>
#include <cstdio>

// Free format: the instruction's range gives the observations of each listed
// series (first..last entries).
void ReadFreeFormatTable(int32_t first, int32_t last);
// PRN and CDF: a file that is not text reads nothing; a header whose width
// cannot be matched with the data is error 1817.
void ReadPrnTable();

// The reader callbacks of the two formats (also the by-field readers of other
// formats may install them).
bool FreeReadOpen();
bool PrnReadOpen();
bool PrnScanLayout();

// Helpers the other table readers share.
// The table of the listed series over the instruction's range of
// observations: by variable a line a series, by observation a line an
// observation.
void SizeListedTable(int32_t observations);
// A place in the data unit: byte offset and line number.
struct Position {
  int64_t offset = 0;
  int32_t line = 1;
};
Position Here();
// Back to a place, with nothing pushed back and the end flags cleared.
void MoveTo(const Position& p);
// Records the current token as a date of the table: the first with
// RecordFirstDate, later ones with RecordNextDate.
void RecordDate(bool* first_seen);
// Bytes left in a file from its current position (the data unit's text
// file: from where the reader stands), or -1 when the size cannot be known
// (a pipe, the keyboard).
int64_t BytesLeftInStream(std::FILE* f);
int64_t BytesLeftInReadUnit();
// Ends the reading of the data unit and closes it, so that the next read
// starts afresh; the caller raises its error next.
void CloseReadUnit();
// Runs read (a table read of the data unit) with the unit's file watched
// (dataio/formats/textlines), and read from memory when in_memory: a file
// that another program rewrites, truncates or empties meanwhile is error
// 1893, never a mixture of its old and new bytes. The check is the data
// reader's check_source meanwhile, so that the error comes before any
// warning or error about the bytes read.
void ReadWatchedTable(void (*read)(), bool in_memory);
// Error 1893 (the unit closed first) when the watched file changed.
void CheckChangedFile();
// A text file in UTF-16 (a spreadsheet's "Unicode text", with its
// byte-order mark) at the start of the data unit is error 1880 with its
// name and encoding, the unit closed: read as bytes it would be nothing, or
// numbers with a NUL between each two characters.
void RefuseWideText();
