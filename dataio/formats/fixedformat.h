// Fixed-column text laid out by a FORTRAN-style format: the format compiler,
// its interpreter (repeats, groups, reversion) and the fixed-field reader.
#pragma once
#include <cstdint>
#include <string>

// A descriptor callback: code, width, decimals, literal (H items only).
using FormatCallback = bool (*)(char code, int32_t width, int32_t decimals, const char* literal);

// Compiles text (its first 255 characters); raises 102, 1822, 1824-1826.
void CompileFormat(const std::string& text, FormatCallback callback);
// Back to the first item, blanks ignored, not ending.
void ResetFormat();
// Runs the format up to the next data descriptor; the callback's answer for
// it (true when the record ends first while finishing one).
bool NextDataDescriptor();
// Performs the items after the last data descriptor up to a ':', the next
// data descriptor or the format's end, then starts a new record.
void FinishRecord();
// 0: blanks ignored (BN); 1: blanks are zeros (BZ).
int FormatBlankMode();

// DATA with a format: the instruction's range gives the observations.
void ReadFixedFormatTable(int32_t first, int32_t last);
