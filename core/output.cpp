// Interim engine: plain printf conversions over typed arguments, to standard output.
#include "core/output.h"

#include <cstdio>
#include <cstring>

namespace {
// While the callback is null, OutputPrintfV writes to stdout. SetOutputSink returns the previous
// sink, so a caller can put it back when done.
OutputSink g_sink;
// Not owned: the caller's string must live until EndStringOutput. While this is null,
// EnginePrintfV drops its text.
std::string* g_string_target = nullptr;

// Arguments are taken in order, one per conversion; %% takes none. A conversion with no argument
// left prints nothing. An argument of the wrong kind is replaced by 0, 0.0, a null pointer or an
// empty string, so snprintf is not handed a value of another type.
std::string Render(const char* format, FmtArgList args) {
  std::string out;
  size_t next = 0;
  for (const char* p = format; *p; ++p) {
    if (*p != '%') {
      out += *p;
      continue;
    }
    if (p[1] == '%') {
      out += '%';
      ++p;
      continue;
    }
    const char* start = p++;
    while (*p && !std::strchr("diouxXfeEgGcsp", *p)) ++p;
    // A format that ends inside a conversion loses that unfinished tail.
    if (!*p) break;
    std::string spec(start, p + 1);
    // Length modifiers come off because integers are passed as long long whatever the format says:
    // %5ld becomes %5d here and %5lld at the call.
    std::string clean;
    for (char c : spec)
      if (c != 'l' && c != 'h' && c != 'L' && c != 'Z') clean += c;
    // Bounds one conversion, not the whole text: a longer result is cut to 511 characters.
    char buf[512];
    const FmtArg* a = next < args.size() ? &args[next++] : nullptr;
    if (!a) continue;
    switch (*p) {
      case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'c':
        std::snprintf(buf, sizeof buf, (clean.substr(0, clean.size() - 1) + "ll" + clean.back()).c_str(),
                      static_cast<long long>(a->kind == FmtArg::Kind::Int ? a->i : 0));
        break;
      case 's':
        std::snprintf(buf, sizeof buf, clean.c_str(), a->kind == FmtArg::Kind::Str ? a->s : "");
        break;
      case 'p':
        std::snprintf(buf, sizeof buf, "%p", a->kind == FmtArg::Kind::Ptr ? a->p : nullptr);
        break;
      default:
        std::snprintf(buf, sizeof buf, clean.c_str(), a->kind == FmtArg::Kind::Double ? a->d : 0.0);
    }
    out += buf;
  }
  return out;
}
}  // namespace

OutputSink SetOutputSink(OutputSinkFn callback, void* data) { return SetOutputSink(OutputSink{callback, data}); }
OutputSink SetOutputSink(OutputSink sink) {
  OutputSink old = g_sink;
  g_sink = sink;
  return old;
}
OutputSink CurrentOutputSink() { return g_sink; }
void SetOutputUnit(IOUnit*) {}
void FlushOutputLine() { std::fflush(stdout); }
void OutputNewPage() {}
void OutputPutChar(int ch) { std::putchar(ch); }
int OutputColumn() { return 0; }
void OutputPrintfV(const char* format, FmtArgList args) {
  const std::string text = Render(format, args);
  if (g_sink.callback)
    g_sink.callback(5, g_sink.data, text.c_str());
  else
    std::fputs(text.c_str(), stdout);
}
void UnitPrintfV(IOUnit*, const char* format, FmtArgList args) { OutputPrintfV(format, args); }
std::string FormatToStringV(const char* format, FmtArgList args) { return Render(format, args); }
void FormatToBufferV(char* buffer, size_t size, const char* format, FmtArgList args) {
  if (size == 0) return;
  // The finished text goes through %s so that percent signs in it are not read as conversions
  // again.
  std::snprintf(buffer, size, "%s", Render(format, args).c_str());
}
void BeginStringOutput(std::string* target) { g_string_target = target; }
void EnginePrintfV(const char* format, FmtArgList args) {
  if (g_string_target) *g_string_target += Render(format, args);
}
void EndStringOutput() { g_string_target = nullptr; }
bool PictureToFormat(std::string&, int*, int*) { return false; }
std::string FormatToPicture(const char*) { return "*"; }
int FormatWidthArgument(const char*) { return -1; }
std::string MergeRealFormat(const char* format, const char*) { return format; }
