// Fixed-column text laid out by a FORTRAN-style format: the format compiler,
// its interpreter (repeats, groups, reversion) and the fixed-field reader.
#pragma once
#include <cstdint>
#include <string>

class OutputTarget;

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

// One field of READ: runs the format to the next data descriptor and reads
// its field into the field token (A fields keep their blanks). False when
// the input has ended.
bool ReadFixedFormatField();
// The field token as a number: the implied decimal point placed, a blank
// field 0. False for a token that is no number.
bool FixedFormatFieldNumber(double* value);

// The writer. Compiles the format and binds it to the target until
// EndFixedFormatWrite; the overflow warning is given once per binding.
void BeginFixedFormatWrite(const std::string& text, OutputTarget* out);
void EndFixedFormatWrite();
// A value through the next data descriptor: I, F, E, D or G (1823 with the
// letter and the kind otherwise).
void WriteFixedNumber(double value, const char* kind);
// A text through the next data descriptor, which must be A: cut to its
// width, padded on the right (COPY's cells) or on the left (WRITE, as
// Fortran does).
void WriteFixedText(const char* text, const char* kind, bool pad_left = false);
// NA centred in the next numeric descriptor's width.
void WriteFixedMissing();
// Ends the record being written (the items after its last value, a newline).
void FinishFixedRecord();

// COPY's cell writer for a format bound by BeginFixedFormatWrite.
void FixedFormatCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                           const void* value, const char* format);
