// A text field written as a quoted option value (a title, a graph label, a
// path): in single quotes, in double quotes when the text holds a single
// quote. The language has no escape inside quotes, so a text holding both
// kinds is refused naming its field, and so is one longer than the limit the
// instruction keeps (nothing is cut).
#pragma once
#include <cstddef>
#include <string>

#include "wizards/model/outcome.h"

// Appends nothing for a blank text; otherwise option + quoted text (option may
// be empty: the quoted text alone). what names the field in the refusals.
// limit 0: only the item limit of the builder.
bool QuotedTextItem(const std::string& text, int field, const char* what, size_t limit, const std::string& option,
                    std::string* item, WizardRefusal* refusal);
