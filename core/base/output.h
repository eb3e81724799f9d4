// The formatted-output engine: one printf-like engine with a line buffer.
//
// Beside the usual conversions it knows: %nT (n blanks), %nRc (n copies of c),
// %nt / %nrc (pad with blanks / c to column n), '^' (centre in the width),
// %lf/%lg with a width choosing e notation when the value would not fit,
// missing values printed as NA centred in the width, %Zf (a Complex as
// "(re,im)"), and %Y (a nested format taken from the arguments, consuming the
// arguments that follow it). Arguments are typed (FmtArg); a conversion whose
// argument is missing or of another kind is printed literally, never read.
//
// Complete lines go to the current output sink; a false answer is the user
// interrupt, error 1506. No heap allocation per call in the common case.
#pragma once
#include <cstdio>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/base/fmtarg.h"

struct IOUnit;

// Receives (message, data, text): message 5 writes one line (ending in a
// newline when the line ended), 4 starts a page. A false answer means the user
// asked to interrupt.
using OutputSinkFn = bool (*)(int message, void* data, const char* text);
struct OutputSink {
  OutputSinkFn callback = nullptr;
  void* data = nullptr;
};
inline constexpr int kSinkNewPage = 4;
inline constexpr int kSinkWriteLine = 5;
// Text passes to the sink in pieces of at most this many characters.
inline constexpr int kOutputLineMax = 256;

// With no sink set, lines go to standard output.
OutputSink SetOutputSink(OutputSinkFn callback, void* data);
OutputSink SetOutputSink(OutputSink sink);
OutputSink CurrentOutputSink();
// While a stream is set, every line sent to the output sink (not the lines
// written to other units through UnitPrintf) is copied to it; null stops.
void SetOutputCapture(std::FILE* stream);

// The unit layer sits above the engine and binds itself when it is linked in:
// the sink writer of a unit (data = the IOUnit*, writing through the end of its
// alias chain) and the end of a unit's alias chain, so that two names of one
// unit share the line in progress.
struct UnitSinkBinding {
  OutputSinkFn writer = nullptr;
  IOUnit* (*resolve)(IOUnit* unit) = nullptr;
};
void SetUnitSinkBinding(const UnitSinkBinding& binding);

// How a unit becomes a sink: by default the unit's sink writer (the bound
// writer); a null resolver restores that default.
using UnitSinkResolver = OutputSink (*)(IOUnit* unit);
UnitSinkResolver SetUnitSinkResolver(UnitSinkResolver resolver);
// Installs the unit's writer as the sink; a null unit leaves no sink
// (standard output).
void SetOutputUnit(IOUnit* unit);

// Sends the buffered text to the sink (blanks before a final newline removed).
void FlushOutputLine();
void OutputNewPage();
void OutputPutChar(int ch);
namespace output_detail {
// The line in progress (the echo of a program writes it a character at a time).
[[gnu::visibility("hidden")]] extern char g_line[];
[[gnu::visibility("hidden")]] extern int g_pos;
[[gnu::visibility("hidden")]] extern std::string* g_string_target;
}  // namespace output_detail
[[gnu::noinline]] void OutputPutCharSlow(char c);
// OutputPutChar inline: a plain character goes straight into the line, the
// rest (a line end, a full line) through the writer.
inline void OutputPutCharInline(int ch) {
  using namespace output_detail;
  g_string_target = nullptr;
  const char c = static_cast<char>(ch);
  // A newline, and the rarer control characters below it (a NUL is left
  // out), take the slow way.
  if (static_cast<unsigned char>(c) > '\n' && g_pos < kOutputLineMax - 1) {
    g_line[g_pos++] = c;
    return;
  }
  OutputPutCharSlow(c);
}
// Appends n characters as they stand (no conversions), like OutputPutChar.
void OutputPutText(const char* text, size_t n);
// Characters written since the line start (the current column).
int OutputColumn();

void OutputPrintfV(const char* format, FmtArgList args);
void UnitPrintfV(IOUnit* unit, const char* format, FmtArgList args);
// While UnitPrintf writes a unit's own line: what is printed from now on goes
// to the sink that line was written aside from (an error found in writing the
// unit is told there, not to the unit that failed). Nothing otherwise.
void LeaveUnitLine();
// Formats into a string; the line state of the output is not touched.
std::string FormatToStringV(const char* format, FmtArgList args);
// One number as FormatToString("%*.*<conv>", width, precision, value) and
// FormatToString("%*lld", width, value) write it (width 0 or less: none;
// precision below 0: the default), without a format to parse.
std::string FormatRealValue(double value, int width, int precision, char conv);
std::string FormatIntegerValue(int64_t value, int width);
// Formats into a caller's buffer of the given size, cutting the text to fit.
void FormatToBufferV(char* buffer, size_t size, const char* format, FmtArgList args);

template <class... A>
void OutputPrintf(const char* format, const A&... args) {
  MOLV_FMT_ARGS(args);
  OutputPrintfV(format, molv_fmt_list_);
}
template <class... A>
void UnitPrintf(IOUnit* unit, const char* format, const A&... args) {
  MOLV_FMT_ARGS(args);
  UnitPrintfV(unit, format, molv_fmt_list_);
}
template <class... A>
std::string FormatToString(const char* format, const A&... args) {
  MOLV_FMT_ARGS(args);
  return FormatToStringV(format, molv_fmt_list_);
}
template <class... A>
void FormatToBuffer(char* buffer, size_t size, const char* format, const A&... args) {
  MOLV_FMT_ARGS(args);
  FormatToBufferV(buffer, size, format, molv_fmt_list_);
}

// Output built from several formats into one string (string mode). Any
// OutputPrintf or OutputPutChar in between leaves string mode.
void BeginStringOutput(std::string* target);
void EnginePrintfV(const char* format, FmtArgList args);
template <class... A>
void EnginePrintf(const char* format, const A&... args) {
  MOLV_FMT_ARGS(args);
  EnginePrintfV(format, molv_fmt_list_);
}
void EndStringOutput();

// Number pictures ('#', '.', '*') and real formats.
// "*" -> "%lf"; n '#' -> "%n.0lf"; "*.##" -> "%.2lf"; "###.##" -> "%6.2lf";
// ".##" -> "%3.2lf". False (text unchanged) for any other picture, and for
// one longer than kPictureMax: no line or cell holds a wider field, and a
// field cut to fit would lose its last digits.
constexpr size_t kPictureMax = 255;
bool PictureToFormat(std::string& text, int* width, int* decimals);
std::string FormatToPicture(const char* format);
// The number right after the text's first character; -1 when no digit follows.
int FormatWidthArgument(const char* text);
// The format rewritten with the model's width and precision, keeping its own
// size letter and conversion.
std::string MergeRealFormat(const char* format, const char* model);
