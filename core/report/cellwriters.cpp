/*
 * Turns table messages into tab, HTML, comma-delimited, blank-separated and LaTeX text, and
 * carries that text to stdio streams, I/O units or a gathering buffer. A writer switches on the
 * message, trims or renders the cell through shared helpers, and hands the result to Write, which
 * ends in the target's WriteBytes or WriteTerminated. The writers keep nothing between messages,
 * so the column index decides about separators and the caller must send messages in order. The
 * end-of-output message closes the target, which is when buffered text and late stream errors come
 * out.
 */
#include "core/report/cellwriters.h"

#include <cstdlib>
#include <cstring>

#include "core/base/errors.h"
#include "core/base/shortest.h"
#include "core/io/iounits.h"
#include "core/base/output.h"
#include "core/base/paths.h"

// A path refused by WriteAllowed leaves the stream null, just as a failed fopen does, so is_open()
// answers for both and later writes count as failures.
FileOutputTarget::FileOutputTarget(const std::string& path, bool binary)
    : stream_(WriteAllowed(path) ? std::fopen(path.c_str(), binary ? "wb" : "w") : nullptr), owns_(true) {}

// CloseTarget nulls stream_, so this acts when no close came before. The result of fclose is not
// recorded here; a caller who needs it must call Close first.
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
  // fclose stands before ok so that it runs even after a failed flush; the other order would skip
  // it and leak the stream.
  if (owns_) ok = std::fclose(stream_) == 0 && ok;
  stream_ = nullptr;
  return ok;
}

bool UnitOutputTarget::WriteBytes(std::string_view bytes) {
  // The text path promises a zero behind the bytes, which a view does not have for certain, so
  // text is copied first. Binary and empty pieces go through as they are.
  if (binary_ || bytes.empty()) return WriteTerminated(bytes.data(), bytes.size());
  const std::string text(bytes);
  return WriteTerminated(text.c_str(), text.size());
}

bool UnitOutputTarget::WriteTerminated(const char* bytes, size_t size) {
  IOUnit* u = ResolvedIOUnit(unit_);
  if (!u->writer || size == 0) return true;
  if (!u->writer(binary_ ? 0 : 5, u->data, bytes, size)) RaiseError(1506);
  return true;
}

namespace {
// A threshold, not a limit: 65,000 gathered bytes plus 1,000 more make 66,000, past 65,536, and
// all 66,000 go out in one piece.
constexpr size_t kBufferedPiece = 64 * 1024;
}

void BufferedOutputTarget::Flush() {
  if (pending_.empty()) return;
  // Passing the string itself picks the overload for zero-ended bytes, so a UnitOutputTarget
  // behind this one makes no copy.
  inner_.Write(pending_);
  pending_.clear();
}

bool BufferedOutputTarget::WriteBytes(std::string_view bytes) {
  pending_.append(bytes);
  if (pending_.size() >= kBufferedPiece) Flush();
  // True even if Flush met a failure: that is recorded in inner_, so the caller has to ask the
  // inner target.
  return true;
}

bool BufferedOutputTarget::CloseTarget() {
  Flush();
  inner_.Close();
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

// A single pass keeps the backslashes and braces it inserts from being escaped themselves. The
// empty braces after a command name end it, so a letter or blank that follows is not absorbed.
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
  // A left-justified format such as %-8.2f pads on the right; trimming drops those blanks, so 1.5
  // gives 1.50.
  if (format && *format) return CellWriterText(FormatToString(format, value).c_str());
  char buffer[kShortestDoubleRoom];
  return std::string(buffer, ShortestDoubleChars(buffer, value));
}

namespace {
// A number cell's text: the rendered text when given, else the value in the
// format (the shortest exact text without one).
std::string NumberText(const char* text, const void* value, const char* format) {
  if (text) return CellWriterText(text);
  // The value is read as a double for integer cells too, so the pointer must lead to one; null
  // counts as 0.
  return CellValueText(value ? *static_cast<const double*>(value) : 0.0, format);
}

// A number a report shows in parentheses (a standard error, a t statistic)
// as the number itself, any decoration after it kept: a spreadsheet reads
// "(0.107)" as -0.107. Other texts are as given.
std::string SignedNumberText(std::string_view text) {
  if (text.size() < 3 || text.front() != '(') return std::string(text);
  const size_t close = text.find(')');
  if (close == std::string_view::npos || close < 2) return std::string(text);
  const std::string inner(text.substr(1, close - 1));
  char* end = nullptr;
  std::strtod(inner.c_str(), &end);
  // strtod must use up the whole inner text, so (n/a) stays as given. It skips leading blanks by
  // itself, hence the separate search for them. For (0.107)** the inner 0.107 passes and the
  // result is 0.107**.
  if (end != inner.c_str() + inner.size() || inner.find_first_of(" \t") != std::string::npos) return std::string(text);
  return inner + std::string(text.substr(close + 1));
}

std::string Quoted(const char* text) { return "\"" + CellWriterText(text) + "\""; }

// Text without its trailing blanks and tabs, as CellWriterText gives it.
std::string_view TrimmedRight(const char* text) {
  std::string_view s = text ? text : "";
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

void AppendShortest(std::string& out, double value) {
  char buffer[kShortestDoubleRoom];
  out.append(buffer, ShortestDoubleChars(buffer, value));
}

// AppendCdfRow lets ShortestDoubleChars write straight into the row, so the slack behind the last
// line has to cover that function's full scratch room.
static_assert(kRowTextSlack >= kShortestDoubleRoom);

// A label 2001Q1 with the values 1.5 and NaN gives "2001Q1",1.5,NA and a line end. No terminating
// zero is written; the caller continues at the returned pointer.
char* AppendCdfRow(char* out, const std::string* label, const double* values, int32_t count) {
  if (label) {
    const std::string_view text = TrimmedRight(label->c_str());
    *out++ = '"';
    std::memcpy(out, text.data(), text.size());
    out += text.size();
    *out++ = '"';
  }
  for (int32_t i = 0; i < count; ++i) {
    if (label || i > 0) *out++ = ',';
    // NaN is the one value that differs from itself.
    if (values[i] != values[i]) {
      out[0] = 'N';
      out[1] = 'A';
      out += 2;
    } else {
      out = ShortestDoubleChars(out, values[i]);
    }
  }
  *out++ = '\n';
  return out;
}
}  // namespace

RowAppender RowAppenderFor(CellWriter writer, const char* format) {
  // A number format rules out the appender, since AppendCdfRow knows the shortest form alone.
  if (format && *format) return nullptr;
  return writer == CdfCellWriter ? AppendCdfRow : nullptr;
}

void TabCellWriter(OutputTarget& out, int message, int32_t row, int32_t column, const char* text,
                   const void* value, const char* format) {
  // The separator goes in front of each column after the first, so none follows the last cell and
  // an empty first cell writes nothing.
  const char* sep = column > 0 ? "\t" : "";
  switch (message) {
    case kCellEndRow: out.Write("\n"); break;
    case kCellHeader:
    case kCellText:
    case kCellDateLabel: out.Write(sep + CellWriterText(text)); break;
    // The tab format has no number picture of its own.
    case kCellReal:
    case kCellInteger: out.Write(sep + SignedNumberText(NumberText(text, value, nullptr))); break;
    case kCellEmpty: out.Write(sep); break;
    case kCellMissing: out.Write(std::string(sep) + "NA"); break;
    case kCellEndOutput: out.Close(); break;
    default: break;
  }
}

// Cells get no end tags, which HTML permits: the next cell or the row's end closes them.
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
  const std::string_view sep = column > 0 ? "," : "";
  switch (message) {
    case kCellEndRow: out.Write("\n"); break;
    case kCellHeader:
    case kCellText:
    case kCellDateLabel:
      out.Write(sep);
      out.Write("\"");
      out.Write(TrimmedRight(text));
      out.Write("\"");
      break;
    case kCellReal:
    case kCellInteger:
      out.Write(sep);
      // Given text wins; then the format, which counts for reals alone, so an integer ignores it;
      // else the shortest form, the same as AppendCdfRow gives.
      if (text) {
        out.Write(SignedNumberText(TrimmedRight(text)));
      } else if (message == kCellReal && format && *format) {
        out.Write(NumberText(nullptr, value, format));
      } else {
        std::string number;
        AppendShortest(number, value ? *static_cast<const double*>(value) : 0.0);
        out.Write(std::string_view(number));
      }
      break;
    case kCellEmpty:
      out.Write(sep);
      out.Write("\"\"");
      break;
    case kCellMissing:
      out.Write(sep);
      out.Write("NA");
      break;
    case kCellEndOutput: out.Close(); break;
    default: break;
  }
}

// Cells end in a blank instead of starting with a separator, so the column index is not needed.
// Parentheses around a number stay, unlike in the tab and comma formats.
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
      // For this message column is the number of columns: 4 gives lrrr, while 0 or 1 still gives
      // l.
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
