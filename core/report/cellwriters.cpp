#include "core/report/cellwriters.h"

#include "core/base/errors.h"
#include "core/io/iounits.h"
#include "core/base/output.h"

FileOutputTarget::FileOutputTarget(const std::string& path, bool binary)
    : stream_(std::fopen(path.c_str(), binary ? "wb" : "w")), owns_(true) {}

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
  if (!(u->mode & kUnitFixed)) CloseIOUnit(u);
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

namespace {
// A number cell's text: the rendered text when given, else the value in the format.
std::string NumberText(const char* text, const void* value, const char* format) {
  if (text) return CellWriterText(text);
  const double v = value ? *static_cast<const double*>(value) : 0.0;
  return CellWriterText(FormatToString(format && *format ? format : "%lf", v).c_str());
}
}  // namespace

void TabCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                   const void* value, const char* format) {
  const char* sep = column > 0 ? "\t" : "";
  switch (message) {
    case kCellEndRow: out.Write("\n"); break;
    case kCellHeader:
    case kCellText: out.Write(sep + CellWriterText(text)); break;
    // Values always in "%lf": the tab format has no number picture of its own.
    case kCellReal:
    case kCellInteger: out.Write(sep + NumberText(text, value, "%lf")); break;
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
    case kCellText: out.Write("<TD>" + HtmlEscape(CellWriterText(text))); break;
    case kCellReal:
    case kCellInteger: out.Write("<TD align=right>" + HtmlEscape(NumberText(text, value, format))); break;
    case kCellEmpty: out.Write("<TD>"); break;
    case kCellMissing: out.Write("<TD>NA"); break;
    case kCellEndTable: out.Write("</TABLE>\n"); break;
    case kCellEndOutput: out.Close(); break;
    default: break;
  }
}
