// The catalogue of a native data file as the data-file window lists it: one
// item per series, a filter on names and comment words, sorting by name,
// type-ahead, and deletions that stay pending (undoable) until committed as
// one replacement of the file through the session.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dataio/editing/datasession.h"
#include "framework/model/export.h"

// The "List Which Series" settings.
struct SeriesListFilter {
  std::string comment_text;
  std::string name_pattern = "*";
  bool sort_on_name = false;
  bool test_names = false;
  bool test_comments = false;
  bool HasTest() const { return test_names || test_comments; }
};

// The search words of the comment text: cut at blanks; a word that begins
// with a double or single quote runs to the next such quote (blanks kept,
// quotes dropped).
std::vector<std::string> CompileCommentWords(const std::string& text);
// Names must match the pattern when tested; comments, when tested, must
// hold every word (case ignored) in one of the lines; no words pass nothing.
bool SeriesPassesFilter(const SeriesListFilter& filter, const std::vector<std::string>& words,
                        const DataFileSeriesInfo& entry);

class DataFileCatalog {
 public:
  enum State : uint8_t { kListed = 0, kDeleted = 2, kFilteredOut = 3 };
  enum Pending { kNone = 0, kDeletion = 1, kUndone = 2 };
  struct Item {
    DataFileSeriesInfo info;
    State state = kListed;
  };

  explicit DataFileCatalog(DataFileSession* session) : session_(session) {}
  DataFileSession* Session() const { return session_; }
  SeriesListFilter& Filter() { return filter_; }

  // full: reads the directory again and applies the filter; else the list
  // is rebuilt from the items (deleted ones show while undone). Then sorted
  // when sort on name is chosen.
  void Refresh(bool full);
  // The listed items, in list order.
  int32_t Count() const { return static_cast<int32_t>(listed_.size()); }
  const Item& Listed(int32_t index) const { return items_[listed_[index]]; }
  const std::vector<Item>& Items() const { return items_; }

  static std::string HeaderLine() { return "Name\tObs\tF Dates\tComments"; }
  // "name\tobs\tF first last\tcomment line 1".
  std::string LineText(int32_t index) const;
  // Columns 0 name, 1 "%6lu" observations, 2 the brief range, 3 comment 1.
  std::string Cell(int32_t index, int column) const;

  // Marks the listed items deleted (a pending deletion before is committed
  // first); nothing selected does nothing.
  void Delete(const std::vector<int32_t>& indexes);
  void Undo();
  void Redo();
  Pending PendingChange() const { return pending_; }
  // A pending deletion leaves the file (one replacement); an undone one
  // returns its items. Errors of the session leave items and file as they
  // were. Returns whether the file changed.
  bool Commit();

  // The record of the first item not deleted with that name (case ignored);
  // 0 when none.
  int32_t FindByName(const std::string& name) const;
  // Type-ahead on a list sorted by name: the first item not less than the
  // text; -1 when the list is not sorted or all are less.
  int32_t FindTyped(const std::string& typed) const;

 private:
  DataFileSession* session_;
  SeriesListFilter filter_;
  std::vector<Item> items_;
  std::vector<int32_t> listed_;
  Pending pending_ = kNone;
};

// The catalogue's columns as a table (print, export): title, width in
// characters of the sample character, alignment (tab::).
struct CatalogColumn {
  const char* title;
  int32_t width;
  char sample;
  int alignment;
};
constexpr int kCatalogColumns = 4;
const CatalogColumn& CatalogColumnAt(int column);

// The listed items of a catalogue as a printed table: the lines as listed
// (filter and sort applied), or only the selected ones when the user asks
// for the selection; the title line holds the window's title and, on the
// right before the page number, "File Catalog".
class DataFileCatalogTable : public EExportDocument {
 public:
  // selected: listed indexes, ascending.
  DataFileCatalogTable(const DataFileCatalog& catalog, std::vector<int32_t> selected, std::string title);
  std::string GetTitle() override;
  std::string GetJobTitle() override { return title_; }
  bool HasExportSelection() override { return !selected_.empty(); }
  int32_t RowCount(bool selection_only) override;
  int32_t ColumnCount(bool) override { return kCatalogColumns; }
  bool IsRowIncluded(bool selection_only, int32_t row) override;
  bool IsColumnIncluded(bool, int32_t column) override { return column >= 0 && column < kCatalogColumns; }
  void GetColumnHeader(int32_t column, std::string* text, int32_t* width, char* kind) override;
  int GetExportCell(int32_t row, int32_t column, std::string* text, double* value) override;
  bool GetPrintCell(int32_t row, int32_t column, std::string* text, int32_t* width, char* kind, int* alignment,
                    int* decimals) override;

 private:
  const DataFileCatalog& catalog_;
  std::vector<int32_t> selected_;
  std::string title_;
};
