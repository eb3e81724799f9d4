// The Edit menu's line operations of the program windows: each works on the
// whole lines of the selection (the caret's line when nothing is marked) and
// is one undo step. The text builders are apart so that they can be tested
// on plain lines.
#pragma once
#include <string>

#include "framework/model/textdoc.h"

namespace textops {
// Lines of a text are separated by '\n'; the last has none.
std::string LowerCase(const std::string& text);
std::string CommentOut(const std::string& text);
std::string Uncomment(const std::string& text);
std::string Indent(const std::string& text, int indent);
std::string Unindent(const std::string& text, int indent);
// Rewraps the lines as one comment paragraph of at most width characters a
// line, each "* " and its words; a word longer than width stays whole.
std::string FormatComments(const std::string& text, int width);

enum class Operation { kLowerCase, kFormatComments, kCommentOut, kUncomment, kIndent, kUnindent };
// The operation of an Edit-menu command id (10202 to 10207); false for others.
bool OperationOfCommand(int id, Operation* op);
// Runs the operation on the document's selected lines; indent is the INDENT
// setting, width the COMMENTWIDTH setting.
void ApplyLineOperation(TextDocumentModel& doc, Operation op, int indent, int width);
}  // namespace textops
