// The formatted-output engine: one printf-like engine with a line buffer.
#pragma once
#include <cstdint>
#include <string>

#include "core/fmtarg.h"

struct IOUnit;

// Receives (message, data, text): message 5 writes one line, 4 starts a page.
// A false answer means the user asked to interrupt.
using OutputSinkFn = bool (*)(int message, void* data, const char* text);
struct OutputSink {
  OutputSinkFn callback = nullptr;
  void* data = nullptr;
};

OutputSink SetOutputSink(OutputSinkFn callback, void* data);
OutputSink SetOutputSink(OutputSink sink);
OutputSink CurrentOutputSink();
void SetOutputUnit(IOUnit* unit);
void FlushOutputLine();
void OutputNewPage();
void OutputPutChar(int ch);
// Characters in the line buffer since the line start (the current column).
int OutputColumn();

void OutputPrintfV(const char* format, FmtArgList args);
void UnitPrintfV(IOUnit* unit, const char* format, FmtArgList args);
// Formats into a string; never writes past the string's end.
std::string FormatToStringV(const char* format, FmtArgList args);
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

// Output built from several formats into one string.
void BeginStringOutput(std::string* target);
void EnginePrintfV(const char* format, FmtArgList args);
template <class... A>
void EnginePrintf(const char* format, const A&... args) {
  MOLV_FMT_ARGS(args);
  EnginePrintfV(format, molv_fmt_list_);
}
void EndStringOutput();

// Number pictures ('#', '.', '*') and real formats.
bool PictureToFormat(std::string& text, int* width, int* decimals);
std::string FormatToPicture(const char* format);
int FormatWidthArgument(const char* text);
std::string MergeRealFormat(const char* format, const char* model);
