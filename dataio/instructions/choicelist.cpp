/*
 * Fills a list of entries to pick from, each a text with the number that picking it gives. The
 * sources are tested in a fixed order and the first one set is used, so a second one is ignored.
 * New entries go behind those the caller's list already holds, and both the limit and the returned
 * length count the new ones only.
 */
#include "dataio/instructions/choicelist.h"

#include <algorithm>

#include "core/base/errors.h"
#include "core/base/output.h"
#include "core/lang/exprhost.h"
#include "core/workspace/arrays.h"
#include "core/workspace/series.h"
#include "instructions/shared/regressors.h"

namespace {
// Texts keep at most 251 characters, without trailing blanks.
std::string EntryText(const char* text) {
  // Cut first and trimmed after, so blanks that the cut leaves at the end go too.
  std::string s(text ? text : "");
  if (s.size() > kChoiceTextLimit) s.resize(kChoiceTextLimit);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}
}  // namespace

int32_t BuildChoiceList(const ChoiceSources& sources, std::vector<ChoiceEntry>* out) {
  const size_t first = out->size();
  const auto room = [&](int64_t n) { return sources.limit <= 0 ? n : std::min<int64_t>(n, sources.limit); };
  if (sources.series) {
    for (SeriesRecord* s = SeriesIterBegin(1); s; s = SeriesIterNext()) {
      // Counted on entries appended, so the local and unnamed series skipped below use up none of
      // the limit.
      if (sources.limit > 0 && static_cast<int64_t>(out->size() - first) >= sources.limit) break;
      if (s->local) continue;
      const char* name = SeriesGetName(s);
      if (!name || !*name) continue;
      out->push_back(ChoiceEntry{EntryText(name), SeriesGetNumber(s)});
    }
  } else if (sources.strings) {
    const int64_t n = room(sources.strings->data ? ListLength(sources.strings) : 0);
    out->reserve(first + static_cast<size_t>(n));
    for (int32_t i = 1; i <= n; ++i)
      out->push_back(ChoiceEntry{EntryText(HostStringText(GetListElement(sources.strings, i))), i});
  } else if (sources.integers) {
    const int64_t n = room(sources.integers->data ? ListLength(sources.integers) : 0);
    out->reserve(first + static_cast<size_t>(n));
    for (int32_t i = 1; i <= n; ++i) {
      const int32_t v = *static_cast<const int32_t*>(GetListElement(sources.integers, i));
      // Right-aligned in 16 places: 42 becomes 14 blanks and 42, so one such entry already makes
      // the returned length 16.
      out->push_back(ChoiceEntry{FormatToString("%16ld", v), v});
    }
  } else if (sources.regressors) {
    const LastRegressionView last = ReadLastRegression();
    if (last.kind == 0 || last.labels == nullptr) RaiseError(1401);
    const int64_t n = room(last.count);
    // Labels lie kRegressorLabelSize apart in one block: k = 2 reads at twice that size and gives
    // the value 3.
    for (int32_t k = 0; k < n; ++k)
      out->push_back(ChoiceEntry{EntryText(last.labels + int64_t{k} * kRegressorLabelSize), k + 1});
  } else {
    RaiseError(1221);
  }
  size_t longest = 0;
  for (size_t k = first; k < out->size(); ++k) longest = std::max(longest, (*out)[k].text.size());
  return static_cast<int32_t>(longest);
}
