/*
 * Builds one quoted option item in stages: trim, measure, quote, prefix, measure again, with the
 * first failing stage filling the refusal.
 */
#include "wizards/model/quotedtext.h"

#include "wizards/model/builder.h"
#include "wizards/model/workspace.h"

bool QuotedTextItem(const std::string& text, int field, const char* what, size_t limit, const std::string& option,
                    std::string* item, WizardRefusal* refusal) {
  item->clear();
  const std::string t = TrimBlanks(text);
  if (t.empty()) return true;
  // Counts the trimmed text alone, without quotes or option name.
  if (limit > 0 && t.size() > limit) {
    *refusal = WizardRefusal{std::string("The ") + what + " has at most " + std::to_string(limit) + " characters",
                             field, 0, -1};
    return false;
  }
  std::string quoted;
  if (!QuoteOutsideText(t, '\'', &quoted)) {
    *refusal = WizardRefusal{std::string("The ") + what +
                                 " holds both kinds of quotes or a line break\nand cannot be written into an instruction",
                             field, 0, -1};
    return false;
  }
  *item = option + quoted;
  // *item is already filled if this refuses, so callers must go by the result.
  return CheckItemLength(*item, field, refusal);
}
