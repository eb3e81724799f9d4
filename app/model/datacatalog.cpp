/*
 * Keeps the list of a data file's series, filtered and if wanted sorted by name, and offers it as
 * a table for export and printing. items_ holds the entries read from the session with their
 * states; listed_ holds indexes into items_ and is rebuilt by Refresh, so a list position is good
 * only until the next Refresh. Delete, Undo and Redo work on marks and on one pending state, and
 * the file itself changes only in Commit. The table takes its rows as positions in that list.
 */
#include "app/model/datacatalog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/base/names.h"
#include "dataio/engine/engineflags.h"
#include "framework/model/tabstops.h"

namespace {
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The name in a blank-padded 16-character field, as names compare in files.
std::string Padded(const std::string& name) {
  char field[kNameLength + 1] = {};
  NamePad(field, name.c_str());
  field[kNameLength] = 0;
  return field;
}
}  // namespace

// Splits at blanks, except between a pair of equal quotes, single or double: gdp 'real income'
// gives the two words gdp and real income. A quote left open runs to the end of the text, and an
// empty pair adds no word.
std::vector<std::string> CompileCommentWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    size_t end;
    std::string word;
    if (text[i] == '"' || text[i] == '\'') {
      end = text.find(text[i], i + 1);
      if (end == std::string::npos) end = text.size();
      word = text.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      end = text.find(' ', i);
      if (end == std::string::npos) end = text.size();
      word = text.substr(i, end - i);
      i = end;
    }
    if (!word.empty()) words.push_back(word);
  }
  return words;
}

bool SeriesPassesFilter(const SeriesListFilter& filter, const std::vector<std::string>& words,
                        const DataFileSeriesInfo& entry) {
  if (filter.test_names && !NameMatchesPattern(entry.name.c_str(), filter.name_pattern.c_str())) return false;
  if (!filter.test_comments) return true;
  // A comment test without words lets nothing through.
  if (words.empty()) return false;
  const std::string lines[2] = {Lower(entry.comments[0]), Lower(entry.comments[1])};
  // Every word must occur, in either line and as part of a longer word too; the words may be
  // spread over both lines.
  for (const std::string& w : words) {
    const std::string lw = Lower(w);
    if (lines[0].find(lw) == std::string::npos && lines[1].find(lw) == std::string::npos) return false;
  }
  return true;
}

// A full refresh reads the entries again and sets their states; otherwise only listed_ is rebuilt
// from the states already there.
void DataFileCatalog::Refresh(bool full) {
  if (full) {
    const std::vector<std::string> words = CompileCommentWords(filter_.comment_text);
    // A deletion still pending keeps its marks (records stay valid).
    std::vector<int32_t> deleted;
    if (pending_ != kNone)
      for (const Item& item : items_)
        if (item.state == kDeleted) deleted.push_back(item.info.record);
    std::sort(deleted.begin(), deleted.end());
    std::vector<DataFileSeriesInfo> entries = session_->Entries();
    items_.clear();
    items_.reserve(entries.size());
    for (DataFileSeriesInfo& e : entries) {
      State state = !filter_.HasTest() || SeriesPassesFilter(filter_, words, e) ? kListed : kFilteredOut;
      // The deletion mark overrides the filter, so that Undo and Commit still find the item.
      if (std::binary_search(deleted.begin(), deleted.end(), e.record)) state = kDeleted;
      items_.push_back({std::move(e), state});
    }
  }
  listed_.clear();
  listed_.reserve(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) {
    const State s = items_[i].state;
    // Undone deletions are listed again although their mark stays, which is what lets Redo hide
    // them.
    if (s == kListed || (s == kDeleted && pending_ == kUndone)) listed_.push_back(static_cast<int32_t>(i));
  }
  if (filter_.sort_on_name) {
    ProgressBoxScope box("Reindexing File");
    // Stable, so equal names stay in the order of the entries. FindTyped relies on this same
    // comparison.
    std::stable_sort(listed_.begin(), listed_.end(), [&](int32_t a, int32_t b) {
      return NameCompare(Padded(items_[a].info.name).c_str(), Padded(items_[b].info.name).c_str()) < 0;
    });
  }
}

std::string DataFileCatalog::Cell(int32_t index, int column) const {
  const DataFileSeriesInfo& e = Listed(index).info;
  switch (column) {
    case 0:
      return e.name;
    case 1: {
      char text[32];
      std::snprintf(text, sizeof text, "%6lu", static_cast<unsigned long>(e.count));
      return text;
    }
    case 2:
      // Offset 10 with 5 values is shown as entries 11 to 15; an empty series has no range.
      return e.count > 0 ? FormatCalendarRange(e.calendar, e.offset + 1, e.offset + e.count, true) : "";
    case 3:
      return e.comments[0];
  }
  return "";
}

std::string DataFileCatalog::LineText(int32_t index) const {
  const DataFileSeriesInfo& e = Listed(index).info;
  return e.name + "\t" + std::to_string(e.count) + "\t" + Cell(index, 2) + "\t" + e.comments[0];
}

void DataFileCatalog::Delete(const std::vector<int32_t>& indexes) {
  if (indexes.empty()) return;
  // Only one deletion can be pending: an earlier one is carried out now, or its marks are cleared
  // if it was undone, before new marks are set.
  Commit();
  for (int32_t i : indexes) items_[listed_[i]].state = kDeleted;
  pending_ = kDeletion;
  Refresh(false);
}

void DataFileCatalog::Undo() {
  if (pending_ != kDeletion) return;
  pending_ = kUndone;
  Refresh(false);
}

void DataFileCatalog::Redo() {
  if (pending_ != kUndone) return;
  pending_ = kDeletion;
  Refresh(false);
}

bool DataFileCatalog::Commit() {
  if (pending_ == kNone) return false;
  if (pending_ == kUndone) {
    // The items are listed already, so only the marks go and the file is left alone.
    for (Item& item : items_)
      if (item.state == kDeleted) item.state = kListed;
    pending_ = kNone;
    return false;
  }
  std::vector<int32_t> records;
  for (const Item& item : items_)
    if (item.state == kDeleted) records.push_back(item.info.record);
  // A failed replacement raises with the deletion still pending.
  session_->DeleteSeries(records);
  // Cleared before the refresh, which would otherwise put the old marks on the entries just read.
  pending_ = kNone;
  Refresh(true);
  return true;
}

// Searches items_ rather than listed_, so a series hidden by the filter is found too. The result
// is a record number, with 0 for no match.
int32_t DataFileCatalog::FindByName(const std::string& name) const {
  for (const Item& item : items_)
    if (item.state != kDeleted && NameEqual(item.info.name.c_str(), name.c_str())) return item.info.record;
  return 0;
}

// Finds the first listed name not below the typed text: with BETA and GDP, C gives position 1 and
// Z gives -1. The search needs the sorted order.
int32_t DataFileCatalog::FindTyped(const std::string& typed) const {
  if (!filter_.sort_on_name) return -1;
  const std::string key = Padded(typed);
  const auto it = std::lower_bound(listed_.begin(), listed_.end(), key, [&](int32_t a, const std::string& k) {
    return NameCompare(Padded(items_[a].info.name).c_str(), k.c_str()) < 0;
  });
  return it == listed_.end() ? -1 : static_cast<int32_t>(it - listed_.begin());
}

// ---- The catalogue as a table ---------------------------------------------------------

const CatalogColumn& CatalogColumnAt(int column) {
  static const CatalogColumn columns[kCatalogColumns + 1] = {{"Name", 16, '0', tab::kLeft},
                                                             {"Obs", 6, '0', tab::kRight},
                                                             {"F Dates", 23, '0', tab::kLeft},
                                                             {"Comments", 80, '0', tab::kLeft},
                                                             {"", 0, '0', tab::kLeft}};
  // The extra last entry answers for a column out of range.
  return columns[column >= 0 && column < kCatalogColumns ? column : kCatalogColumns];
}

DataFileCatalogTable::DataFileCatalogTable(const DataFileCatalog& catalog, std::vector<int32_t> selected,
                                           std::string title)
    : catalog_(catalog), selected_(std::move(selected)), title_(std::move(title)) {}

std::string DataFileCatalogTable::GetTitle() { return title_ + "\tFile Catalog  "; }

int32_t DataFileCatalogTable::RowCount(bool selection_only) {
  // An empty selection counts as the whole catalogue.
  return selection_only && !selected_.empty() ? static_cast<int32_t>(selected_.size()) : catalog_.Count();
}

bool DataFileCatalogTable::IsRowIncluded(bool selection_only, int32_t row) {
  // The binary search needs selected_ in ascending order.
  return !(selection_only && !selected_.empty()) || std::binary_search(selected_.begin(), selected_.end(), row);
}

void DataFileCatalogTable::GetColumnHeader(int32_t column, std::string* text, int32_t* width, char* kind) {
  const CatalogColumn& c = CatalogColumnAt(column);
  *text = c.title;
  *width = c.width;
  *kind = c.sample;
}

int DataFileCatalogTable::GetExportCell(int32_t row, int32_t column, std::string* text, double* value) {
  *value = 0;
  text->clear();
  if (row < 0 || row >= catalog_.Count()) return exportcell::kEmpty;
  *text = catalog_.Cell(row, column);
  if (column == 1) {
    *value = catalog_.Listed(row).info.count;
    return exportcell::kInteger;
  }
  return text->empty() ? exportcell::kEmpty : exportcell::kText;
}

bool DataFileCatalogTable::GetPrintCell(int32_t row, int32_t column, std::string* text, int32_t* width, char* kind,
                                        int* alignment, int* decimals) {
  if (row < 0 || row >= catalog_.Count() || column < 0 || column >= kCatalogColumns) return false;
  const CatalogColumn& c = CatalogColumnAt(column);
  *text = catalog_.Cell(row, column);
  *width = c.width;
  *kind = c.sample;
  *alignment = c.alignment;
  *decimals = 0;
  return true;
}
