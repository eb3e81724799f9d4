#include "core/report/cellwriters.h"

#include <charconv>

#include "core/base/errors.h"
#include "core/io/iounits.h"
#include "core/base/output.h"
#include "core/base/paths.h"

FileOutputTarget::FileOutputTarget(const std::string& path, bool binary)
    : stream_(WriteAllowed(path) ? std::fopen(path.c_str(), binary ? "wb" : "w") : nullptr), owns_(true) {}

FileOutputTarget::~FileOutputTarget() {
  if (owns_ && stream_) std::fclose(stream_);
}

bool FileOutputTarget::WriteBytes(std::string_view bytes) {
  if (!stream_) return false;
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), stream_) == bytes.size();
}

bool FileOutputTarget::CloseTarget() {
  if (!stream_) return false;
  bool ok = std::fflush(stream_) == 0 && !std::ferror(stream_);
  if (owns_) ok = std::fclose(stream_) == 0 && ok;
  stream_ = nullptr;
  return ok;
}

bool UnitOutputTarget::WriteBytes(std::string_view bytes) {
  IOUnit* u = ResolvedIOUnit(unit_);
  if (!u->writer || bytes.empty()) return true;
  bool go_on;
  if (binary_) {
    go_on = u->writer(0, u->data, bytes.data(), bytes.size());
  } else {
    const std::string text(bytes);
    go_on = u->writer(5, u->data, text.c_str(), text.size());
  }
  if (!go_on) RaiseError(1506);
  return true;
}

bool UnitOutputTarget::CloseTarget() {
  IOUnit* u = ResolvedIOUnit(unit_);
  bool ok = true;
  if (u->stream) ok = std::fflush(u->stream) == 0 && !std::ferror(u->stream);
  // The unit keeps its file name: the next write to it goes to the same file.
  if (!keep_open_ && !(u->mode & kUnitFixed)) CloseIOUnitStream(u);
  return ok;
}

std::string CellWriterText(const char* text) {
  if (!text) return {};
  std::string s(text);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string TexEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\textbackslash{}"; break;
      case '&': case '%': case '$': case '#': case '_': case '{': case '}':
        out += '\\';
        out += c;
        break;
      case '~': out += "\\textasciitilde{}"; break;
      case '^': out += "\\textasciicircum{}"; break;
      case '<': out += "\\textless{}"; break;
      case '>': out += "\\textgreater{}"; break;
      default: out += c;
    }
  }
  return out;
}

std::string CellValueText(double value, const char* format) {
  if (format && *format) return CellWriterText(FormatToString(format, value).c_str());
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, r.ptr);
}

namespace {
// A number cell's text: the rendered text when given, else the value in the
// format (the shortest exact text without one).
std::string NumberText(const char* text, const void* value, const char* format) {
  if (text) return CellWriterText(text);
  return CellValueText(value ? *static_cast<const double*>(value) : 0.0, format);
}

std::string Quoted(const char* text) { return "\"" + CellWriterText(text) + "\""; }
}  // namespace

void TabCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                   const void* value, const char* format) {
  const char* sep = column > 0 ? "\t" : "";
  switch (message) {
    case kCellEndRow: out.Write("\n"); break;
    case kCellHeader:
    case kCellText:
    case kCellDateLabel: out.Write(sep + CellWriterText(text)); break;
    // The tab format has no number picture of its own.
    case kCellReal:
    case kCellInteger: out.Write(sep + NumberText(text, value, nullptr)); break;
    case kCellEmpty: out.Write(sep); break;
    case kCellMissing: out.Write(std::string(sep) + "NA"); break;
    case kCellEndOutput: out.Close(); break;
    default: break;
  }
}

void HtmlCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                    const void* value, const char* format) {
  switch (message) {
    case kCellBeginTable: out.Write("<TABLE BORDER=1>\n"); break;
    case kCellBeginRow: out.Write("<TR>"); break;
    case kCellEndRow: out.Write("</TR>\n"); break;
    case kCellHeader: out.Write("<TH align=left>" + HtmlEscape(CellWriterText(text))); break;
    case kCellText:
    case kCellDateLabel: out.Write("<TD>" + HtmlEscape(CellWriterText(text))); break;
    case kCellReal:
    case kCellInteger: out.Write("<TD align=right>" + HtmlEscape(NumberText(text, value, format))); break;
    case kCellEmpty: out.Write("<TD>"); break;
    case kCellMissing: out.Write("<TD>NA"); break;
    case kCellEndTable: out.Write("</TABLE>\n"); break;
    case kCellEndOutput: out.Close(); break;
    default: break;
  }
}

void CdfCellWriter(OutputTarget& out, int message, int32_t, int32_t column, const char* text, const void* value,
                   const char* format) {
  const std::string sep = column > 0 ? "," : "";
  switch (message) {
    case kCellEndRow: out.Write("\n"); break;
    case kCellHeader:
    case kCellText:
    case kCellDateLabel: out.Write(sep + Quoted(text)); break;
    case kCellReal: out.Write(sep + NumberText(text, value, format)); break;
    case kCellInteger: out.Write(sep + NumberText(text, value, nullptr)); break;
    case kCellEmpty: out.Write(sep + "\"\""); break;
    case kCellMissing: out.Write(sep + "NA"); break;
    case kCellEndOutput: out.Close(); break;
    default: break;
  }
}

void PrnCellWriter(OutputTarget& out, int message, int32_t, int32_t, const char* text, const void* value,
                   const char* format) {
  switch (message) {
    case kCellEndRow: out.Write("\n"); break;
    case kCellHeader:
    case kCellText:
    case kCellDateLabel: out.Write(Quoted(text) + " "); break;
    case kCellReal:
    case kCellInteger: out.Write(NumberText(text, value, format) + " "); break;
    case kCellEmpty: out.Write("\"\" "); break;
    // NA centred in 13 characters, with no blank after it.
    case kCellMissing: out.Write("     NA      "); break;
    case kCellEndOutput: out.Close(); break;
    default: break;
  }
}

void TexCellWriter(OutputTarget& out, int message, int32_t, int32_t column, const char* text, const void* value,
                   const char* format) {
  const std::string sep = column > 0 ? " & " : "";
  switch (message) {
    case kCellBeginTable: {
      // One column letter per column: names left, numbers right.
      std::string spec = "l";
      for (int32_t c = 1; c < column; ++c) spec += 'r';
      out.Write("\\documentclass{article}\n\\begin{document}\n\\section{MOLV Output}\n\\noindent\n");
      out.Write("\\begin{tabular}{" + spec + "}\n");
      break;
    }
    case kCellEndRow: out.Write(" \\\\\n"); break;
    case kCellHeader:
    case kCellText:
    case kCellDateLabel: out.Write(sep + TexEscape(CellWriterText(text))); break;
    case kCellReal:
    case kCellInteger: out.Write(sep + "$" + TexEscape(NumberText(text, value, format)) + "$"); break;
    case kCellEmpty: out.Write(sep); break;
    case kCellMissing: out.Write(sep + "NA"); break;
    case kCellEndTable: out.Write("\\end{tabular}\n\\end{document}\n"); break;
    case kCellEndOutput: out.Close(); break;
    default: break;
  }
}
