/*
 * Turns the pieces a wizard collected into instruction lines, and checks, quotes or trims text
 * meant for them. The two add functions fill an ItemArray. WizardWriteInstruction then appends the
 * name, options and parameters to the caller's string through a LineWriter, which remembers where
 * the current line began and so knows when to continue it. Text already in the string stays as it
 * is, so several instructions are gathered by calls in the order they should run.
 */
#include "wizards/model/builder.h"

#include "core/base/shortest.h"

bool WizardAddParam(const std::string& text, const char* prefix, ItemArray* array) {
  if (text.empty()) return false;
  array->push_back(prefix != nullptr ? prefix + text : text);
  return true;
}

void WizardAddEntryRange(int32_t start, int32_t end, bool no_slash, const CalendarScheme& calendar, ItemArray* array) {
  if (start == kEntryNotGiven && end == kEntryNotGiven) {
    if (!no_slash) array->push_back("/");
    return;
  }
  // One unset end becomes "*" so that the other keeps its position as start or end.
  array->push_back(start == kEntryNotGiven ? "*" : FormatDateLabel(start, calendar, true));
  array->push_back(end == kEntryNotGiven ? "*" : FormatDateLabel(end, calendar, true));
}

namespace {
bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

class LineWriter {
 public:
  // Measures from the present end of out, so instructions already in the string do not count
  // toward this line's length.
  explicit LineWriter(std::string* out) : out_(out), line_start_(out->size()) {}
  size_t Length() const { return out_->size() - line_start_; }
  // Continues before an item of n characters, its separator just written,
  // when the line before the separator has grown past the break column;
  // room is kept for the " $" that may follow the item.
  void BreakBefore(size_t n) {
    const size_t length = Length();
    // With "# " just written the length is 2: breaking there would only leave a nearly empty line
    // before a long item.
    if (length <= 2) return;
    // The separator is not counted against the break column. At length 90 an item of 163
    // characters makes 255 and stays; one of 164 goes to the next line.
    if (length - 1 > kWizardBreakColumn || length + n + 2 > kWizardLineLimit) {
      out_->append("$\n");
      line_start_ = out_->size();
      out_->push_back(' ');
    }
  }
  std::string& Text() { return *out_; }
  // Trailing blanks and tabs of the line back to one blank.
  void SqueezeTrailingBlanks() {
    // Stopping at line_start_ keeps the cut away from the "$" and line break of the line before.
    size_t end = out_->size();
    while (end > line_start_ && IsBlankOrTab((*out_)[end - 1])) --end;
    if (end == out_->size()) return;
    out_->resize(end);
    out_->push_back(' ');
  }

 private:
  std::string* out_;
  size_t line_start_;
};
}  // namespace

void WizardWriteInstruction(std::string* out, std::string_view name, const ItemArray* options, const ItemArray* params) {
  LineWriter line(out);
  out->append(name);
  if (options != nullptr && !options->empty()) {
    for (size_t i = 0; i < options->size(); ++i) {
      out->push_back(i == 0 ? '(' : ',');
      // One more for the "," or ")" that follows the option.
      line.BreakBefore((*options)[i].size() + 1);
      out->append((*options)[i]);
    }
    out->push_back(')');
  }
  if (params != nullptr) {
    const size_t n = params->size();
    for (size_t i = 0; i < n; ++i) {
      const std::string& p = (*params)[i];
      if (p == "/") {
        // {"X", "/", "=", "T"} under SET gives "SET X = T", while in {"/", "A"} the "/" stays
        // because a name follows.
        if (i + 1 == n) break;
        if ((*params)[i + 1] == "=") continue;
      }
      out->push_back(' ');
      // The blank comes first because a "$" has to follow it. Squeezing after the break then
      // touches only the line the item lands on, and an empty parameter leaves no double blank.
      line.BreakBefore(p.size());
      line.SqueezeTrailingBlanks();
      out->append(p);
    }
  }
  out->push_back('\n');
}

std::string WizardInstructionText(std::string_view name, const ItemArray* options, const ItemArray* params) {
  std::string out;
  WizardWriteInstruction(&out, name, options, params);
  return out;
}

std::string WizardNumberText(double value) {
  char buffer[kShortestDoubleRoom];
  return std::string(buffer, ShortestDoubleChars(buffer, value));
}

bool HasControlCharacter(std::string_view text) {
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters
    // without this cast.
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return true;
  }
  return false;
}

bool QuoteOutsideText(const std::string& text, char preferred, std::string* out) {
  if (HasControlCharacter(text)) return false;
  const char other = preferred == '"' ? '\'' : '"';
  char quote = preferred;
  // With '"' preferred, a"b becomes 'a"b'. On failure out is left unchanged.
  if (text.find(preferred) != std::string::npos) {
    if (text.find(other) != std::string::npos) return false;
    quote = other;
  }
  *out = quote + text + quote;
  return true;
}

std::string TrimBlanks(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlankOrTab(text[b])) ++b;
  while (e > b && IsBlankOrTab(text[e - 1])) --e;
  return std::string(text.substr(b, e - b));
}
