/*
 * Builds the changed text for line commands and puts it into the document. ApplyLineOperation
 * widens the selection to whole lines, hands their text to one of the builders and replaces the
 * range only when the result differs. The builders take and return plain strings and share no
 * state; those that work line by line go through EachLine, while FormatComments joins all lines
 * into one paragraph before it breaks them anew.
 */
#include "app/model/textops.h"

#include <algorithm>
#include <vector>

namespace textops {
namespace {
// Lines longer than this are left as they are by the rebuilding operations.
constexpr size_t kLongLine = 255;
constexpr int kMaxIndent = 19;

// Passes each line to change without its '\n' and puts the separators back as they were. A text
// that ends in '\n' has an empty last line, which is passed too: commenting out "a\n" gives
// "*a\n*".
template <class F>
std::string EachLine(const std::string& text, F change) {
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t nl = text.find('\n', from);
    std::string line = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
    out += line.size() > kLongLine ? line : change(line);
    if (nl == std::string::npos) break;
    out += '\n';
    from = nl + 1;
  }
  return out;
}
}  // namespace

std::string LowerCase(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string CommentOut(const std::string& text) {
  return EachLine(text, [](const std::string& line) { return "*" + line; });
}

std::string Uncomment(const std::string& text) {
  return EachLine(text, [](const std::string& line) { return !line.empty() && line[0] == '*' ? line.substr(1) : line; });
}

std::string Indent(const std::string& text, int indent) {
  const std::string blanks(static_cast<size_t>(std::clamp(indent, 0, kMaxIndent)), ' ');
  return EachLine(text, [&](const std::string& line) { return blanks + line; });
}

// With indent 4, two blanks, a tab and two more blanks before a word lose the first two blanks and
// the tab; the last two blanks stay.
std::string Unindent(const std::string& text, int indent) {
  return EachLine(text, [&](const std::string& line) {
    size_t i = 0;
    int removed = 0;
    while (i < line.size()) {
      if (line[i] == '\t') {
        // A tab is a whole indent: no blank after it goes, further tabs do.
        removed = indent;
        ++i;
      } else if (line[i] == ' ' && removed < indent) {
        ++removed;
        ++i;
      } else {
        break;
      }
    }
    return line.substr(i);
  });
}

std::string FormatComments(const std::string& text, int width) {
  std::string out, pending;
  size_t columns = 0;  // pending's length with the carriage returns dropped from it
  size_t from = 0;
  // Breaks only when a further character arrives and pending is already past width, at its last
  // blank. With width 5, "*aa bb cc" has "aa bb " pending (6 columns) when the first c comes, so
  // "* aa bb" goes out and the c starts a new line. The "* " is not counted in width, and without
  // a blank pending just grows.
  auto add = [&](char c) {
    if (columns > static_cast<size_t>(width)) {
      const size_t blank = pending.rfind(' ');
      if (blank != std::string::npos) {
        if (blank > 0) out += "* " + pending.substr(0, blank) + "\n";
        pending.erase(0, blank + 1);
        columns = pending.size();
      }
    }
    ++columns;
    if (c == '\r') return;
    pending += c == '\t' ? ' ' : c;
  };
  for (;;) {
    const size_t nl = text.find('\n', from);
    const std::string line = text.substr(from, nl == std::string::npos ? std::string::npos : nl - from);
    size_t i = 0;
    if (!line.empty() && line[0] == '*') {
      i = 1;
      while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    }
    // The line break between two words becomes a blank. Empty lines and a bare "*" add nothing, so
    // they do not split the paragraph.
    if (!pending.empty() && i < line.size()) add(' ');
    for (; i < line.size(); ++i) add(line[i]);
    if (nl == std::string::npos) break;
    from = nl + 1;
  }
  if (!pending.empty()) out += "* " + pending;
  return out;
}

bool OperationOfCommand(int id, Operation* op) {
  // In the order of the command ids, which is not the order of the enum: 10203 is kFormatComments.
  static constexpr Operation kOps[] = {Operation::kLowerCase, Operation::kFormatComments, Operation::kCommentOut,
                                       Operation::kUncomment, Operation::kIndent,         Operation::kUnindent};
  if (id < 10202 || id > 10207) return false;
  *op = kOps[id - 10202];
  return true;
}

void ApplyLineOperation(TextDocumentModel& doc, Operation op, int indent, int width) {
  const TextPosition start = TextDocumentModel::LineStartPosition(doc.GetSelectionStart());
  const TextPosition end = doc.LineEndPosition(doc.GetSelectionEnd());
  const std::string text = doc.CopyRangeText(start, end);
  std::string result;
  const char* name = "";
  switch (op) {
    case Operation::kLowerCase: result = LowerCase(text), name = "To Lower Case"; break;
    case Operation::kFormatComments: result = FormatComments(text, width), name = "Format Comments"; break;
    case Operation::kCommentOut: result = CommentOut(text), name = "Comment Lines"; break;
    case Operation::kUncomment: result = Uncomment(text), name = "Uncomment Lines"; break;
    case Operation::kIndent: result = Indent(text, indent), name = "Indent Lines"; break;
    case Operation::kUnindent: result = Unindent(text, indent), name = "Unindent Lines"; break;
  }
  // Without this test a command that changes nothing, such as uncommenting plain lines, would
  // still edit the document.
  if (result == text) return;
  doc.ReplaceRangeEdit(name, start, end, result);
  doc.RefreshDisplay(true);
}
}  // namespace textops
